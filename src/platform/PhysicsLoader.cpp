/*
 * Turns a dictionary of shapes into lists of Box2D fixture definitions, kept by name, and creates
 * fixtures on bodies from them. A file is looked up and parsed, then its dictionary is checked
 * number by number, scaled to metres and built aside, and only a finished result is merged into
 * the shared map. Checks come before the Box2D calls because Box2D asserts on bad geometry where
 * this code logs and leaves the entry out. Shapes must be loaded before they are added to a body,
 * and both adding methods pass the same gate, which refuses unknown names, null bodies and a world
 * that is stepping.
 */
#include "platform/PhysicsLoader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace {
constexpr const char* kTag = "PhysicsLoader";

// A number of the file as a float, false when it is not a finite float.
bool finiteFloat(double d, float* out) {
    // The range is tested while the value is still a double, since converting one beyond float's
    // range is undefined. 1e39 is refused; 1e-60 passes and becomes 0, so callers that need a
    // positive number must test the result.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    *out = static_cast<float>(d);
    return true;
}

// The engine's text form of a point: "{x,y}" (blanks allowed around the parts).
bool parsePointText(const std::string& text, eng::Vec2* out) {
    // "{ 12.5, -3 }" gives (12.5, -3). The output is written only after the whole text has
    // matched, so a failed parse leaves the caller's value alone.
    const char* p = text.c_str();
    auto skip = [&p] {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    };
    auto number = [&p](float* v) {
        char* end = nullptr;
        errno = 0;
        double d = std::strtod(p, &end);
        // end == p means that no digits were read, as in "{,2}". strtod also accepts "inf" and
        // "nan"; finiteFloat refuses those.
        if (end == p || errno == ERANGE) return false;
        p = end;
        return finiteFloat(d, v);
    };
    skip();
    // The step past the character happens even on a mismatch, but the function then returns at
    // once, so nothing is read behind the terminator.
    if (*p++ != '{') return false;
    skip();
    float x = 0, y = 0;
    if (!number(&x)) return false;
    skip();
    if (*p++ != ',') return false;
    skip();
    if (!number(&y)) return false;
    skip();
    if (*p++ != '}') return false;
    skip();
    // Text after the brace, as in "{1,2}x", makes the whole point invalid.
    if (*p != '\0') return false;
    *out = eng::Vec2(x, y);
    return true;
}

