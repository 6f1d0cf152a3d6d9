/*
 * Turns a skeleton built in memory into page picture, atlas text and skeleton JSON. exportSkeleton
 * places the regions first, because their positions decide both the page's size and the
 * coordinates in the atlas; the JSON then refers to regions by name alone. Lists are either sorted
 * by name or written in the skeleton's own order, which keeps the output the same for the same
 * input. The JSON is streamed piece by piece, so small flags track whether a comma is due before
 * the next member.
 */
#include "SkeletonModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace assetgen::skel {

std::string num(float v) {
    // Values that would round to zero leave here, so a tiny negative one is not written as "-0".
    if (std::fabs(v) < 0.0005f) return "0";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Stripping zeros stops at the decimal point, so 100 goes from "100.000" to "100." and then
    // "100", keeping its own zeros; 1.25 becomes "1.25".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// The pointer leads into the bones vector, so adding or removing bones can invalidate it. Null
// means that no bone has the name.
const Bone* Skeleton::bone(const std::string& name) const {
    for (const Bone& b : bones)
        if (b.name == name) return &b;
    return nullptr;
}

// Finds the animation by name or appends an empty one with the default duration. The reference
// leads into the animations vector: a later call that appends another animation can invalidate it,
// so finish with one before asking for the next.
Animation& Skeleton::animation(const std::string& name) {
    for (Animation& a : animations)
        if (a.name == name) return a;
    animations.push_back(Animation{});
    animations.back().name = name;
    return animations.back();
}

namespace {

std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // A bare quote or backslash would end the JSON string early or start an escape.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The region is borrowed from the skeleton being exported; x and y are its top left corner on the
// page, filled in by pack().
struct Placed {
    const Region* region;
    int x, y;
};

// Shelf packing in a page of the given width; the height it needs, or -1.
int pack(std::vector<Placed>& placed, int width) {
    // Empty pixels between pictures and along the page edge keep linear filtering from mixing in a
    // neighbour's colours.
    const int pad = 2;
    int x = pad, y = pad, shelf = 0;
    for (Placed& p : placed) {
        const int w = p.region->picture.w, h = p.region->picture.h;
        // Too wide even for a shelf of its own. Entries placed before this keep the positions of
        // the abandoned attempt, so a -1 result leaves the list half updated.
        if (w + 2 * pad > width) return -1;
        // With width 32, a 20 x 10 picture goes to (2,2) and moves x to 24. A 10 x 8 one would
        // need 24 + 10 + 2 = 36, so it opens a shelf at y = 2 + 10 + 2 = 14, and the height
        // returned is 14 + 8 + 2 = 24.
        if (x + w + pad > width) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        p.x = x;
        p.y = y;
        x += w + pad;
        // Callers that sort tallest first make the first picture of a shelf set its height, which
        // wastes less space; the maximum keeps any other order free of overlaps.
        shelf = std::max(shelf, h);
    }
    return y + shelf + pad;
}

// The smallest power of two that is at least v, but never below 16: 24 gives 32 and 5 gives 16.
int nextPow2(int v) {
    int p = 16;
    while (p < v) p *= 2;
    return p;
}

void writeCurveKey(std::ostringstream& o, bool stepped) {
    // In this format a key without a curve is interpolated linearly, so only stepped keys need the
    // member.
    if (stepped) o << ",\"curve\":\"stepped\"";
}

} // namespace

ExportedSkeleton exportSkeleton(const Skeleton& s, const std::string& pageName) {
    ExportedSkeleton out;

    // Atlas page: regions tallest first (then by name), on shelves.
    std::vector<Placed> placed;
    // These pointers stay valid because the skeleton is const and its regions do not move during
    // the export.
    for (const Region& r : s.regions) placed.push_back(Placed{&r, 0, 0});
    // The order decides every position on the page. std::sort does not keep equal elements in
    // order, so the name settles ties between equal heights; this relies on region names being
    // unique.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.region->picture.h != b.region->picture.h) return a.region->picture.h > b.region->picture.h;
        return a.region->name < b.region->name;
    });
    int width = 32, height = -1;
    for (; width <= 2048; width *= 2) {
        height = pack(placed, width);
        // Takes the first width whose packed height fits in a square. A packed height of 24 at
        // width 32 stops the search at once, while 40 would send it on to width 64. Each attempt
        // overwrites the positions of the one before.
        if (height > 0 && height <= width) break;
    }
    if (height < 0) height = pack(placed, width = 2048);
    height = nextPow2(std::max(height, 1));
    Picture page(width, height);
    for (const Placed& p : placed) {
        const Picture& pic = p.region->picture;
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x) {
                const uint8_t* c = &pic.rgba[(static_cast<size_t>(y) * static_cast<size_t>(pic.w) + static_cast<size_t>(x)) * 4];
                // Pixels are copied with their alpha rather than blended, so each region reads
                // back from the page as it was drawn. The page starts out zeroed, which leaves the
                // padding transparent.
                page.set(p.x + x, p.y + y, c[0], c[1], c[2], c[3]);
            }
    }
    out.png = encodePng(page);
    out.pageWidth = width;
    out.pageHeight = height;

    std::ostringstream a;
    a << "\n" << pageName << "\nsize: " << width << "," << height
      << "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    std::vector<Placed> byName = placed;
    // Sorting a copy makes the atlas list independent of the packing order while each entry keeps
    // its position.
    std::sort(byName.begin(), byName.end(),
              [](const Placed& x, const Placed& y) { return x.region->name < y.region->name; });
    for (const Placed& p : byName) {
        const Picture& pic = p.region->picture;
        // orig equals size and the offset is 0, since pictures are packed whole, without trimming
        // transparent borders.
        a << p.region->name << "\n  rotate: false\n  xy: " << p.x << ", " << p.y << "\n  size: " << pic.w << ", "
          << pic.h << "\n  orig: " << pic.w << ", " << pic.h << "\n  offset: 0, 0\n  index: -1\n";
    }
    out.atlas = a.str();

    std::ostringstream j;
    j << "{\"skeleton\":{\"spine\":\"3.6.53\",\"width\":" << num(s.width) << ",\"height\":" << num(s.height) << "},\n";
    j << "\"bones\":[";
    for (size_t i = 0; i < s.bones.size(); ++i) {
        const Bone& b = s.bones[i];
        j << (i ? ",\n" : "\n") << "{\"name\":" << quote(b.name);
        // Members holding the format's default are left out: no parent for the root, 0 for
        // position, rotation and length, 1 for scale.
        if (!b.parent.empty()) j << ",\"parent\":" << quote(b.parent);
        if (b.length != 0) j << ",\"length\":" << num(b.length);
        if (b.x != 0) j << ",\"x\":" << num(b.x);
        if (b.y != 0) j << ",\"y\":" << num(b.y);
        if (b.rotation != 0) j << ",\"rotation\":" << num(b.rotation);
        if (b.scaleX != 1) j << ",\"scaleX\":" << num(b.scaleX);
        if (b.scaleY != 1) j << ",\"scaleY\":" << num(b.scaleY);
        j << "}";
    }
    j << "],\n\"slots\":[";
    for (size_t i = 0; i < s.slots.size(); ++i) {
        const Slot& sl = s.slots[i];
        j << (i ? ",\n" : "\n") << "{\"name\":" << quote(sl.name) << ",\"bone\":" << quote(sl.bone);
        if (!sl.color.empty()) j << ",\"color\":" << quote(sl.color);
        if (!sl.attachment.empty()) j << ",\"attachment\":" << quote(sl.attachment);
        j << "}";
    }
    j << "],\n\"skins\":{";
    std::vector<std::string> skinNames;
    // The map is sorted by name, so "default" has to be pulled out to come first.
    if (s.skins.count("default")) skinNames.push_back("default");
    for (const auto& [name, entries] : s.skins)
        if (name != "default") skinNames.push_back(name);
    for (size_t k = 0; k < skinNames.size(); ++k) {
        const std::vector<SkinEntry>& entries = s.skins.at(skinNames[k]);
        j << (k ? ",\n" : "\n") << quote(skinNames[k]) << ":{";
        // Slots in skeleton order, attachments in entry order.
        bool firstSlot = true;
        // Entries are grouped by looping over slots outside and entries inside, so a slot's
        // attachments land in one object even if its entries are scattered. An entry naming a slot
        // the skeleton lacks is not written.
        for (const Slot& sl : s.slots) {
            // The slot's object is opened at its first matching entry, so slots without entries in
            // this skin leave no empty object.
            bool any = false;
            for (const SkinEntry& e : entries) {
                if (e.slot != sl.name) continue;
                if (!any) {
                    j << (firstSlot ? "\n" : ",\n") << quote(sl.name) << ":{";
                    firstSlot = false;
                } else {
                    j << ",";
                }
                any = true;
                j << quote(e.attachment) << ":{";
                if (!e.region.empty()) {
                    const Region* r = nullptr;
                    for (const Region& rr : s.regions)
                        if (rr.name == e.region) r = &rr;
                    // Without a "name" member the attachment's own name serves as the region name,
                    // so it is needed only where the two differ.
                    if (e.region != e.attachment) j << "\"name\":" << quote(e.region) << ",";
                    if (r) {
                        if (r->x != 0) j << "\"x\":" << num(r->x) << ",";
                        if (r->y != 0) j << "\"y\":" << num(r->y) << ",";
                        if (r->rotation != 0) j << "\"rotation\":" << num(r->rotation) << ",";
                        j << "\"width\":" << num(r->width) << ",\"height\":" << num(r->height);
                    }
                } else {
                    // vertices holds x and y in turn, so a box of four corners has 8 numbers and a
                    // vertexCount of 4.
                    j << "\"type\":\"boundingbox\",\"vertexCount\":" << e.box.vertices.size() / 2 << ",\"vertices\":[";
                    for (size_t v = 0; v < e.box.vertices.size(); ++v) j << (v ? "," : "") << num(e.box.vertices[v]);
                    j << "]";
                }
                j << "}";
            }
            if (any) j << "}";
        }
        j << "}";
    }
    j << "}";
    if (!s.events.empty()) {
        j << ",\n\"events\":{";
        for (size_t i = 0; i < s.events.size(); ++i) j << (i ? "," : "") << quote(s.events[i]) << ":{}";
        j << "}";
    }
    j << ",\n\"animations\":{";
    std::vector<const Animation*> anims;
    // Sorting pointers leaves the const skeleton alone and avoids copying whole animations with
    // their keys.
    for (const Animation& an : s.animations) anims.push_back(&an);
    std::sort(anims.begin(), anims.end(), [](const Animation* x, const Animation* y) { return x->name < y->name; });
    for (size_t i = 0; i < anims.size(); ++i) {
        const Animation& an = *anims[i];
        j << (i ? ",\n" : "\n") << quote(an.name) << ":{";
        bool section = false;
        // Starts a member of the animation object, with a comma when another came before. The
        // caller writes the contents and the closing brace.
        auto open = [&](const char* key) {
            j << (section ? "," : "") << "\"" << key << "\":{";
            section = true;
        };
        bool anySlot = false;
        // Slots can be present in the map without any keys; checking first avoids an empty "slots"
        // section.
        for (const auto& [slot, keys] : an.slots)
            if (!keys.attachment.empty() || !keys.color.empty()) anySlot = true;
        if (anySlot) {
            open("slots");
            bool first = true;
            for (const auto& [slot, keys] : an.slots) {
                if (keys.attachment.empty() && keys.color.empty()) continue;
                j << (first ? "" : ",") << quote(slot) << ":{";
                first = false;
                bool inner = false;
                if (!keys.attachment.empty()) {
                    j << "\"attachment\":[";
                    for (size_t k = 0; k < keys.attachment.size(); ++k) {
                        const AttachmentKey& key = keys.attachment[k];
                        j << (k ? "," : "") << "{\"time\":" << num(key.time) << ",\"name\":";
                        // A null name hides the slot's attachment from that time on, which is how
                        // an empty key name is written.
                        j << (key.name.empty() ? std::string("null") : quote(key.name)) << "}";
                    }
                    j << "]";
                    inner = true;
                }
                if (!keys.color.empty()) {
                    j << (inner ? "," : "") << "\"color\":[";
                    for (size_t k = 0; k < keys.color.size(); ++k)
                        j << (k ? "," : "") << "{\"time\":" << num(keys.color[k].time)
                          << ",\"color\":" << quote(keys.color[k].color) << "}";
                    j << "]";
                }
                j << "}";
            }
            j << "}";
        }
        // The root bone carries the end key that fixes the duration.
        std::map<std::string, BoneKeys> bones = an.bones;
        // The first bone in the list is taken as the root, so the skeleton's bones must start with
        // it. Indexing the map creates its entry when the animation does not move it.
        BoneKeys& root = bones[s.bones.empty() ? std::string("root") : s.bones.front().name];
        if (root.translate.empty()) root.translate.push_back(PairKey{0, 0, 0});
        const float last = root.translate.back().time;
        // Repeating the last position holds the root still up to the end. With a duration of 2 and
        // a last key at 1.5 of (10,0), a key at 2 with (10,0) is added; an unmoved root gets zero
        // keys at 0 and 2. back() is the latest time only if the keys are in time order.
        if (last < an.duration) root.translate.push_back(PairKey{an.duration, root.translate.back().x,
                                                                 root.translate.back().y});
        open("bones");
        bool firstBone = true;
        // Bones follow the skeleton's order, not the map's, and keys for a bone the skeleton lacks
        // are dropped.
        for (const Bone& b : s.bones) {
            auto it = bones.find(b.name);
            if (it == bones.end()) continue;
            const BoneKeys& keys = it->second;
            if (keys.rotate.empty() && keys.translate.empty() && keys.scale.empty()) continue;
            j << (firstBone ? "" : ",") << quote(b.name) << ":{";
            firstBone = false;
            bool inner = false;
            if (!keys.rotate.empty()) {
                j << "\"rotate\":[";
                for (size_t k = 0; k < keys.rotate.size(); ++k) {
                    j << (k ? "," : "") << "{\"time\":" << num(keys.rotate[k].time)
                      << ",\"angle\":" << num(keys.rotate[k].angle);
                    writeCurveKey(j, keys.rotate[k].stepped);
                    j << "}";
                }
                j << "]";
                inner = true;
            }
            // Translate and scale keys have the same shape, so one loop writes both, translate
            // first.
            for (int t = 0; t < 2; ++t) {
                const std::vector<PairKey>& list = t == 0 ? keys.translate : keys.scale;
                if (list.empty()) continue;
                j << (inner ? "," : "") << (t == 0 ? "\"translate\":[" : "\"scale\":[");
                for (size_t k = 0; k < list.size(); ++k) {
                    j << (k ? "," : "") << "{\"time\":" << num(list[k].time) << ",\"x\":" << num(list[k].x)
                      << ",\"y\":" << num(list[k].y);
                    writeCurveKey(j, list[k].stepped);
                    j << "}";
                }
                j << "]";
                inner = true;
            }
            j << "}";
        }
        j << "}";
        if (!an.events.empty()) {
            // The comma needs no check, since the "bones" section has been written before this in
            // every animation.
            j << ",\"events\":[";
            for (size_t k = 0; k < an.events.size(); ++k) {
                j << (k ? "," : "") << "{\"time\":" << num(an.events[k].time) << ",\"name\":" << quote(an.events[k].name);
                // The key's own text is written only when it has some.
                if (!an.events[k].text.empty()) j << ",\"string\":" << quote(an.events[k].text);
                j << "}";
            }
            j << "]";
        }
        j << "}";
    }
    j << "}}\n";
    out.json = j.str();
    return out;
}

} // namespace assetgen::skel
