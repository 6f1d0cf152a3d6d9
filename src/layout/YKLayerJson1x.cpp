/*
 * Builds a node tree from the root of a 1.x layout and turns the layout's keyframe lists into
 * actions that can be played by name. Reading has a fixed order: sprite sheets come first so that
 * picture names can resolve to frames, then the widget tree, then the animations, which look up
 * their nodes in the registry the tree has just filled. The tree is read by recursion: a widget's
 * options create or fill its node, and its children are then read and placed against it. An
 * animation keeps its own references to nodes and actions and runs the same action objects at each
 * play. The preload scan walks the same JSON but creates no nodes; it just collects the textures
 * and skeletons to load.
 */
#include "layout/YKLayerJson1x.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "layout/YKLayerJsonPreload.h"
#include "nodes/YKButton.h"
#include "nodes/YKScrollLayer.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "nodes/YKUtils.h"

namespace {
constexpr const char* kTag = "YKLayerJson1x";

// Longest keyframe segment (seconds): numbers from the file past it are cut.
constexpr double kMaxSegmentSeconds = 1e9;

// Clamps before narrowing: 300 becomes 255 and -5 becomes 0, where a bare cast would wrap 300
// round to 44.
uint8_t byteOf(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// A channel missing from the file counts as 255, so options without any colour give white, which
// leaves a picture untinted.
eng::Color3B colourOf(eng::JsonValue options, const char* r, const char* g, const char* b) {
    return eng::Color3B(byteOf(options.getInt(r, 255)), byteOf(options.getInt(g, 255)),
                        byteOf(options.getInt(b, 255)));
}

// Numbers other than 0 and 2 centre the text, and so does a missing option, for which
// applyLabelOptions passes 1.
eng::TextHAlignment hAlignmentOf(int v) {
    switch (v) {
    case 0: return eng::TextHAlignment::LEFT;
    case 2: return eng::TextHAlignment::RIGHT;
    default: return eng::TextHAlignment::CENTER;
    }
}

eng::TextVAlignment vAlignmentOf(int v) {
    switch (v) {
    case 0: return eng::TextVAlignment::TOP;
    case 2: return eng::TextVAlignment::BOTTOM;
    default: return eng::TextVAlignment::CENTER;
    }
}

// The kinds whose node is made by makeScrollLayer, because the scroll axis has to be known at
// creation.
bool isScrollKind(JsonNodeType k) {
    return k == kJsonNodeTypeScrollView || k == kJsonNodeTypeListView || k == kJsonNodeTypePageView;
}

// The editor's easing of a keyframe segment ("tweenType").
eng::ActionInterval* eased(int tweenType, eng::ActionInterval* a) {
    using namespace eng;
    // Type 0, which is also the value used when the file gives none, and numbers outside the table
    // return the action unwrapped, so the segment runs at constant speed.
    switch (tweenType) {
    case 1: return EaseSineIn::create(a);
    case 2: return EaseSineOut::create(a);
    case 3: return EaseSineInOut::create(a);
    case 4: return EaseQuadraticActionIn::create(a);
    case 5: return EaseQuadraticActionOut::create(a);
    case 6: return EaseQuadraticActionInOut::create(a);
    case 7: return EaseCubicActionIn::create(a);
    case 8: return EaseCubicActionOut::create(a);
    case 9: return EaseCubicActionInOut::create(a);
    case 10: return EaseQuarticActionIn::create(a);
    case 11: return EaseQuarticActionOut::create(a);
    case 12: return EaseQuarticActionInOut::create(a);
    case 13: return EaseQuinticActionIn::create(a);
    case 14: return EaseQuinticActionOut::create(a);
    case 15: return EaseQuinticActionInOut::create(a);
    case 16: return EaseExponentialIn::create(a);
    case 17: return EaseExponentialOut::create(a);
    case 18: return EaseExponentialInOut::create(a);
    case 19: return EaseCircleActionIn::create(a);
    case 20: return EaseCircleActionOut::create(a);
    case 21: return EaseCircleActionInOut::create(a);
    case 22: return EaseElasticIn::create(a);
    case 23: return EaseBackOut::create(a);
    case 24: return EaseBackInOut::create(a);
    case 25: return EaseBounceIn::create(a);
    case 26: return EaseBounceOut::create(a);
    case 27: return EaseBounceInOut::create(a);
    default: return a;
    }
}

// Turns a frame distance into seconds: 5 frames at a unit time of 0.1 last 0.5 s. The product is
// taken in double and cut before it is narrowed to float.
float segmentSeconds(double frames, float unittime) {
    const double d = frames * static_cast<double>(unittime);
    // Written as a negated comparison so that NaN ends up here together with zero and negative
    // distances.
    if (!(d > 0)) return 0;
    return static_cast<float>(std::min(d, kMaxSegmentSeconds));
}
} // namespace

// --- YKJsonAnimation --------------------------------------------------------------------------

YKJsonAnimation::YKJsonAnimation(const std::vector<Track>& list, float seconds, bool looping)
    : tracks(list), duration(seconds), loop(looping) {
    // The tracks hold raw pointers, so the animation takes a reference to each node and action. A
    // node that is later taken out of the tree or the registry therefore stays valid here, and the
    // animation goes on driving that same node.
    for (const Track& t : tracks) {
        t.node->retain();
        t.action->retain();
    }
}

// Gives back exactly the references taken in the constructor; the track list must not change in
// between.
YKJsonAnimation::~YKJsonAnimation() {
    for (const Track& t : tracks) {
        t.action->release();
        t.node->release();
    }
}

void YKJsonAnimation::playAnimation(bool stop) {
    for (const Track& t : tracks) {
        // With stop set, everything running on the node ends, including actions that game code
        // started. Without it, other actions go on beside the animation.
        if (stop) {
            t.node->stopAllActions();
        } else {
            t.node->stopActionByTag(t.action->getTag());
            // Another action of the node may have carried the tag: the same
            // action object must leave before it can run again.
            if (t.action->getTarget() == t.node) t.node->stopAction(t.action);
        }
        // The stored action object itself is run, not a copy, which is why it has to be off the
        // node by now. It starts from the node's present state and moves towards the first
        // keyframe.
        t.node->runAction(t.action);
    }
}

// The nodes keep the pose they had reached; nothing puts them back to their layout values.
void YKJsonAnimation::stopAnimation() {
    for (const Track& t : tracks) t.node->stopActionByTag(t.action->getTag());
}

// One track still running is enough, so tracks of different length count until the longest has
// ended. An animation without tracks is never playing.
bool YKJsonAnimation::isAnimationPlaying() const {
    for (const Track& t : tracks)
        if (t.node->getNumberOfRunningActionsByTag(t.action->getTag()) > 0) return true;
    return false;
}

// --- construction and reading ------------------------------------------------------------------

YKLayerJson1x* YKLayerJson1x::create(const char* file) {
    auto* layer = new YKLayerJson1x();
    // Until the layer is autoreleased this function is its sole owner, so a failed read deletes it
    // directly.
    if (!layer->initFromJsonFile(file)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

YKLayerJson1x::~YKLayerJson1x() = default;

// The parsed document is freed on return, so nothing the layer keeps may point into it.
bool YKLayerJson1x::initFromJsonFile(const char* file) {
    std::unique_ptr<eng::JsonDocument> doc = readJsonFromFile(file);
    if (!doc) return false;
    return initFromJson(doc->root(), file);
}

// May run again on a layer that is already built: the old children, registry and animations are
// dropped first. That happens before the tree is checked, so a root without a widget tree returns
// false and leaves the layer empty.
bool YKLayerJson1x::initFromJson(eng::JsonValue root, const char* file) {
    if (!YKLayer::init()) return false;
    YKLayerJson::initFromJson(root, file);
    animations.clear();
    // Reset on each read, or a layout without sheets would inherit the frame lookup of the layout
    // read before it.
    useSpriteFrames = false;
    const eng::JsonValue tree = root["widgetTree"];
    if (!tree.isObject()) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "layout %s has no widget tree", file ? file : "(null)");
        return false;
    }
    loadSpriteSheets(root, file);
    // The layer itself is passed as the node, so the root widget's options apply to it and no
    // extra node is made for the root.
    readJsonNode(tree, this);
    // Must follow the tree: tracks find their nodes by name, and the keyframe positions need each
    // node's parent to be in place.
    readAllJsonAnimation(root["animation"]);
    return true;
}

// Sheets and images are paired by index, so the two arrays must have the same length. With two
// sheets and one image nothing is loaded, useSpriteFrames stays false and pictures are read as
// single files.
void YKLayerJson1x::loadSpriteSheets(eng::JsonValue root, const char* file) {
    const eng::JsonValue sheets = root["textures"];
    const eng::JsonValue images = root["texturesPng"];
    const size_t n = sheets.isArray() ? sheets.size() : 0;
    if (n == 0 || !images.isArray() || images.size() != n) return;
    useSpriteFrames = true;
    const std::string folder = YKUtils::getFilePath(file);
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    for (size_t i = 0; i < n; ++i) {
        const char* sheet = sheets.at(i).asCString();
        const char* image = images.at(i).asCString();
        // An unnamed pair is skipped alone; the remaining pairs still load and pictures are still
        // looked up as frames.
        if (!sheet || !image) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "sprite sheet %zu of %s is not named", i, file);
            continue;
        }
        cache->addSpriteFramesWithFile(folder + sheet, folder + image);
    }
}

