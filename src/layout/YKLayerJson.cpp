/*
 * Loads a layout file into one of two layer classes, chosen by a member of its root, and keeps a
 * registry in which the layout's nodes are found by key. The registry is two parallel lists, keys
 * and retained nodes, so an entry must be added or erased in both at the same index. Its
 * references are separate from those of the child list: a node taken out of the tree stays alive
 * while it is registered. The playback methods here do nothing and answer null.
 */
#include "layout/YKLayerJson.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "layout/YKLayerJson1x.h"
#include "layout/YKLayerJson2x.h"
#include "nodes/YKButton.h"
#include "nodes/YKScrollLayer.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSkeletonData.h"
#include "nodes/YKSprite.h"
#include "nodes/YKSpriteImageView.h"

namespace {
constexpr const char* kTag = "YKLayerJson";

// A null key matches nothing, not even an entry stored under an empty key.
bool sameKey(const std::string& a, const char* b) { return b && a == b; }

template <typename T>
T* downcast(eng::Node* node) {
    return dynamic_cast<T*>(node);
}
} // namespace

// --- construction -------------------------------------------------------------------------

YKLayerJson* YKLayerJson::create(const char* file) {
    std::unique_ptr<eng::JsonDocument> doc = readJsonFromFile(file);
    if (!doc) return nullptr;
    const eng::JsonValue root = doc->root();
    YKLayerJson* layer = nullptr;
    // Any root without the 1.x marker goes to the 2.x reader; a false result from its
    // initialisation rejects the file.
    if (isJson1x(root)) {
        layer = new YKLayerJson1x();
    } else {
        layer = new YKLayerJson2x();
    }
    if (!layer->initFromJson(root, file)) {
        // Deleted directly because it is not autoreleased yet; doing that any earlier would free a
        // failed layer twice.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

YKLayerJson::~YKLayerJson() { clearRegistry(); }

bool YKLayerJson::initFromJson(eng::JsonValue, const char* file) {
    jsonFileName = file ? file : "";
    // Both steps are needed before reading into a layer again: removing the children alone would
    // leave the old nodes registered and alive.
    removeAllChildrenWithCleanup(true);
    clearRegistry();
    return true;
}

void YKLayerJson::clearRegistry() {
    // Entries go first, then the references: a node freed here may be the
    // last holder of something that looks the registry up again.
    std::vector<eng::Node*> nodes;
    nodes.swap(subNodes);
    subNodeKeys.clear();
    for (eng::Node* n : nodes) n->release();
}

// --- JSON helpers ---------------------------------------------------------------------------

eng::Data YKLayerJson::readJsonFileData(const char* file) {
    if (!file || !*file) return eng::Data();
    return eng::FileUtils::getInstance()->getDataFromFile(file);
}

std::unique_ptr<eng::JsonDocument> YKLayerJson::readJsonFromFile(const char* file) {
    eng::Data data = readJsonFileData(file);
    if (data.isNull()) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "cannot read layout %s", file ? file : "(null)");
        return nullptr;
    }
    auto doc = std::make_unique<eng::JsonDocument>();
    if (!doc->parse(data.view())) {
        // The name can be printed unguarded here, as a null one gives null data and has returned
        // above.
        eng::logPrint(eng::LOG_DEBUG, kTag, "layout %s is not JSON: %s at byte %zu", file, doc->errorText().c_str(),
                      doc->errorOffset());
        return nullptr;
    }
    return doc;
}

bool YKLayerJson::isJson1x(eng::JsonValue root) { return root.hasMember("widgetTree"); }

eng::JsonValue YKLayerJson::Json_getItemAt(eng::JsonValue value, int index) {
    // Negative indices read the first element; cast directly, -1 would become a huge unsigned
    // index.
    return value.at(index <= 0 ? 0 : static_cast<size_t>(index));
}

bool YKLayerJson::Json_getBool(eng::JsonValue value, const char* key, bool defaultValue) {
    return value.getBool(key ? key : "", defaultValue);
}

eng::JsonElementRange YKLayerJson::arrayElements(eng::JsonValue value) {
    // A value that is not an array gives an empty range, so callers can loop without checking the
    // type.
    return eng::JsonElementRange(value.isArray() ? value : eng::JsonValue());
}

// --- registry ---------------------------------------------------------------------------------

int YKLayerJson::getSubNodeIndexByKey(const char* key) const {
    if (!key) return -1;
    // The first match wins, so a later entry with the same key stays hidden until the earlier one
    // is removed.
    for (size_t i = 0; i < subNodeKeys.size(); ++i)
        if (sameKey(subNodeKeys[i], key)) return static_cast<int>(i);
    return -1;
}

