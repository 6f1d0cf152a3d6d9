/*
 * Exercises the FileUtils singleton on real files: lookup through search paths and resolution
 * folders, caching, reading, writing, folder operations, property lists and path helpers. The
 * fixture builds a small tree whose files contain their own relative names, so the text that comes
 * back tells which copy was found. Lookup tests change paths or files between calls to show when a
 * cached answer holds and when it is dropped. The tests of writing and folder changes work in a
 * temporary folder of their own, apart from the lookup tree.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "support/IoTestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "support/LibrariesFixture.h"

using eng::FileUtils;
using eng::Value;
using eng::ValueMap;
using eng::ValueVector;
using iotest::TempDir;

namespace {

// `fu` points at a process-wide instance that the fixture does not own. A test that calls
// destroyInstance has to fetch the pointer again and set the root again, as the table test below
// does.
class FileUtilsTest : public testsupport::LibrariesTest {
protected:
    void SetUp() override {
        testsupport::LibrariesTest::SetUp();
        fu = FileUtils::getInstance();
        fu->setDefaultResourceRootPath(root.path());
        // a.txt and c.png exist in more than one folder, so the order of the search decides the
        // answer, while b.txt, only_zh.txt and d.json exist once.
        for (const char* f : {"a.txt", "ZH_CN/a.txt", "ZH_CN/only_zh.txt", "extra/b.txt", "c.png", "hd/c.png",
                              "sub/dir/d.json"})
            iotest::writeFile(root / f, f);
    }
    TempDir root;
    FileUtils* fu = nullptr;
};

// One row of the lookup table. `setup` runs on a new instance that has the root set and no search
// path or resolution order given yet.
struct LookupCase {
    const char* what;
    std::function<void(FileUtils*)> setup;
    const char* name;
    const char* expected;  // relative to the root; "" for not found
};

TEST_F(FileUtilsTest, LookupFollowsSearchPathsAndResolutionOrder) {
    const std::vector<LookupCase> cases = {
        {"root only", [](FileUtils*) {}, "a.txt", "a.txt"},
        {"nested name", [](FileUtils*) {}, "sub/dir/d.json", "sub/dir/d.json"},
        {"missing", [](FileUtils*) {}, "nope.txt", ""},
        {"a folder is not a file", [](FileUtils*) {}, "ZH_CN", ""},
        {"empty name", [](FileUtils*) {}, "", ""},
        {"prefix in front wins", [](FileUtils* f) { f->addSearchPath("ZH_CN/", true); }, "a.txt", "ZH_CN/a.txt"},
        {"prefix without slash", [](FileUtils* f) { f->addSearchPath("ZH_CN", true); }, "a.txt", "ZH_CN/a.txt"},
        {"prefix falls back to root", [](FileUtils* f) { f->addSearchPath("ZH_CN/", true); }, "c.png", "c.png"},
        {"a path added at the back still comes before the root",
         [](FileUtils* f) {
             // The order becomes extra, ZH_CN, root. There is no extra/a.txt, so the search goes
             // on to ZH_CN/a.txt and stops before the root's own a.txt.
             f->setSearchPaths({"extra/"});
             f->addSearchPath("ZH_CN/");
         },
         "a.txt", "ZH_CN/a.txt"},
        {"setSearchPaths with prefix", [](FileUtils* f) { f->setSearchPaths({"ZH_CN/", "extra"}); }, "b.txt",
         "extra/b.txt"},
        {"setSearchPaths keeps the root", [](FileUtils* f) { f->setSearchPaths({"extra"}); }, "c.png", "c.png"},
        {"file only under a path not searched", [](FileUtils*) {}, "only_zh.txt", ""},
        {"resolution folder first", [](FileUtils* f) { f->setSearchResolutionsOrder({"hd/", ""}); }, "c.png",
         "hd/c.png"},
        {"resolution folder falls back", [](FileUtils* f) { f->setSearchResolutionsOrder({"hd", ""}); }, "a.txt",
         "a.txt"},
        {"resolution folder only", [](FileUtils* f) { f->setSearchResolutionsOrder({"hd/"}); }, "a.txt", ""},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance per row keeps search paths, resolution order and cached answers of the
        // row before from deciding this one.
        FileUtils::destroyInstance();
        fu = FileUtils::getInstance();
        fu->setDefaultResourceRootPath(root.path());
        c.setup(fu);
        // Not found is an empty string, so an empty `expected` must not be joined to the root,
        // which would turn it into a path.
        std::string expected = *c.expected ? root / c.expected : std::string();
        EXPECT_EQ(fu->fullPathForFilename(c.name), expected);
        // isFileExist has to agree with the lookup, so the folder ZH_CN and the empty name count
        // as missing here too.
        EXPECT_EQ(fu->isFileExist(c.name), !expected.empty());
    }
}

// An absolute name skips the search paths and is checked as it stands. A missing file and a folder
// both give the same empty string as a failed search.
TEST_F(FileUtilsTest, AbsolutePathsAreReturnedOnlyWhenTheyExist) {
    EXPECT_EQ(fu->fullPathForFilename(root / "extra/b.txt"), root / "extra/b.txt");
    EXPECT_EQ(fu->fullPathForFilename(root / "extra/zz.txt"), "");
    EXPECT_EQ(fu->fullPathForFilename(root / "extra"), "");  // a folder
    EXPECT_TRUE(fu->isAbsolutePath("/x"));
    EXPECT_FALSE(fu->isAbsolutePath("x/y"));
}

TEST_F(FileUtilsTest, SearchPathsAreFullFoldersWithTheRootLast) {
    fu->addSearchPath("ZH_CN/", true);
    fu->addSearchPath("/abs/folder");
    // "ZH_CN" resolves to the same full folder as "ZH_CN/", so the call neither adds a second
    // entry nor moves the first one from the front.
    fu->addSearchPath("ZH_CN");  // already there under another spelling
    // The root was set first yet stays last. /abs/folder is listed with a slash added, although
    // the test never creates it.
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{root / "ZH_CN/", "/abs/folder/", root.path()}));
    // A new root moves every relative path with it.
    TempDir other;
    fu->setDefaultResourceRootPath(other.path());
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{other / "ZH_CN/", "/abs/folder/", other.path()}));
}

TEST_F(FileUtilsTest, CacheKeepsHitsUntilPathsChangeButNeverMisses) {
    EXPECT_EQ(fu->fullPathForFilename("a.txt"), root / "a.txt");
    // Removed behind the lookup's back: the cached answer stays until purged.
    std::filesystem::remove(root / "a.txt");
    // A hit is answered without looking at the disk again, so the deleted file's path still comes
    // back.
    EXPECT_EQ(fu->fullPathForFilename("a.txt"), root / "a.txt");
    fu->purgeCachedEntries();
    EXPECT_EQ(fu->fullPathForFilename("a.txt"), "");

    // A miss is not remembered: a file written later is found.
    EXPECT_EQ(fu->fullPathForFilename("late.txt"), "");
    iotest::writeFile(root / "late.txt", "x");
    EXPECT_EQ(fu->fullPathForFilename("late.txt"), root / "late.txt");

    // Changing the search paths drops cached answers.
    EXPECT_EQ(fu->fullPathForFilename("c.png"), root / "c.png");
    fu->setSearchResolutionsOrder({"hd/", ""});
    // c.png was cached as the root copy a moment ago. Getting hd/c.png shows that a new resolution
    // order drops the cache as well.
    EXPECT_EQ(fu->fullPathForFilename("c.png"), root / "hd/c.png");
    iotest::writeFile(root / "ZH_CN/c.png", "zh");
    fu->addSearchPath("ZH_CN/", true);
    // Both ZH_CN/c.png and hd/c.png exist now. The search path outranks the resolution folder: the
    // resolutions are tried inside ZH_CN, where the plain one matches, before the root is reached.
    EXPECT_EQ(fu->fullPathForFilename("c.png"), root / "ZH_CN/c.png");

    // Removing through FileUtils drops cached answers too.
    EXPECT_TRUE(fu->removeFile(root / "ZH_CN/c.png"));
    // A cached ZH_CN/c.png would name a file that is gone. The new search falls through to the
    // root, where hd comes first again.
    EXPECT_EQ(fu->fullPathForFilename("c.png"), root / "hd/c.png");
}

TEST_F(FileUtilsTest, LookupsFromWorkersWhileSearchPathsChange) {
    std::atomic<bool> stop{false};
    // Workers count wrong answers in an atomic, and the main thread asserts on the sum after they
    // have been joined.
    std::atomic<int> bad{0};
    const std::string plain = root / "a.txt", zh = root / "ZH_CN/a.txt";
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                std::string p = fu->fullPathForFilename("a.txt");
                // Either copy is right, depending on the paths in force at that moment. An empty
                // or mixed path would count as bad.
                if (p != plain && p != zh) ++bad;
                // extra/b.txt is reached through the root, which stays in the list under both
                // settings, so this read must succeed throughout.
                if (fu->getStringFromFile("extra/b.txt") != "extra/b.txt") ++bad;
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        if (i % 2)
            fu->setSearchPaths({"ZH_CN/"});
        else
            fu->setSearchPaths({});
    }
    // Set before the joins, because the workers loop until they see it.
    stop = true;
    for (auto& w : workers) w.join();
    EXPECT_EQ(bad.load(), 0);
    // The last pass, i = 299, is odd and leaves ZH_CN/ in place, so the paths are cleared before
    // the root's a.txt is expected.
    fu->setSearchPaths({});
    EXPECT_EQ(fu->fullPathForFilename("a.txt"), plain);
}

TEST_F(FileUtilsTest, ReadsBytesStringsAndSizes) {
    // The explicit length 5 keeps the bytes after the zero; built from the pointer alone the
    // string would end after "b".
    const std::string bytes("b\0i\xffn", 5);
    iotest::writeFile(root / "bin.dat", bytes);
    iotest::writeFile(root / "empty.txt", "");

    eng::Data d = fu->getDataFromFile("bin.dat");
    ASSERT_FALSE(d.isNull());
    EXPECT_EQ(d.toString(), bytes);
    EXPECT_EQ(fu->getFileSize("bin.dat"), 5);

    eng::Data empty = fu->getDataFromFile("empty.txt");
    // An empty file and a missing one must stay distinguishable: non-null data and size 0 here,
    // null data and size -1 below.
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(fu->getFileSize("empty.txt"), 0);

    eng::LogCapture log;
    EXPECT_TRUE(fu->getDataFromFile("missing.bin").isNull());
    // A string read gives the same "" for a missing file as for an empty one, so a caller who must
    // know asks for the data or the size.
    EXPECT_EQ(fu->getStringFromFile("missing.bin"), "");
    EXPECT_EQ(fu->getFileSize("missing.bin"), -1);
    EXPECT_TRUE(log.contains("missing.bin"));
}

TEST_F(FileUtilsTest, WritablePathEndsWithSlashAndIsCreated) {
    TempDir w;
    fu->setWritablePath(w / "deep/data");
    const std::string p = fu->getWritablePath();
    EXPECT_EQ(p, w / "deep/data/");
    EXPECT_TRUE(std::filesystem::is_directory(p));
    fu->setWritablePath(w.path());
    // This path ends with a slash already, and no second one is added.
    EXPECT_EQ(fu->getWritablePath(), w.path());
}

TEST_F(FileUtilsTest, WritesReplaceWholeFilesAndLeaveNoTemporaries) {
    TempDir w;
    const std::string target = w / "save.txt";
    EXPECT_TRUE(fu->writeStringToFile("first version, rather long", target));
    // The new text is shorter than the old one, so writing over it in place would leave the old
    // tail behind.
    EXPECT_TRUE(fu->writeStringToFile("second", target));
    EXPECT_EQ(iotest::readFile(target), "second");
    const std::string bytes("\0\1\2", 3);
    EXPECT_TRUE(fu->writeDataToFile(eng::Data::fromString(bytes), w / "raw.bin"));
    EXPECT_EQ(fu->getDataFromFile(w / "raw.bin").toString(), bytes);
    // A null pointer is accepted together with length 0 and still creates the file.
    EXPECT_TRUE(fu->writeDataToFile(nullptr, 0, w / "zero.bin"));
    EXPECT_EQ(fu->getFileSize(w / "zero.bin"), 0);
    // Comparing the complete sorted listing also proves that no temporary file was left beside the
    // three targets.
    EXPECT_EQ(fu->listFiles(w.path()), (std::vector<std::string>{w / "raw.bin", w / "save.txt", w / "zero.bin"}));

    eng::LogCapture log;
    EXPECT_FALSE(fu->writeStringToFile("x", w / "no/such/folder/f.txt"));
    EXPECT_FALSE(fu->writeStringToFile("x", w.path()));  // a folder, not a file name
    EXPECT_TRUE(log.contains("no/such/folder"));
    // Still three entries: the two failed writes left nothing in the folder.
    EXPECT_EQ(fu->listFiles(w.path()).size(), 3u);
}

TEST_F(FileUtilsTest, FolderOperations) {
    TempDir w;
    EXPECT_TRUE(fu->createDirectory(w / "a/b/c"));
    EXPECT_TRUE(fu->createDirectory(w / "a/b/c/"));  // already there
    EXPECT_TRUE(fu->isDirectoryExist(w / "a/b/c"));
    EXPECT_TRUE(fu->isDirectoryExist("ZH_CN"));  // through the search paths
    EXPECT_FALSE(fu->isDirectoryExist("a.txt"));
    EXPECT_FALSE(fu->isDirectoryExist(w / "a/x"));

    iotest::writeFile(w / "a/b/c/f.txt", "f");
    iotest::writeFile(w / "a/z.txt", "z");
    iotest::writeFile(w / "a/.hidden", "h");
    // The listing is sorted, gives full paths, includes hidden names and marks folders with a
    // final slash. It does not descend, so f.txt in a/b/c is absent.
    EXPECT_EQ(fu->listFiles(w / "a"), (std::vector<std::string>{w / "a/.hidden", w / "a/b/", w / "a/z.txt"}));
    EXPECT_EQ(fu->listFiles("sub"), (std::vector<std::string>{root / "sub/dir/"}));
    EXPECT_TRUE(fu->listFiles(w / "missing").empty());

    // This form takes a folder and two names inside it; the form used next takes two full paths.
    EXPECT_TRUE(fu->renameFile(w / "a/", "z.txt", "y.txt"));
    EXPECT_EQ(iotest::readFile(w / "a/y.txt"), "z");
    EXPECT_TRUE(fu->renameFile(w / "a/y.txt", w / "a/b/c/f.txt"));  // replaces the target
    EXPECT_EQ(iotest::readFile(w / "a/b/c/f.txt"), "z");
    EXPECT_FALSE(fu->renameFile(w / "a/none", w / "a/none2"));

    EXPECT_TRUE(fu->removeFile(w / "a/.hidden"));
    EXPECT_FALSE(fu->removeFile(w / "a/.hidden"));
    // The folder still holds b/c/f.txt and y.txt, so the removal has to be recursive.
    EXPECT_TRUE(fu->removeDirectory(w / "a/"));
    EXPECT_FALSE(iotest::exists(w / "a"));
    EXPECT_FALSE(fu->removeDirectory(w / "a"));
    EXPECT_FALSE(fu->removeDirectory("/"));
}

TEST_F(FileUtilsTest, PropertyListsRoundTripThroughFiles) {
    TempDir w;
    ValueMap inner{{"n", Value(-7)}, {"ok", Value(true)}};
    // The name contains characters that XML text must escape, and the same inner map is stored
    // both in a list and directly in a map. 0.25 is exact in binary, so comparing for equality is
    // sound.
    ValueMap m{{"name", Value("Zelly & <friends>")},
               {"count", Value(42)},
               {"ratio", Value(0.25)},
               {"list", Value(ValueVector{Value(1), Value("two"), Value(ValueMap(inner))})},
               {"inner", Value(ValueMap(inner))}};
    ASSERT_TRUE(fu->writeToFile(m, w / "m.plist"));
    EXPECT_EQ(fu->getValueMapFromFile(w / "m.plist"), m);

    ValueVector v{Value("a"), Value(3), Value(false)};
    ASSERT_TRUE(fu->writeValueVectorToFile(v, w / "v.plist"));
    EXPECT_EQ(fu->getValueVectorFromFile(w / "v.plist"), v);
    // The wrong kind of top element gives an empty result and a log line.
    eng::LogCapture log;
    EXPECT_TRUE(fu->getValueMapFromFile(w / "v.plist").empty());
    EXPECT_TRUE(fu->getValueVectorFromFile(w / "m.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromFile("missing.plist").empty());
    // Three reads failed, two on the wrong top element and one on a missing file, and each must
    // leave a line naming its .plist file.
    EXPECT_GE(log.count("plist"), 3u);
}

TEST_F(FileUtilsTest, FileExtensions) {
    // The extension runs from the last dot of the last path part and is lower-cased, so "x.tar.gz"
    // gives ".gz". A dot in a folder name or at the start of a file name does not count, while a
    // final dot gives ".".
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a/B.PNG", ".png"}, {"x.tar.gz", ".gz"}, {"a.d/file", ""}, {".hidden", ""}, {"dir/.hidden", ""},
        {"name.", "."},      {"", ""},            {"plain", ""},
    };
    for (const auto& [path, ext] : cases) EXPECT_EQ(fu->getFileExtension(path), ext) << path;
}

TEST_F(FileUtilsTest, RelativeFileNamesHangFromTheOtherFilesFolder) {
    EXPECT_EQ(fu->fullPathFromRelativeFile("sheet.plist", "/res/ui/layout.json"), "/res/ui/sheet.plist");
    // The other file has no folder part here, so the name comes back unchanged. An absolute name
    // is also kept as it is.
    EXPECT_EQ(fu->fullPathFromRelativeFile("sheet.plist", "layout.json"), "sheet.plist");
    EXPECT_EQ(fu->fullPathFromRelativeFile("/abs.plist", "/res/layout.json"), "/abs.plist");
}

} // namespace