// Works on a widget as well as on its options object, since the callers read "classname" from
// both. The match is exact, including letter case. "ImageView" gives the sprite kind, not
// kJsonNodeTypeImageView.
JsonNodeType YKLayerJson1x::getJsonNodeType(eng::JsonValue value) {
    static constexpr struct {
        const char* name;
        JsonNodeType type;
    } kKinds[] = {
        {"Panel", kJsonNodeTypeLayer},         {"ImageView", kJsonNodeTypeSprite},
        {"Button", kJsonNodeTypeButton},       {"Label", kJsonNodeTypeLabel},
        {"QMSpineView", kJsonNodeTypeSkeleton}, {"LabelBMFont", kJsonNodeTypeBMFont},
        {"ScrollView", kJsonNodeTypeScrollView}, {"ListView", kJsonNodeTypeListView},
        {"PageView", kJsonNodeTypePageView},
    };
    const std::string_view name = value["classname"].asStringView();
    for (const auto& k : kKinds)
        if (name == k.name) return k.type;
    return kJsonNodeTypeNone;
}

// Picture options are objects that hold the name under "path"; null tells the caller to leave that
// picture alone.
const char* YKLayerJson1x::getJsonOptionsPath(eng::JsonValue options, const char* key) {
    return options[key].getCString("path", nullptr);
}

