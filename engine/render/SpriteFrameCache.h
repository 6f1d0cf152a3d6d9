#pragma once
// The process's sprite frames by name, filled from texture-packer property
// lists.
//
// A packer plist has a "frames" dict (frame name -> frame dict) and an
// optional "metadata" dict with "format" (0 when absent) and
// "textureFileName". The frame keys by format:
//   0     x, y, width, height, offsetX, offsetY, originalWidth, originalHeight
//         (original sizes may be written negative; their magnitude counts)
//   1, 2  frame "{{x,y},{w,h}}", offset "{x,y}", sourceSize "{w,h}",
//         rotated (format 2), sourceColorRect (the trimmed part in the
//         original, y down: gives the offset when "offset" is missing)
//   3     textureRect "{{x,y},{w,h}}" (its origin), spriteSize "{w,h}",
//         spriteOffset, spriteSourceSize, textureRotated, aliases (an array
//         of other names for the frame)
// A missing original size is the frame's own size.
//
// The texture: the metadata's textureFileName, taken relative to the plist's
// folder; without one, the plist's path with its extension replaced by
// ".png". It is loaded through the texture cache when the file is added;
// when it cannot be loaded the frames are still registered with the file
// name (and a log line), and each frame tries again when a sprite asks for
// its texture.
//
// A name that is already registered keeps its frame: adding another file
// with the same frame name does not replace it (the first one wins).
// Main thread only.
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Map.h"
#include "engine/base/Value.h"
#include "engine/math/Math.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Adds every frame of the plist. False (and a log line) when the file is
    // missing, is not a plist dict, has no "frames" dict or an unknown format.
    // A file already added is not read again (true).
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the texture named (a path of its own, not relative to the plist).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    // The same with a texture already made.
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Frames from plist text held in memory, on `texture`.
    bool addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Registers (retains) a frame under a name, replacing an older one.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // The frame of a name or of an alias; null when unknown.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return getSpriteFrameByName(name) != nullptr; }
    size_t getSpriteFrameCount() const { return _frames.size(); }
    // The frame names registered from a plist ("" when it was not added).
    std::vector<std::string> getSpriteFrameNamesFromFile(const std::string& plist) const;

    // Removes one frame (a name or an alias); a plist that had it counts as
    // not loaded any more, so adding it again restores the frame.
    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames registered from a plist.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromFileContent(const std::string& plistContent);
    // Removes the frames that show `texture`.
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Removes the frames nothing but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache() = default;
    std::string fullPathOf(const std::string& plist) const;
    // Finds and reads a sprite-frame file and hands it to add (with its full
    // path); true without reading when its frames are all cached already.
    [[nodiscard]] bool readFrameFile(const std::string& plist,
                       const std::function<bool(const std::string& fullPath, const ValueMap& dict)>& add);
    // texture: a texture object, or null with a texture file name.
    bool addFrames(const ValueMap& dict, const std::string& sourceKey, Texture2D* texture,
                   const std::string& textureFile, const char* sourceName);
    void eraseName(const std::string& name);
    void forgetFileOf(const std::string& name);

    Map<std::string, SpriteFrame*> _frames;
    std::unordered_map<std::string, std::string> _aliases;  // alias -> frame name
    struct FileEntry {
        std::vector<std::string> names;
        bool complete = false;
    };
    std::unordered_map<std::string, FileEntry> _files;  // full plist path (or content key) -> frames
};

namespace spriteframes {
// Number parsing of packer texts: "{x,y}", "{w,h}", "{{x,y},{w,h}}" (spaces
// allowed). False when the text does not hold the expected count of numbers.
[[nodiscard]] bool parseVec2(const std::string& text, Vec2* out);
[[nodiscard]] bool parseSize(const std::string& text, Size* out);
[[nodiscard]] bool parseRect(const std::string& text, Rect* out);
} // namespace spriteframes

} // namespace eng
