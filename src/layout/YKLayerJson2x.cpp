/*
 * Builds a node tree from a parsed layout document and plays the timeline stored with it. Reading
 * goes top down: the outermost object's options go onto the layer itself, then each child is made,
 * given its options, registered by name and filled with its own children before it is added to its
 * parent. The timeline is made once the tree stands and is kept as a template; the play methods
 * run clones of it, so it must have been read before they can return anything but null. Nested
 * layouts are read by the same code, linked to their parent during reading so that cycles, depth
 * and total number can be limited.
 */
#include "layout/YKLayerJson2x.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/LayerColor.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "layout/YKActionTimeline.h"
#include "nodes/YKButton.h"
#include "nodes/YKScrollLayer.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "nodes/YKSpriteImageView.h"

namespace {
constexpr const char* kTag = "YKLayerJson2x";
// Font and outline sizes a label is given at most (a file's number past them is not used).
constexpr int kMaxFontSize = 1024;
constexpr int kMaxOutlineSize = 64;

// Clamps before the cast, since a plain cast would wrap: 300 gives 255 here, not 44, and -5 gives
// 0.
uint8_t byteOf(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The kinds that readJsonNodeOptionsScrollLayer makes; readJsonNode uses this to know which
// children need a layout pass over their items.
bool isScrollKind(JsonNodeType k) {
    return k == kJsonNodeTypeScrollView || k == kJsonNodeTypeListView || k == kJsonNodeTypePageView;
}

// `path` with its first ".json" made ".atlas" (unchanged without one).
std::string atlasFor(std::string path) {
    // The 5 is the length of ".json": "hero.json" becomes "hero.atlas". Just the first match is
    // replaced, wherever it stands in the path.
    const size_t at = path.find(".json");
    if (at != std::string::npos) path.replace(at, 5, ".atlas");
    return path;
}

// Falls back to the name as given when the lookup finds nothing, so mayNest can still compare two
// unresolved names as text.
std::string fullPathOf(const std::string& file) {
    const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(file);
    return full.empty() ? file : full;
}
} // namespace

// --- construction and reading -------------------------------------------------------------------

YKLayerJson2x::YKLayerJson2x() = default;

// Gives back the reference taken by retain in initFromJson; the pointer is null when no timeline
// was made.
YKLayerJson2x::~YKLayerJson2x() {
    if (actionTimeline) actionTimeline->release();
}

YKLayerJson2x* YKLayerJson2x::create(const char* file) {
    auto* layer = new YKLayerJson2x();
    if (!layer->initFromJsonFile(file)) {
        // A plain delete is right here because the layer has not been handed to the autorelease
        // pool yet; after autorelease the pool would release it a second time.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool YKLayerJson2x::initFromJsonFile(const char* file) {
    std::unique_ptr<eng::JsonDocument> doc = readJsonFromFile(file);
    if (!doc) return false;
    return initFromJson(doc->root(), file);
}

// Can be called again on the same layer: the timeline of the earlier read is released and nulled
// before the new content is looked at. A document without Content/Content therefore leaves no
// timeline behind, and the play methods return null.
bool YKLayerJson2x::initFromJson(eng::JsonValue root, const char* file) {
    if (!YKLayer::init()) return false;
    YKLayerJson::initFromJson(root, file);
    if (actionTimeline) {
        actionTimeline->release();
        actionTimeline = nullptr;
    }
    const eng::JsonValue content = root["Content"]["Content"];
    if (!content.isObject()) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "layout %s has no Content/Content", file ? file : "(null)");
        return false;
    }
    // Passing this as the node makes the layer the root of the tree. readJsonNodeOptions
    // recognises it and neither replaces it nor registers it as its own sub node.
    readJsonNode(content["ObjectData"], this);
    actionTimeline = YKActionTimeline::createActionTimeline(content);
    if (actionTimeline) {
        // Clones get this same tag in startClone and playAnimationRelative, and stopAllAnimation
        // finds running ones by it. The retain below keeps the template alive although it is not
        // run as an action itself.
        actionTimeline->setTag(YKActionTimeline::kLayoutTimelineTag);
        actionTimeline->retain();
        // Binds the tracks to the nodes just read and shows frame 0.
        actionTimeline->gotoFrame(this, 0);
    }
    return true;
}

