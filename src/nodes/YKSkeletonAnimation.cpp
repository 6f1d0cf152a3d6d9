/*
 * Extends the engine's skeleton animation node with reverse play, pictures put into slots, slot
 * fades and nodes that follow bones. Every frame the engine step poses the skeleton first; then
 * bound nodes are placed and fades advance, so both work on the new pose. Slots and bones are
 * found by name, but fades and bindings keep pointers into the pose and must not be used after it
 * is gone. The skeleton data may be held through a counted holder, borrowed bare, or loaded for
 * this node alone, and cloning picks its way by that.
 */
#include "nodes/YKSkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonTextures.h"

using eng::skel::Attachment;
using eng::skel::AttachmentType;
using eng::skel::Bone;
using eng::skel::RegionAttachment;
using eng::skel::Slot;

namespace {

constexpr const char* kTag = "YKSkeletonAnimation";

// Gives the number form used in the atlas text: 128 becomes 128.000000.
std::string sixDecimals(float v) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v));
    if (n >= 0 && static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%f", static_cast<double>(v));
    big.resize(static_cast<size_t>(n));
    return big;
}

// True when the rectangle (node space), carried by `toClip` into clip
// space, lies wholly beyond one side of the view. A corner behind the eye
// (w <= 0) keeps it drawn.
bool outsideClipVolume(const eng::Mat4& toClip, const eng::Rect& box) {
    const float xs[2] = {box.getMinX(), box.getMaxX()}, ys[2] = {box.getMinY(), box.getMaxY()};
    int left = 0, right = 0, below = 0, above = 0;
    for (float x : xs) {
        for (float y : ys) {
            const eng::Vec4 c = toClip.transformVec4(eng::Vec4(x, y, 0, 1));
            // Written as a negation so that a w that is not a number also keeps the skeleton
            // drawn.
            if (!(c.w > 0)) return false;
            left += c.x < -c.w;
            right += c.x > c.w;
            below += c.y < -c.w;
            above += c.y > c.w;
        }
    }
    // All four corners must be beyond the same side. A wide box with two corners past the left and
    // two past the right has counts of 2 and 2 and is drawn, since it may cross the view. Near and
    // far are not tested.
    return left == 4 || right == 4 || below == 4 || above == 4;
}

} // namespace

// --- creation ------------------------------------------------------------------------------

YKSkeletonAnimation::YKSkeletonAnimation() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

// The file names are kept because clone() loads a node of this kind again from them.
YKSkeletonAnimation::YKSkeletonAnimation(const std::string& jsonFile, const std::string& atlasFile_, float scale)
    : YKSkeletonAnimation() {
    _ownsLoadedData = true;
    _skeletonFile = jsonFile;
    _atlasFile = atlasFile_;
    (void)initWithJsonFile(jsonFile, atlasFile_, scale);  // files that cannot be read leave an empty node
}

// The scale has no effect here: the data is asked for by the two file names only, so the size has
// to be set on the node.
YKSkeletonAnimation* YKSkeletonAnimation::createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                                         float /*scale*/) {
    YKSkeletonData* h = YKSkeletonDataCache::getInstance()->addSkeletonData(jsonFile, atlasFile);
    return createWithData(h);
}

// "hero" stands for hero.json and hero.atlas; the scale is passed on to the factory above, which
// ignores it.
YKSkeletonAnimation* YKSkeletonAnimation::createWithFile(const std::string& baseName, float scale) {
    return createWithFile(baseName + ".json", baseName + ".atlas", scale);
}

// The holder is taken before the data is read, so the node's reference already protects the data
// during initialisation.
YKSkeletonAnimation* YKSkeletonAnimation::createWithData(YKSkeletonData* h) {
    // A node whose data is missing stands, drawing nothing.
    return eng::createInitialisedBy<YKSkeletonAnimation>([&](YKSkeletonAnimation* node) {
        node->_ownsLoadedData = false;
        node->setHolder(h);
        (void)node->initWithData(h ? h->getSkeletonData() : nullptr, false);
        return true;
    });
}

// No holder is set, so the node does nothing to keep the data alive; the caller must keep it for
// as long as the node exists.
YKSkeletonAnimation* YKSkeletonAnimation::createWithData(eng::skel::SkeletonData* data) {
    return eng::createInitialisedBy<YKSkeletonAnimation>([&](YKSkeletonAnimation* node) {
        node->_ownsLoadedData = false;
        (void)node->initWithData(data, false);
        return true;
    });
}

YKSkeletonAnimation* YKSkeletonAnimation::createWithFile(const std::string& jsonFile, eng::skel::Atlas* atlas,
                                                         float scale) {
    return eng::createInitialisedBy<YKSkeletonAnimation>([&](YKSkeletonAnimation* node) {
        node->_ownsLoadedData = true;
        (void)node->initWithJsonFile(jsonFile, atlas, scale);
        return true;
    });
}

