// The shape loader: conversions, fixture settings and filters, files that
// replace shapes, reset, and the files it refuses.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/data/Plist.h"
#include "platform/PhysicsLoader.h"
#include "support/LibrariesFixture.h"
#include "support/TestFiles.h"

namespace {

// Ends in a slash, so a file name can be added directly.
const std::string kFixtures = std::string(ZELLY_FIXTURES_DIR) + "/physics/";

// The world is new for each test, while the loader is one shared object reached through
// getInstance. AMissingFileIsRefused expects a body count of 0 without calling reset, so a test
// must begin with an empty loader.
class PhysicsLoaderTest : public testsupport::LibrariesTest {
protected:
    // An override replaces the base's set-up, so it has to be called by hand, and it comes before
    // the loader is fetched.
    void SetUp() override {
        testsupport::LibrariesTest::SetUp();
        loader = PhysicsLoader::getInstance();
    }

    // Makes an empty body at the origin. The world owns it and frees it, so no test destroys one.
    b2Body* newBody() {
        b2BodyDef def;
        // The default type is static, which neither falls nor has mass. The contact test and the
        // mass check need a body that moves.
        def.type = b2_dynamicBody;
        return world.CreateBody(&def);
    }
    static std::vector<b2Fixture*> fixturesOf(b2Body* body) {
        std::vector<b2Fixture*> out;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) out.push_back(f);
        // Box2D puts each new fixture in front: give them back in creation order.
        return {out.rbegin(), out.rend()};
    }
    // Walks the loader's stored list, not a body's fixtures. A null definition counts as 0, so a
    // name that is not loaded can be passed straight in.
    static int countFixtures(const BodyDef* def) {
        int n = 0;
        for (const FixtureDef* f = def ? def->fixtures : nullptr; f; f = f->next) ++n;
        return n;
    }
    // Looks for a point at any index, because Box2D builds a hull from the points and may store
    // them in another order than the file's.
    static bool hasVertex(const b2PolygonShape* p, float x, float y) {
        for (int i = 0; i < p->m_count; ++i)
            if (std::fabs(p->m_vertices[i].x - x) < 1e-6f && std::fabs(p->m_vertices[i].y - y) < 1e-6f) return true;
        return false;
    }

    // Gravity points down, which makes the box in the contact test fall onto its ground edge.
    b2World world{b2Vec2(0, -10)};
    PhysicsLoader* loader = nullptr;
};

// File coordinates are divided by ptm_ratio to give Box2D's units, while anchor points are
// fractions of the shape and stay as written.
TEST_F(PhysicsLoaderTest, PointsAndRadiiAreDividedByTheRatioAndAnchorsAreKept) {
    ASSERT_TRUE(loader->addShapesWithFile(kFixtures + "shapes_a.plist"));
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32);

    b2Body* box = newBody();
    loader->addFixturesToBodyWithFilter(box, "box");
    auto boxFixtures = fixturesOf(box);
    ASSERT_EQ(boxFixtures.size(), 2u);
    // The static_cast below checks nothing, so the shape's type has to be certain first.
    ASSERT_EQ(boxFixtures[0]->GetType(), b2Shape::e_polygon);
    auto* first = static_cast<b2PolygonShape*>(boxFixtures[0]->GetShape());
    EXPECT_EQ(first->m_count, 4);
    // At ratio 32 the point {64,32} becomes (2, 1).
    EXPECT_TRUE(hasVertex(first, 2, 1));  // {64,32}
    EXPECT_TRUE(hasVertex(first, 0, 0));

    b2Body* ball = newBody();
    loader->addFixturesToBodyWithFilter(ball, "ball");
    auto ballFixtures = fixturesOf(ball);
    ASSERT_EQ(ballFixtures.size(), 1u) << "the fixture of type EDGE makes no fixture";
    ASSERT_EQ(ballFixtures[0]->GetType(), b2Shape::e_circle);
    auto* circle = static_cast<b2CircleShape*>(ballFixtures[0]->GetShape());
    // A radius of 0.5 stands for 16 in file units, and the centre (0, 1) for {0,32}.
    EXPECT_FLOAT_EQ(circle->m_radius, 0.5f);
    EXPECT_FLOAT_EQ(circle->m_p.x, 0);
    EXPECT_FLOAT_EQ(circle->m_p.y, 1);

    // Dividing the anchor as well would turn 0.5 into 0.015625.
    EXPECT_EQ(loader->getAnchorPointForShape("box"), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(loader->getAnchorPointForShape("ball"), eng::Vec2(0.25f, 0.75f));
}

