// Bezier path lists read into nodes, sampled points and move actions, and
// particle effects placed on a node.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/NodesFixture.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/data/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ParticleSystem.h"
#include "nodes/YKUtils.h"
#include "support/TestFiles.h"

using eng::ccBezierConfig;
using eng::Value;
using eng::ValueMap;
using eng::ValueVector;
using eng::Vec2;

namespace {

// Four nodes: A (the node), B (arriving handle), C (leaving handle).
const char* const kPoints[] = {
    "{0,0}|{-10,0}|{10,20}",
    "{100,0}|{90,20}|{110,-20}",
    "{200,0}|{190,-20}|{210,0}",
    "{300,50}|{290,50}|{310,50}",
};
// The parsed form of kPoints, in the same order, so a node number in a curve string is an index
// into both arrays. Change the two together.
const ccBezierConfig kNodes[] = {
    {{0, 0}, {-10, 0}, {10, 20}},
    {{100, 0}, {90, 20}, {110, -20}},
    {{200, 0}, {190, -20}, {210, 0}},
    {{300, 50}, {290, 50}, {310, 50}},
};

// Works out the expected position from the cubic Bezier formula, independent of the engine's
// actions. For (0,0), (10,20), (90,20), (100,0) at t = 0.5, x is (0 + 30 + 270 + 100) / 8 = 50 and
// y is (60 + 60) / 8 = 15.
Vec2 cubicAt(const Vec2& s, const Vec2& c1, const Vec2& c2, const Vec2& e, float t) {
    const float u = 1 - t;
    return s * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + e * (t * t * t);
}

// Allows for float rounding, since the engine may sum the terms in another order.
void expectNear(const Vec2& got, const Vec2& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// Each test writes a property list into a scratch folder on the engine's search path and then
// reads it back through YKUtils by its bare name. A list holds "points", one string per node, and
// "curves", strings of node numbers separated by commas.
class PathsTest : public nodestest::NodesFixture {
protected:
    void SetUp() override {
        NodesFixture::SetUp();
        dir = scratch.path();
        eng::FileUtils::getInstance()->addSearchPath(dir, true);
    }
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir + name, std::ios::binary) << text;
        // Tests write the same name more than once, and the engine remembers lookups. Without the
        // purge a stale answer could be used for the new file.
        eng::FileUtils::getInstance()->purgeCachedEntries();
        return name;
    }
    // A path list of the four nodes and the given curves.
    std::string pathList(const std::string& name, const std::vector<std::string>& curves) {
        ValueVector points, list;
        for (const char* p : kPoints) points.emplace_back(p);
        for (const std::string& c : curves) list.emplace_back(c);
        ValueMap m;
        m["points"] = Value(points);
        m["curves"] = Value(list);
        return write(name, eng::plist::toXml(m));
    }
    testsupport::TempFolder scratch{"paths"};
    std::string dir;
};

