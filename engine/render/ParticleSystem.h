#pragma once
// The quad particle system: a node that emits particles, moves, colours,
// grows and turns them over their lives, and draws each one as a textured
// square through the renderer's quad path (one command for the whole system,
// so consecutive systems of one texture and blend share a draw call).
//
// Emitter modes
//   gravity: a particle leaves the emitter at `speed` in the direction
//     `angle` (degrees, counter-clockwise from +x) and is pulled by `gravity`,
//     by a radial acceleration away from the point where it was emitted and by
//     a tangential one at right angles to that (counter-clockwise);
//     `rotationIsDir` turns it to face where it goes.
//   radius: a particle starts on a circle of `startRadius` around the
//     emitter at `angle`, circles it at `rotatePerSecond` degrees per second
//     (counter-clockwise) and ends its life at `endRadius`.
// Every property has a variance: a particle takes value + variance * r with r
// drawn evenly from [-1, 1) by the system's own seeded random source (so
// particles never disturb the game's random numbers, and a seed repeats a run).
// Sizes, radii and lives below zero count as zero; colour channels are kept
// in 0..1. An end size of START_SIZE_EQUAL_TO_END_SIZE (-1) keeps the start
// size; an end radius of START_RADIUS_EQUAL_TO_END_RADIUS (-1) keeps the start
// radius. Spins ("rotation") are degrees clockwise, like node rotations.
//
// Positions (setPositionType)
//   FREE: particles stay where they were emitted in the world when the system
//     or its parents move;
//   RELATIVE: they stay in place in the parent when the system moves, and move
//     with the parent;
//   GROUPED: they move with the system.
//
// Time, on the engine clock: update(dt) first emits, then ages and moves every
// particle (those just emitted too) by dt. Emission owes `emissionRate`
// particles per second and emits each one as soon as it is owed and the pool
// has room; a full pool does not bank particles for later. The system emits
// for `duration` seconds (DURATION_INFINITY: for ever) and then stops; once
// stopped and empty it removes itself from its parent when "remove when
// finished" is set. A particle is gone on the frame its remaining life
// reaches zero. The system updates while it is in a running scene.
//
// Particle lists (property-list dictionaries), the keys read:
//   "maxParticles", "duration", "emitterType" (0 gravity, 1 radius),
//   "particleLifespan", "particleLifespanVariance", "angle", "angleVariance",
//   "startParticleSize", "startParticleSizeVariance", "finishParticleSize",
//   "finishParticleSizeVariance", "rotationStart", "rotationStartVariance",
//   "rotationEnd", "rotationEndVariance", "startColor{Red,Green,Blue,Alpha}",
//   "startColorVariance{...}", "finishColor{...}", "finishColorVariance{...}",
//   "sourcePositionx/y" (the node's position), "sourcePositionVariancex/y",
//   "blendFuncSource", "blendFuncDestination" (GL blend factors);
//   gravity mode: "gravityx", "gravityy", "speed", "speedVariance",
//   "radialAcceleration", "radialAccelVariance", "tangentialAcceleration",
//   "tangentialAccelVariance", "rotationIsDir";
//   radius mode: "maxRadius", "maxRadiusVariance" (start), "minRadius",
//   "minRadiusVariance" (end), "rotatePerSecond", "rotatePerSecondVariance";
//   "emissionRate" when present and above zero, otherwise maxParticles /
//   particleLifespan (a lifespan of 0 fills the pool at once);
//   the texture: "textureFileName", looked up beside the list first, then
//   through the search paths; when no such file exists, "textureImageData"
//   (base64 of a gzip- or zlib-compressed PNG, JPEG or TIFF picture), cached
//   in the texture cache. Without either the particles draw as soft white dots
//   (and a log line says so).
// Numbers that are not finite read as the key's default. A list that cannot
// be read, has no particles, or names an unknown emitter type gives null and
// a log line. maxParticles above MAX_TOTAL_PARTICLES is cut down to it, and an
// embedded picture whose text or inflated bytes pass their limits is not used.
//
// Drawing: particle colours are multiplied by the node's displayed colour and
// opacity, and by alpha when the texture is premultiplied; with a
// premultiplied texture a source factor of SRC_ALPHA is drawn as ONE, which
// gives the same picture as the list's blend on a straight texture.
//
// Main thread only. Subclasses may override the init functions (create()
// of a subclass: construct, initWithFile, autorelease).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/math/Math.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/VertexTypes.h"
#include "engine/scene/Node.h"