TEST_F(PhysicsLoaderTest, TwoPolygonsOfOneFixtureGiveTwoFixturesWithEqualSettings) {
    ASSERT_TRUE(loader->addShapesWithFile(kFixtures + "shapes_a.plist"));
    const BodyDef* def = loader->getBodyDef("box");
    ASSERT_EQ(countFixtures(def), 2);
    // Settings are written once for the fixture in the file, so every node of the list made from
    // it must carry its own copy.
    for (const FixtureDef* f = def->fixtures; f; f = f->next) {
        EXPECT_EQ(f->callbackData, 7);
        // The callback value 7 stays in callbackData and is not copied into Box2D's user data,
        // which remains 0.
        EXPECT_EQ(f->fixture.userData.pointer, 0u);
    }

    b2Body* body = newBody();
    loader->addFixturesToBodyWithFilter(body, "box");
    auto fixtures = fixturesOf(body);
    ASSERT_EQ(fixtures.size(), 2u);
    for (b2Fixture* f : fixtures) {
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.5f);
        EXPECT_FLOAT_EQ(f->GetDensity(), 2);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.25f);
        EXPECT_FALSE(f->IsSensor());
        EXPECT_EQ(f->GetFilterData().categoryBits, 1);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
        // Box2D never lets two fixtures of the same negative group collide, so losing the sign
        // would change which shapes touch.
        EXPECT_EQ(f->GetFilterData().groupIndex, -3);
    }
    // The ball's circle is a sensor with its own filter.
    b2Body* ball = newBody();
    loader->addFixturesToBodyWithFilter(ball, "ball");
    ASSERT_EQ(fixturesOf(ball).size(), 1u);
    EXPECT_TRUE(fixturesOf(ball)[0]->IsSensor());
    EXPECT_EQ(fixturesOf(ball)[0]->GetFilterData().categoryBits, 2);
    EXPECT_EQ(loader->getBodyDef("ball")->fixtures->callbackData, 0) << "no userdataCbValue reads as 0";
}

// addFixturesToBody writes its filter into the stored shape and not just into the new fixtures, so
// a later addFixturesToBodyWithFilter for the same name picks it up.
TEST_F(PhysicsLoaderTest, TheFilterOfAddFixturesToBodyStaysForLaterBodies) {
    ASSERT_TRUE(loader->addShapesWithFile(kFixtures + "shapes_a.plist"));
    b2Body* one = newBody();
    b2Body* other = newBody();
    loader->addFixturesToBody(one, "box", 2, 4, 0);
    // Passes no filter of its own. It gets 2, 4 and 0 from the call before, in place of the file's
    // 1, 0xFFFF and -3.
    loader->addFixturesToBodyWithFilter(other, "box");
    for (b2Body* body : {one, other}) {
        auto fixtures = fixturesOf(body);
        ASSERT_EQ(fixtures.size(), 2u);
        for (b2Fixture* f : fixtures) {
            EXPECT_EQ(f->GetFilterData().categoryBits, 2);
            EXPECT_EQ(f->GetFilterData().maskBits, 4);
            EXPECT_EQ(f->GetFilterData().groupIndex, 0);
        }
    }
    // A group index above the signed range keeps its 16 bits.
    b2Body* third = newBody();
    // The group index is a signed 16-bit number in Box2D. 0xFFFF is 65535 without a sign, and the
    // same bits read as -1.
    loader->addFixturesToBody(third, "box", 1, 1, 0xFFFF);
    EXPECT_EQ(fixturesOf(third)[0]->GetFilterData().groupIndex, -1);
}