eng::Node* YKLayerJson1x::createJsonNodeByType(const char* name, JsonNodeType type, const char* file1,
                                               const char* file2, bool horizontal) {
    // Cascading is switched on for each node made here so that the colour and opacity of a parent
    // reach its children. Without it a fade keyframe on a panel would leave the panel's contents
    // fully visible.
    eng::Node* node = YKLayerJson::createJsonNodeByType(name, type, file1, file2, horizontal);
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

eng::Node* YKLayerJson1x::createAndReadJsonNode(eng::JsonValue widget) {
    const JsonNodeType kind = getJsonNodeType(widget);
    // An unknown kind drops the widget with its whole subtree, and readJsonNodeCompleted is not
    // called for it.
    if (kind == kJsonNodeTypeNone) return nullptr;
    const char* name = widget["options"].getCString("name", "");
    eng::Node* node = nullptr;
    // Skeletons and scroll kinds go on with a null node because their creation needs values from
    // the options; readJsonNodeOptions makes them.
    if (kind != kJsonNodeTypeSkeleton && !isScrollKind(kind))
        node = createJsonNodeByType(name, kind, nullptr, nullptr, false);
    // A plain kind whose creation failed is not read any further, so its children are lost too,
    // but the completion call below still happens with null.
    if (node || kind == kJsonNodeTypeSkeleton || isScrollKind(kind)) node = readJsonNode(widget, node);
    readJsonNodeCompleted(name, node);
    return node;
}

eng::Node* YKLayerJson1x::readJsonNode(eng::JsonValue widget, eng::Node* node) {
    JsonNodeType kind = kJsonNodeTypeNone;
    // The options come before the children for two reasons: the node has to enter the registry
    // ahead of its children, and its size and anchor are needed to place them.
    node = readJsonNodeOptions(widget["options"], node, &kind);
    if (!node) return nullptr;
    for (eng::JsonValue childWidget : arrayElements(widget["children"])) {
        eng::Node* child = createAndReadJsonNode(childWidget);
        if (!child) continue;
        node->addChild(child);
        const eng::Size& size = node->getContentSize();
        const eng::Vec2& anchor = node->getAnchorPoint();
        // The file gives a child's position relative to the parent's anchor point, while the
        // engine counts from the parent's lower left corner. In a 200 x 100 parent with anchor
        // 0.5, 0.5, a child at 10, -20 ends up at 110, 30.
        child->setPosition(size.width * anchor.x + child->getPositionX(),
                           size.height * anchor.y + child->getPositionY());
        // The position saved while the options were read was the one before this shift, so it has
        // to be saved again.
        if (YKBase* b = YKBase::convertToYKBase(child)) b->saveCurrentPosition();
        // The recursive call has already added the strip's own children, so this is the first
        // point at which it can take them over with its final position set.
        if (auto* strip = dynamic_cast<YKScrollLayer*>(child)) strip->initWithSubNodes(strip->isClipAreaEnabled());
    }
    // Waits until all children have their shifted positions, because the overflow is measured on
    // them.
    if (kind == kJsonNodeTypeListView) shiftListViewItems(node);
    return node;
}

// Applies one options object to a node and returns that node, or the one it made for a skeleton or
// scroll kind that came in as null. It returns null when there is no node to work on. The kind
// goes out through kindOut because readJsonNode needs it after the children are read.
eng::Node* YKLayerJson1x::readJsonNodeOptions(eng::JsonValue options, eng::Node* node, JsonNodeType* kindOut) {
    const JsonNodeType kind = getJsonNodeType(options);
    if (kindOut) *kindOut = kind;
    const char* name = options.getCString("name", "");
    const float width = options.getFloat("width", 0);
    const float height = options.getFloat("height", 0);

    switch (kind) {
    case kJsonNodeTypeSprite:
    case kJsonNodeTypeButton: applySpriteOptions(options, node, kind == kJsonNodeTypeButton); break;
    case kJsonNodeTypeLayer:
        if (auto* layer = dynamic_cast<YKLayer*>(node)) {
            layer->setContentSize(eng::Size(width, height));
            if (Json_getBool(options, "clipAble", false)) layer->setClipArea(eng::Rect(0, 0, width, height), false);
        }
        break;
    case kJsonNodeTypeScrollView:
    case kJsonNodeTypeListView:
    case kJsonNodeTypePageView:
        // An existing node is kept: when the root widget is of a scroll kind, the node is this
        // layer and must not be swapped for another.
        if (!node) node = makeScrollLayer(options, name, kind);
        break;
    case kJsonNodeTypeLabel: applyLabelOptions(options, node); break;
    case kJsonNodeTypeSkeleton:
        if (!node) node = makeSkeleton(options, name);
        break;
    case kJsonNodeTypeBMFont: applyBMFontOptions(options, node); break;
    default: break;
    }
    if (!node) return nullptr;

    node->setLocalZOrder(options.getInt("ZOrder", 0));
    // Still relative to the parent's anchor point; readJsonNode adds the offset once the node has
    // its parent. The root keeps this value as it is.
    node->setPosition(options.getFloat("x", 0), options.getFloat("y", 0));
    node->setScaleX(options.getFloat("scaleX", 1));
    node->setScaleY(options.getFloat("scaleY", 1));
    node->setAnchorPoint(eng::Vec2(options.getFloat("anchorPointX", 0.5f), options.getFloat("anchorPointY", 0.5f)));
    node->setRotation(options.getFloat("rotation", 0));
    node->setTag(options.getInt("tag", 0));
    node->setVisible(Json_getBool(options, "visible", true));
    // A missing "ignoreSize" means true, so the node keeps its natural size. This comes after the
    // picture or font has been set, because loading one gives the node a size of its own that
    // would overwrite the file's. For a skeleton the size is used as its touch area.
    if (!Json_getBool(options, "ignoreSize", true)) {
        if (kind == kJsonNodeTypeSkeleton) {
            if (auto* skeleton = dynamic_cast<YKSkeletonAnimation*>(node))
                skeleton->setTouchAbleSize(eng::Size(width, height));
        } else if (kind == kJsonNodeTypeSprite || kind == kJsonNodeTypeButton || kind == kJsonNodeTypeBMFont) {
            node->setContentSize(eng::Size(width, height));
        }
    }
    if (YKBase* b = YKBase::convertToYKBase(node)) b->saveCurrentProperties();
    // The root is left out of the registry and keeps its name. The registry retains its nodes, so
    // a layer listed in its own registry would hold itself alive.
    if (node == this) return node;
    addSubNode(name, node);
    node->setName(name);
    return node;
}

// The same path string is a frame name when the layout came with sprite sheets and a file name
// otherwise.
void YKLayerJson1x::setPicture(YKSprite* sprite, const char* path) {
    // A picture that cannot be found leaves the sprite empty; it logs which.
    const bool shown = useSpriteFrames ? sprite->initWithSpriteFrameName(path) : sprite->initWithFile(path, true);
    static_cast<void>(shown);
}

void YKLayerJson1x::applySpriteOptions(eng::JsonValue options, eng::Node* node, bool button) {
    auto* sprite = dynamic_cast<YKSprite*>(node);
    if (!sprite) return;
    if (!button) {
        if (const char* path = getJsonOptionsPath(options, "fileNameData")) setPicture(sprite, path);
    } else if (auto* b = dynamic_cast<YKButton*>(sprite)) {
        // The normal picture is both recorded for the button's state changes and shown at once, as
        // it is the state the button starts in.
        if (const char* path = getJsonOptionsPath(options, "normalData")) {
            b->setNormalFileName(path);
            setPicture(b, path);
        }
        if (const char* path = getJsonOptionsPath(options, "pressedData")) {
            b->setSelectedFileName(path);
            b->noClickMoveEffect();
        }
        if (const char* path = getJsonOptionsPath(options, "disabledData")) b->setDisabledFileName(path);
        const char* text = options.getCString("text", nullptr);
        const char* font = options.getCString("fontName", nullptr);
        // A title needs both text and font name; with either one missing the button gets none.
        if (text && font)
            b->setTitle(text, font, options.getFloat("fontSize", 20),
                        colourOf(options, "textColorR", "textColorG", "textColorB"));
    }
    // Set after the picture because setPicture runs the sprite's initialisation again, which may
    // reset these values.
    sprite->setColor(colourOf(options, "colorR", "colorG", "colorB"));
    sprite->setOpacity(byteOf(options.getInt("opacity", 255)));
    sprite->setFlippedX(Json_getBool(options, "flipX", false));
    sprite->setFlippedY(Json_getBool(options, "flipY", false));
}

void YKLayerJson1x::applyLabelOptions(eng::JsonValue options, eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return;
    eng::TTFConfig config = label->getTTFConfig();
    const float areaWidth = options.getFloat("areaWidth", 0);
    const float areaHeight = options.getFloat("areaHeight", 0);
    // Both sides must be given: a width of 200 with a height of 0 leaves the label's dimensions as
    // they are.
    if (areaWidth != 0 && areaHeight != 0) label->setDimensions(areaWidth, areaHeight);
    const eng::Color3B c = colourOf(options, "colorR", "colorG", "colorB");
    // The colour goes to the text with full alpha; transparency comes from the node opacity alone,
    // so it is not applied twice.
    label->setTextColor(eng::Color4B(c.r, c.g, c.b, 255));
    label->setOpacity(byteOf(options.getInt("opacity", 255)));
    config.fontSize = options.getFloat("fontSize", 20);
    if (const char* font = options.getCString("fontName", nullptr)) config.fontFilePath = font;
    label->setHorizontalAlignment(hAlignmentOf(options.getInt("hAlignment", 1)));
    label->setVerticalAlignment(vAlignmentOf(options.getInt("vAlignment", 1)));
    if (const char* text = options.getCString("text", nullptr)) label->setString(text);
    if (!label->setTTFConfig(config)) {
        // A font name that is no file: the editor's names are system fonts.
        eng::logPrint(eng::LOG_DEBUG, kTag, "label font %s is no font file: system font at size %g",
                      config.fontFilePath.c_str(), static_cast<double>(config.fontSize));
        label->setSystemFontName(config.fontFilePath);
        // A size of 0, a negative one or one above 1024 is not passed on, and the label keeps the
        // system font size it has.
        if (config.fontSize > 0 && config.fontSize <= 1024) label->setSystemFontSize(config.fontSize);
    }
}

void YKLayerJson1x::applyBMFontOptions(eng::JsonValue options, eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return;
    label->setColor(colourOf(options, "colorR", "colorG", "colorB"));
    label->setOpacity(byteOf(options.getInt("opacity", 255)));
    // Without its font the label keeps its text in the system font.
    if (const char* font = getJsonOptionsPath(options, "fileNameData")) {
        if (!label->setBMFontFilePath(font, eng::Vec2(0, 0)))
            eng::logPrint(eng::LOG_DEBUG, kTag, "bitmap font %s cannot be loaded", font);
    } else {
        eng::logPrint(eng::LOG_DEBUG, kTag, "bitmap-font label %s names no font", options.getCString("name", ""));
    }
    // Set on both paths, so the text is there whether or not the font could be loaded.
    label->setString(options.getString("text", ""));
}

// The skeleton's file names sit in "customProperty", a string that is itself JSON and needs a
// second parse. Missing or malformed data gives null, and the widget is then left out along with
// its children.
eng::Node* YKLayerJson1x::makeSkeleton(eng::JsonValue options, const char* name) {
    const char* property = options.getCString("customProperty", nullptr);
    if (!property) return nullptr;
    // Has to live to the end of the function, since the strings read from it are used until then.
    eng::JsonDocument doc;
    if (!doc.parse(property)) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "skeleton %s: custom property is not JSON", name);
        return nullptr;
    }
    const eng::JsonValue p = doc.root();
    const char* json = p.getCString("JsonFile", nullptr);
    const char* atlas = p.getCString("AtlasFile", nullptr);
    if (!json || !atlas) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "skeleton %s names no skeleton or atlas file", name);
        return nullptr;
    }
    eng::Node* node = createJsonNodeByType(name, kJsonNodeTypeSkeleton, json, atlas, false);
    auto* skeleton = dynamic_cast<YKSkeletonAnimation*>(node);
    // An override of createJsonNodeByType may return another class or null; that result is passed
    // on without skin or animation.
    if (!skeleton) return node;
    if (const char* skin = p.getCString("Skin", nullptr)) skeleton->setSkin(skin);
    if (const char* animation = p.getCString("Animation", nullptr))
        skeleton->playAnimation(animation, Json_getBool(p, "AniLoop", false), 0);
    return node;
}