// Retaining before releasing matters when the same holder is set again: in the other order its
// last reference could go before it is retained.
void YKSkeletonAnimation::setHolder(YKSkeletonData* h) {
    if (h) h->retain();
    if (_holder) _holder->release();
    _holder = h;
}

YKSkeletonAnimation::~YKSkeletonAnimation() {
    if (_slotPictures) {
        // Slots hold plain pointers to these attachments, so each slot showing one is emptied
        // before the attachment is freed. The attachment goes before its atlas because it refers
        // to a region inside it.
        for (SlotPicture& p : *_slotPictures) {
            if (_skeleton)
                for (auto& s : _skeleton->slots())
                    if (s->attachment() == p.attachment.get()) s->setAttachment(nullptr);
            p.attachment.reset();
            p.atlas.reset();
        }
        _slotPictures.reset();
    }
    // The pose reads the holder's data: it goes before the holder's reference
    // (the animation state left for the engine node only frees its entries).
    _skeleton.reset();
    setHolder(nullptr);
    _bindings.reset();
    _fades.reset();
}

// Gives null without a skeleton as well as for an unknown name, so one test in the callers covers
// both.
eng::skel::Slot* YKSkeletonAnimation::slotNamed(const std::string& name) const {
    return _skeleton ? _skeleton->findSlot(name) : nullptr;
}

eng::skel::Bone* YKSkeletonAnimation::boneNamed(const std::string& name) const {
    return _skeleton ? _skeleton->findBone(name) : nullptr;
}

// --- engine node ------------------------------------------------------------------------------

void YKSkeletonAnimation::onEnter() {
    doOnEnter();
    eng::SkeletonAnimation::onEnter();
}

void YKSkeletonAnimation::onEnterTransitionDidFinish() { eng::SkeletonAnimation::onEnterTransitionDidFinish(); }

void YKSkeletonAnimation::onExit() {
    doOnExit();
    eng::SkeletonAnimation::onExit();
}

// Bound nodes are placed even on a step of zero, while fades need time to pass. The fades get the
// raw step, so pausing through the time scale does not stop them, and the long step made by
// playAnimationReverse moves them too.
void YKSkeletonAnimation::update(float dt) {
    eng::SkeletonAnimation::update(dt);
    updateBindings();
    if (dt > 0) updateFades(dt);
}

void YKSkeletonAnimation::draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) {
    // Only queue 0 is tested against the view; in any other queue the skeleton is drawn without
    // the test. The checks run left to right, so a null renderer is never used here and the call
    // goes on to the engine. The member keeps the outcome of the latest draw.
    _lastDrawOutsideView = renderer && getSkeleton() && renderer->getCurrentRenderQueueID() == 0 &&
                           outsideClipVolume(renderer->getProjection() * transform, getSkeletonBounds());
    if (!_lastDrawOutsideView) eng::SkeletonAnimation::draw(renderer, transform, flags);
}

// Remembers, per track, the name of the animation started last. The track's current entry is
// preferred, and the entry in the notification serves when the track has none.
void YKSkeletonAnimation::onAnimationStateEvent(const eng::skel::Notification& n) {
    eng::SkeletonAnimation::onAnimationStateEvent(n);
    if (n.type != eng::skel::EventType::Start) return;
    const eng::skel::TrackEntry* current = getCurrent(n.trackIndex);
    if (!current) current = n.entry;
    if (current && current->animation()) _lastStarted[n.trackIndex] = current->animation()->name;
}

void YKSkeletonAnimation::onTrackEntryEvent(const eng::skel::Notification& n) {
    eng::SkeletonAnimation::onTrackEntryEvent(n);
}

// --- pictures (none of their own) ---------------------------------------------------------------

void YKSkeletonAnimation::loadSpriteTexture(bool) {}
void YKSkeletonAnimation::unloadSpriteTexture() {}
void YKSkeletonAnimation::loadSpriteTextureAddSuffix(const char*, const char*, bool) {}
void YKSkeletonAnimation::loadSpriteTextureRemoveSuffix(const char*, bool) {}

// --- rectangles and touch -------------------------------------------------------------------------

eng::Rect YKSkeletonAnimation::getContentRectInNode() {
    // The skeleton's bounds in its own space: the engine box (position and
    // scale applied) taken back through the node's scale and position, which
    // is the same rectangle, also for a mirrored node.
    return getSkeletonBounds();
}

// The engine's box allows for position and scale only, so a turned node sends its bounds through
// the full transform. The result is the upright box around the turned rectangle, in the parent's
// space.
eng::Rect YKSkeletonAnimation::getBoundingBox() const {
    if (getRotationSkewX() != 0) return getNodeToParentAffineTransform().applyRect(getSkeletonBounds());
    return eng::SkeletonRenderer::getBoundingBox();
}

// The box is already in the parent's space, so it is the parent's transform that takes it to the
// world; a node without a parent returns it as it is.
eng::Rect YKSkeletonAnimation::getContentRectInWorld() {
    eng::Rect box = getBoundingBox();
    eng::Node* parent = getParent();
    return parent ? parent->getNodeToWorldAffineTransform().applyRect(box) : box;
}