TEST_F(PathsTest, SegmentPointsAreEvenInTFromTheStartAndNeverTheEnd) {
    // Control points at the thirds of a line make B(t) = t * end.
    const Vec2 end(112, 0);
    // The count is a rough length divided by the step. Ten samples reach t = 0.9, so the length is
    // 0.9 * 112 = 100.8 and a step of 10 gives 10 points. One sample is raised to two, which reach
    // t = 0.5: length 56, 5 points. A step of 0 becomes 1 and gives 100.
    struct Case {
        const char* what;
        Vec2 c1, c2, e;
        int step, samples;
        size_t count;
    } cases[] = {
        {"length 100.8 in steps of 10", end / 3, end * (2.f / 3), end, 10, 10, 10},
        {"a step of 0 counts as 1", end / 3, end * (2.f / 3), end, 0, 10, 100},
        {"one sample counts as two", end / 3, end * (2.f / 3), end, 10, 1, 5},
        {"a step longer than the segment", end / 3, end * (2.f / 3), end, 200, 10, 0},
        {"absurd lengths are cut", {0, 0}, {0, 0}, {1e9f, 0}, 1, 10, 65536},
        {"a control point that is not a number", {NAN, 0}, {0, 0}, {100, 0}, 10, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vec2> out{Vec2(-1, -1)};  // appended to, not replaced
        YKUtils::getPointVector(out, Vec2::ZERO, c.c1, c.c2, c.e, c.step, c.samples);
        ASSERT_EQ(out.size(), c.count + 1);
        // The empty cases have no points to compare. In the cut case both handles sit on the
        // start, so its points are not evenly spaced and the check below would not fit.
        if (c.count == 0 || c.count == 65536) continue;
        EXPECT_EQ(out[1], Vec2::ZERO);
        // Index 0 holds the entry that was there before, hence j + 1. Ten points lie at 0, 11.2
        // and so on up to 100.8; the end at 112 is left out.
        for (size_t j = 0; j < c.count; ++j) EXPECT_NEAR(out[j + 1].x, c.e.x * float(j) / float(c.count), 1e-3f);
        EXPECT_LT(out.back().x, c.e.x);
    }
}

TEST_F(PathsTest, CurvesReadIntoNodesAndPoints) {
    const std::string file = pathList("paths.plist", {"0,1,2", "3", "2,0"});
    const auto nodes = YKUtils::preReadBezierPlist(file.c_str());
    ASSERT_EQ(nodes.size(), 3u);
    ASSERT_EQ(nodes[0].size(), 3u);
    EXPECT_EQ(nodes[0][1].endPosition, kNodes[1].endPosition);
    EXPECT_EQ(nodes[0][1].controlPoint_1, kNodes[1].controlPoint_1);
    EXPECT_EQ(nodes[0][1].controlPoint_2, kNodes[1].controlPoint_2);
    // The third curve starts with node 2: nodes follow the order in the curve string, not the
    // order of the points list.
    EXPECT_EQ(nodes[2][0].endPosition, kNodes[2].endPosition);

    const auto points = YKUtils::readBezierPonitsFromPlist(file.c_str(), 10, 10);
    ASSERT_EQ(points.size(), 3u);
    // Segments 0 -> 1 and 1 -> 2 (leaving handle C, arriving handle B), then node 2.
    std::vector<Vec2> expected;
    YKUtils::getPointVector(expected, {0, 0}, {10, 20}, {90, 20}, {100, 0}, 10, 10);
    YKUtils::getPointVector(expected, {100, 0}, {110, -20}, {190, -20}, {200, 0}, 10, 10);
    // Segments leave out their end, so a shared node such as (100,0) appears once, as the start of
    // the next segment. The curve's last node has no next segment and must be added by hand.
    expected.push_back({200, 0});
    EXPECT_EQ(points[0], expected);
    EXPECT_TRUE(points[1].empty());  // one node: no segment
    EXPECT_FALSE(points[2].empty());
}

TEST_F(PathsTest, MoveActionsFollowTheCurveAndAClosedCurveReturnsToItsFirstNode) {
    // Expected moves for one curve. A closed curve has no extra move: its last listed node is
    // replaced by the first. "1,2,3" therefore runs from node 1 to 2 and back to 1, and node 3 is
    // not visited. Half way back, x is (200 + 630 + 270 + 100) / 8 = 150 and y is 60 / 8 = 7.5.
    struct Case {
        const char* what;
        const char* curve;
        bool closed;
        // Per move: where it is half way and where it ends.
        std::vector<std::pair<Vec2, Vec2>> moves;
    } cases[] = {
        {"open, node by node", "0,1,2", false,
         {{cubicAt({0, 0}, {10, 20}, {90, 20}, {100, 0}, 0.5f), {100, 0}},
          {cubicAt({100, 0}, {110, -20}, {190, -20}, {200, 0}, 0.5f), {200, 0}}}},
        {"closed: the last move goes back to node 0", "0,1,2", true,
         {{cubicAt({0, 0}, {10, 20}, {90, 20}, {100, 0}, 0.5f), {100, 0}},
          {cubicAt({100, 0}, {110, -20}, {-10, 0}, {0, 0}, 0.5f), {0, 0}}}},
        // The handles come from the curve's own previous node, not the array's.
        {"skipping a node", "0,2", false, {{{100, 0}, {200, 0}}}},
        {"back to an earlier node", "2,0", false, {{{100, 0}, {0, 0}}}},
        {"closed, not starting at node 0", "1,2,3", true,
         {{cubicAt({100, 0}, {110, -20}, {190, -20}, {200, 0}, 0.5f), {200, 0}}, {{150, 7.5f}, {100, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = pathList("moves.plist", {c.curve});
        auto curves = YKUtils::readBezierActionPlist(file.c_str(), 1.0f, c.closed);
        ASSERT_EQ(curves.size(), 1u);
        const auto& actions = curves[0];
        // One action to place the node at the start, then one for each move.
        ASSERT_EQ(actions.size(), c.moves.size() + 1);
        eng::Node* node = eng::Node::create();
        scene->addChild(node);
        auto* place = dynamic_cast<eng::Place*>(actions.at(0));
        ASSERT_NE(place, nullptr);
        place->startWithTarget(node);
        place->update(1);
        // Reads just the first character, so the curves in this table must start with a one-digit
        // node number.
        const int first = c.curve[0] - '0';
        EXPECT_EQ(node->getPosition(), kNodes[first].endPosition);
        for (size_t m = 0; m < c.moves.size(); ++m) {
            SCOPED_TRACE(m);
            auto* move = dynamic_cast<eng::BezierTo*>(actions.at(m + 1));
            ASSERT_NE(move, nullptr);
            EXPECT_FLOAT_EQ(move->getDuration(), 1.0f);
            // Each move starts from where the one before left the node, so the moves must be run
            // in order on the same node and taken to their end.
            move->startWithTarget(node);
            move->update(0.5f);
            expectNear(node->getPosition(), c.moves[m].first);
            move->update(1);
            // The end is compared exactly: a small error here would carry over into the next move.
            EXPECT_EQ(node->getPosition(), c.moves[m].second);
        }
        node->removeFromParent();
    }
}

TEST_F(PathsTest, ACurvesActionsRunInSequenceOnTheClock) {
    const std::string file = pathList("run.plist", {"0,1,2,3"});
    auto curves = YKUtils::readBezierActionPlist(file.c_str(), 0.5f, false);
    ASSERT_EQ(curves.size(), 1u);
    eng::Node* node = eng::Node::create();
    // Far off the curve, so the node can reach the start only through the placing action.
    node->setPosition(999, 999);
    scene->addChild(node);
    node->runAction(eng::Sequence::create(curves[0]));
    // The first frame places the node but does not yet move it along the curve. Three moves of 0.5
    // s then need 1.5 s, which is six frames of 0.25 s.
    frame(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    for (int i = 0; i < 6; ++i) frame(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(300, 50));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(PathsTest, BadEntriesAreLeftOutAndBadFilesGiveNothing) {
    // Only entries 0 and 3 are usable: the others have no bars, are a number, or have two parts
    // instead of three.
    ValueVector points{Value(kPoints[0]), Value("no bars at all"), Value(5), Value(kPoints[3]), Value("{1,1}|{2,2}")};
    ValueVector curves{Value("0,1,3"), Value("2"), Value("-1,0"), Value("0,7,3"), Value(42), Value("4,0")};
    ValueMap m;
    m["points"] = Value(points);
    m["curves"] = Value(curves);
    const std::string file = write("bad.plist", eng::plist::toXml(m));
    const auto nodes = YKUtils::preReadBezierPlist(file.c_str());
    ASSERT_EQ(nodes.size(), 6u);
    const std::vector<size_t> sizes{nodes[0].size(), nodes[1].size(), nodes[2].size(),
                                    nodes[3].size(), nodes[4].size(), nodes[5].size()};
    // Bad node numbers are dropped one by one: "0,1,3" keeps 0 and 3, and "0,7,3" does the same. A
    // curve with nothing usable keeps an empty slot, so results still line up with the curves in
    // the file.
    EXPECT_EQ(sizes, (std::vector<size_t>{2, 0, 1, 2, 0, 1}));
    // Node 3 is still found under number 3, so unusable points are not squeezed out of the
    // numbering.
    EXPECT_EQ(nodes[0][1].endPosition, Vec2(300, 50));
    auto actions = YKUtils::readBezierActionPlist(file.c_str(), 1, true);
    ASSERT_EQ(actions.size(), 6u);
    // Two nodes give the placing action and one move, a single node gives the placing action
    // alone, and an empty curve gives nothing.
    EXPECT_EQ(actions[0].size(), 2u);
    EXPECT_EQ(actions[1].size(), 0u);
    EXPECT_EQ(actions[2].size(), 1u);

    // Far-apart nodes passed again and again: the points stop at about a million.
    ValueMap far;
    far["points"] = Value(ValueVector{Value("{0,0}|{0,0}|{0,0}"), Value("{10000000,0}|{10000000,0}|{10000000,0}")});
    std::string zigzag = "0";
    // Builds 41 nodes, hence 40 segments. Each is cut to 65536 points, which would make 2621440 in
    // all, well over the limit of 1048576 that is reached after 16 segments.
    for (int i = 0; i < 40; ++i) zigzag += i % 2 ? ",0" : ",1";
    far["curves"] = Value(ValueVector{Value(zigzag), Value("1,0")});
    write("far.plist", eng::plist::toXml(far));
    const auto farPoints = YKUtils::readBezierPonitsFromPlist("far.plist", 1, 10);
    ASSERT_EQ(farPoints.size(), 2u);
    // The limit covers all curves of the file together. It may be overrun by one segment of at
    // most 65536 points, plus the final node of each of the two curves.
    EXPECT_LE(farPoints[0].size() + farPoints[1].size(), (1u << 20) + 65536 + 2);
    EXPECT_GE(farPoints[0].size(), 1u << 20);

    ValueMap noCurves;
    noCurves["points"] = Value(ValueVector{Value(kPoints[0])});
    write("nocurves.plist", eng::plist::toXml(noCurves));
    ValueMap pointsAsText;
    pointsAsText["points"] = Value("{0,0}|{0,0}|{0,0}");
    pointsAsText["curves"] = Value(ValueVector{Value("0")});
    write("pointstext.plist", eng::plist::toXml(pointsAsText));
    write("garbage.plist", "<plist><dict><key>points");
    // In order: no such file, a missing "curves" key, "points" of the wrong type, broken XML, an
    // empty name and a null. All three readers must answer with an empty result.
    const char* const files[] = {"missing.plist", "nocurves.plist", "pointstext.plist", "garbage.plist", "", nullptr};
    for (const char* f : files) {
        SCOPED_TRACE(f ? f : "null");
        EXPECT_TRUE(YKUtils::preReadBezierPlist(f).empty());
        EXPECT_TRUE(YKUtils::readBezierPonitsFromPlist(f, 10, 10).empty());
        EXPECT_TRUE(YKUtils::readBezierActionPlist(f, 1, false).empty());
    }
}

class PlayParticleTest : public PathsTest {
protected:
    // Writes a short effect whose times are exact in binary, so frames of 1/16 s add up without
    // rounding. At most 16 * 0.25 = 4 particles are alive at once, well under the maximum of 10,
    // so the cap does not hold back emission.
    std::string effect() {
        ValueMap m;
        m["maxParticles"] = Value(10);
        m["duration"] = Value(0.5);
        m["particleLifespan"] = Value(0.25);
        m["emissionRate"] = Value(16);
        m["startParticleSize"] = Value(4);
        return write("burst.plist", eng::plist::toXml(m));
    }
};

TEST_F(PlayParticleTest, PlacesTheEffectOnItsParent) {
    const std::string file = effect();
    eng::Node* plain = eng::Node::create();
    plain->setContentSize(eng::Size(200, 100));
    scene->addChild(plain);
    YKLayer* layer = addLayer(Vec2(10, 10), eng::Size(60, 40));
    struct Case {
        const char* what;
        eng::Node* parent;
        bool centred;
        Vec2 expected;
    } cases[] = {
        {"at the position", plain, false, {7, 8}},
        {"centred on a plain node", plain, true, {100, 50}},
        {"centred on a touch-model layer", layer, true, {30, 20}},
    };
    // When centring is on, the given position (7,8) is ignored and half the parent's size is used:
    // (100,50) for 200 x 100 and (30,20) for 60 x 40.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::ParticleSystemQuad* ps =
            YKUtils::playParticle(file.c_str(), c.parent, 7, false, c.centred, Vec2(7, 8), 2.0f, 30.0f);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->getParent(), c.parent);
        EXPECT_EQ(ps->getPosition(), c.expected);
        EXPECT_EQ(ps->getLocalZOrder(), 7);
        // The effect is named after its file, so it can be found again among the parent's
        // children.
        EXPECT_EQ(ps->getName(), file);
        EXPECT_FLOAT_EQ(ps->getScale(), 2.0f);
        EXPECT_FLOAT_EQ(ps->getRotation(), 30.0f);
        EXPECT_FALSE(ps->isAutoRemoveOnFinish());
        ps->removeFromParent();
    }
}

TEST_F(PlayParticleTest, RemovesItselfWhenTheEffectEndsIfAsked) {
    const std::string file = effect();
    eng::ParticleSystemQuad* kept = YKUtils::playParticle(file.c_str(), scene, 0, false, false, Vec2(), 1, 0);
    // Differs from the call above only in the removal flag, so the difference at the end comes
    // from that flag alone.
    eng::ParticleSystemQuad* gone = YKUtils::playParticle(file.c_str(), scene, 0, true, false, Vec2(), 1, 0);
    ASSERT_TRUE(kept && gone);
    // Emits for half a second (eight frames); the last particle lives four
    // frames, the one it is born on included.
    for (int i = 0; i < 10; ++i) frame(1.0f / 16);
    EXPECT_EQ(scene->getChildrenCount(), 2u);
    // The last particle is born on frame 8 and lives through frames 8 to 11. Both effects are
    // therefore still there after ten frames, and the eleventh removes the one that was asked to
    // go.
    frame(1.0f / 16);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren().at(0), kept);
}

TEST_F(PlayParticleTest, ANullParentOrAMissingListGivesNull) {
    const std::string file = effect();
    // The file is good here, so the null result comes from the missing parent alone.
    EXPECT_EQ(YKUtils::playParticle(file.c_str(), nullptr, 0, true, true, Vec2(), 1, 0), nullptr);
    EXPECT_EQ(YKUtils::playParticle("missing.plist", scene, 0, true, false, Vec2(), 1, 0), nullptr);
    EXPECT_EQ(YKUtils::playParticle(nullptr, scene, 0, true, false, Vec2(), 1, 0), nullptr);
    // A failed call must not leave a half-made effect in the scene.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

} // namespace