eng::Node* YKLayerJson1x::makeScrollLayer(eng::JsonValue options, const char* name, JsonNodeType kind) {
    // Only 1 means vertical. Other values, and a missing direction through its default of 2,
    // scroll horizontally.
    const bool horizontal = options.getInt("direction", 2) != 1;
    eng::Node* node = createJsonNodeByType(name, kind, nullptr, nullptr, horizontal);
    auto* layer = dynamic_cast<YKLayer*>(node);
    if (!layer) return node;
    // The size is set here regardless of "ignoreSize", because readJsonNodeOptions sets no content
    // size for scroll kinds.
    layer->setContentSize(eng::Size(options.getFloat("width", 0), options.getFloat("height", 0)));
    if (Json_getBool(options, "editorClipAble", false)) layer->setClipArea(eng::Rect::ZERO, false);
    if (kind == kJsonNodeTypePageView) {
        if (auto* pages = dynamic_cast<YKScrollLayer*>(layer)) pages->setPaged(true);
    }
    return node;
}

// --- animations ------------------------------------------------------------------------------------

void YKLayerJson1x::readAllJsonAnimation(eng::JsonValue animation) {
    for (eng::JsonValue entry : arrayElements(animation["actionlist"])) readJsonAnimation(entry);
}

void YKLayerJson1x::readJsonAnimation(eng::JsonValue entry) {
    const char* name = entry.getCString("name", nullptr);
    const eng::JsonValue list = entry["actionnodelist"];
    // An entry without a name or tracks creates no animation, so playing it later reports it as
    // unknown.
    if (!name || !list.isArray() || list.empty()) return;
    const bool loop = Json_getBool(entry, "loop", false);
    // Seconds per frame, 0.1 when the file gives none.
    const float unittime = entry.getFloat("unittime", 0.1f);
    std::vector<YKJsonAnimation::Track> tracks;
    float duration = 0;
    for (eng::JsonValue track : list.elements()) {
        // Takes the first node registered under the name, so with duplicate names the later ones
        // are not animated. A track whose name is not registered is skipped and the others still
        // play.
        eng::Node* node = getSubNode(track.getCString("name", nullptr));
        if (!node) continue;
        if (eng::Action* action = readJsonNodeAnimation(node, track, loop, unittime, &duration))
            tracks.push_back({node, action});
    }
    // A later entry of the same name replaces (and frees) the earlier one.
    animations[name] = std::make_unique<YKJsonAnimation>(tracks, duration, loop);
}

