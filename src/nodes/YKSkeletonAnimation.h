#pragma once
// YKSkeletonAnimation: the engine's skeletal-animation node joined with YKBase,
// so that characters, props and buildings drawn as skeletons answer touches
// like every other node of the library.
//
// On top of the engine node: creation from shared cached data, animations by
// track (play, queue, reverse, pause, seek, completion and loop queries, the
// name last started on each track), mixes between groups of animations, slot
// pictures from files or textures, overwriting an attachment's pixels in its
// atlas page, slot opacity and timed slot fades (which run on while the
// animation is paused), bone and slot geometry, nodes bound to bones, a
// rotation-aware bounding box and touch test, and cloning.
//
// Main thread only. A node whose data could not be loaded has no skeleton: it
// draws nothing, plays nothing and answers every query with its empty value.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/SkeletonAnimation.h"
#include "nodes/YKBase.h"
#include "nodes/YKSkeletonData.h"

namespace eng {
class Image;
class Texture2D;
} // namespace eng

class YKSkeletonAnimation : public eng::SkeletonAnimation, public YKBase {
public:
    eng::Node* nodeInstance() override { return this; }
    const eng::Node* nodeInstance() const override { return this; }

    // Page name under which setSlotTexture(slot, texture, flip) registers its texture.
    static constexpr const char* SLOT_TEXTURE_KEY = "_slotTextureKey_";
    // Name and path of the region attachments that slot pictures are made of.
    static constexpr const char* SLOT_ATTACHMENT_NAME = "ykattachment";

    // --- creation (every factory returns an autoreleased node) ---------------------
    // Through the skeleton-data cache, always at scale 1. When the cache gives
    // no data the node is empty (the cache has logged why).
    static YKSkeletonAnimation* createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                               float scale = 1);
    // baseName + ".json" and baseName + ".atlas".
    static YKSkeletonAnimation* createWithFile(const std::string& baseName, float scale = 1);
    // On a holder, which the node retains until it is destroyed.
    static YKSkeletonAnimation* createWithData(YKSkeletonData* holder);
    // On runtime data that the caller keeps alive longer than the node.
    static YKSkeletonAnimation* createWithData(eng::skel::SkeletonData* data);
    // Reads the JSON against the caller's atlas at the given scale; the node owns the data.
    static YKSkeletonAnimation* createWithFile(const std::string& jsonFile, eng::skel::Atlas* atlas, float scale);
    // Reads both files at the given scale and records their names (no factory).
    YKSkeletonAnimation(const std::string& jsonFile, const std::string& atlasFile, float scale);
    ~YKSkeletonAnimation() override;

    // --- engine node -----------------------------------------------------------------
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    eng::Rect getBoundingBox() const override;
    void update(float dt) override;
    // A skeleton whose pictures all lie outside the frame's view queues
    // nothing (its children are visited as ever). The view is the renderer's
    // projection, so the test is made only on the renderer's main queue;
    // inside a group (a render texture, a clipping node), which may draw
    // through a projection of its own, the skeleton is always drawn.
    void draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) override;
    // The last draw queued nothing because the skeleton was outside the view
    // (the engine node's draw statistics are then those of the draw before).
    bool wasLastDrawOutsideView() const { return _lastDrawOutsideView; }
    void onAnimationStateEvent(const eng::skel::Notification& n) override;
    void onTrackEntryEvent(const eng::skel::Notification& n) override;

    // --- YKBase -------------------------------------------------------------------------
    // A skeleton's pictures come with its atlas: the four picture operations do nothing.
    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    eng::Size getContentScaleSize() override;
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectInNode() override;
    YKBase* clone(bool withTouch, bool withPlainNodes) override;
    virtual YKSkeletonAnimation* cloneWithSkeletonData(bool copyProperties, bool withTouch);
    void loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* separator, bool async) override;
    bool containsTouchLocation(eng::Touch* touch) override;

    // --- animations by track -------------------------------------------------------------
    eng::skel::TrackEntry* playAnimation(const std::string& name, bool loop, int track = 0);
    eng::skel::TrackEntry* addAnimation(const std::string& name, bool loop, int track = 0, float delay = 0);
    // Plays on track 0 from the animation's end backwards (time scale -1).
    void playAnimationReverse(const std::string& name, bool loop);
    void stopAnimation(int track);
    void stopAllAnimation();
    void pauseAllAnimation();
    void resumeAllAnimation(float timeScale = 1);
    void pauseAnimation(eng::skel::TrackEntry* entry);
    void resumeAnimation(eng::skel::TrackEntry* entry, float timeScale = 1);
    void seekAnimation(eng::skel::TrackEntry* entry, float time);
    bool isSkeletonAniCompleted(int track = 0);
    bool isAnimationLoop(int track = 0);
    eng::skel::Animation* getAnimation(const std::string& name);
    eng::skel::EventData* getEvent(const std::string& name);
    std::string getPlayingAnimationName(int track = 0);
    // The name last started on the track ("" when none); kept after the track is cleared.
    std::string getAnimationName(int track = 0);
    // Time of the first key of `event` (with the string value `text` when not
    // null) in the event timelines of `animation` (all of them for timeline -1,
    // else only that one); -1 when none matches.
    float getAnimationEventTime(const std::string& animation, const std::string& event, const char* text = nullptr,
                                int timeline = -1);
    // The trailing track argument has no effect.
    void setAnimationMix(const std::string& from, const std::string& to, float duration, int track = 0);
    // The duration for every ordered pair of different names of the list.
    void setAnimationMix(const char* const* names, int count, float duration, int track = 0);

    // --- slots -----------------------------------------------------------------------------
    void setSlotTexture(const std::string& slot, const std::string& file, const std::string& pixelFormat = "RGBA8888",
                        bool flip = false);
    void setSlotTexture(const std::string& slot, eng::Texture2D* texture, bool flip = false);
    void clearSlotTexture(const std::string& slot);
    bool setSlotAttachmentTexture(const std::string& slot, const std::string& attachment, eng::Image* image);
    bool setSlotAttachmentTexture(const std::string& slot, const std::string& attachment,
                                  const std::string& imageFile);
    void setSlotOpacity(const std::string& slot, uint8_t opacity);
    uint8_t getSlotOpacity(const std::string& slot);
    void slotFadeTo(const std::string& slot, float duration, uint8_t opacity);
    void slotFadeIn(const std::string& slot, float duration) { slotFadeTo(slot, duration, 255); }
    void slotFadeOut(const std::string& slot, float duration) { slotFadeTo(slot, duration, 0); }
    void stopSlotFadeTo(const std::string& slot);
    void clearSlotFadeTo();

    // The atlas text of a slot picture: one page named `file`, one region
    // "ykattachment" of w x h pixels (upside down with flip). Numbers carry six decimals.
    static std::string slotAtlasText(const std::string& file, const std::string& pixelFormat, float w, float h,
                                     bool flip);

    // --- geometry and touch ---------------------------------------------------------------
    // Root bone's world position + the bone's, in node space ((0, 0) for a missing bone).
    eng::Vec2 getBonePosition(const std::string& bone);
    eng::Vec2 getBoneWorldPosition(const std::string& bone);
    eng::Vec2 getSlotPosition(const std::string& slot);
    eng::Vec2 getSlotWorldPosition(const std::string& slot);
    // Where the slot bone's origin lies in the unit square of the slot's region
    // ((0.5, 0.5) when the slot shows no region).
    eng::Vec2 getSlotAnchorPoint(const std::string& slot);
    void getSlotInfo(const std::string& slot, eng::Vec2* anchor, eng::Vec2* position, eng::Size* size,
                     float* rotation);
    void setTouchAbleSize(const eng::Size& size);

    // --- bone bindings ----------------------------------------------------------------------
    // The node is not retained: unbind it before it is destroyed.
    bool bindNodeToBone(eng::Node* node, const std::string& bone, const eng::Vec2& offset = eng::Vec2(0, 0),
                        bool followRotation = false, float rotationOffset = 0, bool followScale = false,
                        float scaleFactor = 1);
    void removeBindNode(eng::Node* node);

    // --- files and flags -----------------------------------------------------------------------
    const std::string& getSkeletonDataFile() const { return _skeletonFile; }
    void setSkeletonDataFile(const std::string& f) { _skeletonFile = f; }
    const std::string& getAtlasFile() const { return _atlasFile; }
    void setAtlasFile(const std::string& f) { _atlasFile = f; }
    bool isOwnsSkeletonData() const { return _ownsLoadedData; }
    YKSkeletonData* getSkeletonDataHolder() const { return _holder; }

    // Inspection for tests and tools.
    size_t slotPictureCount() const { return _slotPictures ? _slotPictures->size() : 0; }
    size_t boneBindingCount() const { return _bindings ? _bindings->size() : 0; }
    size_t slotFadeCount() const { return _fades ? _fades->size() : 0; }

