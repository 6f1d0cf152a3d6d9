// YKUtils files, folders and dates on real temporary folders; the listings of
// the app package and the temporary folder through a test bridge.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/FileUtils.h"
#include "nodes/YKUtils.h"
#include "support/EngineFixture.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Checks file, folder and date helpers against real files in a scratch folder that is set as the
// engine's writable path. Expected results are read back with the standard library, so a helper is
// not used to prove itself. Answers that come from the Java side are played by a bridge that
// records each request, which also lets a test show that no request was made. The derived fixtures
// add a folder with awkward file names and a time zone that is put back afterwards.
class YKUtilsFilesTest : public eng::EngineTest {
protected:
    void SetUp() override {
        eng::EngineTest::SetUp();
        files = eng::FileUtils::getInstance();
        root = scratch.dir();
        // Ends in a slash because the tests append names to it directly.
        writable = root + "/writable/";
        fs::create_directories(writable);
        files->setWritablePath(writable);
    }

    // Makes the parent folders first, so tests can write nested paths; an existing file is
    // replaced.
    static void write(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A bridge that records its calls and answers from a table by action code.
    struct Call {
        int action;
        // Held as a string because the bridge receives a bare pointer, whose text need not outlast
        // the call.
        std::string data;
    };
    void installBridge(std::vector<std::pair<int, std::string>> answers) {
        // The lambda holds its own copy of the answers but refers to this fixture for the
        // recording, so it may be called only while the fixture lives. An action missing from the
        // table is still recorded and gets an empty string.
        YKUtils::setBridgeStringCall([this, answers](int action, const char* data) {
            calls.push_back({action, data});
            for (const auto& a : answers)
                if (a.first == action) return a.second;
            return std::string();
        });
    }

    eng::FileUtils* files = nullptr;
    testsupport::TempFolder scratch{"ykutils-files"};
    std::string root, writable;
    std::vector<Call> calls;
};

// --- folders ---------------------------------------------------------------------------

TEST_F(YKUtilsFilesTest, TheWritableFolderPathCreatesEveryFolderOnTheWay) {
    ASSERT_FALSE(fs::exists(writable + "a"));
    EXPECT_EQ(YKUtils::getWritableFolderPath("a/b"), writable + "a/b/");
    EXPECT_TRUE(fs::is_directory(writable + "a"));
    EXPECT_TRUE(fs::is_directory(writable + "a/b"));
    // The umask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat((writable + "a/b").c_str(), &st), 0);
    // The requested mode is 0755 less whatever the umask removes: a umask of 077, for example,
    // leaves 0700.
    EXPECT_EQ(st.st_mode & 0777, 0755 & ~mask);

    // A slash already at the end is not doubled.
    EXPECT_EQ(YKUtils::getWritableFolderPath("a/b/c/"), writable + "a/b/c/");
    EXPECT_TRUE(fs::is_directory(writable + "a/b/c"));
    EXPECT_EQ(YKUtils::getCachesFolderPath("cache"), writable + "cache/");
    EXPECT_TRUE(fs::is_directory(writable + "cache"));
    EXPECT_EQ(YKUtils::getWritableFolderPath(""), writable);
    // Null gives the writable folder itself rather than an error.
    EXPECT_EQ(YKUtils::getWritableFolderPath(nullptr), writable);
}

TEST_F(YKUtilsFilesTest, AFolderThatCannotBeMadeIsLeftMissingAndThePathStillReturned) {
    write(writable + "blocked", "a file where a folder should go");
    eng::LogCapture log;
    // The path comes back even though no folder could be made, so a returned path does not prove
    // that the folder exists.
    EXPECT_EQ(YKUtils::getWritableFolderPath("blocked/inner"), writable + "blocked/inner/");
    EXPECT_FALSE(fs::exists(writable + "blocked/inner"));
    EXPECT_TRUE(log.contains("cannot create"));
}

TEST_F(YKUtilsFilesTest, TheTemporaryFolderIsTheJavaSidesAnswer) {
    eng::LogCapture log;
    // This part needs a state with no bridge set; the answer is then empty and the log names the
    // action.
    EXPECT_EQ(YKUtils::getTemporaryFolderPath(), "");
    EXPECT_TRUE(log.contains("no bridge for action 40"));

    const std::string temp = root + "/temp/";
    fs::create_directories(temp);
    installBridge({{40, temp}});
    const std::string folder = YKUtils::getTemporaryFolderPath();
    EXPECT_EQ(folder, temp);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].action, 40);
    EXPECT_EQ(calls[0].data, "");
    // It is a real folder to work in.
    write(writable + "shot.png", "picture");
    EXPECT_TRUE(YKUtils::copyFile((writable + "shot.png").c_str(), (folder + "shot.png").c_str()));
    EXPECT_EQ(read(temp + "shot.png"), "picture");
}