// Shapes are replaced by name: the second file redefines "ball", adds "crate" and leaves "box"
// alone.
TEST_F(PhysicsLoaderTest, ASecondFileReplacesOnlyWhatItRedefines) {
    ASSERT_TRUE(loader->addShapesWithFile(kFixtures + "shapes_a.plist"));
    // These pointers are kept for comparing addresses after the second load and are not followed
    // there.
    const BodyDef* oldBall = loader->getBodyDef("ball");
    const BodyDef* oldBox = loader->getBodyDef("box");
    ASSERT_TRUE(loader->addShapesWithFile(kFixtures + "shapes_b.plist"));
    // The ratio is one value for the whole loader, and the last accepted file sets it.
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 64);
    EXPECT_EQ(loader->getBodyCount(), 3u);
    EXPECT_EQ(loader->getBodyDef("box"), oldBox);
    EXPECT_NE(loader->getBodyDef("ball"), oldBall);

    // The kept box keeps the scale it was loaded with.
    b2Body* box = newBody();
    loader->addFixturesToBodyWithFilter(box, "box");
    // Points are divided while a file is loaded, not when fixtures are made. The box keeps (2, 1)
    // from ratio 32; dividing now by 64 would give (1, 0.5).
    EXPECT_TRUE(hasVertex(static_cast<b2PolygonShape*>(fixturesOf(box)[0]->GetShape()), 2, 1));
    // The new ball: radius 32 at ratio 64.
    b2Body* ball = newBody();
    loader->addFixturesToBodyWithFilter(ball, "ball");
    ASSERT_EQ(fixturesOf(ball).size(), 1u);
    EXPECT_FLOAT_EQ(fixturesOf(ball)[0]->GetShape()->m_radius, 0.5f);
    EXPECT_EQ(loader->getAnchorPointForShape("ball"), eng::Vec2(0.5f, 0.5f));
    b2Body* crate = newBody();
    loader->addFixturesToBodyWithFilter(crate, "crate");
    // The crate comes from the second file alone, so its corner (1, 1) stands for {64,64} at ratio
    // 64.
    EXPECT_TRUE(hasVertex(static_cast<b2PolygonShape*>(fixturesOf(crate)[0]->GetShape()), 1, 1));
}

TEST_F(PhysicsLoaderTest, ResetDeletesEveryShapeAndKeepsTheRatio) {
    ASSERT_TRUE(loader->addShapesWithFile(kFixtures + "shapes_a.plist"));
    loader->reset();
    EXPECT_EQ(loader->getBodyCount(), 0u);
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32);
    b2Body* body = newBody();
    // After the reset, two names that were loaded, an empty one and one that never existed must
    // all be treated alike: both ways of adding fixtures do nothing.
    for (const char* name : {"box", "ball", "", "nothing"}) {
        loader->addFixturesToBody(body, name, 1, 1, 0);
        loader->addFixturesToBodyWithFilter(body, name);
    }
    EXPECT_EQ(body->GetFixtureList(), nullptr);
    // An unknown name gives the middle. A loaded shape whose anchor text can't be read gives (0,
    // 0) instead, see ABrokenAnchorReadsAsTheOrigin.
    EXPECT_EQ(loader->getAnchorPointForShape("box"), eng::Vec2(0.5f, 0.5f)) << "a name not loaded: the middle";
}

