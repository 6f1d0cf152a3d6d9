#pragma once
// YKLayerJson: the layer that builds a scene editor's layout file under itself
// and keeps a registry in which game code finds the built nodes by their
// editor names. Abstract: YKLayerJson1x reads the editor's 1.x format and
// YKLayerJson2x its 2.x format; create(file) picks the reader from the file.
//
// The registry lists (key, node) pairs in document pre-order (a parent before
// its children, siblings in file order), duplicates allowed; lookups take the
// first match and compare keys byte for byte. The registry holds a reference
// to each of its nodes, so a node that game code moved elsewhere in the tree
// or removed from it stays valid for lookups as long as its entry (and the
// layout) lives; removeSubNode, replaceSubNode and the next read let go of it.
//
// Instances are main-thread only. The static JSON helpers keep no state and
// are also called by the preloader's worker threads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Json.h"
#include "engine/platform/Data.h"
#include "nodes/YKLayer.h"

namespace eng {
class Label;
class ParticleSystemQuad;
} // namespace eng

class YKActionTimeline;
class YKButton;
class YKScrollLayer;
class YKSkeletonAnimation;
class YKSprite;
class YKSpriteImageView;

// Node kinds of the layout files (the 1.x "classname", the 2.x "ctype").
enum JsonNodeType : int {
    kJsonNodeTypeNone = 0,
    kJsonNodeTypeLayer = 1,
    kJsonNodeTypeSprite = 2,
    kJsonNodeTypeButton = 3,
    kJsonNodeTypeLabel = 4,
    kJsonNodeTypeSkeleton = 5,
    kJsonNodeTypeBMFont = 6,
    kJsonNodeTypeScrollView = 7,
    kJsonNodeTypeListView = 8,
    kJsonNodeTypePageView = 9,
    kJsonNodeTypeImageView = 10,
    kJsonNodeTypeParticle = 11,
    kJsonNodeTypeLayerJson = 12,
    kJsonNodeTypeTileMap = 13,
};

class YKLayerJson : public YKLayer {
public:
    using AnimationCallback = std::function<void(YKActionTimeline*)>;

    // Reads the file and builds it with the reader its root asks for (a root
    // member "widgetTree", in any letter case, means 1.x). Autoreleased, or
    // null when the file cannot be read or parsed or the reader fails.
    static YKLayerJson* create(const char* file);

    const std::string& getJsonFileName() const { return jsonFileName; }

    // --- JSON helpers (no state; any thread) -------------------------------------
    // The file's bytes through the engine's lookup; a null Data when unreadable.
    static eng::Data readJsonFileData(const char* file);
    // The parsed file, or null (with a log line) when it cannot be read or parsed.
    static std::unique_ptr<eng::JsonDocument> readJsonFromFile(const char* file);
    static bool isJson1x(eng::JsonValue root);
    // The child of an object or array at a 0-based position (the first one for
    // 0 or less); invalid past the end.
    static eng::JsonValue Json_getItemAt(eng::JsonValue value, int index);
    // True only for the literal true; any other present value is false.
    static bool Json_getBool(eng::JsonValue value, const char* key, bool defaultValue);

    // --- registry -------------------------------------------------------------------
    int getSubNodeCount() const { return static_cast<int>(subNodes.size()); }
    int getSubNodeIndexByKey(const char* key) const;
    const char* getSubKeyByNode(const eng::Node* node) const;
    const char* getSubKeyByIndex(int index) const;
    eng::Node* getSubNodeByIndex(int index) const;
    eng::Node* getSubNode(const char* key) const { return getSubNodeByIndex(getSubNodeIndexByKey(key)); }

    // Typed lookups: null for a key that is not registered or a node of another class.
    YKBase* getSubBase(const char* key) const;
    YKSprite* getSubSprite(const char* key) const;
    YKSpriteImageView* getSubImageView(const char* key) const;
    YKLayer* getSubLayer(const char* key) const;
    YKButton* getSubButton(const char* key) const;
    eng::Label* getSubLabel(const char* key) const;
    YKSkeletonAnimation* getSubSkeleton(const char* key) const;
    YKScrollLayer* getSubScrollLayer(const char* key) const;
    eng::ParticleSystemQuad* getSubParticle(const char* key) const;
    YKLayerJson* getSubLayerJson(const char* key) const;

    // Appends an entry (the node is not added to the scene graph).
    void addSubNode(const char* key, eng::Node* node);
    // Points the first entry of the key at the node, or appends one.
    void setSubNode(const char* key, eng::Node* node);
    // Puts newNode in the registered node's place in the scene graph (parent,
    // local z-order, tag, name; with copyProperties also position, scale,
    // rotation, opacity and colour) and in the registry; the old node is
    // removed with cleanup.
    void replaceSubNode(const char* key, eng::Node* newNode, bool copyProperties);
    // Removes the node from its parent and its entry from the registry.
    void removeSubNode(const char* key, bool cleanup);
    // The click callback and touch settings on the registered node's YKBase
    // side (effect mode 0 no press effect, 1 the default one, other values
    // leave it); null when there is none.
    YKBase* setSubNodeOnClick(const char* key, const YKTouchCallback& callback, int effectMode = -1,
                              int priority = 0, bool swallow = true);

    // --- reading ----------------------------------------------------------------------
    // The node of a kind (autoreleased), or null for kinds it cannot make and
    // when creation fails. file1: skeleton JSON; file2: atlas. horizontal:
    // the axis of the scroll kinds.
    virtual eng::Node* createJsonNodeByType(const char* name, JsonNodeType type, const char* file1,
                                            const char* file2, bool horizontal);
    // Called after a node and its subtree are read, before it joins its parent
    // (also for a node that came back null).
    virtual void readJsonNodeCompleted(const char* name, eng::Node* node);

    // --- animations ---------------------------------------------------------------------
    virtual YKActionTimeline* playAllAnimation(bool stop, bool loop = true, eng::Node* target = nullptr,
                                               const AnimationCallback& callback = nullptr) = 0;
    virtual YKActionTimeline* playAnimation(const char* name, bool stop = false, bool loop = true,
                                            eng::Node* target = nullptr,
                                            const AnimationCallback& callback = nullptr) = 0;
    virtual YKActionTimeline* playAnimationOnly(const char* name, bool stop, bool loop, eng::Node* target,
                                                const AnimationCallback& callback);
    virtual YKActionTimeline* playAnimationFramesOnly(const char* name, bool stop, bool loop, eng::Node* target,
                                                      const AnimationCallback& callback);
    virtual YKActionTimeline* playAnimationRelative(eng::Node* target, const char* name, bool stop, bool loop,
                                                    const AnimationCallback& callback);
    virtual void stopAllAnimation() = 0;
    virtual float getAnimationDuration(const char* name) = 0;
    virtual YKActionTimeline* getActionTimeline() { return nullptr; }

    // Stores the file name, removes every child (with cleanup) and empties the
    // registry. Readers call it after initialising themselves as a layer.
    virtual bool initFromJson(eng::JsonValue root, const char* file);

protected:
    YKLayerJson() = default;
    ~YKLayerJson() override;

    // A vertical list view whose first child pokes out above its top: every
    // child moves down by the overflow, so the first item's top edge meets
    // the list's top edge.
    static void shiftListViewItems(eng::Node* listView);
    // The value's elements when it is an array; nothing otherwise.
    static eng::JsonElementRange arrayElements(eng::JsonValue value);

private:
    void clearRegistry();

    std::string jsonFileName;
    std::vector<std::string> subNodeKeys;
    std::vector<eng::Node*> subNodes;  // parallel to subNodeKeys; each retained
};