// --- listings ----------------------------------------------------------------------------------

class FolderListingTest : public YKUtilsFilesTest {
protected:
    void SetUp() override {
        YKUtilsFilesTest::SetUp();
        folder = YKUtils::getWritableFolderPath("shots");
        folder.pop_back();  // listed without the final "/"
        // Each name tests one rule: "png" has no dot, "x.PNG" differs in case, ".hidden.png" is
        // hidden, and "c.jpg" has another extension. The folder "d.png" below matches by name but
        // is no file.
        for (const char* name : {"b.png", "a.png", "c.jpg", ".hidden.png", "png", "x.PNG"})
            write(folder + "/" + name, name);
        fs::create_directories(folder + "/d.png");
    }
    std::string folder;
};

TEST_F(FolderListingTest, TheFileSystemGivesTheFilesWithTheExtensionSorted) {
    installBridge({});
    Names out;
    YKUtils::getFolderFiles(folder.c_str(), out, ".png", 1);
    // Entries are the given folder, a slash and the name, so the caller can open them as they are.
    EXPECT_EQ(out, (Names{folder + "/a.png", folder + "/b.png"}));
    EXPECT_TRUE(calls.empty());  // the app's own storage needs no Java side
}

TEST_F(FolderListingTest, AnEmptyExtensionKeepsEveryFileButNoFolderOrHiddenOne) {
    Names out;
    YKUtils::getFolderFiles(folder.c_str(), out, "", 1);
    EXPECT_EQ(out, (Names{folder + "/a.png", folder + "/b.png", folder + "/c.jpg", folder + "/png",
                          folder + "/x.PNG"}));
    Names none;
    YKUtils::getFolderFiles(folder.c_str(), none, nullptr, 1);
    // A null extension filters nothing, just like an empty one.
    EXPECT_EQ(none, out);
}

TEST_F(FolderListingTest, EarlierEntriesTakePartInSortingAndReversing) {
    Names sorted{"zz", folder + "/0.png"};
    YKUtils::getFolderFiles(folder.c_str(), sorted, ".png", 1);
    // The whole vector is sorted, not just the added part: "zz" moves from the front to the end
    // although the caller put it there.
    EXPECT_EQ(sorted, (Names{folder + "/0.png", folder + "/a.png", folder + "/b.png", "zz"}));

    Names found{"first"};
    // Mode 0 leaves the file system's own order, which is not fixed, so only the size and the
    // first entry are checked.
    YKUtils::getFolderFiles(folder.c_str(), found, ".png", 0);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found.front(), "first");
    Names reversed{"first"};
    YKUtils::getFolderFiles(folder.c_str(), reversed, ".png", 2);
    // Mode 2 turns the whole vector round, earlier entries included, so "first" ends up last. The
    // expected value comes from the mode 0 listing above, as both read the same unchanged folder.
    EXPECT_EQ(reversed, Names(found.rbegin(), found.rend()));
}

