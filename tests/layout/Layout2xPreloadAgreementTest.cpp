// The preloader's 2.x scan against the 2.x reader: for small layouts, the
// pictures, skeletons and nested layouts the scan queues are the ones the
// reader loads when it builds the layout and plays its timeline through.
#include <set>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "layout/YKLayerJsonPreload.h"
#include "nodes/YKSkeletonData.h"
#include "Layout2xFixture.h"

namespace {

using layout2x::layoutText;
using layout2x::rootWith;
using Files = std::set<std::string>;

class Layout2xPreloadAgreementTest : public layout2x::Layout2xTest {
protected:
    struct Loaded {
        Files pictures;  // full paths
        Files skeletons;
        Files layouts;
    };

    static std::string full(const std::string& file) {
        return eng::FileUtils::getInstance()->fullPathForFilename(file);
    }

    Loaded scanned(const std::string& text) {
        PreloadJsonResourceInfo info;
        info.preloadInfo = std::make_unique<PreloadInfo>();
        eng::JsonDocument doc;
        EXPECT_TRUE(doc.parse(text));
        YKLayerJson2x::parseJsonPreloadRoot(info, doc.root());
        Loaded out;
        for (const std::string& f : info.textureFiles) out.pictures.insert(full(f));
        for (const auto& [json, atlas] : info.skeletonFiles) out.skeletons.insert(json);
        out.layouts.insert(info.layoutFiles.begin(), info.layoutFiles.end());
        return out;
    }

    // Builds the layout from empty caches and plays its timeline to the end.
    Loaded read(const std::string& text, const Files& skeletonsToLookFor) {
        eng::TextureCache::getInstance()->removeAllTextures();
        YKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        YKLayerJson2x* l = build("case.json", text);
        EXPECT_NE(l, nullptr);
        Loaded out;
        if (!l) return out;
        if (l->playAllAnimation(false, false)) advanceFrames(int(l->getAnimationDuration("") * 60) + 5);
        const std::string info = eng::TextureCache::getInstance()->getCachedTextureInfo();
        for (size_t at = info.find('"'); at != std::string::npos; at = info.find('"', info.find('\n', at))) {
            const size_t end = info.find('"', at + 1);
            out.pictures.insert(info.substr(at + 1, end - at - 1));
        }
        for (const std::string& json : skeletonsToLookFor)
            if (YKSkeletonDataCache::getInstance()->contains(json)) out.skeletons.insert(json);
        EXPECT_EQ(YKSkeletonDataCache::getInstance()->count(), out.skeletons.size()) << "a skeleton the scan missed";
        collectNested(l, out.layouts);
        l->removeFromParent();
        return out;
    }

    static void collectNested(eng::Node* node, Files& out) {
        for (eng::Node* child : node->getChildren()) {
            if (auto* nested = dynamic_cast<YKLayerJson2x*>(child))
                if (!nested->getJsonFileName().empty()) out.insert(nested->getJsonFileName());
            collectNested(child, out);
        }
    }
};

const std::string kTextureTrack = R"({"Duration": 10, "Speed": 1, "Timelines": [
    {"ActionTag": 7, "Property": "FileData", "Frames": [
      {"FrameIndex": 0, "TextureFile": {"Type": "Normal", "Path": "green.png", "Plist": ""}},
      {"FrameIndex": 5, "TextureFile": {"Type": "PlistSubImage", "Path": "blue.png", "Plist": "sheet.png"}}]}]})";