TEST_F(PhysicsLoaderTest, NoBodyOrALockedWorldGetsNothing) {
    ASSERT_TRUE(loader->addShapesWithFile(kFixtures + "shapes_a.plist"));
    // A null body must return early in both methods, even though the shape "box" is loaded.
    loader->addFixturesToBody(nullptr, "box", 1, 1, 0);
    loader->addFixturesToBodyWithFilter(nullptr, "box");

    // Adding from inside a step (a contact callback) is refused instead of asserting in Box2D.
    struct Listener : b2ContactListener {
        PhysicsLoader* loader = nullptr;
        b2Body* target = nullptr;
        bool called = false;
        // Box2D calls this from inside Step, while the world is locked and creating a fixture is
        // not allowed.
        void BeginContact(b2Contact*) override {
            called = true;
            loader->addFixturesToBodyWithFilter(target, "ball");
        }
    } listener;
    // The default definition is a static body at the origin, so the ground stays in place.
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(-10, 0), b2Vec2(10, 0));
    // Box2D clones the shape, so the local edge need not outlive the call.
    ground->CreateFixture(&edge, 0);
    b2Body* falling = newBody();
    // Lifts the body clear of the ground edge. Falling 0.2 at a gravity of 10 takes about 0.2
    // seconds, some 12 steps, well within the 60 allowed below.
    falling->SetTransform(b2Vec2(0, 0.2f), 0);
    loader->addFixturesToBodyWithFilter(falling, "box");
    // Counted after the box has its own fixtures and before the first step, so any growth later
    // can only come from the callback.
    const size_t before = fixturesOf(falling).size();
    listener.loader = loader;
    listener.target = falling;
    world.SetContactListener(&listener);
    for (int i = 0; i < 60 && !listener.called; ++i) world.Step(1 / 60.f, 8, 1);
    // The world is a member of the test class and outlives this local listener, so the pointer is
    // taken out before the listener goes.
    world.SetContactListener(nullptr);
    // Without this check the next one would also pass if the bodies had never touched and nothing
    // had been tried.
    EXPECT_TRUE(listener.called);
    EXPECT_EQ(fixturesOf(falling).size(), before);
}

// --- bad input --------------------------------------------------------------------

std::string plistDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// A file with one shape "s" holding one fixture dictionary (its inner keys).
std::string oneFixture(const std::string& fixtureKeys, const std::string& ptm = "<real>32</real>") {
    return plistDocument("<dict><key>metadata</key><dict><key>format</key><integer>1</integer><key>ptm_ratio</key>" +
                         ptm + "</dict><key>bodies</key><dict><key>s</key><dict><key>anchorpoint</key>"
                               "<string>{0.5,0.5}</string><key>fixtures</key><array><dict>" +
                         fixtureKeys + "</dict></array></dict></dict></dict>");
}

// Gives the inner keys of a fixture with a single polygon. The arrays are nested because a fixture
// holds a list of polygons and each polygon a list of points. The dictionary is left open, so a
// case can append keys such as friction.
std::string polygon(const std::vector<std::string>& points) {
    std::string s = "<key>fixture_type</key><string>POLYGON</string><key>density</key><real>1</real>"
                    "<key>polygons</key><array><array>";
    for (auto& p : points) s += "<string>" + p + "</string>";
    return s + "</array></array>";
}

// The radius is a whole element and the position plain text that gets its string tag here. No
// density is written.
std::string circle(const std::string& radius, const std::string& position) {
    return "<key>fixture_type</key><string>CIRCLE</string><key>circle</key><dict><key>radius</key>" + radius +
           "<key>position</key><string>" + position + "</string></dict>";
}

// At ratio 32 this is a square with sides of 1, a valid polygon from which the bad ones are made
// by changing one point.
const std::vector<std::string> kSquare = {"{0,0}", "{32,0}", "{32,32}", "{0,32}"};

// Two outcomes are kept apart: the loader may refuse the whole file, or accept it and leave out
// just the fixtures it can't use.
struct BadCase {
    // Also becomes the test's name, so two cases must still differ once punctuation and spaces are
    // replaced by '_'.
    const char* what;
    std::string text;
    bool accepted;      // the file as a whole
    int fixtures;       // fixtures stored under "s" when accepted
};

