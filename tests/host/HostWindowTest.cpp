// The window mode as a person meets it: zelly-host in a window on a virtual
// X display (Xvfb), a real mouse click and real key presses sent through the
// X server (xdotool), and the window's pixels read back from the server (xwd).
// Skipped where xvfb-run, xdotool or xwd is missing, or SDL finds no display.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "HostProgramSupport.h"
#include "WindowInput.h"
#include "support/IoTestSupport.h"

namespace {

using hosttest::runProgram;
using iotest::readFile;

bool haveTools() {
    int code = -1;
    runProgram("command -v xvfb-run && command -v xdotool && command -v xwd", &code);
    return code == 0;
}

// A window dump as xwd writes it (X Window Dump, version 7): a header of
// big-endian 32-bit fields, the colour map, then the pixels in Z format.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top-down
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    bool black(int x, int y) const { return at(x, y)[0] == 0 && at(x, y)[1] == 0 && at(x, y)[2] == 0; }
};

bool readXwd(const std::string& path, Shot* shot, std::string* why) {
    const std::string data = readFile(path);
    auto field = [&](int i) {
        const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + 4 * i;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    if (data.size() < 100) return *why = path + ": no window dump", false;
    const uint32_t headerSize = field(0), version = field(1), format = field(2), width = field(4),
                   height = field(5), byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                   masks[3] = {field(14), field(15), field(16)}, colours = field(19);
    if (version != 7 || format != 2 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 10000 ||
        height > 10000 || bytesPerLine < width * 4 || colours > 65536)
        return *why = path + ": not a 32-bit Z-format dump", false;
    const size_t pixels = size_t(headerSize) + size_t(colours) * 12;
    if (data.size() < pixels + size_t(bytesPerLine) * height) return *why = path + ": cut short", false;
    shot->width = int(width);
    shot->height = int(height);
    shot->rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + pixels + size_t(y) * bytesPerLine + x * 4;
            const uint32_t v = byteOrder == 0 ? uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]
                                              : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            for (int c = 0; c < 3; ++c) {
                uint32_t m = masks[c], bits = v & m;
                while (m && !(m & 1)) m >>= 1, bits >>= 1;
                shot->rgb[(size_t(y) * width + x) * 3 + c] = uint8_t(bits);
            }
        }
    return true;
}

// The pixels of the square around (cx, cy) that differ between two shots.
int differing(const Shot& a, const Shot& b, int cx, int cy, int half) {
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            for (int c = 0; c < 3; ++c)
                if (a.at(x, y)[c] != b.at(x, y)[c]) {
                    ++n;
                    break;
                }
    return n;
}

// Where a world point of the game's 1363 x 768 screen shows in a window of
// the given size.
struct WindowPoint {
    int x, y;
};
WindowPoint inWindow(float worldX, float worldY, int windowWidth, int windowHeight) {
    const host::Letterbox box = host::Letterbox::fit(1363, 768, windowWidth, windowHeight);
    return {box.x + int(worldX * box.width / 1363), box.y + int((768 - worldY) * box.height / 768)};
}

} // namespace

