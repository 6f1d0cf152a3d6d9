// YKUtils: Bezier path lists (points, sampled lines, move actions) and
// particle effects placed on a node.
#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "nodes/YKBase.h"
#include "nodes/YKUtils.h"

namespace {

constexpr const char* kTag = "YKUtils";
// Limits one segment, so a tiny step or huge coordinates cannot fill the memory by themselves.
constexpr size_t kMaxSegmentPoints = 65536;
// Points one path list may give in all (8 MB).
constexpr size_t kMaxPathPoints = 1u << 20;

// One entry of "points"; `valid` is false for a text without two bars.
struct PathNode {
    // A is the node's place, B the handle used on arriving at it and C the handle used on leaving
    // it.
    eng::ccBezierConfig config;  // end = A, controlPoint_1 = B, controlPoint_2 = C
    bool valid = false;
};

// A path list read: its nodes and, per curve, the indices of good nodes.
struct PathList {
    // Unreadable entries keep their slot here, because the curves refer to nodes by position in
    // the file.
    std::vector<PathNode> nodes;
    std::vector<std::vector<size_t>> curves;
};

// Text without a comma leaves the starting zeros, so a malformed piece becomes (0,0) and the node
// still counts as valid.
eng::Vec2 pointFrom(const std::string& text) {
    float x = 0, y = 0;
    YKUtils::parsePositionString(text, x, y);
    return eng::Vec2(x, y);
}

PathNode nodeFrom(const std::string& text) {
    PathNode n;
    const size_t bar1 = text.find('|');
    // The first bar must be checked before searching on, because npos + 1 wraps to 0 and the
    // search would start over.
    const size_t bar2 = bar1 == std::string::npos ? std::string::npos : text.find('|', bar1 + 1);
    if (bar2 == std::string::npos) return n;
    n.config.endPosition = pointFrom(text.substr(0, bar1));
    n.config.controlPoint_1 = pointFrom(text.substr(bar1 + 1, bar2 - bar1 - 1));
    n.config.controlPoint_2 = pointFrom(text.substr(bar2 + 1));
    n.valid = true;
    return n;
}

// The pointer leads into `dict` and is good only while that map lives unchanged. A missing key and
// a value of another type both give null.
const eng::ValueVector* arrayOf(const eng::ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    if (it == dict.end() || it->second.getType() != eng::Value::Type::VECTOR) return nullptr;
    return &it->second.asValueVector();
}

// False (and a log line) when the file or one of its arrays is missing.
bool readPathList(const char* file, PathList& out) {
    const std::string name = file ? file : "";
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string full = name.empty() ? std::string() : files->fullPathForFilename(name);
    if (full.empty()) {
        eng::logPrint(eng::LOG_WARN, kTag, "path list %s not found", name.c_str());
        return false;
    }
    // Held in a local for the whole function because `points` and `curves` point into it. Until
    // both arrays are found `out` stays untouched, so a false result leaves it as it was.
    const eng::ValueMap dict = files->getValueMapFromFile(full);
    const eng::ValueVector* points = arrayOf(dict, "points");
    const eng::ValueVector* curves = arrayOf(dict, "curves");
    if (!points || !curves) {
        eng::logPrint(eng::LOG_WARN, kTag, "path list %s lacks \"points\" or \"curves\"", name.c_str());
        return false;
    }
    out.nodes.reserve(points->size());
    for (const eng::Value& v : *points) {
        // An entry that is not a string, or lacks two bars, becomes an invalid node. It is still
        // stored, or every later index in the curves would name the wrong node.
        PathNode n = v.getType() == eng::Value::Type::STRING ? nodeFrom(v.asString()) : PathNode{};
        if (!n.valid) eng::logPrint(eng::LOG_WARN, kTag, "%s: point %zu is not 'A|B|C'", name.c_str(), out.nodes.size());
        out.nodes.push_back(n);
    }
    for (const eng::Value& v : *curves) {
        std::vector<int> indices;
        // A curve that is not a string gives no indices and ends up empty, yet still takes its
        // place in `curves`.
        if (v.getType() == eng::Value::Type::STRING) YKUtils::parseIntString(v.asString().c_str(), indices);
        std::vector<size_t> curve;
        curve.reserve(indices.size());
        for (int i : indices) {
            // The negative test comes before the cast, which would turn -1 into a huge number.
            // After this filter a stored index can be used without further checks.
            if (i < 0 || static_cast<size_t>(i) >= out.nodes.size() || !out.nodes[static_cast<size_t>(i)].valid) {
                eng::logPrint(eng::LOG_WARN, kTag, "%s: curve %zu names no point %d; left out", name.c_str(),
                              out.curves.size(), i);
                continue;
            }
            // The nodes on either side of a dropped index become neighbours: "0,9,1" with only two
            // points is read as 0 then 1.
            curve.push_back(static_cast<size_t>(i));
        }
        out.curves.push_back(std::move(curve));
    }
    return true;
}

// Cubic Bezier at t: 0 gives s and 1 gives e. The four weights add up to 1; at t = 0.5 they are
// 1/8, 3/8, 3/8 and 1/8.
eng::Vec2 cubic(const eng::Vec2& s, const eng::Vec2& c1, const eng::Vec2& c2, const eng::Vec2& e, float t) {
    const float u = 1 - t;
    return s * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + e * (t * t * t);
}

} // namespace