// The pointer leads into the map and lives no longer than it does. Null tells a missing key from
// one that holds 0.
const eng::Value* member(const eng::ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// A missing key counts as 0: fine for friction or density, but a circle without a radius is
// refused later for that reason.
double numberOf(const eng::ValueMap& map, const char* key) {
    const eng::Value* v = member(map, key);
    return v ? v->asDouble() : 0.0;
}

int intOf(const eng::ValueMap& map, const char* key) {
    const eng::Value* v = member(map, key);
    return v ? v->asInt() : 0;
}

std::string textOf(const eng::ValueMap& map, const char* key) {
    const eng::Value* v = member(map, key);
    return v ? v->asString() : std::string();
}

// A point text in metres; a missing value is the origin.
bool pointInMetres(const eng::Value* v, float ptm, eng::Vec2* out) {
    eng::Vec2 p;
    if (v && !parsePointText(v->asString(), &p)) return false;
    // With a ratio of 32, "{64,-16}" becomes (2, -0.5).
    p = p / ptm;
    // Written as a negated <= so that NaN fails too, as does an infinity from dividing by a very
    // small ratio.
    if (!(std::fabs(p.x) <= PhysicsLoader::kMaxCoordinate && std::fabs(p.y) <= PhysicsLoader::kMaxCoordinate))
        return false;
    *out = p;
    return true;
}

// Whether Box2D's polygon set operation can make a proper convex polygon of
// the points: after merging points closer than it merges them there must be
// three that span an area (else it would assert, or divide by a zero area).
bool spansArea(const std::vector<b2Vec2>& points) {
    // Has to match the distance within which Box2D itself merges points; with a slop of 0.005 that
    // is 0.0025. A smaller value here would let through polygons that collapse in Set.
    const double weld = 0.5 * b2_linearSlop;
    std::vector<std::pair<double, double>> ps;
    for (const b2Vec2& v : points) {
        bool unique = true;
        for (auto& q : ps) {
            double dx = v.x - q.first, dy = v.y - q.second;
            if (dx * dx + dy * dy < weld * weld) unique = false;
        }
        if (unique) ps.emplace_back(v.x, v.y);
    }
    // Also keeps the size - 1 below from wrapping around on an empty list.
    if (ps.size() < 3) return false;
    // Convex hull (monotone chain) and its area.
    std::sort(ps.begin(), ps.end());
    // Twice the signed area of the triangle o, a, b: positive for a left turn, 0 for points on one
    // line. (0,0), (1,0), (1,1) gives 1.
    auto cross = [](const std::pair<double, double>& o, const std::pair<double, double>& a,
                    const std::pair<double, double>& b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    // Room for both chains: the lower one pushes each point once, the upper one each point but the
    // last.
    std::vector<std::pair<double, double>> hull(ps.size() * 2);
    size_t k = 0;
    // Lower chain, left to right, which is why the points were sorted. The <= also drops points in
    // the middle of a straight edge.
    for (size_t i = 0; i < ps.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], ps[i]) <= 0) --k;
        hull[k++] = ps[i];
    }
    // Upper chain, right to left. The limit t keeps it from popping the corners of the lower
    // chain. The decrement inside the condition lets the unsigned i reach 0 and stop.
    for (size_t i = ps.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], ps[i]) <= 0) --k;
        hull[k++] = ps[i];
    }
    // For (0,0), (1,0), (2,0) the lower chain keeps the two ends and the upper one only returns to
    // the start, so k is 3.
    if (k < 4) return false;  // the chain repeats its first point: fewer than 3 corners
    double area2 = 0;
    // Shoelace sum, twice the area: (0,0), (1,0), (0,1) adds up to 1, an area of 0.5.
    for (size_t i = 0; i + 1 < k; ++i) area2 += hull[i].first * hull[i + 1].second - hull[i + 1].first * hull[i].second;
    // Box2D divides by the area; keep well clear of its epsilon.
    return std::isfinite(area2) && area2 * 0.5 > 16.0 * b2_epsilon;
}

// The settings every fixture made from one file fixture shares; false for
// numbers a body cannot be built from.
bool readFixtureSettings(const eng::ValueMap& f, b2FixtureDef* def, int* callbackValue) {
    float friction = 0, density = 0, restitution = 0;
    if (!finiteFloat(numberOf(f, "friction"), &friction) || !finiteFloat(numberOf(f, "density"), &density) ||
        !finiteFloat(numberOf(f, "restitution"), &restitution))
        return false;
    // Box2D mixes frictions by a square root and masses from densities: neither may be negative.
    if (friction < 0 || density < 0) return false;
    def->friction = friction;
    def->density = density;
    def->restitution = restitution;
    const eng::Value* sensor = member(f, "isSensor");
    def->isSensor = sensor && sensor->asBool();
    // Only the low 16 bits are kept, so -1 in the file means all bits set. A missing key gives 0
    // and not Box2D's default, and a mask of 0 collides with nothing unless a shared group index
    // decides.
    def->filter.categoryBits = static_cast<uint16>(intOf(f, "filter_categoryBits"));
    def->filter.maskBits = static_cast<uint16>(intOf(f, "filter_maskBits"));
    def->filter.groupIndex = static_cast<int16>(intOf(f, "filter_groupIndex"));
    // The file's callback number goes out through callbackValue instead and ends up in
    // FixtureDef::callbackData.
    def->userData.pointer = 0;
    *callbackValue = intOf(f, "userdataCbValue");
    return true;
}

// Appends behind *tail and moves the tail on.
void append(FixtureDef*** tail, FixtureDef* def) {
    **tail = def;
    *tail = &def->next;
}

} // namespace

// --- FixtureDef --------------------------------------------------------------------

