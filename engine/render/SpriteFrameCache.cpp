/*
 * Turns packer plists into named sprite frames and remembers which source supplied which name.
 * Adding a file goes through readFrameFile, which resolves the path and skips a file that is
 * already complete, then through addFrames, which checks the format, has parseFrame normalise the
 * entries not yet registered, and stores the results. _frames, _aliases and _files have to stay in
 * step: erasing a frame drops its aliases, and removing frames singly, by texture or as unused
 * also marks their files incomplete, so that a later add reads them again.
 */
#include "engine/render/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/base/Log.h"
#include "engine/data/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {
namespace spriteframes {
namespace {

// Reads up to `max` numbers out of a packer text; any character that cannot
// start a number is a separator. Returns the count read, or -1 when more
// numbers than `max` are present.
int readNumbers(const std::string& text, float* out, int max) {
    int n = 0;
    const char* p = text.c_str();
    while (*p) {
        char c = *p;
        // Braces, commas, spaces and letters fall through as separators, so "{{2,3},{40,50}}"
        // yields 2, 3, 40, 50.
        bool starts = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
        if (!starts) {
            ++p;
            continue;
        }
        char* end = nullptr;
        float v = std::strtof(p, &end);
        // A lone sign or dot passes the test above but is no number; strtof then leaves end at p,
        // and without this step the loop would never advance.
        if (end == p) {
            ++p;
            continue;
        }
        // Checked only once a further number has really been parsed, so trailing braces or spaces
        // after the last one do no harm.
        if (n >= max) return -1;
        // Text such as "1e99" overflows to infinity; it is stored as 0 so that no infinite or NaN
        // value reaches a rectangle, and it still counts as a number read.
        out[n++] = std::isfinite(v) ? v : 0.f;
        p = end;
    }
    return n;
}

} // namespace

bool parseVec2(const std::string& text, Vec2* out) {
    float v[2];
    // Exactly two numbers are required: one gives 1 and three give -1, and both fail with *out
    // untouched. parseSize and parseRect work the same way.
    if (readNumbers(text, v, 2) != 2) return false;
    *out = Vec2(v[0], v[1]);
    return true;
}

bool parseSize(const std::string& text, Size* out) {
    float v[2];
    if (readNumbers(text, v, 2) != 2) return false;
    *out = Size(v[0], v[1]);
    return true;
}

bool parseRect(const std::string& text, Rect* out) {
    float v[4];
    if (readNumbers(text, v, 4) != 4) return false;
    *out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

} // namespace spriteframes

namespace {

SpriteFrameCache* g_instance = nullptr;

const Value* find(const ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

// A missing key reads as 0, which is why format 0 frames have no "unreadable" case.
float numberOf(const ValueMap& m, const char* key) {
    const Value* v = find(m, key);
    return v ? v->asFloat() : 0.f;
}

bool boolOf(const ValueMap& m, const char* key) {
    const Value* v = find(m, key);
    return v && v->asBool();
}

std::string textOf(const ValueMap& m, const char* key) {
    const Value* v = find(m, key);
    return v ? v->asString() : std::string();
}

// The path with its extension (after the last '.' of the last component)
// replaced by `ext`.
std::string replaceExtension(const std::string& path, const std::string& ext) {
    // A dot before the last slash belongs to a folder name: "ui/hero.plist" becomes "ui/hero.png",
    // while "ui.v2/hero" has no extension and becomes "ui.v2/hero.png".
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
}

// The common shape that all the formats are reduced to, so that addFrames need not know which one
// a frame came from.
struct ParsedFrame {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
    std::vector<std::string> aliases;
};

// Fills *out from one frame dict. False means that this frame is to be skipped; the caller carries
// on with the rest of the file.
bool parseFrame(int format, const std::string& name, const ValueMap& f, ParsedFrame* out, const char* source) {
    using namespace spriteframes;
    switch (format) {
        case 0: {
            out->rect = Rect(numberOf(f, "x"), numberOf(f, "y"), numberOf(f, "width"), numberOf(f, "height"));
            out->offset = Vec2(numberOf(f, "offsetX"), numberOf(f, "offsetY"));
            out->original = Size(std::fabs(numberOf(f, "originalWidth")), std::fabs(numberOf(f, "originalHeight")));
            break;
        }
        case 1:
        case 2: {
            if (!parseRect(textOf(f, "frame"), &out->rect)) {
                logPrint(LOG_WARN, "SpriteFrameCache", "%s: frame %s has no readable \"frame\"", source, name.c_str());
                return false;
            }
            if (format == 2) out->rotated = boolOf(f, "rotated");
            // Read before the offset, because the fallback below needs the original size. Zero
            // stands for "not given" and is replaced by the frame's own size at the end.
            if (!parseSize(textOf(f, "sourceSize"), &out->original)) out->original = Size::ZERO;
            if (!parseVec2(textOf(f, "offset"), &out->offset)) {
                // Without an offset, the trimmed part's place in the original
                // (y down) gives it.
                Rect color;
                out->offset = Vec2::ZERO;
                // Example: sourceSize {100,80} and sourceColorRect {{10,20},{40,30}} put the
                // part's centre at (30,35), so the offset is (30 - 50, 40 - 35) = (-20, 5). The y
                // term is subtracted the other way round because offsets have y up. Without an
                // original size there is no centre to measure from, and the offset stays zero.
                if (parseRect(textOf(f, "sourceColorRect"), &color) && out->original.width > 0)
                    out->offset = Vec2(color.getMidX() - out->original.width * 0.5f,
                                       out->original.height * 0.5f - color.getMidY());
            }
            break;
        }
        case 3: {
            Rect textureRect;
            Size spriteSize;
            if (!parseRect(textOf(f, "textureRect"), &textureRect)) {
                logPrint(LOG_WARN, "SpriteFrameCache", "%s: frame %s has no readable \"textureRect\"", source,
                         name.c_str());
                return false;
            }
            if (!parseSize(textOf(f, "spriteSize"), &spriteSize)) spriteSize = textureRect.size;
            // Only the origin comes from textureRect; its size is used just when spriteSize cannot
            // be read.
            out->rect = Rect(textureRect.origin, spriteSize);
            if (!parseVec2(textOf(f, "spriteOffset"), &out->offset)) out->offset = Vec2::ZERO;
            if (!parseSize(textOf(f, "spriteSourceSize"), &out->original)) out->original = Size::ZERO;
            out->rotated = boolOf(f, "textureRotated");
            if (const Value* a = find(f, "aliases")) {
                for (const Value& v : a->asValueVector()) {
                    std::string alias = v.asString();
                    if (!alias.empty()) out->aliases.push_back(alias);
                }
            }
            break;
        }
        default:
            return false;
    }
    // Tested after the switch so that it covers every format. Unlike the original size, a negative
    // frame size is not turned into its magnitude but rejects the frame.
    if (out->rect.size.width < 0 || out->rect.size.height < 0) {
        logPrint(LOG_WARN, "SpriteFrameCache", "%s: frame %s has a negative size", source, name.c_str());
        return false;
    }
    out->original.width = std::fabs(out->original.width);
    out->original.height = std::fabs(out->original.height);
    // Only when both sides are zero; an original size with a single zero side is kept as given.
    if (out->original.width == 0 && out->original.height == 0) out->original = out->rect.size;
    return true;
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_instance) g_instance = new SpriteFrameCache();
    return g_instance;
}

// Pointers obtained from getInstance earlier are invalid after this; the next getInstance call
// starts with an empty cache.
void SpriteFrameCache::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// The resolved path is the key into _files, so different spellings that resolve to the same path
// share one entry.
std::string SpriteFrameCache::fullPathOf(const std::string& plist) const {
    return FileUtils::getInstance()->fullPathForFilename(plist);
}

bool SpriteFrameCache::readFrameFile(
    const std::string& plist, const std::function<bool(const std::string& fullPath, const ValueMap& dict)>& add) {
    std::string full = fullPathOf(plist);
    if (full.empty()) {
        logPrint(LOG_WARN, "SpriteFrameCache", "sprite-frame file %s not found", plist.c_str());
        return false;
    }
    auto it = _files.find(full);
    // A complete file returns before add is called, so a texture given with a repeated add has no
    // effect. An entry that lost a frame is not complete and is read again.
    if (it != _files.end() && it->second.complete) return true;
    return add(full, FileUtils::getInstance()->getValueMapFromFile(full));
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return readFrameFile(plist, [&](const std::string& full, const ValueMap& dict) {
        std::string textureFile;
        if (const Value* meta = find(dict, "metadata")) {
            std::string name = textOf(meta->asValueMap(), "textureFileName");
            if (!name.empty()) textureFile = FileUtils::getInstance()->fullPathFromRelativeFile(name, full);
        }
        if (textureFile.empty()) textureFile = replaceExtension(full, ".png");
        Texture2D* texture = nullptr;
        if (!FileUtils::getInstance()->fullPathForFilename(textureFile).empty())
            texture = TextureCache::getInstance()->addImage(textureFile);
        // A dict without "frames" is rejected and logged by addFrames, so the texture warning is
        // left out for it.
        if (!texture && find(dict, "frames"))
            logPrint(LOG_WARN, "SpriteFrameCache", "%s: texture %s cannot be loaded now; frames keep its name",
                     plist.c_str(), textureFile.c_str());
        return addFrames(dict, full, texture, textureFile, plist.c_str());
    });
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    if (textureFileName.empty()) return addSpriteFramesWithFile(plist);
    return readFrameFile(plist, [&](const std::string& full, const ValueMap& dict) {
        Texture2D* texture = nullptr;
        if (FileUtils::getInstance()->isFileExist(textureFileName))
            texture = TextureCache::getInstance()->addImage(textureFileName);
        if (!texture)
            logPrint(LOG_WARN, "SpriteFrameCache", "%s: texture %s cannot be loaded now; frames keep its name",
                     plist.c_str(), textureFileName.c_str());
        return addFrames(dict, full, texture, textureFileName, plist.c_str());
    });
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) return addSpriteFramesWithFile(plist);
    return readFrameFile(plist, [&](const std::string& full, const ValueMap& dict) {
        return addFrames(dict, full, texture, texture->getPath(), plist.c_str());
    });
}

bool SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture) {
    if (!texture) {
        logPrint(LOG_WARN, "SpriteFrameCache", "sprite frames from memory need a texture");
        return false;
    }
    // Text in memory has no path, so its hash serves as the key. removeSpriteFramesFromFileContent
    // builds the key the same way, and the two must stay identical.
    std::string key = "content:" + std::to_string(std::hash<std::string>()(plistContent));
    auto it = _files.find(key);
    if (it != _files.end() && it->second.complete) return true;
    ValueMap dict = plist::parseDict(plistContent, "sprite-frame text");
    return addFrames(dict, key, texture, texture->getPath(), "sprite-frame text");
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string full = fullPathOf(plist);
    if (full.empty()) return false;
    auto it = _files.find(full);
    return it != _files.end() && it->second.complete;
}