protected:
    YKSkeletonAnimation();
    // The factories construct through the library's one helper.
    template <typename T, typename Init>
    friend T* eng::createInitialisedBy(Init&& init);
    int ykInstanceKind() const override { return 3; }

private:
    struct SlotPicture {
        std::unique_ptr<eng::skel::Atlas> atlas;
        std::unique_ptr<eng::skel::RegionAttachment> attachment;
    };
    struct BoneBinding {
        eng::Node* node = nullptr;
        eng::skel::Bone* root = nullptr;
        eng::skel::Bone* bone = nullptr;
        eng::Vec2 offset;
        bool followRotation = false;
        float rotationOffset = 0;
        bool followScale = false;
        float scaleFactor = 1;
    };
    struct SlotFade {
        eng::skel::Slot* slot = nullptr;
        float speed = 0;
        float target = 0;
    };

    void setHolder(YKSkeletonData* h);
    // Null on a node without a skeleton.
    eng::skel::Slot* slotNamed(const std::string& name) const;
    eng::skel::Bone* boneNamed(const std::string& name) const;
    void disposeSlotPicture(eng::skel::Slot* slot);
    void updateBindings();
    void updateFades(float dt);
    eng::skel::Attachment* setupAttachmentOf(eng::skel::Slot* slot) const;

    bool _ownsLoadedData = true;
    bool _lastDrawOutsideView = false;
    YKSkeletonData* _holder = nullptr;
    std::string _skeletonFile;
    std::string _atlasFile;
    std::map<int, std::string> _lastStarted;
    std::unique_ptr<std::vector<SlotPicture>> _slotPictures;
    std::unique_ptr<std::vector<BoneBinding>> _bindings;
    std::unique_ptr<std::vector<SlotFade>> _fades;
};