eng::Size YKSkeletonAnimation::getContentScaleSize() { return getBoundingBox().size; }

// A custom touch rectangle replaces the skeleton's bounds entirely. Otherwise the touch is brought
// into node space, where the bounds are measured, so scale and rotation of the node are accounted
// for.
bool YKSkeletonAnimation::containsTouchLocation(eng::Touch* touch) {
    if (!touch) return false;
    if (isCustomizeTouchRectEnabled()) return YKBase::containsTouchLocation(touch);
    return getContentRectInNode().containsPoint(convertTouchToNodeSpace(touch));
}

// The rectangle is laid around the node's origin by the anchor: a size of 100 x 80 with anchor
// (0.5, 0) gives x from -50 to 50 and y from 0 to 80.
void YKSkeletonAnimation::setTouchAbleSize(const eng::Size& size) {
    const eng::Vec2& a = getAnchorPoint();
    setCustomizeTouchRect(eng::Rect(-size.width * a.x, -size.height * a.y, size.width, size.height), true);
}

// --- cloning ------------------------------------------------------------------------------------------

YKBase* YKSkeletonAnimation::clone(bool withTouch, bool withPlainNodes) {
    YKSkeletonAnimation* copy = nullptr;
    // A node with a holder shares it, and the copy takes its own reference. A node over borrowed
    // data shares the bare pointer. Only a node that loaded its own data goes back to its files,
    // as its data may not outlive it.
    if (_holder || !_ownsLoadedData) {
        copy = _holder ? createWithData(_holder) : createWithData(_data);
        copy->_skeletonFile = _skeletonFile;
        copy->_atlasFile = _atlasFile;
    } else {
        // Read again through the cache; like every node made by that factory,
        // the copy records no file names.
        copy = createWithFile(_skeletonFile, _atlasFile, 1);
    }
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    cloneSubNodes(this, copy, withTouch, withPlainNodes);
    return copy;
}

// Unlike clone(), the copy gets no holder even when this node has one, so something else must keep
// the data alive as long as the copy. Child nodes are not cloned.
YKSkeletonAnimation* YKSkeletonAnimation::cloneWithSkeletonData(bool copyProps, bool withTouch) {
    YKSkeletonAnimation* copy = createWithData(_data);
    copy->_skeletonFile = _skeletonFile;
    copy->_atlasFile = _atlasFile;
    if (copyProps) {
        copyProperties(this, copy, withTouch);
        copy->setOpacity(getOpacity());
        copy->setColor(getColor());
    }
    return copy;
}

// --- animations -----------------------------------------------------------------------------------------

eng::skel::TrackEntry* YKSkeletonAnimation::playAnimation(const std::string& name, bool loop, int track) {
    // Undoes the negative time scale left by playAnimationReverse: -1 becomes 1. A scale of 0 is
    // kept, so a paused node stays paused with the new animation set.
    if (getTimeScale() < 0) setTimeScale(-getTimeScale());
    return setAnimation(track, name, loop);
}

eng::skel::TrackEntry* YKSkeletonAnimation::addAnimation(const std::string& name, bool loop, int track, float delay) {
    return eng::SkeletonAnimation::addAnimation(track, name, loop, delay);
}

// Starts the animation on track 0, runs it forward in one step to just before its end, then lets
// time flow backwards. A clip of 2 seconds is advanced by 1.99; looped, by 19999.99, which leaves
// ten thousand rounds to run back through. The time scale is set to 1 first so that the step
// counts in full. Being the node's scale, -1 turns the other tracks backwards as well, until
// playAnimation or another call changes it.
void YKSkeletonAnimation::playAnimationReverse(const std::string& name, bool loop) {
    eng::skel::TrackEntry* entry = playAnimation(name, loop, 0);
    if (!entry || !entry->animation()) return;
    const float duration = entry->animation()->duration;
    setTimeScale(1);
    update((loop ? duration * 10000 : duration) - 0.01f);
    setTimeScale(-1);
}

void YKSkeletonAnimation::stopAnimation(int track) { clearTrack(track); }
void YKSkeletonAnimation::stopAllAnimation() { clearTracks(); }
// The pause overwrites the time scale and keeps no copy, so resuming needs the wanted value: -1,
// for instance, to go on in reverse.
void YKSkeletonAnimation::pauseAllAnimation() { setTimeScale(0); }
void YKSkeletonAnimation::resumeAllAnimation(float timeScale) { setTimeScale(timeScale); }

// Stops this entry alone while other tracks run on. The entry must still be alive, as the pointer
// is used directly.
void YKSkeletonAnimation::pauseAnimation(eng::skel::TrackEntry* entry) {
    if (entry) entry->timeScale = 0;
}

void YKSkeletonAnimation::resumeAnimation(eng::skel::TrackEntry* entry, float timeScale) {
    if (entry) entry->timeScale = timeScale;
}

