#pragma once
// The effect tests: the game-core fixture with test pictures searched before
// the pack (a star and its "_blink" variant), a capture of the log (every
// sound the audio engine is asked to play leaves a "Play Sound : <file>"
// line), and a recorder of values frame by frame on the virtual clock.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "CoreFixture.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "support/PicturesFixture.h"

class EffectsFixture : public CoreFixture {
protected:
    static constexpr const char* kStar = "tips/star.png";
    static constexpr const char* kStarBlink = "tips/star_blink.png";
    static constexpr const char* kArrow = "game/general/hint_arrow.png";

    void SetUp() override {
        CoreFixture::SetUp();
        pictest::writeSolid(kStar, 16, 16, pictest::kRed);
        pictest::writeSolid(kStarBlink, 16, 16, pictest::kBlue);
        eng::FileUtils::getInstance()->setSearchPaths({pictest::pictureFolder(), ZELLY_ASSETS_DIR});
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frame(kFrame);
    }

    // How many times the audio engine was asked to play the file.
    size_t plays(const std::string& file) const { return _log.count("Play Sound : " + file); }
    // How many sounds were asked for at all.
    size_t allPlays() const { return _log.count("Play Sound : "); }

    // Frames of 1/60 s for `seconds`; after each, the time since the start
    // and value().
    template <typename F>
    auto record(double seconds, F value) {
        std::vector<std::pair<double, decltype(value())>> out;
        double t = 0;
        while (t < seconds - 1e-9) {
            frame(kFrame);
            t += kFrame;
            out.emplace_back(t, value());
        }
        return out;
    }
    // The values recorded from `from` to `to` seconds.
    template <typename T>
    static std::vector<T> within(const std::vector<std::pair<double, T>>& samples, double from, double to) {
        std::vector<T> out;
        for (const auto& [t, v] : samples)
            if (t >= from && t <= to) out.push_back(v);
        return out;
    }
    template <typename T>
    static T largest(const std::vector<T>& v) {
        return v.empty() ? T() : *std::max_element(v.begin(), v.end());
    }
    template <typename T>
    static T smallest(const std::vector<T>& v) {
        return v.empty() ? T() : *std::min_element(v.begin(), v.end());
    }

    eng::LogCapture _log;
};