FixtureDef::~FixtureDef() {
    // The rest of the list goes too, one by one (a long list must not recurse deeply).
    FixtureDef* rest = next;
    next = nullptr;
    while (rest) {
        FixtureDef* following = rest->next;
        // Cut off before the delete, so that the destructor of this node finds no list of its own
        // to walk and no node is freed twice.
        rest->next = nullptr;
        delete rest;
        rest = following;
    }
}

// --- PhysicsLoader -----------------------------------------------------------------

namespace {
PhysicsLoader* g_instance = nullptr;
}

PhysicsLoader* PhysicsLoader::getInstance() {
    if (!g_instance) g_instance = new PhysicsLoader();
    return g_instance;
}

// The object itself stays, so pointers from getInstance remain valid. Unlike reset, this also sets
// the ratio back to 0.
void PhysicsLoader::resetInstance() {
    if (!g_instance) return;
    g_instance->reset();
    g_instance->ptmRatio = 0;
}

bool PhysicsLoader::addShapesWithFile(const std::string& path) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(path);
    if (full.empty() || !files->isFileExist(full)) {
        eng::logPrint(eng::LOG_WARN, kTag, "no shape file %s", path.c_str());
        return false;
    }
    return addShapesWithDictionary(files->getValueMapFromFile(full), path);
}

