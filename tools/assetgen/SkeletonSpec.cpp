/*
 * Turns a JSON description of skeletons into specs, builds each spec into a skeleton with drawn
 * pictures and animations, and adds the exported result to a pack. Control runs from readFamily,
 * which checks and copies the JSON, to buildSkeleton, which resolves names, draws regions and
 * expands presets, and then to addSkeletonFiles. Shapes and positions stay in spec units until
 * drawPicture scales them to pixels. Readers report failure by returning false with a message, and
 * callers put the name of the enclosing part, animation or skeleton in front of it.
 */
#include "SkeletonSpec.h"

#include <algorithm>
#include <cmath>

namespace assetgen::skel {

namespace {

using JValue = rapidjson::Value;

// Null stands for both a missing key and a value that is no object, so lookups can be made on
// unchecked input. The pointer leads into the JSON document and lives no longer than it does.
const JValue* member(const JValue& v, const char* key) {
    if (!v.IsObject()) return nullptr;
    auto it = v.FindMember(key);
    return it == v.MemberEnd() ? nullptr : &it->value;
}

// A value of the wrong type falls back to the default just as a missing one does: "rotation": "90"
// reads as the default, not as 90 and not as an error.
float fnum(const JValue& v, const char* key, float def) {
    const JValue* m = member(v, key);
    return m && m->IsNumber() ? static_cast<float>(m->GetDouble()) : def;
}

std::string str(const JValue& v, const char* key, const std::string& def = "") {
    const JValue* m = member(v, key);
    return m && m->IsString() ? std::string(m->GetString()) : def;
}

// Clears the output first, so callers can reuse one vector, but a failure may leave the numbers
// read before the bad element. Extra numbers are accepted: five values satisfy a minimum of four.
bool floats(const JValue* v, std::vector<float>& out, size_t minCount) {
    out.clear();
    if (!v || !v->IsArray()) return false;
    for (auto& e : v->GetArray()) {
        if (!e.IsNumber()) return false;
        out.push_back(static_cast<float>(e.GetDouble()));
    }
    return out.size() >= minCount;
}

// Only a missing size or an unknown shape name is an error; the other fields fall back to
// defaults. Shapes are kept in list order, which is also the order drawPicture paints them in, so
// later ones cover earlier ones.
bool readPicture(const JValue& v, PictureSpec& pic, std::string& error) {
    std::vector<float> f;
    if (!floats(member(v, "size"), f, 2)) {
        error = "picture without a size";
        return false;
    }
    pic.w = f[0];
    pic.h = f[1];
    if (floats(member(v, "anchor"), f, 2)) {
        pic.ax = f[0];
        pic.ay = f[1];
    }
    if (const JValue* shapes = member(v, "shapes"); shapes && shapes->IsArray()) {
        for (auto& s : shapes->GetArray()) {
            ShapeSpec sh;
            if (!shapeKindNamed(str(s, "shape", "rect"), sh.kind)) {
                error = "unknown shape " + str(s, "shape");
                return false;
            }
            // A shape without a usable box gets the width and height of the whole picture, so a
            // plain background needs no box.
            if (floats(member(s, "box"), f, 4)) {
                sh.x = f[0];
                sh.y = f[1];
                sh.w = f[2];
                sh.h = f[3];
            } else {
                sh.w = pic.w;
                sh.h = pic.h;
            }
            floats(member(s, "points"), sh.points, 0);
            // A polygon's box comes from its points and replaces whatever "box" said. Points 2,3,
            // 10,3, 6,9 give x 2, y 3, w 8, h 6.
            if (sh.kind == ShapeKind::Polygon && !sh.points.empty()) {
                float x0 = sh.points[0], x1 = x0, y0 = sh.points[1], y1 = y0;
                for (size_t i = 0; i + 1 < sh.points.size(); i += 2) {
                    x0 = std::min(x0, sh.points[i]);
                    x1 = std::max(x1, sh.points[i]);
                    y0 = std::min(y0, sh.points[i + 1]);
                    y1 = std::max(y1, sh.points[i + 1]);
                }
                sh.x = x0;
                sh.y = y0;
                sh.w = x1 - x0;
                sh.h = y1 - y0;
            }
            sh.radius = fnum(s, "radius", 0);
            sh.fill = str(s, "fill", "#ffffff");
            sh.outline = fnum(s, "outline", 0);
            // An empty line colour is kept as a marker: drawPicture then derives the outline from
            // the fill.
            sh.line = str(s, "line");
            const JValue* t = member(s, "tint");
            sh.tint = t && t->IsBool() && t->GetBool();
            pic.shapes.push_back(std::move(sh));
        }
    }
    return true;
}

// A part normally makes a bone of its own under "parent". With "on" it only hangs its pictures on
// an existing bone, and buildSkeleton then uses neither its parent, its position nor its rotation.
bool readPart(const JValue& v, PartSpec& p, std::string& error) {
    p.name = str(v, "name");
    if (p.name.empty()) {
        error = "part without a name";
        return false;
    }
    p.parent = str(v, "parent", "root");
    p.onBone = str(v, "on");
    std::vector<float> f;
    if (floats(member(v, "at"), f, 2)) {
        p.x = f[0];
        p.y = f[1];
    }
    p.rotation = fnum(v, "rotation", 0);
    if (const JValue* pic = member(v, "pic")) {
        if (!readPicture(*pic, p.pic, error)) {
            error = "part " + p.name + ": " + error;
            return false;
        }
        // Set only after the picture was read, because buildSkeleton decides by this flag whether
        // the part gets a region of its own name.
        p.hasPic = true;
    }
    const JValue* hidden = member(v, "hidden");
    p.hidden = hidden && hidden->IsBool() && hidden->GetBool();
    // Extra pictures are alternatives for the same slot, stored under their own names so that
    // attachment keys can switch to them.
    if (const JValue* extra = member(v, "extra"); extra && extra->IsObject()) {
        for (auto& e : extra->GetObject()) {
            PictureSpec pic;
            if (!readPicture(e.value, pic, error)) {
                error = "part " + p.name + ", picture " + e.name.GetString() + ": " + error;
                return false;
            }
            p.extra.emplace_back(e.name.GetString(), std::move(pic));
        }
    }
    if (const JValue* skins = member(v, "skins"); skins && skins->IsObject())
        for (auto& e : skins->GetObject())
            if (e.value.IsString()) p.skinColors.emplace_back(e.name.GetString(), e.value.GetString());
    return true;
}

// Reads one entry of an animation's "keys". An entry with an event name is an event key and
// returns early, so it needs no part and its other key lists are not read.
bool readKey(const JValue& v, KeySpec& k, std::string& error) {
    k.part = str(v, "part");
    k.event = str(v, "event");
    if (!k.event.empty()) {
        k.at = fnum(v, "at", 0);
        k.text = str(v, "string");
        return true;
    }
    if (k.part.empty()) {
        error = "animation key without a part";
        return false;
    }
    k.preset = str(v, "preset");
    k.amount = fnum(v, "amount", 0);
    // At least one cycle, since expandPreset divides by eight times this number.
    k.cycles = std::max(1, static_cast<int>(fnum(v, "cycles", 1)));
    // A negative bound means "not given": expandPreset then uses the start or the end of the
    // animation.
    k.from = fnum(v, "from", -1);
    k.to = fnum(v, "to", -1);
    k.text = str(v, "string");
    // Walks one optional list of rows. A missing list is fine, but a list of the wrong type, a row
    // that is too short or a time that is no number fails the whole key. The time is checked here,
    // so the callbacks check only the columns after it.
    auto rows = [&](const char* key, size_t width, auto&& take) {
        const JValue* list = member(v, key);
        if (!list) return true;
        if (!list->IsArray()) return false;
        for (auto& row : list->GetArray()) {
            if (!row.IsArray() || row.Size() < width || !row[0].IsNumber()) return false;
            if (!take(row)) return false;
        }
        return true;
    };
    auto f = [](const JValue& x) { return static_cast<float>(x.GetDouble()); };
    bool ok = rows("rotate", 2, [&](const JValue& r) {
                  if (!r[1].IsNumber()) return false;
                  k.rotate.push_back(RotateKey{f(r[0]), f(r[1])});
                  return true;
              }) &&
              rows("move", 3, [&](const JValue& r) {
                  if (!r[1].IsNumber() || !r[2].IsNumber()) return false;
                  k.move.push_back(PairKey{f(r[0]), f(r[1]), f(r[2])});
                  return true;
              }) &&
              rows("scale", 3, [&](const JValue& r) {
                  if (!r[1].IsNumber() || !r[2].IsNumber()) return false;
                  k.scale.push_back(PairKey{f(r[0]), f(r[1]), f(r[2])});
                  return true;
              }) &&
              rows("attach", 2, [&](const JValue& r) {
                  // A second column that is no string, such as null, becomes an empty name, which
                  // leaves the slot without a picture from that time on.
                  k.attach.push_back(AttachmentKey{f(r[0]), r[1].IsString() ? r[1].GetString() : ""});
                  return true;
              }) &&
              rows("color", 2, [&](const JValue& r) {
                  if (!r[1].IsString()) return false;
                  k.color.push_back(ColorKey{f(r[0]), r[1].GetString()});
                  return true;
              });
    if (!ok) error = "bad keys for part " + k.part;
    return ok;
}

// May run twice on one spec, first for the template and then for the skeleton itself. Parts, skins
// and events add up, while boxes and animations of the same name are replaced by the later
// reading.
bool readSkeletonBody(const JValue& v, SkeletonSpec& s, std::string& error) {
    if (const JValue* parts = member(v, "parts"); parts && parts->IsArray())
        for (auto& p : parts->GetArray()) {
            PartSpec part;
            if (!readPart(p, part, error)) return false;
            s.parts.push_back(std::move(part));
        }
    if (const JValue* boxes = member(v, "boxes"); boxes && boxes->IsObject())
        for (auto& b : boxes->GetObject()) {
            std::vector<float> f;
            std::optional<std::vector<float>> rect;
            // A value that is not a list of four numbers leaves the rectangle unset, and
            // buildSkeleton then fits the box to the visible pictures. This also lets a skeleton
            // reset a rectangle its template had set.
            if (floats(&b.value, f, 4)) rect = f;
            auto it = std::find_if(s.boxes.begin(), s.boxes.end(),
                                   [&](const auto& e) { return e.first == b.name.GetString(); });
            if (it != s.boxes.end()) it->second = rect;
            else s.boxes.emplace_back(b.name.GetString(), rect);
        }
    if (const JValue* skins = member(v, "skins"); skins && skins->IsArray())
        for (auto& e : skins->GetArray())
            if (e.IsString()) s.skins.push_back(e.GetString());
    if (const JValue* events = member(v, "events"); events && events->IsArray())
        for (auto& e : events->GetArray())
            if (e.IsString()) s.events.push_back(e.GetString());
    if (const JValue* anims = member(v, "animations"); anims && anims->IsObject())
        for (auto& a : anims->GetObject()) {
            // The reference stays valid through the loop below because no other animation is added
            // until its keys are read.
            AnimSpec& an = s.anim(a.name.GetString(), fnum(a.value, "duration", 1));
            if (const JValue* keys = member(a.value, "keys"); keys && keys->IsArray())
                for (auto& k : keys->GetArray()) {
                    KeySpec key;
                    if (!readKey(k, key, error)) {
                        error = "animation " + an.name + ": " + error;
                        return false;
                    }
                    an.keys.push_back(std::move(key));
                }
        }
    return true;
}

// Paints a spec at res pixels per unit. With res 0.5 a picture 41 units wide gives 20.5, rounded
// to 21 pixels; tiny or zero sizes still give one pixel.
Picture drawPicture(const PictureSpec& spec, float res, const std::string& tint) {
    const int w = std::max(1, static_cast<int>(std::lround(spec.w * res)));
    const int h = std::max(1, static_cast<int>(std::lround(spec.h * res)));
    Picture pic(w, h);
    for (const ShapeSpec& s : spec.shapes) {
        Shape sh;
        sh.kind = s.kind;
        sh.x = s.x * res;
        sh.y = s.y * res;
        sh.w = s.w * res;
        sh.h = s.h * res;
        sh.radius = s.radius * res;
        for (float p : s.points) sh.points.push_back(p * res);
        // The tint replaces the fill only for shapes marked for it, so a skin recolours those and
        // leaves the others as they are.
        parseColour(s.tint && !tint.empty() ? tint : s.fill, sh.fill);
        sh.outline = s.outline * res;
        // The fill has to be parsed before this, since the default outline is a shade of it and so
        // follows a skin's tint.
        if (s.line.empty()) sh.outlineColor = shade(sh.fill, 0.55f);
        else parseColour(s.line, sh.outlineColor);
        paint(pic, sh);
    }
    return pic;
}

// Width, height and offset stay in spec units and only the picture depends on res, so changing the
// resolution does not move or resize anything in the skeleton.
Region makeRegion(const std::string& name, const PictureSpec& spec, float res, const std::string& tint) {
    Region r;
    r.name = name;
    r.width = spec.w;
    r.height = spec.h;
    // The offset runs from the anchor to the picture's centre: width 100 with anchor 0 gives 50,
    // and anchor 0.5 gives 0.
    r.x = (0.5f - spec.ax) * spec.w;
    r.y = (0.5f - spec.ay) * spec.h;
    r.picture = drawPicture(spec, res, tint);
    return r;
}

constexpr float kTwoPi = 6.2831853f;

// The keys of a preset, sampled eight times per cycle.
void expandPreset(const KeySpec& k, float duration, const std::string& setupAttachment, KeySpec& out,
                  std::string& error) {
    const float t0 = k.from < 0 ? 0 : k.from;
    const float t1 = k.to < 0 ? duration : k.to;
    // Keys run from 0 to n inclusive, so both ends of the time span are sampled. Two cycles give n
    // = 16 and 17 keys.
    const int n = 8 * k.cycles;
    for (int i = 0; i <= n; ++i) {
        const float t = t0 + (t1 - t0) * static_cast<float>(i) / static_cast<float>(n);
        // A full turn takes eight steps whatever the number of cycles. The wave below is 0 at step
        // 0, 1 at step 4 and 0 again at step 8, so bob and pulse end where they began.
        const float ph = kTwoPi * static_cast<float>(i) / 8.0f;
        const float wave = 0.5f * (1 - std::cos(ph));
        if (k.preset == "bob") out.move.push_back(PairKey{t, 0, k.amount * wave});
        else if (k.preset == "sway") out.rotate.push_back(RotateKey{t, k.amount * std::sin(ph)});
        else if (k.preset == "pulse") out.scale.push_back(PairKey{t, 1 + k.amount * wave, 1 + k.amount * wave});
        else if (k.preset == "shake") out.move.push_back(PairKey{t, k.amount * std::sin(2 * ph), 0});
        else if (k.preset == "spin")
            out.rotate.push_back(RotateKey{t, -360.0f * static_cast<float>(i) / 8.0f});
        else if (k.preset == "flicker") {
            // A fixed table instead of random numbers makes the same spec give the same keys on
            // every run.
            static const float kNoise[8] = {0, 0.8f, 0.3f, 1, 0.5f, 0.9f, 0.2f, 0.6f};
            const float a = i == n ? 0 : kNoise[i % 8];
            const float b = i == n ? 0 : kNoise[(i + 3) % 8];
            out.scale.push_back(PairKey{t, 1 + k.amount * (b - 0.5f) * 0.5f, 1 + k.amount * a});
        } else if (k.preset == "blink") {
            // Two keys per cycle, shown at its start and empty at its middle: one cycle over one
            // second shows the picture at 0 and hides it at 0.5. The key's text, if given, names
            // the picture to show instead of the setup one.
            if (i % 4 == 0 && i < n)
                out.attach.push_back(AttachmentKey{t, (i / 4) % 2 ? std::string() : (k.text.empty() ? setupAttachment : k.text)});
        } else if (k.preset == "fade") {
            // Alpha falls in a straight line from 1 to the amount over the whole span, so cycles
            // add only more samples. Amount 0 runs from ffffffff to ffffff00.
            const float alpha = 1 - (1 - k.amount) * static_cast<float>(i) / static_cast<float>(n);
            char buf[16];
            // The clamp keeps the alpha within two hex digits, so the colour is eight characters
            // for any amount.
            std::snprintf(buf, sizeof buf, "ffffff%02x", static_cast<unsigned>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255)));
            out.color.push_back(ColorKey{t, buf});
        } else {
            error = "unknown preset " + k.preset;
            return;
        }
    }
}