eng::Node* YKLayerJson2x::createJsonNodeByType(const char* name, JsonNodeType type, const char* file1,
                                               const char* file2, bool horizontal) {
    eng::Node* node = nullptr;
    // Handles the kinds that this format makes differently and leaves the rest to the base class.
    // Particles and tile maps need a file: with a null or empty file1 the result is null and the
    // caller drops the node.
    switch (type) {
    case kJsonNodeTypeImageView: node = YKSpriteImageView::create(); break;
    case kJsonNodeTypeParticle:
        if (file1 && *file1) node = eng::ParticleSystemQuad::create(file1);
        break;
    case kJsonNodeTypeLayerJson: {
        // Makes an empty layout with the plain layer init. Its content is read later by
        // readJsonNodeOptionsLayerJson, once the file name is known and mayNest has agreed.
        auto* nested = new YKLayerJson2x();
        if (nested->YKLayer::init()) {
            nested->autorelease();
            node = nested;
        } else {
            delete nested;
        }
        break;
    }
    case kJsonNodeTypeTileMap:
        if (file1 && *file1) node = eng::TMXTiledMap::create(file1);
        break;
    default: node = YKLayerJson::createJsonNodeByType(name, type, file1, file2, horizontal); break;
    }
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// --- the tree walk ------------------------------------------------------------------------------------

eng::Node* YKLayerJson2x::createAndReadJsonNode(eng::JsonValue nodeObject, JsonNodeType* kindOut) {
    // Makes one child with everything below it. Null means that the object and its whole subtree
    // are left out; readJsonNode then goes on with the next sibling.
    const JsonNodeType kind = getJsonNodeType(nodeObject);
    if (kindOut) *kindOut = kind;
    if (kind == kJsonNodeTypeNone) return nullptr;
    const char* name = nodeObject.getCString("Name", "");
    eng::Node* node = nullptr;
    // These kinds can be made before their options are known. The others need a file or a scroll
    // direction at creation, so node stays null here and the kind's options reader makes it.
    switch (kind) {
    case kJsonNodeTypeLayer:
    case kJsonNodeTypeSprite:
    case kJsonNodeTypeButton:
    case kJsonNodeTypeLabel:
    case kJsonNodeTypeBMFont:
    case kJsonNodeTypeImageView:
    case kJsonNodeTypeLayerJson:
        node = createJsonNodeByType(name, kind, nullptr, nullptr, false);
        if (!node) return nullptr;
        break;
    default: break;  // made by their readers
    }
    node = readJsonNode(nodeObject, node);
    if (!node) return nullptr;
    // Runs after the node's options and children have been read, but before the node is added to
    // its parent.
    readJsonNodeCompleted(name, node);
    return node;
}

eng::Node* YKLayerJson2x::readJsonNode(eng::JsonValue nodeObject, eng::Node* node) {
    JsonNodeType kind = kJsonNodeTypeNone;
    // The returned node may differ from the one passed in: a plain node can take its place, or
    // null can drop it. The children below must go onto the returned one.
    node = readJsonNodeOptions(nodeObject, node, &kind);
    if (!node) return nullptr;
    // Children get z 10, 20, 30 in file order. One that yields no node uses up no step: if the
    // second of three is skipped, the others get 10 and 20.
    int z = 10;
    for (eng::JsonValue entry : arrayElements(nodeObject["Children"])) {
        JsonNodeType childKind = kJsonNodeTypeNone;
        eng::Node* child = createAndReadJsonNode(entry, &childKind);
        if (!child) continue;
        node->addChild(child, z);
        // Saved after the child's options are set and it has its parent, so the saved state is the
        // one the layout describes.
        if (YKBase* b = YKBase::convertToYKBase(child)) b->saveCurrentProperties();
        z += 10;
        // The strip's items were added while createAndReadJsonNode read it, so they can be laid
        // out now. Doing this when the strip was created would find no items.
        if (isScrollKind(childKind)) {
            if (auto* strip = dynamic_cast<YKScrollLayer*>(child)) strip->initWithSubNodes(strip->isClipAreaEnabled());
        }
    }
    // Needs all items in place. It runs at the end of the list's own read, so before the parent's
    // loop calls initWithSubNodes on the list.
    if (kind == kJsonNodeTypeListView) shiftListViewItems(node);
    return node;
}

// Picks the reader for the kind, then applies the options that all kinds share. The kind's reader
// comes first because it may create or replace the node and set its size, which the general
// options use for the touch rectangle.
eng::Node* YKLayerJson2x::readJsonNodeOptions(eng::JsonValue nodeObject, eng::Node* node, JsonNodeType* kindOut) {
    const JsonNodeType kind = getJsonNodeType(nodeObject);
    if (kindOut) *kindOut = kind;
    if (kind == kJsonNodeTypeNone) return node;  // only the root gets here
    const char* name = nodeObject.getCString("Name", "");
    eng::Node* made = nullptr;
    switch (kind) {
    case kJsonNodeTypeLayer: made = readJsonNodeOptionsLayer(nodeObject, node); break;
    case kJsonNodeTypeSprite: made = readJsonNodeOptionsSprite(nodeObject, node); break;
    case kJsonNodeTypeButton: made = readJsonNodeOptionsButton(nodeObject, node); break;
    case kJsonNodeTypeLabel: made = readJsonNodeOptionsLabel(nodeObject, node); break;
    case kJsonNodeTypeSkeleton: made = readJsonNodeOptionsSpine(nodeObject, name); break;
    case kJsonNodeTypeBMFont: made = readJsonNodeOptionsBMFont(nodeObject, node); break;
    case kJsonNodeTypeImageView: made = readJsonNodeOptionsImageView(nodeObject, node); break;
    case kJsonNodeTypeParticle: made = readJsonNodeOptionsParticle(nodeObject, name); break;
    case kJsonNodeTypeLayerJson: made = readJsonNodeOptionsLayerJson(nodeObject, node); break;
    case kJsonNodeTypeTileMap: made = readJsonNodeOptionsTMXTiledMap(nodeObject, name); break;
    case kJsonNodeTypeScrollView:
    case kJsonNodeTypeListView:
    case kJsonNodeTypePageView: made = readJsonNodeOptionsScrollLayer(nodeObject, name, kind); break;
    default: break;
    }
    // The root's options go onto the layer itself, whatever its kind's reader
    // would make of another node: the layer is neither replaced nor skipped.
    if (node == this) made = this;
    // Returning here also drops the children, because readJsonNode stops on null before it walks
    // them.
    if (!made) return nullptr;
    made->setName(name);
    readJsonNodeOptionsGeneral(nodeObject, made, kind);
    // Registers the node before its children are read, so a parent's name enters ahead of the
    // names below it.
    if (made != this) addSubNode(name, made);
    return made;
}

// --- options -------------------------------------------------------------------------------------------

void YKLayerJson2x::readJsonNodeOptionsGeneral(eng::JsonValue o, eng::Node* node, JsonNodeType kind) {
    node->setTag(o.getInt("Tag", -1));
    const eng::Vec2 anchor = parseJsonAnchorPoint(o["AnchorPoint"]);
    node->setAnchorPoint(anchor);
    // A layer with a non-zero anchor must have its position refer to that anchor. At (0, 0) the
    // anchor and the lower left corner are the same point, so the setting is left alone.
    if (kind == kJsonNodeTypeLayer && anchor != eng::Vec2(0, 0)) node->setIgnoreAnchorPointForPosition(false);
    node->setPosition(parseJsonPosition(o["Position"]));
    const eng::Vec2 scale = parseJsonScale(o["Scale"]);
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);
    // "Rotation" is set first and the two skews after it, absent or not, so a
    // lone "Rotation" (both skews absent) ends as skews 0 and the node is not
    // turned. That is how the game's layouts were made and shown: kept as it is.
    node->setRotation(twoDecimals(o.getFloat("Rotation", 0)));
    const float skewX = twoDecimals(o.getFloat("RotationSkewX", 0));
    float skewY = twoDecimals(o.getFloat("RotationSkewY", 0));
    // Skews less than 0.25 apart are made equal, so tiny differences in the file do not shear the
    // node: 30 and 30.1 become 30 and 30, while 10 and 10.25 stay as they are.
    if (skewX - skewY > -0.25f && skewX - skewY < 0.25f) skewY = skewX;
    node->setRotationSkewX(skewX);
    node->setRotationSkewY(skewY);
    // Labels use CColor as their text colour in readJsonNodeOptionsLabel, so it is not put on as a
    // node colour too.
    if (kind != kJsonNodeTypeLabel) node->setColor(parseJsonColor(o["CColor"]));
    node->setVisible(Json_getBool(o, "VisibleForFrame", true));
    node->setOpacity(byteOf(o.getInt("Alpha", 255)));
    YKBase* base = YKBase::convertToYKBase(node);
    if (base) base->setUserString(o.getString("UserData", ""));
    // The tag ties the node to its timeline tracks. YKBase nodes store it themselves; other nodes
    // have it attached through ActionTimeline.
    const int actionTag = o.getInt("ActionTag", 0);
    if (base) base->setAnimationActionTag(actionTag);
    else eng::ActionTimeline::setNodeActionTag(node, actionTag);
    // The presence of the key makes the node clickable; its text is not read here. The touch
    // rectangle is taken from the content size at this moment, so the size has to be set before.
    if (base && o.hasMember("CallBackName")) {
        base->setTouchSwallowsTouches(true);
        base->setClickAble(true);
        base->noClickMoveEffect();
        const eng::Size& size = node->getContentSize();
        base->setCustomizeTouchRect(eng::Rect(0, 0, size.width, size.height), true);
    }
}

