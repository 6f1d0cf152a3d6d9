/*
 * Checks that the UserDefault key-value store keeps its XML file whole through reopening, odd
 * values, damaged or unreadable files and killed processes. The fixture points the singleton at a
 * temporary folder, and reopen() stands for a new run of the app. Where a process has to die
 * without cleaning up, the test forks a child and the parent then opens what is left on disk. The
 * last tests write numbered generations of large texts and kill the writer at named stages or at
 * random moments; the next run must find one complete generation and no mixture of two.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/IoTestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/LibrariesFixture.h"

using eng::UserDefault;
using iotest::TempDir;

namespace {

// SetUp sets the folder without creating the instance, so a test can put a file in place before
// the first load. The folder is private to the test, which allows exact checks of its entries.
class UserDefaultTest : public testsupport::LibrariesTest {
protected:
    void SetUp() override {
        testsupport::LibrariesTest::SetUp();
        UserDefault::setStorePath(dir.path());
    }
    // Drops the instance and reads the file again, as a new run of the app would.
    UserDefault* reopen() {
        // Setting the path again, even to the same folder, is what drops the instance. Callers
        // must go on with the returned pointer and not with one fetched earlier.
        UserDefault::setStorePath(dir.path());
        return UserDefault::getInstance();
    }
    std::string storeFile() const { return dir / UserDefault::fileName(); }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted for comparison with
        // exact lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs `body` in a child process, which ends with _exit(0) (no destructors,
    // no flush) unless it is killed first. Returns the wait status.
    static int runChild(const std::function<void()>& body) {
        // fork copies unwritten stdio buffers, so they are emptied first to keep the child from
        // holding the parent's pending output.
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            eng::setLogToStderr(false);
            body();
            // The child has to end here; if it returned, it would carry on as a second copy of the
            // test program.
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    TempDir dir;
};

TEST_F(UserDefaultTest, MissingKeysGiveTheDefaults) {
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_TRUE(ud->getBoolForKey("isFirstDay", true));
    // The default belongs to the call and is not stored: the same missing key gave true on the
    // line before.
    EXPECT_FALSE(ud->getBoolForKey("isFirstDay"));
    EXPECT_EQ(ud->getIntegerForKey("LanguageType", -1), -1);
    EXPECT_EQ(ud->getIntegerForKey("LanguageType"), 0);
    EXPECT_FLOAT_EQ(ud->getFloatForKey("f", 2.5f), 2.5f);
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("d", -0.5), -0.5);
    EXPECT_EQ(ud->getStringForKey("s", "dflt"), "dflt");
    EXPECT_EQ(ud->getStringForKey(nullptr, "null key"), "null key");
    EXPECT_FALSE(ud->isKeyPresent("s"));
    EXPECT_FALSE(iotest::exists(storeFile()));  // reading writes nothing
}

TEST_F(UserDefaultTest, ValuesSurviveAReopen) {
    // These texts are hard to carry through XML: outer blanks a parser may trim, a carriage return
    // it may turn into a newline, control characters XML 1.0 does not allow, bytes that are not
    // UTF-8, and "]]>". The explicit length 8 keeps the zero byte and the four letters after it.
    const std::vector<std::string> texts = {
        "", "plain", "1,2,3,0,19", "  padded  ", "   ", "\t", "line\nbreak", "cr\r\nlf", "<tag> & \"quote\" 'apos'",
        "ünïcødé 中文", std::string("nul\0byte", 8), "\x01\x02 ctl", "\xff\xfe bad utf8", "]]>"};
    {
        UserDefault* ud = UserDefault::getInstance();
        ud->setBoolForKey("b_true", true);
        ud->setBoolForKey("b_false", false);
        ud->setIntegerForKey("i_min", INT_MIN);
        ud->setIntegerForKey("i_max", INT_MAX);
        ud->setIntegerForKey("i_neg", -19);
        ud->setFloatForKey("f", 0.1f);
        ud->setFloatForKey("f_max", FLT_MAX);
        ud->setDoubleForKey("d", 0.1);
        ud->setDoubleForKey("d_big", 1e300);
        ud->setDoubleForKey("d_tiny", 5e-324);
        for (size_t i = 0; i < texts.size(); ++i) ud->setStringForKey(("s" + std::to_string(i)).c_str(), texts[i]);
        // Spaces, markup characters and a leading digit are not allowed in an XML element name, so
        // these keys show that a key may be arbitrary text. The empty key is a normal key too,
        // unlike a null one.
        ud->setStringForKey("key with spaces & <odd> \"chars\"", "k1");
        ud->setStringForKey("9starts_with_digit", "k2");
        ud->setStringForKey("ctl\x01key", "k3");
        ud->setStringForKey("", "empty key");
    }
    UserDefault* ud = reopen();
    EXPECT_TRUE(ud->getBoolForKey("b_true", false));
    EXPECT_FALSE(ud->getBoolForKey("b_false", true));
    EXPECT_EQ(ud->getIntegerForKey("i_min"), INT_MIN);
    EXPECT_EQ(ud->getIntegerForKey("i_max"), INT_MAX);
    EXPECT_EQ(ud->getIntegerForKey("i_neg"), -19);
    // Compared exactly, not with a tolerance: the stored text needs enough digits to give back the
    // same bits, up to 9 for a float and 17 for a double.
    EXPECT_EQ(ud->getFloatForKey("f"), 0.1f);
    EXPECT_EQ(ud->getFloatForKey("f_max"), FLT_MAX);
    EXPECT_EQ(ud->getDoubleForKey("d"), 0.1);
    EXPECT_EQ(ud->getDoubleForKey("d_big"), 1e300);
    EXPECT_EQ(ud->getDoubleForKey("d_tiny"), 5e-324);
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        // The default "?" tells a lost key from the stored empty text.
        EXPECT_EQ(ud->getStringForKey(("s" + std::to_string(i)).c_str(), "?"), texts[i]);
    }
    EXPECT_EQ(ud->getStringForKey("key with spaces & <odd> \"chars\""), "k1");
    EXPECT_EQ(ud->getStringForKey("9starts_with_digit"), "k2");
    EXPECT_EQ(ud->getStringForKey("ctl\x01key"), "k3");
    EXPECT_EQ(ud->getStringForKey(""), "empty key");
}

TEST_F(UserDefaultTest, TextsConvertToTheAskedType) {
    struct Case {
        const char* text;
        int asInt;
        bool asBool;  // with default false
        double asDouble;
    };
    // Differs from the other numbers in the table, so a 77 can come from nothing but the default.
    const int D = 77;  // default for int reads
    // A number must take up the whole text, so "12abc" gives the defaults. For an int, fractions
    // are cut toward zero ("-3.9" gives -3) and values out of range stop at the limits
    // (99999999999 gives INT_MAX). The words true and false read as 1 and 0 for an int, but as a
    // double they give the default.
    const std::vector<Case> cases = {
        {"12", 12, false, 12.0},       {"-3.9", -3, false, -3.9},  {"3.9", 3, false, 3.9},
        {"true", 1, true, -1.0},       {"false", 0, false, -1.0},  {"1", 1, true, 1.0},
        {"0", 0, false, 0.0},          {"abc", D, false, -1.0},    {"12abc", D, false, -1.0},
        {"", D, false, -1.0},          {"99999999999", INT_MAX, false, 99999999999.0},
        {"-1e12", INT_MIN, false, -1e12},
    };
    UserDefault* ud = UserDefault::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ud->setStringForKey("k", c.text);
        EXPECT_EQ(ud->getIntegerForKey("k", D), c.asInt);
        EXPECT_EQ(ud->getBoolForKey("k", false), c.asBool);
        EXPECT_EQ(ud->getDoubleForKey("k", -1.0), c.asDouble);
    }
    // With false as the default, the table cannot tell a real false from text that was not
    // understood. Asking with true settles it.
    ud->setStringForKey("k", "yes");
    EXPECT_TRUE(ud->getBoolForKey("k", true));  // neither true nor false: the default
}

TEST_F(UserDefaultTest, DeleteRemovesTheKeyFromTheFile) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("gamemanager_hear_count", 12);
    ud->setIntegerForKey("theme_music", 2);
    ud->deleteValueForKey("gamemanager_hear_count");
    // Deleting a key that was never set, or a null key, must do nothing and leave theme_music
    // alone.
    ud->deleteValueForKey("never_set");
    ud->deleteValueForKey(nullptr);
    ud = reopen();
    EXPECT_FALSE(ud->isKeyPresent("gamemanager_hear_count"));
    EXPECT_EQ(ud->getIntegerForKey("gamemanager_hear_count", -1), -1);
    EXPECT_EQ(ud->getIntegerForKey("theme_music"), 2);
}

TEST_F(UserDefaultTest, SettersWriteThroughSoAKilledProcessKeepsThem) {
    // The child sets values and dies without flushing or running destructors.
    int status = runChild([this] {
        UserDefault::setStorePath(dir.path());
        UserDefault::getInstance()->setIntegerForKey("all_game_event_complete_day", 5);
        UserDefault::getInstance()->setBoolForKey("isFirstDay", false);
    });
    // A normal exit shows that the child ran through both setters and did not crash on the way.
    ASSERT_TRUE(WIFEXITED(status));
    UserDefault* ud = reopen();
    EXPECT_EQ(ud->getIntegerForKey("all_game_event_complete_day"), 5);
    EXPECT_FALSE(ud->getBoolForKey("isFirstDay", true));
}

TEST_F(UserDefaultTest, DeferredWritesNeedAFlush) {
    int status = runChild([this] {
        UserDefault::setStorePath(dir.path());
        UserDefault* ud = UserDefault::getInstance();
        // From here on a setter changes memory alone, and _exit skips the destructors that might
        // have written it.
        ud->setWriteThrough(false);
        ud->setIntegerForKey("lost", 1);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_FALSE(reopen()->isKeyPresent("lost"));

    status = runChild([this] {
        UserDefault::setStorePath(dir.path());
        UserDefault* ud = UserDefault::getInstance();
        ud->setWriteThrough(false);
        ud->setIntegerForKey("kept", 1);
        ud->flush();
        // Set after the flush and never written, so it must be missing next time while "kept" is
        // there.
        ud->setIntegerForKey("after_flush", 1);
    });
    ASSERT_TRUE(WIFEXITED(status));
    UserDefault* ud = reopen();
    EXPECT_TRUE(ud->isKeyPresent("kept"));
    EXPECT_FALSE(ud->isKeyPresent("after_flush"));

    // destroyInstance writes what is pending.
    ud->setWriteThrough(false);
    ud->setStringForKey("on_destroy", "yes");
    UserDefault::destroyInstance();
    EXPECT_EQ(reopen()->getStringForKey("on_destroy"), "yes");
}

TEST_F(UserDefaultTest, FlushOnACleanStoreWritesNothing) {
    UserDefault* ud = UserDefault::getInstance();
    int writes = 0;
    // The observer is called with a name for each stage of a write. "renamed" is the last stage,
    // so counting it counts finished writes; the comparison adds 1 or 0.
    UserDefault::setWriteObserverForTesting([&](const char* stage) { writes += std::strcmp(stage, "renamed") == 0; });
    ud->setIntegerForKey("x", 1);
    ud->setIntegerForKey("x", 1);  // unchanged: no write
    // Write-through has already saved the first value, so there is nothing left to do, and flush
    // reports that as success.
    EXPECT_TRUE(ud->flush());
    EXPECT_EQ(writes, 1);
}

TEST_F(UserDefaultTest, AnUnreadableStoreIsMovedAsideAndTheStoreStartsEmpty) {
    // The cut-off text still shows the key "a" with its value, yet the test expects the key to be
    // absent: a damaged file is set aside whole and not read in part.
    const std::vector<std::pair<const char*, std::string>> broken = {
        {"empty file", ""},
        {"cut off", "<?xml version=\"1.0\"?>\n<userDefaultRoot>\n\t<entry key=\"a\">1</en"},
        {"not XML", "hello, world"},
        {"another root", "<?xml version=\"1.0\"?><plist><dict/></plist>"},
        {"binary", std::string("\0\x13\x37\xff", 4)},
    };
    for (const auto& [what, content] : broken) {
        SCOPED_TRACE(what);
        // Clears the copy left by the previous case, so the content compared below must come from
        // this one.
        std::filesystem::remove(dir / "UserDefault.xml.corrupt");
        iotest::writeFile(storeFile(), content);
        eng::LogCapture log;
        UserDefault* ud = reopen();
        EXPECT_FALSE(ud->isKeyPresent("a"));
        EXPECT_TRUE(log.contains("moved to"));
        // The damaged bytes are kept unchanged under the new name, so the user's data can still be
        // looked at.
        EXPECT_EQ(iotest::readFile(dir / "UserDefault.xml.corrupt"), content);
        EXPECT_FALSE(iotest::exists(storeFile()));
        // The store works on: a new value is written and read back.
        ud->setIntegerForKey("a", 3);
        EXPECT_EQ(reopen()->getIntegerForKey("a"), 3);
    }
}

// Ten stored keys, as a game that has been played a while leaves them.
void storeTenKeys(UserDefault* ud) {
    // The value repeats the number in the key, so kept_7 must read 7 and a mix-up between keys
    // would show.
    for (int i = 0; i < 10; ++i) ud->setIntegerForKey(("kept_" + std::to_string(i)).c_str(), i);
}

// Leaves no file descriptor free (a descriptor limit reached), and frees them again.
class NoFreeDescriptors {
public:
    // The old limit is saved first for release() to restore. Lowering the soft limit to 64 keeps
    // the number of copies small, and the hard limit is untouched, so the soft one may be raised
    // again.
    NoFreeDescriptors() {
        getrlimit(RLIMIT_NOFILE, &_saved);
        rlimit low = _saved;
        low.rlim_cur = 64;
        setrlimit(RLIMIT_NOFILE, &low);
        // Duplicates descriptor 0 until the system refuses, which relies on descriptor 0 being
        // open: otherwise the first dup would fail and nothing would be filled.
        for (int fd; (fd = ::dup(0)) >= 0;) _fds.push_back(fd);
    }
    ~NoFreeDescriptors() { release(); }
    // May be called twice, by the test and then by the destructor: the list is empty the second
    // time and the same limit is set again.
    void release() {
        for (int fd : _fds) ::close(fd);
        _fds.clear();
        setrlimit(RLIMIT_NOFILE, &_saved);
    }

private:
    rlimit _saved{};
    std::vector<int> _fds;
};

TEST_F(UserDefaultTest, AStoreThatCouldNotBeReadIsReadAgainBeforeTheNextWrite) {
    storeTenKeys(reopen());
    // Closes the store before the snapshot, so that nothing pending can change the file after it
    // has been read.
    UserDefault::destroyInstance();
    const std::string before = iotest::readFile(storeFile());

    UserDefault* ud;
    {
        eng::LogCapture log;
        NoFreeDescriptors full;
        ud = reopen();  // the file cannot even be opened
        // Descriptors are given back before the later checks, which open the store file again.
        full.release();
        EXPECT_TRUE(log.contains("cannot read"));
        EXPECT_TRUE(log.contains("writing nothing over it"));
    }
    // The key is in the file but was never loaded, so for now it reads as missing.
    EXPECT_FALSE(ud->isKeyPresent("kept_0"));
    EXPECT_EQ(iotest::readFile(storeFile()), before);
    // The next write reads the file first: the ten keys stay beside the new three.
    ud->setIntegerForKey("new_a", 1);
    ud->setIntegerForKey("new_b", 2);
    // Present in the file with the value 9. The value set in this run must win when the two are
    // merged, which is why the loop below stops before 9.
    ud->setIntegerForKey("kept_9", 90);
    ud = reopen();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ud->getIntegerForKey(("kept_" + std::to_string(i)).c_str(), -1), i) << i;
    EXPECT_EQ(ud->getIntegerForKey("kept_9"), 90);
    EXPECT_EQ(ud->getIntegerForKey("new_a"), 1);
    EXPECT_EQ(ud->getIntegerForKey("new_b"), 2);
    // Failing to read says nothing about the content, so the file must not be treated as corrupt
    // and moved away.
    EXPECT_FALSE(iotest::exists(storeFile() + ".corrupt"));
}

TEST_F(UserDefaultTest, NothingIsWrittenOverAStoreThatStillCannotBeRead) {
    storeTenKeys(reopen());
    UserDefault::destroyInstance();
    const std::string before = iotest::readFile(storeFile());

    // Makes reads of the store fail with EIO until it is set back to 0, which lets the test keep
    // the failure going across several writes.
    UserDefault::setReadFailureForTesting(EIO);
    eng::LogCapture log;
    UserDefault* ud = reopen();
    EXPECT_TRUE(log.contains("Input/output error"));
    ud->setIntegerForKey("new_a", 1);
    ud->setStringForKey("new_b", "two");
    ud->deleteValueForKey("kept_3");
    // Repeated on purpose: a second deletion of the same key must not upset the list of waiting
    // changes.
    ud->deleteValueForKey("kept_3");
    ud->setIntegerForKey("kept_4", 40);
    ud->deleteValueForKey("new_b");
    // Set, deleted and set again while the file is unreadable. The last change has to win, so
    // "back" is expected and not a deletion.
    ud->setStringForKey("new_b", "back");
    // Changes are waiting and cannot be saved, so the flush must report failure.
    EXPECT_FALSE(ud->flush());
    EXPECT_TRUE(log.contains("still cannot be read"));
    EXPECT_EQ(iotest::readFile(storeFile()), before);
    // Neither a temporary file nor a .corrupt copy may appear while the store cannot be read.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"UserDefault.xml"});
    // What was set meanwhile reads back in this run.
    EXPECT_EQ(ud->getIntegerForKey("new_a"), 1);
    EXPECT_EQ(ud->getStringForKey("new_b"), "back");

    // Readable again: the changes go over the file's values.
    UserDefault::setReadFailureForTesting(0);
    // This flush reads the file first and then applies the waiting changes: kept_3 goes, kept_4
    // becomes 40 and the two new keys are added.
    EXPECT_TRUE(ud->flush());
    EXPECT_FALSE(ud->isKeyPresent("kept_3"));
    // Never touched in this run, so the value can only come from the file that has now been read.
    EXPECT_EQ(ud->getIntegerForKey("kept_2"), 2);
    ud = reopen();
    EXPECT_EQ(ud->getIntegerForKey("new_a"), 1);
    EXPECT_EQ(ud->getStringForKey("new_b"), "back");
    EXPECT_FALSE(ud->isKeyPresent("kept_3"));
    EXPECT_EQ(ud->getIntegerForKey("kept_4"), 40);
    // 3 and 4 are left out because they were deleted and changed above; the other eight must be as
    // stored.
    for (int i : {0, 1, 2, 5, 6, 7, 8, 9}) EXPECT_EQ(ud->getIntegerForKey(("kept_" + std::to_string(i)).c_str()), i);
}

TEST_F(UserDefaultTest, AFolderInPlaceOfTheStoreIsLeftAlone) {
    // A folder at the store's path cannot be read as a file. It must count as unreadable and not
    // as damaged, because moving it aside would take its contents along.
    std::filesystem::create_directories(storeFile());
    iotest::writeFile(storeFile() + "/inside", "x");
    eng::LogCapture log;
    UserDefault* ud = reopen();
    EXPECT_TRUE(log.contains("cannot read"));
    ud->setIntegerForKey("a", 1);
    EXPECT_FALSE(ud->flush());
    // The write failed, but the value still serves this run from memory.
    EXPECT_EQ(ud->getIntegerForKey("a"), 1);
    EXPECT_EQ(iotest::readFile(storeFile() + "/inside"), "x");
    EXPECT_FALSE(iotest::exists(storeFile() + ".corrupt"));
}

TEST_F(UserDefaultTest, LeftoverTemporaryFilesAreRemovedOnLoad) {
    UserDefault::getInstance()->setIntegerForKey("hearts", 9);
    // The leftover holds 1 where the store holds 9 and is cut short, so taking it for the store
    // would show. Its ending is six letters and digits, while "keep-me" contains a hyphen and must
    // survive.
    iotest::writeFile(dir / "UserDefault.xml.tmp.AbC123", "<userDefaultRoot><entry key=\"hearts\">1</entry>");
    iotest::writeFile(dir / "UserDefault.xml.tmp.keep-me", "not ours");  // not a temp name
    UserDefault* ud = reopen();
    EXPECT_EQ(ud->getIntegerForKey("hearts"), 9);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"UserDefault.xml", "UserDefault.xml.tmp.keep-me"}));
}

TEST_F(UserDefaultTest, AMissingStoreFolderIsCreatedOnTheFirstWrite) {
    UserDefault::setStorePath(dir / "not/yet");
    UserDefault* ud = UserDefault::getInstance();
    // Loading from a folder that does not exist is no error: reads simply give the defaults.
    EXPECT_EQ(ud->getIntegerForKey("theme_music", 4), 4);
    ud->setIntegerForKey("theme_music", 1);
    EXPECT_TRUE(iotest::exists(dir / "not/yet/UserDefault.xml"));
    // reopen() would go back to the fixture's folder, so the path is set again by hand to load the
    // file from the nested one.
    UserDefault::setStorePath(dir / "not/yet");
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("theme_music"), 1);
}

TEST_F(UserDefaultTest, UsesTheWritableFolderByDefault) {
    TempDir w;
    eng::FileUtils::getInstance()->setWritablePath(w / "store");
    UserDefault::setStorePath("");
    UserDefault::getInstance()->setBoolForKey("isFirstPlay", false);
    // With no store folder given, the path is built from the writable folder of FileUtils, which
    // was set before this instance was created.
    EXPECT_EQ(UserDefault::getInstance()->getFilePath(), w / "store/UserDefault.xml");
    EXPECT_TRUE(iotest::exists(w / "store/UserDefault.xml"));
    // Both singletons outlive this test, so they are turned away from `w` before that folder goes
    // out of scope.
    UserDefault::setStorePath(dir.path());
    eng::FileUtils::destroyInstance();
}

// ---- crash safety ----

constexpr int kBlobs = 8;
// Eight blobs of 64 KiB make about 512 KiB per generation, so a write goes out in several chunks
// and can be cut in the middle. The stage table below needs at least four.
constexpr size_t kBlobSize = 64 * 1024;

std::string blobFor(int generation, int index) {
    std::string s = "g" + std::to_string(generation) + "/" + std::to_string(index) + ":";
    // The fill letter depends on both numbers: index 0 is filled with "h" in generation 1 and with
    // "o" in generation 2. Together with the prefix this makes a blob from another generation or
    // slot unequal over its whole length.
    s.append(kBlobSize, static_cast<char>('a' + (generation * 7 + index) % 26));
    return s;
}

void writeGeneration(UserDefault* ud, int generation) {
    // Callers switch write-through off first. Otherwise each setter would save the file on its
    // own, and a half-updated generation would be a valid state on disk.
    for (int i = 0; i < kBlobs; ++i) ud->setStringForKey(("blob_" + std::to_string(i)).c_str(), blobFor(generation, i));
    ud->setIntegerForKey("generation", generation);
}

// The generation the store holds when it is complete and consistent, else -1.
int completeGeneration(UserDefault* ud) {
    // A missing blob reads as "" and never equals the expected text, so a lost key counts as
    // incomplete just like a stale one.
    int g = ud->getIntegerForKey("generation", -1);
    if (g < 0) return -1;
    for (int i = 0; i < kBlobs; ++i)
        if (ud->getStringForKey(("blob_" + std::to_string(i)).c_str()) != blobFor(g, i)) return -1;
    return g;
}

TEST_F(UserDefaultTest, AWriterKilledAtEachStageLeavesACompleteStore) {
    struct Stage {
        const char* name;
        int occurrence;        // kill at this occurrence of the stage
        int expectGeneration;  // what the next run reads
    };
    // Up to "synced" the new data is still in a temporary file, so the next run must read
    // generation 1. Once "renamed" is reached the new file has taken the store's place, and
    // generation 2 is expected.
    const std::vector<Stage> stages = {
        {"open", 1, 1}, {"chunk", 1, 1}, {"chunk", 4, 1}, {"written", 1, 1}, {"synced", 1, 1}, {"renamed", 1, 2},
    };
    for (const Stage& s : stages) {
        SCOPED_TRACE(std::string(s.name) + " #" + std::to_string(s.occurrence));
        {
            // Writes generation 1 afresh for each stage, since the case before may have left
            // generation 2 behind.
            UserDefault* ud = reopen();
            ud->setWriteThrough(false);
            writeGeneration(ud, 1);
            ASSERT_TRUE(ud->flush());
        }
        int status = runChild([&] {
            UserDefault* ud = reopen();
            ud->setWriteThrough(false);
            writeGeneration(ud, 2);
            int seen = 0;
            UserDefault::setWriteObserverForTesting([&](const char* stage) {
                // `seen` goes up only when the name matches, so {"chunk", 4} dies at the fourth
                // chunk. SIGKILL cannot be caught, which means no cleanup of any kind runs in the
                // child.
                if (std::strcmp(stage, s.name) == 0 && ++seen == s.occurrence) raise(SIGKILL);
            });
            ud->flush();
        });
        // Proves that the stage was reached: a child that never got there would finish its flush
        // and exit normally.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed";
        eng::LogCapture log;
        UserDefault* ud = reopen();
        EXPECT_EQ(completeGeneration(ud), s.expectGeneration);
        EXPECT_FALSE(log.contains("moved to"));
        // The killed child may have left a temporary file; loading the store in reopen() must have
        // removed it.
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"UserDefault.xml"});
    }
}

TEST_F(UserDefaultTest, AWriterKilledAtRandomMomentsNeverLeavesABrokenStore) {
    std::random_device rd;
    const unsigned seed = rd();
    // The seed is shown with a failure so that the same random choices can be made again, though
    // the timing of the two processes will still vary.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    {
        UserDefault* ud = reopen();
        ud->setWriteThrough(false);
        writeGeneration(ud, 0);
        ASSERT_TRUE(ud->flush());
    }
    int lastSeen = 0, cutShort = 0;
    for (int iteration = 0; iteration < 12; ++iteration) {
        SCOPED_TRACE("iteration " + std::to_string(iteration));
        int fds[2];
        // Created before the fork so that both processes share it: the child announces its writes
        // and the parent counts them.
        ASSERT_EQ(pipe(fds), 0);
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            eng::setLogToStderr(false);
            UserDefault* ud = reopen();
            ud->setWriteThrough(false);
            // Continues from the generation found on disk and never ends by itself; the parent's
            // kill is the normal way out.
            for (int g = completeGeneration(ud) + 1;; ++g) {
                writeGeneration(ud, g);
                char mark = 1;
                // The mark is sent before the flush, so seeing mark n proves that the flush for
                // mark n - 1 has returned.
                if (write(fds[1], &mark, 1) != 1) _exit(2);  // "about to write generation g"
                ud->flush();
            }
        }
        // The parent must close its copy of the write end; otherwise read() would block forever if
        // the child died early, instead of reporting the end.
        close(fds[1]);
        // Let the child start a few writes, then kill it at a random point.
        int started = 0, wanted = 1 + static_cast<int>(rng() % 3);
        char mark;
        while (started < wanted && read(fds[0], &mark, 1) == 1) ++started;
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 4000);
        // Spins instead of sleeping, since a sleep is too coarse to hit chosen points within 0 to
        // 3999 microseconds.
        while (std::chrono::steady_clock::now() < until) {
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        // Looked at before reopen(), which removes leftovers. A second entry means that the kill
        // came before the temporary file was renamed.
        if (folderEntries().size() > 1) ++cutShort;
        eng::LogCapture log;
        UserDefault* ud = reopen();
        int g = completeGeneration(ud);
        EXPECT_FALSE(log.contains("moved to"));
        ASSERT_GE(g, 0) << "the store is not one complete generation";
        // The writes before the last one the child announced had all finished.
        EXPECT_GE(g, lastSeen + started - 1);
        // Becomes the base of the next round's bound. With lastSeen 5 and three marks, the child
        // announced 6, 7 and 8; it reached 8 after 6 and 7 were saved, so at least 5 + 3 - 1 = 7
        // must be found.
        lastSeen = g;
    }
    // How many kills landed inside a write (a temporary file was left); shown, not asserted.
    RecordProperty("killsInsideAWrite", cutShort);
}

} // namespace