TEST_F(FolderListingTest, AMissingFolderOfTheStorageAddsNothing) {
    // This bridge would have an answer ready, so an empty result shows that it was not asked.
    installBridge({{28, "a.png|"}});
    Names out;
    YKUtils::getFolderFiles((writable + "missing").c_str(), out, ".png", 1);
    // A path under the app data folder counts as storage too, although it lies outside the
    // writable path.
    YKUtils::getFolderFiles("/data/data/zelly.test.missing/files", out, ".png", 1);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(YKUtilsFilesTest, PackageFoldersAreListedByTheJavaSide) {
    struct Case {
        std::string answer;
        Names expected;
    };
    // A name counts only once a bar closes it. "a.png|b.png" therefore gives one entry, while a
    // lone "|" closes an empty name and gives the bare folder prefix.
    const Case cases[] = {
        {"a.png|b.png", {"images/a.png"}},  // text after the last "|" is ignored
        {"b.png|a.png|", {"images/b.png", "images/a.png"}},
        {"", {}},
        {"|", {"images/"}},
    };
    for (const Case& c : cases) {
        // The record grows with each call, so it is emptied for the single-call check below.
        calls.clear();
        installBridge({{28, c.answer}});
        Names out;
        // Mode 0 keeps the order of the Java side, which is why the second case expects b before
        // a.
        YKUtils::getFolderFiles("images", out, ".png", 0);
        EXPECT_EQ(out, c.expected) << c.answer;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].action, 28);
        EXPECT_EQ(calls[0].data, "images|.png");
    }
    installBridge({{28, "b.png|a.png|"}});
    Names sorted;
    YKUtils::getFolderFiles("images", sorted, nullptr, 1);
    EXPECT_EQ(sorted, (Names{"images/a.png", "images/b.png"}));
    // The request is folder, bar, extension. With a null extension the bar stays and nothing
    // follows it.
    EXPECT_EQ(calls.back().data, "images|");
}

TEST_F(YKUtilsFilesTest, WithoutABridgeAPackageListingIsEmptyAndSaysWhy) {
    eng::LogCapture log;
    Names out;
    YKUtils::getFolderFiles("images", out, ".png", 1);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.contains("no bridge for action 28 (images|.png)"));
}

// --- copies and deletes -------------------------------------------------------------------------

TEST_F(YKUtilsFilesTest, ACopyIsByteForByte) {
    // 204807 bytes, seven more than a whole number of kilobytes, so a copy in blocks must also
    // handle a short last block.
    std::string bytes(200 * 1024 + 7, '\0');
    // 131 is odd, so the pattern runs through all 256 byte values, zero bytes and line ends
    // included. Treating the data as text would spoil it.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) % 256);
    write(writable + "big.bin", bytes);
    write(writable + "old/target.bin", "an older and longer target file that must be replaced whole");
    EXPECT_TRUE(YKUtils::copyFile((writable + "big.bin").c_str(), (writable + "old/target.bin").c_str()));
    EXPECT_EQ(read(writable + "old/target.bin"), bytes);

    write(writable + "empty", "");
    // Copying an empty file succeeds and creates the target; reading zero bytes is not a failure.
    EXPECT_TRUE(YKUtils::copyFile((writable + "empty").c_str(), (writable + "empty.copy").c_str()));
    EXPECT_TRUE(fs::exists(writable + "empty.copy"));
    EXPECT_EQ(fs::file_size(writable + "empty.copy"), 0u);

    // Onto itself the file stays as it was.
    EXPECT_TRUE(YKUtils::copyFile((writable + "big.bin").c_str(), (writable + "big.bin").c_str()));
    // A copy that emptied its target before reading the source would lose the file here.
    EXPECT_EQ(read(writable + "big.bin"), bytes);
}

TEST_F(YKUtilsFilesTest, AnUnreadableSourceLeavesTheTargetAsItWas) {
    write(writable + "keep.txt", "progress");
    eng::LogCapture log;
    EXPECT_FALSE(YKUtils::copyFile((writable + "missing.txt").c_str(), (writable + "keep.txt").c_str()));
    // The target may hold saved data, so a failed read must leave it untouched.
    EXPECT_EQ(read(writable + "keep.txt"), "progress");
    EXPECT_TRUE(log.contains("cannot read"));
    // A folder is no source either.
    fs::create_directories(writable + "folder");
    EXPECT_FALSE(YKUtils::copyFile((writable + "folder").c_str(), (writable + "keep.txt").c_str()));
    EXPECT_EQ(read(writable + "keep.txt"), "progress");
    EXPECT_FALSE(YKUtils::copyFile((writable + "missing.txt").c_str(), (writable + "new.txt").c_str()));
    EXPECT_FALSE(fs::exists(writable + "new.txt"));
}