// False means that the whole dictionary was refused and nothing changed. A bad shape, fixture or
// polygon is only logged and left out, and the result is still true.
bool PhysicsLoader::addShapesWithDictionary(const eng::ValueMap& root, const std::string& source) {
    const char* src = source.c_str();
    const eng::Value* metadata = member(root, "metadata");
    const eng::Value* bodyList = member(root, "bodies");
    if (!metadata || metadata->getType() != eng::Value::Type::MAP || !bodyList ||
        bodyList->getType() != eng::Value::Type::MAP) {
        eng::logPrint(eng::LOG_WARN, kTag, "%s: no \"metadata\" and \"bodies\" dictionaries, file refused", src);
        return false;
    }
    const eng::ValueMap& meta = metadata->asValueMap();
    (void)intOf(meta, "format");  // any format number is accepted
    const eng::Value* ratioValue = member(meta, "ptm_ratio");
    float ptm = 0;
    // Every coordinate is divided by the ratio, so it must be above 0 after narrowing to float;
    // the negated form refuses NaN as well.
    if (!ratioValue || !finiteFloat(ratioValue->asDouble(), &ptm) || !(ptm > 0)) {
        eng::logPrint(eng::LOG_WARN, kTag, "%s: \"ptm_ratio\" must be a positive number, file refused", src);
        return false;
    }

    // Filled aside and merged at the end, so the shapes in use stay untouched while entries are
    // still being checked.
    std::map<std::string, std::unique_ptr<BodyDef>> loaded;
    for (const auto& [name, entry] : bodyList->asValueMap()) {
        const char* shape = name.c_str();
        if (entry.getType() != eng::Value::Type::MAP) {
            eng::logPrint(eng::LOG_WARN, kTag, "%s: shape %s is not a dictionary, left out", src, shape);
            continue;
        }
        const eng::ValueMap& body = entry.asValueMap();
        auto def = std::make_unique<BodyDef>();
        const eng::Value* anchor = member(body, "anchorpoint");
        // The anchor point is kept as written, not divided by the ratio as the fixture points are.
        if (anchor && !parsePointText(anchor->asString(), &def->anchorPoint)) {
            eng::logPrint(eng::LOG_WARN, kTag, "%s: shape %s: anchor point \"%s\" is not a point, (0, 0) taken", src,
                          shape, anchor->asString().c_str());
            def->anchorPoint = eng::Vec2::ZERO;
        }
        // Points at the link to fill next: first the head of the list, then the next field of the
        // last node. Fixtures so keep the order of the file without a walk to the end.
        FixtureDef** tail = &def->fixtures;
        const eng::Value* fixtures = member(body, "fixtures");
        if (!fixtures || fixtures->getType() != eng::Value::Type::VECTOR) {
            eng::logPrint(eng::LOG_WARN, kTag, "%s: shape %s has no \"fixtures\" array", src, shape);
            // The shape is stored all the same: its anchor point can be asked for, and adding it
            // to a body creates no fixtures.
            loaded[name] = std::move(def);
            continue;
        }
        int index = -1;
        for (const eng::Value& fv : fixtures->asValueVector()) {
            // Counted before any check, so the number in a log line is the position in the file
            // even after entries were left out. polygonIndex works the same way.
            ++index;
            if (fv.getType() != eng::Value::Type::MAP) {
                eng::logPrint(eng::LOG_WARN, kTag, "%s: shape %s fixture %d is not a dictionary", src, shape, index);
                continue;
            }
            const eng::ValueMap& f = fv.asValueMap();
            b2FixtureDef settings;
            int callbackValue = 0;
            if (!readFixtureSettings(f, &settings, &callbackValue)) {
                eng::logPrint(eng::LOG_WARN, kTag,
                              "%s: shape %s fixture %d: friction, density or restitution out of range, left out", src,
                              shape, index);
                continue;
            }
            const std::string type = textOf(f, "fixture_type");
            if (type == "POLYGON") {
                const eng::Value* polygons = member(f, "polygons");
                if (!polygons || polygons->getType() != eng::Value::Type::VECTOR) {
                    eng::logPrint(eng::LOG_WARN, kTag, "%s: shape %s fixture %d has no \"polygons\" array", src, shape,
                                  index);
                    continue;
                }
                int polygonIndex = -1;
                // A Box2D fixture holds one shape, so each polygon gets its own FixtureDef: a file
                // fixture with four polygons makes four, all with the same settings and callback
                // value.
                for (const eng::Value& pv : polygons->asValueVector()) {
                    ++polygonIndex;
                    const eng::ValueVector& points = pv.asValueVector();
                    const size_t count = pv.getType() == eng::Value::Type::VECTOR ? points.size() : 0;
                    if (count < 3 || count > static_cast<size_t>(b2_maxPolygonVertices)) {
                        eng::logPrint(eng::LOG_WARN, kTag,
                                      "%s: shape %s fixture %d polygon %d has %zu points (3 to %d wanted), left out",
                                      src, shape, index, polygonIndex, count, b2_maxPolygonVertices);
                        continue;
                    }
                    std::vector<b2Vec2> vertices;
                    bool ok = true;
                    for (const eng::Value& point : points) {
                        eng::Vec2 p;
                        if (!pointInMetres(&point, ptm, &p)) {
                            // One bad point drops the whole polygon, as leaving out just the point
                            // would change the outline.
                            ok = false;
                            break;
                        }
                        vertices.emplace_back(p.x, p.y);
                    }
                    // Must come before Set, which asserts on points that span no area.
                    if (!ok || !spansArea(vertices)) {
                        eng::logPrint(eng::LOG_WARN, kTag,
                                      "%s: shape %s fixture %d polygon %d: %s, left out", src, shape, index,
                                      polygonIndex, ok ? "its points span no area" : "a point does not parse");
                        continue;
                    }
                    auto* fixture = new FixtureDef();
                    auto polygon = std::make_unique<b2PolygonShape>();
                    // Set copies the points and builds the convex hull from them, so the local
                    // vector may go and the order of the points does not matter.
                    polygon->Set(vertices.data(), static_cast<int32>(vertices.size()));
                    fixture->fixture = settings;
                    fixture->callbackData = callbackValue;
                    // The raw pointer is taken before ownership moves on the next line. It stays
                    // valid because moving a unique_ptr does not move the shape, and shape and
                    // pointer then live in the same node.
                    fixture->fixture.shape = polygon.get();
                    fixture->ownedShape = std::move(polygon);
                    append(&tail, fixture);
                }
            } else if (type == "CIRCLE") {
                const eng::Value* circleValue = member(f, "circle");
                if (!circleValue || circleValue->getType() != eng::Value::Type::MAP) {
                    eng::logPrint(eng::LOG_WARN, kTag, "%s: shape %s fixture %d has no \"circle\" dictionary", src,
                                  shape, index);
                    continue;
                }
                const eng::ValueMap& circle = circleValue->asValueMap();
                float radius = 0;
                eng::Vec2 centre;
                // Divided as a double and tested after narrowing, so a radius too small for a
                // float counts as 0 and is refused. 64 at a ratio of 32 gives 2.
                const bool radiusOk = finiteFloat(numberOf(circle, "radius") / ptm, &radius) && radius > 0 &&
                                      radius <= kMaxCoordinate;
                if (!radiusOk || !pointInMetres(member(circle, "position"), ptm, &centre)) {
                    eng::logPrint(eng::LOG_WARN, kTag, "%s: shape %s fixture %d: bad circle radius or position, left out",
                                  src, shape, index);
                    continue;
                }
                auto* fixture = new FixtureDef();
                auto shapeDef = std::make_unique<b2CircleShape>();
                shapeDef->m_radius = radius;
                shapeDef->m_p.Set(centre.x, centre.y);
                fixture->fixture = settings;
                fixture->callbackData = callbackValue;
                fixture->fixture.shape = shapeDef.get();
                fixture->ownedShape = std::move(shapeDef);
                append(&tail, fixture);
            }
            // Any other type makes no fixture.
        }
        loaded[name] = std::move(def);
    }

    // A name already present gets the new definition (the old one is freed).
    for (auto& [name, def] : loaded) bodies[name] = std::move(def);
    // Holds the ratio of the last file accepted. Shapes from earlier files are already in metres
    // and keep their own scale.
    ptmRatio = ptm;
    return true;
}