// Also used by readJsonNodeOptionsScrollLayer for the size, clipping and background of a strip. A
// node that is not a YKLayer comes back unchanged.
eng::Node* YKLayerJson2x::readJsonNodeOptionsLayer(eng::JsonValue o, eng::Node* node) {
    auto* layer = dynamic_cast<YKLayer*>(node);
    if (!layer) return node;
    bool hasSize = false;
    const eng::Size size = parseJsonSize(o["Size"], &hasSize);
    if (hasSize) layer->setContentSize(size);
    // Without a "Size" the layer keeps the size it has, while the clip area and backgrounds are
    // built on a 0 by 0 box.
    const eng::Size box = hasSize ? size : eng::Size(0, 0);
    if (Json_getBool(o, "ClipAble", false)) layer->setClipArea(eng::Rect(0, 0, box.width, box.height), false);
    const eng::Vec2 middle(box.width / 2, box.height / 2);
    // Backgrounds go under the protected node, apart from the layout's children. They are centred
    // on the box: for 200 by 100, at (100, 50). The colour is added before the picture, both at z
    // 0, so a layer may have both.
    const auto addBackground = [&](eng::Node* bg) {
        bg->setPosition(middle);
        layer->getProtectedNode()->addChild(bg, 0, YKLayer::BACKGROUND_TAG);
    };
    const uint8_t alpha = byteOf(o.getInt("BackColorAlpha", 255));
    const int colourKind = o.getInt("ComboBoxIndex", 0);
    eng::LayerColor* colour = nullptr;
    if (colourKind == 1) {
        colour = eng::LayerColor::create(eng::Color4B(parseJsonColor(o["SingleColor"]), alpha), box.width, box.height);
    } else if (colourKind == 2) {
        // "ColorVector" has the keys ScaleX and ScaleY, hence the scale reader; when absent it
        // gives (1, 1). This create call takes no size, so the box is set afterwards.
        colour = eng::LayerGradient::create(eng::Color4B(parseJsonColor(o["FirstColor"]), alpha),
                                            eng::Color4B(parseJsonColor(o["EndColor"]), alpha),
                                            parseJsonScale(o["ColorVector"]));
        if (colour) colour->setContentSize(box);
    }
    if (colour) {
        // A colour layer would otherwise be placed by its corner; with the anchor in force, its
        // centre lands on the middle of the box.
        colour->setIgnoreAnchorPointForPosition(false);
        colour->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        addBackground(colour);
    }
    const std::string picture = parseJsonFilePath(o["FileData"]);
    if (!picture.empty()) {
        eng::Node* bg = nullptr;
        if (Json_getBool(o, "Scale9Enable", false)) {
            if (eng::Scale9Sprite* s = eng::Scale9Sprite::create(picture)) {
                s->setScale9Enabled(true);
                s->setContentSize(box);
                s->setCapInsets(eng::Rect(o.getFloat("Scale9OriginX", 0), o.getFloat("Scale9OriginY", 0),
                                          o.getFloat("Scale9Width", 0), o.getFloat("Scale9Height", 0)));
                bg = s;
            }
        } else {
            bg = eng::Sprite::create(picture);
        }
        if (bg) addBackground(bg);
    }
    return node;
}