const char* YKLayerJson::getSubKeyByNode(const eng::Node* node) const {
    // Refused because slots may hold null: searching for it would answer with the key of an empty
    // slot.
    if (!node) return nullptr;
    for (size_t i = 0; i < subNodes.size(); ++i)
        if (subNodes[i] == node) return subNodeKeys[i].c_str();
    return nullptr;
}

const char* YKLayerJson::getSubKeyByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    // Points into the stored key, so it must not be kept across a change to the registry.
    return subNodeKeys[static_cast<size_t>(index)].c_str();
}

eng::Node* YKLayerJson::getSubNodeByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    // May be null for a valid index too, when the entry was added without a node.
    return subNodes[static_cast<size_t>(index)];
}

YKBase* YKLayerJson::getSubBase(const char* key) const { return YKBase::convertToYKBase(getSubNode(key)); }
// The casts answer null both for a key without a node and for a node of another class, so callers
// cannot tell the two apart.
YKSprite* YKLayerJson::getSubSprite(const char* key) const { return downcast<YKSprite>(getSubNode(key)); }
YKSpriteImageView* YKLayerJson::getSubImageView(const char* key) const {
    return downcast<YKSpriteImageView>(getSubNode(key));
}
YKLayer* YKLayerJson::getSubLayer(const char* key) const { return downcast<YKLayer>(getSubNode(key)); }
YKButton* YKLayerJson::getSubButton(const char* key) const { return downcast<YKButton>(getSubNode(key)); }
eng::Label* YKLayerJson::getSubLabel(const char* key) const { return downcast<eng::Label>(getSubNode(key)); }
YKSkeletonAnimation* YKLayerJson::getSubSkeleton(const char* key) const {
    return downcast<YKSkeletonAnimation>(getSubNode(key));
}
YKScrollLayer* YKLayerJson::getSubScrollLayer(const char* key) const {
    return downcast<YKScrollLayer>(getSubNode(key));
}
eng::ParticleSystemQuad* YKLayerJson::getSubParticle(const char* key) const {
    return downcast<eng::ParticleSystemQuad>(getSubNode(key));
}
YKLayerJson* YKLayerJson::getSubLayerJson(const char* key) const { return downcast<YKLayerJson>(getSubNode(key)); }

// Appends without looking for the key, so a second node under a used key is hidden behind the
// first; setSubNode replaces instead. A null key is stored as an empty string.
void YKLayerJson::addSubNode(const char* key, eng::Node* node) {
    if (node) node->retain();
    subNodeKeys.emplace_back(key ? key : "");
    subNodes.push_back(node);
    // A null node keeps its place so that the two lists stay parallel; it is
    // never released.
}

// Changes the registry only. Unlike replaceSubNode, it leaves parents and children as they are.
void YKLayerJson::setSubNode(const char* key, eng::Node* node) {
    const int i = getSubNodeIndexByKey(key);
    if (i < 0) {
        addSubNode(key, node);
        return;
    }
    eng::Node*& slot = subNodes[static_cast<size_t>(i)];
    if (slot == node) return;
    if (node) node->retain();
    // The slot is updated before the old node is released, since that release may free it and run
    // code that reads the registry.
    eng::Node* old = slot;
    slot = node;
    if (old) old->release();
}

void YKLayerJson::replaceSubNode(const char* key, eng::Node* newNode, bool copyProperties) {
    const int i = getSubNodeIndexByKey(key);
    // An unknown key does nothing here, while setSubNode would add it.
    if (i < 0 || !newNode) return;
    eng::Node* old = subNodes[static_cast<size_t>(i)];
    if (old == newNode) return;
    // This becomes the registry's reference. It is taken before the node leaves its present
    // parent, which may hold the last one.
    newNode->retain();
    if (old) {
        newNode->setName(old->getName());
        if (copyProperties) {
            newNode->setPosition(old->getPosition());
            newNode->setScale(old->getScale());
            newNode->setRotation(old->getRotation());
            newNode->setOpacity(old->getOpacity());
            newNode->setColor(old->getColor());
        }
        if (eng::Node* parent = old->getParent()) {
            // Detached without cleanup, so its running actions survive the move to the new parent.
            if (newNode->getParent()) newNode->removeFromParentAndCleanup(false);
            parent->addChild(newNode, old->getLocalZOrder(), old->getTag());
            // The registry still holds the old node here, so leaving the parent cannot free it
            // before the release below.
            old->removeFromParentAndCleanup(true);
        }
    }
    subNodes[static_cast<size_t>(i)] = newNode;
    if (old) old->release();
}

