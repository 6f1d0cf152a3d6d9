// Emitters on the virtual clock: how many particles come out and when, how
// they move in both modes, how they change over their lives, the seeded
// random source, the three position types, duration and removal.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ParticlesFixture.h"
#include "engine/scene/Node.h"

using namespace eng;
using particles::plainList;
using particles::set;

namespace {

// Steps particle emitters through frames of fixed length and compares particle counts, positions
// and colours with values worked out by hand. A test usually starts from plainList, overrides a
// few keys with set, puts a system in the scene with add, advances time with frames and then reads
// getParticleCount and getParticles. Settings have to be in the list before the system is built,
// or be set on the system before the frame that emits, because a particle draws its values at
// birth. The fixture class adds nothing of its own; scene, add, frames and draw come from its
// base.
class EmitterTest : public particles::ParticlesTest {};

// A power of two is exact in binary floating point, so eight steps add up to exactly 0.5. With a
// step such as 1/60, rounding could shift a birth or a death by one frame and break the exact
// counts below.
constexpr float kSixteenth = 1.0f / 16.0f;

// What is owed is rate times frame time, and the fraction carries over. At 4 a second a frame of
// 1/16 s owes a quarter particle, so the first comes on frame 4 and the second on frame 8. At 64 a
// second five frames owe 20, but a pool of 10 caps the count.
TEST_F(EmitterTest, EmitsTheParticlesOwedEachFrameUpToThePool) {
    struct Case {
        const char* what;
        double rate;
        int total;
        float dt;
        int frames;
        int expected;
    } cases[] = {
        {"one a frame", 16, 100, kSixteenth, 5, 5},
        {"four a frame", 64, 100, kSixteenth, 3, 12},
        {"one every fourth frame", 4, 100, kSixteenth, 7, 1},
        {"the eighth frame brings the second", 4, 100, kSixteenth, 8, 2},
        {"a full pool stops emission", 64, 10, kSixteenth, 5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueMap list = plainList();
        set(list, "maxParticles", c.total);
        set(list, "emissionRate", c.rate);
        ParticleSystemQuad* ps = add(list);
        ASSERT_NE(ps, nullptr);
        EXPECT_FLOAT_EQ(ps->getEmissionRate(), float(c.rate));
        frames(c.frames, c.dt);
        EXPECT_EQ(ps->getParticleCount(), c.expected);
        // Takes the system out of the scene so that the next case steps only its own.
        ps->removeFromParent();
    }
}

// Without an emissionRate key the rate is maxParticles / particleLifespan, here 40 / 2 = 20, which
// keeps the pool just full once it has filled.
TEST_F(EmitterTest, RateDefaultsToThePoolOverTheLifespan) {
    ValueMap list = plainList();
    set(list, "maxParticles", 40);
    set(list, "particleLifespan", 2);
    ParticleSystemQuad* ps = add(list);
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 20.0f);
    // A lifespan of 0 fills the pool at once.
    set(list, "particleLifespan", 0);
    ParticleSystemQuad* burst = add(list);
    ASSERT_NE(burst, nullptr);
    // 40 / 0 gives infinity in floating point. The emitter has to accept that as a rate and stop
    // at the pool size, as the count of 40 after one frame shows.
    EXPECT_TRUE(std::isinf(burst->getEmissionRate()));
    burst->setLife(1);  // so that they outlive the frame
    frames(1, kSixteenth);
    EXPECT_EQ(burst->getParticleCount(), 40);
}

// A particle is already aged in the frame that emits it. With a life of 0.25 s it has 0.1875 s
// left after its first frame and reaches 0 in its fourth, which removes it.
TEST_F(EmitterTest, ParticlesDieOnTheFrameTheirLifeEnds) {
    ValueMap list = plainList();
    set(list, "emissionRate", 16);
    set(list, "particleLifespan", 0.25);
    set(list, "maxParticles", 100);
    ParticleSystemQuad* ps = add(list);
    ASSERT_NE(ps, nullptr);
    // One a frame, each lives four frames: the one born on frame 1 goes on frame 4.
    std::vector<int> counts;
    for (int i = 0; i < 6; ++i) {
        frames(1, kSixteenth);
        counts.push_back(ps->getParticleCount());
    }
    // Frame 4 adds one particle and removes one, so the count levels off at 3 and not at 4.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 3, 3, 3}));
}

TEST_F(EmitterTest, StopsAfterItsDurationAndRemovesItselfWhenTheLastParticleDies) {
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove ? "remove when finished" : "stays");
        ValueMap list = plainList();
        set(list, "emissionRate", 16);
        set(list, "duration", 0.5);
        set(list, "particleLifespan", 0.25);
        set(list, "maxParticles", 100);
        ParticleSystemQuad* ps = add(list);
        ASSERT_NE(ps, nullptr);
        // With autoRemove the scene lets go of the system in the middle of the test. This extra
        // reference keeps ps valid for the checks that follow, and the release at the end of the
        // loop balances it.
        ps->retain();
        ps->setAutoRemoveOnFinish(autoRemove);
        int emitted = 0, last = 0;
        for (int i = 0; i < 8; ++i) {
            frames(1, kSixteenth);
            const int now = ps->getParticleCount();
            // Births are the change in count plus the deaths. The count runs 1, 2, 3 and then
            // stays at 3, so the changes add up to 3 and the deaths of frames 4 to 8 add 5, making
            // 8.
            emitted += now - last + (i >= 3 ? 1 : 0);  // from frame 4 on one dies each frame
            last = now;
        }
        // Eight frames of 1/16 s are the half second: eight particles, then it stops.
        EXPECT_EQ(emitted, 8);
        EXPECT_FALSE(ps->isActive());
        // These are the particles of frames 6, 7 and 8. The next two frames remove the first two
        // of them.
        EXPECT_EQ(ps->getParticleCount(), 3);
        frames(2, kSixteenth);
        EXPECT_EQ(ps->getParticleCount(), 1);
        // A system that has stopped emitting stays in the scene while a particle is still alive,
        // whatever autoRemove says.
        EXPECT_EQ(ps->getParent(), scene);
        // The particle of frame 8 dies on frame 11.
        frames(1, kSixteenth);
        EXPECT_EQ(ps->getParticleCount(), 0);
        // Removal happens in the very frame that takes the last particle, with no extra frame in
        // between.
        EXPECT_EQ(ps->getParent(), autoRemove ? nullptr : scene);
        frames(1, kSixteenth);
        EXPECT_EQ(ps->getParticleCount(), 0);
        if (!autoRemove) {
            // A stopped system starts again from time 0.
            ps->resetSystem();
            EXPECT_TRUE(ps->isActive());
            frames(1, kSixteenth);
            EXPECT_EQ(ps->getParticleCount(), 1);
            ps->removeFromParent();
        }
        ps->release();
    }
}