void YKSkeletonAnimation::seekAnimation(eng::skel::TrackEntry* entry, float time) {
    if (entry) entry->setTime(time);
}

// An empty track counts as completed. With a duration of 1.5 the answer is false at time 1.4 and
// true from 1.5 on.
bool YKSkeletonAnimation::isSkeletonAniCompleted(int track) {
    eng::skel::TrackEntry* e = getCurrent(track);
    if (!e || !e->animation()) return true;
    return e->time() >= e->animation()->duration;
}

bool YKSkeletonAnimation::isAnimationLoop(int track) {
    eng::skel::AnimationState* state = getState();
    // The range is checked before the lookup, so a track that was never used simply answers false.
    if (!state || track < 0 || track >= state->trackCount()) return false;
    eng::skel::TrackEntry* e = state->getCurrent(track);
    return e && e->loop;
}

eng::skel::Animation* YKSkeletonAnimation::getAnimation(const std::string& name) { return findAnimation(name); }

eng::skel::EventData* YKSkeletonAnimation::getEvent(const std::string& name) {
    return _data ? _data->findEvent(name) : nullptr;
}

std::string YKSkeletonAnimation::getPlayingAnimationName(int track) {
    eng::skel::TrackEntry* e = getCurrent(track);
    return e && e->animation() ? e->animation()->name : std::string();
}

// Answers from what onAnimationStateEvent stored, so it can still name an animation after the
// track has emptied, where getPlayingAnimationName gives an empty string.
std::string YKSkeletonAnimation::getAnimationName(int track) {
    auto it = _lastStarted.find(track);
    return it == _lastStarted.end() ? std::string() : it->second;
}

// Returns the time of the first matching event key, or -1 when there is none. `timeline` counts
// all the animation's timelines, not just those with events; -1 searches every one in order, and
// naming one of another type finds nothing. A null `text` accepts any event of that name,
// otherwise the key must carry exactly that string.
float YKSkeletonAnimation::getAnimationEventTime(const std::string& animation, const std::string& event,
                                                 const char* text, int timeline) {
    eng::skel::Animation* a = findAnimation(animation);
    if (!a) return -1;
    const int count = static_cast<int>(a->timelines.size());
    if (timeline < -1 || timeline >= count) return -1;
    const int first = timeline == -1 ? 0 : timeline;
    const int last = timeline == -1 ? count - 1 : timeline;
    for (int i = first; i <= last; ++i) {
        const eng::skel::Timeline* t = a->timelines[static_cast<size_t>(i)].get();
        if (t->type() != eng::skel::TimelineType::Event) continue;
        auto* et = static_cast<const eng::skel::EventTimeline*>(t);
        for (size_t k = 0; k < et->events.size() && k < et->times.size(); ++k) {
            const eng::skel::Event& e = et->events[k];
            if (!e.data || e.data->name != event) continue;
            if (text && (!e.hasString || e.stringValue != text)) continue;
            return et->times[k];
        }
    }
    return -1;
}

void YKSkeletonAnimation::setAnimationMix(const std::string& from, const std::string& to, float duration, int) {
    setMix(from, to, duration);
}

// Sets the mix for each ordered pair of different names, so three distinct names make six mixes.
// Null entries and equal names are passed over.
void YKSkeletonAnimation::setAnimationMix(const char* const* names, int count, float duration, int) {
    if (!names) return;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            if (!names[i] || !names[j] || std::string(names[i]) == names[j]) continue;
            setMix(names[i], names[j], duration);
        }
}

// --- slot pictures ---------------------------------------------------------------------------------------

std::string YKSkeletonAnimation::slotAtlasText(const std::string& file, const std::string& pixelFormat, float w,
                                               float h, bool flip) {
    // Built without a size limit: a long picture path must not cut the text short.
    std::string t;
    t.reserve(256 + file.size() + pixelFormat.size());
    t += "\n";
    t += file;
    t += "\n";
    t += "format: ";
    t += pixelFormat;
    t += "\n";
    // The region name in this text has to match SLOT_ATTACHMENT_NAME, by which setSlotTexture asks
    // the loader for it.
    t += "filter: Linear,Linear\nrepeat: none\nykattachment\n  rotate: false\n  xy: 0, 0\n";
    t += "  size: " + sixDecimals(w) + ", " + sixDecimals(h) + "\n";
    // The region covers the whole picture. To flip, the original height and the offset turn
    // negative: for 64 x 32 they are 64, -32 and 0, -32. In the usual region arithmetic height
    // over original height is then -1, which swaps the top and bottom edges inside the same box.
    if (!flip) {
        t += "  orig: " + sixDecimals(w) + ", " + sixDecimals(h) + "\n";
        t += "  offset: 0, 0\n  index: -1\n";
    } else {
        t += "  orig: " + sixDecimals(w) + ", " + sixDecimals(-h) + "\n";
        t += "  offset: 0, " + sixDecimals(-h) + "\n  index: -1\n";
    }
    return t;
}

