// A long GL run of the host stays within a few hundred MB: frames queued in
// the software GL driver are waited for instead of piling up.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "HostRunner.h"
#include "engine/base/Log.h"
#include "support/TestFiles.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A "VmXXX:  1234 kB" line of /proc/self/status, in kB (-1 when absent).
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, prefix.size(), prefix) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Makes the peak resident size (VmHWM) start again from the current one.
bool resetPeakResident() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

} // namespace

TEST(HostMemory, AGLRunOfTwoMinutesStaysWithinAFewHundredMB) {
    testsupport::TempFolder folder("host-memory");
    host::Options opts;
    opts.assetsDir = ZELLY_ASSETS_DIR;
    opts.dataDir = folder / "data";
    opts.seconds = 120;
    opts.demo = "pictures";
    opts.frameWidth = 480;
    opts.frameHeight = 320;
    opts.java = false;  // the driver's memory, not the JVM's
    const bool peakReset = resetPeakResident();
    const long startKb = statusKb("VmRSS");
    eng::LogCapture log;
    host::RunResult r = host::run(opts, host::Scenario{});
    const long peakKb = statusKb("VmHWM");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.frames, 7200u);
    if (log.contains("no GL context")) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    std::printf("GL host, 120 virtual seconds at 480 x 320: peak resident %ld MB (%ld MB at the start)\n",
                peakKb / 1024, startKb / 1024);
    RecordProperty("peakResidentKB", static_cast<int>(peakKb));
    ASSERT_GT(peakKb, 0);
    // Left alone the driver queued scene after scene: 600 to 850 MB more at this size, 1.5 GB at
    // 1363 x 768. Waited for, about 90 MB. A sanitizer adds its own hundreds of MB (shadow memory,
    // AddressSanitizer's quarantine: 290 MB under ThreadSanitizer, 380 MB under AddressSanitizer),
    // so there the bound only catches the worst; the plain build holds the real one.
    const long boundKb = kSanitized ? 1024 * 1024 : 300 * 1024;
    if (peakReset) EXPECT_LT(peakKb - startKb, boundKb) << "peak " << peakKb << " kB, start " << startKb << " kB";
    else EXPECT_LT(peakKb, boundKb);
}
