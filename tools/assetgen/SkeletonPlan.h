#pragma once
// Skeleton descriptions of the data files (tools/data/skeletons/*.json) and
// how they become skeletons.
//
// A family file holds templates and skeletons:
//   { "folder": "game/skeleton/map", "resolution": 0.5,
//     "templates": { NAME: { "parts": [...], "boxes": {...}, "animations": {...} } },
//     "skeletons": [ { "name": "mailbox", "template": NAME, "folder": (the family's),
//                      "parts": [...],
//                      "boxes": { "box": "auto" | [x, y, w, h] },
//                      "skins": ["01", ...], "events": ["event"],
//                      "animations": { "aniTap": { "duration": 0.6, "keys": [...] } } } ] }
// A skeleton takes its template's parts, boxes and animations first and adds
// (or, for animations of the same name, replaces) its own.
//
// Part: { "name", "parent" (default "root"), "at": [x, y], "rotation",
//         "on": BONE (a slot on an earlier part's bone instead of a bone of its own),
//         "pic": PICTURE, "hidden": true (no setup attachment),
//         "extra": { ATTACHMENT: PICTURE } (more pictures of the slot),
//         "skins": { SKIN: "#rrggbb" } (the picture again per skin, its
//                    shapes marked "tint" in that colour) }
// PICTURE: { "size": [w, h], "anchor": [ax, ay] (bone point in the picture,
//            0..1 from the bottom left, default centre), "shapes": [SHAPE...] }
// SHAPE: { "shape": "rect|round|ellipse|triangle|polygon|ring",
//          "box": [x, y, w, h] (units, from the picture's top left),
//          "points": [x0, y0, ...] (polygon), "radius", "fill": "#rrggbb[aa]",
//          "outline": units, "line": "#rrggbb" (default: the fill darkened),
//          "tint": true }
// Animation keys: { "part": P, "rotate": [[t, deg]...], "move": [[t, x, y]...],
//   "scale": [[t, sx, sy]...], "attach": [[t, NAME|null]...],
//   "color": [[t, "rrggbbaa"]...] } or a preset
//   { "part": P, "preset": "bob|sway|pulse|shake|spin|flicker|blink|fade",
//     "amount": A, "cycles": N, "from": t0, "to": t1 } or an event
//   { "event": NAME, "at": t, "string": TEXT }.
// Times are seconds; "duration" is the animation's length.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DataFile.h"
#include "Pack.h"
#include "Shapes.h"
#include "SkeletonModel.h"

namespace assetgen::skel {

struct ShapePlan {
    ShapeKind kind = ShapeKind::Rect;
    float x = 0, y = 0, w = 0, h = 0;
    std::vector<float> points;
    float radius = 0;
    std::string fill = "#ffffff";
    float outline = 0;
    std::string line;  // empty: the fill darkened
    bool tint = false;
};

struct PicturePlan {
    float w = 0, h = 0;
    float ax = 0.5f, ay = 0.5f;
    std::vector<ShapePlan> shapes;
};

struct PartPlan {
    std::string name;
    std::string parent = "root";
    std::string onBone;  // set: only a slot on that earlier bone, no bone of its own
    float x = 0, y = 0, rotation = 0;
    PicturePlan pic;
    bool hasPic = false;
    bool hidden = false;
    std::vector<std::pair<std::string, PicturePlan>> extra;
    std::vector<std::pair<std::string, std::string>> skinColors;
};

struct KeyPlan {
    std::string part;
    std::vector<RotateKey> rotate;
    std::vector<PairKey> move, scale;
    std::vector<AttachmentKey> attach;
    std::vector<ColorKey> color;
    std::string preset;
    float amount = 0;
    int cycles = 1;
    float from = -1, to = -1;
    std::string event, text;
    float at = 0;
};

struct AnimPlan {
    std::string name;
    float duration = 1;
    std::vector<KeyPlan> keys;
};

struct SkeletonPlan {
    std::string name;
    std::string folder;  // empty: the family's
    std::vector<PartPlan> parts;
    // Box slot name -> rectangle (x, y, w, h); nullopt: around every part.
    std::vector<std::pair<std::string, std::optional<std::vector<float>>>> boxes;
    std::vector<std::string> skins;
    std::vector<std::string> events;
    std::vector<AnimPlan> animations;

    AnimPlan& anim(const std::string& name, float duration);  // replaces one of that name
};

struct FamilyPlan {
    std::string folder;
    float resolution = 0.5f;  // picture pixels per skeleton unit
    std::vector<SkeletonPlan> skeletons;
};

// Reads a family file; false (with a message, or the file's errors for
// members of the wrong type) when it is not one.
bool readFamily(const DataFile& file, FamilyPlan& out, std::string& error);

// Builds the skeleton; false (with a message) when the description contradicts
// itself (a parent that does not exist, a key for a missing part).
bool buildSkeleton(const SkeletonPlan& plan, float resolution, Skeleton& out, std::string& error);

// Adds the skeleton to the pack as FOLDER/NAME.json, .atlas and .png.
bool addSkeletonFiles(const Skeleton& s, const std::string& folder, const std::string& name, Pack& pack);

} // namespace assetgen::skel