namespace eng {

class Texture2D;

// The particle systems' random source (xorshift64*): the same seed, the same numbers.
class ParticleRandom {
public:
    explicit ParticleRandom(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t next();
    // Evenly in [-1, 1).
    float minus1To1();

private:
    uint64_t _state = 1;
};

class ParticleSystemQuad : public Node {
public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    enum class PositionType { FREE, RELATIVE, GROUPED };

    static constexpr float DURATION_INFINITY = -1;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1;
    // The most particles one system holds, whatever its list asks for.
    static constexpr int MAX_TOTAL_PARTICLES = 10000;

    struct Particle {
        Vec2 pos;       // from where it was emitted, in the node's space
        Vec2 startPos;  // where it was emitted: world (FREE) or parent (RELATIVE) space
        Color4F color;
        Color4F deltaColor;  // per second
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;  // degrees clockwise
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;  // points per second
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        Vec2 centre;  // of its circle, from the emitter
        float angle = 0, degreesPerSecond = 0;  // radians, radians per second
        float radius = 0, deltaRadius = 0;
    };

    // Autoreleased, or null (and a log line) when the list cannot be used.
    static ParticleSystemQuad* create(const std::string& plistFile);
    // From a list already read; textures are looked up through the search paths.
    static ParticleSystemQuad* create(const ValueMap& dictionary);
    // An empty system of `count` particles (gravity mode, nothing set), for
    // effects made in code.
    static ParticleSystemQuad* createWithTotalParticles(int count);

    ParticleSystemQuad();
    ~ParticleSystemQuad() override;

    // Reads the list through the engine's file lookup.
    [[nodiscard]] virtual bool initWithFile(const std::string& plistFile);
    // `textureFolder` (ending in "/", or empty) is where a named texture is
    // looked for first.
    [[nodiscard]] virtual bool initWithDictionary(const ValueMap& dictionary, const std::string& textureFolder = "");
    [[nodiscard]] virtual bool initWithTotalParticles(int count);

    // --- running -----------------------------------------------------------
    // Starts emitting again from time 0; the particles out are dropped.
    virtual void resetSystem();
    // Stops emitting; the particles out live on.
    virtual void stopSystem();
    bool isActive() const { return _active; }
    bool isFull() const { return _particleCount >= _totalParticles; }
    int getParticleCount() const { return _particleCount; }
    const Particle* getParticles() const { return _particles.data(); }
    // Where particle i is drawn, in the node's space.
    Vec2 getParticlePositionInNode(int index) const;
    void setAutoRemoveOnFinish(bool on) { _autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    // Seconds emitted so far.
    float getElapsed() const { return static_cast<float>(_elapsed); }
    void setRandomSeed(uint64_t seed) { _random.setSeed(seed); }
    // Systems made from now on take seeds 1, 2, 3, ... again.
    static void resetRandomSeeds();

    // --- the pool and emission ---------------------------------------------
    int getTotalParticles() const { return _totalParticles; }
    // Cut to 1 .. MAX_TOTAL_PARTICLES; particles beyond the new size are dropped.
    virtual void setTotalParticles(int count);
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float perSecond) { _emissionRate = perSecond; }
    float getDuration() const { return _duration; }
    void setDuration(float seconds) { _duration = seconds; }
    Mode getEmitterMode() const { return _mode; }
    void setEmitterMode(Mode mode) { _mode = mode; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& v) { _posVar = v; }

    // --- every particle ----------------------------------------------------
    float getLife() const { return _life; }
    void setLife(float v) { _life = v; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float v) { _lifeVar = v; }
    float getAngle() const { return _angle; }
    void setAngle(float v) { _angle = v; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float v) { _angleVar = v; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float v) { _startSize = v; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float v) { _endSize = v; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& c) { _startColor = c; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& c) { _startColorVar = c; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& c) { _endColor = c; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& c) { _endColorVar = c; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float v) { _startSpin = v; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float v) { _startSpinVar = v; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float v) { _endSpin = v; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float v) { _endSpinVar = v; }

