#pragma once
// ParticleSystemQuadEx: the quad particle system that sounds by itself. Made
// from a particle list, it plays the sound key of that list at once: "Effect:"
// followed by the list's name without folder and extension
// ("particles/correct01.plist" sounds "Effect:correct01"). Lists whose key is
// not in the sound table burst silently, and so do names without a folder or
// without an extension. Every sounding burst of the game is made with it.
//
// Main thread only.
#include <string>

#include "engine/render/ParticleSystem.h"

class ParticleSystemQuadEx : public eng::ParticleSystemQuad {
public:
    // A new autoreleased system from the list, its sound played once; null
    // (no sound, and a log line) when the list cannot be loaded.
    static ParticleSystemQuadEx* create(const char* file);

    // Plays the list's sound key through the game's sound controller, with
    // the values of its row, when the sound table has that key.
    static void playSoundEffect(const char* file);

    // The list's sound key; "" when the path has no "/" or its name no ".".
    static std::string soundKeyOf(const char* file);

    ~ParticleSystemQuadEx() override;
};