// Adds the parameter to the same fixture class, so the bad cases use its world, loader and
// helpers.
class PhysicsLoaderBadInput : public PhysicsLoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(PhysicsLoaderBadInput, IsRefusedWithoutHarm) {
    // A good file first: a refused file must leave it and its ratio alone.
    ASSERT_TRUE(loader->addShapesWithFile(kFixtures + "shapes_a.plist"));
    const testsupport::TempFolder dir("physics-bad");
    const std::string path = dir / "shapes.plist";
    // The stream is a temporary that ends with this statement, so the text is written and the file
    // closed before the loader reads it.
    std::ofstream(path) << GetParam().text;

    EXPECT_EQ(loader->addShapesWithFile(path), GetParam().accepted);
    // The box of the good file must survive whether the second file is accepted or refused.
    EXPECT_NE(loader->getBodyDef("box"), nullptr);
    if (!GetParam().accepted) {
        // Still the good file's ratio: a refused file, such as the one with ratio 0, must not
        // leave its own behind.
        EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32);
        EXPECT_EQ(loader->getBodyDef("s"), nullptr);
        return;
    }
    const BodyDef* def = loader->getBodyDef("s");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(countFixtures(def), GetParam().fixtures);
    // Whatever was kept builds a body with finite numbers.
    b2Body* body = newBody();
    // With no fixtures kept this adds nothing, and the step below then runs on a bare body.
    loader->addFixturesToBodyWithFilter(body, "s");
    // One step puts the shapes through Box2D's collision and motion code, where a NaN or an
    // infinity would spread into the position.
    world.Step(1 / 60.f, 8, 1);
    EXPECT_TRUE(std::isfinite(body->GetPosition().x) && std::isfinite(body->GetPosition().y));
    EXPECT_TRUE(std::isfinite(body->GetMass()));
}

// Takes the points by value, so kSquare itself is unchanged. The index must be within the list:
// withPoint(kSquare, 1, "{nan,0}") replaces only {32,0}.
std::vector<std::string> withPoint(std::vector<std::string> points, size_t i, const std::string& p) {
    points[i] = p;
    return points;
}