bool SpriteFrameCache::addFrames(const ValueMap& dict, const std::string& sourceKey, Texture2D* texture,
                                 const std::string& textureFile, const char* sourceName) {
    const Value* framesValue = find(dict, "frames");
    if (!framesValue || framesValue->getType() != Value::Type::MAP) {
        logPrint(LOG_WARN, "SpriteFrameCache", "%s is not a sprite-frame file (no \"frames\" dict)", sourceName);
        return false;
    }
    int format = 0;
    if (const Value* meta = find(dict, "metadata")) {
        if (const Value* f = find(meta->asValueMap(), "format")) format = f->asInt();
    }
    if (format < 0 || format > 3) {
        logPrint(LOG_WARN, "SpriteFrameCache", "%s: sprite-frame format %d is not supported", sourceName, format);
        return false;
    }
    // Created only after the checks above, so a rejected file leaves no entry behind. For a file
    // that is being read again this is the existing entry, with its names.
    FileEntry& entry = _files[sourceKey];
    // Keeps names free of duplicates on a second read. If a file listed a and b and b was removed,
    // names still holds both; b is registered again but not appended again.
    std::unordered_set<std::string> listed(entry.names.begin(), entry.names.end());
    for (const auto& kv : framesValue->asValueMap()) {
        const std::string& name = kv.first;
        if (kv.second.getType() != Value::Type::MAP) {
            logPrint(LOG_WARN, "SpriteFrameCache", "%s: frame %s is not a dict", sourceName, name.c_str());
            continue;
        }
        // The whole entry is passed over, so its aliases are not registered and the name is not
        // listed under this file.
        if (_frames.contains(name)) continue;  // the first registration wins
        ParsedFrame pf;
        if (!parseFrame(format, name, kv.second.asValueMap(), &pf, sourceName)) continue;
        SpriteFrame* frame = texture
                                 ? SpriteFrame::createWithTexture(texture, pf.rect, pf.rotated, pf.offset, pf.original)
                                 : SpriteFrame::create(textureFile, pf.rect, pf.rotated, pf.offset, pf.original);
        if (!frame) continue;
        _frames.insert(name, frame);
        if (listed.insert(name).second) entry.names.push_back(name);
        for (const std::string& alias : pf.aliases) {
            auto a = _aliases.find(alias);
            // Meeting the same alias for the same frame again is fine; only a claim by a different
            // frame is refused, and the frame itself stays registered.
            if (a != _aliases.end() && a->second != name) {
                logPrint(LOG_WARN, "SpriteFrameCache", "%s: alias %s is already taken by frame %s", sourceName,
                         alias.c_str(), a->second.c_str());
                continue;
            }
            _aliases[alias] = name;
        }
    }
    // Set even when single frames were skipped as unreadable, so such a file is not parsed again
    // on every add.
    entry.complete = true;
    return true;
}