// Works in two passes: the first adds up chords between sampled points to estimate the length, the
// second emits about one point per `step` of it. More samples follow a bent curve more closely but
// do not directly set the number of points. Points are appended to `out`.
void YKUtils::getPointVector(std::vector<eng::Vec2>& out, const eng::Vec2& start, const eng::Vec2& control1,
                             const eng::Vec2& control2, const eng::Vec2& end, int step, int samples) {
    const int n = samples < 2 ? 2 : samples;
    float length = 0;
    eng::Vec2 previous = start;
    for (int i = 1; i < n; ++i) {
        const eng::Vec2 p = cubic(start, control1, control2, end, float(i) / float(n));
        length += previous.distance(p);
        previous = p;
    }
    // A step of zero or less counts as 1, which avoids dividing by zero. A measured length of 95
    // with step 10 gives 9.5, cut to 9 points.
    const float quotient = length / float(step <= 0 ? 1 : step);
    // A segment shorter than one step adds nothing. The negated form is needed because every
    // comparison with NaN is false, so `quotient < 1` would let it through.
    if (!(quotient >= 1)) return;  // also NaN
    size_t count = kMaxSegmentPoints;
    // The float is compared before it is cast, since casting one too large for size_t is
    // undefined. An infinite length therefore ends at the cap.
    if (quotient < float(kMaxSegmentPoints)) {
        count = static_cast<size_t>(quotient);
    } else {
        eng::logPrint(eng::LOG_WARN, kTag, "a path segment of %g steps is cut to %zu points", double(quotient),
                      kMaxSegmentPoints);
    }
    out.reserve(out.size() + count);
    // t runs from 0 to just below 1, so the end point is left for the next segment to start with
    // and joints are not doubled. Points are even in t, not in distance: they crowd where the
    // curve moves slowly.
    for (size_t j = 0; j < count; ++j) out.push_back(cubic(start, control1, control2, end, float(j) / float(count)));
}

// Gives copies of the nodes, one inner list per curve in file order. An unreadable file gives an
// empty outer list, whereas a curve without usable nodes gives an empty inner one.
std::vector<std::vector<eng::ccBezierConfig>> YKUtils::preReadBezierPlist(const char* file) {
    std::vector<std::vector<eng::ccBezierConfig>> result;
    PathList list;
    if (!readPathList(file, list)) return result;
    result.reserve(list.curves.size());
    for (const auto& curve : list.curves) {
        std::vector<eng::ccBezierConfig> configs;
        configs.reserve(curve.size());
        for (size_t i : curve) configs.push_back(list.nodes[i].config);
        result.push_back(std::move(configs));
    }
    return result;
}

