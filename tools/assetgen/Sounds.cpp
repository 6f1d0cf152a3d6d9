// Short sounds: a soft-edged tone per file, its pitch from the file's name.
//   { "sounds": [ {"path": "sound/button.mp3", "seconds": 0.2}, ... ] }
// The format follows the extension: ".mp3" MPEG layer III, ".ogg" Vorbis,
// anything else 16-bit PCM WAV; all mono at 22050 Hz.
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
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
    return std::move(mem.bytes);
}

// A tone with a soft start and end, so every sound has its length.
std::vector<float> toneSamples(double seconds, double freq, int rate) {
    const auto frames = static_cast<size_t>(std::max(0.0, seconds) * rate);
    std::vector<float> buf(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double env = std::min(1.0, std::min(t, seconds - t) * 50.0);
        buf[i] = static_cast<float>(0.25 * env * std::sin(2 * M_PI * freq * t));
    }
    return buf;
}

} // namespace

bool generateSounds(const DataFile& file, Pack& pack) {
    const JsonValue* list = file.array(file.root(), "sounds");
    if (!list) return true;
    bool ok = true;
    constexpr int kRate = 22050;
    for (const JsonValue& item : list->GetArray()) {
        const std::string path = file.str(item, "path");
        const double seconds = file.num(item, "seconds", 0.5);
        if (path.empty() || !(seconds > 0) || seconds > 30) {
            file.error("sound %s needs a path and 0 to 30 seconds", path.c_str());
            ok = false;
            continue;
        }
        const double freq = 330.0 + 55.0 * (hashText(path) % 12);
        Bytes bytes = encodeSound(path, toneSamples(seconds, freq, kRate), kRate);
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
