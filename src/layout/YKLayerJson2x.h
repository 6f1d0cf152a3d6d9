#pragma once
// YKLayerJson2x: the layout layer for the editor's 2.x files
// ("Content"/"Content"/"ObjectData", nodes by "ctype", frame timelines under
// "Animation").
//
// Reading (create, initFromJsonFile, or YKLayerJson::create for a file
// without "widgetTree"): the root node object's options go onto the layer
// itself; every child is made by its kind, given its kind's options, then the
// general ones, registered under its "Name" and read on into its children,
// which it takes with local z-orders 10, 20, 30, ... (a skipped child takes
// no number). Numbers of positions, sizes, scales, anchors and rotations are
// cut to two decimals (12.3456 -> 12.34, -1.239 -> -1.23). Then the timeline
// (YKActionTimeline) is read, bound to the nodes and shown at frame 0.
//
// Nested layouts ("ProjectNodeObjectData") read their file into a layout of
// their own (its own registry and timeline). A file that names itself,
// directly or through the layouts it nests, is not read again (the nested
// node stays empty, with a log line); nesting deeper than kMaxNesting or
// more than kMaxNestedLayouts nested layouts under one layout are refused
// the same way.
//
// Playing: the layout's own timeline never runs; every play runs a fresh clone
// with action tag 32019 on the layout (tracks bound by action tag) or on a
// target (every track drives the target), hands it to the callback, then
// plays the whole timeline or a named range.
//
// Main thread only; the preload scans (static) run on the preloader's workers.
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/Label.h"
#include "layout/YKLayerJson.h"

struct PreloadJsonResourceInfo;

class YKLayerJson2x : public YKLayerJson {
public:
    static constexpr int kMaxNesting = 16;
    static constexpr int kMaxNestedLayouts = 1024;

    static YKLayerJson2x* create(const char* file);
    YKLayerJson2x();
    ~YKLayerJson2x() override;

    // Reads and parses the file and builds it into this layer; false when the
    // file cannot be read or parsed or has no "Content"/"Content".
    virtual bool initFromJsonFile(const char* file);
    bool initFromJson(eng::JsonValue root, const char* file) override;

    // The node kind of a 2.x node object (its "ctype").
    static JsonNodeType getJsonNodeType(eng::JsonValue node);
    eng::Node* createJsonNodeByType(const char* name, JsonNodeType type, const char* file1, const char* file2,
                                    bool horizontal) override;

    // --- value readers (also used by the timeline's frame readers) -----------------------
    // v cut (not rounded) to two decimals in single precision.
    static float twoDecimals(float v);
    // "X", "Y" (default 0), two decimals.
    static eng::Vec2 parseJsonPosition(eng::JsonValue value);
    // "X", "Y" (default 0), two decimals; *present tells whether the object is there.
    static eng::Size parseJsonSize(eng::JsonValue value, bool* present);
    // "ScaleX", "ScaleY" (default 1), two decimals.
    static eng::Vec2 parseJsonScale(eng::JsonValue value);
    // "ScaleX", "ScaleY" (default 0), two decimals.
    static eng::Vec2 parseJsonAnchorPoint(eng::JsonValue value);
    // "R", "G", "B" (default 255 each, kept within 0..255); no alpha.
    static eng::Color3B parseJsonColor(eng::JsonValue value);
    // "Src" (default 1), "Dst" (default 771).
    static eng::BlendFunc parseJsonBlendFunc(eng::JsonValue value);
    // "Path"; empty when absent.
    static std::string parseJsonFilePath(eng::JsonValue value);
    // Absent: 0 (left / top); "HT_Center" / "VT_Center": 1; any other text: 2.
    static eng::TextHAlignment parseJsonTextHAlignment(eng::JsonValue value);
    static eng::TextVAlignment parseJsonTextVAlignment(eng::JsonValue value);
    // The elements of an array (nothing for anything else).
    static eng::JsonElementRange arrayOf(eng::JsonValue value) { return arrayElements(value); }

    // --- animations ---------------------------------------------------------------------
    YKActionTimeline* getActionTimeline() override { return actionTimeline; }
    YKActionTimeline* playAllAnimation(bool stop, bool loop = true, eng::Node* target = nullptr,
                                       const AnimationCallback& callback = nullptr) override;
    YKActionTimeline* playAnimation(const char* name, bool stop = false, bool loop = true, eng::Node* target = nullptr,
                                    const AnimationCallback& callback = nullptr) override;
    // Only the tracks that reach into the range play (their frames kept).
    YKActionTimeline* playAnimationOnly(const char* name, bool stop, bool loop, eng::Node* target,
                                        const AnimationCallback& callback) override;
    // Only the tracks that reach into the range play, with only their frames inside it.
    YKActionTimeline* playAnimationFramesOnly(const char* name, bool stop, bool loop, eng::Node* target,
                                              const AnimationCallback& callback) override;
    virtual YKActionTimeline* playAnimationFramesOnly(const char* name, bool stop, bool loop, eng::Node* target,
                                                      const AnimationCallback& callback, bool removeFrames);
    // Every track drives `target` (required), its position frames taken as
    // offsets from the target's position now.
    YKActionTimeline* playAnimationRelative(eng::Node* target, const char* name, bool stop, bool loop,
                                            const AnimationCallback& callback) override;
    // Stops every clone running on the layout with action tag 32019.
    void stopAllAnimation() override;
    float getAnimationDuration(const char* name) override;