// The innermost step of a chain: the button reader calls the image view reader, which calls this
// one. Each outer reader casts the result again, so a null or plain node from here passes through
// them without their own options.
eng::Node* YKLayerJson2x::readJsonNodeOptionsSprite(eng::JsonValue o, eng::Node* node) {
    // Image views and buttons come through here too.
    switch (nodeMakingOf(o, kJsonNodeTypeSprite)) {
    case NodeMaking::Skipped: return nullptr;
    // A plain node takes the sprite's place; it keeps the general options and the children.
    case NodeMaking::PlainNode: return eng::Node::create();
    case NodeMaking::Itself: break;
    }
    auto* sprite = dynamic_cast<YKSprite*>(node);
    if (!sprite) return node;
    const std::string picture = parseJsonFilePath(o["FileData"]);
    if (!picture.empty()) sprite->initWithFile(picture.c_str(), true);
    sprite->setFlippedX(Json_getBool(o, "FlipX", false));
    sprite->setFlippedY(Json_getBool(o, "FlipY", false));
    sprite->setBlendFunc(parseJsonBlendFunc(o["BlendFunc"]));
    return node;
}

eng::Node* YKLayerJson2x::readJsonNodeOptionsImageView(eng::JsonValue o, eng::Node* node) {
    eng::Node* made = readJsonNodeOptionsSprite(o, node);
    auto* view = dynamic_cast<YKSpriteImageView*>(made);
    if (!view) return made;
    bool hasSize = false;
    const eng::Size size = parseJsonSize(o["Size"], &hasSize);
    // Set after the sprite reader has loaded the picture, so the size from the file is the last
    // one applied. Without "Size" the view keeps what the picture gave it.
    if (hasSize) view->setContentSize(size);
    if (Json_getBool(o, "Scale9Enable", false)) {
        view->setCapInsets(eng::Rect(o.getFloat("Scale9OriginX", 0), o.getFloat("Scale9OriginY", 0),
                                     o.getFloat("Scale9Width", 0), o.getFloat("Scale9Height", 0)));
        view->setScale9Enabled(true);
    }
    return made;
}

