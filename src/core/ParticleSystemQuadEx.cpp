/*
 * Ties a particle burst to its sound: the list's path is cut down to a key, and the sound table
 * row found under that key supplies the play values.
 */
#include "core/ParticleSystemQuadEx.h"

#include "config/SoundTemplate.h"
#include "core/Common.h"
#include "engine/base/Log.h"

namespace {
constexpr const char* kTag = "YKUtils";
constexpr const char* kSoundGroup = "Effect:";
} // namespace

ParticleSystemQuadEx::~ParticleSystemQuadEx() = default;

ParticleSystemQuadEx* ParticleSystemQuadEx::create(const char* file) {
    // A null path becomes empty text here, because a std::string must not be built from a null
    // pointer.
    const std::string name = file ? file : "";
    ParticleSystemQuadEx* ps =
        eng::createInitialisedBy<ParticleSystemQuadEx>([&](ParticleSystemQuadEx* p) { return p->initWithFile(name); });
    if (!ps) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %s", "ParticleSystemQuadEx::create", "no particles from",
                      name.c_str());
        return nullptr;
    }
    playSoundEffect(name.c_str());
    return ps;
}

std::string ParticleSystemQuadEx::soundKeyOf(const char* file) {
    const std::string path = file ? file : "";
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    const std::string name = path.substr(slash + 1);
    // The last dot ends the name: "fx/a.b.plist" gives "Effect:a.b". A name such as "fx/.plist"
    // gives just "Effect:", which is not empty and so is still looked up in the table.
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return {};
    return kSoundGroup + name.substr(0, dot);
}

void ParticleSystemQuadEx::playSoundEffect(const char* file) {
    const std::string key = soundKeyOf(file);
    if (key.empty()) return;
    SoundTemplate* row = SoundTemplate::getRow(key);
    if (!row) return;
    Common::sound().play(key, row->maxPlayTime, row->delay, row->loop, row, row->volume);
}