void YKLayerJson::removeSubNode(const char* key, bool cleanup) {
    const int i = getSubNodeIndexByKey(key);
    if (i < 0) return;
    eng::Node* node = subNodes[static_cast<size_t>(i)];
    // The entry leaves both lists before the node leaves its parent, so code run by that removal
    // no longer finds it. The registry's reference keeps the node alive until the release at the
    // end.
    subNodes.erase(subNodes.begin() + i);
    subNodeKeys.erase(subNodeKeys.begin() + i);
    if (!node) return;
    node->removeFromParentAndCleanup(cleanup);
    node->release();
}

YKBase* YKLayerJson::setSubNodeOnClick(const char* key, const YKTouchCallback& callback, int effectMode,
                                       int priority, bool swallow) {
    YKBase* base = YKBase::convertToYKBase(getSubNode(key));
    if (!base) return nullptr;
    base->setOnClick(callback);
    // Any value other than 0 or 1 leaves the click effect as it is.
    if (effectMode == 0) base->noClickMoveEffect();
    else if (effectMode == 1) base->defaultClickMoveEffect();
    base->setTouchSwallowsTouches(swallow);
    base->setTouchPriority(priority);
    return base;
}

// --- factory ------------------------------------------------------------------------------------

eng::Node* YKLayerJson::createJsonNodeByType(const char*, JsonNodeType type, const char* file1, const char* file2,
                                             bool horizontal) {
    switch (type) {
    case kJsonNodeTypeLayer: return YKLayer::create();
    case kJsonNodeTypeSprite: return YKSprite::create();
    case kJsonNodeTypeButton: return YKButton::create();
    case kJsonNodeTypeLabel:
    case kJsonNodeTypeBMFont: return eng::Label::create();
    case kJsonNodeTypeSkeleton: {
        if (!file1 || !file2 || !*file1 || !*file2) return nullptr;
        // Cached data, looked up by the skeleton file alone, is used instead of loading the two
        // files. The names are then set by hand, because createWithData is given nothing but the
        // data.
        if (YKSkeletonData* holder = YKSkeletonDataCache::getInstance()->getSkeletonData(file1)) {
            YKSkeletonAnimation* node = YKSkeletonAnimation::createWithData(holder);
            if (node) {
                node->setSkeletonDataFile(file1);
                node->setAtlasFile(file2);
            }
            return node;
        }
        return YKSkeletonAnimation::createWithFile(file1, file2, 1.0f);
    }
    case kJsonNodeTypeScrollView:
    case kJsonNodeTypeListView:
    case kJsonNodeTypePageView:
        // The three list kinds share the scroll classes, and the direction alone decides which one
        // is made.
        if (horizontal) return YKHScrollLayer::create();
        return YKVScrollLayer::create();
    default: return nullptr;
    }
}

void YKLayerJson::readJsonNodeCompleted(const char*, eng::Node*) {}

YKActionTimeline* YKLayerJson::playAnimationOnly(const char*, bool, bool, eng::Node*, const AnimationCallback&) {
    // The callback is not called, so a caller waiting for it has to check for null.
    return nullptr;
}
YKActionTimeline* YKLayerJson::playAnimationFramesOnly(const char*, bool, bool, eng::Node*,
                                                       const AnimationCallback&) {
    return nullptr;
}
YKActionTimeline* YKLayerJson::playAnimationRelative(eng::Node*, const char*, bool, bool, const AnimationCallback&) {
    return nullptr;
}

// --- list views -------------------------------------------------------------------------------------

void YKLayerJson::shiftListViewItems(eng::Node* listView) {
    auto* list = dynamic_cast<YKScrollLayer*>(listView);
    // Horizontal lists and nodes of other classes are left untouched.
    if (!list || list->isHScrollbox()) return;
    const eng::Vector<eng::Node*>& children = listView->getChildren();
    if (children.empty()) return;
    // Read straight after the children were added: the list is still in the order they came.
    eng::Node* first = children.at(0);
    // How far the first child's top edge lies above the list's height. With y 180, height 60,
    // anchor 0.5 and a list 200 high, it is 180 + 30 - 200 = 10, so every child moves down by 10.
    const float overflow = first->getPositionY() + first->getContentSize().height * (1 - first->getAnchorPoint().y) -
                           listView->getContentSize().height;
    // The negated test also returns when the overflow is not a number, which would otherwise
    // spread to every position.
    if (!(overflow > 0)) return;
    for (eng::Node* c : children) {
        c->setPositionY(c->getPositionY() - overflow);
        // Saved again after the move, so that the stored position matches the shifted one.
        if (YKBase* b = YKBase::convertToYKBase(c)) b->saveCurrentPosition();
    }
}
