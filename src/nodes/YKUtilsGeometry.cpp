// YKUtils: text parsers, point arrays, angles, world-space boxes, anchors and
// scene-graph queries.
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/scene/Node.h"
#include "nodes/YKUtils.h"

namespace {
constexpr float kDegPerRad = 57.29578f;
constexpr float kRadPerDeg = 0.017453292f;
constexpr float kPiF = 3.14159265f;
constexpr float kHalfPiF = 1.5707964f;

// Half-open range [from, to) that gives an empty string where substr would throw or where the ends
// cross. The parser then reads the empty piece as 0.
std::string range(const std::string& s, size_t from, size_t to) {
    if (to <= from || from >= s.size()) return std::string();
    return s.substr(from, to - from);
}
} // namespace

// --- parsers -----------------------------------------------------------------

void YKUtils::parsePositionCString(const char* text, float& x, float& y) {
    if (!text) return;
    parsePositionString(std::string(text), x, y);
}

// "{12,34}" gives 12 and 34, while "12,34" without braces gives 2 and 3, since the outer
// characters are dropped unseen. Without a comma x and y keep their old values, so callers should
// set defaults first.
void YKUtils::parsePositionString(const std::string& text, float& x, float& y) {
    // "{x,y}": the first and the last character are skipped whatever they are.
    size_t comma = text.find(',');
    if (comma == std::string::npos) return;
    x = static_cast<float>(std::atof(range(text, 1, comma).c_str()));
    y = static_cast<float>(std::atof(range(text, comma + 1, text.size() - 1).c_str()));
}

// Expects "r|g|b" in decimal; fewer than two bars give black. The third piece runs to the end of
// the text, but atoi stops at the first character that is not a digit, so "1|2|3|4" still gives
// blue 3.
eng::Color3B YKUtils::parseColorString(const std::string& text) {
    size_t bar1 = text.find('|');
    if (bar1 == std::string::npos) return eng::Color3B(0, 0, 0);
    size_t bar2 = text.find('|', bar1 + 1);
    if (bar2 == std::string::npos) return eng::Color3B(0, 0, 0);
    auto byte = [](const std::string& piece) {
        // Only the low eight bits are kept, so values wrap rather than clamp: 300 becomes 44 and
        // -1 becomes 255.
        return static_cast<uint8_t>(static_cast<unsigned>(std::atoi(piece.c_str())) & 0xFFu);
    };
    return eng::Color3B(byte(text.substr(0, bar1)), byte(text.substr(bar1 + 1, bar2 - bar1 - 1)),
                        byte(text.substr(bar2 + 1)));
}

// --- point arrays ----------------------------------------------------------------

std::vector<eng::Vec2*>* YKUtils::cloneCcpArray(std::vector<eng::Vec2*>* array) {
    auto* copy = new std::vector<eng::Vec2*>();
    if (!array) return copy;
    copy->reserve(array->size());
    // Null entries are copied as null so that indices in the copy match the source.
    for (eng::Vec2* p : *array) copy->push_back(p ? new eng::Vec2(*p) : nullptr);
    return copy;
}

// Deletes the points but keeps the vector for reuse. The points must come from new and belong to
// this array alone; pointers to them held elsewhere dangle afterwards.
void YKUtils::clearCcpArray(std::vector<eng::Vec2*>* array) {
    if (!array) return;
    for (eng::Vec2* p : *array) delete p;
    array->clear();
}

// Also deletes the vector itself, so it must have been created with new, as cloneCcpArray does.
void YKUtils::releaseCcpArray(std::vector<eng::Vec2*>* array) {
    if (!array) return;
    clearCcpArray(array);
    delete array;
}

// --- rectangles and angles ---------------------------------------------------------

eng::Rect& YKUtils::zoomRect(eng::Rect& rect, float factor) {
    // The old size is saved first because both the origin shift and the new size depend on it. The
    // centre stays put: width 100 with factor 1.5 moves the origin left by 25 and gives width 150.
    float w = rect.size.width, h = rect.size.height;
    rect.origin.x -= w * (factor - 1) / 2;
    rect.origin.y -= h * (factor - 1) / 2;
    rect.size.width = w * factor;
    rect.size.height = h * factor;
    return rect;
}

float YKUtils::radianToDegree(float radian) { return radian * kDegPerRad; }
float YKUtils::degreeToRadian(float degree) { return degree * kRadPerDeg; }

// Slope angle of the line through both points, within -pi/2 to pi/2; swapping the points changes
// nothing. The zero tests avoid dividing by zero, and equal points give 0.
float YKUtils::twoPointRadian(const eng::Vec2* a, const eng::Vec2* b) {
    float dy = a->y - b->y;
    if (dy == 0) return 0;
    float dx = a->x - b->x;
    if (dx == 0) return kHalfPiF;
    return std::atan(dy / dx);
}

// Turns the slope into the direction from b to a, from 0 up to 2 pi, by looking at which side of b
// the point a lies. With b at the origin, a = (1,1) stays at 45 degrees, (-1,1) goes from -45 to
// 135, (-1,-1) from 45 to 225, and (1,-1) from -45 to 315. Equal points give pi.
float YKUtils::twoPointRadianNormal(const eng::Vec2* a, const eng::Vec2* b) {
    float r = twoPointRadian(a, b);
    if (a->x > b->x && a->y <= b->y) {
        if (r < 0) r += 2 * kPiF;
    } else if (a->x <= b->x && a->y <= b->y) {
        r += kPiF;
    } else if (a->x <= b->x && a->y > b->y) {
        if (r < 0) r += kPiF;
    }
    return r;
}

