#pragma once
// YKLayerJson1x: the layout layer for the editor's 1.x files: a widget tree
// under "widgetTree", optional sprite sheets under "textures" and
// "texturesPng", and named animations under "animation"/"actionlist", each a
// list of per-node keyframe tracks turned into ready-made actions
// (YKJsonAnimation).
//
// Reading (initFromJsonFile or create): the sheets go into the sprite-frame
// cache (pictures are then frame names), the widgets become nodes (kinds by
// "classname"), each child placed as an offset from its parent's anchor
// point and registered under its "name" before its own children; then the
// animations are made against the finished tree.
//
// Animations: playAnimation(name, stop) runs each track's action on its node,
// after stopping that node's action of the same tag (stop false) or all its
// actions (stop true); looping comes from the file. playAllAnimation plays
// them all in ascending name order. A name the layout does not define plays
// nothing, has duration 0 and is neither playing nor looping.
//
// Main thread only; the preload scans (static) run on the preloader's workers.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layout/YKLayerJson.h"

namespace eng {
class Action;
class FiniteTimeAction;
} // namespace eng

struct PreloadJsonResourceInfo;

// One named animation: per animated node one finished action carrying its
// track's tag. Holds a reference to every node and action.
class YKJsonAnimation {
public:
    struct Track {
        eng::Node* node;
        eng::Action* action;
    };
    // Takes a reference to each node and action.
    YKJsonAnimation(const std::vector<Track>& tracks, float duration, bool loop);
    ~YKJsonAnimation();
    YKJsonAnimation(const YKJsonAnimation&) = delete;
    YKJsonAnimation& operator=(const YKJsonAnimation&) = delete;

    void playAnimation(bool stop);
    void stopAnimation();
    bool isAnimationPlaying() const;
    float getDuration() const { return duration; }
    bool isLoop() const { return loop; }
    const std::vector<Track>& getTracks() const { return tracks; }

private:
    std::vector<Track> tracks;
    float duration = 0;
    bool loop = false;
};

class YKLayerJson1x : public YKLayerJson {
public:
    static YKLayerJson1x* create(const char* file);
    YKLayerJson1x() = default;
    ~YKLayerJson1x() override;

    // Reads and parses the file and builds it into this layer; false when the
    // file cannot be read or parsed.
    virtual bool initFromJsonFile(const char* file);
    bool initFromJson(eng::JsonValue root, const char* file) override;

    static JsonNodeType getJsonNodeType(eng::JsonValue value);
    // The "path" text of the object under key; null when absent or not a text.
    static const char* getJsonOptionsPath(eng::JsonValue options, const char* key);

    eng::Node* createJsonNodeByType(const char* name, JsonNodeType type, const char* file1, const char* file2,
                                    bool horizontal) override;

    // --- animations ---------------------------------------------------------------
    YKActionTimeline* playAllAnimation(bool stop, bool loop = true, eng::Node* target = nullptr,
                                       const AnimationCallback& callback = nullptr) override;
    YKActionTimeline* playAnimation(const char* name, bool stop = false, bool loop = true,
                                    eng::Node* target = nullptr, const AnimationCallback& callback = nullptr) override;
    virtual void stopAnimation(const char* name);
    void stopAllAnimation() override;
    virtual bool isAnimationLoop(const char* name);
    virtual bool isAnimationPlaying(const char* name);
    float getAnimationDuration(const char* name) override;
    bool isUseSpriteFrames() const { return useSpriteFrames; }
    // The animation of a name, or null.
    const YKJsonAnimation* getJsonAnimation(const char* name) const { return findAnimation(name); }
    size_t getJsonAnimationCount() const { return animations.size(); }

    // --- preload scans (any thread) --------------------------------------------------
    // The sheet images, or (without sheets) the widgets' pictures, and the
    // skeletons that the layout names, into info.
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo& info, eng::JsonValue root);
    static void parseJsonPreloadNode(eng::JsonValue node, PreloadJsonResourceInfo& info, bool skeletonsOnly);

protected:
    eng::Node* createAndReadJsonNode(eng::JsonValue widget);
    eng::Node* readJsonNode(eng::JsonValue widget, eng::Node* node);
    eng::Node* readJsonNodeOptions(eng::JsonValue options, eng::Node* node, JsonNodeType* kindOut);
    void readAllJsonAnimation(eng::JsonValue animation);
    void readJsonAnimation(eng::JsonValue entry);
    eng::Action* readJsonNodeAnimation(eng::Node* node, eng::JsonValue track, bool loop, float unittime,
                                       float* duration);
    eng::FiniteTimeAction* readJsonNodeAnimationFrame(eng::Node* node, eng::JsonValue keyframe, float duration);

private:
    void loadSpriteSheets(eng::JsonValue root, const char* file);
    void applySpriteOptions(eng::JsonValue options, eng::Node* node, bool button);
    void applyLabelOptions(eng::JsonValue options, eng::Node* node);
    void applyBMFontOptions(eng::JsonValue options, eng::Node* node);
    eng::Node* makeSkeleton(eng::JsonValue options, const char* name);
    eng::Node* makeScrollLayer(eng::JsonValue options, const char* name, JsonNodeType kind);
    void setPicture(YKSprite* sprite, const char* path);
    YKJsonAnimation* findAnimation(const char* name) const;

    bool useSpriteFrames = false;
    std::map<std::string, std::unique_ptr<YKJsonAnimation>> animations;
};