std::vector<std::vector<eng::Vec2>> YKUtils::readBezierPonitsFromPlist(const char* file, int step, int samples) {
    std::vector<std::vector<eng::Vec2>> result;
    size_t total = 0;
    for (const auto& nodes : preReadBezierPlist(file)) {
        std::vector<eng::Vec2> points;
        // A segment needs two nodes, so a curve with fewer yields an empty list, still added so
        // that indices match the file's curves.
        if (nodes.size() >= 2) {
            for (size_t j = 1; j < nodes.size(); ++j) {
                // The total is tested before a segment is added, so the segment that crosses the
                // limit is kept whole. The break leaves only this curve's loop; later curves still
                // get their entry.
                if (total + points.size() >= kMaxPathPoints) {
                    eng::logPrint(eng::LOG_WARN, kTag, "path list %s gives more than %zu points; the rest is left out",
                                  file, kMaxPathPoints);
                    break;
                }
                const eng::ccBezierConfig& p = nodes[j - 1];
                const eng::ccBezierConfig& q = nodes[j];
                // The segment leaves p by its third point and arrives at q by its second. Four
                // nodes give three segments.
                getPointVector(points, p.endPosition, p.controlPoint_2, q.controlPoint_1, q.endPosition, step, samples);
            }
            // getPointVector never emits a segment's end, so the curve's last node has to be added
            // here.
            points.push_back(nodes.back().endPosition);
        }
        total += points.size();
        result.push_back(std::move(points));
    }
    return result;
}

// One action list per curve: a placement, then one move per further node. `duration` is for each
// move, not the whole curve, so three nodes with duration 2 take 4 seconds when run in sequence.
// An empty curve gives an empty list.
std::vector<eng::Vector<eng::FiniteTimeAction*>> YKUtils::readBezierActionPlist(const char* file, float duration,
                                                                                bool closed) {
    std::vector<eng::Vector<eng::FiniteTimeAction*>> result;
    PathList list;
    if (!readPathList(file, list)) return result;
    result.reserve(list.curves.size());
    for (const auto& curve : list.curves) {
        eng::Vector<eng::FiniteTimeAction*> actions;
        if (!curve.empty()) {
            const eng::ccBezierConfig& first = list.nodes[curve[0]].config;
            // Placing comes first because a BezierTo starts wherever its target stands; without it
            // the first move would depend on the node's earlier position.
            actions.pushBack(eng::Place::create(first.endPosition));
            // Each move runs from the curve's previous node: its leaving handle,
            // then the next node's arriving handle. Closed: the last move goes
            // back to the curve's own first node.
            for (size_t j = 1; j < curve.size(); ++j) {
                const eng::ccBezierConfig& from = list.nodes[curve[j - 1]].config;
                const eng::ccBezierConfig& to = closed && j + 1 == curve.size() ? first : list.nodes[curve[j]].config;
                // The fields are filled in the order end, first control, second control, so the
                // target comes first although it is reached last.
                eng::ccBezierConfig move{to.endPosition, from.controlPoint_2, to.controlPoint_1};
                actions.pushBack(eng::BezierTo::create(duration, move));
            }
        }
        result.push_back(std::move(actions));
    }
    return result;
}

// Returns null, with nothing added to the scene, when there is no parent or the effect cannot be
// created. `position` counts only when `centred` is false.
eng::ParticleSystemQuad* YKUtils::playParticle(const char* file, eng::Node* parent, int zOrder, bool autoRemove,
                                               bool centred, const eng::Vec2& position, float scale, float rotation) {
    const std::string name = file ? file : "";
    if (!parent) {
        eng::logPrint(eng::LOG_WARN, kTag, "playParticle %s without a parent", name.c_str());
        return nullptr;
    }
    eng::ParticleSystemQuad* particle = eng::ParticleSystemQuad::create(name);
    if (!particle) return nullptr;
    // With autoRemove the effect leaves its parent once it has finished, so a caller should not
    // keep the returned pointer beyond that.
    particle->setAutoRemoveOnFinish(autoRemove);
    if (!centred) {
        particle->setPosition(position);
    } else if (YKBase* base = YKBase::convertToYKBase(parent)) {
        // A YKBase parent supplies its own content rectangle, whose middle need not be half the
        // content size used for other nodes.
        const eng::Rect r = base->getContentRectInNode();
        particle->setPosition(r.getMidX(), r.getMidY());
    } else {
        const eng::Size& s = parent->getContentSize();
        particle->setPosition(s.width * 0.5f, s.height * 0.5f);
    }
    particle->setScale(scale);
    particle->setRotation(rotation);
    // The effect is named after its file, so it can be found later by name; playing the same file
    // twice on one parent gives two children with the same name.
    parent->addChild(particle, zOrder, name);
    return particle;
}
