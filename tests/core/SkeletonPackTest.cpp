// Every skeleton the game loads reads cleanly with our runtime: its atlas,
// its page picture of the atlas's size, the lengths of its animations, the
// pictures of its named slots, its bounding boxes and the title's event.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/ResourceNames.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Animation.h"
#include "support/SkelTestUtil.h"

namespace {

using namespace eng::skel;

std::string asset(std::string_view p) { return std::string(ZELLY_ASSETS_DIR) + "/" + std::string(p); }

bool pngSize(const std::string& path, int& w, int& h) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char head[24];
    const bool ok = std::fread(head, 1, 24, f) == 24 && png_sig_cmp(head, 0, 8) == 0;
    std::fclose(f);
    if (!ok) return false;
    w = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    h = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
    return true;
}

struct Loaded {
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
    std::string error;
};

Loaded load(const res::SkeletonName& s) {
    Loaded l;
    l.atlas = Atlas::createFromFile(asset(s.atlas), &l.error);
    if (!l.atlas) return l;
    SkeletonJson json(*l.atlas);
    l.data = json.readSkeletonDataFile(asset(s.json));
    if (!l.data) l.error = json.error();
    return l;
}

class SkeletonPackTest : public ::testing::Test {
protected:
    skeltest::FakeTextures textures;
};

TEST_F(SkeletonPackTest, EverySkeletonReadsWithItsAtlasAndPage) {
    ASSERT_FALSE(res::allSkeletons().empty());
    for (const res::SkeletonName& s : res::allSkeletons()) {
        SCOPED_TRACE(std::string(s.json));
        Loaded l = load(s);
        ASSERT_TRUE(l.data) << l.error;
        ASSERT_EQ(l.atlas->pages().size(), 1u);
        const AtlasPage& page = *l.atlas->pages().front();
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(page.path, w, h)) << page.path;
        EXPECT_EQ(static_cast<float>(w), page.width);
        EXPECT_EQ(static_cast<float>(h), page.height);
        for (const auto& r : l.atlas->regions()) {
            EXPECT_LE(r->x + r->width, page.width) << r->name;
            EXPECT_LE(r->y + r->height, page.height) << r->name;
        }
    }
}

// Beyond being there (ResourcePackTest): animations last long enough to be
// seen and short enough for the scenes' timings, slots looked up by name hold
// a picture in the setup pose, boxes are bounding boxes.
TEST_F(SkeletonPackTest, AnimationLengthsSlotPicturesAndBoundingBoxes) {
    for (const res::SkeletonName& s : res::allSkeletons()) {
        SCOPED_TRACE(std::string(s.json));
        Loaded l = load(s);
        ASSERT_TRUE(l.data) << l.error;
        const SkeletonData& d = *l.data;
        for (std::string_view name : s.animations) {
            const Animation* a = d.findAnimation(std::string(name));
            ASSERT_NE(a, nullptr) << "animation " << name;
            EXPECT_GT(a->duration, 0.05f) << name;
            EXPECT_LT(a->duration, 10.0f) << name;
        }
        // A slot looked up by name holds a picture in the setup pose, whose
        // place the pictures put into it take.
        for (std::string_view slot : s.slots) {
            const int i = d.findSlotIndex(std::string(slot));
            ASSERT_GE(i, 0) << "slot " << slot;
            const SlotData& sd = *d.slots[static_cast<size_t>(i)];
            ASSERT_FALSE(sd.attachmentName.empty()) << "slot " << slot << " has no setup attachment";
            const Attachment* a = d.defaultSkin->getAttachment(i, sd.attachmentName);
            ASSERT_NE(a, nullptr) << slot;
            EXPECT_EQ(a->type(), AttachmentType::Region) << slot;
        }
        for (std::string_view box : s.boxes) {
            const int i = d.findSlotIndex(std::string(box));
            ASSERT_GE(i, 0) << "box slot " << box;
            const SlotData& sd = *d.slots[static_cast<size_t>(i)];
            const Attachment* a = d.defaultSkin->getAttachment(i, sd.attachmentName);
            ASSERT_NE(a, nullptr) << box;
            ASSERT_EQ(a->type(), AttachmentType::BoundingBox) << box;
            EXPECT_GE(static_cast<const BoundingBoxAttachment*>(a)->worldVerticesLength, 6) << box;
        }
    }
}

// The home page plays a sound when the second title part lands: its tap
// animations send "event" with "Vertical".
TEST_F(SkeletonPackTest, TitleTapsSendTheVerticalEvent) {
    const res::SkeletonName* title = nullptr;
    for (const res::SkeletonName& s : res::allSkeletons())
        if (s.json.find("title_T") != std::string_view::npos) title = &s;
    ASSERT_NE(title, nullptr);
    Loaded l = load(*title);
    ASSERT_TRUE(l.data) << l.error;
    for (const char* name : {"aniTap01", "aniTap02"}) {
        const Animation* a = l.data->findAnimation(name);
        ASSERT_NE(a, nullptr);
        bool vertical = false;
        for (const auto& t : a->timelines)
            if (auto* events = dynamic_cast<const EventTimeline*>(t.get()))
                for (const Event& e : events->events)
                    vertical |= e.data->name == "event" && e.stringValue == res::skel::kTitleTVertical;
        EXPECT_TRUE(vertical) << name;
    }
}

} // namespace
