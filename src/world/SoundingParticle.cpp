/*
 * Creates a particle burst from its list file and plays the sound named after that file, if the
 * sound table has a row for it.
 */
#include "world/SoundingParticle.h"

#include <string>

#include "config/SoundTemplate.h"
#include "core/Common.h"
#include "engine/render/ParticleSystem.h"

eng::ParticleSystemQuad* createSoundingParticle(const char* file) {
    if (!file) return nullptr;
    eng::ParticleSystemQuad* burst = eng::ParticleSystemQuad::create(file);
    if (!burst) return nullptr;
    const std::string path = file;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A path with no slash plays no sound; with dot after slash, the length given to substr cannot
    // go below zero.
    if (slash != std::string::npos && dot != std::string::npos && dot > slash) {
        const std::string key = "Effect:" + path.substr(slash + 1, dot - slash - 1);
        SoundTemplate::InitData();
        if (SoundTemplate::getRow(key)) Common::sound().play(key);
    }
    return burst;
}