    // --- gravity mode ------------------------------------------------------
    const Vec2& getGravity() const { return _gravity; }
    void setGravity(const Vec2& g) { _gravity = g; }
    float getSpeed() const { return _speed; }
    void setSpeed(float v) { _speed = v; }
    float getSpeedVar() const { return _speedVar; }
    void setSpeedVar(float v) { _speedVar = v; }
    float getRadialAccel() const { return _radialAccel; }
    void setRadialAccel(float v) { _radialAccel = v; }
    float getRadialAccelVar() const { return _radialAccelVar; }
    void setRadialAccelVar(float v) { _radialAccelVar = v; }
    float getTangentialAccel() const { return _tangentialAccel; }
    void setTangentialAccel(float v) { _tangentialAccel = v; }
    float getTangentialAccelVar() const { return _tangentialAccelVar; }
    void setTangentialAccelVar(float v) { _tangentialAccelVar = v; }
    bool getRotationIsDir() const { return _rotationIsDir; }
    void setRotationIsDir(bool on) { _rotationIsDir = on; }

    // --- radius mode -------------------------------------------------------
    float getStartRadius() const { return _startRadius; }
    void setStartRadius(float v) { _startRadius = v; }
    float getStartRadiusVar() const { return _startRadiusVar; }
    void setStartRadiusVar(float v) { _startRadiusVar = v; }
    float getEndRadius() const { return _endRadius; }
    void setEndRadius(float v) { _endRadius = v; }
    float getEndRadiusVar() const { return _endRadiusVar; }
    void setEndRadiusVar(float v) { _endRadiusVar = v; }
    float getRotatePerSecond() const { return _rotatePerSecond; }
    void setRotatePerSecond(float v) { _rotatePerSecond = v; }
    float getRotatePerSecondVar() const { return _rotatePerSecondVar; }
    void setRotatePerSecondVar(float v) { _rotatePerSecondVar = v; }

    // --- texture and blend -------------------------------------------------
    // The whole texture (null: the soft white dot).
    virtual void setTexture(Texture2D* texture);
    // A rectangle of the texture, in its pixels, origin at the top left.
    virtual void setTextureWithRect(Texture2D* texture, const Rect& rect);
    Texture2D* getTexture() const { return _texture; }
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    // The blend the list (or caller) asked for; see above for how it is drawn.
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    // The blend drawn with.
    BlendFunc getDrawnBlendFunc() const;
    void setOpacityModifyRGB(bool modify) override { _opacityModifyRGB = modify; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // --- node --------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // The quads of the last draw (one per live particle), in the node's space.
    const std::vector<V3F_C4B_T2F_Quad>& getQuads() const { return _quads; }

protected:
    // Emits one particle (the pool has room).
    virtual void addParticle();
    virtual void initParticle(Particle& p);
    // Ages and moves the particles; drops those whose life is over.
    void updateParticles(float dt);
    void fillQuads();

    std::vector<Particle> _particles;  // the pool; the first _particleCount live
    int _particleCount = 0;
    int _totalParticles = 0;
    bool _active = true;
    bool _autoRemoveOnFinish = false;
    double _elapsed = 0;
    double _emitCounter = 0;  // particles owed
    ParticleRandom _random;

    float _emissionRate = 0;
    float _duration = DURATION_INFINITY;
    Mode _mode = Mode::GRAVITY;
    PositionType _positionType = PositionType::FREE;
    Vec2 _posVar;

    float _life = 0, _lifeVar = 0;
    float _angle = 0, _angleVar = 0;
    float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
    Color4F _startColor, _startColorVar{0, 0, 0, 0}, _endColor, _endColorVar{0, 0, 0, 0};
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;

    Vec2 _gravity;
    float _speed = 0, _speedVar = 0;
    float _radialAccel = 0, _radialAccelVar = 0, _tangentialAccel = 0, _tangentialAccelVar = 0;
    bool _rotationIsDir = false;

    float _startRadius = 0, _startRadiusVar = 0, _endRadius = 0, _endRadiusVar = 0;
    float _rotatePerSecond = 0, _rotatePerSecondVar = 0;

    Texture2D* _texture = nullptr;  // retained
    Tex2F _uv0{0, 0}, _uv1{1, 1};   // texture corners: top left, bottom right
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = true;

    std::vector<V3F_C4B_T2F_Quad> _quads;
    QuadCommand _quadCommand;

private:
    bool loadTexture(const ValueMap& dictionary, const std::string& textureFolder);
};

} // namespace eng
