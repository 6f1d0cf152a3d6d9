/*
 * Turns a layout's JSON timeline into tracks of frames, binds them to nodes and edits the frames
 * in place. Reading runs from createActionTimeline to readTimeline, which picks one reader by the
 * track's property and then adds index, tween and easing to each frame that reader returns.
 * Binding and stopping identify a node by the same key and both halt at nested layouts, so they
 * must be changed together. The edits that look at a track's node have an effect only once the
 * tracks are bound.
 */
#include "layout/YKActionTimeline.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "layout/YKLayerJson.h"
#include "layout/YKLayerJson2x.h"
#include "nodes/YKBase.h"

namespace {

// Clamps before narrowing, because a plain cast would wrap: 300 gives 255 rather than 44, and -5
// gives 0 rather than 251.
uint8_t byteOf(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The key a descendant is bound by (0: none).
int keyOf(eng::Node* node) {
    // A YKBase answers with its own tag even when that is 0; the tag in the user data is not tried
    // as a second choice.
    if (YKBase* b = YKBase::convertToYKBase(node)) return b->getAnimationActionTag();
    return eng::ActionTimeline::nodeActionTag(node);
}

// The frame readers by "Property".
struct FrameKind {
    const char* property;
    eng::Frame* (*read)(eng::JsonValue);
};
// Matched exactly, upper and lower case included. A new frame kind needs a reader and a row here.
const FrameKind kFrameKinds[] = {
    {"VisibleForFrame", YKActionTimeline::readVisibleFrame},
    {"Position", YKActionTimeline::readPositionFrame},
    {"Scale", YKActionTimeline::readScaleFrame},
    {"RotationSkew", YKActionTimeline::readRotationSkewFrame},
    {"CColor", YKActionTimeline::readColorFrame},
    {"FrameEvent", YKActionTimeline::readEventFrame},
    {"FileData", YKActionTimeline::readTextureFrame},
    {"Alpha", YKActionTimeline::readAlphaFrame},
    {"AnchorPoint", YKActionTimeline::readAnchorPointFrame},
    {"ZOrder", YKActionTimeline::readZOrderFrame},
    {"ActionValue", YKActionTimeline::readInnerActionFrame},
};

// Every position frame of every track, with its track.
template <typename F>
void eachPositionFrame(const eng::ActionTimeline& t, F&& fn) {
    for (eng::TimelineTrack* track : t.getTracks()) {
        for (eng::Frame* f : track->getFrames()) {
            // Picks frames by their class, so callers need no check of the track's property.
            if (auto* p = dynamic_cast<eng::PositionFrame*>(f)) fn(track, p);
        }
    }
}
} // namespace

// --- construction -----------------------------------------------------------------------

YKActionTimeline* YKActionTimeline::create() { return eng::createWithInit<YKActionTimeline>(); }

YKActionTimeline::YKActionTimeline() = default;
YKActionTimeline::~YKActionTimeline() = default;

YKActionTimeline* YKActionTimeline::clone() const {
    YKActionTimeline* t = create();
    if (t) copyInto(t);
    return t;
}

// --- reading ------------------------------------------------------------------------------

YKActionTimeline* YKActionTimeline::createActionTimeline(eng::JsonValue content) {
    const eng::JsonValue animation = content["Animation"];
    const int duration = animation.getInt("Duration", 0);
    // Tested before anything is created. A missing "Animation" reads as duration 0 and so ends
    // here too.
    if (duration < 1) return nullptr;
    YKActionTimeline* t = create();
    if (!t) return nullptr;
    t->setDuration(duration);
    t->setTimeSpeed(animation.getFloat("Speed", 1.0f));
    for (eng::JsonValue range : YKLayerJson2x::arrayOf(content["AnimationList"])) {
        t->addAnimationInfo({range.getString("Name", ""), range.getInt("StartIndex", 0), range.getInt("EndIndex", 0)});
    }
    for (eng::JsonValue track : YKLayerJson2x::arrayOf(animation["Timelines"])) t->addTrack(readTimeline(track));
    return t;
}

eng::TimelineTrack* YKActionTimeline::readTimeline(eng::JsonValue json) {
    eng::TimelineTrack* track = eng::TimelineTrack::create();
    track->setActionTag(json.getInt("ActionTag", 0));
    const std::string_view property = json["Property"].asStringView();
    const FrameKind* kind = nullptr;
    for (const FrameKind& k : kFrameKinds) {
        if (property == k.property) kind = &k;
    }
    // The track is returned with its tag and no frames, so one unknown property does not fail the
    // whole timeline.
    if (!kind) return track;
    for (eng::JsonValue f : YKLayerJson2x::arrayOf(json["Frames"])) {
        eng::Frame* frame = kind->read(f);
        // Index, tween and easing are common to all kinds, so the readers leave them to this loop.
        // The index is set before the frame joins the track, because the track's order depends on
        // it.
        frame->setFrameIndex(f.getInt("FrameIndex", 0));
        frame->setTween(YKLayerJson::Json_getBool(f, "Tween", true));
        readFrameEasingData(frame, f);
        track->addFrame(frame);
    }
    return track;
}

void YKActionTimeline::readFrameEasingData(eng::Frame* frame, eng::JsonValue frameObject) {
    const eng::JsonValue easing = frameObject["EasingData"];
    // Without easing data the frame keeps the tween type it was created with.
    if (!easing.isValid()) return;
    frame->setTweenType(easing.getInt("Type", 0));
    // The points are the frame's own member, beside "EasingData", not inside it.
    std::vector<float> points;
    for (eng::JsonValue p : YKLayerJson2x::arrayOf(frameObject["Points"])) {
        // Flattened into x, y pairs: the points (0.2, 0) and (0.8, 1) become 0.2, 0, 0.8, 1.
        points.push_back(p.getFloat("X", 0));
        points.push_back(p.getFloat("Y", 0));
    }
    if (!points.empty()) frame->setEasingParams(std::move(points));
}

eng::Frame* YKActionTimeline::readVisibleFrame(eng::JsonValue frame) {
    eng::VisibleFrame* f = eng::VisibleFrame::create();
    f->setVisible(YKLayerJson::Json_getBool(frame, "Value", true));
    return f;
}

eng::Frame* YKActionTimeline::readPositionFrame(eng::JsonValue frame) {
    eng::PositionFrame* f = eng::PositionFrame::create();
    f->setPosition(YKLayerJson2x::parseJsonPosition(frame));
    return f;
}

eng::Frame* YKActionTimeline::readScaleFrame(eng::JsonValue frame) {
    // "X" and "Y" default to 0: a scale frame without them scales its node to nothing.
    eng::ScaleFrame* f = eng::ScaleFrame::create();
    const eng::Vec2 s = YKLayerJson2x::parseJsonPosition(frame);
    f->setScale(s.x, s.y);
    return f;
}

eng::Frame* YKActionTimeline::readRotationSkewFrame(eng::JsonValue frame) {
    eng::RotationSkewFrame* f = eng::RotationSkewFrame::create();
    // The position reader serves here because the skews are also stored as "X" and "Y"; a missing
    // one is 0 and leaves that axis unskewed.
    const eng::Vec2 s = YKLayerJson2x::parseJsonPosition(frame);
    f->setSkew(s.x, s.y);
    return f;
}

eng::Frame* YKActionTimeline::readColorFrame(eng::JsonValue frame) {
    eng::ColorFrame* f = eng::ColorFrame::create();
    f->setColor(YKLayerJson2x::parseJsonColor(frame["Color"]));
    return f;
}

eng::Frame* YKActionTimeline::readTextureFrame(eng::JsonValue frame) {
    eng::TextureFrame* f = eng::TextureFrame::create();
    const eng::JsonValue file = frame["TextureFile"];
    // The same file the preloader's scan picks: "Path" for "Normal", "Plist" otherwise.
    const std::string name = YKLayerJson2x::textureFrameFile(file);
    // A "Normal" file is stored under its full path, or under the name as given when the lookup
    // finds nothing. Names of other types are passed on unresolved.
    if (file.getString("Type", "") == "Normal" && !name.empty()) {
        const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(name);
        f->setTextureName(full.empty() ? name : full);
    } else {
        f->setTextureName(name);
    }
    return f;
}

eng::Frame* YKActionTimeline::readEventFrame(eng::JsonValue frame) {
    eng::EventFrame* f = eng::EventFrame::create();
    f->setEvent(frame.getString("Value", ""));
    return f;
}

eng::Frame* YKActionTimeline::readAlphaFrame(eng::JsonValue frame) {
    eng::AlphaFrame* f = eng::AlphaFrame::create();
    // A frame without a value is opaque; values outside 0 to 255 are clamped, not wrapped.
    f->setAlpha(byteOf(frame.getInt("Value", 255)));
    return f;
}

eng::Frame* YKActionTimeline::readAnchorPointFrame(eng::JsonValue frame) {
    eng::AnchorPointFrame* f = eng::AnchorPointFrame::create();
    f->setAnchorPoint(YKLayerJson2x::parseJsonPosition(frame));
    return f;
}

eng::Frame* YKActionTimeline::readZOrderFrame(eng::JsonValue frame) {
    eng::ZOrderFrame* f = eng::ZOrderFrame::create();
    f->setZOrder(frame.getInt("Value", 0));
    return f;
}

eng::Frame* YKActionTimeline::readInnerActionFrame(eng::JsonValue frame) {
    YKInnerActionFrame* f = YKInnerActionFrame::create();
    const std::string_view type = frame["InnerActionType"].asStringView();
    // Anything but the two loop names, a missing type included, is read as a single frame.
    f->setInnerActionType(type == "LoopAction"     ? eng::InnerActionFrame::LoopAction
                          : type == "NoLoopAction" ? eng::InnerActionFrame::NoLoopAction
                                                   : eng::InnerActionFrame::SingleFrame);
    f->setSingleFrameIndex(frame.getInt("SingleFrameIndex", 0));
    f->setAnimationName(frame.getString("CurrentAniamtionName", eng::InnerActionFrame::kAllFrames));
    f->setEnterWithName(true);
    return f;
}

// --- the action -------------------------------------------------------------------------------

bool YKActionTimeline::isDone() const {
    // Standing on the end frame is not enough, since a timeline still playing can be there too, so
    // the play state is asked first. One paused halfway is not done either, so pausing does not
    // end the action.
    if (isPlaying()) return false;
    return getCurrentFrame() >= getEndFrame();
}

void YKActionTimeline::bindTracks(eng::Node* target) {
    // With an animation target set, the node the action runs on plays no part in binding. The
    // target must stay alive for as long as this timeline may bind to it or drive it.
    if (animationTarget) {
        bindAllTracksTo(animationTarget);
    } else {
        bindTracksByTag(target);
    }
}

// Gives the engine's binding walk the key that stopAllNodeAction compares, so stopping looks for
// nodes by the same rule that bound them.
int YKActionTimeline::actionTagOf(eng::Node* node) const { return keyOf(node); }

// Has to agree with foreachNodeDescendant. A nested layout's tags belong to its own timeline and
// may equal tags used out here, so going inside could bind the wrong nodes.
bool YKActionTimeline::bindsInto(eng::Node* node) const { return !dynamic_cast<YKLayerJson*>(node); }

void YKActionTimeline::gotoFrame(eng::Node* node, int) {
    // Starting comes first: the tracks need their nodes before frame 0 can be shown on them.
    startWithTarget(node);
    gotoFrameAndPause(0);
}

void YKActionTimeline::stopAllNodeAction(eng::Node* node) {
    if (!node) return;
    std::vector<int> keys;
    for (eng::TimelineTrack* t : getTracks()) keys.push_back(t->getActionTag());
    // Sorted once, so that each descendant costs a binary search instead of a pass over all
    // tracks.
    std::sort(keys.begin(), keys.end());
    // Nodes are gathered first and stopped after the walk, so that stopping one cannot disturb
    // child lists still being read.
    std::vector<eng::Node*> stop;
    foreachNodeDescendant(node, [&](eng::Node* n) {
        const int key = keyOf(n);
        // Key 0 is left out even if a track carries tag 0; otherwise every untagged descendant
        // would be stopped.
        if (key != 0 && std::binary_search(keys.begin(), keys.end(), key)) stop.push_back(n);
    });
    for (eng::Node* n : stop) n->stopAllActions();
}

float YKActionTimeline::getAnimationDuration(const char* name) const {
    if (!name || !*name) return secondsForFrames(getDuration());
    const eng::AnimationInfo* info = getAnimationInfo(name);
    if (!info) return 0;
    // Widened to double before subtracting, so extreme indices from a file cannot overflow an int.
    // A range from 10 to 40 counts as 30 frames.
    return secondsForFrames(double(info->endIndex) - double(info->startIndex));
}

void YKActionTimeline::removeOtherAnimationTimeline(const char* name, bool removeFrames) {
    const eng::AnimationInfo* info = name ? getAnimationInfo(name) : nullptr;
    if (!info) return;
    const int start = info->startIndex, end = info->endIndex;
    std::vector<eng::TimelineTrack*> outside;
    for (eng::TimelineTrack* track : getTracks()) {
        const auto& frames = track->getFrames();
        // An empty track has no first or last frame to test, and is kept.
        if (frames.empty()) continue;
        // Relies on the frames being in index order, so the two outer ones decide. For a range of
        // 20 to 40, a track ending at 19 goes. One with frames at 10 and 50 stays, though
        // removeFrames then takes both and leaves it empty.
        if (frames.back()->getFrameIndex() < start || frames.front()->getFrameIndex() > end) {
            outside.push_back(track);
        } else if (removeFrames) {
            std::vector<eng::Frame*> drop;
            for (eng::Frame* f : frames) {
                if (f->getFrameIndex() < start || f->getFrameIndex() > end) drop.push_back(f);
            }
            // Removal waits until the loop is over, because it changes the list that loop walks.
            for (eng::Frame* f : drop) track->removeFrame(f);
        }
    }
    // Tracks are removed last for the same reason: getTracks() is being iterated above.
    for (eng::TimelineTrack* track : outside) removeTrack(track);
}

// --- position-frame edits -------------------------------------------------------------------------

void YKActionTimeline::setPositionFrameRelative(eng::Node* node) {
    // Uses the node's position at the time of the call and adds to what is there, so calling twice
    // shifts the frames twice.
    if (node) setPositionFrameOffset(node->getPosition());
}

void YKActionTimeline::setPositionFrameOffset(const eng::Vec2& offset) {
    eachPositionFrame(*this, [&](eng::TimelineTrack*, eng::PositionFrame* p) { p->setPosition(p->getPosition() + offset); });
}

void YKActionTimeline::setPositionFrameOffset(const char* name, const eng::Vec2& offset) {
    if (!name) return;
    eachPositionFrame(*this, [&](eng::TimelineTrack* track, eng::PositionFrame* p) {
        // An unbound track has no node to compare and is passed over, so call this after binding.
        if (track->getNode() && track->getNode()->getName() == name) p->setPosition(p->getPosition() + offset);
    });
}

void YKActionTimeline::setFirstKeyframePosition() {
    for (eng::TimelineTrack* track : getTracks()) {
        if (!track->getNode()) continue;
        for (eng::Frame* f : track->getFrames()) {
            if (auto* p = dynamic_cast<eng::PositionFrame*>(f)) {
                p->setPosition(track->getNode()->getPosition());
                // Later position frames keep their values; the search stops at the first one in
                // each track.
                break;
            }
        }
    }
}

void YKActionTimeline::setLastKeyframePosition(const eng::Vec2& position) {
    for (eng::TimelineTrack* track : getTracks()) {
        const auto& frames = track->getFrames();
        // Walks backwards, so the first position frame met is the last one in the track, even if
        // frames of another kind follow it.
        for (auto it = frames.raw().rbegin(); it != frames.raw().rend(); ++it) {
            if (auto* p = dynamic_cast<eng::PositionFrame*>(*it)) {
                p->setPosition(position);
                break;
            }
        }
    }
}

void YKActionTimeline::setKeyframePosition(int index, const eng::Vec2& position) {
    if (index < 0) return;
    for (eng::TimelineTrack* track : getTracks()) {
        int seen = 0;
        for (eng::Frame* f : track->getFrames()) {
            auto* p = dynamic_cast<eng::PositionFrame*>(f);
            if (!p) continue;
            // The index counts position frames within each track from 0 and is not a frame number:
            // with frames at 0, 15 and 30, index 1 edits the one at 15. A track with too few is
            // left unchanged.
            if (seen++ == index) {
                p->setPosition(position);
                break;
            }
        }
    }
}

// --- descendants --------------------------------------------------------------------------------------

void foreachNodeDescendant(eng::Node* node, const std::function<void(eng::Node*)>& fn) {
    if (!node) return;
    // Depth first without recursion: a deep tree from a file cannot exhaust the stack.
    std::vector<eng::Node*> stack;
    const auto pushChildren = [&stack](eng::Node* n) {
        const auto& kids = n->getChildren().raw();
        // Pushed in reverse because the stack hands back the newest entry first: children A, B go
        // on as B, A and come off as A, B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    };
    pushChildren(node);
    while (!stack.empty()) {
        eng::Node* n = stack.back();
        stack.pop_back();
        // Called before the node's children are read, so children added by fn are visited too. The
        // stack holds plain pointers, so fn must not free this node or any still waiting.
        fn(n);
        if (!dynamic_cast<YKLayerJson*>(n)) pushChildren(n);
    }
}

// --- inner actions ----------------------------------------------------------------------------------------

YKInnerActionFrame* YKInnerActionFrame::create() {
    auto* f = new YKInnerActionFrame();
    f->autorelease();
    return f;
}

eng::Frame* YKInnerActionFrame::clone() const {
    // Entering by name keeps the name; otherwise the start and end indices.
    YKInnerActionFrame* f = create();
    copyInnerTo(f);
    return f;
}

void YKInnerActionFrame::onEnter(eng::Frame*, int currentFrameIndex) {
    auto* nested = dynamic_cast<YKLayerJson*>(getNode());
    // The index must match exactly: a playhead that lands beyond this frame starts nothing.
    if (!nested || currentFrameIndex != getFrameIndex()) return;
    YKActionTimeline* inner = nested->getActionTimeline();
    if (!inner) return;
    // The nested layout runs a clone, with no action tag: its own
    // stopAllAnimation leaves it, stopping all its actions does not.
    YKActionTimeline* c = inner->clone();
    if (!c) return;
    // Run first, so that the autoreleased clone has an owner and a target before playInner starts
    // it.
    nested->runAction(c);
    playInner(c);
}