eng::Node* YKLayerJson2x::readJsonNodeOptionsButton(eng::JsonValue o, eng::Node* node) {
    eng::Node* made = readJsonNodeOptionsImageView(o, node);
    auto* button = dynamic_cast<YKButton*>(made);
    if (!button) return made;
    // The normal picture is loaded on top of whatever "FileData" gave in the sprite reader, and
    // its name is stored for the button's normal state.
    const std::string normal = parseJsonFilePath(o["NormalFileData"]);
    if (!normal.empty()) {
        button->initWithFile(normal.c_str(), true);
        button->setNormalFileName(normal.c_str());
    }
    const std::string disabled = parseJsonFilePath(o["DisabledFileData"]);
    if (!disabled.empty()) button->setDisabledFileName(disabled.c_str());
    const std::string pressed = parseJsonFilePath(o["PressedFileData"]);
    if (!pressed.empty()) {
        button->setSelectedFileName(pressed.c_str());
        // A pressed picture of its own stands for the press effect.
        if (!normal.empty() && pressed != normal) button->noClickMoveEffect();
    }
    const std::string text = o.getString("ButtonText", "");
    const std::string font = parseJsonFilePath(o["FontResource"]);
    const eng::Color3B colour = parseJsonColor(o["TextColor"]);
    // Absent gives 14; 0 or a negative number gives 1, and 5000 gives kMaxFontSize, 1024.
    const float fontSize = float(std::clamp(o.getInt("FontSize", 14), 1, kMaxFontSize));
    if (!font.empty()) {
        button->setTitle(text.c_str(), font.c_str(), fontSize, colour);
    } else {
        button->setTitle(text.c_str());
        button->setTitleFontSize(fontSize);
        button->setTitleColor(colour);
    }
    button->setEnabled(Json_getBool(o, "DisplayState", true), true);
    return made;
}

eng::Node* YKLayerJson2x::readJsonNodeOptionsLabel(eng::JsonValue o, eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return node;
    bool hasSize = false;
    const eng::Size size = parseJsonSize(o["Size"], &hasSize);
    // Both are needed: the flag alone, or a size without the flag, leaves the label's dimensions
    // untouched.
    if (Json_getBool(o, "IsCustomSize", false) && hasSize) label->setDimensions(size.width, size.height);
    label->setHorizontalAlignment(parseJsonTextHAlignment(o["HorizontalAlignmentType"]));
    label->setVerticalAlignment(parseJsonTextVAlignment(o["VerticalAlignmentType"]));
    const float fontSize = float(std::clamp(o.getInt("FontSize", 14), 1, kMaxFontSize));
    const std::string font = parseJsonFilePath(o["FontResource"]);
    if (!font.empty()) {
        // Starts from the label's present config and changes the path and size, so its other
        // fields keep their values.
        eng::TTFConfig config = label->getTTFConfig();
        config.fontFilePath = font;
        config.fontSize = fontSize;
        if (!label->setTTFConfig(config)) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "label font %s cannot be loaded", font.c_str());
        } else if (Json_getBool(o, "OutlineEnabled", false)) {
            // The outline is tried just when the font file was loaded; with the system font or
            // after a failed load, "OutlineEnabled" has no effect.
            label->enableOutline(eng::Color4B(parseJsonColor(o["OutlineColor"]), 255),
                                 std::clamp(o.getInt("OutlineSize", 1), 1, kMaxOutlineSize));
        }
    } else {
        label->setSystemFontSize(fontSize);
    }
    if (Json_getBool(o, "ShadowEnabled", false)) {
        label->enableShadow(eng::Color4B(parseJsonColor(o["ShadowColor"]), 255),
                            eng::Size(float(o.getInt("ShadowOffsetX", 2)), float(o.getInt("ShadowOffsetY", -2))), 0);
    }
    label->setTextColor(eng::Color4B(parseJsonColor(o["CColor"]), 255));
    // An absent text leaves the label's string alone, while an empty text in the file is set as
    // such.
    if (const char* text = o.getCString("LabelText", nullptr)) label->setString(text);
    return node;
}

// Reads no colour of its own: this kind is not excluded in readJsonNodeOptionsGeneral, so CColor
// tints the node there. A font that fails to load is logged and the text is still set.
eng::Node* YKLayerJson2x::readJsonNodeOptionsBMFont(eng::JsonValue o, eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return node;
    const std::string font = parseJsonFilePath(o["LabelBMFontFile_CNB"]);
    if (!font.empty() && !label->setBMFontFilePath(font, eng::Vec2(0, 0)))
        eng::logPrint(eng::LOG_DEBUG, kTag, "bitmap font %s cannot be loaded", font.c_str());
    if (const char* text = o.getCString("LabelText", nullptr)) label->setString(text);
    return node;
}

