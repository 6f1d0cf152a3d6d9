/*
 * Synthesises a 440 Hz sine in memory and hands it to libsndfile in one write, or fills a file
 * with a fixed byte pattern. Both functions replace a file already at the path and report failure
 * only through their result.
 */
#include "support/SoundFiles.h"

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace testsupport {

bool writeTone(const std::string& path, double seconds, SoundFormat format, int sampleRate) {
    SF_INFO info;
    // sf_open reads this struct when writing, so fields not set below must not hold leftover stack
    // bytes.
    std::memset(&info, 0, sizeof info);
    info.samplerate = sampleRate;
    info.channels = 1;
    switch (format) {
        case SoundFormat::WAV: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
        case SoundFormat::OGG: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
        case SoundFormat::FLAC: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
        case SoundFormat::MP3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
    }
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // Rounded rather than cut, so a product just under a whole number loses no sample; 0.5 s at
    // 8000 gives 4000.
    const sf_count_t frames = static_cast<sf_count_t>(std::llround(seconds * sampleRate));
    std::vector<short> samples(static_cast<size_t>(frames));
    // The peak of 8000 stays well inside a short's 32767.
    for (sf_count_t i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = static_cast<short>(8000 * std::sin(2 * M_PI * 440.0 * i / sampleRate));
    const sf_count_t written = sf_write_short(f, samples.data(), frames);
    sf_close(f);
    return written == frames;
}

bool writeGarbage(const std::string& path, size_t size) {
    std::ofstream out(path, std::ios::binary);
    // The same bytes on every run, each below 128: 11, 48, 85, 122, 31 and so on.
    for (size_t i = 0; i < size; ++i) out.put(static_cast<char>((i * 37 + 11) & 0x7F));
    return static_cast<bool>(out);
}

}  // namespace testsupport