    // --- which files a node uses (one rule for the reader and the preload scan) ---------
    // How a node object of `kind` is made: "EditorOnly" skips it with its
    // subtree; "LayoutOnly" puts a plain node in its place, which uses none of
    // the node's own files but still gets its children. Both apply to
    // sprites, image views, buttons and skeletons only.
    enum class NodeMaking { Skipped, PlainNode, Itself };
    static NodeMaking nodeMakingOf(eng::JsonValue node, JsonNodeType kind);
    // The picture files (as the file names them; empty paths left out) that a
    // node object of `kind`, made as itself, loads or keeps for later: the
    // background of layers and scroll layers, the picture of sprites and image
    // views, a button's own, normal, pressed and disabled pictures, and the
    // page beside a bitmap font (its ".fnt" made ".png").
    static std::vector<std::string> pictureFilesOf(eng::JsonValue node, JsonNodeType kind);
    // The texture a texture frame's "TextureFile" object names: "Path" for
    // "Type" "Normal", "Plist" for any other type.
    static std::string textureFrameFile(eng::JsonValue textureFile);

    // --- preload scans ---------------------------------------------------------------
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo& info, eng::JsonValue root);
    static void parseJsonPreloadNode(eng::JsonValue node, PreloadJsonResourceInfo& info, bool skipImages);
    // The "Path" of the object under key, when the file exists (nothing with skipImages).
    static void parseJsonPreloadNodeFilePath(eng::JsonValue node, const char* key, PreloadJsonResourceInfo& info,
                                             bool skipImages);
    static void parseJsonPreloadNodeAnimations(eng::JsonValue timelines, PreloadJsonResourceInfo& info);

protected:
    // --- the tree walk ------------------------------------------------------------------
    eng::Node* createAndReadJsonNode(eng::JsonValue nodeObject, JsonNodeType* kindOut);
    eng::Node* readJsonNode(eng::JsonValue nodeObject, eng::Node* node);
    eng::Node* readJsonNodeOptions(eng::JsonValue nodeObject, eng::Node* node, JsonNodeType* kindOut);

    // --- options by kind (each returns the node to use, or null to skip it) ---------------
    virtual void readJsonNodeOptionsGeneral(eng::JsonValue nodeObject, eng::Node* node, JsonNodeType kind);
    virtual eng::Node* readJsonNodeOptionsLayer(eng::JsonValue nodeObject, eng::Node* node);
    virtual eng::Node* readJsonNodeOptionsSprite(eng::JsonValue nodeObject, eng::Node* node);
    virtual eng::Node* readJsonNodeOptionsImageView(eng::JsonValue nodeObject, eng::Node* node);
    virtual eng::Node* readJsonNodeOptionsButton(eng::JsonValue nodeObject, eng::Node* node);
    virtual eng::Node* readJsonNodeOptionsParticle(eng::JsonValue nodeObject, const char* name);
    virtual eng::Node* readJsonNodeOptionsSpine(eng::JsonValue nodeObject, const char* name);
    virtual eng::Node* readJsonNodeOptionsLabel(eng::JsonValue nodeObject, eng::Node* node);
    virtual eng::Node* readJsonNodeOptionsBMFont(eng::JsonValue nodeObject, eng::Node* node);
    virtual eng::Node* readJsonNodeOptionsScrollLayer(eng::JsonValue nodeObject, const char* name, JsonNodeType kind);
    virtual eng::Node* readJsonNodeOptionsTMXTiledMap(eng::JsonValue nodeObject, const char* name);
    virtual eng::Node* readJsonNodeOptionsLayerJson(eng::JsonValue nodeObject, eng::Node* node);

private:
    // Steps a, b, c and d of every play: null without a timeline; the clone,
    // started on the layout or the target, otherwise.
    YKActionTimeline* startClone(bool stop, eng::Node* target, const char* onlyName, bool removeFrames);
    // Whether `file` may be read as a layout nested in this one (see the top).
    bool mayNest(const std::string& file) const;
    YKLayerJson2x* outermost();
    // The node scan; the root's own files are those the reader puts on the layer itself.
    static void preloadNode(eng::JsonValue node, PreloadJsonResourceInfo& info, bool skipImages, bool root);

    YKActionTimeline* actionTimeline = nullptr;  // retained
    // While this layout is read as a nested one: the layout that nests it.
    YKLayerJson2x* nestingParent = nullptr;
    int nestedLayoutsRead = 0;  // counted on the outermost layout while it reads
};
