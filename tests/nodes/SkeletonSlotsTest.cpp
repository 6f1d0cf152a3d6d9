// Slots of the skeleton node: pictures from files and textures with their
// synthetic atlas text, attachment pixels, opacity and timed fades.
#include "support/SkeletonNodesFixture.h"

#include <string>

#include "engine/render/Texture2D.h"
#include "engine/skeleton/Attachment.h"

using namespace skeletonnodes;
using eng::skel::RegionAttachment;

namespace {

// Checks how the skeleton node puts pictures into slots, writes attachment pixels and changes slot
// opacity, at once or over time. The picture tests start from the slot's current attachment and
// follow it through its region and page to the texture. Ownership is tracked by two numbers, the
// node's slotPictureCount and the texture's reference count, compared with a value taken before
// the call. The fade tests step the clock by frames and read the slot colour's alpha directly,
// because it keeps fractions that the 0 to 255 opacity would round. Each test except the one on
// the exact atlas text builds a puppet of its own, so no slot state carries over.
class SkeletonSlotsTest : public SkeletonNodesTest {
protected:
    // Null means either an empty slot or an attachment that is no region, so callers assert the
    // result before reading it. The type check is what makes the static_cast valid. The slot
    // itself must exist, as findSlot's result is dereferenced unchecked.
    const RegionAttachment* shown(YKSkeletonAnimation* n, const char* slot) {
        const eng::skel::Attachment* a = n->getSkeleton()->findSlot(slot)->attachment();
        return a && a->type() == eng::skel::AttachmentType::Region ? static_cast<const RegionAttachment*>(a) : nullptr;
    }
    // On the colour's own scale of 0 to 1, not 0 to 255. The slot must exist.
    float alpha(YKSkeletonAnimation* n, const char* slot) { return n->getSkeleton()->findSlot(slot)->color.a; }
};

// The whole string is compared, so the leading newline, the two-space indents and the six decimals
// of the sizes all count.
TEST_F(SkeletonSlotsTest, SyntheticAtlasTextIsExact) {
    EXPECT_EQ(YKSkeletonAnimation::slotAtlasText("pics/cap.png", "RGBA8888", 128, 64, false),
              "\npics/cap.png\n"
              "format: RGBA8888\n"
              "filter: Linear,Linear\n"
              "repeat: none\n"
              "ykattachment\n"
              "  rotate: false\n"
              "  xy: 0, 0\n"
              "  size: 128.000000, 64.000000\n"
              "  orig: 128.000000, 64.000000\n"
              "  offset: 0, 0\n"
              "  index: -1\n");
    // With the last argument true, the height turns negative in "orig" and is repeated as the
    // vertical offset, while "size" stays positive: a height of 3 gives orig -3.000000 and offset
    // -3.000000. The fractional width 12.5 shows that sizes are not cut to whole numbers.
    EXPECT_EQ(YKSkeletonAnimation::slotAtlasText("_slotTextureKey_", "RGBA4444", 12.5f, 3, true),
              "\n_slotTextureKey_\n"
              "format: RGBA4444\n"
              "filter: Linear,Linear\n"
              "repeat: none\n"
              "ykattachment\n"
              "  rotate: false\n"
              "  xy: 0, 0\n"
              "  size: 12.500000, 3.000000\n"
              "  orig: 12.500000, -3.000000\n"
              "  offset: 0, -3.000000\n"
              "  index: -1\n");
}

// Two sizes meet here: the attachment keeps the 8 x 8 of the setup attachment it replaces, while
// its region has the 4 x 4 of the picture file.
TEST_F(SkeletonSlotsTest, PictureTakesTheTemplatesPlaceAndTheTexturesSize) {
    YKSkeletonAnimation* node = addPuppet();
    const std::string file = fixture("updown.png");
    node->setSlotTexture("sign", file);
    const RegionAttachment* a = shown(node, "sign");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "ykattachment");
    EXPECT_EQ(a->path, "ykattachment");
    // Placed like the setup attachment "marked": (52, 36), 8 x 8.
    EXPECT_EQ(a->x, 52);
    EXPECT_EQ(a->y, 36);
    EXPECT_EQ(a->width, 8);
    EXPECT_EQ(a->height, 8);
    ASSERT_TRUE(a->region());
    EXPECT_EQ(a->region()->width, 4);  // the picture's own 4 x 4
    EXPECT_EQ(a->region()->originalHeight, 4);
    EXPECT_EQ(a->region()->page->name, file);
    // The page is named after the file, which is also the texture's key in the cache, so both ways
    // must lead to the same texture object.
    eng::Texture2D* tex = eng::TextureCache::getInstance()->getTextureForKey(file);
    ASSERT_TRUE(tex);
    EXPECT_EQ(a->region()->page->texture, tex);
    EXPECT_EQ(node->slotPictureCount(), 1u);

