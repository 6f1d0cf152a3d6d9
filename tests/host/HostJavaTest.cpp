// The host plays the app's Java side on a real JVM, and runs on without one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "HostProgramSupport.h"
#include "HostRunner.h"
#include "engine/base/Log.h"
#include "support/TestFiles.h"

namespace {

using hosttest::runProgram;

void writeText(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f) << path;
    std::fputs(text, f);
    std::fclose(f);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
} // namespace

TEST(HostJava, ThePlatformDemoClosesItsDialogAndQuitsThroughTheJavaSide) {
    testsupport::TempFolder folder("demo");
    const std::string dir = folder.path();
    host::Options opts;
    opts.assetsDir = ZELLY_ASSETS_DIR;
    opts.dataDir = dir + "data";
    opts.seconds = 3;
    opts.demo = "platform";
    // The Java side answers the quit request with action 16, which ends the app.
    opts.javaAnswers = dir + "answers.txt";
    writeText(opts.javaAnswers, "V 16 16 0\n");
    host::Scenario scenario;
    std::string err;
    ASSERT_TRUE(scenario.parse("1.0 screenshot " + dir + "open.png\n1.2 key back\n2.4 key back\n2.8 screenshot " +
                                   dir + "late.png\n",
                               &err))
        << err;
    eng::LogCapture log;
    host::RunResult r = host::run(opts, scenario);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(log.contains("dialog closed"));
    EXPECT_TRUE(log.contains("menu button 3105"));
    if (log.contains("no Java side")) GTEST_SKIP() << "no JVM on this machine";
    // The quit request went to the Java side, whose answer (action 16) ended the run at 2.4 s.
    EXPECT_EQ(r.frames, 145u);
    // The frame of 2.8 s was never drawn: that screenshot is not taken.
    EXPECT_EQ(r.screenshotsFailed, 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "late.png"));
    if (r.screenshotsWritten == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    EXPECT_TRUE(std::filesystem::exists(dir + "open.png"));
}

TEST(HostJava, WithoutAJvmTheHostRunsAndTheBridgeSaysSoOnce) {
    const std::string program = ZELLY_HOST_PROGRAM;
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "zelly-host is not built";
    testsupport::TempFolder folder("nojava");
    const std::string dir = folder.path();
    const std::string common = program + " --assets " + ZELLY_ASSETS_DIR + " --data " + dir +
                               " --demo platform --null-renderer --seconds 2";
    int status = -1;
    std::string out = runProgram(common + " --java-libjvm /nonexistent/libjvm.so", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(count(out, "no Java side"), 1u) << out;
    EXPECT_NE(out.find("ran 120 frames"), std::string::npos) << out;

    out = runProgram(common + " --no-java", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(count(out, "no Java side"), 1u) << out;

    // A script of answers that does not parse: a log line, and the run goes on.
    const std::string script = dir + "bad.txt";
    writeText(script, "R 114 fine\nQ what\n");
    out = runProgram(common + " --java-answers " + script, &status);
    EXPECT_EQ(status, 0) << out;
    if (out.find("no Java side") == std::string::npos) {
        EXPECT_NE(out.find("bad.txt:2: unknown rule 'Q'"), std::string::npos) << out;
    }
}