// Each keyframe becomes a segment lasting from the previous keyframe to its own. Frames 0, 5 and
// 15 at 0.1 s give segments of 0, 0.5 and 1 s, and a duration of 1.5 s. Returns null when no
// segment results, and the caller then drops the track.
eng::Action* YKLayerJson1x::readJsonNodeAnimation(eng::Node* node, eng::JsonValue track, bool loop, float unittime,
                                                  float* duration) {
    eng::Vector<eng::FiniteTimeAction*> segments;
    // Time starts at frame 0 even when the first keyframe is later: with a first keyframe at 10
    // and 0.1 s per frame, the node takes 1 s to get there from its present state.
    int previous = 0;
    for (eng::JsonValue keyframe : arrayElements(track["actionframelist"])) {
        const int frame = keyframe.getInt("frameid", 0);
        // Widened to double before the subtraction, as two extreme frame numbers could overflow an
        // int. A keyframe numbered below its predecessor gives a negative distance and so a
        // segment of 0 s.
        const float d = segmentSeconds(static_cast<double>(frame) - previous, unittime);
        if (eng::FiniteTimeAction* segment = readJsonNodeAnimationFrame(node, keyframe, d)) segments.pushBack(segment);
        previous = frame;
    }
    if (segments.empty()) return nullptr;
    eng::ActionInterval* sequence = eng::Sequence::create(segments);
    if (!sequence) return nullptr;
    eng::Action* action = loop ? static_cast<eng::Action*>(eng::RepeatForever::create(sequence)) : sequence;
    if (!action) return nullptr;
    // The tag belongs on the outermost action, the one the node runs, because stopping and
    // querying go by it.
    action->setTag(track.getInt("ActionTag", 0));
    const float end = segmentSeconds(previous, unittime);
    // The caller passes the same variable for all tracks, so it ends up holding the longest one;
    // for a loop that is the length of one pass.
    if (duration && end > *duration) *duration = end;
    return action;
}