// stopSystem ends emission only. The three particles already out go on living, and none is added
// in the three frames after it.
TEST_F(EmitterTest, StoppingKeepsTheParticlesOut) {
    ValueMap list = plainList();
    set(list, "emissionRate", 16);
    ParticleSystemQuad* ps = add(list);
    ASSERT_NE(ps, nullptr);
    frames(3, kSixteenth);
    ps->stopSystem();
    frames(3, kSixteenth);
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 3);
    EXPECT_EQ(ps->getParent(), scene);  // not set to remove itself
}

// Velocity changes first and position then uses the new velocity. With gravity -100 and steps of
// 0.25 s, y velocity is -25 and then -50, so y goes to -6.25 and then to -6.25 - 12.5 = -18.75.
// Updating position first would give 0 after one step.
TEST_F(EmitterTest, GravityModeMovesByItsSpeedAndAccelerations) {
    struct Case {
        const char* what;
        float angle, speed;
        Vec2 gravity;
        float radial, tangential;
        Vec2 afterOne, afterTwo;
    } cases[] = {
        {"straight along +x", 0, 100, {0, 0}, 0, 0, {25, 0}, {50, 0}},
        {"gravity bends it down", 0, 100, {0, -100}, 0, 0, {25, -6.25f}, {50, -18.75f}},
        {"radial acceleration pushes it outwards", 0, 100, {0, 0}, 80, 0, {25, 0}, {55, 0}},
        {"tangential acceleration turns it left", 0, 100, {0, 0}, 0, 80, {25, 0}, {50, 5}},
        {"upwards", 90, 40, {0, 0}, 0, 0, {0, 10}, {0, 20}},
        {"to the left", 180, 40, {0, 0}, 0, 0, {-10, 0}, {-20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueMap list = plainList();
        set(list, "emissionRate", 4);
        set(list, "angle", c.angle);
        set(list, "speed", c.speed);
        set(list, "gravityx", c.gravity.x);
        set(list, "gravityy", c.gravity.y);
        set(list, "radialAcceleration", c.radial);
        set(list, "tangentialAcceleration", c.tangential);
        ParticleSystemQuad* ps = add(list, 30, 40);
        ASSERT_NE(ps, nullptr);
        // At 4 a second a quarter second owes exactly one particle. It sits on the emission point
        // during this step and so has no outward direction, which is why the radial and tangential
        // cases still land on (25, 0).
        frames(1, 0.25f);
        ASSERT_EQ(ps->getParticleCount(), 1);
        const ParticleSystemQuad::Particle& p = ps->getParticles()[0];
        EXPECT_NEAR(p.pos.x, c.afterOne.x, 1e-4f);
        EXPECT_NEAR(p.pos.y, c.afterOne.y, 1e-4f);
        frames(1, 0.25f);
        ASSERT_EQ(ps->getParticleCount(), 2);
        // Index 0 is still the older particle, now two steps old. Radial 80 adds 20 to its speed,
        // so x = 25 + 120 * 0.25 = 55; tangential 80 gives an upward speed of 20, so y = 5.
        const ParticleSystemQuad::Particle& q = ps->getParticles()[0];
        EXPECT_NEAR(q.pos.x, c.afterTwo.x, 1e-4f);
        EXPECT_NEAR(q.pos.y, c.afterTwo.y, 1e-4f);
        // Drawn from where the emitter stands.
        const Vec2 world = ps->convertToWorldSpace(ps->getParticlePositionInNode(0));
        EXPECT_NEAR(world.x, 30 + c.afterTwo.x, 1e-3f);
        EXPECT_NEAR(world.y, 40 + c.afterTwo.y, 1e-3f);
        ps->removeFromParent();
    }
}

// The angle comes from the velocity after gravity has acted: (0, 100) plus 400 * 0.25 in x is
// (100, 100). Rotation counts clockwise as positive, hence the minus sign.
TEST_F(EmitterTest, RotationFollowsTheDirectionWhenAsked) {
    ValueMap list = plainList();
    set(list, "emissionRate", 4);
    set(list, "angle", 90);
    set(list, "speed", 100);
    set(list, "gravityx", 400);
    set(list, "rotationIsDir", 1);
    ParticleSystemQuad* ps = add(list);
    ASSERT_NE(ps, nullptr);
    frames(1, 0.25f);
    // dir (100, 100) after the first quarter second: 45 degrees up, so turned 45 anticlockwise.
    EXPECT_NEAR(ps->getParticles()[0].rotation, -45.0f, 1e-3f);
}

// maxRadius is the radius at birth and minRadius the one at death. Half way through a life of 1 s,
// a radius going from 100 to 0 is 50. The special end value leaves it at 100.
TEST_F(EmitterTest, RadiusModeCirclesTheEmitterFromStartToEndRadius) {
    struct Case {
        const char* what;
        float endRadius;
        float radiusAfterTwo;
    } cases[] = {
        {"shrinks to the end radius", 0, 50},
        {"keeps the start radius", ParticleSystemQuad::START_RADIUS_EQUAL_TO_END_RADIUS, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueMap list = plainList();
        set(list, "emitterType", 1);
        set(list, "emissionRate", 4);
        set(list, "particleLifespan", 1);
        set(list, "maxRadius", 100);
        set(list, "minRadius", c.endRadius);
        set(list, "rotatePerSecond", 90);
        ParticleSystemQuad* ps = add(list);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->getEmitterMode(), ParticleSystemQuad::Mode::RADIUS);
        frames(2, 0.25f);
        const ParticleSystemQuad::Particle& p = ps->getParticles()[0];
        // Half a second at 90 degrees a second: 45 degrees round.
        EXPECT_NEAR(p.radius, c.radiusAfterTwo, 1e-4f);
        // At 45 degrees both coordinates are the radius times the square root of one half, about
        // 35.36 for a radius of 50.
        const float r45 = c.radiusAfterTwo * std::sqrt(0.5f);
        EXPECT_NEAR(p.pos.x, r45, 1e-3f);
        EXPECT_NEAR(p.pos.y, r45, 1e-3f);
        ps->removeFromParent();
    }
}

TEST_F(EmitterTest, ColourSizeAndSpinChangeEvenlyOverTheLife) {
    ValueMap list = plainList();
    set(list, "emissionRate", 4);
    set(list, "particleLifespan", 1);
    set(list, "startColorRed", 1), set(list, "startColorGreen", 0), set(list, "startColorBlue", 0);
    set(list, "startColorAlpha", 1);
    set(list, "finishColorRed", 0), set(list, "finishColorGreen", 0), set(list, "finishColorBlue", 1);
    set(list, "finishColorAlpha", 0);
    set(list, "startParticleSize", 10);
    set(list, "finishParticleSize", 30);
    set(list, "rotationStart", 0);
    set(list, "rotationEnd", 90);
    ParticleSystemQuad* ps = add(list);
    ASSERT_NE(ps, nullptr);
    frames(2, 0.25f);
    const ParticleSystemQuad::Particle& p = ps->getParticles()[0];
    EXPECT_FLOAT_EQ(p.color.r, 0.5f);
    EXPECT_FLOAT_EQ(p.color.b, 0.5f);
    EXPECT_FLOAT_EQ(p.color.a, 0.5f);
    EXPECT_FLOAT_EQ(p.size, 20.0f);
    EXPECT_FLOAT_EQ(p.rotation, 45.0f);
    EXPECT_FLOAT_EQ(p.timeToLive, 0.5f);

    // An end size of -1 keeps the start size.
    set(list, "finishParticleSize", ParticleSystemQuad::START_SIZE_EQUAL_TO_END_SIZE);
    ParticleSystemQuad* same = add(list);
    ASSERT_NE(same, nullptr);
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(same->getParticles()[0].size, 10.0f);
}

// A rate of 3200 over 1/16 s owes 200 particles, so a single frame fills the pool and gives 200
// samples. Zero speed and an unchanging size leave the drawn values readable after that frame.
TEST_F(EmitterTest, VariancesStayInTheirRangesAndASeedRepeatsARun) {
    ValueMap list = plainList();
    set(list, "maxParticles", 200);
    set(list, "emissionRate", 3200);
    set(list, "particleLifespan", 2), set(list, "particleLifespanVariance", 1);
    set(list, "startParticleSize", 20), set(list, "startParticleSizeVariance", 5);
    set(list, "finishParticleSize", -1);
    set(list, "startColorRed", 0.5), set(list, "startColorVarianceRed", 0.25);
    set(list, "speed", 0);
    set(list, "sourcePositionVariancex", 8), set(list, "sourcePositionVariancey", 4);
    set(list, "rotationStart", 10), set(list, "rotationStartVariance", 10);
    set(list, "rotationEnd", 10), set(list, "rotationEndVariance", 0);
    auto run = [&](uint64_t seed) {
        ParticleSystemQuad* ps = add(list);
        // The seed has to be set before the first frame, since that is when the random numbers are
        // drawn.
        ps->setRandomSeed(seed);
        frames(1, kSixteenth);
        // The particles are copied out because the pointer belongs to the system, which is removed
        // before the lambda returns.
        std::vector<ParticleSystemQuad::Particle> out(ps->getParticles(), ps->getParticles() + ps->getParticleCount());
        ps->removeFromParent();
        return out;
    };
    const auto a = run(7), b = run(7), c = run(8);
    ASSERT_EQ(a.size(), 200u);
    ASSERT_EQ(b.size(), a.size());
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].pos, b[i].pos);
        EXPECT_EQ(a[i].timeToLive, b[i].timeToLive);
        // One differing position is enough; two seeds may still agree on single values.
        differs = differs || a[i].pos != c[i].pos;
        // timeToLive has already lost the frame of birth, so adding it back gives the life as
        // drawn, from 1 up to but not including 3.
        const float lived = kSixteenth;
        EXPECT_GE(a[i].timeToLive + lived, 1.0f);
        EXPECT_LT(a[i].timeToLive + lived, 3.0f);
        EXPECT_GE(a[i].size, 15.0f);
        EXPECT_LT(a[i].size, 25.0f);
        // Drawn in 0.25 .. 0.75, then a sixteenth of a second on its way to 1.
        EXPECT_GE(a[i].color.r, 0.25f);
        // The largest possible value is 0.75 plus a sixteenth of the remaining 0.25 at the
        // shortest life of 1 s, about 0.766, so 0.8 leaves a little room.
        EXPECT_LT(a[i].color.r, 0.8f);
        EXPECT_GE(a[i].pos.x, -8.0f);
        EXPECT_LT(a[i].pos.x, 8.0f);
        EXPECT_GE(a[i].pos.y, -4.0f);
        EXPECT_LT(a[i].pos.y, 4.0f);
    }
    EXPECT_TRUE(differs);
    // New systems take the seeds 1, 2, 3, ... from the start of the run.
    ParticleSystemQuad::resetRandomSeeds();
    const auto first = run(1);
    // run(1) created a system and so used up a seed. Without this second reset the next system
    // would not start from seed 1 and could not match.
    ParticleSystemQuad::resetRandomSeeds();
    ParticleSystemQuad* fresh = add(list);
    frames(1, kSixteenth);
    EXPECT_EQ(fresh->getParticles()[0].pos, first[0].pos);
}