TEST_F(Layout2xPreloadAgreementTest, ScanQueuesWhatTheReaderLoads) {
    write("inner.json", layoutText(rootWith("")));
    const struct {
        const char* what;
        std::string text;
        Files pictures;  // relative names, for reading the table
        Files skeletons;
        Files layouts;
    } cases[] = {
        {"a LayoutOnly sprite gives none of its files, its children all of theirs",
         layoutText(rootWith(R"({"ctype": "SpriteObjectData", "Name": "holder", "LayoutOnly": true,
             "FileData": {"Path": "red.png"}, "Children": [
               {"ctype": "SpriteObjectData", "Name": "s", "FileData": {"Path": "blue.png"}},
               {"ctype": "ImageViewObjectData", "Name": "v", "FileData": {"Path": "green.png"}},
               {"ctype": "QMSpineObjectData", "Name": "k", "JsonFile": {"Path": "nodes_skeleton/puppet.json"}},
               {"ctype": "ProjectNodeObjectData", "Name": "n", "FileData": {"Path": "inner.json"}}]})")),
         {"blue.png", "green.png", "nodes_skeleton/blocks.png"},
         {"nodes_skeleton/puppet.json"},
         {"inner.json"}},
        {"a LayoutOnly skeleton's children are built",
         layoutText(rootWith(R"({"ctype": "QMSpineObjectData", "Name": "k", "LayoutOnly": true,
             "JsonFile": {"Path": "nodes_skeleton/puppet.json"}, "Children": [
               {"ctype": "SpriteObjectData", "Name": "s", "FileData": {"Path": "sheet.png"}}]})")),
         {"sheet.png"},
         {},
         {}},
        {"EditorOnly and LayoutOnly buttons and image views",
         layoutText(rootWith(R"(
             {"ctype": "ButtonObjectData", "Name": "b1", "EditorOnly": true, "NormalFileData": {"Path": "red.png"},
              "Children": [{"ctype": "SpriteObjectData", "Name": "s1", "FileData": {"Path": "blue.png"}}]},
             {"ctype": "ImageViewObjectData", "Name": "v1", "EditorOnly": true, "FileData": {"Path": "red.png"}},
             {"ctype": "ButtonObjectData", "Name": "b2", "LayoutOnly": true, "NormalFileData": {"Path": "red.png"},
              "Children": [{"ctype": "SpriteObjectData", "Name": "s2", "FileData": {"Path": "sheet.png"}}]},
             {"ctype": "ImageViewObjectData", "Name": "v2", "LayoutOnly": true, "FileData": {"Path": "red.png"},
              "Children": [{"ctype": "ButtonObjectData", "Name": "b3", "NormalFileData": {"Path": "green.png"}}]})")),
         {"sheet.png", "green.png"},
         {},
         {}},
        {"texture frames: \"Path\" for \"Normal\", \"Plist\" for other types",
         layoutText(rootWith(R"({"ctype": "SpriteObjectData", "Name": "s", "ActionTag": 7,
                                 "FileData": {"Path": "red.png"}})"),
                    kTextureTrack),
         {"red.png", "green.png", "sheet.png"},
         {},
         {}},
        {"an EditorOnly sprite at the root still has its children read onto the layer",
         layoutText(R"({"ctype": "SpriteObjectData", "Name": "root", "EditorOnly": true,
             "FileData": {"Path": "red.png"}, "Children": [
               {"ctype": "SpriteObjectData", "Name": "s", "FileData": {"Path": "green.png"}}]})"),
         {"green.png"},
         {},
         {}},
        {"layer and scroll-view backgrounds",
         layoutText(R"({"ctype": "LayerObjectData", "Name": "root", "Size": {"X": 10, "Y": 10},
             "FileData": {"Path": "red.png"}, "Children": [
               {"ctype": "ScrollViewObjectData", "Name": "sv", "Size": {"X": 8, "Y": 8},
                "FileData": {"Path": "blue.png"}}]})"),
         {"red.png", "blue.png"},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded scan = scanned(c.text);
        const Loaded reader = read(c.text, scan.skeletons);
        Files expected;
        for (const std::string& f : c.pictures) expected.insert(full(f));
        EXPECT_EQ(reader.pictures, expected);
        EXPECT_EQ(scan.pictures, reader.pictures);
        EXPECT_EQ(reader.skeletons, c.skeletons);
        EXPECT_EQ(scan.skeletons, reader.skeletons);
        EXPECT_EQ(reader.layouts, c.layouts);
        EXPECT_EQ(scan.layouts, reader.layouts);
    }
}

} // namespace