// Finds the attachment the slot has in the setup pose, whatever an animation or a slot picture has
// put there since; null when the slot starts empty.
eng::skel::Attachment* YKSkeletonAnimation::setupAttachmentOf(Slot* slot) const {
    if (!_skeleton || !slot || slot->data().attachmentName.empty()) return nullptr;
    return _skeleton->getAttachment(slot->data().index, slot->data().attachmentName);
}

// Acts only if the slot shows one of this node's pictures right now; attachments from the skeleton
// data are left alone. A picture the slot has meanwhile exchanged for something else stays in the
// list until the node is destroyed. The slot is emptied before the attachment it points to is
// freed.
void YKSkeletonAnimation::disposeSlotPicture(Slot* slot) {
    if (!_slotPictures || !slot || !slot->attachment()) return;
    for (auto it = _slotPictures->begin(); it != _slotPictures->end(); ++it) {
        if (it->attachment.get() != slot->attachment()) continue;
        slot->setAttachment(nullptr);
        it->attachment.reset();
        it->atlas.reset();
        _slotPictures->erase(it);
        return;
    }
}

void YKSkeletonAnimation::setSlotTexture(const std::string& slotName, const std::string& file,
                                         const std::string& pixelFormat, bool flip) {
    Slot* slot = slotNamed(slotName);
    if (!slot) return;

    // The setup attachment comes first as the model for placing, so the result does not depend on
    // the animation frame at which the call is made.
    Attachment* templ = setupAttachmentOf(slot);
    if (!templ) templ = slot->attachment();
    if (!templ) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "slot %s has no attachment to place a picture by", slotName.c_str());
        return;
    }

    // Textures registered by name are looked up first; the overload that takes a texture relies on
    // this, as its key is no file.
    eng::Texture2D* texture = static_cast<eng::Texture2D*>(eng::skel::PageTextures::get(file));
    if (!texture) texture = eng::TextureCache::getInstance()->addImage(file);
    if (!texture) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "slot picture not loaded: %s", file.c_str());
        return;
    }
    const float w = texture->getContentSize().width, h = texture->getContentSize().height;

    std::string error;
    std::unique_ptr<eng::skel::Atlas> atlas =
        eng::skel::Atlas::createFromText(slotAtlasText(file, pixelFormat, w, h, flip), "", &error);
    if (!atlas) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "slot picture atlas failed: %s: %s", file.c_str(), error.c_str());
        return;
    }
    std::unique_ptr<RegionAttachment> attachment;
    {
        // The loader is needed only to make the attachment, but the attachment goes on using the
        // atlas's region. That is why the two are stored together.
        eng::skel::AtlasAttachmentLoader loader(*atlas);
        attachment = loader.newRegionAttachment(nullptr, SLOT_ATTACHMENT_NAME, SLOT_ATTACHMENT_NAME);
    }
    if (!attachment) return;
    // The picture takes over the model's size as well as its place, so a 256 x 256 picture in a 64
    // x 32 region is drawn at 64 x 32.
    if (templ->type() == AttachmentType::Region) {
        auto* r = static_cast<RegionAttachment*>(templ);
        attachment->x = r->x;
        attachment->y = r->y;
        attachment->scaleX = r->scaleX;
        attachment->scaleY = r->scaleY;
        attachment->rotation = r->rotation;
        attachment->width = r->width;
        attachment->height = r->height;
    } else {
        // Not a region: the picture sits on the bone at its own size, or the mesh's.
        float tw = w, th = h;
        // A mesh gives its size only if both sides are positive; otherwise the texture's size
        // stands. Position, rotation and scale keep the new attachment's defaults in this branch.
        if (templ->type() == AttachmentType::Mesh) {
            auto* m = static_cast<eng::skel::MeshAttachment*>(templ);
            if (m->width > 0 && m->height > 0) {
                tw = m->width;
                th = m->height;
            }
        }
        attachment->width = tw;
        attachment->height = th;
    }
    // The corners are derived from the fields set above, so this has to come after them.
    attachment->updateOffset();

    // The model may be the very picture disposed of here, so its values must have been copied by
    // now. Every failure returns before this line and leaves the slot as it was.
    disposeSlotPicture(slot);
    slot->setAttachment(attachment.get());
    if (!_slotPictures) _slotPictures = std::make_unique<std::vector<SlotPicture>>();
    // Moving the pointers into the list, or the list growing, does not move the attachment itself,
    // so the slot's pointer stays valid.
    _slotPictures->push_back(SlotPicture{std::move(atlas), std::move(attachment)});
}

// The texture is registered under a fixed key only for the length of the call. Taking it out
// afterwards keeps the next call from finding this one, and the inner call returns here on failure
// too.
void YKSkeletonAnimation::setSlotTexture(const std::string& slot, eng::Texture2D* texture, bool flip) {
    if (!texture) return;
    eng::skel::PageTextures::add(SLOT_TEXTURE_KEY, texture);
    setSlotTexture(slot, SLOT_TEXTURE_KEY, "RGBA8888", flip);
    eng::skel::PageTextures::remove(SLOT_TEXTURE_KEY);
}