// Replaces an existing frame, unlike addFrames, and leaves _files alone. If a plist already lists
// the name, removing that plist removes the replacement too.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    _frames.insert(name, frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    // Real names come before aliases, so a frame registered under a name that is also an alias
    // hides the aliased one.
    SpriteFrame* f = _frames.at(name);
    if (f) return f;
    auto a = _aliases.find(name);
    return a == _aliases.end() ? nullptr : _frames.at(a->second);
}

std::vector<std::string> SpriteFrameCache::getSpriteFrameNamesFromFile(const std::string& plist) const {
    std::string full = fullPathOf(plist);
    // When the path no longer resolves, the text is tried as the key itself, so a caller holding
    // the full path can still reach the entry.
    auto it = _files.find(full.empty() ? plist : full);
    if (it == _files.end()) return {};
    std::vector<std::string> out;
    // names keeps entries whose frames were removed singly, so they are filtered out here.
    for (const std::string& n : it->second.names)
        if (_frames.contains(n)) out.push_back(n);
    return out;
}

// Only the flag is cleared; the names stay for the next read and for removal by file. All entries
// are searched because a name can be listed by two files, when it was removed after the first add
// and then supplied by the second.
void SpriteFrameCache::forgetFileOf(const std::string& name) {
    for (auto& kv : _files) {
        for (const std::string& n : kv.second.names) {
            if (n == name) {
                kv.second.complete = false;
                break;
            }
        }
    }
}