    // The same file again, now with the last argument true, so the height 4 becomes -4 in both the
    // original height and the offset. The attachment has to be fetched anew, because the one read
    // above belonged to the picture just replaced.
    node->setSlotTexture("sign", file, "RGBA8888", true);
    a = shown(node, "sign");
    ASSERT_TRUE(a && a->region());
    EXPECT_EQ(a->region()->originalHeight, -4);
    EXPECT_EQ(a->region()->offsetY, -4);
    EXPECT_EQ(node->slotPictureCount(), 1u);  // the first picture was freed

    node->setSlotTexture("nope", file);  // no such slot: nothing
    node->setSlotTexture("empty", file);  // no template at all: nothing
    EXPECT_FALSE(node->getSkeleton()->findSlot("empty")->attachment());
    node->setSlotTexture("hat", fixture("missing.png"));  // no picture: the slot keeps its own
    EXPECT_EQ(shown(node, "hat")->name(), "cap");
    // Still the one picture in "sign": none of the three refused calls left one behind.
    EXPECT_EQ(node->slotPictureCount(), 1u);
}

TEST_F(SkeletonSlotsTest, ReplacingAndClearingPicturesGivesTheirTexturesBack) {
    YKSkeletonAnimation* node = addPuppet();
    eng::Texture2D* first = eng::TextureCache::getInstance()->addImage(fixture("updown.png"));
    eng::Texture2D* second = eng::TextureCache::getInstance()->addImage(fixture("blocks.png"));
    // Taken once both textures are loaded, so later differences come from the slots alone.
    const unsigned int firstRefs = first->getReferenceCount(), secondRefs = second->getReferenceCount();

    node->setSlotTexture("sign", fixture("updown.png"));
    EXPECT_EQ(first->getReferenceCount(), firstRefs + 1);
    // No frame runs between the replacement and the checks, so the old picture's reference must be
    // given up within the call itself.
    node->setSlotTexture("sign", fixture("blocks.png"));
    EXPECT_EQ(first->getReferenceCount(), firstRefs);
    EXPECT_EQ(second->getReferenceCount(), secondRefs + 1);
    EXPECT_EQ(node->slotPictureCount(), 1u);

    node->clearSlotTexture("sign");
    EXPECT_FALSE(node->getSkeleton()->findSlot("sign")->attachment());
    EXPECT_EQ(node->slotPictureCount(), 0u);
    // blocks.png is also the puppet's own page: only the picture's reference went.
    EXPECT_EQ(second->getReferenceCount(), secondRefs);

    node->clearSlotTexture("body");  // the skeleton's own attachment: the slot empties too
    EXPECT_FALSE(node->getSkeleton()->findSlot("body")->attachment());
    node->clearSlotTexture("nope");

    // This picture is left in place on purpose, so its reference can only come back through the
    // node's destruction. The node must not be used after the frame below.
    node->setSlotTexture("hat", fixture("updown.png"));
    node->removeFromParent();
    frame();  // the node is destroyed with its picture
    EXPECT_EQ(first->getReferenceCount(), firstRefs);
}

// A bare texture brings no file name, so its page carries the fixed key instead. That key is
// shared by all textures passed this way, so an entry left registered would hand this texture to a
// later lookup.
TEST_F(SkeletonSlotsTest, TextureFormRegistersThePageNameOnlyWhileItBuilds) {
    YKSkeletonAnimation* node = addPuppet();
    eng::Texture2D* tex = eng::TextureCache::getInstance()->addImage(fixture("updown.png"));
    const unsigned int refs = tex->getReferenceCount();
    node->setSlotTexture("hat", tex);
    EXPECT_EQ(eng::skel::PageTextures::get(YKSkeletonAnimation::SLOT_TEXTURE_KEY), nullptr);
    const RegionAttachment* a = shown(node, "hat");
    ASSERT_TRUE(a && a->region());
    EXPECT_EQ(a->region()->page->name, "_slotTextureKey_");
    EXPECT_EQ(a->region()->page->texture, tex);
    EXPECT_EQ(tex->getReferenceCount(), refs + 1);
    EXPECT_EQ(a->x, 14);  // the cap's place
    node->clearSlotTexture("hat");
    EXPECT_EQ(tex->getReferenceCount(), refs);
    // The cast selects the texture overload. A null texture is accepted and adds no picture.
    node->setSlotTexture("hat", static_cast<eng::Texture2D*>(nullptr));
    EXPECT_EQ(node->slotPictureCount(), 0u);
}

