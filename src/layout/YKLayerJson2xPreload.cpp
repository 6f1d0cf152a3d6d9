#include "layout/YKLayerJson2x.h"

#include <string>
#include <string_view>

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

void YKLayerJson2x::parseJsonPreloadRoot(PreloadJsonResourceInfo& info, eng::JsonValue root) {
    const eng::JsonValue content = root["Content"]["Content"];
    parseJsonPreloadNode(content["ObjectData"], info, false);
    parseJsonPreloadNodeAnimations(content["Animation"]["Timelines"], info);
}

void YKLayerJson2x::parseJsonPreloadNode(eng::JsonValue node, PreloadJsonResourceInfo& info, bool skipImages) {
    if (!node.isObject()) return;
    const JsonNodeType kind = getJsonNodeType(node);
    if ((kind == kJsonNodeTypeSkeleton || kind == kJsonNodeTypeSprite) &&
        (Json_getBool(node, "EditorOnly", false) || Json_getBool(node, "LayoutOnly", false)))
        return;
    switch (kind) {
    case kJsonNodeTypeLayer:
    case kJsonNodeTypeSprite:
    case kJsonNodeTypeImageView: parseJsonPreloadNodeFilePath(node, "FileData", info, skipImages); break;
    case kJsonNodeTypeButton:
        for (const char* key : {"NormalFileData", "PressedFileData", "DisabledFileData"})
            parseJsonPreloadNodeFilePath(node, key, info, skipImages);
        break;
    case kJsonNodeTypeSkeleton: {
        const std::string json = pathOf(node, "JsonFile");
        if (!json.empty()) {
            std::string atlas = json;
            YKUtils::replace(atlas, ".json", ".atlas");
            YKLayerJsonPreload::addSkeleton(info, json, atlas);
        }
        break;
    }
    case kJsonNodeTypeBMFont: {
        std::string picture = pathOf(node, "LabelBMFontFile_CNB");
        if (!picture.empty()) {
            YKUtils::replace(picture, ".fnt", ".png");
            YKLayerJsonPreload::addTextureIfExists(info, picture);
        }
        break;
    }
    case kJsonNodeTypeLayerJson: {
        const std::string layout = pathOf(node, "FileData");
        if (!layout.empty()) info.layoutFiles.insert(layout);
        break;
    }
    default: break;
    }
    for (eng::JsonValue child : arrayElements(node["Children"])) parseJsonPreloadNode(child, info, skipImages);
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
            YKLayerJsonPreload::addTextureIfExists(info, pathOf(frame, "TextureFile"));
    }
}
