// The resource pack against the names the game loads (core/ResourceNames.h
// and the sound and message tables): every file is in assets/, of its kind,
// and reads cleanly; every layout node looked up is there with the kind its
// getter needs; every animation played by name exists.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <functional>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Draw.h"
#include "config/SoundTemplate.h"
#include "config/XmlTable.h"
#include "core/ResourceNames.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/skeleton/SkeletonData.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKButton.h"
#include "nodes/YKScrollLayer.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "support/NodesFixture.h"

namespace {

namespace fs = std::filesystem;

// Loads the packed assets through the engine's own loaders and compares the results with the
// tables of names. The fixture installs a null render backend and points the file search at the
// assets folder, so layouts, particles and fonts load by relative name, while direct file checks
// go through the path helper here. Layout tests resolve a name to a node and then test its class;
// the two message tests share one walk over the language tables; sounds are decoded to measure
// their length. Failures inside loops are mostly non-fatal, and an assertion is used where the
// next step needs the object.
std::string asset(std::string_view path) { return std::string(ZELLY_ASSETS_DIR) + "/" + std::string(path); }

// A node of the kind a typed getter of the layout takes.
bool ofKind(eng::Node* node, JsonNodeType kind) {
    // A null node fails for each kind, since dynamic_cast of null gives null. Kinds that share a
    // class cannot be told apart here: a bitmap-font label passes as a plain label, and the three
    // scrolling kinds pass for one another. A kind without a case fails, so a new one must be
    // added here.
    switch (kind) {
    case kJsonNodeTypeNone: return node != nullptr;
    case kJsonNodeTypeLayer: return dynamic_cast<YKLayer*>(node) != nullptr;
    case kJsonNodeTypeSprite: return dynamic_cast<YKSprite*>(node) != nullptr;
    case kJsonNodeTypeButton: return dynamic_cast<YKButton*>(node) != nullptr;
    case kJsonNodeTypeLabel:
    case kJsonNodeTypeBMFont: return dynamic_cast<eng::Label*>(node) != nullptr;
    case kJsonNodeTypeSkeleton: return dynamic_cast<YKSkeletonAnimation*>(node) != nullptr;
    case kJsonNodeTypeScrollView:
    case kJsonNodeTypeListView:
    case kJsonNodeTypePageView: return dynamic_cast<YKScrollLayer*>(node) != nullptr;
    default: return false;
    }
}

// The node of a name "a/b/c": "a" from the layout's registry, then children by name.
eng::Node* lookUp(YKLayerJson* layout, std::string_view path) {
    std::string rest(path);
    // Without a slash, npos makes substr take the whole name and the loop is skipped. For "a/b/c"
    // the registry gives "a", the first pass cuts the rest to "b/c" and steps to child "b", and
    // the second cuts it to "c", steps there and breaks. A missing child leaves null, which ends
    // the walk and is returned.
    const size_t slash = rest.find('/');
    eng::Node* node = layout->getSubNode(rest.substr(0, slash).c_str());
    while (node && slash != std::string::npos && !rest.empty()) {
        rest = rest.substr(rest.find('/') + 1);
        const size_t next = rest.find('/');
        node = node->getChildByName(rest.substr(0, next));
        if (next == std::string::npos) break;
    }
    return node;
}

// The sound file's length in seconds; negative when it does not read.
double soundSeconds(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return -1;
    std::vector<float> buf(4096);
    sf_count_t frames = 0;
    // The length comes from the frames actually decoded, not from the header. The call counts
    // frames, each holding one float per channel, so the 4096 floats take 2048 stereo frames at a
    // time; max keeps a channel count of 0 from dividing by zero.
    for (sf_count_t n; (n = sf_readf_float(f, buf.data(), static_cast<sf_count_t>(buf.size() / std::max(1, info.channels)))) > 0;)
        frames += n;
    sf_close(f);
    return info.samplerate > 0 ? static_cast<double>(frames) / info.samplerate : -1;
}

class ResourcePackTest : public nodestest::NodesFixture {
protected:
    void SetUp() override {
        nodestest::NodesFixture::SetUp();
        // Static, because setCurrent is given its address and the backend must outlive SetUp; the
        // tests of this fixture share the one instance.
        static eng::NullRenderBackend backend(256, 256);
        eng::RenderBackend::setCurrent(&backend);
        eng::FileUtils::getInstance()->setSearchPaths({std::string(ZELLY_ASSETS_DIR) + "/"});
    }
};

TEST_F(ResourcePackTest, EveryLayoutHasTheNodesTheGameLooksUpWithTheirKindsAndAnimations) {
    for (const res::LayoutName* l : res::allLayouts()) {
        SCOPED_TRACE(std::string(l->file));
        YKLayerJson1x* layout = nullptr;
        // A missing or unreadable layout is recorded and skipped, so the remaining layouts are
        // still checked in the same run.
        if (!fs::exists(asset(l->file))) {
            ADD_FAILURE() << "no layout file";
            continue;
        }
        if (!(layout = YKLayerJson1x::create(std::string(l->file).c_str()))) {
            ADD_FAILURE() << "the layout does not read";
            continue;
        }
        for (const res::LayoutNode& n : l->nodes) {
            eng::Node* node = lookUp(layout, n.name);
            EXPECT_TRUE(node) << "no node " << n.name;
            if (node) {
                EXPECT_TRUE(ofKind(node, n.kind)) << "node " << n.name << " is not of kind " << n.kind;
            }
            // Asked of the node's real class, not of the kind in the table, so a skeleton listed
            // as a plain node must have its data too. A null node fails the cast and is passed
            // over.
            if (auto* sk = dynamic_cast<YKSkeletonAnimation*>(node)) {
                EXPECT_NE(sk->getSkeletonData(), nullptr)
                    << "skeleton " << n.name << " (" << sk->getSkeletonDataFile() << ") is not in the pack";
            }
        }
        for (std::string_view a : l->animations) {
            EXPECT_NE(layout->getJsonAnimation(std::string(a).c_str()), nullptr) << "no animation " << a;
            EXPECT_GT(layout->getAnimationDuration(std::string(a).c_str()), 0.0f) << "animation " << a << " takes no time";
        }
    }
}

TEST_F(ResourcePackTest, EveryPictureReadsAndHitTestedOnesHaveATransparentBorder) {
    std::vector<std::string> pictures;
    for (const res::PictureSet& set : res::allPictureSets())
        for (std::string_view suffix : set.suffixes) {
            const std::string path = std::string(set.base) + std::string(suffix) + ".png";
            pictures.push_back(path);
            // Sets that are not hit-tested skip the border walk; their pictures are only read, in
            // the last loop.
            if (!set.alphaTested) continue;
            auto* img = new eng::Image();
            ASSERT_TRUE(img->initWithImageFile(asset(path))) << path;
            const int w = img->getWidth(), h = img->getHeight();
            const unsigned char* px = img->getData();
            int opaqueEdge = 0;
            // Rows 0 and h - 1 here, columns 0 and w - 1 below. Pixels take four bytes with alpha
            // last: at width 100, x 2, y 1 the index is (100 + 2) * 4 + 3 = 411. Alpha 49 still
            // counts as outside and 50 as the picture, the same limit the prepare dialog's taps
            // use. Corners are counted twice, which does not matter as only a sum of 0 passes.
            for (int x = 0; x < w; ++x)
                for (int y : {0, h - 1}) opaqueEdge += px[(static_cast<size_t>(y) * w + x) * 4 + 3] > 49;
            for (int y = 0; y < h; ++y)
                for (int x : {0, w - 1}) opaqueEdge += px[(static_cast<size_t>(y) * w + x) * 4 + 3] > 49;
            EXPECT_EQ(opaqueEdge, 0) << path << ": taps on its border must count as outside";
            img->release();
        }
    const struct {
        res::Names names;
        const char* folder;
    } clothes[] = {{res::wardrobeClothes(), "/image/"}, {res::mapClothes(), "/image_main/"}};
    for (const auto& set : clothes)
        for (std::string_view name : set.names) {
            const std::string file(name);
            // The subfolder is the part of the file name before its first digit: a name like
            // "hat12.png" in the wardrobe set gives "game/p001_cloth/hat/image/hat12.png". The
            // names bring their own extension, unlike the picture sets.
            pictures.push_back("game/p001_cloth/" + file.substr(0, file.find_first_of("0123456789")) + set.folder + file);
        }
    for (const std::string& path : pictures) {
        auto* img = new eng::Image();
        EXPECT_TRUE(img->initWithImageFile(asset(path))) << path;
        img->release();
    }
}

TEST_F(ResourcePackTest, EveryFileOfTheListReadsAsItsKind) {
    for (const res::FileName& f : res::allFiles()) {
        const std::string path(f.path);
        SCOPED_TRACE(path);
        // Fatal, so the first missing file ends this test and later entries go unchecked until it
        // is there.
        ASSERT_TRUE(fs::exists(asset(path))) << "missing";
        switch (f.kind) {
        case res::FileKind::ParticleList: {
            eng::ParticleSystemQuad* p = eng::ParticleSystemQuad::create(path);
            ASSERT_NE(p, nullptr);
            // Both bounds matter: a duration of 0 or less fails, and so does one above 60 seconds.
            EXPECT_GT(p->getDuration(), 0.0f) << "every effect of the pack ends";
            EXPECT_LE(p->getDuration(), 60.0f);
            break;
        }
        case res::FileKind::BitmapFont:
            EXPECT_NE(eng::Label::createWithBMFont(path, "0123456789"), nullptr);
            break;
        case res::FileKind::TrueTypeFont:
            // The sample is in Arabic script; the check is that a label can be made from the font,
            // not that each glyph is present.
            EXPECT_NE(eng::Label::createWithTTF("\u0632\u064a\u0644\u064a", path, 24), nullptr);
            break;
        case res::FileKind::Picture: {
            auto* img = new eng::Image();
            EXPECT_TRUE(img->initWithImageFile(asset(path)));
            img->release();
            break;
        }
        case res::FileKind::Xml: {
            XmlTable table;
            table.parse(path);
            // One known key stands for the whole table: finding it shows that the parse produced
            // rows.
            EXPECT_NE(table.queryAttribute("zelly:return"), nullptr);
            break;
        }
        // Other kinds have no reader here and pass on existence alone.
        default: break;
        }
    }
}

// Every message key the game reads, in each language's table: the file, the
// key and its row (null when the table lacks the key).
void forEachMessage(const std::function<void(const char*, std::string_view, const XmlTableAttributes*)>& fn) {
    for (const char* file : {"configXml/MessageTemplate.xml", "configXml/MessageTemplate_Chinese.xml",
                             "configXml/MessageTemplate_Arabic.xml"}) {
        // A new table for each file keeps keys of one language from hiding gaps in the next. It is
        // gone after its keys are done, so fn should use the row during the call and not keep it.
        XmlTable table;
        table.parse(file);
        for (std::string_view key : res::allMessageKeys()) fn(file, key, table.queryAttribute(std::string(key)));
    }
}

TEST_F(ResourcePackTest, EveryMessageKeyHasATextInEveryLanguage) {
    forEachMessage([](const char* file, std::string_view key, const XmlTableAttributes* row) {
        // An assertion inside the lambda returns from the lambda only, so the walk goes on to the
        // next key and the null row is not dereferenced.
        ASSERT_NE(row, nullptr) << file << " has no " << key;
        EXPECT_FALSE(row->convertToString("Text").empty()) << file << ": " << key;
    });
}

// The dialogs' bitmap-font labels can show every message in every language.
TEST_F(ResourcePackTest, TheTextFontHasEveryCharacterOfTheMessages) {
    eng::BMFontConfiguration* font = eng::BMFontConfiguration::getOrCreate(asset("fonts/text.fnt"));
    ASSERT_NE(font, nullptr);
    forEachMessage([font](const char* file, std::string_view key, const XmlTableAttributes* row) {
        if (!row) return;  // reported by EveryMessageKeyHasATextInEveryLanguage
        // Characters are looked up by code point and reported in hexadecimal, so 1586 prints as
        // U+632.
        for (uint32_t cp : assetgen::draw::codePoints(row->convertToString("Text")))
            EXPECT_NE(font->getChar(cp), nullptr) << file << " " << key << ": U+" << std::hex << cp;
    });
}

// Every file of the sound table reads, and a key with a maximum play time has
// a file long enough for the cut to be heard.
TEST_F(ResourcePackTest, EverySoundOfTheSoundTableReadsWithALengthItsRulesShow) {
    SoundTemplate::InitData();
    // Checked first, so that a table loaded with too few or too many rows stops the test before
    // the loop.
    ASSERT_EQ(SoundTemplate::mapdata.size(), static_cast<size_t>(SoundTemplate::kRowCount));
    std::set<std::string> checked;
    for (const auto& [key, row] : SoundTemplate::mapdata) {
        std::stringstream files(row->files);
        // The row holds a colon-separated list: "a::b" yields "a", an empty piece that is skipped,
        // and "b".
        for (std::string file; std::getline(files, file, ':');) {
            if (file.empty()) continue;
            const double seconds = soundSeconds(asset(file));
            // A file that does not open gives -1 and fails here too, so no separate check is
            // needed.
            EXPECT_GT(seconds, 0.1) << key << ": " << file << " is missing or does not read";
            // Zero or less means there is no cut to test. The comparison is strict: a file exactly
            // as long as its maximum fails, as nothing would be cut.
            if (row->maxPlayTime > 0) {
                EXPECT_GT(seconds, row->maxPlayTime) << key << ": " << file;
            }
            checked.insert(file);
        }
    }
    // A set counts a file shared by several keys once. The floor keeps the test from passing when
    // the rows list few files or none.
    EXPECT_GT(checked.size(), 200u);
}

TEST_F(ResourcePackTest, EverySkeletonHasItsAnimationsSkinsSlotsBoxesAndEvents) {
    for (const res::SkeletonName& s : res::allSkeletons()) {
        SCOPED_TRACE(std::string(s.json));
        YKSkeletonAnimation* sk = YKSkeletonAnimation::createWithFile(std::string(s.json), std::string(s.atlas), 1);
        // Fatal, because the lookups below go through this pointer and its data; the names after
        // them are non-fatal, so one skeleton reports all its gaps together.
        ASSERT_NE(sk, nullptr) << "the skeleton does not read";
        const eng::skel::SkeletonData* data = sk->getSkeletonData();
        ASSERT_NE(data, nullptr);
        for (std::string_view a : s.animations) EXPECT_NE(sk->getAnimation(std::string(a)), nullptr) << "animation " << a;
        for (std::string_view e : s.events) EXPECT_NE(sk->getEvent(std::string(e)), nullptr) << "event " << e;
        for (std::string_view k : s.skins) EXPECT_NE(data->findSkin(std::string(k)), nullptr) << "skin " << k;
        for (std::string_view l : s.slots) EXPECT_NE(data->findSlot(std::string(l)), nullptr) << "slot " << l;
        // Boxes are looked up by slot name, so this shows that the slot exists and says nothing
        // about what is attached to it.
        for (std::string_view b : s.boxes) EXPECT_NE(data->findSlot(std::string(b)), nullptr) << "box " << b;
    }
}

} // namespace