eng::Node* YKLayerJson2x::readJsonNodeOptionsSpine(eng::JsonValue o, const char* name) {
    // Decided before the file name is looked at, so a skeleton replaced by a plain node needs no
    // "JsonFile".
    switch (nodeMakingOf(o, kJsonNodeTypeSkeleton)) {
    case NodeMaking::Skipped: return nullptr;
    case NodeMaking::PlainNode: return eng::Node::create();
    case NodeMaking::Itself: break;
    }
    const std::string json = parseJsonFilePath(o["JsonFile"]);
    if (json.empty()) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "skeleton %s names no skeleton file", name);
        return nullptr;
    }
    // The atlas is not named in the layout; it is expected beside the skeleton file under the same
    // name.
    const std::string atlas = atlasFor(json);
    eng::Node* node = createJsonNodeByType(name, kJsonNodeTypeSkeleton, json.c_str(), atlas.c_str(), false);
    auto* skeleton = dynamic_cast<YKSkeletonAnimation*>(node);
    if (!skeleton) return node;
    const std::string skin = o.getString("Skin", "");
    if (!skin.empty()) skeleton->setSkin(skin.c_str());
    const std::string animation = o.getString("Animation", "");
    // Both the flag, which counts as true when absent, and an animation name are needed. The skin
    // is set before, so playback starts with it on.
    if (Json_getBool(o, "AutoPlay", true) && !animation.empty())
        skeleton->playAnimation(animation.c_str(), Json_getBool(o, "Loop", true), 0);
    return node;
}

eng::Node* YKLayerJson2x::readJsonNodeOptionsParticle(eng::JsonValue o, const char* name) {
    const std::string file = parseJsonFilePath(o["FileData"]);
    // A missing file arrives as empty text, for which createJsonNodeByType makes nothing; the node
    // and its children are then left out. Tile maps below behave the same.
    eng::Node* node = createJsonNodeByType(name, kJsonNodeTypeParticle, file.c_str(), nullptr, false);
    if (auto* particles = dynamic_cast<eng::ParticleSystemQuad*>(node))
        particles->setBlendFunc(parseJsonBlendFunc(o["BlendFunc"]));
    return node;
}

eng::Node* YKLayerJson2x::readJsonNodeOptionsTMXTiledMap(eng::JsonValue o, const char* name) {
    const std::string file = parseJsonFilePath(o["FileData"]);
    return createJsonNodeByType(name, kJsonNodeTypeTileMap, file.c_str(), nullptr, false);
}

eng::Node* YKLayerJson2x::readJsonNodeOptionsScrollLayer(eng::JsonValue o, const char* name, JsonNodeType kind) {
    const char* key = kind == kJsonNodeTypeScrollView ? "ScrollDirectionType" : "DirectionType";
    // Just the exact text "Vertical" makes a vertical strip; an absent value counts as horizontal.
    // The key depends on the kind: scroll views have their own.
    const bool horizontal = o[key].asStringView() != "Vertical";
    eng::Node* node = createJsonNodeByType(name, kind, nullptr, nullptr, horizontal);
    auto* strip = dynamic_cast<YKScrollLayer*>(node);
    if (!strip) return node;
    // Gives the strip its size, clip area and background now, before its items are read and before
    // the parent's loop lays them out.
    readJsonNodeOptionsLayer(o, strip);
    if (strip->hasProtectedNode()) strip->lockLayerJsonBackground();
    if (kind == kJsonNodeTypePageView) strip->setPaged(true);
    return node;
}

eng::Node* YKLayerJson2x::readJsonNodeOptionsLayerJson(eng::JsonValue o, eng::Node* node) {
    auto* nested = dynamic_cast<YKLayerJson2x*>(node);
    const std::string file = parseJsonFilePath(o["FileData"]);
    if (!nested || file.empty()) return node;
    if (!mayNest(file)) return node;  // stays an empty layout
    YKLayerJson2x* top = outermost();
    // Counted on the outermost layout, and before reading, so layouts at all depths share one
    // total and a failed read counts too.
    ++top->nestedLayoutsRead;
    // Set just for the duration of the read, so layouts inside the nested one can walk up to the
    // top. It is cleared afterwards, and no pointer to the parent outlives the read.
    nested->nestingParent = this;
    if (!nested->initFromJsonFile(file.c_str()))
        eng::logPrint(eng::LOG_DEBUG, kTag, "nested layout %s cannot be read", file.c_str());
    nested->nestingParent = nullptr;
    return node;
}