void SpriteFrameCache::eraseName(const std::string& name) {
    _frames.erase(name);
    // Aliases go with their frame, otherwise they would point at nothing and still block other
    // frames from taking them.
    for (auto it = _aliases.begin(); it != _aliases.end();) {
        if (it->second == name) it = _aliases.erase(it);
        else ++it;
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (name.empty()) return;
    // A copy, not a reference into _aliases: eraseName deletes that alias entry while it is still
    // comparing against the name.
    std::string real = name;
    auto a = _aliases.find(name);
    if (!_frames.contains(name) && a != _aliases.end()) real = a->second;
    if (!_frames.contains(real)) return;
    eraseName(real);
    forgetFileOf(real);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string full = fullPathOf(plist);
    auto it = _files.find(full.empty() ? plist : full);
    if (it == _files.end()) return;
    // The names live inside the entry, so the frames are erased before the entry is.
    for (const std::string& n : it->second.names) eraseName(n);
    _files.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& plistContent) {
    std::string key = "content:" + std::to_string(std::hash<std::string>()(plistContent));
    auto it = _files.find(key);
    if (it == _files.end()) return;
    for (const std::string& n : it->second.names) eraseName(n);
    _files.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    if (!texture) return;
    // Names are collected first because erasing from _frames while looping over it would upset the
    // iteration.
    std::vector<std::string> doomed;
    // peekTexture does not load, so a frame that only has a file name so far does not match and
    // stays.
    for (const auto& kv : _frames)
        if (kv.second->peekTexture() == texture) doomed.push_back(kv.first);
    for (const std::string& n : doomed) {
        eraseName(n);
        forgetFileOf(n);
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> doomed;
    // A count of 1 is the cache's own reference, so nobody else holds the frame.
    for (const auto& kv : _frames)
        if (kv.second->getReferenceCount() == 1) doomed.push_back(kv.first);
    for (const std::string& n : doomed) {
        eraseName(n);
        forgetFileOf(n);
    }
}

// _files is cleared as well; a file still marked complete would not be read again, and its frames
// could not come back.
void SpriteFrameCache::removeSpriteFrames() {
    _frames.clear();
    _aliases.clear();
    _files.clear();
}

} // namespace eng