// Merges keys into a track that may already hold some from an earlier entry for the same part. The
// sort must be stable: it leaves old keys before new ones of equal time, which lets the new one
// win below. Old keys at 0 and 0.5 with new ones at 0.5 and 1 give three keys, the middle one new.
template <class K>
void addSorted(std::vector<K>& to, const std::vector<K>& keys) {
    to.insert(to.end(), keys.begin(), keys.end());
    std::stable_sort(to.begin(), to.end(), [](const K& a, const K& b) { return a.time < b.time; });
    // Two keys at one time: the later one wins.
    std::vector<K> unique;
    for (const K& key : to) {
        if (!unique.empty() && std::fabs(unique.back().time - key.time) < 1e-4f) unique.back() = key;
        else unique.push_back(key);
    }
    to = std::move(unique);
}

// Every animation keys everything that any animation of the skeleton keys: a
// bone or slot that an animation leaves alone starts it from its setup pose,
// so no pose of the animation played before lingers.
void completePoses(Skeleton& s, const std::map<std::string, std::string>& setupAttachment) {
    std::map<std::string, int> boneUse, slotUse;  // bit 1 rotate, 2 translate, 4 scale / 1 attachment, 2 colour
    // The first pass collects what is used across all animations and must finish before the second
    // fills gaps, or early animations would miss tracks that only later ones use.
    for (const Animation& a : s.animations) {
        for (const auto& [bone, k] : a.bones)
            boneUse[bone] |= (k.rotate.empty() ? 0 : 1) | (k.translate.empty() ? 0 : 2) | (k.scale.empty() ? 0 : 4);
        for (const auto& [slot, k] : a.slots)
            slotUse[slot] |= (k.attachment.empty() ? 0 : 1) | (k.color.empty() ? 0 : 2);
    }
    for (Animation& a : s.animations) {
        for (const auto& [bone, use] : boneUse) {
            BoneKeys& k = a.bones[bone];
            // Bone keys are relative to the setup pose, so rotation 0, shift 0 and scale 1 mean
            // "as set up".
            if ((use & 1) && k.rotate.empty()) k.rotate.push_back(RotateKey{0, 0});
            if ((use & 2) && k.translate.empty()) k.translate.push_back(PairKey{0, 0, 0});
            if ((use & 4) && k.scale.empty()) k.scale.push_back(PairKey{0, 1, 1});
        }
        for (const auto& [slot, use] : slotUse) {
            SlotKeys& k = a.slots[slot];
            auto setup = setupAttachment.find(slot);
            // A slot whose part is hidden gets an empty name here and so stays hidden in
            // animations that do not mention it.
            if ((use & 1) && k.attachment.empty())
                k.attachment.push_back(AttachmentKey{0, setup == setupAttachment.end() ? "" : setup->second});
            if ((use & 2) && k.color.empty()) k.color.push_back(ColorKey{0, "ffffffff"});
        }
    }
}

} // namespace