eng::FiniteTimeAction* YKLayerJson1x::readJsonNodeAnimationFrame(eng::Node* node, eng::JsonValue keyframe,
                                                                 float duration) {
    // The same offset from the parent's anchor point that readJsonNode adds to layout positions,
    // so keyframes and layout share one coordinate system. It is fixed when the file is read; a
    // parent resized later does not move the targets.
    eng::Vec2 origin(0, 0);
    if (eng::Node* parent = node->getParent()) {
        const eng::Size& s = parent->getContentSize();
        const eng::Vec2& a = parent->getAnchorPoint();
        origin = eng::Vec2(s.width * a.x, s.height * a.y);
    }
    const eng::Vec2 to(origin.x + keyframe.getFloat("positionx", 0), origin.y + keyframe.getFloat("positiony", 0));
    // A keyframe is a complete target state, not a change: a value it leaves out goes to its
    // default, such as rotation 0, scale 1 or opacity 255, instead of holding the previous one.
    // The four actions run side by side for the same time.
    eng::ActionInterval* group =
        eng::Spawn::create(eng::MoveTo::create(duration, to), eng::RotateTo::create(duration, keyframe.getFloat("rotation", 0)),
                           eng::ScaleTo::create(duration, keyframe.getFloat("scalex", 1), keyframe.getFloat("scaley", 1)),
                           eng::FadeTo::create(duration, byteOf(keyframe.getInt("opacity", 255))), nullptr);
    if (!group) return nullptr;
    // Easing wraps the whole group, so movement, rotation, scale and opacity follow one curve.
    return eased(keyframe.getInt("tweenType", 0), group);
}

