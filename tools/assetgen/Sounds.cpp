// Short sounds, drawn from a seed made of the file's name:
//   { "sounds": [ {"path": "sound/button.mp3", "seconds": 0.2, "style": "effect"}, ... ] }
// Styles: "melody" (notes of a pentatonic scale over a bass: music), "voice"
// (gliding syllables), "effect" (a falling chirp over a noise burst), "tone".
// The format follows the extension: ".mp3" MPEG layer III at its lowest bit
// rate, ".ogg" Vorbis, anything else 16-bit PCM WAV; all mono at 11025 Hz.
#include <sndfile.h>

#include <cmath>
#include <cstring>

#include "Family.h"

namespace assetgen {
namespace {

// libsndfile writing into memory.
struct MemoryFile {
    Bytes bytes;
    sf_count_t pos = 0;
};

sf_count_t memLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : static_cast<sf_count_t>(m->bytes.size());
    m->pos = std::max<sf_count_t>(0, base + offset);
    return m->pos;
}
sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - m->pos));
    if (n > 0) std::memcpy(ptr, m->bytes.data() + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}
sf_count_t memWrite(const void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const size_t end = static_cast<size_t>(m->pos + count);
    if (end > m->bytes.size()) m->bytes.resize(end);
    std::memcpy(m->bytes.data() + m->pos, ptr, static_cast<size_t>(count));
    m->pos += count;
    return count;
}
sf_count_t memTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

Bytes encodeSound(const std::string& path, const std::vector<float>& samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    const std::string ext = path.size() > 4 ? path.substr(path.size() - 4) : "";
    if (ext == ".mp3") info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    else if (ext == ".ogg") info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    MemoryFile mem;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
    if (!f) return {};
    // The smallest files: the lowest bit rate (compressed formats only).
    double level = 1.0;
    sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
    return std::move(mem.bytes);
}

// A soft-edged envelope: 5 ms in, the rest fading out over the last 30 %.
double envelope(double t, double seconds) {
    const double in = std::min(1.0, t / 0.005);
    const double tail = seconds * 0.3;
    const double out = t > seconds - tail ? std::max(0.0, (seconds - t) / tail) : 1.0;
    return in * out;
}

// The samples of one style; every choice drawn from the file's own seed.
std::vector<float> styleSamples(const std::string& style, double seconds, int rate, Random& rnd) {
    const auto frames = static_cast<size_t>(std::max(0.0, seconds) * rate);
    std::vector<float> buf(frames);
    static const double kScale[] = {261.63, 293.66, 329.63, 392.00, 440.00, 523.25, 587.33, 659.25};
    if (style == "melody") {
        // Notes of a pentatonic scale, a quarter second each, with a soft bass.
        const size_t noteFrames = static_cast<size_t>(rate / 4);
        double freq = 0, bass = kScale[rnd.below(4)] / 2;
        for (size_t i = 0; i < frames; ++i) {
            if (i % noteFrames == 0) freq = kScale[rnd.below(8)];
            if (i % (noteFrames * 4) == 0) bass = kScale[rnd.below(4)] / 2;
            const double t = static_cast<double>(i) / rate, tn = static_cast<double>(i % noteFrames) / rate;
            const double note = std::exp(-tn * 6) * std::sin(2 * M_PI * freq * t);
            buf[i] = static_cast<float>(envelope(t, seconds) * (0.22 * note + 0.08 * std::sin(2 * M_PI * bass * t)));
        }
    } else if (style == "voice") {
        // Syllables: gliding tones with a second formant, a little breath between.
        const int syllables = 2 + rnd.below(3);
        const double len = seconds / syllables;
        std::vector<double> from(static_cast<size_t>(syllables)), to(static_cast<size_t>(syllables));
        for (int k = 0; k < syllables; ++k) {
            from[static_cast<size_t>(k)] = rnd.uniform(220, 420);
            to[static_cast<size_t>(k)] = rnd.uniform(220, 420);
        }
        double phase = 0;
        for (size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            const size_t k = std::min(static_cast<size_t>(t / len), static_cast<size_t>(syllables - 1));
            const double ts = t - static_cast<double>(k) * len;
            const double f = from[k] + (to[k] - from[k]) * ts / len;
            phase += 2 * M_PI * f / rate;
            const double syl = std::sin(M_PI * std::min(1.0, ts / (len * 0.85)));
            buf[i] = static_cast<float>(envelope(t, seconds) * syl * (0.2 * std::sin(phase) + 0.08 * std::sin(phase * 2.5)));
        }
    } else if (style == "effect") {
        // A falling chirp over a short noise burst.
        const double f0 = rnd.uniform(500, 1200), f1 = rnd.uniform(150, 400);
        double phase = 0;
        for (size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double f = f0 + (f1 - f0) * t / seconds;
            phase += 2 * M_PI * f / rate;
            const double noise = rnd.uniform(-1, 1) * std::exp(-t * 20);
            buf[i] = static_cast<float>(envelope(t, seconds) * (0.22 * std::sin(phase) + 0.08 * noise));
        }
    } else {
        const double freq = kScale[rnd.below(8)];
        for (size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            buf[i] = static_cast<float>(0.25 * envelope(t, seconds) * std::sin(2 * M_PI * freq * t));
        }
    }
    return buf;
}

} // namespace

bool generateSounds(const DataFile& file, Pack& pack) {
    const JsonValue* list = file.array(file.root(), "sounds");
    if (!list) return true;
    bool ok = true;
    constexpr int kRate = 11025;
    for (const JsonValue& item : list->GetArray()) {
        const std::string path = file.str(item, "path");
        const double seconds = file.num(item, "seconds", 0.5);
        if (path.empty() || !(seconds > 0) || seconds > 30) {
            file.error("sound %s needs a path and 0 to 30 seconds", path.c_str());
            ok = false;
            continue;
        }
        const std::string style = file.str(item, "style", "tone");
        if (style != "tone" && style != "melody" && style != "voice" && style != "effect") {
            file.error("sound %s: style %s is none of tone, melody, voice, effect", path.c_str(), style.c_str());
            ok = false;
            continue;
        }
        Random rnd(hashText(path));
        Bytes bytes = encodeSound(path, styleSamples(style, seconds, kRate, rnd), kRate);
        if (bytes.empty()) {
            file.error("sound %s cannot be encoded", path.c_str());
            ok = false;
            continue;
        }
        ok = pack.add(path, std::move(bytes)) && ok;
    }
    return ok;
}

} // namespace assetgen
