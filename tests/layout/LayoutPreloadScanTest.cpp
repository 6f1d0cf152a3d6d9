// What the preloader collects from a layout or an atlas (the scans alone,
// without threads): pictures in byte-wise order, skeletons with their atlas
// pages, nested layouts, and the rules of both formats.
#include <set>
#include <string>
#include <vector>

#include "layout/YKLayerJson1x.h"
#include "layout/YKLayerJson2x.h"
#include "layout/YKLayerJsonPreload.h"
#include "LayoutFixture.h"

namespace {

using layouttest::LayoutTest;
using Files = std::vector<std::string>;

// The parse functions run here on the test's own thread, so a result is ready as soon as a helper
// returns and no frame is needed. Each helper hands back a fresh PreloadJsonResourceInfo, so names
// collected by one scan cannot show up in the next within the same test.
class LayoutPreloadScanTest : public LayoutTest {
protected:
    // Scans a layout written under `name` as the preloader's worker would.
    PreloadJsonResourceInfo scan(const std::string& name, const std::string& text) {
        // The scan below parses `text` from memory and does not read this copy back; writing it
        // puts the layout at its name under the scratch folder.
        write(name, text);
        PreloadJsonResourceInfo info;
        // The name has to be set before the parse, because it carries the layout's folder: scanned
        // as "sub/sheets.json", a sheet given as "sheet.png" is expected back as "sub/sheet.png".
        info.preloadInfo = std::make_unique<PreloadInfo>();
        info.preloadInfo->fileName = name;
        eng::JsonDocument doc;
        // An EXPECT and not an ASSERT, since gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns one.
        EXPECT_TRUE(doc.parse(text)) << name;
        // The format is told from the document's root and not from the file name, so one helper
        // serves the tests of both formats.
        if (YKLayerJson::isJson1x(doc.root())) {
            YKLayerJson1x::parseJsonPreloadRoot(info, doc.root());
        } else {
            YKLayerJson2x::parseJsonPreloadRoot(info, doc.root());
        }
        return info;
    }
    // Copies in the container's own order without sorting, so comparing the result with a Files
    // literal checks the order as well as the names.
    static Files textures(const PreloadJsonResourceInfo& info) {
        return Files(info.textureFiles.begin(), info.textureFiles.end());
    }
    // No preloadInfo is set here, unlike in scan(): the folder of the pages comes from the atlas
    // path itself.
    static PreloadJsonResourceInfo atlas(const std::string& file) {
        PreloadJsonResourceInfo info;
        EXPECT_TRUE(YKLayerJsonPreload::parseAtlasFile(file, info));
        return info;
    }
};

// The customProperty of a skeleton view is a string that holds JSON of its own, hence the escaped
// quotes. The tree mixes usable entries with ones that must add nothing: a picture that does not
// exist, a null path, a skeleton without an atlas and a skeleton view without any customProperty.
const char* kWidgets = R"({"classname": "Panel", "options": {"classname": "Panel"}, "children": [
    {"classname": "ImageView", "options": {"classname": "ImageView", "fileNameData": {"path": "red.png"}}},
    {"classname": "Panel", "options": {"classname": "Panel"}, "children": [
      {"classname": "ImageView", "options": {"classname": "ImageView", "fileNameData": {"path": "blue.png"}}},
      {"classname": "ImageView", "options": {"classname": "ImageView", "fileNameData": {"path": "nowhere.png"}}},
      {"classname": "Button", "options": {"classname": "Button", "normalData": {"path": "green.png"},
        "pressedData": {"path": "sheet.png"}, "disabledData": {"path": null}}},
      {"classname": "LabelBMFont", "options": {"classname": "LabelBMFont", "fileNameData": {"path": "fonts/numred.fnt"}}},
      {"classname": "QMSpineView", "options": {"classname": "QMSpineView",
        "customProperty": "{\"JsonFile\": \"nodes_skeleton/puppet.json\", \"AtlasFile\": \"nodes_skeleton/puppet.atlas\"}"}},
      {"classname": "QMSpineView", "options": {"classname": "QMSpineView",
        "customProperty": "{\"JsonFile\": \"nodes_skeleton/puppet.json\", \"AtlasFile\": \"other.atlas\"}"}},
      {"classname": "QMSpineView", "options": {"classname": "QMSpineView", "customProperty": "{\"JsonFile\": \"x.json\"}"}},
      {"classname": "QMSpineView", "options": {"classname": "QMSpineView"}}
    ]}
  ]})";

