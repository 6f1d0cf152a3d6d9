#pragma once
// A particle burst that sounds as it starts: the sound key is "Effect:" and the
// particle list's stem ("particles/change01.plist" sounds "Effect:change01");
// a list whose key the sound table lacks bursts silently.
namespace eng {
class ParticleSystemQuad;
}

// An autoreleased burst from the list, its sound played; null (and no sound)
// when the list cannot be read.
eng::ParticleSystemQuad* createSoundingParticle(const char* file);