// The gate for both adding methods. An unknown name fails without a log line, the other cases with
// one; *def is written only on success.
bool PhysicsLoader::canAddTo(b2Body* body, const std::string& name, const BodyDef** def) const {
    auto it = bodies.find(name);
    if (it == bodies.end()) return false;
    if (!body) {
        eng::logPrint(eng::LOG_WARN, kTag, "no body to add shape %s to", name.c_str());
        return false;
    }
    // Box2D refuses (asserts) fixtures made while the world steps, e.g. from a contact callback.
    if (body->GetWorld()->IsLocked()) {
        eng::logPrint(eng::LOG_WARN, kTag, "shape %s not added: the world is stepping", name.c_str());
        return false;
    }
    *def = it->second.get();
    return true;
}

void PhysicsLoader::addFixturesToBody(b2Body* body, const std::string& name, unsigned short categoryBits,
                                      unsigned short maskBits, unsigned short groupIndex) {
    const BodyDef* def = nullptr;
    if (!canAddTo(body, name, &def)) return;
    for (FixtureDef* f = def->fixtures; f; f = f->next) {
        f->fixture.filter.categoryBits = categoryBits;
        f->fixture.filter.maskBits = maskBits;
        // The group index is signed in Box2D, so a caller passes 65535 for -1. Fixtures that share
        // a negative group never collide with each other.
        f->fixture.filter.groupIndex = static_cast<int16>(groupIndex);
        body->CreateFixture(&f->fixture);  // Box2D copies the shape
    }
}

void PhysicsLoader::addFixturesToBodyWithFilter(b2Body* body, const std::string& name) {
    const BodyDef* def = nullptr;
    if (!canAddTo(body, name, &def)) return;
    // Hands over each definition as it is stored, filter included.
    for (FixtureDef* f = def->fixtures; f; f = f->next) body->CreateFixture(&f->fixture);
}

eng::Vec2 PhysicsLoader::getAnchorPointForShape(const std::string& name) const {
    auto it = bodies.find(name);
    if (it != bodies.end()) return it->second->anchorPoint;
    eng::logPrint(eng::LOG_WARN, kTag, "no shape %s loaded", name.c_str());
    // An unknown shape gets the middle, whereas a loaded shape whose anchor text did not parse has
    // (0, 0).
    return eng::Vec2::ANCHOR_MIDDLE;
}

// Ends the life of every BodyDef handed out by getBodyDef. Fixtures already on bodies stay, since
// Box2D copied their shapes, and ptmRatio keeps its value.
void PhysicsLoader::reset() { bodies.clear(); }

// The definition stays owned by the loader: the pointer is good until reset or until the same name
// is loaded again. An unknown name gives null and no log line.
const BodyDef* PhysicsLoader::getBodyDef(const std::string& name) const {
    auto it = bodies.find(name);
    return it == bodies.end() ? nullptr : it->second.get();
}
