// Bodies built from a shape list in a Box2D world stepped on the engine's
// virtual clock: they fall, collide and come to rest, the same way every run
// and whatever the frame length.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "platform/PhysicsLoader.h"
#include "platform/PhysicsStepper.h"
#include "support/EngineFixture.h"

namespace {

const std::string kPieces = std::string(ZELLY_FIXTURES_DIR) + "/physics/pieces.plist";
constexpr float kPtm = 32;

struct Pose {
    float x, y, angle;
    bool operator==(const Pose& o) const { return x == o.x && y == o.y && angle == o.angle; }
};

// A walled floor and the ten house pieces dropped in two rows above it.
struct PieceWorld {
    b2World world{b2Vec2(0, -10)};
    std::vector<b2Body*> pieces;

    PieceWorld() {
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(0, 0), b2Vec2(20, 0));
        ground->CreateFixture(&edge, 0);
        edge.SetTwoSided(b2Vec2(0, 0), b2Vec2(0, 30));
        ground->CreateFixture(&edge, 0);
        edge.SetTwoSided(b2Vec2(20, 0), b2Vec2(20, 30));
        ground->CreateFixture(&edge, 0);
        PhysicsLoader* loader = PhysicsLoader::getInstance();
        for (int i = 0; i < 10; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            // Two rows, the upper one shifted so that pieces land on pieces.
            def.position.Set(3.0f + float(i % 5) * 3.5f + float(i / 5) * 1.0f, 4.0f + float(i / 5) * 6.0f);
            b2Body* body = world.CreateBody(&def);
            std::string name = std::string("piece1_") + (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
            loader->addFixturesToBody(body, name, 1, 0xFFFF, 0);
            pieces.push_back(body);
        }
    }
    std::vector<Pose> poses() const {
        std::vector<Pose> out;
        for (b2Body* b : pieces) out.push_back({b->GetPosition().x, b->GetPosition().y, b->GetAngle()});
        return out;
    }
};

class PhysicsWorldTest : public eng::EngineTest {
protected:
    void SetUp() override {
        eng::EngineTest::SetUp();
        ASSERT_TRUE(PhysicsLoader::getInstance()->addShapesWithFile(kPieces));
        ASSERT_FLOAT_EQ(PhysicsLoader::getInstance()->getPtmRatio(), kPtm);
    }

    // Runs a fresh world for `frames` frames of `dt` on the director's clock.
    std::vector<Pose> run(int frames, float dt, PieceWorld** keep = nullptr) {
        auto w = std::make_unique<PieceWorld>();
        PhysicsStepper stepper(&w->world);
        stepper.start();
        for (int i = 0; i < frames; ++i) advance(dt);
        stepper.stop();
        std::vector<Pose> poses = w->poses();
        if (keep) *keep = w.release();
        return poses;
    }
};

TEST_F(PhysicsWorldTest, PiecesFallCollideAndComeToRest) {
    PieceWorld* w = nullptr;
    std::vector<Pose> start = PieceWorld().poses();
    std::vector<Pose> end = run(600, kFrame, &w);
    std::unique_ptr<PieceWorld> owner(w);

    int touchingPieces = 0;
    for (size_t i = 0; i < end.size(); ++i) {
        b2Body* b = w->pieces[i];
        EXPECT_LT(end[i].y, start[i].y) << "piece " << i << " fell";
        EXPECT_GT(end[i].y, 0.f) << "piece " << i << " stays above the floor";
        EXPECT_GT(end[i].x, 0.f);
        EXPECT_LT(end[i].x, 20.f);
        EXPECT_FALSE(b->IsAwake()) << "piece " << i << " came to rest";
        EXPECT_LT(b->GetLinearVelocity().Length(), 0.05f);
        for (b2ContactEdge* c = b->GetContactList(); c; c = c->next) {
            if (c->contact->IsTouching() && c->other->GetType() == b2_dynamicBody) {
                ++touchingPieces;
                break;
            }
        }
    }
    EXPECT_GT(touchingPieces, 1) << "pieces landed on pieces";
}

TEST_F(PhysicsWorldTest, TheSameStepsGiveTheSamePositionsRunAfterRun) {
    std::vector<Pose> first = run(240, kFrame);
    std::vector<Pose> second = run(240, kFrame);
    EXPECT_EQ(first, second);
    // Frames twice as long run two fixed steps each: the same positions again.
    std::vector<Pose> halfRate = run(120, 2 * kFrame);
    EXPECT_EQ(first, halfRate);
}

TEST_F(PhysicsWorldTest, PartialFramesWaitForAWholeStep) {
    PieceWorld w;
    PhysicsStepper stepper(&w.world);
    EXPECT_EQ(stepper.advance(kFrame / 2), 0);
    EXPECT_EQ(stepper.advance(kFrame / 2), 1);
    EXPECT_EQ(stepper.advance(0), 0);
    EXPECT_EQ(stepper.advance(-1), 0);
    EXPECT_EQ(stepper.advance(std::numeric_limits<float>::quiet_NaN()), 0);
    // A stall of ten seconds runs a bounded number of steps and drops the rest.
    EXPECT_EQ(stepper.advance(10), PhysicsStepper::kMaxStepsPerFrame);
    EXPECT_EQ(stepper.advance(kFrame), 1);
    int afterStep = 0;
    stepper.setAfterStep([&] { ++afterStep; });
    stepper.advance(3 * kFrame);
    EXPECT_EQ(afterStep, 3);
    EXPECT_EQ(stepper.getStepCount(), uint64_t(1 + 8 + 1 + 3));
}

TEST_F(PhysicsWorldTest, AStoppedStepperLeavesTheWorldAlone) {
    PieceWorld w;
    auto before = w.poses();
    {
        PhysicsStepper stepper(&w.world);
        stepper.start();
        stepper.start();  // once only
        advanceFrames(2);
        EXPECT_EQ(stepper.getStepCount(), 2u);
        stepper.stop();
        advanceFrames(2);
        EXPECT_EQ(stepper.getStepCount(), 2u);
        stepper.start();
    }  // destroyed while scheduled: unschedules itself
    auto mid = w.poses();
    EXPECT_NE(before, mid);
    advanceFrames(5);
    EXPECT_EQ(mid, w.poses());
}

} // namespace