TEST(HostWindow, OnlyWithADisplayAndWithGL) {
    const std::string program = ZELLY_HOST_PROGRAM;
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "zelly-host is not built";
    testsupport::TempFolder folder("window-none");
    const std::string run = "'" + program + "' --assets '" + ZELLY_ASSETS_DIR + "' --data '" + folder / "data" +
                            "' --demo pictures --no-java --seconds 0.3 --window";
    struct Case {
        const char* name;
        std::string command;
        int code;
        const char* says;
    } cases[] = {
        {"no X display for SDL's X11 driver", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + run, 1,
         "--window: no display to open a window on"},
        {"nothing drawn to show", run + " --null-renderer", 2, "does not go with --null-renderer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int code = -1;
        const std::string out = runProgram(c.command, &code);
        EXPECT_EQ(code, c.code) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_EQ(out.find("ran "), std::string::npos) << out;
    }
    // With no display at all SDL falls back to a driver that shows nothing:
    // that is no window either. (A machine with a console GPU might open one.)
    if (!std::filesystem::exists("/dev/dri")) {
        int code = -1;
        const std::string out =
            runProgram("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=/nonexistent " + run, &code);
        EXPECT_EQ(code, 1) << out;
        EXPECT_NE(out.find("--window: no display to open a window on"), std::string::npos) << out;
    }
}

TEST(HostWindow, AClickAndKeysInTheResizedWindowReachTheGameAndTheWindowShowsIt) {
    const std::string program = ZELLY_HOST_PROGRAM;
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "zelly-host is not built";
    if (!haveTools()) GTEST_SKIP() << "needs xvfb-run, xdotool and xwd";
    testsupport::TempFolder folder("window-xvfb");
    const std::string dir = folder.path();
    // The pictures demo's button and click counter, in world points.
    const WindowPoint button = inWindow(1363 / 2.0f - 60, 180, 1000, 800);
    const WindowPoint counter = inWindow(1363 / 2.0f + 180, 180, 1000, 800);

    std::ostringstream script;
    script << "H='" << program << "'; A='" << ZELLY_ASSETS_DIR << "'; D='" << dir << "'\n"
           << R"(cd "$D"
# Waits until the host has started the game (it says so before the launch).
started() { said "$1" 'no Java side'; }
# Waits (15 s at most) until the host's log says the text.
said() { for i in $(seq 150); do grep -q "$2" "$1" && return; sleep 0.1; done; }
# The pictures demo: fitted to the 1280-pixel screen, then resized to 1000 x 800
# (bars above and below), its button clicked once.
"$H" --assets "$A" --data "$D/data" --demo pictures --window --no-java --seconds 30 >pictures.log 2>&1 &
pid=$!
wid=$(timeout 15 xdotool search --sync --name '^Zelly: pictures$' | head -n 1)
if [ -z "$wid" ]; then kill $pid 2>/dev/null; wait $pid; echo $? >pictures.rc; exit 3; fi
xdotool getwindowgeometry --shell "$wid" >opened.txt
started pictures.log
xdotool windowsize --sync "$wid" 1000 800
sleep 1
xwd -id "$wid" -silent >before.xwd
xdotool mousemove --window "$wid" )"
           << button.x << " " << button.y << R"( click 1
said pictures.log 'button clicked 1'
sleep 1
xwd -id "$wid" -silent >after.xwd
# SDL hears SIGTERM as a quit, as it does the window's close button.
kill -TERM $pid; wait $pid; echo $? >pictures.rc

# The platform demo: MENU, then BACK twice (the dialog's close button, then the
# menu's home button), from the keyboard.
"$H" --assets "$A" --data "$D/data" --demo platform --window --no-java --seconds 30 >platform.log 2>&1 &
pid=$!
wid=$(timeout 15 xdotool search --sync --name '^Zelly: platform$' | head -n 1)
if [ -z "$wid" ]; then kill $pid 2>/dev/null; wait $pid; echo $? >platform.rc; exit 3; fi
started platform.log
xdotool windowfocus --sync "$wid"
sleep 0.5
xdotool key m
sleep 0.3
xdotool key Escape
# BACK presses count only 800 ms apart, timed when a frame takes them: the
# second one goes once the first has closed the dialog, with room for slow
# frames (sanitizer builds on a busy machine), and the run ends once it has
# been heard.
said platform.log 'dialog closed'
sleep 1.5
xdotool key BackSpace
said platform.log 'menu button 3105'
kill -TERM $pid; wait $pid; echo $? >platform.rc
)";
    {
        std::ofstream out(dir + "window.sh");
        out << script.str();
    }
    int code = -1;
    const std::string out =
        runProgram("timeout 60 xvfb-run -a -s '-screen 0 1280x1024x24' sh '" + dir + "window.sh'", &code);
    const std::string pictures = readFile(dir + "pictures.log");
    if (pictures.find("no display") != std::string::npos || out.find("Xvfb failed") != std::string::npos)
        GTEST_SKIP() << "no window under Xvfb here: " << out << pictures;
    ASSERT_EQ(code, 0) << out << pictures << readFile(dir + "platform.log");

    // The run ended cleanly on the quit, after the one click.
    EXPECT_EQ(readFile(dir + "pictures.rc"), "0\n") << pictures;
    EXPECT_NE(pictures.find("button clicked 1"), std::string::npos) << pictures;
    EXPECT_EQ(pictures.find("button clicked 2"), std::string::npos) << pictures;
    EXPECT_NE(pictures.find("ran "), std::string::npos) << pictures;
    // The window opened at the frame's shape, scaled down to the screen's width.
    const std::string opened = readFile(dir + "opened.txt");
    EXPECT_NE(opened.find("WIDTH=1280"), std::string::npos) << opened;
    EXPECT_NE(opened.find("HEIGHT=721"), std::string::npos) << opened;

    Shot before, after;
    std::string why;
    ASSERT_TRUE(readXwd(dir + "before.xwd", &before, &why)) << why;
    ASSERT_TRUE(readXwd(dir + "after.xwd", &after, &why)) << why;
    ASSERT_EQ(before.width, 1000);
    ASSERT_EQ(before.height, 800);
    ASSERT_EQ(after.width, 1000);
    ASSERT_EQ(after.height, 800);
    // Black bars above and below the picture (118 rows each), the sky and grass between.
    const host::Letterbox box = host::Letterbox::fit(1363, 768, 1000, 800);
    for (int x = 0; x < 1000; x += 37) {
        EXPECT_TRUE(after.black(x, 0) && after.black(x, box.y - 1)) << x;
        EXPECT_TRUE(after.black(x, box.y + box.height) && after.black(x, 799)) << x;
        EXPECT_FALSE(after.black(x, box.y + 2) || after.black(x, box.y + box.height - 3)) << x;
    }
    // The counter showed "0" and shows "1"; the button looks as it did.
    EXPECT_GT(differing(before, after, counter.x, counter.y, 20), 40);
    EXPECT_EQ(differing(before, after, button.x, button.y, 20), 0);

    // The keys: MENU asked the (absent) Java side, then BACK closed the dialog
    // and BACK again pressed the menu's home button.
    const std::string platform = readFile(dir + "platform.log");
    EXPECT_EQ(readFile(dir + "platform.rc"), "0\n") << platform;
    const size_t menu = platform.find("callaction: no Java side");
    const size_t closed = platform.find("dialog closed");
    const size_t home = platform.find("menu button 3105");
    ASSERT_NE(menu, std::string::npos) << platform;
    ASSERT_NE(closed, std::string::npos) << platform;
    ASSERT_NE(home, std::string::npos) << platform;
    EXPECT_LT(menu, closed) << platform;
    EXPECT_LT(closed, home) << platform;
}