void YKSkeletonAnimation::clearSlotTexture(const std::string& slotName) {
    Slot* slot = slotNamed(slotName);
    if (!slot) return;
    // Frees the picture if it is one of this node's; the next line also empties a slot that shows
    // an attachment from the data.
    disposeSlotPicture(slot);
    slot->setAttachment(nullptr);
}

// Writes into the atlas page itself, so everything drawn from that region changes, including other
// nodes that share the page. The attachment is sought by name, then as the one shown, then as the
// setup one. A null image blanks the region.
bool YKSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName, const std::string& attachmentName,
                                                   eng::Image* image) {
    Slot* slot = slotNamed(slotName);
    if (!slot) return false;
    Attachment* att = nullptr;
    if (!attachmentName.empty()) att = _skeleton->getAttachment(slot->data().index, attachmentName);
    if (!att) att = slot->attachment();
    if (!att) att = setupAttachmentOf(slot);
    if (!att) return false;

    const eng::skel::AtlasRegion* region = nullptr;
    if (att->type() == AttachmentType::Region) region = static_cast<RegionAttachment*>(att)->region();
    else if (att->type() == AttachmentType::Mesh) region = static_cast<eng::skel::MeshAttachment*>(att)->region();
    else return false;
    eng::Texture2D* texture = region ? eng::skel::pageTexture(region->page) : nullptr;
    if (!texture) return false;
    // The buffer below has four bytes per pixel, so a page in another format cannot take it.
    if (texture->getPixelFormat() != eng::PixelFormat::RGBA8888) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "attachment page of %s is not RGBA8888", slotName.c_str());
        return false;
    }

    // u and v are fractions of the page: with a page 1024 wide, u = 0.25 gives left = 256.
    const int left = static_cast<int>(region->page->width * region->u);
    const int top = static_cast<int>(region->page->height * region->v);
    // The picture's size, and the rectangle it is packed into: a turned region
    // lies on its side in the page, its top edge along the packed left edge.
    const int picW = static_cast<int>(region->width), picH = static_cast<int>(region->height);
    // A turned picture of 60 x 20 covers 20 x 60 in the page.
    const int width = region->rotate ? picH : picW;
    const int height = region->rotate ? picW : picH;
    if (width <= 0 || height <= 0) return false;

    // Starts as transparent black, which is what gets uploaded when there is no image.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (image) {
        const unsigned char* src = image->getData();
        // The length test assumes four bytes per pixel, so an image of 100 x 50 needs at least
        // 20000 bytes and one with three bytes per pixel is refused. Without it the copies below
        // could read past the end.
        if (!src || image->getWidth() < picW || image->getHeight() < picH ||
            image->getDataLen() < static_cast<size_t>(image->getWidth()) * image->getHeight() * 4) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "image of %d x %d does not cover the %d x %d attachment %s",
                          image->getWidth(), image->getHeight(), picW, picH, att->name().c_str());
            return false;
        }
        // A larger image gives its top left part.
        const size_t srcRow = static_cast<size_t>(image->getWidth()) * 4, dstRow = static_cast<size_t>(width) * 4;
        // Upright rows are copied whole, stepping through the source by its own row length since
        // it may be wider. A turned 3 x 2 picture fills 2 columns and 3 rows: column 0, row 0
        // takes source pixel (2, 0), the top right one, and column 1, row 2 takes (0, 1), the
        // bottom left one.
        if (!region->rotate) {
            for (int y = 0; y < height; ++y)
                std::copy_n(src + static_cast<size_t>(y) * srcRow, dstRow,
                            pixels.data() + static_cast<size_t>(y) * dstRow);
        } else {
            // Packed column c, row r shows the picture's pixel (picW - 1 - r, c).
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c)
                    std::copy_n(src + static_cast<size_t>(c) * srcRow + static_cast<size_t>(picW - 1 - r) * 4, 4,
                                pixels.data() + static_cast<size_t>(r) * dstRow + static_cast<size_t>(c) * 4);
        }
    }
    return texture->updateWithData(pixels.data(), left, top, width, height);
}

bool YKSkeletonAnimation::setSlotAttachmentTexture(const std::string& slot, const std::string& attachment,
                                                   const std::string& imageFile) {
    eng::Image image;
    if (!image.initWithImageFile(imageFile)) return false;
    return setSlotAttachmentTexture(slot, attachment, &image);
}

// --- slot opacity and fades -----------------------------------------------------------------------------------

void YKSkeletonAnimation::setSlotOpacity(const std::string& slotName, uint8_t opacity) {
    if (Slot* slot = slotNamed(slotName)) slot->color.a = opacity / 255.0f;
}

// An unknown slot reads as fully opaque, and an alpha outside 0..1 is clamped to 0 or 255.
uint8_t YKSkeletonAnimation::getSlotOpacity(const std::string& slotName) {
    Slot* slot = slotNamed(slotName);
    if (!slot) return 255;
    return static_cast<uint8_t>(std::clamp(static_cast<int>(slot->color.a * 255), 0, 255));
}