// A picture name longer than any fixed buffer still gives a whole atlas.
TEST_F(SkeletonSlotsTest, LongPictureNamesAreNotCutShort) {
    YKSkeletonAnimation* node = addPuppet();
    const std::string longName = "pictures/" + std::string(700, 'x') + ".png";
    const std::string text = YKSkeletonAnimation::slotAtlasText(longName, "RGBA8888", 4, 4, false);
    // The name alone has 9 + 700 + 4 = 713 characters, so a text cut at 511 would fail here, and
    // the check of the last 12 characters shows that the end is whole.
    EXPECT_GT(text.size(), 511u);
    EXPECT_EQ(text.substr(text.size() - 12), "  index: -1\n");

    eng::Texture2D* tex = eng::TextureCache::getInstance()->addImage(fixture("updown.png"));
    // Registering the texture under the long name lets the page find it without a picture file of
    // that name. The entry is removed straight after the call, and the page must still hold the
    // texture.
    ASSERT_TRUE(eng::skel::PageTextures::add(longName, tex));
    node->setSlotTexture("sign", longName);
    eng::skel::PageTextures::remove(longName);
    const RegionAttachment* a = shown(node, "sign");
    ASSERT_TRUE(a && a->region());
    EXPECT_EQ(a->region()->page->name, longName);
    EXPECT_EQ(a->region()->page->texture, tex);
    EXPECT_EQ(a->region()->width, 4);
}

TEST_F(SkeletonSlotsTest, AttachmentPixelsRefuseWhatTheyCannotWrite) {
    YKSkeletonAnimation* node = addPuppet();
    eng::Image* small = new eng::Image();
    std::vector<unsigned char> px(4 * 4 * 4, 200);
    ASSERT_TRUE(small->initWithRawData(px.data(), px.size(), 4, 4));
    small->autorelease();
    struct Case {
        const char* slot;
        const char* attachment;
        eng::Image* image;
        bool ok;
    };
    // A null image asks for the pixels to be cleared, which is valid, so the null rows that fail
    // do so because of their slot or attachment. The small image has 16 pixels where the 8 x 8
    // region needs 64.
    const Case cases[] = {
        {"nope", "red", nullptr, false},     // no slot
        {"hitbox", "", nullptr, false},      // a bounding box
        {"body", "red", small, false},       // 4 x 4 over an 8 x 8 region: nothing read past the picture
        {"empty", "", nullptr, false},       // nothing shown, nothing set up
        {"body", "", nullptr, true},         // the shown attachment, cleared
        {"hat", "no-such", nullptr, true},   // unknown name: the shown one
        {"flag", "flag", nullptr, true},     // a mesh
    };
    for (const Case& c : cases)
        EXPECT_EQ(node->setSlotAttachmentTexture(c.slot, c.attachment, c.image), c.ok) << c.slot << "/" << c.attachment;
    // A picture that cannot be loaded must give false, and not pass for the null image that
    // clears.
    EXPECT_FALSE(node->setSlotAttachmentTexture("body", "red", fixture("missing.png")));
    EXPECT_TRUE(node->setSlotAttachmentTexture("glow", "spot", fixture("blocks.png")));  // larger: its top left part
}

TEST_F(SkeletonSlotsTest, OpacityOfSlots) {
    YKSkeletonAnimation* node = addPuppet();
    struct Case {
        const char* slot;
        int set;  // -1: leave
        uint8_t get;
    };
    // The rows run in order on one puppet, so the hat's 0 is undone by the row after it. An
    // unknown slot ignores the set and reads as 255.
    const Case cases[] = {{"hat", -1, 255}, {"hat", 0, 0}, {"hat", 255, 255}, {"nope", 12, 255}, {"glow", 100, 100}};
    for (const Case& c : cases) {
        if (c.set >= 0) node->setSlotOpacity(c.slot, static_cast<uint8_t>(c.set));
        EXPECT_NEAR(node->getSlotOpacity(c.slot), c.get, 1) << c.slot << " " << c.set;
    }
    // 51 / 255 is 0.2, whereas a division by 256 would give about 0.199 and fail.
    node->setSlotOpacity("glow", 51);
    EXPECT_FLOAT_EQ(alpha(node, "glow"), 51 / 255.0f);
}