TEST_F(YKUtilsFilesTest, AnUnwritableTargetChangesNothingAndSaysSo) {
    write(writable + "source.txt", "data");
    eng::LogCapture log;
    EXPECT_FALSE(YKUtils::copyFile((writable + "source.txt").c_str(), (writable + "no/such/folder.txt").c_str()));
    // Unlike getWritableFolderPath, copyFile does not create missing parent folders, so callers
    // must do that first.
    EXPECT_FALSE(fs::exists(writable + "no"));
    EXPECT_TRUE(log.contains("cannot write"));
    EXPECT_FALSE(YKUtils::copyFile(nullptr, (writable + "x").c_str()));
    EXPECT_FALSE(YKUtils::copyFile((writable + "source.txt").c_str(), nullptr));
    // No stray temporary file is left beside a target.
    for (const auto& entry : fs::directory_iterator(writable))
        EXPECT_FALSE(eng::isAtomicTempFileOf(entry.path().filename().string(), "source.txt"));
}

TEST_F(YKUtilsFilesTest, DeletingGivesTheCLibrarysAnswerAndTheLookupForgetsTheFile) {
    write(writable + "pics/gone.png", "x");
    // With this search path the bare name can be found, which the lookups before and after the
    // delete depend on.
    files->setSearchPaths({writable + "pics/"});
    EXPECT_TRUE(YKUtils::fileExists("gone.png"));
    EXPECT_TRUE(YKUtils::fileExists((writable + "pics/gone.png").c_str()));
    // Zero means success here, the reverse of the bool that copyFile returns.
    EXPECT_EQ(YKUtils::deleteFile((writable + "pics/gone.png").c_str()), 0);
    EXPECT_FALSE(fs::exists(writable + "pics/gone.png"));
    // The same bare name was found a moment ago. A remembered lookup would still say yes, so the
    // delete has to clear it.
    EXPECT_FALSE(YKUtils::fileExists("gone.png"));
    EXPECT_NE(YKUtils::deleteFile((writable + "pics/gone.png").c_str()), 0);
    EXPECT_NE(YKUtils::deleteFile(nullptr), 0);
    EXPECT_FALSE(YKUtils::fileExists(nullptr));
}

// --- dates ---------------------------------------------------------------------------------------

class DateStampTest : public YKUtilsFilesTest {
protected:
    void SetUp() override {
        YKUtilsFilesTest::SetUp();
        const char* tz = std::getenv("TZ");
        // An unset TZ and an empty one are different things, so a flag records which it was.
        hadTz = tz != nullptr;
        // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
        if (tz) oldTz = tz;
    }
    // The environment belongs to the whole process, so the old zone is put back and re-read before
    // later tests run.
    void TearDown() override {
        if (hadTz)
            ::setenv("TZ", oldTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        YKUtilsFilesTest::TearDown();
    }
    // Changing the variable alone may not reach the C library's time functions; tzset makes them
    // read it again.
    static void zone(const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    bool hadTz = false;
    std::string oldTz;
};

TEST_F(DateStampTest, StampsAreTheLocalTimeOfTheEngineClock) {
    struct Case {
        const char* tz;
        const char* ymdhms;
    };
    // The fixture's clock starts at 2023-11-14 22:13:20 UTC.
    const Case cases[] = {{"UTC0", "20231114221320"}, {"JST-9", "20231115071320"}, {"EST5", "20231114171320"}};
    // In this notation the sign counts westwards: "JST-9" is nine hours ahead and gives 07:13:20
    // on the next day, while "EST5" is five hours behind and gives 17:13:20.
    for (const Case& c : cases) {
        zone(c.tz);
        EXPECT_EQ(YKUtils::getSystemYMDHMS(), c.ymdhms) << c.tz;
        // The short stamp is the first eight characters of the long one, the date.
        EXPECT_EQ(YKUtils::getSystemYMD(), std::string(c.ymdhms, 8)) << c.tz;
    }
    zone("UTC0");
    runFor(42);
    // 22:13:20 plus 42 seconds is 22:14:02.
    EXPECT_EQ(YKUtils::getSystemYMDHMS(), "20231114221402");
    // Two more hours pass midnight, to 00:14:02, so the date must change.
    eng::Clock::advance(2 * 3600);
    EXPECT_EQ(YKUtils::getSystemYMD(), "20231115");
}

} // namespace