// Stores a constant speed: from alpha 1 to opacity 0 in 2 seconds it is -0.5 per second. A fade
// already running on the slot is dropped first, or both would change the same alpha. A duration of
// zero or less does nothing.
void YKSkeletonAnimation::slotFadeTo(const std::string& slotName, float duration, uint8_t opacity) {
    Slot* slot = slotNamed(slotName);
    if (!slot || duration <= 0 || opacity == getSlotOpacity(slotName)) return;
    stopSlotFadeTo(slotName);
    if (!_fades) _fades = std::make_unique<std::vector<SlotFade>>();
    const float target = opacity / 255.0f;
    _fades->push_back(SlotFade{slot, (target - slot->color.a) / duration, target});
}

void YKSkeletonAnimation::stopSlotFadeTo(const std::string& slotName) {
    Slot* slot = slotNamed(slotName);
    if (!slot || !_fades) return;
    _fades->erase(std::remove_if(_fades->begin(), _fades->end(), [slot](const SlotFade& f) { return f.slot == slot; }),
                 _fades->end());
}

void YKSkeletonAnimation::clearSlotFadeTo() {
    if (_fades) _fades->clear();
}

// Continues from the alpha the slot has now, so a change made since the last frame is carried
// along. At speed -0.5, a step of 0.5 takes alpha 1 to 0.75. A step that reaches or passes the
// target lands exactly on it, and speed 0 marks the fade for removal after the loop, since erasing
// inside would upset the iteration.
void YKSkeletonAnimation::updateFades(float dt) {
    if (!_fades || _fades->empty()) return;
    for (SlotFade& f : *_fades) {
        float a = f.slot->color.a + f.speed * dt;
        if ((f.speed > 0 && a >= f.target) || (f.speed < 0 && a <= f.target) || f.speed == 0) {
            a = f.target;
            f.speed = 0;  // finished
        }
        f.slot->color.a = a;
    }
    _fades->erase(std::remove_if(_fades->begin(), _fades->end(), [](const SlotFade& f) { return f.speed == 0; }),
                 _fades->end());
}

// --- geometry ----------------------------------------------------------------------------------------------------

eng::Vec2 YKSkeletonAnimation::getBonePosition(const std::string& boneName) {
    Bone* bone = boneNamed(boneName);
    Bone* root = _skeleton ? _skeleton->rootBone() : nullptr;
    if (!bone || !root) return eng::Vec2(0, 0);
    return eng::Vec2(root->worldX + bone->worldX, root->worldY + bone->worldY);
}

eng::Vec2 YKSkeletonAnimation::getBoneWorldPosition(const std::string& bone) {
    return convertToWorldSpace(getBonePosition(bone));
}

eng::Vec2 YKSkeletonAnimation::getSlotPosition(const std::string& slotName) {
    Slot* slot = slotNamed(slotName);
    Bone* root = _skeleton ? _skeleton->rootBone() : nullptr;
    if (!slot || !root) return eng::Vec2(0, 0);
    return eng::Vec2(root->worldX + slot->bone().worldX, root->worldY + slot->bone().worldY);
}

eng::Vec2 YKSkeletonAnimation::getSlotWorldPosition(const std::string& slot) {
    return convertToWorldSpace(getSlotPosition(slot));
}

// Finds where the bone's origin falls within the picture, as an anchor in fractions of its size.
// The way from the picture's centre to the bone is turned back by the attachment's rotation
// (degrees made radians), divided by the scaled size and counted from 0.5. For a 100 x 50 region
// at x = 10, y = 0 the anchor is (0.4, 0.5); rotated by 90 degrees it is (0.5, 0.7). Slots without
// a region give the centre.
eng::Vec2 YKSkeletonAnimation::getSlotAnchorPoint(const std::string& slotName) {
    Slot* slot = slotNamed(slotName);
    if (!slot || !slot->attachment() || slot->attachment()->type() != AttachmentType::Region) return eng::Vec2(0.5f, 0.5f);
    auto* r = static_cast<const RegionAttachment*>(slot->attachment());
    const double a = r->rotation * 0.017453292222222222;
    const double cs = std::cos(a), sn = std::sin(a);
    const double sw = r->width * r->scaleX, sh = r->height * r->scaleY;
    // Guards the divisions below against a region without width or height, or with a scale of 0.
    if (sw == 0 || sh == 0) return eng::Vec2(0.5f, 0.5f);
    return eng::Vec2(static_cast<float>((-r->x * cs - r->y * sn) / sw + 0.5),
                     static_cast<float>((-r->y * cs + r->x * sn) / sh + 0.5));
}