// The emitter starts at world (10 + 10, 20) = (20, 20) and the particle flies 25 to the right, to
// (45, 20). No frame runs between the moves, so the differences come from converting the position,
// not from an update.
TEST_F(EmitterTest, PositionTypesDecideWhatTheParticlesFollow) {
    struct Case {
        const char* what;
        ParticleSystemQuad::PositionType type;
        Vec2 worldAfterEmitterMoves;  // the emitter moves by (+100, 0)
        Vec2 worldAfterParentMoves;   // then its parent by (0, +10)
    } cases[] = {
        {"free: stays in the world", ParticleSystemQuad::PositionType::FREE, {45, 20}, {45, 20}},
        {"relative: stays in the parent", ParticleSystemQuad::PositionType::RELATIVE, {45, 20}, {45, 30}},
        {"grouped: moves with the emitter", ParticleSystemQuad::PositionType::GROUPED, {145, 20}, {145, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* parent = Node::create();
        parent->setPosition(10, 20);
        scene->addChild(parent);
        ValueMap list = plainList();
        set(list, "emissionRate", 4);
        set(list, "speed", 100);
        ParticleSystemQuad* ps = ParticleSystemQuad::create(list);
        ASSERT_NE(ps, nullptr);
        ps->setPositionType(c.type);
        ps->setPosition(10, 0);
        parent->addChild(ps);
        frames(1, 0.25f);  // the particle is 25 to the right of where it was emitted
        ASSERT_EQ(ps->getParticleCount(), 1);
        Vec2 w = ps->convertToWorldSpace(ps->getParticlePositionInNode(0));
        EXPECT_EQ(w, Vec2(45, 20));
        ps->setPosition(110, 0);
        w = ps->convertToWorldSpace(ps->getParticlePositionInNode(0));
        EXPECT_EQ(w, c.worldAfterEmitterMoves);
        parent->setPosition(10, 30);
        w = ps->convertToWorldSpace(ps->getParticlePositionInNode(0));
        EXPECT_EQ(w, c.worldAfterParentMoves);
        // The quad is drawn there too.
        ps->setStartSize(0);
        draw();
        const auto& q = ps->getQuads()[0];
        // The middle of two opposite corners is the particle's position whatever the quad's size
        // or rotation.
        const Vec2 centre((q.bl.vertices.x + q.tr.vertices.x) / 2, (q.bl.vertices.y + q.tr.vertices.y) / 2);
        EXPECT_EQ(ps->convertToWorldSpace(centre), c.worldAfterParentMoves);
        parent->removeFromParent();
    }
}

// Frames spent outside the scene are not owed later: four before joining and four in it give 4
// particles, not 8.
TEST_F(EmitterTest, UpdatesOnlyWhileInARunningScene) {
    ParticleSystemQuad* ps = ParticleSystemQuad::create(plainList());
    ASSERT_NE(ps, nullptr);
    ps->retain();
    ps->setEmissionRate(16);
    frames(4, kSixteenth);
    EXPECT_EQ(ps->getParticleCount(), 0);
    scene->addChild(ps);
    frames(4, kSixteenth);
    EXPECT_EQ(ps->getParticleCount(), 4);
    // Passing false leaves out the cleanup, so the system can be put back and continue. While it
    // is out it neither emits nor ages its particles, and the two frames after its return bring
    // the count from 4 to 6.
    ps->removeFromParentAndCleanup(false);
    frames(4, kSixteenth);
    EXPECT_EQ(ps->getParticleCount(), 4);
    // Back in a scene it carries on.
    scene->addChild(ps);
    frames(2, kSixteenth);
    EXPECT_EQ(ps->getParticleCount(), 6);
    ps->release();
}

} // namespace