// --- play and query ----------------------------------------------------------------------------------

YKJsonAnimation* YKLayerJson1x::findAnimation(const char* name) const {
    // Checked first because the lookup would otherwise build a string from a null pointer. The
    // returned pointer belongs to the map and ends with the next read.
    if (!name) return nullptr;
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : it->second.get();
}

YKActionTimeline* YKLayerJson1x::playAnimation(const char* name, bool stop, bool, eng::Node*,
                                               const AnimationCallback&) {
    // The loop, target and callback arguments have no effect in this reader: looping was fixed
    // when the file was read. The result is null on success as well, so it cannot be used to tell
    // whether the animation exists.
    YKJsonAnimation* a = findAnimation(name);
    if (!a) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "layout %s has no animation %s", getJsonFileName().c_str(),
                      name ? name : "(null)");
        return nullptr;
    }
    a->playAnimation(stop);
    return nullptr;
}

YKActionTimeline* YKLayerJson1x::playAllAnimation(bool stop, bool, eng::Node*, const AnimationCallback&) {
    // Goes through the virtual playAnimation, so a subclass that overrides it sees each start. The
    // loop value passed here is ignored.
    for (auto& [name, animation] : animations) playAnimation(name.c_str(), stop, true, nullptr, nullptr);
    return nullptr;
}