// Each output may be null and is then skipped. For an unknown slot the anchor is the centre, the
// position is the node's own, and size and rotation are zero. The size is the attachment's width
// and height without its scale.
void YKSkeletonAnimation::getSlotInfo(const std::string& slotName, eng::Vec2* anchor, eng::Vec2* position,
                                      eng::Size* size, float* rotation) {
    Slot* slot = slotNamed(slotName);
    if (anchor) *anchor = getSlotAnchorPoint(slotName);
    if (position) *position = getPosition() + getSlotPosition(slotName);
    if (size) {
        *size = eng::Size(0, 0);
        const Attachment* att = slot ? slot->attachment() : nullptr;
        if (att && att->type() == AttachmentType::Region) {
            auto* r = static_cast<const RegionAttachment*>(att);
            *size = eng::Size(r->width, r->height);
        } else if (att && att->type() == AttachmentType::Mesh) {
            auto* m = static_cast<const eng::skel::MeshAttachment*>(att);
            *size = eng::Size(m->width, m->height);
        }
    }
    if (rotation) *rotation = slot ? slot->bone().rotation : 0;
}

// --- bone bindings -----------------------------------------------------------------------------------------------

bool YKSkeletonAnimation::bindNodeToBone(eng::Node* node, const std::string& boneName, const eng::Vec2& offset,
                                         bool followRotation, float rotationOffset, bool followScale,
                                         float scaleFactor) {
    Bone* bone = boneNamed(boneName);
    Bone* root = boneNamed("root");
    if (!node || !bone) return false;
    // Taken when no bone is called "root". The skeleton exists at this point, because the bone was
    // found in it.
    if (!root) root = _skeleton->rootBone();
    if (!_bindings) _bindings = std::make_unique<std::vector<BoneBinding>>();
    BoneBinding b;
    b.node = node;
    b.root = root;
    b.bone = bone;
    b.offset = offset;
    b.followRotation = followRotation;
    b.rotationOffset = rotationOffset;
    b.followScale = followScale;
    b.scaleFactor = scaleFactor;
    // Every call adds a binding, even for a node already bound. The last one then decides the
    // position, and removeBindNode takes away one binding per call, the earliest first.
    _bindings->push_back(b);
    return true;
}

void YKSkeletonAnimation::removeBindNode(eng::Node* node) {
    if (!_bindings) return;
    auto it = std::find_if(_bindings->begin(), _bindings->end(), [node](const BoneBinding& b) { return b.node == node; });
    if (it != _bindings->end()) _bindings->erase(it);
}

void YKSkeletonAnimation::updateBindings() {
    if (!_bindings || _bindings->empty()) return;
    bool haveOwn = false;
    float ownRotation = 0, ownScaleX = 1, ownScaleY = 1;
    for (BoneBinding& b : *_bindings) {
        // A node that has no parent yet is passed over but stays bound, and follows from the first
        // update after it is added somewhere.
        eng::Node* parent = b.node->getParent();
        if (!parent) continue;
        const Bone& bone = *b.bone;
        const Bone& root = *b.root;
        eng::Vec2 local(root.worldX + bone.worldX + b.offset.x, root.worldY + bone.worldY + b.offset.y);
        // The point goes from this node's space to the world and from there into the parent's
        // space, so the bound node may sit anywhere in the tree.
        b.node->setPosition(parent->convertToNodeSpace(convertToWorldSpace(local)));
        if (!b.followRotation && !b.followScale) continue;
        if (!haveOwn) {
            // This node and its ancestors, once per frame.
            for (const eng::Node* n = this; n; n = n->getParent()) {
                ownRotation += n->getRotation();
                ownScaleX *= n->getScaleX();
                ownScaleY *= n->getScaleY();
            }
            haveOwn = true;
        }
        // The parent's chain is summed for each binding, because bound nodes can have different
        // parents. If the parent is this node, both chains are the same and cancel out.
        float theirRotation = 0, theirScaleX = 1, theirScaleY = 1;
        for (const eng::Node* n = parent; n; n = n->getParent()) {
            theirRotation += n->getRotation();
            theirScaleX *= n->getScaleX();
            theirScaleY *= n->getScaleY();
        }
        // Bone angles are subtracted because they turn the opposite way to node rotations. With a
        // bone at 30, root at 0, this node's chain at 10 and the parent's at 0, the node gets -20
        // plus its offset.
        if (b.followRotation)
            b.node->setRotation(b.rotationOffset - bone.worldRotationX() - root.worldRotationX() + ownRotation -
                                theirRotation);
        // Dividing by the parent chain's scale removes what the node inherits anyway: with bone 2,
        // root 1, own chain 0.5 and parent chain 0.5 the result is 2, times scaleFactor. A parent
        // chain scaled to 0 gives 0 instead of a division by zero.
        if (b.followScale) {
            float sx = theirScaleX != 0 ? bone.worldScaleX() * root.worldScaleX() * ownScaleX / theirScaleX : 0;
            float sy = theirScaleY != 0 ? bone.worldScaleY() * root.worldScaleY() * ownScaleY / theirScaleY : 0;
            b.node->setScaleX(sx * b.scaleFactor);
            b.node->setScaleY(sy * b.scaleFactor);
        }
    }
}