// Broken structure and unusable ratios refuse the file; 1e-300 counts among them because it
// becomes 0 as a float. From "good square" on the file is accepted and only the bad fixture is
// left out. Nine points are one more than Box2D's limit of 8. "points almost merged" lie about
// 0.00003 apart after division by 32, so Box2D would weld them into one. One bad entry doesn't
// spoil its neighbours: "one inner entry not an array" still keeps the triangle beside it.
INSTANTIATE_TEST_SUITE_P(
    Files, PhysicsLoaderBadInput,
    ::testing::Values(
        BadCase{"truncated", oneFixture(polygon(kSquare)).substr(0, 200), false, 0},
        BadCase{"not xml", "this is no property list", false, 0},
        BadCase{"root array", plistDocument("<array><string>x</string></array>"), false, 0},
        BadCase{"no metadata", plistDocument("<dict><key>bodies</key><dict/></dict>"), false, 0},
        BadCase{"bodies an array",
                plistDocument("<dict><key>metadata</key><dict><key>ptm_ratio</key><real>32</real></dict>"
                              "<key>bodies</key><array/></dict>"),
                false, 0},
        BadCase{"no ratio",
                plistDocument("<dict><key>metadata</key><dict><key>format</key><integer>1</integer></dict>"
                              "<key>bodies</key><dict/></dict>"),
                false, 0},
        BadCase{"ratio 0", oneFixture(polygon(kSquare), "<real>0</real>"), false, 0},
        BadCase{"ratio negative", oneFixture(polygon(kSquare), "<integer>-32</integer>"), false, 0},
        BadCase{"ratio nan", oneFixture(polygon(kSquare), "<string>nan</string>"), false, 0},
        BadCase{"ratio too small for a float", oneFixture(polygon(kSquare), "<real>1e-300</real>"), false, 0},
        BadCase{"good square", oneFixture(polygon(kSquare)), true, 1},
        BadCase{"nine points",
                oneFixture(polygon({"{0,0}", "{10,0}", "{20,0}", "{30,5}", "{30,30}", "{20,35}", "{10,35}", "{0,30}",
                                    "{-5,15}"})),
                true, 0},
        BadCase{"two points", oneFixture(polygon({"{0,0}", "{32,0}"})), true, 0},
        BadCase{"one point four times", oneFixture(polygon({"{1,1}", "{1,1}", "{1,1}", "{1,1}"})), true, 0},
        BadCase{"points on a line", oneFixture(polygon({"{0,0}", "{16,16}", "{32,32}", "{64,64}"})), true, 0},
        BadCase{"points almost merged", oneFixture(polygon({"{0,0}", "{0.001,0}", "{0,0.001}"})), true, 0},
        BadCase{"point text broken", oneFixture(polygon(withPoint(kSquare, 2, "{32;32}"))), true, 0},
        BadCase{"point text empty", oneFixture(polygon(withPoint(kSquare, 2, ""))), true, 0},
        BadCase{"point beyond float", oneFixture(polygon(withPoint(kSquare, 1, "{1e40,0}"))), true, 0},
        BadCase{"point nan", oneFixture(polygon(withPoint(kSquare, 1, "{nan,0}"))), true, 0},
        BadCase{"point absurdly far", oneFixture(polygon(withPoint(kSquare, 1, "{1e30,0}"))), true, 0},
        BadCase{"polygons not an array", oneFixture("<key>fixture_type</key><string>POLYGON</string>"
                                                    "<key>polygons</key><string>{0,0}</string>"),
                true, 0},
        BadCase{"one inner entry not an array",
                oneFixture("<key>fixture_type</key><string>POLYGON</string><key>polygons</key><array>"
                           "<string>{0,0}</string><array><string>{0,0}</string><string>{32,0}</string>"
                           "<string>{0,32}</string></array></array>"),
                true, 1},
        BadCase{"good circle", oneFixture(circle("<real>16</real>", "{0,32}")), true, 1},
        BadCase{"circle radius 0", oneFixture(circle("<real>0</real>", "{0,0}")), true, 0},
        BadCase{"circle radius negative", oneFixture(circle("<real>-16</real>", "{0,0}")), true, 0},
        BadCase{"circle radius inf", oneFixture(circle("<string>inf</string>", "{0,0}")), true, 0},
        BadCase{"circle position broken", oneFixture(circle("<real>16</real>", "{0,}")), true, 0},
        BadCase{"circle not a dictionary",
                oneFixture("<key>fixture_type</key><string>CIRCLE</string><key>circle</key><array/>"), true, 0},
        BadCase{"no fixture type", oneFixture("<key>density</key><real>1</real>"), true, 0},
        BadCase{"negative friction", oneFixture(polygon(kSquare) + "<key>friction</key><real>-1</real>"), true, 0},
        BadCase{"negative density",
                oneFixture("<key>friction</key><real>1</real>" + circle("<real>16</real>", "{0,0}") +
                           "<key>density</key><real>-2</real>"),
                true, 0},
        BadCase{"restitution inf", oneFixture(polygon(kSquare) + "<key>restitution</key><string>inf</string>"), true, 0},
        BadCase{"filter bits past 16 bits",
                oneFixture(polygon(kSquare) + "<key>filter_categoryBits</key><integer>99999999999</integer>"), true,
                1},
        BadCase{"fixtures not an array",
                plistDocument("<dict><key>metadata</key><dict><key>ptm_ratio</key><real>32</real></dict>"
                              "<key>bodies</key><dict><key>s</key><dict><key>fixtures</key><string>x</string>"
                              "</dict></dict></dict>"),
                true, 0},
        BadCase{"fixture entry not a dictionary",
                plistDocument("<dict><key>metadata</key><dict><key>ptm_ratio</key><real>32</real></dict>"
                              "<key>bodies</key><dict><key>s</key><dict><key>fixtures</key><array>"
                              "<string>x</string><dict>" +
                              circle("<real>8</real>", "{0,0}") + "</dict></array></dict></dict></dict>"),
                true, 1},
        BadCase{"anchor broken, shape kept",
                plistDocument("<dict><key>metadata</key><dict><key>ptm_ratio</key><real>32</real></dict>"
                              "<key>bodies</key><dict><key>s</key><dict><key>anchorpoint</key><string>{a,b}</string>"
                              "<key>fixtures</key><array/></dict></dict></dict>"),
                true, 0}),
    [](const ::testing::TestParamInfo<BadCase>& caseInfo) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "anchor broken, shape kept"
        // becomes "anchor_broken__shape_kept". The cast is needed because isalnum is undefined for
        // negative char values.
        for (const char* c = caseInfo.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(PhysicsLoaderTest, AMissingFileIsRefused) {
    EXPECT_FALSE(loader->addShapesWithFile(kFixtures + "no-such-file.plist"));
    // An empty path has to fail in the same way as a path that names no file.
    EXPECT_FALSE(loader->addShapesWithFile(""));
    EXPECT_EQ(loader->getBodyCount(), 0u);
}

TEST_F(PhysicsLoaderTest, ABrokenAnchorReadsAsTheOrigin) {
    std::string text = plistDocument(
        "<dict><key>metadata</key><dict><key>ptm_ratio</key><real>32</real></dict><key>bodies</key><dict>"
        "<key>s</key><dict><key>anchorpoint</key><string>{a,b}</string></dict></dict></dict>");
    // Loads from a parsed dictionary, with no file involved. The shape has no "fixtures" key at
    // all and is still accepted.
    ASSERT_TRUE(loader->addShapesWithDictionary(eng::plist::parseDict(text), "memory"));
    // The name is loaded, so the answer is (0, 0) and not the middle that an unknown name gets.
    EXPECT_EQ(loader->getAnchorPointForShape("s"), eng::Vec2(0, 0));
}

TEST_F(PhysicsLoaderTest, ALongFixtureListIsFreedWithoutDeepRecursion) {
    // Tens of thousands of polygons in one fixture: their list is freed step by step.
    eng::ValueVector polygons;
    // A valid triangle, which becomes 1 by 1 at ratio 32. It has to be usable, because a polygon
    // the loader leaves out would not lengthen the list.
    const eng::Value triangle(eng::ValueVector{eng::Value("{0,0}"), eng::Value("{32,0}"), eng::Value("{0,32}")});
    polygons.assign(50000, triangle);
    eng::ValueMap fixture{{"fixture_type", eng::Value("POLYGON")}, {"polygons", eng::Value(std::move(polygons))}};
    eng::ValueMap shape{{"fixtures", eng::Value(eng::ValueVector{eng::Value(std::move(fixture))})}};
    eng::ValueMap root{{"metadata", eng::Value(eng::ValueMap{{"ptm_ratio", eng::Value(32)}})},
                       {"bodies", eng::Value(eng::ValueMap{{"many", eng::Value(std::move(shape))}})}};
    ASSERT_TRUE(loader->addShapesWithDictionary(root, "memory"));
    // Each polygon becomes its own node in the list linked by next. Freeing it with one nested
    // call for each node would go 50000 calls deep and could exhaust the stack.
    EXPECT_EQ(countFixtures(loader->getBodyDef("many")), 50000);
    // Redefining the name frees the old list, reset frees the new one.
    ASSERT_TRUE(loader->addShapesWithDictionary(root, "memory"));
    loader->reset();
    EXPECT_EQ(loader->getBodyCount(), 0u);
}

} // namespace