void YKLayerJson1x::stopAnimation(const char* name) {
    if (YKJsonAnimation* a = findAnimation(name)) a->stopAnimation();
}

// Ends the layout's own animations by their tags; it does not clear the nodes' other actions as
// playing with stop set does.
void YKLayerJson1x::stopAllAnimation() {
    for (auto& entry : animations) entry.second->stopAnimation();
}

bool YKLayerJson1x::isAnimationLoop(const char* name) {
    const YKJsonAnimation* a = findAnimation(name);
    return a && a->isLoop();
}

bool YKLayerJson1x::isAnimationPlaying(const char* name) {
    const YKJsonAnimation* a = findAnimation(name);
    return a && a->isAnimationPlaying();
}

// 0 stands for an unknown name and also for an animation whose tracks all had to be skipped.
float YKLayerJson1x::getAnimationDuration(const char* name) {
    const YKJsonAnimation* a = findAnimation(name);
    return a ? a->getDuration() : 0;
}

// --- preload scans ---------------------------------------------------------------------------------------

void YKLayerJson1x::parseJsonPreloadRoot(PreloadJsonResourceInfo& info, eng::JsonValue root) {
    const eng::JsonValue sheets = root["textures"];
    const eng::JsonValue images = root["texturesPng"];
    const size_t n = sheets.isArray() ? sheets.size() : 0;
    const size_t m = images.isArray() ? images.size() : 0;
    // The same pairing rule as in loadSpriteSheets; the two must agree, or the preloader would
    // fetch other textures than the reader uses.
    if (n >= 1 && n == m) {
        const std::string folder = YKUtils::getFilePath(info.preloadInfo->fileName.c_str());
        for (eng::JsonValue image : images.elements()) {
            const char* name = image.asCString();
            if (name) YKLayerJsonPreload::addTextureIfExists(info, folder + name);
        }
        // With sheets in use the widgets' paths are frame names inside them and not files, so the
        // walk looks for skeletons alone.
        parseJsonPreloadNode(root["widgetTree"], info, true);
    } else {
        parseJsonPreloadNode(root["widgetTree"], info, false);
    }
}

void YKLayerJson1x::parseJsonPreloadNode(eng::JsonValue node, PreloadJsonResourceInfo& info, bool skeletonsOnly) {
    const JsonNodeType kind = getJsonNodeType(node);
    const eng::JsonValue options = node["options"];
    if (!skeletonsOnly) {
        if (kind == kJsonNodeTypeSprite) {
            if (const char* path = getJsonOptionsPath(options, "fileNameData"))
                YKLayerJsonPreload::addTextureIfExists(info, path);
        } else if (kind == kJsonNodeTypeBMFont) {
            if (const char* path = getJsonOptionsPath(options, "fileNameData")) {
                // The font's texture is assumed to lie beside it under the same name: "num.fnt"
                // leads to "num.png".
                std::string picture = path;
                YKUtils::replace(picture, ".fnt", ".png");
                YKLayerJsonPreload::addTextureIfExists(info, picture);
            }
        } else if (kind == kJsonNodeTypeButton) {
            // All three states are collected, so the first press or disabling does not have to
            // load a texture.
            for (const char* key : {"normalData", "pressedData", "disabledData"})
                if (const char* path = getJsonOptionsPath(options, key))
                    YKLayerJsonPreload::addTextureIfExists(info, path);
        }
    }
    // Outside the test above because skeletons name their own files whether or not the layout has
    // sheets. Incomplete or malformed properties are passed over without a log line; makeSkeleton
    // reports them when the layout is built.
    if (kind == kJsonNodeTypeSkeleton) {
        if (const char* property = options.getCString("customProperty", nullptr)) {
            eng::JsonDocument doc;
            if (doc.parse(property)) {
                const char* json = doc.root().getCString("JsonFile", nullptr);
                const char* atlas = doc.root().getCString("AtlasFile", nullptr);
                if (json && atlas) YKLayerJsonPreload::addSkeleton(info, json, atlas);
            }
        }
    }
    // Goes on below widgets of unknown kind too, which the reader drops with their subtree, so the
    // list may name more than the layout will show.
    for (eng::JsonValue child : arrayElements(node["children"])) parseJsonPreloadNode(child, info, skeletonsOnly);
}
