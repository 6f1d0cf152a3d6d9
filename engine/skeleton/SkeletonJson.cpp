/*
 * Turns skeleton JSON text into a SkeletonData, or returns null and leaves a message in _error.
 * readSkeletonData parses the text and passes its sections to an Impl that lives for one read and
 * fills the data in a fixed order: bones, slots, skins, linked meshes, events, animations. The
 * order matters because later sections look up earlier ones by name. A reader returns false at the
 * first problem, and the half-filled data is then dropped. The small getters give a default when a
 * member is missing or has the wrong type.
 */
#include "engine/skeleton/SkeletonJson.h"

#include "engine/data/RapidJsonParse.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/skeleton/Animation.h"

namespace eng::skel {

namespace {

using JValue = rapidjson::Value;

// Gives null for an absent key and also when obj is not an object, so callers need no check of
// their own. A member whose value is JSON null still gives a pointer, and its type has to be
// tested by the caller.
const JValue* member(const JValue& obj, const char* key) {
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

// A wrong type counts as absent: "x": "5" is a string and gives def, not 5 and not an error.
float getFloat(const JValue& obj, const char* key, float def) {
    const JValue* v = member(obj, key);
    return v && v->IsNumber() ? static_cast<float>(v->GetDouble()) : def;
}

// A JSON number as an int: truncated, and clamped to the int range.
int toInt(const JValue& v) {
    if (v.IsInt()) return v.GetInt();
    double d = v.GetDouble();
    // NaN is the one value that differs from itself; it would slip through both range tests below.
    if (!(d == d)) return 0;
    // Casting a double outside the int range is undefined behaviour, so the ends are cut off
    // first: 3e9 becomes 2147483647, while -2.7 passes both tests and truncates to -2.
    if (d >= 2147483647.0) return std::numeric_limits<int>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

int getInt(const JValue& obj, const char* key, int def) {
    const JValue* v = member(obj, key);
    if (!v || !v->IsNumber()) return def;
    return toInt(*v);
}

bool getBool(const JValue& obj, const char* key, bool def) {
    const JValue* v = member(obj, key);
    return v && v->IsBool() ? v->GetBool() : def;
}

// The string value, or `def` when the member is absent or not a string.
std::string getString(const JValue& obj, const char* key, const std::string& def) {
    const JValue* v = member(obj, key);
    // Built with the explicit length, so a string with an embedded zero character is kept whole.
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : def;
}

// Accepts both letter cases; -1 marks a character that is not a hex digit.
int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// "rrggbbaa" or "rrggbb".
bool parseColor(const std::string& s, Color& out) {
    if (s.size() != 8 && s.size() != 6) return false;
    // Alpha starts at 1 and keeps that value for the six-digit form. "ff8000" gives 1, 128/255
    // (about 0.502), 0 and alpha 1.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        int hi = hexDigit(s[i * 2]), lo = hexDigit(s[i * 2 + 1]);
        if (hi < 0 || lo < 0) return false;
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only after all digits have passed, so a bad text leaves the caller's colour as it
    // was.
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
}

// An empty list passes; a null pointer does not, which lets callers hand in the result of member()
// directly.
bool isNumberArray(const JValue* v) {
    if (!v || !v->IsArray()) return false;
    for (auto& e : v->GetArray())
        if (!e.IsNumber()) return false;
    return true;
}

// atoi stops at the first dot, so "2.1.27" gives 2. A version that is empty or does not start with
// a digit gives -1, meaning unknown.
int versionMajor(const std::string& version) {
    if (version.empty() || version[0] < '0' || version[0] > '9') return -1;
    return std::atoi(version.c_str());
}

} // namespace

// Working state of a single read. The data it fills is borrowed from readSkeletonData, which owns
// it and decides whether to keep it.
struct SkeletonJson::Impl {
    AttachmentLoader* loader;
    float scale;
    std::string error;
    SkeletonData* data = nullptr;
    AttachmentLoader plainLoader;

    // A linked mesh has no geometry of its own and may name a parent in a skin that has not been
    // read yet. It is noted here and completed by resolveLinks once the skins are in.
    struct PendingLink {
        MeshAttachment* mesh;
        std::string skin;
        int slotIndex;
        std::string parent;
        bool inheritDeform;
    };
    std::vector<PendingLink> links;

    // Keeps the first message, since that is the one closest to the cause; later calls on the way
    // out do not replace it. Returning false lets a reader report and leave in one statement.
    bool fail(const std::string& msg) {
        if (error.empty()) error = msg;
        return false;
    }

    // A null loader is allowed: the plain one held by this Impl then makes the attachments.
    AttachmentLoader& attachments() { return loader ? *loader : plainLoader; }

    bool readBones(const JValue& bones);
    bool readSlots(const JValue& slots);
    bool readSkins(const JValue& skins);
    bool readSkin(const std::string& name, const JValue& slotsMap);
    bool readAttachment(const JValue& map, Skin& skin, int slotIndex, const std::string& key);
    bool readVertices(const JValue& values, VertexAttachment& att, bool weighted, const char* what);
    bool resolveLinks();
    bool readEvents(const JValue& events);
    bool readAnimation(const std::string& name, const JValue& map);
    bool readCurve(const JValue& key, CurveTimeline& tl);
    bool readKeyTimes(const JValue& keys, Timeline& tl, const std::string& what);
};

// Expects a list, which readSkeletonData has checked. Lengths and positions are multiplied by the
// loader's scale, while angles, scale factors and shear are not: at scale 0.5 a bone with x 100
// and rotation 90 gets x 50 and keeps 90.
bool SkeletonJson::Impl::readBones(const JValue& bones) {
    for (auto& b : bones.GetArray()) {
        if (!b.IsObject()) return fail("bone entry is not an object");
        const JValue* nameV = member(b, "name");
        if (!nameV || !nameV->IsString()) return fail("bone without a name");
        auto bd = std::make_unique<BoneData>();
        bd->index = static_cast<int>(data->bones.size());
        bd->name = nameV->GetString();
        if (const JValue* p = member(b, "parent"); p && p->IsString()) {
            // Searches the bones read so far, and the current one is added only at the end of the
            // loop. A parent listed later, or a bone naming itself, therefore fails, which keeps
            // parents before children and rules out cycles.
            bd->parent = data->findBone(p->GetString());
            if (!bd->parent) return fail("bone " + bd->name + ": parent bone not found: " + p->GetString());
        }
        bd->length = getFloat(b, "length", 0) * scale;
        bd->x = getFloat(b, "x", 0) * scale;
        bd->y = getFloat(b, "y", 0) * scale;
        bd->rotation = getFloat(b, "rotation", 0);
        bd->scaleX = getFloat(b, "scaleX", 1);
        bd->scaleY = getFloat(b, "scaleY", 1);
        bd->shearX = getFloat(b, "shearX", 0);
        bd->shearY = getFloat(b, "shearY", 0);
        bd->inheritRotation = getBool(b, "inheritRotation", true);
        bd->inheritScale = getBool(b, "inheritScale", true);
        std::string mode = getString(b, "transform", "");
        // Without a "transform" text the mode is derived from the two inherit flags; with one, the
        // text decides and the flags are merely stored.
        if (mode.empty()) {
            // Both flags off has to be tested first, because each of the next two tests would also
            // match it and pick a mode that drops only one of the two.
            if (!bd->inheritRotation && !bd->inheritScale) bd->transformMode = TransformMode::OnlyTranslation;
            else if (!bd->inheritRotation) bd->transformMode = TransformMode::NoRotationOrReflection;
            else if (!bd->inheritScale) bd->transformMode = TransformMode::NoScale;
        } else if (mode == "normal") {
            bd->transformMode = TransformMode::Normal;
        } else if (mode == "onlyTranslation") {
            bd->transformMode = TransformMode::OnlyTranslation;
        } else if (mode == "noRotationOrReflection") {
            bd->transformMode = TransformMode::NoRotationOrReflection;
        } else if (mode == "noScale") {
            bd->transformMode = TransformMode::NoScale;
        } else if (mode == "noScaleOrReflection") {
            bd->transformMode = TransformMode::NoScaleOrReflection;
        } else {
            return fail("bone " + bd->name + ": unknown transform mode: " + mode);
        }
        data->bones.push_back(std::move(bd));
    }
    if (data->bones.empty()) return fail("skeleton has no bones");
    return true;
}

// The index given to a slot is its place in this list. Skins and timelines store that index, so
// slots must be complete before either is read.
bool SkeletonJson::Impl::readSlots(const JValue& slots) {
    if (!slots.IsArray()) return fail("\"slots\" is not a list");
    for (auto& s : slots.GetArray()) {
        if (!s.IsObject()) return fail("slot entry is not an object");
        const JValue* nameV = member(s, "name");
        if (!nameV || !nameV->IsString()) return fail("slot without a name");
        auto sd = std::make_unique<SlotData>();
        sd->index = static_cast<int>(data->slots.size());
        sd->name = nameV->GetString();
        std::string boneName = getString(s, "bone", "");
        sd->bone = data->findBone(boneName);
        // A slot must have a bone: an absent "bone" searches for an empty name and normally ends
        // here too.
        if (!sd->bone) return fail("slot " + sd->name + ": bone not found: " + boneName);
        std::string color = getString(s, "color", "");
        if (!color.empty() && !parseColor(color, sd->color))
            return fail("slot " + sd->name + ": bad colour: " + color);
        std::string dark = getString(s, "dark", "");
        if (!dark.empty()) {
            if (!parseColor(dark, sd->darkColor)) return fail("slot " + sd->name + ": bad dark colour: " + dark);
            // The dark colour's alpha is fixed at 1, even when the text has eight digits.
            sd->darkColor.a = 1;
            sd->hasDarkColor = true;
        }
        sd->attachmentName = getString(s, "attachment", "");
        std::string blend = getString(s, "blend", "");
        if (blend.empty() || blend == "normal") sd->blendMode = BlendMode::Normal;
        else if (blend == "additive") sd->blendMode = BlendMode::Additive;
        else if (blend == "multiply") sd->blendMode = BlendMode::Multiply;
        else if (blend == "screen") sd->blendMode = BlendMode::Screen;
        else return fail("slot " + sd->name + ": unknown blend mode: " + blend);
        // The separate "additive" flag is applied after "blend" and wins over it, whatever mode
        // was named there.
        if (getBool(s, "additive", false)) sd->blendMode = BlendMode::Additive;
        data->slots.push_back(std::move(sd));
    }
    return true;
}

// Accepts two layouts: an object that maps skin names to their slots, or a list of objects that
// carry "name" and "attachments". Both end in readSkin with the same slot map.
bool SkeletonJson::Impl::readSkins(const JValue& skins) {
    if (skins.IsObject()) {
        for (auto& m : skins.GetObject())
            if (!readSkin(std::string(m.name.GetString(), m.name.GetStringLength()), m.value)) return false;
        return true;
    }
    if (skins.IsArray()) {
        for (auto& s : skins.GetArray()) {
            if (!s.IsObject()) return fail("skin entry is not an object");
            std::string name = getString(s, "name", "");
            if (name.empty()) return fail("skin without a name");
            // Stands in for absent "attachments", so a listed skin without them becomes an empty
            // skin and can still be found by name. Static, because readSkin takes a reference.
            static const JValue emptyObject(rapidjson::kObjectType);
            const JValue* atts = member(s, "attachments");
            if (!readSkin(name, atts ? *atts : emptyObject)) return false;
        }
        return true;
    }
    return fail("\"skins\" is neither an object nor a list");
}

bool SkeletonJson::Impl::readSkin(const std::string& name, const JValue& slotsMap) {
    if (!slotsMap.IsObject()) return fail("skin " + name + " is not an object");
    auto skin = std::make_unique<Skin>(name);
    // The raw pointer stays good after the move and when the skins vector grows, since the Skin
    // itself lives on the heap; defaultSkin relies on the same.
    Skin* s = skin.get();
    data->skins.push_back(std::move(skin));
    if (name == "default") data->defaultSkin = s;
    for (auto& slotEntry : slotsMap.GetObject()) {
        std::string slotName(slotEntry.name.GetString(), slotEntry.name.GetStringLength());
        int slotIndex = data->findSlotIndex(slotName);
        // An unknown slot fails the whole read, since there is no index to file the attachment
        // under.
        if (slotIndex < 0) return fail("skin " + name + ": slot not found: " + slotName);
        if (!slotEntry.value.IsObject()) return fail("skin " + name + ", slot " + slotName + ": not an object");
        for (auto& att : slotEntry.value.GetObject()) {
            std::string key(att.name.GetString(), att.name.GetStringLength());
            if (!att.value.IsObject()) return fail("attachment " + key + " is not an object");
            if (!readAttachment(att.value, *s, slotIndex, key)) return false;
        }
    }
    return true;
}

// Fills an attachment's vertices from one of two layouts. Unweighted: plain x, y pairs. Weighted:
// for each vertex a bone count, then bone index, x, y and weight per bone. At scale 0.5, the list
// 1, 0, 10, 20, 1 is one vertex on bone 0: bones becomes 1, 0 and vertices becomes 5, 10, 1. The
// caller chooses the layout, because the numbers alone do not tell.
bool SkeletonJson::Impl::readVertices(const JValue& values, VertexAttachment& att, bool weighted, const char* what) {
    if (!isNumberArray(&values)) return fail(std::string(what) + ": vertices are not a list of numbers");
    auto arr = values.GetArray();
    const size_t n = arr.Size();
    if (!weighted) {
        if (n % 2) return fail(std::string(what) + ": odd number of vertex coordinates");
        att.vertices.resize(n);
        for (size_t i = 0; i < n; ++i) att.vertices[i] = static_cast<float>(arr[i].GetDouble()) * scale;
        // Counts coordinates, not vertices: four vertices give 8.
        att.worldVerticesLength = static_cast<int>(n);
        return true;
    }
    const int boneCount = static_cast<int>(data->bones.size());
    size_t i = 0;
    int vertexCount = 0;
    while (i < n) {
        int count = toInt(arr[i++]);
        // Each bone takes four numbers, so the whole vertex is checked before the loop below reads
        // ahead. With 9 numbers, a count of 2 at the start fits exactly (1 + 2 x 4); a count of 3
        // fails.
        if (count < 0 || i + static_cast<size_t>(count) * 4 > n)
            return fail(std::string(what) + ": weighted vertices are cut short");
        att.bones.push_back(count);
        for (int k = 0; k < count; ++k, i += 4) {
            int bone = toInt(arr[i]);
            // Checked here because the index is stored as it is, for later use on a skeleton's
            // bones.
            if (bone < 0 || bone >= boneCount) return fail(std::string(what) + ": vertex bone index out of range");
            att.bones.push_back(bone);
            att.vertices.push_back(static_cast<float>(arr[i + 1].GetDouble()) * scale);
            att.vertices.push_back(static_cast<float>(arr[i + 2].GetDouble()) * scale);
            // The weight is a share, not a length, so it is not scaled.
            att.vertices.push_back(static_cast<float>(arr[i + 3].GetDouble()));
        }
        ++vertexCount;
    }
    // Two world coordinates per vertex, however many bones move it; vertices holds three floats
    // per bone, so its size cannot be used for this.
    att.worldVerticesLength = vertexCount * 2;
    return true;
}

// Makes one attachment of the type named in the map and files it in the skin. It is stored under
// key, the name that slots and timelines use, while "name" and "path" go to the loader. The
// defaults chain: name falls back to key, and path falls back to name.
bool SkeletonJson::Impl::readAttachment(const JValue& map, Skin& skin, int slotIndex, const std::string& key) {
    const std::string name = getString(map, "name", key);
    const std::string type = getString(map, "type", "region");
    const std::string path = getString(map, "path", name);
    const std::string where = "attachment " + key + " (" + type + ")";
    Color color;
    std::string colorText = getString(map, "color", "");
    // An absent colour leaves Color at its default; a colour that is present but malformed is an
    // error.
    if (!colorText.empty() && !parseColor(colorText, color)) return fail(where + ": bad colour: " + colorText);

    if (type == "region") {
        auto region = attachments().newRegionAttachment(&skin, name, path);
        // The loader's own message is preferred, as it can tell why nothing was made; the general
        // text covers a loader that returns null silently.
        if (!region) return fail(attachments().error().empty() ? where + ": not made" : attachments().error());
        region->x = getFloat(map, "x", 0) * scale;
        region->y = getFloat(map, "y", 0) * scale;
        region->scaleX = getFloat(map, "scaleX", 1);
        region->scaleY = getFloat(map, "scaleY", 1);
        region->rotation = getFloat(map, "rotation", 0);
        // The default of 32 is in file units, so it is scaled as well: at scale 0.5 a region
        // without a width gets 16.
        region->width = getFloat(map, "width", 32) * scale;
        region->height = getFloat(map, "height", 32) * scale;
        region->color = color;
        // Comes after position, size, scale and rotation are set, so that it works with their
        // final values.
        region->updateOffset();
        skin.setAttachment(slotIndex, key, std::move(region));
        return true;
    }
    if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh" || type == "linkedmesh") {
        auto mesh = attachments().newMeshAttachment(&skin, name, path);
        if (!mesh) return fail(attachments().error().empty() ? where + ": not made" : attachments().error());
        mesh->color = color;
        mesh->width = getFloat(map, "width", 32) * scale;
        mesh->height = getFloat(map, "height", 32) * scale;
        if (type == "linkedmesh") {
            std::string parent = getString(map, "parent", "");
            if (parent.empty()) return fail(where + ": no parent mesh");
            // The raw pointer is taken before mesh is moved into the skin; moving a unique_ptr
            // does not move the object it owns. "deform" counts as true when absent.
            links.push_back(PendingLink{mesh.get(), getString(map, "skin", ""), slotIndex, parent,
                                        getBool(map, "deform", true)});
            skin.setAttachment(slotIndex, key, std::move(mesh));
            return true;
        }
        // From here on the mesh has its own geometry. The uvs come first, because their number
        // fixes the vertex count that the vertices, triangles and hull are checked against.
        const JValue* uvs = member(map, "uvs");
        const JValue* vertices = member(map, "vertices");
        if (!isNumberArray(uvs) || !vertices) return fail(where + ": uvs or vertices missing");
        const size_t uvCount = uvs->Size();
        if (uvCount % 2) return fail(where + ": odd number of uvs");
        for (auto& u : uvs->GetArray()) mesh->regionUVs.push_back(static_cast<float>(u.GetDouble()));
        // A plain "mesh" may be weighted without saying so. Unweighted, it has as many coordinates
        // as uvs: 8 and 8 for four vertices. With one bone per vertex the same mesh needs 4 x 5 =
        // 20 numbers, and more than uvCount is taken as weighted.
        bool weighted = type != "mesh" || (vertices->IsArray() && vertices->Size() > uvCount);
        if (!readVertices(*vertices, *mesh, weighted, where.c_str())) return false;
        // Both count two numbers per vertex, so they must be equal for a vertex to have exactly
        // one uv pair.
        if (static_cast<size_t>(mesh->worldVerticesLength) != uvCount)
            return fail(where + ": vertex and uv counts differ");
        const JValue* tris = member(map, "triangles");
        if (!isNumberArray(tris) || tris->Size() % 3) return fail(where + ": bad triangles");
        const int vertexCount = static_cast<int>(uvCount / 2);
        for (auto& t : tris->GetArray()) {
            int index = toInt(t);
            // An index must name an existing vertex, or drawing the triangle would read past the
            // vertex data.
            if (index < 0 || index >= vertexCount) return fail(where + ": triangle index out of range");
            mesh->triangles.push_back(static_cast<uint16_t>(index));
        }
        // Clamped, not rejected: a hull larger than the mesh becomes the whole mesh. Doubled to
        // count coordinates, so a hull of 4 vertices gives 8.
        mesh->hullLength = std::clamp(getInt(map, "hull", 0), 0, vertexCount) * 2;
        // Edges are optional; when absent or not all numbers, they are left empty without an
        // error.
        if (const JValue* edges = member(map, "edges"); isNumberArray(edges))
            for (auto& e : edges->GetArray()) mesh->edges.push_back(toInt(e));
        // Needs regionUVs, which were filled above. A linked mesh returned earlier and gets this
        // call in resolveLinks.
        mesh->updateUVs();
        skin.setAttachment(slotIndex, key, std::move(mesh));
        return true;
    }
    if (type == "boundingbox") {
        auto box = attachments().newBoundingBoxAttachment(&skin, name);
        if (!box) return fail(attachments().error().empty() ? where + ": not made" : attachments().error());
        const JValue* vertices = member(map, "vertices");
        if (!vertices) return fail(where + ": no vertices");
        // In 64 bits, because doubling a large vertexCount could overflow an int.
        const int64_t coordinates = int64_t(getInt(map, "vertexCount", 0)) * 2;
        // A box is weighted when its list is not exactly two numbers per declared vertex:
        // vertexCount 4 with 8 numbers is plain, with 20 it is weighted. Without a vertexCount
        // there is nothing to compare with, and the list is read as plain.
        bool weighted = coordinates > 0 && vertices->IsArray() && int64_t(vertices->Size()) != coordinates;
        if (!readVertices(*vertices, *box, weighted, where.c_str())) return false;
        // Catches a list that was read as weighted but holds another number of vertices than
        // declared.
        if (coordinates > 0 && box->worldVerticesLength != coordinates)
            return fail(where + ": vertex count differs from vertexCount");
        skin.setAttachment(slotIndex, key, std::move(box));
        return true;
    }
    if (type == "path" || type == "point" || type == "clipping") return true;  // not used: skipped
    return fail(where + ": unknown attachment type");
}

// Completes the linked meshes by copying the geometry of their parents. It must run after all
// skins are read, and before the animations, whose deform keys are sized by the vertices copied
// here.
bool SkeletonJson::Impl::resolveLinks() {
    for (auto& link : links) {
        // An empty skin name means the default skin, which can be missing; the test below covers
        // both cases.
        const Skin* skin = link.skin.empty() ? data->defaultSkin : data->findSkin(link.skin);
        if (!skin) return fail("linked mesh " + link.mesh->name() + ": skin not found: " + link.skin);
        // The parent is looked up in the linked mesh's own slot, so a mesh of the same name in
        // another slot is not found.
        Attachment* parent = skin->getAttachment(link.slotIndex, link.parent);
        // The type test is what makes the static_cast below valid; a region of that name is
        // refused.
        if (!parent || parent->type() != AttachmentType::Mesh)
            return fail("linked mesh " + link.mesh->name() + ": parent mesh not found: " + link.parent);
        auto* p = static_cast<MeshAttachment*>(parent);
        MeshAttachment& m = *link.mesh;
        m.parentMesh = p;
        m.inheritDeform = link.inheritDeform;
        // Bones, vertices and worldVerticesLength belong together: the first tells how the second
        // is laid out, so they are copied as a set.
        m.bones = p->bones;
        m.vertices = p->vertices;
        m.worldVerticesLength = p->worldVerticesLength;
        m.regionUVs = p->regionUVs;
        m.triangles = p->triangles;
        m.hullLength = p->hullLength;
        m.edges = p->edges;
        // Possible only now, since the mesh had no regionUVs until the copy. Its colour and size
        // stay those read from its own entry.
        m.updateUVs();
    }
    links.clear();
    return true;
}

// Reads the definitions whose values serve as defaults for the keys in animations, which is why
// events come before animations.
bool SkeletonJson::Impl::readEvents(const JValue& events) {
    if (!events.IsObject()) return fail("\"events\" is not an object");
    for (auto& e : events.GetObject()) {
        auto ed = std::make_unique<EventData>();
        ed->name.assign(e.name.GetString(), e.name.GetStringLength());
        if (!e.value.IsObject()) return fail("event " + ed->name + " is not an object");
        ed->intValue = getInt(e.value, "int", 0);
        ed->floatValue = getFloat(e.value, "float", 0);
        if (const JValue* s = member(e.value, "string"); s && s->IsString()) {
            ed->stringValue.assign(s->GetString(), s->GetStringLength());
            // Set apart from the text itself, so an empty string in the file still counts as a
            // string value.
            ed->hasString = true;
        }
        data->events.push_back(std::move(ed));
    }
    return true;
}

// Appends one curve per call, whatever form the key uses, so that curves stays parallel to the
// timeline's times. No "curve" member, or a text other than "stepped", gives a default Curve.
bool SkeletonJson::Impl::readCurve(const JValue& key, CurveTimeline& tl) {
    Curve c;
    if (const JValue* v = member(key, "curve")) {
        if (v->IsString()) {
            if (std::strcmp(v->GetString(), "stepped") == 0) c.type = CurveType::Stepped;
        } else if (v->IsArray()) {
            // The list form needs at least four numbers, the two control points as x, y, x, y; any
            // after the fourth are ignored.
            if (!isNumberArray(v) || v->Size() < 4) return fail("bad curve");
            c.type = CurveType::Bezier;
            c.cx1 = static_cast<float>((*v)[0].GetDouble());
            c.cy1 = static_cast<float>((*v)[1].GetDouble());
            c.cx2 = static_cast<float>((*v)[2].GetDouble());
            c.cy2 = static_cast<float>((*v)[3].GetDouble());
        } else if (v->IsNumber()) {
            // In the number form "curve" is the first coordinate and the rest are siblings in the
            // key, with defaults 0, 1 and 1. "curve": 0.25 with "c3": 0.75 gives the points (0.25,
            // 0) and (0.75, 1).
            c.type = CurveType::Bezier;
            c.cx1 = static_cast<float>(v->GetDouble());
            c.cy1 = getFloat(key, "c2", 0);
            c.cx2 = getFloat(key, "c3", 1);
            c.cy2 = getFloat(key, "c4", 1);
        }
    }
    tl.curves.push_back(c);
    return true;
}

// Checks the keys' shape and reads their times in order.
bool SkeletonJson::Impl::readKeyTimes(const JValue& keys, Timeline& tl, const std::string& what) {
    if (!keys.IsArray()) return fail(what + ": keys are not a list");
    // Starts below zero so that a first key at time 0 passes.
    float last = -1;
    for (auto& k : keys.GetArray()) {
        if (!k.IsObject()) return fail(what + ": key is not an object");
        float t = getFloat(k, "time", 0);
        // Equal times are allowed and only a step back fails: 0, 0.5, 0.5 is accepted, 0.5, 0.2 is
        // not. An absent time counts as 0, so it fits only while no later time has come before it.
        if (t < last) return fail(what + ": keys out of time order");
        last = t;
        tl.times.push_back(t);
    }
    return true;
}

// Builds the timelines of one animation and adds it to the data at the very end, so a failed one
// is never listed. For each timeline readKeyTimes runs first: it proves that the keys are a list
// of objects, which the GetArray loops after it rely on, and the loops then add one value per key
// to match the times.
bool SkeletonJson::Impl::readAnimation(const std::string& name, const JValue& map) {
    if (!map.IsObject()) return fail("animation " + name + " is not an object");
    auto anim = std::make_unique<Animation>();
    anim->name = name;
    const std::string in = "animation " + name + ": ";

    if (const JValue* slots = member(map, "slots")) {
        if (!slots->IsObject()) return fail(in + "\"slots\" is not an object");
        for (auto& s : slots->GetObject()) {
            std::string slotName(s.name.GetString(), s.name.GetStringLength());
            int slotIndex = data->findSlotIndex(slotName);
            if (slotIndex < 0) return fail(in + "slot not found: " + slotName);
            if (!s.value.IsObject()) return fail(in + "slot " + slotName + " is not an object");
            for (auto& t : s.value.GetObject()) {
                std::string tlName(t.name.GetString(), t.name.GetStringLength());
                const std::string what = in + "slot " + slotName + " " + tlName;
                if (tlName == "attachment") {
                    auto tl = std::make_unique<AttachmentTimeline>();
                    tl->slotIndex = slotIndex;
                    if (!readKeyTimes(t.value, *tl, what)) return false;
                    // A key whose name is absent or null stores an empty string, which keeps names
                    // parallel to times.
                    for (auto& k : t.value.GetArray()) tl->names.push_back(getString(k, "name", ""));
                    anim->timelines.push_back(std::move(tl));
                } else if (tlName == "color" || tlName == "twoColor") {
                    auto tl = std::make_unique<ColorTimeline>();
                    tl->slotIndex = slotIndex;
                    if (!readKeyTimes(t.value, *tl, what)) return false;
                    // The two timeline kinds differ in the field that holds the colour; a key
                    // without it counts as opaque white.
                    const char* field = tlName == "color" ? "color" : "light";
                    for (auto& k : t.value.GetArray()) {
                        Color c;
                        std::string text = getString(k, field, "ffffffff");
                        if (!parseColor(text, c)) return fail(what + ": bad colour: " + text);
                        tl->colors.push_back(c);
                        if (!readCurve(k, *tl)) return fail(what + ": bad curve");
                    }
                    anim->timelines.push_back(std::move(tl));
                }
                // Other slot timelines are skipped.
            }
        }
    }

    if (const JValue* bones = member(map, "bones")) {
        if (!bones->IsObject()) return fail(in + "\"bones\" is not an object");
        for (auto& b : bones->GetObject()) {
            std::string boneName(b.name.GetString(), b.name.GetStringLength());
            int boneIndex = data->findBoneIndex(boneName);
            if (boneIndex < 0) return fail(in + "bone not found: " + boneName);
            if (!b.value.IsObject()) return fail(in + "bone " + boneName + " is not an object");
            for (auto& t : b.value.GetObject()) {
                std::string tlName(t.name.GetString(), t.name.GetStringLength());
                const std::string what = in + "bone " + boneName + " " + tlName;
                if (tlName == "rotate") {
                    auto tl = std::make_unique<RotateTimeline>();
                    tl->boneIndex = boneIndex;
                    if (!readKeyTimes(t.value, *tl, what)) return false;
                    for (auto& k : t.value.GetArray()) {
                        // Two field names are accepted: "angle" wins, then "value", then 0.
                        tl->angles.push_back(getFloat(k, "angle", getFloat(k, "value", 0)));
                        if (!readCurve(k, *tl)) return fail(what + ": bad curve");
                    }
                    anim->timelines.push_back(std::move(tl));
                } else if (tlName == "translate" || tlName == "scale" || tlName == "shear") {
                    std::unique_ptr<TranslateTimeline> tl;
                    // The three kinds share the x and y lists and differ in default and factor. At
                    // scale 0.5 a translate key with x 40 stores 20 and its missing y stores 0; a
                    // scale key with x 2 stores 2 and its missing y stores 1, which leaves the
                    // size unchanged.
                    float def = 0, mul = 1;
                    if (tlName == "translate") {
                        tl = std::make_unique<TranslateTimeline>();
                        mul = scale;
                    } else if (tlName == "scale") {
                        tl = std::make_unique<ScaleTimeline>();
                        def = 1;
                    } else {
                        tl = std::make_unique<ShearTimeline>();
                    }
                    tl->boneIndex = boneIndex;
                    if (!readKeyTimes(t.value, *tl, what)) return false;
                    for (auto& k : t.value.GetArray()) {
                        tl->xs.push_back(getFloat(k, "x", def) * mul);
                        tl->ys.push_back(getFloat(k, "y", def) * mul);
                        if (!readCurve(k, *tl)) return fail(what + ": bad curve");
                    }
                    anim->timelines.push_back(std::move(tl));
                }
                // Other bone timelines (e.g. the older flip keys) are skipped.
            }
        }
    }

    // Constraint timelines ("ik", "transform", "paths") are skipped.

    const JValue* deform = member(map, "deform");
    // The same data may come under either name, with the same nesting: skin, slot, attachment,
    // keys. "ffd" is read only when "deform" is absent.
    if (!deform) deform = member(map, "ffd");
    if (deform) {
        if (!deform->IsObject()) return fail(in + "deform keys are not an object");
        for (auto& sk : deform->GetObject()) {
            std::string skinName(sk.name.GetString(), sk.name.GetStringLength());
            Skin* skin = data->findSkin(skinName);
            if (!skin) return fail(in + "deform skin not found: " + skinName);
            if (!sk.value.IsObject()) return fail(in + "deform skin " + skinName + " is not an object");
            for (auto& s : sk.value.GetObject()) {
                std::string slotName(s.name.GetString(), s.name.GetStringLength());
                int slotIndex = data->findSlotIndex(slotName);
                if (slotIndex < 0) return fail(in + "deform slot not found: " + slotName);
                if (!s.value.IsObject()) return fail(in + "deform slot " + slotName + " is not an object");
                for (auto& a : s.value.GetObject()) {
                    std::string attName(a.name.GetString(), a.name.GetStringLength());
                    const std::string what = in + "deform " + slotName + "/" + attName;
                    Attachment* att = skin->getAttachment(slotIndex, attName);
                    // Only these two types are handled as VertexAttachment, so this test guards
                    // the static_cast below.
                    if (!att || (att->type() != AttachmentType::Mesh && att->type() != AttachmentType::BoundingBox))
                        return fail(what + ": attachment not found");
                    auto* va = static_cast<VertexAttachment*>(att);
                    auto tl = std::make_unique<DeformTimeline>();
                    tl->slotIndex = slotIndex;
                    tl->attachment = va;
                    if (!readKeyTimes(a.value, *tl, what)) return false;
                    // Number of floats that one key covers. Weighted vertices are stored as x, y,
                    // weight per bone and only x and y can be keyed: one vertex on two bones has 6
                    // floats, so 6 / 3 x 2 = 4. Unweighted vertices are all coordinates.
                    const size_t full = va->isWeighted() ? va->vertices.size() / 3 * 2 : va->vertices.size();
                    for (auto& k : a.value.GetArray()) {
                        // An unweighted key starts from the setup vertices and so ends as full
                        // positions; a weighted key starts from zeros and holds offsets. A key
                        // without "vertices" is therefore the setup shape in both cases.
                        std::vector<float> v = va->isWeighted() ? std::vector<float>(full, 0.0f) : va->vertices;
                        const JValue* keyed = member(k, "vertices");
                        if (keyed) {
                            if (!isNumberArray(keyed)) return fail(what + ": vertices are not numbers");
                            int offset = getInt(k, "offset", 0);
                            // Files may list just the changed stretch, starting at offset. With
                            // full 8, an offset of 6 leaves room for two values; a third would
                            // write past the end of v. The sum is made in size_t, so a large
                            // offset does not overflow an int.
                            if (offset < 0 || static_cast<size_t>(offset) + keyed->Size() > full)
                                return fail(what + ": deform vertices out of range");
                            for (rapidjson::SizeType i = 0; i < keyed->Size(); ++i)
                                v[offset + i] += static_cast<float>((*keyed)[i].GetDouble()) * scale;
                        }
                        tl->vertices.push_back(std::move(v));
                        if (!readCurve(k, *tl)) return fail(what + ": bad curve");
                    }
                    anim->timelines.push_back(std::move(tl));
                }
            }
        }
    }

    const JValue* drawOrder = member(map, "drawOrder");
    // Either spelling is accepted, and the second is tried only when the first is absent.
    if (!drawOrder) drawOrder = member(map, "draworder");
    if (drawOrder) {
        const std::string what = in + "draw order";
        auto tl = std::make_unique<DrawOrderTimeline>();
        if (!readKeyTimes(*drawOrder, *tl, what)) return false;
        const int n = static_cast<int>(data->slots.size());
        for (auto& k : drawOrder->GetArray()) {
            const JValue* offsets = member(k, "offsets");
            if (!offsets) {
                // A key without offsets gets an empty order, so that orders still has one entry
                // per time.
                tl->orders.emplace_back();
                continue;
            }
            if (!offsets->IsArray()) return fail(what + ": offsets are not a list");
            // Slots named in the offsets move by their offset; the others keep
            // their relative order in the positions that are left.
            std::vector<int> order(n, -1);
            // Slots without an offset, gathered in rising order. next is the first slot not yet
            // handled, and each slot ends up either placed in order or in this list.
            std::vector<int> others;
            int next = 0;
            for (auto& o : offsets->GetArray()) {
                std::string slotName = getString(o, "slot", "");
                int slotIndex = data->findSlotIndex(slotName);
                if (slotIndex < 0) return fail(what + ": slot not found: " + slotName);
                // Offsets must be sorted by slot. A slot named twice fails here as well, because
                // next has already moved past it.
                if (slotIndex < next) return fail(what + ": offsets out of slot order");
                while (next < slotIndex) others.push_back(next++);
                // Added in 64 bits, so that an extreme offset cannot overflow before the range
                // test.
                const int64_t target = int64_t(slotIndex) + getInt(o, "offset", 0);
                // Also refuses a position that is already taken, since two slots cannot share one.
                if (target < 0 || target >= n || order[size_t(target)] != -1) return fail(what + ": bad offset");
                order[size_t(target)] = next++;
            }
            while (next < n) others.push_back(next++);
            // Fills the free positions from the back; there are exactly as many as entries in
            // others, so o does not run below zero. With four slots and slot 0 moved by 2, order
            // starts as -1, -1, 0, -1 and others is 1, 2, 3, which gives 1, 2, 0, 3.
            size_t o = others.size();
            for (int i = n - 1; i >= 0; --i)
                if (order[i] == -1) order[i] = others[--o];
            tl->orders.push_back(std::move(order));
        }
        anim->timelines.push_back(std::move(tl));
    }

    if (const JValue* events = member(map, "events")) {
        const std::string what = in + "events";
        auto tl = std::make_unique<EventTimeline>();
        if (!readKeyTimes(*events, *tl, what)) return false;
        for (auto& k : events->GetArray()) {
            std::string eventName = getString(k, "name", "");
            // The pointer is kept in the event. It stays good because the data owns its EventData
            // through unique_ptr and adds none after this stage.
            const EventData* ed = data->findEvent(eventName);
            if (!ed) return fail(what + ": event not found: " + eventName);
            Event e;
            e.data = ed;
            e.time = getFloat(k, "time", 0);
            // Values missing from the key are taken from the event's definition, so a key needs to
            // list only what differs.
            e.intValue = getInt(k, "int", ed->intValue);
            e.floatValue = getFloat(k, "float", ed->floatValue);
            if (const JValue* s = member(k, "string"); s && s->IsString()) {
                e.stringValue.assign(s->GetString(), s->GetStringLength());
                e.hasString = true;
            } else if (ed->hasString) {
                // The key has no text of its own but the definition does. If neither has one,
                // hasString stays false.
                e.stringValue = ed->stringValue;
                e.hasString = true;
            }
            tl->events.push_back(std::move(e));
        }
        anim->timelines.push_back(std::move(tl));
    }

    // The animation lasts as long as its longest timeline: last times of 0.8, 1.5 and 1.2 give
    // 1.5. With no timelines it is 0.
    float duration = 0;
    for (auto& t : anim->timelines) duration = std::max(duration, t->lastTime());
    anim->duration = duration;
    data->animations.push_back(std::move(anim));
    return true;
}

// Makes an atlas loader that this reader owns, with _loader pointing at it.
SkeletonJson::SkeletonJson(const Atlas& atlas)
    : _ownedLoader(std::make_unique<AtlasAttachmentLoader>(atlas)), _loader(_ownedLoader.get()) {}

// Borrows the caller's loader, which must stay alive while this reader is in use. Null is
// accepted, and Impl then uses its plain loader.
SkeletonJson::SkeletonJson(AttachmentLoader* loader) : _loader(loader) {}

SkeletonJson::~SkeletonJson() = default;

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path) {
    std::string text;
    if (!readSkeletonFile(path, text)) {
        _error = "cannot read skeleton file: " + path;
        return nullptr;
    }
    auto data = readSkeletonData(text);
    if (data) {
        // Takes the stem between the last '/' and the last dot: "actors/hero.v2.json" gives
        // "hero.v2". A path without a slash is used from its start, and a file name without a dot
        // is kept whole.
        size_t slash = path.find_last_of('/');
        std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
        size_t dot = stem.find_last_of('.');
        data->name = dot == std::string::npos ? stem : stem.substr(0, dot);
    }
    return data;
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(std::string_view json) {
    // Clears the message of an earlier read, so after a success the error is empty.
    _error.clear();
    rapidjson::Document doc;
    if (rapidjsonparse::Result r = rapidjsonparse::parse(doc, json); !r.ok) {
        _error = "JSON parse error at offset " + std::to_string(r.offset) + ": " + r.error;
        return nullptr;
    }
    if (!doc.IsObject()) {
        _error = "not a skeleton file: the top level is not an object";
        return nullptr;
    }
    // Bones are the one required section. This check comes before any data is made, and readBones
    // relies on it when it calls GetArray.
    const JValue* bones = member(doc, "bones");
    if (!bones || !bones->IsArray()) {
        _error = "not a skeleton file: no \"bones\" list";
        return nullptr;
    }

    auto data = std::make_unique<SkeletonData>();
    // Filled by position: loader, scale, error, data, plain loader, links. Changing the order of
    // Impl's fields means changing this line too.
    Impl impl{_loader, scale, {}, data.get(), {}, {}};

    if (const JValue* sk = member(doc, "skeleton"); sk && sk->IsObject()) {
        data->hash = getString(*sk, "hash", "");
        data->version = getString(*sk, "spine", "");
        data->width = getFloat(*sk, "width", 0);
        data->height = getFloat(*sk, "height", 0);
    }
    int major = versionMajor(data->version);
    // "2.1.27" gives major 2 and the older transforms. A missing or unreadable version gives -1
    // and is treated as new, not as old.
    data->legacyTransforms = major >= 0 && major < 3;

    bool ok = impl.readBones(*bones);
    if (ok)
        if (const JValue* slots = member(doc, "slots")) ok = impl.readSlots(*slots);
    // Constraints ("ik", "transform", "path") are skipped.
    if (ok)
        if (const JValue* skins = member(doc, "skins")) ok = impl.readSkins(*skins);
    // Runs even without skins; with no links noted it simply succeeds.
    if (ok) ok = impl.resolveLinks();
    if (ok)
        if (const JValue* events = member(doc, "events")) ok = impl.readEvents(*events);
    if (ok) {
        if (const JValue* anims = member(doc, "animations")) {
            if (!anims->IsObject()) {
                ok = impl.fail("\"animations\" is not an object");
            } else {
                for (auto& a : anims->GetObject()) {
                    if (!impl.readAnimation(std::string(a.name.GetString(), a.name.GetStringLength()), a.value)) {
                        ok = false;
                        break;
                    }
                }
            }
        }
    }
    // Returning null here also destroys the partly filled data, so a caller never gets an
    // incomplete skeleton.
    if (!ok) {
        _error = impl.error.empty() ? "skeleton data could not be read" : impl.error;
        return nullptr;
    }
    return data;
}

} // namespace eng::skel