float YKUtils::twoPointDegreeNormal(const eng::Vec2& a, const eng::Vec2& b) {
    return twoPointRadianNormal(&a, &b) * kDegPerRad;
}

// Size of the shorter turn between two angles, without its sign: 350 and 10 differ by 340, which
// gives 20 in either order. The inputs must lie within 360 degrees of each other, as only one full
// turn is taken off.
float YKUtils::subDegree(float a, float b) {
    float d = a - b;
    if (d < -180) return d + 360;
    if (d <= 0) return -d;
    if (d > 180) return 360 - d;
    return d;
}

// --- world-space boxes and anchors -------------------------------------------------------

eng::Rect YKUtils::calculateAABBInWorld(eng::Node* node) {
    // The bounding box is in the parent's space, so the parent's transform is applied, not the
    // node's own, which would count the node's transform twice. A node without a parent is already
    // in world space.
    eng::Rect box = node->getBoundingBox();
    eng::Node* parent = node->getParent();
    if (!parent) return box;
    return parent->getNodeToWorldAffineTransform().applyRect(box);
}

eng::Rect YKUtils::combineAABBInWorld(eng::Rect& rect, eng::Node* node) {
    return rect.unionWithRect(calculateAABBInWorld(node));
}

// The argument list must end with a null node pointer, since that is the only stop for the loop. A
// null in the middle ends it early, and a null first argument gives the zero rectangle.
eng::Rect YKUtils::combineAABBInWorld(eng::Node* first, ...) {
    if (!first) return eng::Rect::ZERO;
    eng::Rect r = calculateAABBInWorld(first);
    va_list args;
    va_start(args, first);
    while (eng::Node* n = va_arg(args, eng::Node*)) r = combineAABBInWorld(r, n);
    va_end(args);
    return r;
}

void YKUtils::setNodeAnchorPoint(eng::Node* node, const eng::Vec2& anchor) {
    const eng::Vec2 old = node->getAnchorPoint();
    const eng::Size& size = node->getContentSize();
    eng::Vec2 p = node->getPosition();
    // Shifts the position by the anchor's move in scaled units so the picture stays in place:
    // width 100, scale 2, anchor x from 0 to 0.5 moves x by 100. Rotation does not enter the sum,
    // so it holds for an unrotated node.
    p.x += node->getScaleX() * (anchor.x - old.x) * size.width;
    p.y += node->getScaleY() * (anchor.y - old.y) * size.height;
    node->setPosition(p);
    node->setAnchorPoint(anchor);
}

void YKUtils::setNodeAnchorPoint2(eng::Node* node, const eng::Vec2& anchor) {
    if (!node->isIgnoreAnchorPointForPosition()) {
        const eng::Size& size = node->getContentSize();
        // Going through world space takes in rotation and skew as well as scale. The point must be
        // converted before setAnchorPoint, while the old transform still holds.
        eng::Vec2 world = node->convertToWorldSpace(eng::Vec2(anchor.x * size.width, anchor.y * size.height));
        eng::Node* parent = node->getParent();
        node->setPosition(parent ? parent->convertToNodeSpace(world) : world);
    }
    node->setAnchorPoint(anchor);
}

// --- scene-graph queries ----------------------------------------------------------------------

bool YKUtils::isVisibleInParent(eng::Node* node) {
    for (eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// A direct child wins over a deeper one; after that each child's subtree is searched in turn. The
// node itself is not tested and must not be null.
eng::Node* YKUtils::findChildByTag(eng::Node* node, int tag) {
    if (eng::Node* direct = node->getChildByTag(tag)) return direct;
    for (eng::Node* child : node->getChildren())
        if (eng::Node* hit = findChildByTag(child, tag)) return hit;
    return nullptr;
}

eng::Node* YKUtils::findChildByNameStartWith(eng::Node* node, const std::string& prefix) {
    // All direct children are tested before any subtree is entered. A name shorter than the prefix
    // does not match, while an empty prefix matches the first child.
    for (eng::Node* child : node->getChildren())
        if (child->getName().compare(0, prefix.size(), prefix) == 0) return child;
    for (eng::Node* child : node->getChildren())
        if (eng::Node* hit = findChildByNameStartWith(child, prefix)) return hit;
    return nullptr;
}

// Multiplies the scales from the node up to the root, keeping mirrored (negative) signs; rotation
// between the levels is not taken into account.
eng::Vec2 YKUtils::getNodeToWorldScale(eng::Node* node) {
    eng::Vec2 s(1, 1);
    for (eng::Node* n = node; n; n = n->getParent()) {
        s.x *= n->getScaleX();
        s.y *= n->getScaleY();
    }
    return s;
}

// The sum is not wrapped: 270 on the parent and 180 on the node give 450.
float YKUtils::getNodeToWorldRotation(eng::Node* node) {
    float r = 0;
    for (eng::Node* n = node; n; n = n->getParent()) r += n->getRotationSkewX();
    return r;
}

eng::Vec2 YKUtils::getNodeToWorldRotationXY(eng::Node* node) {
    eng::Vec2 r(0, 0);
    for (eng::Node* n = node; n; n = n->getParent()) {
        r.x += n->getRotationSkewX();
        r.y += n->getRotationSkewY();
    }
    return r;
}