YKLayerJson2x* YKLayerJson2x::outermost() {
    // Outside a nested read nestingParent is null, and the layout is its own outermost one.
    YKLayerJson2x* l = this;
    while (l->nestingParent) l = l->nestingParent;
    return l;
}

// Walks from this layout up to the outermost one. If A nests B and B names A, the walk starts at
// B, reaches A, finds the same full path and refuses. The same file used twice side by side is
// allowed, since siblings are not on the chain; the total count bounds those.
bool YKLayerJson2x::mayNest(const std::string& file) const {
    const std::string full = fullPathOf(file);
    int depth = 0;
    const YKLayerJson2x* top = this;
    for (const YKLayerJson2x* l = this; l; l = l->nestingParent, ++depth) {
        if (fullPathOf(l->getJsonFileName()) == full) {
            eng::logPrint(eng::LOG_WARN, kTag, "layout %s nests itself (through %s); not read again", file.c_str(),
                          getJsonFileName().c_str());
            return false;
        }
        top = l;
    }
    // Here depth is the length of the chain with this layout included: 1 when the outermost layout
    // names a nested one.
    if (depth >= kMaxNesting) {
        eng::logPrint(eng::LOG_WARN, kTag, "layout %s is nested %d deep; not read", file.c_str(), depth);
        return false;
    }
    if (top->nestedLayoutsRead >= kMaxNestedLayouts) {
        eng::logPrint(eng::LOG_WARN, kTag, "more than %d nested layouts under %s; %s not read", kMaxNestedLayouts,
                      top->getJsonFileName().c_str(), file.c_str());
        return false;
    }
    return true;
}

// --- value readers ---------------------------------------------------------------------------------------

float YKLayerJson2x::twoDecimals(float v) { return std::trunc(v * 100.0f) / 100.0f; }

// twoDecimals cuts towards zero instead of rounding: 12.349 becomes 12.34 and -12.349 becomes
// -12.34.
eng::Vec2 YKLayerJson2x::parseJsonPosition(eng::JsonValue v) {
    return eng::Vec2(twoDecimals(v.getFloat("X", 0)), twoDecimals(v.getFloat("Y", 0)));
}

eng::Size YKLayerJson2x::parseJsonSize(eng::JsonValue v, bool* present) {
    // Lets callers tell a missing size from one of 0 by 0, as both return the same value.
    if (present) *present = v.isValid();
    return eng::Size(twoDecimals(v.getFloat("X", 0)), twoDecimals(v.getFloat("Y", 0)));
}

// Missing parts count as 1, an unscaled node. Anchor points use the same two keys but default to
// 0, so the two readers must not be swapped.
eng::Vec2 YKLayerJson2x::parseJsonScale(eng::JsonValue v) {
    return eng::Vec2(twoDecimals(v.getFloat("ScaleX", 1)), twoDecimals(v.getFloat("ScaleY", 1)));
}

eng::Vec2 YKLayerJson2x::parseJsonAnchorPoint(eng::JsonValue v) {
    return eng::Vec2(twoDecimals(v.getFloat("ScaleX", 0)), twoDecimals(v.getFloat("ScaleY", 0)));
}

eng::Color3B YKLayerJson2x::parseJsonColor(eng::JsonValue v) {
    // Each missing channel is 255, so an absent colour is white and one with just R at 0 gives (0,
    // 255, 255).
    return eng::Color3B(byteOf(v.getInt("R", 255)), byteOf(v.getInt("G", 255)), byteOf(v.getInt("B", 255)));
}

eng::BlendFunc YKLayerJson2x::parseJsonBlendFunc(eng::JsonValue v) {
    return eng::BlendFunc{static_cast<unsigned int>(v.getInt("Src", 1)), static_cast<unsigned int>(v.getInt("Dst", 771))};
}

// Empty when the object or its "Path" is absent; callers take that as no file named.
std::string YKLayerJson2x::parseJsonFilePath(eng::JsonValue v) { return v.getString("Path", ""); }

eng::TextHAlignment YKLayerJson2x::parseJsonTextHAlignment(eng::JsonValue v) {
    // Absence has its own meaning here: no value is LEFT, "HT_Center" is CENTER, and other values
    // are RIGHT. The vertical reader follows the same pattern with TOP, CENTER and BOTTOM.
    if (!v.isValid()) return eng::TextHAlignment::LEFT;
    return v.asStringView() == "HT_Center" ? eng::TextHAlignment::CENTER : eng::TextHAlignment::RIGHT;
}

eng::TextVAlignment YKLayerJson2x::parseJsonTextVAlignment(eng::JsonValue v) {
    if (!v.isValid()) return eng::TextVAlignment::TOP;
    return v.asStringView() == "VT_Center" ? eng::TextVAlignment::CENTER : eng::TextVAlignment::BOTTOM;
}

