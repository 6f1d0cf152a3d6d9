#pragma once
// A skeleton as the generator builds it, and its export: the skeleton JSON
// (the 3.x shape our runtime reads), the atlas text and the page picture.
//
// A skeleton is made of parts. Each part is one bone with one slot showing one
// picture (a region attachment of the same name as the slot), drawn from
// shapes; parts may carry more pictures (other attachments of their slot,
// e.g. a flame that is shown only while burning, or a skin's colouring).
// Bounding boxes are slots of their own with a "boundingbox" attachment.
// Animations key bones (rotate, translate, scale), slots (attachment, colour)
// and events. Every animation lasts exactly its given duration: a key of the
// root bone at the end fixes it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Picture.h"
#include "Shapes.h"

namespace assetgen::skel {

struct Bone {
    std::string name;
    std::string parent;  // empty for the root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

// One picture of a slot: a region of the atlas and where it sits on its bone.
struct Region {
    std::string name;       // atlas region name (unique in the skeleton)
    float x = 0, y = 0;     // centre relative to the bone
    float rotation = 0;
    float width = 0, height = 0;  // skeleton units
    Picture picture{1, 1};
};

struct BoundingBox {
    std::string name;
    std::vector<float> vertices;  // x0,y0,x1,y1,... relative to the bone
};

struct Slot {
    std::string name;
    std::string bone;
    std::string attachment;  // setup attachment ("" for none)
    std::string color;       // "rrggbbaa" or empty
};

// One attachment of a skin: a picture (region) or, when region is empty, a
// bounding box. The default skin holds every attachment that is not
// skin-specific.
struct SkinEntry {
    std::string slot;
    std::string attachment;
    std::string region;       // region name for a picture
    BoundingBox box;          // used when region is empty
};

struct RotateKey { float time; float angle; bool stepped = false; };
struct PairKey { float time; float x; float y; bool stepped = false; };
struct AttachmentKey { float time; std::string name; };  // empty name: none
struct ColorKey { float time; std::string color; };
struct EventKey { float time; std::string name; std::string text; };

struct BoneKeys {
    std::vector<RotateKey> rotate;
    std::vector<PairKey> translate;
    std::vector<PairKey> scale;
};

struct SlotKeys {
    std::vector<AttachmentKey> attachment;
    std::vector<ColorKey> color;
};

struct Animation {
    std::string name;
    float duration = 1;
    std::map<std::string, BoneKeys> bones;
    std::map<std::string, SlotKeys> slots;
    std::vector<EventKey> events;
};

struct Skeleton {
    float width = 0, height = 0;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<Region> regions;
    // Skin name -> entries; "default" is written first.
    std::map<std::string, std::vector<SkinEntry>> skins;
    std::vector<std::string> events;
    std::vector<Animation> animations;

    const Bone* bone(const std::string& name) const;
    Animation& animation(const std::string& name);  // made when missing
};

struct ExportedSkeleton {
    std::string json;
    std::string atlas;
    std::vector<uint8_t> png;
    int pageWidth = 0, pageHeight = 0;
};

// The three files of a skeleton whose page picture is named pageName. Regions
// are packed in name order; the output depends only on the skeleton.
ExportedSkeleton exportSkeleton(const Skeleton& s, const std::string& pageName);

// Numbers as the files write them: at most three decimals, no trailing zeros.
std::string num(float v);

} // namespace assetgen::skel
