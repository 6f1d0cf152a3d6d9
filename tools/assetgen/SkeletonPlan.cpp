/*
 * Turns JSON skeleton descriptions into plans, and plans into finished skeletons with drawn
 * pictures and complete animations. readFamily fills a SkeletonPlan by running readSkeletonBody
 * over the template and then over the skeleton itself, so the second pass can override the first.
 * buildSkeleton walks the parts in order to make bones, slots, regions and skins, then merges the
 * animation keys and evens them out between animations. addSkeletonFiles exports the result into a
 * pack. Failures travel up as false with a message, and the readers put the name of the enclosing
 * part, animation or skeleton in front of it.
 */
#include "SkeletonPlan.h"

#include <algorithm>
#include <cmath>

namespace assetgen::skel {

namespace {

using JValue = JsonValue;

// Callers judge the result by its length, so a list with the wrong number of values is treated as
// if it had not been given.
std::vector<float> floats(const DataFile& file, const JValue& v, const char* key) {
    std::vector<float> out;
    for (double d : file.numbers(v, key)) out.push_back(static_cast<float>(d));
    return out;
}

// Only a bad size or an unknown shape name fails. An anchor that is not two numbers leaves the
// plan's centre default in place.
bool readPicture(const DataFile& file, const JValue& v, PicturePlan& pic, std::string& error) {
    std::vector<float> f = floats(file, v, "size");
    if (f.size() != 2) {
        error = "picture without a size [w, h]";
        return false;
    }
    pic.w = f[0];
    pic.h = f[1];
    f = floats(file, v, "anchor");
    if (f.size() == 2) {
        pic.ax = f[0];
        pic.ay = f[1];
    }
    if (const JValue* shapes = file.array(v, "shapes")) {
        for (auto& sv : shapes->GetArray()) {
            ShapePlan sh;
            // A shape without a "shape" member is a rect; only a name that shapeKindNamed does not
            // know is an error.
            if (!shapeKindNamed(file.str(sv, "shape", "rect"), sh.kind)) {
                error = "unknown shape " + file.str(sv, "shape");
                return false;
            }
            f = floats(file, sv, "box");
            if (f.size() == 4) {
                sh.x = f[0];
                sh.y = f[1];
                sh.w = f[2];
                sh.h = f[3];
            } else {
                // Without a usable box the shape covers the whole picture, x and y staying 0.
                sh.w = pic.w;
                sh.h = pic.h;
            }
            sh.points = floats(file, sv, "points");
            // A polygon's box is always taken from its points and overrides any "box" read above.
            // Points 2,3, 8,3, 5,9 give x 2, y 3, w 6, h 6.
            if (sh.kind == ShapeKind::Polygon && sh.points.size() >= 2) {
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
            sh.radius = static_cast<float>(file.num(sv, "radius", 0));
            sh.fill = file.str(sv, "fill", "#ffffff");
            // Shapes from data have no outline unless they ask for one, while the shape() and
            // poly() helpers default to 1.5.
            sh.outline = static_cast<float>(file.num(sv, "outline", 0));
            sh.line = file.str(sv, "line");
            sh.tint = file.flag(sv, "tint", false);
            pic.shapes.push_back(std::move(sh));
        }
    }
    return true;
}

bool readPart(const DataFile& file, const JValue& v, PartPlan& p, std::string& error) {
    p.name = file.str(v, "name");
    if (p.name.empty()) {
        error = "part without a name";
        return false;
    }
    // The parent is kept even when "on" is set, but buildSkeleton then looks only at onBone.
    p.parent = file.str(v, "parent", "root");
    p.onBone = file.str(v, "on");
    const std::vector<float> at = floats(file, v, "at");
    if (at.size() == 2) {
        p.x = at[0];
        p.y = at[1];
    }
    p.rotation = static_cast<float>(file.num(v, "rotation", 0));
    if (const JValue* pic = file.object(v, "pic")) {
        if (!readPicture(file, *pic, p.pic, error)) {
            // Puts the part in front of the picture's message, as in "part flag: picture without a
            // size [w, h]".
            error = "part " + p.name + ": " + error;
            return false;
        }
        p.hasPic = true;
    }
    p.hidden = file.flag(v, "hidden", false);
    if (const JValue* extra = file.object(v, "extra")) {
        for (auto& e : extra->GetObject()) {
            PicturePlan pic;
            if (!readPicture(file, e.value, pic, error)) {
                error = "part " + p.name + ", picture " + e.name.GetString() + ": " + error;
                return false;
            }
            p.extra.emplace_back(e.name.GetString(), std::move(pic));
        }
    }
    // Skin entries whose colour is not a string are skipped without an error.
    if (const JValue* skins = file.object(v, "skins"))
        for (auto& e : skins->GetObject())
            if (e.value.IsString()) p.skinColors.emplace_back(e.name.GetString(), e.value.GetString());
    return true;
}

bool readKey(const DataFile& file, const JValue& v, KeyPlan& k, std::string& error) {
    k.part = file.str(v, "part");
    k.event = file.str(v, "event");
    // An entry with an event name is complete here: it needs no part, and any motion keys or
    // preset beside it are not read.
    if (!k.event.empty()) {
        k.at = static_cast<float>(file.num(v, "at", 0));
        k.text = file.str(v, "string");
        return true;
    }
    if (k.part.empty()) {
        error = "animation key without a part";
        return false;
    }
    k.preset = file.str(v, "preset");
    k.amount = static_cast<float>(file.num(v, "amount", 0));
    // At least one cycle, because expandPreset divides by 8 * cycles.
    k.cycles = std::max(1, file.integer(v, "cycles", 1));
    // Negative means not given: expandPreset then starts at 0 and ends at the animation's
    // duration.
    k.from = static_cast<float>(file.num(v, "from", -1));
    k.to = static_cast<float>(file.num(v, "to", -1));
    k.text = file.str(v, "string");
    // Reads one list of rows. A missing list is fine, but a row must be an array of at least
    // `width` values with a numeric time first; further values are ignored. `take` checks the rest
    // and stores the key.
    auto rows = [&](const char* key, size_t width, auto&& take) {
        const JValue* list = file.array(v, key);
        if (!list) return true;
        for (auto& row : list->GetArray()) {
            if (!row.IsArray() || row.Size() < width || !row[0].IsNumber()) return false;
            if (!take(row)) return false;
        }
        return true;
    };
    auto f = [](const JValue& x) { return static_cast<float>(x.GetDouble()); };
    // The chain stops at the first bad list. Keys stored before that stay in k, which the caller
    // drops on failure.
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
                  // A name that is null or otherwise not a string is accepted here, whereas a
                  // colour that is not a string fails its row.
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

// Runs twice for a skeleton with a template, so it must add to what s already holds. Parts, skins
// and events are appended; boxes and animations of a known name are replaced. A part repeated from
// the template is therefore not an override: buildSkeleton refuses a second bone or slot of that
// name.
bool readSkeletonBody(const DataFile& file, const JValue& v, SkeletonPlan& s, std::string& error) {
    if (const JValue* parts = file.array(v, "parts"))
        for (auto& p : parts->GetArray()) {
            PartPlan part;
            if (!readPart(file, p, part, error)) return false;
            s.parts.push_back(std::move(part));
        }
    if (const JValue* boxes = file.object(v, "boxes"))
        for (auto& b : boxes->GetObject()) {
            // Stays empty for "auto", and equally for anything that is not an array of four, which
            // means a box around the visible parts.
            std::optional<std::vector<float>> rect;
            if (b.value.IsArray() && b.value.Size() == 4) {
                std::vector<float> r;
                // A value that is not a number counts as 0, so the rectangle keeps its four
                // entries and buildSkeleton can index them.
                for (auto& n : b.value.GetArray()) r.push_back(n.IsNumber() ? static_cast<float>(n.GetDouble()) : 0);
                rect = r;
            }
            // A linear search keeps the boxes in the order they were first named, which becomes
            // their slot order.
            auto it = std::find_if(s.boxes.begin(), s.boxes.end(),
                                   [&](const auto& e) { return e.first == b.name.GetString(); });
            if (it != s.boxes.end()) it->second = rect;
            else s.boxes.emplace_back(b.name.GetString(), rect);
        }
    for (const std::string& skin : file.strings(v, "skins")) s.skins.push_back(skin);
    for (const std::string& event : file.strings(v, "events")) s.events.push_back(event);
    if (const JValue* anims = file.object(v, "animations"))
        for (auto& a : anims->GetObject()) {
            // This clears an earlier animation of the same name, so template keys are never mixed
            // with the skeleton's own. The reference points into s.animations and holds because no
            // animation is added while its keys are read.
            AnimPlan& an = s.anim(a.name.GetString(), static_cast<float>(file.num(a.value, "duration", 1)));
            if (const JValue* keys = file.array(a.value, "keys"))
                for (auto& k : keys->GetArray()) {
                    KeyPlan key;
                    if (!readKey(file, k, key, error)) {
                        error = "animation " + an.name + ": " + error;
                        return false;
                    }
                    an.keys.push_back(std::move(key));
                }
        }
    return true;
}

Picture drawPicture(const PicturePlan& plan, float res, const std::string& tint) {
    // Rounded to whole pixels and never below one: 33 units at 0.5 give 17 pixels, and 0.4 units
    // still give 1.
    const int w = std::max(1, static_cast<int>(std::lround(plan.w * res)));
    const int h = std::max(1, static_cast<int>(std::lround(plan.h * res)));
    Picture pic(w, h);
    for (const ShapePlan& s : plan.shapes) {
        Shape sh;
        sh.kind = s.kind;
        sh.x = s.x * res;
        sh.y = s.y * res;
        sh.w = s.w * res;
        sh.h = s.h * res;
        sh.radius = s.radius * res;
        for (float p : s.points) sh.points.push_back(p * res);
        // Only shapes marked as tinted take the skin's colour; the others keep their fill in every
        // skin. The fill has to be settled first, as the default outline is derived from it.
        parseColour(s.tint && !tint.empty() ? tint : s.fill, sh.fill);
        sh.outline = s.outline * res;
        // Darkening the resolved fill rather than the planned one lets the outline follow the
        // skin's colour.
        if (s.line.empty()) sh.outlineColor = shade(sh.fill, 0.55f);
        else parseColour(s.line, sh.outlineColor);
        paint(pic, sh);
    }
    return pic;
}

Region makeRegion(const std::string& name, const PicturePlan& plan, float res, const std::string& tint) {
    Region r;
    r.name = name;
    // Size and offset stay in skeleton units; only the drawn picture is scaled by res. Changing
    // the resolution therefore does not move or resize anything on the skeleton.
    r.width = plan.w;
    r.height = plan.h;
    // Offset from the bone to the picture's centre. An anchor of 0.5 gives 0; ax 0.25 on a width
    // of 40 gives +10, and ay 0 on a height of 60 gives +30, so the picture stands on its bone.
    r.x = (0.5f - plan.ax) * plan.w;
    r.y = (0.5f - plan.ay) * plan.h;
    r.picture = drawPicture(plan, res, tint);
    return r;
}

constexpr float kTwoPi = 6.2831853f;

// The keys of a preset, sampled eight times per cycle.
void expandPreset(const KeyPlan& k, float duration, const std::string& setupAttachment, KeyPlan& out,
                  std::string& error) {
    const float t0 = k.from < 0 ? 0 : k.from;
    const float t1 = k.to < 0 ? duration : k.to;
    const int n = 8 * k.cycles;
    // Includes i == n, so the motion gets a closing key at t1. Two cycles over 2 s make 17 keys,
    // 0.125 s apart, with the phase reaching a full turn at every eighth.
    for (int i = 0; i <= n; ++i) {
        const float t = t0 + (t1 - t0) * static_cast<float>(i) / static_cast<float>(n);
        const float ph = kTwoPi * static_cast<float>(i) / 8.0f;
        // Goes 0, 1, 0 within a cycle, so bob and pulse start and end at the setup pose and touch
        // their full amount half way.
        const float wave = 0.5f * (1 - std::cos(ph));
        // Shake swings twice per cycle because it doubles the phase. Spin falls 45 degrees a step
        // and is not wrapped, so two cycles end at -720 and neighbouring keys never jump back.
        if (k.preset == "bob") out.move.push_back(PairKey{t, 0, k.amount * wave});
        else if (k.preset == "sway") out.rotate.push_back(RotateKey{t, k.amount * std::sin(ph)});
        else if (k.preset == "pulse") out.scale.push_back(PairKey{t, 1 + k.amount * wave, 1 + k.amount * wave});
        else if (k.preset == "shake") out.move.push_back(PairKey{t, k.amount * std::sin(2 * ph), 0});
        else if (k.preset == "spin")
            out.rotate.push_back(RotateKey{t, -360.0f * static_cast<float>(i) / 8.0f});
        else if (k.preset == "flicker") {
            // A fixed sequence instead of random numbers, so repeated runs give the same keys.
            static const float kNoise[8] = {0, 0.8f, 0.3f, 1, 0.5f, 0.9f, 0.2f, 0.6f};
            const float a = i == n ? 0 : kNoise[i % 8];
            // Width reads the table three steps ahead of height, so the two do not move together.
            // With amount 0.2 the width stays within 0.95 to 1.05 and the height within 1 to 1.2.
            const float b = i == n ? 0 : kNoise[(i + 3) % 8];
            out.scale.push_back(PairKey{t, 1 + k.amount * (b - 0.5f) * 0.5f, 1 + k.amount * a});
        } else if (k.preset == "blink") {
            // Two keys a cycle, at its start and half way, the picture coming first. Two cycles
            // over 1 s give keys at 0, 0.25, 0.5 and 0.75. The closing sample is left out, so the
            // last cycle ends in its off half.
            if (i % 4 == 0 && i < n)
                out.attach.push_back(AttachmentKey{t, (i / 4) % 2 ? std::string() : (k.text.empty() ? setupAttachment : k.text)});
        } else if (k.preset == "fade") {
            // One straight run from opaque to `amount` over the whole span; cycles only add
            // samples. An amount of 0.5 ends at 127.5, rounded to 128, hence "ffffff80". The clamp
            // keeps the value to two hex digits.
            const float alpha = 1 - (1 - k.amount) * static_cast<float>(i) / static_cast<float>(n);
            char buf[16];
            std::snprintf(buf, sizeof buf, "ffffff%02x", static_cast<unsigned>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255)));
            out.color.push_back(ColorKey{t, buf});
        } else {
            // Reached on the first sample, so an unknown preset adds no keys. buildSkeleton
            // notices the failure by the message alone.
            error = "unknown preset " + k.preset;
            return;
        }
    }
}

// Merges new keys into a track that stays ordered by time, with no two neighbours closer than the
// tolerance below. This lets several key entries drive the same part in one animation.
template <class K>
void addSorted(std::vector<K>& to, const std::vector<K>& keys) {
    to.insert(to.end(), keys.begin(), keys.end());
    // The sort must be stable: the new keys were appended, so at an equal time they stay behind
    // the old ones and win below.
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
    // Needs two passes, because what the last animation keys also has to be filled in for the
    // first. If one animation rotates an arm and another only moves it, the first gains a zero
    // move and the second a zero rotation, each at time 0.
    std::map<std::string, int> boneUse, slotUse;  // bit 1 rotate, 2 translate, 4 scale / 1 attachment, 2 colour
    for (const Animation& a : s.animations) {
        for (const auto& [bone, k] : a.bones)
            boneUse[bone] |= (k.rotate.empty() ? 0 : 1) | (k.translate.empty() ? 0 : 2) | (k.scale.empty() ? 0 : 4);
        for (const auto& [slot, k] : a.slots)
            slotUse[slot] |= (k.attachment.empty() ? 0 : 1) | (k.color.empty() ? 0 : 2);
    }
    for (Animation& a : s.animations) {
        for (const auto& [bone, use] : boneUse) {
            BoneKeys& k = a.bones[bone];
            // Keys are relative to the setup pose, so rest is 0 for rotation and movement but 1
            // for scale.
            if ((use & 1) && k.rotate.empty()) k.rotate.push_back(RotateKey{0, 0});
            if ((use & 2) && k.translate.empty()) k.translate.push_back(PairKey{0, 0, 0});
            if ((use & 4) && k.scale.empty()) k.scale.push_back(PairKey{0, 1, 1});
        }
        for (const auto& [slot, use] : slotUse) {
            SlotKeys& k = a.slots[slot];
            auto setup = setupAttachment.find(slot);
            if ((use & 1) && k.attachment.empty())
                k.attachment.push_back(AttachmentKey{0, setup == setupAttachment.end() ? "" : setup->second});
            // Opaque white stands for the unchanged colour.
            if ((use & 2) && k.color.empty()) k.color.push_back(ColorKey{0, "ffffffff"});
        }
    }
}

} // namespace

// The returned reference points into the animations vector, so a later call that adds a new name
// can invalidate it. Fill one animation before asking for the next.
AnimPlan& SkeletonPlan::anim(const std::string& animName, float duration) {
    for (AnimPlan& a : animations)
        if (a.name == animName) {
            // Replaced in place: the animation keeps its position in the list but loses its old
            // keys.
            a = AnimPlan{animName, duration, {}};
            return a;
        }
    animations.push_back(AnimPlan{animName, duration, {}});
    return animations.back();
}

bool readFamily(const DataFile& file, FamilyPlan& out, std::string& error) {
    const JsonValue& doc = file.root();
    out.folder = file.str(doc, "folder");
    out.resolution = static_cast<float>(file.num(doc, "resolution", 0.5));
    // Points into the parsed document rather than copying, so the map is only good while `file` is
    // alive.
    std::map<std::string, const JValue*> templates;
    if (const JValue* t = file.object(doc, "templates"))
        for (auto& e : t->GetObject()) templates[e.name.GetString()] = &e.value;
    const JValue* list = file.array(doc, "skeletons");
    if (!list) {
        error = "no \"skeletons\" list";
        return false;
    }
    for (auto& v : list->GetArray()) {
        SkeletonPlan s;
        s.name = file.str(v, "name");
        s.folder = file.str(v, "folder");
        if (s.name.empty()) {
            error = "skeleton without a name";
            return false;
        }
        const std::string templ = file.str(v, "template");
        if (!templ.empty()) {
            auto it = templates.find(templ);
            if (it == templates.end()) {
                error = s.name + ": unknown template " + templ;
                return false;
            }
            // The template goes first so that the skeleton's own boxes and animations, read after
            // it, replace those of the same name.
            if (!readSkeletonBody(file, *it->second, s, error)) {
                error = s.name + ": " + error;
                return false;
            }
        }
        if (!readSkeletonBody(file, v, s, error)) {
            error = s.name + ": " + error;
            return false;
        }
        out.skeletons.push_back(std::move(s));
    }
    // Members of the wrong type are counted by the file and not put into `error`, so this can
    // return false with an empty message and `out` already filled.
    return file.errors() == 0;
}

// Call it with an empty `error`, since text left in it would be taken for a failed preset. On
// failure `out` is left partly built.
bool buildSkeleton(const SkeletonPlan& plan, float res, Skeleton& out, std::string& error) {
    out = Skeleton{};
    // The root bone is always there and comes first. As it is also in `origin`, a part with its
    // own bone cannot be called "root".
    out.bones.push_back(Bone{"root", "", 0, 0, 0, 1, 1, 0});
    // Each bone's position as the plain sum of the offsets down from the root. Rotations are not
    // applied, so the bounds below describe the skeleton with its parts unrotated.
    std::map<std::string, std::pair<float, float>> origin{{"root", {0.0f, 0.0f}}};
    std::map<std::string, std::string> setupAttachment;
    // Starts inside out, so the first visible picture sets all four limits.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // Held while other skins are added below, so the container must keep references valid on
    // insertion, as std::map does.
    std::vector<SkinEntry>& def = out.skins["default"];
    std::map<std::string, bool> slotNames;
    for (const PartPlan& p : plan.parts) {
        const std::string& boneName = p.onBone.empty() ? p.name : p.onBone;
        float ox = 0, oy = 0;
        if (p.onBone.empty()) {
            // Only bones built so far can be found, which forces parents before children and keeps
            // out.bones in that order too.
            auto parent = origin.find(p.parent);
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
        // A part without pictures ends here as a bare bone. One with only extra pictures still
        // gets a slot, which starts with nothing attached.
        if (!p.hasPic && p.extra.empty()) continue;
        // Slots are checked apart from bones, because a part placed on another's bone never passes
        // the bone check above.
        if (slotNames[p.name]) {
            error = "slot " + p.name + " is named twice";
            return false;
        }
        slotNames[p.name] = true;
        Slot slot{p.name, boneName, "", ""};
        if (p.hasPic) {
            out.regions.push_back(makeRegion(p.name, p.pic, res, ""));
            def.push_back(SkinEntry{p.name, p.name, p.name, {}});
            // A hidden picture still gets its region and skin entry, so keys can attach it later,
            // but it neither shows at the start nor counts towards the bounds.
            if (!p.hidden) {
                slot.attachment = p.name;
                const Region& r = out.regions.back();
                // r.x is the offset to the centre, so half the width goes to each side: a bone at
                // 10 with a centred picture 40 wide covers -10 to 30.
                minX = std::min(minX, ox + r.x - r.width / 2);
                maxX = std::max(maxX, ox + r.x + r.width / 2);
                minY = std::min(minY, oy + r.y - r.height / 2);
                maxY = std::max(maxY, oy + r.y + r.height / 2);
            }
            for (const auto& [skin, colour] : p.skinColors) {
                // The recoloured copy is its own region, such as "body_01", but keeps the
                // attachment name "body". The same animation keys thus work in whichever skin is
                // active.
                out.regions.push_back(makeRegion(p.name + "_" + skin, p.pic, res, colour));
                out.skins[skin].push_back(SkinEntry{p.name, p.name, p.name + "_" + skin, {}});
            }
        }
        for (const auto& [att, pic] : p.extra) {
            // Extra pictures share the PART_NAME scheme with the skin copies above, so a part's
            // skins and extras need different names to keep their regions apart.
            out.regions.push_back(makeRegion(p.name + "_" + att, pic, res, ""));
            def.push_back(SkinEntry{p.name, att, p.name + "_" + att, {}});
        }
        setupAttachment[p.name] = slot.attachment;
        out.slots.push_back(slot);
    }
    // With no visible picture the limits are still inside out; zero them so width, height and
    // automatic boxes are not negative.
    if (minX > maxX) minX = maxX = minY = maxY = 0;
    for (const auto& [name, rect] : plan.boxes) {
        // Has to follow the part loop, as an automatic box needs the finished bounds.
        std::vector<float> r = rect ? *rect : std::vector<float>{minX, minY, maxX - minX, maxY - minY};
        // Turns x, y, w, h into four corners in order round the rectangle: 0, 0, 10, 20 becomes
        // 0,0, 10,0, 10,20, 0,20.
        BoundingBox box{name, {r[0], r[1], r[0] + r[2], r[1], r[0] + r[2], r[1] + r[3], r[0], r[1] + r[3]}};
        out.slots.push_back(Slot{name, "root", name, ""});
        def.push_back(SkinEntry{name, name, "", box});
    }
    for (const std::string& skin : plan.skins) out.skins[skin];  // a skin may change nothing
    out.width = maxX - minX;
    out.height = maxY - minY;
    out.events = plan.events;

    for (const AnimPlan& a : plan.animations) {
        Animation& an = out.animation(a.name);
        an.duration = a.duration;
        for (const KeyPlan& k0 : a.keys) {
            if (!k0.event.empty()) {
                // Events used by a key but not declared in the plan are added, so the skeleton's
                // list covers the ones that fire.
                if (std::find(out.events.begin(), out.events.end(), k0.event) == out.events.end())
                    out.events.push_back(k0.event);
                an.events.push_back(EventKey{k0.at, k0.event, k0.text});
                continue;
            }
            // A key may name a bone, a slot or both; the checks further down test whether the kind
            // of key suits the part.
            if (!origin.count(k0.part) && !setupAttachment.count(k0.part)) {
                error = "animation " + a.name + ": no part " + k0.part;
                return false;
            }
            // Work on a copy: the plan is const, and preset keys are added to any written by hand
            // in the same entry.
            KeyPlan k = k0;
            if (!k.preset.empty()) {
                expandPreset(k0, a.duration, setupAttachment[k.part], k, error);
                if (!error.empty()) return false;
            }
            if (!k.rotate.empty() || !k.move.empty() || !k.scale.empty()) {
                // A part that sits on another's bone has none of its own, so motion keys must name
                // that bone instead.
                if (!origin.count(k.part)) {
                    error = "animation " + a.name + ": " + k.part + " is no bone";
                    return false;
                }
                BoneKeys& bk = an.bones[k.part];
                // Entries are merged in plan order, so where two set the same bone at the same
                // time, the later entry decides.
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
        // Stable, so events at the same moment keep the order in which they were written.
        std::stable_sort(an.events.begin(), an.events.end(),
                         [](const EventKey& x, const EventKey& y) { return x.time < y.time; });
    }
    // Must come last, once the tracks of all animations are known.
    completePoses(out, setupAttachment);
    return true;
}

bool addSkeletonFiles(const Skeleton& s, const std::string& folder, const std::string& name, Pack& pack) {
    // The image is passed by bare name, without the folder, as it lies beside the atlas.
    const ExportedSkeleton e = exportSkeleton(s, name + ".png");
    const std::string base = folder.empty() ? name : folder + "/" + name;
    // Stops at the first file the pack refuses; files added before it are not taken back here.
    return pack.addText(base + ".json", e.json) && pack.addText(base + ".atlas", e.atlas) &&
           pack.add(base + ".png", e.png);
}

} // namespace assetgen::skel