TEST_F(SkeletonSlotsTest, FadesRunOnWhileTheAnimationIsPaused) {
    YKSkeletonAnimation* node = addPuppet();
    eng::skel::TrackEntry* e = node->playAnimation("walk", true);
    // Moves the track off its start, so a reset to 0 would show up as well as a track that runs
    // on.
    advanceFrames(6);
    node->pauseAllAnimation();
    const float paused = e->time();

    node->slotFadeTo("hat", 0.5f, 0);
    EXPECT_EQ(node->slotFadeCount(), 1u);
    // 15 frames of 1/60 s are 0.25 s, half of the fade from 1 to 0.
    advanceFrames(15);
    EXPECT_NEAR(alpha(node, "hat"), 0.5f, 1e-4);
    EXPECT_EQ(e->time(), paused);
    advance(0);  // a frame without time moves nothing
    EXPECT_NEAR(alpha(node, "hat"), 0.5f, 1e-4);
    // Longer than the 0.25 s that remain, so the fade has to stop at its target and not run past
    // it.
    runFor(0.3);
    EXPECT_EQ(alpha(node, "hat"), 0.0f);  // exactly the target
    EXPECT_EQ(node->slotFadeCount(), 0u);
    EXPECT_EQ(e->time(), paused);

    // From 0 to 255 over 0.5 s: exactly 1.0, then it stops.
    node->slotFadeIn("hat", 0.5f);
    // One frame more than the fade lasts, in case the summed frame times fall just short of 0.5 s.
    runFor(0.5 + 1.0 / 60);
    EXPECT_EQ(alpha(node, "hat"), 1.0f);
    EXPECT_EQ(node->slotFadeCount(), 0u);
}

TEST_F(SkeletonSlotsTest, FadesThatChangeNothingAreNotStarted) {
    YKSkeletonAnimation* node = addPuppet();
    node->setSlotOpacity("glow", 128);
    struct Case {
        const char* slot;
        float duration;
        uint8_t opacity;
    };
    // In turn: two slots already at their target, a zero and a negative duration, and an unknown
    // slot. A zero duration is no instant jump either, since the hat still reads 255 at the end.
    const Case cases[] = {{"hat", 1, 255}, {"glow", 1, 128}, {"hat", 0, 0}, {"hat", -1, 0}, {"nope", 1, 0}};
    for (const Case& c : cases) {
        node->slotFadeTo(c.slot, c.duration, c.opacity);
        EXPECT_EQ(node->slotFadeCount(), 0u) << c.slot << " " << c.duration << " " << int(c.opacity);
    }
    EXPECT_EQ(node->getSlotOpacity("hat"), 255);
}

TEST_F(SkeletonSlotsTest, FadesStopWhereTheyStandAndANewFadeReplacesTheOld) {
    YKSkeletonAnimation* node = addPuppet();
    node->slotFadeOut("hat", 1);
    node->slotFadeOut("body", 1);
    advanceFrames(30);
    // Starts from the 0.5 the hat has reached after 30 of 60 frames. The count stays at 2, one
    // fade for each slot.
    node->slotFadeTo("hat", 0.25f, 255);  // replaces the hat's fade
    EXPECT_EQ(node->slotFadeCount(), 2u);
    advanceFrames(6);
    node->stopSlotFadeTo("body");
    const float body = alpha(node, "body");
    // The body faded for 30 + 6 = 36 frames of its 60, which leaves 0.4. It must hold exactly this
    // value once stopped.
    EXPECT_NEAR(body, 1 - 36 / 60.0f, 1e-4);
    EXPECT_EQ(node->slotFadeCount(), 1u);
    node->stopSlotFadeTo("nope");
    runFor(0.5);
    EXPECT_EQ(alpha(node, "body"), body);
    EXPECT_EQ(alpha(node, "hat"), 1.0f);
    node->slotFadeOut("hat", 1);
    // Cleared before a frame has passed, so the new fade never gets to change the hat.
    node->clearSlotFadeTo();
    advanceFrames(10);
    EXPECT_EQ(alpha(node, "hat"), 1.0f);
}

} // namespace
