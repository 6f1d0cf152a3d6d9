#pragma once
// PhysicsLoader: Box2D fixtures made from shape files (property lists written
// by a physics shape editor). A physics scene resets the loader, loads its
// shape file, then for each body it creates asks for the fixtures stored under
// a shape name and reads that shape's anchor point, which it gives the node
// the body moves.
//
// Shape file: a dictionary with "metadata" ("format", ignored, and
// "ptm_ratio", points per metre) and "bodies", one dictionary per shape name
// with "anchorpoint" (a point text "{x,y}", kept as written) and "fixtures",
// an array of dictionaries: "filter_categoryBits", "filter_maskBits",
// "filter_groupIndex", "friction", "density", "restitution", "isSensor",
// "userdataCbValue", "fixture_type" ("POLYGON" with "polygons", an array of
// arrays of point texts, one fixture per inner array; "CIRCLE" with "circle":
// "radius" and "position"). Coordinates and radii are divided by the ratio.
//
// Bad input gets a log line (tag "PhysicsLoader") and is left out, never a
// crash or a body with non-finite numbers:
//  - a file that cannot be read, is not a dictionary, lacks "metadata" or
//    "bodies", or whose ratio is missing, not a positive finite number: the
//    whole file is refused, loaded shapes and the ratio stay as they were;
//  - a body whose "fixtures" is not an array keeps its anchor and gets no
//    fixtures; a fixture entry that is not a dictionary is skipped;
//  - a polygon of fewer than 3 or more than b2_maxPolygonVertices points, with
//    a point text that does not parse, or whose points do not span an area
//    (fewer than three distinct points, all on one line) is refused;
//  - a circle without a positive finite radius or with a bad position text,
//    numbers that are not finite, a negative density or friction, and
//    coordinates beyond kMaxCoordinate metres are refused.
//
// A process-wide singleton, main thread only. Box2D types are part of its
// interface (bodies go in, fixture definitions are kept).
#include <map>
#include <memory>
#include <string>

#include <box2d/box2d.h>

#include "engine/base/Value.h"
#include "engine/math/Math.h"

// One fixture to create: its Box2D definition (with the shape it owns) and the
// file's callback value. Deleting one deletes the rest of its list.
class FixtureDef {
public:
    FixtureDef() = default;
    ~FixtureDef();
    FixtureDef(const FixtureDef&) = delete;
    FixtureDef& operator=(const FixtureDef&) = delete;

    FixtureDef* next = nullptr;
    // userData stays empty (Box2D 2.4 holds it as a struct with a pointer, 0 here).
    b2FixtureDef fixture;
    int callbackData = 0;

private:
    friend class PhysicsLoader;
    std::unique_ptr<b2Shape> ownedShape;
};

// The fixtures of one shape name, in file order, and its anchor point.
class BodyDef {
public:
    BodyDef() = default;
    ~BodyDef() { delete fixtures; }
    BodyDef(const BodyDef&) = delete;
    BodyDef& operator=(const BodyDef&) = delete;

    FixtureDef* fixtures = nullptr;
    eng::Vec2 anchorPoint;
};

class PhysicsLoader {
public:
    // Coordinates (after division by the ratio) are refused beyond this many metres.
    static constexpr float kMaxCoordinate = 1.0e5f;

    static PhysicsLoader* getInstance();
    // Empties the singleton's shapes and forgets its ratio (process reset).
    static void resetInstance();

    // Loads a shape file; shapes already loaded stay unless the file redefines
    // their name. False (and a log line) when the whole file is refused.
    bool addShapesWithFile(const std::string& path);
    // The same for a dictionary already read (sourceName names it in log lines).
    bool addShapesWithDictionary(const eng::ValueMap& root, const std::string& sourceName);

    // Sets the three filter values on every stored fixture of the name (they
    // stay there), then creates the fixtures on the body in list order.
    void addFixturesToBody(b2Body* body, const std::string& name, unsigned short categoryBits,
                           unsigned short maskBits, unsigned short groupIndex);
    // Creates the stored fixtures of the name with the filter values they hold.
    void addFixturesToBodyWithFilter(b2Body* body, const std::string& name);

    // The stored anchor point; (0.5, 0.5) with a log line for a name not loaded.
    eng::Vec2 getAnchorPointForShape(const std::string& name) const;
    // Points per metre of the file loaded last (0 before the first).
    float getPtmRatio() const { return ptmRatio; }

    // Deletes every shape; the ratio stays.
    void reset();

    // The stored definition of a name, or null (tests and tools).
    const BodyDef* getBodyDef(const std::string& name) const;
    size_t getBodyCount() const { return bodies.size(); }

private:
    PhysicsLoader() = default;
    bool canAddTo(b2Body* body, const std::string& name, const BodyDef** def) const;

    std::map<std::string, std::unique_ptr<BodyDef>> bodies;
    float ptmRatio = 0;
};