// Document order would give red, blue, green, sheet; the expected list is sorted instead, with
// "fonts/" before "green" and "nodes_skeleton/" before "red". The page blocks.png is named nowhere
// in the layout and comes from reading puppet.atlas.
TEST_F(LayoutPreloadScanTest, OneXWidgetsPicturesAndSkeletons) {
    const PreloadJsonResourceInfo info = scan("widgets.json", std::string(R"({"widgetTree": )") + kWidgets + "}");
    // Byte-wise order, missing files left out; the bitmap font's picture beside its .fnt.
    EXPECT_EQ(textures(info),
              (Files{"blue.png", "fonts/numred.png", "green.png", "nodes_skeleton/blocks.png", "red.png", "sheet.png"}));
    // A skeleton named twice keeps its first atlas.
    ASSERT_EQ(info.skeletonFiles.size(), 1u);
    // If the later entry won, this would be "other.atlas". The size of 1 above also shows that
    // "x.json", which has no atlas, was not entered.
    EXPECT_EQ(info.skeletonFiles.at("nodes_skeleton/puppet.json"), "nodes_skeleton/puppet.atlas");
    EXPECT_TRUE(info.layoutFiles.empty());
}

// Equal counts alone are not enough: two plists with two pictures switch to the sheets, two with
// one do not, and zero with zero falls back to the widget pictures as well.
TEST_F(LayoutPreloadScanTest, OneXSheetsOfEqualCountReplaceTheWidgetPictures) {
    // Each fragment ends with a comma because "widgetTree" is appended straight after it.
    const struct {
        const char* sheets;
        Files expected;
    } cases[] = {
        // The sheet images (beside the layout), the skeleton's pages, no widget pictures.
        {R"("textures": ["a.plist", "b.plist"], "texturesPng": ["sheet.png", "absent.png"],)",
         {"nodes_skeleton/blocks.png", "sub/sheet.png"}},
        // Counts that differ, or none: the widget pictures.
        {R"("textures": ["a.plist", "b.plist"], "texturesPng": ["sheet.png"],)",
         {"blue.png", "fonts/numred.png", "green.png", "nodes_skeleton/blocks.png", "red.png", "sheet.png"}},
        {R"("textures": [], "texturesPng": [],)",
         {"blue.png", "fonts/numred.png", "green.png", "nodes_skeleton/blocks.png", "red.png", "sheet.png"}},
    };
    // It lies in sub/ to keep it apart from the fixture's own sheet.png, which the button names:
    // "sub/sheet.png" can only come from the sheet list, "sheet.png" only from the widgets.
    write("sub/sheet.png", "not really a picture");  // only its existence counts here
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheets);
        const PreloadJsonResourceInfo info =
            scan("sub/sheets.json", std::string("{") + c.sheets + R"("widgetTree": )" + kWidgets + "}");
        EXPECT_EQ(textures(info), c.expected);
        // The widget tree is still walked for skeletons when the sheets replace its pictures, so
        // all three cases find the puppet.
        EXPECT_EQ(info.skeletonFiles.size(), 1u);
    }
}

// Several pictures are named more than once, such as blue.png by a child sprite, a particle and a
// timeline frame, and each must come out once. The missing nowhere.png and gone.png, the empty
// path and the entry without a path must leave no trace.
TEST_F(LayoutPreloadScanTest, TwoXNodesTimelinesAndNestedLayouts) {
    const std::string text = R"({"Content": {"Content": {
      "ObjectData": {"ctype": "LayerObjectData", "FileData": {"Path": "red.png"}, "Children": [
        {"ctype": "SpriteObjectData", "FileData": {"Path": "green.png"}, "EditorOnly": true,
         "Children": [{"ctype": "SpriteObjectData", "FileData": {"Path": "blue.png"}}]},
        {"ctype": "QMSpineObjectData", "JsonFile": {"Path": "skipped/puppet.json"}, "LayoutOnly": true},
        {"ctype": "PanelObjectData", "FileData": {"Path": "nowhere.png"}, "EditorOnly": true, "Children": [
          {"ctype": "ImageViewObjectData", "FileData": {"Path": "sheet.png"}}]},
        {"ctype": "ButtonObjectData", "NormalFileData": {"Path": "green.png"}, "PressedFileData": {"Path": ""},
         "DisabledFileData": {"Type": "Default"}},
        {"ctype": "QMSpineObjectData", "JsonFile": {"Path": "nodes_skeleton/puppet.json"}},
        {"ctype": "TextBMFontObjectData", "LabelBMFontFile_CNB": {"Path": "fonts/numred.fnt"}},
        {"ctype": "ProjectNodeObjectData", "FileData": {"Path": "nested/notthere.json"}},
        {"ctype": "ProjectNodeObjectData", "FileData": {"Path": "nested/notthere.json"}},
        {"ctype": "ParticleObjectData", "FileData": {"Path": "blue.png"}}
      ]},
      "Animation": {"Timelines": [
        {"Property": "FileData", "Frames": [{"TextureFile": {"Type": "Normal", "Path": "blue.png"}},
          {"TextureFile": {"Type": "Normal", "Path": "gone.png"}}, {"TextureFile": {"Path": "red.png"}}]},
        {"Property": "Position", "Frames": [{"TextureFile": {"Path": "sheet.png"}}]}
      ]}}}})";
    const PreloadJsonResourceInfo info = scan("two.json", text);
    EXPECT_EQ(textures(info), (Files{"blue.png", "fonts/numred.png", "green.png", "nodes_skeleton/blocks.png",
                                     "red.png", "sheet.png"}));
    // An ASSERT, because at() below throws when the key is missing. The size also shows that
    // "skipped/puppet.json" was not entered.
    ASSERT_EQ(info.skeletonFiles.size(), 1u);
    // A 2.x skeleton node names its JsonFile alone, so the atlas name is derived from it:
    // puppet.json gives puppet.atlas in the same folder.
    EXPECT_EQ(info.skeletonFiles.at("nodes_skeleton/puppet.json"), "nodes_skeleton/puppet.atlas");
    // Nested layouts are taken without a look for the file, each once.
    EXPECT_EQ(info.layoutFiles, std::set<std::string>{"nested/notthere.json"});

    // Missing objects contribute nothing.
    for (const char* t : {R"({})", R"({"Content": 3})", R"({"Content": {"Content": {"ObjectData": []}}})"}) {
        // The three shapes break off at different depths: no Content at all, a number where an
        // object belongs, and an array in place of the ObjectData object.
        const PreloadJsonResourceInfo none = scan("none.json", t);
        EXPECT_TRUE(none.textureFiles.empty()) << t;
        EXPECT_TRUE(none.skeletonFiles.empty()) << t;
    }
}