// Gives an empty animation to fill. One of the same name is emptied but keeps its place in the
// list, so a skeleton's own "idle" replaces its template's completely instead of mixing keys. The
// next call may move the list and invalidate the returned reference.
AnimSpec& SkeletonSpec::anim(const std::string& animName, float duration) {
    for (AnimSpec& a : animations)
        if (a.name == animName) {
            a = AnimSpec{animName, duration, {}};
            return a;
        }
    animations.push_back(AnimSpec{animName, duration, {}});
    return animations.back();
}

// Stops at the first error, and skeletons read before it remain in the output.
bool readFamily(const JsonValue& doc, FamilySpec& out, std::string& error) {
    if (!doc.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    out.folder = str(doc, "folder");
    out.resolution = fnum(doc, "resolution", 0.5f);
    // Points into the document instead of copying. Templates are collected before the skeletons
    // are read, so their place in the file does not matter.
    std::map<std::string, const JValue*> templates;
    if (const JValue* t = member(doc, "templates"); t && t->IsObject())
        for (auto& e : t->GetObject()) templates[e.name.GetString()] = &e.value;
    const JValue* list = member(doc, "skeletons");
    if (!list || !list->IsArray()) {
        error = "no \"skeletons\" list";
        return false;
    }
    for (auto& v : list->GetArray()) {
        SkeletonSpec s;
        s.name = str(v, "name");
        s.folder = str(v, "folder");
        if (s.name.empty()) {
            error = "skeleton without a name";
            return false;
        }
        const std::string templ = str(v, "template");
        if (!templ.empty()) {
            auto it = templates.find(templ);
            if (it == templates.end()) {
                error = s.name + ": unknown template " + templ;
                return false;
            }
            // The template goes first so that the skeleton's own body can add to it or override
            // it. Only the body is taken from a template: its name, folder or a "template" of its
            // own has no effect.
            if (!readSkeletonBody(*it->second, s, error)) {
                error = s.name + ": " + error;
                return false;
            }
        }
        if (!readSkeletonBody(v, s, error)) {
            error = s.name + ": " + error;
            return false;
        }
        out.skeletons.push_back(std::move(s));
    }
    return true;
}

// Works in one pass over the parts, then adds boxes, then animations. The order matters: boxes
// need the finished bounds, and animation keys are checked against the bones and slots made
// before.
bool buildSkeleton(const SkeletonSpec& spec, float res, Skeleton& out, std::string& error) {
    out = Skeleton{};
    out.bones.push_back(Bone{"root", "", 0, 0, 0, 1, 1, 0});
    // Bone positions in skeleton space, and at the same time the set of known bones. Offsets are
    // summed without rotation; they serve only to measure the bounds.
    std::map<std::string, std::pair<float, float>> origin{{"root", {0.0f, 0.0f}}};
    std::map<std::string, std::string> setupAttachment;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    std::vector<SkinEntry>& def = out.skins["default"];
    std::map<std::string, bool> slotNames;
    for (const PartSpec& p : spec.parts) {
        const std::string& boneName = p.onBone.empty() ? p.name : p.onBone;
        float ox = 0, oy = 0;
        if (p.onBone.empty()) {
            auto parent = origin.find(p.parent);
            // A parent must come before its children in the list, which keeps the bones in
            // parent-first order and rules out cycles.
            if (parent == origin.end()) {
                error = "part " + p.name + ": parent " + p.parent + " comes later or is missing";
                return false;
            }
            if (origin.count(p.name)) {
                error = "part " + p.name + " is named twice";
                return false;
            }
            out.bones.push_back(Bone{p.name, p.parent, p.x, p.y, p.rotation, 1, 1, 0});
            ox = parent->second.first + p.x;
            oy = parent->second.second + p.y;
            origin[p.name] = {ox, oy};
        } else {
            auto bone = origin.find(p.onBone);
            if (bone == origin.end()) {
                error = "part " + p.name + ": bone " + p.onBone + " comes later or is missing";
                return false;
            }
            ox = bone->second.first;
            oy = bone->second.second;
        }
        // A part without pictures is a bare bone and gets no slot.
        if (!p.hasPic && p.extra.empty()) continue;
        // The bone check above does not cover parts placed with "on", so slot names need a check
        // of their own. The lookup inserts false for a new name.
        if (slotNames[p.name]) {
            error = "slot " + p.name + " is named twice";
            return false;
        }
        slotNames[p.name] = true;
        Slot slot{p.name, boneName, "", ""};
        if (p.hasPic) {
            out.regions.push_back(makeRegion(p.name, p.pic, res, ""));
            def.push_back(SkinEntry{p.name, p.name, p.name, {}});
            // Only main pictures visible in the setup pose count towards the bounds; hidden and
            // extra ones do not.
            if (!p.hidden) {
                slot.attachment = p.name;
                const Region& r = out.regions.back();
                minX = std::min(minX, ox + r.x - r.width / 2);
                maxX = std::max(maxX, ox + r.x + r.width / 2);
                minY = std::min(minY, oy + r.y - r.height / 2);
                maxY = std::max(maxY, oy + r.y + r.height / 2);
            }
            for (const auto& [skin, colour] : p.skinColors) {
                out.regions.push_back(makeRegion(p.name + "_" + skin, p.pic, res, colour));
                // The skin uses the same attachment name as the default skin but another region,
                // so the slot and the attachment keys work unchanged whichever skin is worn.
                out.skins[skin].push_back(SkinEntry{p.name, p.name, p.name + "_" + skin, {}});
            }
        }
        for (const auto& [att, pic] : p.extra) {
            out.regions.push_back(makeRegion(p.name + "_" + att, pic, res, ""));
            def.push_back(SkinEntry{p.name, att, p.name + "_" + att, {}});
        }
        setupAttachment[p.name] = slot.attachment;
        out.slots.push_back(slot);
    }
    // With no visible picture the bounds still hold their inverted start values; zeroing them
    // makes the size and any fitted box empty.
    if (minX > maxX) minX = maxX = minY = maxY = 0;
    for (const auto& [name, rect] : spec.boxes) {
        std::vector<float> r = rect ? *rect : std::vector<float>{minX, minY, maxX - minX, maxY - minY};
        // Turns x, y, width and height into four corners in order around the box: 10, 20, 30, 40
        // gives 10,20, 40,20, 40,60 and 10,60.
        BoundingBox box{name, {r[0], r[1], r[0] + r[2], r[1], r[0] + r[2], r[1] + r[3], r[0], r[1] + r[3]}};
        out.slots.push_back(Slot{name, "root", name, ""});
        def.push_back(SkinEntry{name, name, "", box});
    }
    for (const std::string& skin : spec.skins) out.skins[skin];  // a skin may change nothing
    out.width = maxX - minX;
    out.height = maxY - minY;
    out.events = spec.events;

    for (const AnimSpec& a : spec.animations) {
        Animation& an = out.animation(a.name);
        an.duration = a.duration;
        for (const KeySpec& k0 : a.keys) {
            if (!k0.event.empty()) {
                // An event used in a key need not be declared in the spec; it joins the list on
                // first use.
                if (std::find(out.events.begin(), out.events.end(), k0.event) == out.events.end())
                    out.events.push_back(k0.event);
                an.events.push_back(EventKey{k0.at, k0.event, k0.text});
                continue;
            }
            // A key may name a bone or a slot, because a part placed with "on" has only a slot.
            // Whether the kind of key fits is checked further down.
            if (!origin.count(k0.part) && !setupAttachment.count(k0.part)) {
                error = "animation " + a.name + ": no part " + k0.part;
                return false;
            }
            KeySpec k = k0;
            if (!k.preset.empty()) {
                // The copy already holds the explicit keys and the preset appends to them, so at
                // equal times the preset's key wins in addSorted.
                expandPreset(k0, a.duration, setupAttachment[k.part], k, error);
                if (!error.empty()) return false;
            }
            if (!k.rotate.empty() || !k.move.empty() || !k.scale.empty()) {
                // A part placed with "on" shares another part's bone, so it cannot be moved by
                // itself; the keys must name that bone.
                if (!origin.count(k.part)) {
                    error = "animation " + a.name + ": " + k.part + " is no bone";
                    return false;
                }
                BoneKeys& bk = an.bones[k.part];
                addSorted(bk.rotate, k.rotate);
                addSorted(bk.translate, k.move);
                addSorted(bk.scale, k.scale);
            }
            if (!k.attach.empty() || !k.color.empty()) {
                if (!setupAttachment.count(k.part)) {
                    error = "animation " + a.name + ": part " + k.part + " has no pictures";
                    return false;
                }
                SlotKeys& sk = an.slots[k.part];
                addSorted(sk.attachment, k.attach);
                addSorted(sk.color, k.color);
            }
        }
        // Stable, so events at the same time keep the order of the spec.
        std::stable_sort(an.events.begin(), an.events.end(),
                         [](const EventKey& x, const EventKey& y) { return x.time < y.time; });
    }
    // Has to come after the last animation is built, since it compares all of them.
    completePoses(out, setupAttachment);
    return true;
}

// The three files share one base path; the export is given the image name without the folder.
// Adding stops at the first failure, so files added before it stay in the pack.
bool addSkeletonFiles(const Skeleton& s, const std::string& folder, const std::string& name, Pack& pack) {
    const ExportedSkeleton e = exportSkeleton(s, name + ".png");
    const std::string base = folder.empty() ? name : folder + "/" + name;
    return pack.addText(base + ".json", e.json) && pack.addText(base + ".atlas", e.atlas) &&
           pack.add(base + ".png", e.png);
}

} // namespace assetgen::skel
