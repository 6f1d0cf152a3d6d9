#include "layout/YKLayerJson2x.h"

#include <string>
#include <string_view>
#include <vector>

#include "layout/YKLayerJsonPreload.h"
#include "nodes/YKUtils.h"

namespace {
// The "Path" text of the file object under key; empty when absent.
std::string pathOf(eng::JsonValue node, const char* key) { return node[key].getString("Path", ""); }
} // namespace

JsonNodeType YKLayerJson2x::getJsonNodeType(eng::JsonValue node) {
    static constexpr struct {
        const char* name;
        JsonNodeType type;
    } kKinds[] = {
        {"PanelObjectData", kJsonNodeTypeLayer},
        {"LayerObjectData", kJsonNodeTypeLayer},
        {"SingleNodeObjectData", kJsonNodeTypeLayer},
        {"SpriteObjectData", kJsonNodeTypeSprite},
        {"QMSpriteObjectData", kJsonNodeTypeSprite},
        {"ButtonObjectData", kJsonNodeTypeButton},
        {"TextObjectData", kJsonNodeTypeLabel},
        {"QMSpineObjectData", kJsonNodeTypeSkeleton},
        {"TextBMFontObjectData", kJsonNodeTypeBMFont},
        {"ScrollViewObjectData", kJsonNodeTypeScrollView},
        {"ListViewObjectData", kJsonNodeTypeListView},
        {"PageViewObjectData", kJsonNodeTypePageView},
        {"ImageViewObjectData", kJsonNodeTypeImageView},
        {"ParticleObjectData", kJsonNodeTypeParticle},
        {"ProjectNodeObjectData", kJsonNodeTypeLayerJson},
        {"GameMapObjectData", kJsonNodeTypeTileMap},
    };
    const std::string_view name = node["ctype"].asStringView();
    for (const auto& k : kKinds)
        if (name == k.name) return k.type;
    return kJsonNodeTypeNone;
}

YKLayerJson2x::NodeMaking YKLayerJson2x::nodeMakingOf(eng::JsonValue node, JsonNodeType kind) {
    switch (kind) {
    case kJsonNodeTypeSprite:
    case kJsonNodeTypeImageView:
    case kJsonNodeTypeButton:
    case kJsonNodeTypeSkeleton:
        if (Json_getBool(node, "EditorOnly", false)) return NodeMaking::Skipped;
        if (Json_getBool(node, "LayoutOnly", false)) return NodeMaking::PlainNode;
        return NodeMaking::Itself;
    default: return NodeMaking::Itself;
    }
}

std::vector<std::string> YKLayerJson2x::pictureFilesOf(eng::JsonValue node, JsonNodeType kind) {
    std::vector<std::string> files;
    const auto add = [&](const char* key) {
        std::string path = pathOf(node, key);
        if (!path.empty()) files.push_back(std::move(path));
    };
    switch (kind) {
    case kJsonNodeTypeLayer:
    case kJsonNodeTypeScrollView:
    case kJsonNodeTypeListView:
    case kJsonNodeTypePageView:
    case kJsonNodeTypeSprite:
    case kJsonNodeTypeImageView: add("FileData"); break;
    case kJsonNodeTypeButton:
        // A button is read as a sprite first, so its "FileData" is loaded too.
        for (const char* key : {"FileData", "NormalFileData", "PressedFileData", "DisabledFileData"}) add(key);
        break;
    case kJsonNodeTypeBMFont: {
        std::string picture = pathOf(node, "LabelBMFontFile_CNB");
        if (!picture.empty()) {
            YKUtils::replace(picture, ".fnt", ".png");
            files.push_back(std::move(picture));
        }
        break;
    }
    default: break;
    }
    return files;
}

std::string YKLayerJson2x::textureFrameFile(eng::JsonValue textureFile) {
    return textureFile.getString(textureFile.getString("Type", "") == "Normal" ? "Path" : "Plist", "");
}

void YKLayerJson2x::parseJsonPreloadRoot(PreloadJsonResourceInfo& info, eng::JsonValue root) {
    const eng::JsonValue content = root["Content"]["Content"];
    preloadNode(content["ObjectData"], info, false, true);
    parseJsonPreloadNodeAnimations(content["Animation"]["Timelines"], info);
}

void YKLayerJson2x::parseJsonPreloadNode(eng::JsonValue node, PreloadJsonResourceInfo& info, bool skipImages) {
    preloadNode(node, info, skipImages, false);
}

// The scan follows the reader: a node the reader skips is skipped with its
// subtree; a node the reader replaces by a plain node ("LayoutOnly") gives
// none of its own files, but its children are built, so they are scanned.
// The scan opens none of the files it names, so it stops short of the reader
// in three places: a bitmap font's page is taken to be its ".fnt" as ".png"
// (the reader loads the pages the font file lists), and the pictures a
// particle file or a tile map's tilesets name are left to those nodes.
void YKLayerJson2x::preloadNode(eng::JsonValue node, PreloadJsonResourceInfo& info, bool skipImages, bool root) {
    if (!node.isObject()) return;
    const JsonNodeType kind = getJsonNodeType(node);
    const NodeMaking making = nodeMakingOf(node, kind);
    // The root is never skipped: its options go onto the layout layer itself.
    if (making == NodeMaking::Skipped && !root) return;
    // Only a layer's options load files onto the layout layer; a sprite's,
    // image view's or button's find no picture to set there.
    const bool rootWithoutPicture = root && (kind == kJsonNodeTypeSprite || kind == kJsonNodeTypeImageView ||
                                             kind == kJsonNodeTypeButton);
    if (making == NodeMaking::Itself && !rootWithoutPicture) {
        if (!skipImages)
            for (const std::string& picture : pictureFilesOf(node, kind))
                YKLayerJsonPreload::addTextureIfExists(info, picture);
        if (kind == kJsonNodeTypeSkeleton) {
            const std::string json = pathOf(node, "JsonFile");
            if (!json.empty()) {
                std::string atlas = json;
                YKUtils::replace(atlas, ".json", ".atlas");
                YKLayerJsonPreload::addSkeleton(info, json, atlas);
            }
        } else if (kind == kJsonNodeTypeLayerJson) {
            const std::string layout = pathOf(node, "FileData");
            if (!layout.empty()) info.layoutFiles.insert(layout);
        }
    }
    for (eng::JsonValue child : arrayElements(node["Children"])) preloadNode(child, info, skipImages, false);
}

void YKLayerJson2x::parseJsonPreloadNodeFilePath(eng::JsonValue node, const char* key, PreloadJsonResourceInfo& info,
                                                 bool skipImages) {
    if (skipImages) return;
    YKLayerJsonPreload::addTextureIfExists(info, pathOf(node, key));
}

void YKLayerJson2x::parseJsonPreloadNodeAnimations(eng::JsonValue timelines, PreloadJsonResourceInfo& info) {
    for (eng::JsonValue timeline : arrayElements(timelines)) {
        if (timeline["Property"].asStringView() != "FileData") continue;
        for (eng::JsonValue frame : arrayElements(timeline["Frames"]))
            YKLayerJsonPreload::addTextureIfExists(info, textureFrameFile(frame["TextureFile"]));
    }
}