// --- animations -----------------------------------------------------------------------------------------------

YKActionTimeline* YKLayerJson2x::startClone(bool stop, eng::Node* target, const char* onlyName, bool removeFrames) {
    if (!actionTimeline) return nullptr;
    // Stops the clones running on this layer and the node actions of the template before a new
    // clone starts. Without stop, the new clone runs beside those already playing.
    if (stop) {
        stopAllAnimation();
        actionTimeline->stopAllNodeAction(this);
    }
    YKActionTimeline* c = actionTimeline->clone();
    if (!c) return nullptr;
    c->setTag(YKActionTimeline::kLayoutTimelineTag);
    // Trims the clone, not the template, so other animations can still be played later.
    if (onlyName) c->removeOtherAnimationTimeline(onlyName, removeFrames);
    if (target) {
        c->setAnimationTarget(target);
        target->runAction(c);
    } else {
        runAction(c);
    }
    return c;
}

YKActionTimeline* YKLayerJson2x::playAllAnimation(bool stop, bool loop, eng::Node* target,
                                                  const AnimationCallback& callback) {
    YKActionTimeline* c = startClone(stop, target, nullptr, false);
    if (!c) return nullptr;
    // Called once the clone is running but before its frame range is set, so the caller can set it
    // up before playback starts.
    if (callback) callback(c);
    c->gotoFrameAndPlay(0, c->getDuration(), loop);
    return c;
}

YKActionTimeline* YKLayerJson2x::playAnimation(const char* name, bool stop, bool loop, eng::Node* target,
                                               const AnimationCallback& callback) {
    // The whole timeline, and the caller's callback is not called.
    if (!name || !*name) return playAllAnimation(stop, loop, target, nullptr);
    // Keeps all animations in the clone and lets play choose the range by name; playAnimationOnly
    // and playAnimationFramesOnly trim the clone to the named one first.
    YKActionTimeline* c = startClone(stop, target, nullptr, false);
    if (!c) return nullptr;
    if (callback) callback(c);
    c->play(name, loop);
    return c;
}

YKActionTimeline* YKLayerJson2x::playAnimationFramesOnly(const char* name, bool stop, bool loop, eng::Node* target,
                                                         const AnimationCallback& callback, bool removeFrames) {
    // A null name becomes empty text, so the trimming step still runs; playAnimation, in contrast,
    // turns to the whole timeline.
    YKActionTimeline* c = startClone(stop, target, name ? name : "", removeFrames);
    if (!c) return nullptr;
    if (callback) callback(c);
    c->play(name ? name : "", loop);
    return c;
}

YKActionTimeline* YKLayerJson2x::playAnimationOnly(const char* name, bool stop, bool loop, eng::Node* target,
                                                   const AnimationCallback& callback) {
    return playAnimationFramesOnly(name, stop, loop, target, callback, false);
}

YKActionTimeline* YKLayerJson2x::playAnimationFramesOnly(const char* name, bool stop, bool loop, eng::Node* target,
                                                         const AnimationCallback& callback) {
    return playAnimationFramesOnly(name, stop, loop, target, callback, true);
}

YKActionTimeline* YKLayerJson2x::playAnimationRelative(eng::Node* target, const char* name, bool stop, bool loop,
                                                       const AnimationCallback& callback) {
    if (!actionTimeline || !target) return nullptr;
    // Stops every action on the target, whatever its tag, and leaves clones running on this layer
    // alone; the other play methods stop the layer's own animations instead.
    if (stop) target->stopAllActions();
    YKActionTimeline* c = actionTimeline->clone();
    if (!c) return nullptr;
    c->setTag(YKActionTimeline::kLayoutTimelineTag);
    if (name) c->removeOtherAnimationTimeline(name, true);
    c->setAnimationTarget(target);
    // Set before the clone runs and plays, so that position frames are taken relative to the
    // target from the first frame on.
    c->setPositionFrameRelative(target);
    target->runAction(c);
    if (callback) callback(c);
    // Without a name nothing was trimmed above, and the clone plays from frame 0 to its full
    // duration.
    if (name) c->play(name, loop);
    else c->gotoFrameAndPlay(0, c->getDuration(), loop);
    return c;
}

void YKLayerJson2x::stopAllAnimation() {
    // Works by tag on this layer's own actions, so other actions on the layer go on. Clones
    // started on a separate target are actions of that target.
    stopAllActionsByTag(YKActionTimeline::kLayoutTimelineTag);
}

float YKLayerJson2x::getAnimationDuration(const char* name) {
    // A layout without a timeline reports 0 for any name.
    return actionTimeline ? actionTimeline->getAnimationDuration(name) : 0;
}
