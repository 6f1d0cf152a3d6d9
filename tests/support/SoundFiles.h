#pragma once
// Tiny sound files for tests, written with libsndfile (into a testsupport::TempFolder).
#include <string>

namespace testsupport {

enum class SoundFormat { WAV, OGG, FLAC, MP3 };

// Writes a mono tone of `seconds` (whole samples at `sampleRate`) and returns
// whether it worked.
bool writeTone(const std::string& path, double seconds, SoundFormat format = SoundFormat::WAV,
               int sampleRate = 8000);

// Writes bytes that are no sound file at all.
bool writeGarbage(const std::string& path, size_t size = 256);

}  // namespace testsupport