TEST_F(LayoutPreloadScanTest, AtlasPages) {
    const std::string pages = "\nblocks.png\nsize: 32,16\nformat: RGBA8888\n\nsheet.png\nfilter: Linear\n\nnowhere.png\n";
    std::string crlf;
    // Turns each line feed into CR LF. A carriage return left on a name would give "blocks.png\r",
    // which no file matches, and an empty line would no longer look empty.
    for (char c : pages) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Pages are looked up beside their atlas, so these two exist as "atlas/..." and nowhere.png
    // drops out. One byte is enough, as the scan does not decode them.
    write("atlas/blocks.png", "x");
    write("atlas/sheet.png", "x");
    write("atlas/lf.atlas", pages);
    write("atlas/crlf.atlas", crlf);
    const Files expected = {"atlas/blocks.png", "atlas/sheet.png"};
    EXPECT_EQ(textures(atlas("atlas/lf.atlas")), expected);
    EXPECT_EQ(textures(atlas("atlas/crlf.atlas")), expected);
    // A page name on the very first line is not taken, nor text after the last line feed.
    write("atlas/first.atlas", "blocks.png\nsize: 32,16\n\nsheet.png");
    // Both pictures exist in atlas/, so the empty result is due to where the names stand in the
    // text and not to missing files.
    EXPECT_TRUE(textures(atlas("atlas/first.atlas")).empty());
    // An unreadable atlas adds nothing and still counts as read.
    EXPECT_TRUE(textures(atlas("atlas/absent.atlas")).empty());
    EXPECT_EQ(textures(atlas("nodes_skeleton/puppet.atlas")), Files{"nodes_skeleton/blocks.png"});
}

// These atlases are given by full path, and their pages come back with the same folder in front.
// The first name contains a space, so the whole line has to be taken as the page name.
TEST_F(LayoutPreloadScanTest, RealdataAtlasesAndLayouts) {
    SKIP_WITHOUT_REALDATA("skeleton-2x");
    const std::string dir = layouttest::realdataDir();
    EXPECT_EQ(textures(atlas(dir + "skeleton-2x/Raggedy Spineboy.atlas")),
              Files{dir + "skeleton-2x/Raggedy Spineboy.png"});
    EXPECT_EQ(textures(atlas(dir + "skeleton-3x/goblins.atlas")), Files{dir + "skeleton-3x/goblins.png"});
    // The 1.5 export names its sheet; the picture is not among the samples.
    eng::JsonDocument doc;
    // Read in place instead of through scan(), which would write a copy into the scratch folder;
    // this way the sheet is looked for beside the export itself.
    ASSERT_TRUE(doc.parseFile(dir + "layout-json-1x/CCS1_5_1.ExportJson"));
    PreloadJsonResourceInfo info;
    info.preloadInfo = std::make_unique<PreloadInfo>();
    info.preloadInfo->fileName = dir + "layout-json-1x/CCS1_5_1.ExportJson";
    YKLayerJson1x::parseJsonPreloadRoot(info, doc.root());
    EXPECT_TRUE(info.textureFiles.empty());
    EXPECT_TRUE(info.skeletonFiles.empty());
}

} // namespace
