/*
 * Simulates a particle emitter and turns its live particles into textured quads. Setup reads a
 * dictionary into the emitter's fields and picks a texture; after that update() emits, ages and
 * moves particles, and draw() rebuilds the quads from them. Live particles occupy the front of
 * _particles, from index 0 to _particleCount - 1: emission appends there, and a death moves the
 * last live particle into the gap, so an index does not identify a particle over time. Random
 * variation comes from a generator owned by each system.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/base/Log.h"
#include "engine/data/Codec.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {
namespace {

constexpr const char* kTag = "Particle";
constexpr const char* kDotTextureKey = "/eng/particle-dot";
// Embedded pictures: the base64 text and the inflated bytes a list may bring.
constexpr size_t kMaxEmbeddedText = 8u << 20;
constexpr size_t kMaxEmbeddedBytes = 16u << 20;

// Each constructed system takes the next number, so systems created in the same order after
// resetRandomSeeds() get the same seeds.
uint64_t g_nextSeed = 1;

// A number of the list; absent, a container or not finite: the default.
float number(const ValueMap& d, const char* key, float def = 0) {
    auto it = d.find(key);
    if (it == d.end()) return def;
    const Value& v = it->second;
    switch (v.getType()) {
        case Value::Type::NONE:
        case Value::Type::VECTOR:
        case Value::Type::MAP:
        case Value::Type::INT_KEY_MAP: return def;
        default: break;
    }
    double x = v.asDouble();
    // Converting a double beyond float's range is undefined, so a value such as 1e300 gives the
    // default instead.
    if (!std::isfinite(x) || std::fabs(x) > FLT_MAX) return def;
    return static_cast<float>(x);
}

// A missing component reads as 0, so a colour absent from the list is transparent black.
Color4F colour(const ValueMap& d, const char* prefix) {
    std::string p = prefix;
    return Color4F(number(d, (p + "Red").c_str()), number(d, (p + "Green").c_str()), number(d, (p + "Blue").c_str()),
                   number(d, (p + "Alpha").c_str()));
}

// A value of another type counts as absent.
std::string text(const ValueMap& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end() || it->second.getType() != Value::Type::STRING) return {};
    return it->second.asString();
}

bool isBlendFactor(float f) {
    // Out of int's range the conversion below would be undefined.
    if (!(f >= 0 && f <= float(0xFFFF))) return false;
    switch (static_cast<int>(f)) {
        case blend::ZERO:
        case blend::ONE:
        case blend::SRC_COLOR:
        case blend::ONE_MINUS_SRC_COLOR:
        case blend::SRC_ALPHA:
        case blend::ONE_MINUS_SRC_ALPHA:
        case blend::DST_ALPHA:
        case blend::ONE_MINUS_DST_ALPHA:
        case blend::DST_COLOR:
        case blend::ONE_MINUS_DST_COLOR:
        case 0x0308:  // SRC_ALPHA_SATURATE
            // The switch saw the truncated value, so 770.5 matches the case for 770; this test
            // refuses it for not being whole.
            return f == std::floor(f);
        default: return false;
    }
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Adding 0.5 rounds to the nearest byte: 0.5 becomes 128, not 127.
uint8_t toByte(float v) { return static_cast<uint8_t>(clamp01(v) * 255.f + 0.5f); }

// The picture drawn when a list names none that can be loaded: a soft white dot.
Texture2D* dotTexture() {
    // The dot is cached under a fixed key, so systems share one texture while the cache holds it.
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* t = cache->getTextureForKey(kDotTextureKey)) return t;
    constexpr int n = 32;
    std::vector<unsigned char> px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixel centres are mapped to -1..1 around the middle: x = 0 gives -0.96875 and x = 31
            // gives 0.96875.
            float dx = (x + 0.5f - n / 2.f) / (n / 2.f), dy = (y + 0.5f - n / 2.f) / (n / 2.f);
            // Falls from 1 at the centre to 0 at the circle's edge; the corners outside the circle
            // are clamped to 0 and stay transparent.
            float t = clamp01(1.f - std::sqrt(dx * dx + dy * dy));
            // The smoothstep curve softens both the centre and the rim; t = 0.5 gives alpha 128.
            auto a = static_cast<unsigned char>(t * t * (3 - 2 * t) * 255.f + 0.5f);
            unsigned char* p = &px[static_cast<size_t>(y * n + x) * 4];
            p[0] = p[1] = p[2] = p[3] = a;  // premultiplied white
        }
    Image* img = new Image();
    Texture2D* t = img->initWithRawData(px.data(), px.size(), n, n, 8, true) ? cache->addImage(img, kDotTextureKey)
                                                                             : nullptr;
    // Drops only the reference made by new. The returned texture is not retained for the caller;
    // setTextureWithRect() takes its own reference.
    img->release();
    return t;
}

// The bytes of an embedded picture: base64, then inflated when compressed.
bool embeddedPicture(const std::string& base64, std::vector<uint8_t>& out) {
    // Checked before decoding, so that an oversized text costs no further memory.
    if (base64.size() > kMaxEmbeddedText) {
        logPrint(LOG_WARN, kTag, "embedded texture of %zu characters is too large", base64.size());
        return false;
    }
    std::string raw = base64Decode(base64);
    if (raw.empty()) return false;
    // Inflating is tried first. Data that does not inflate may still be a plain picture, which is
    // recognised by its signature below and then replaces whatever is in out.
    if (inflateBytes(raw, out, kMaxEmbeddedBytes)) return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    if (Image::isPng(bytes, raw.size()) || Image::isJpg(bytes, raw.size()) || Image::isTiff(bytes, raw.size())) {
        out.assign(bytes, bytes + raw.size());
        return true;
    }
    logPrint(LOG_WARN, kTag, "embedded texture is neither compressed nor a picture (or inflates past %zu bytes)",
             kMaxEmbeddedBytes);
    return false;
}

} // namespace

// --- random source -------------------------------------------------------------

void ParticleRandom::setSeed(uint64_t seed) {
    // Spread small seeds over the state (splitmix64); the state is never 0.
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // From a state of 0 the shifts in next() would produce 0 for ever, so a fixed non-zero value
    // stands in.
    _state = z ? z : 0x2545F4914F6CDD1Dull;
}

// An xorshift64* step. The multiplication shapes only the returned value; the stored state stays
// unmultiplied.
uint64_t ParticleRandom::next() {
    _state ^= _state >> 12;
    _state ^= _state << 25;
    _state ^= _state >> 27;
    return _state * 0x2545F4914F6CDD1Dull;
}

// The top 24 bits map 0 to -1 and 8388608 to 0; the largest value, 16777215, lands just below 1,
// so 1 itself is not returned.
float ParticleRandom::minus1To1() {
    // 24 bits: every value is exact in a float.
    return static_cast<float>(next() >> 40) * (2.0f / 16777216.0f) - 1.0f;
}

// --- creation --------------------------------------------------------------------

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    return createInitialisedBy<ParticleSystemQuad>([&](ParticleSystemQuad* p) { return p->initWithFile(plistFile); });
}

// There is no list folder here, so a texture file name is looked up only through FileUtils as it
// stands.
ParticleSystemQuad* ParticleSystemQuad::create(const ValueMap& dictionary) {
    return createInitialisedBy<ParticleSystemQuad>(
        [&](ParticleSystemQuad* p) { return p->initWithDictionary(dictionary, ""); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int count) {
    return createInitialisedBy<ParticleSystemQuad>([&](ParticleSystemQuad* p) { return p->initWithTotalParticles(count); });
}

ParticleSystemQuad::ParticleSystemQuad() : _random(g_nextSeed++) {}

// Gives back the reference taken in setTextureWithRect().
ParticleSystemQuad::~ParticleSystemQuad() {
    if (_texture) _texture->release();
}

// Affects only systems constructed afterwards; existing ones keep their state.
void ParticleSystemQuad::resetRandomSeeds() { g_nextSeed = 1; }

bool ParticleSystemQuad::initWithFile(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = plistFile.empty() ? std::string() : files->fullPathForFilename(plistFile);
    if (full.empty()) {
        logPrint(LOG_WARN, kTag, "particle list %s not found", plistFile.c_str());
        return false;
    }
    ValueMap dict = files->getValueMapFromFile(full);
    if (dict.empty()) {
        logPrint(LOG_WARN, kTag, "%s is not a particle list", full.c_str());
        return false;
    }
    const size_t slash = full.find_last_of('/');
    // The slash is kept, so "fx/fire.plist" gives "fx/" and a texture name can be appended
    // directly.
    const std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    if (!initWithDictionary(dict, folder)) {
        logPrint(LOG_WARN, kTag, "%s: particle list not used", full.c_str());
        return false;
    }
    return true;
}

bool ParticleSystemQuad::initWithTotalParticles(int count) {
    if (!Node::init()) return false;
    if (count <= 0) {
        logPrint(LOG_WARN, kTag, "a particle system of %d particles", count);
        return false;
    }
    _particleCount = 0;
    // setTotalParticles() returns early when the count is unchanged. Zeroing the total first makes
    // it size the array even on a repeated init.
    _totalParticles = 0;
    setTotalParticles(count);
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _mode = Mode::GRAVITY;
    _duration = DURATION_INFINITY;
    // A null texture selects the dot, so the system can draw before any picture is loaded.
    setTexture(nullptr);
    return true;
}

// The particle count and emitter type are checked before initWithTotalParticles(), so a list
// refused for either leaves the system as it was. The initialisation has to precede the field
// reads, because it resets the mode, duration and blend function that they then replace.
bool ParticleSystemQuad::initWithDictionary(const ValueMap& d, const std::string& textureFolder) {
    const float maxParticles = number(d, "maxParticles");
    // Values below 1 are refused because the conversion to int would leave no particles; a missing
    // key reads as 0 and fails too.
    if (!(maxParticles >= 1)) {
        logPrint(LOG_WARN, kTag, "particle list without particles (maxParticles %g)", double(maxParticles));
        return false;
    }
    const float type = number(d, "emitterType");
    if (type != 0 && type != 1) {
        logPrint(LOG_WARN, kTag, "unknown emitter type %g", double(type));
        return false;
    }
    // Limited while still a float, since converting a number too large for int is undefined.
    const int total = maxParticles > float(MAX_TOTAL_PARTICLES) ? MAX_TOTAL_PARTICLES : static_cast<int>(maxParticles);
    if (!initWithTotalParticles(total)) return false;

    _mode = type == 1 ? Mode::RADIUS : Mode::GRAVITY;
    _angle = number(d, "angle");
    _angleVar = number(d, "angleVariance");
    // Any negative duration runs without end, because update() treats only values from 0 up as
    // timed.
    _duration = number(d, "duration", DURATION_INFINITY);
    const float src = number(d, "blendFuncSource", float(blend::ONE));
    const float dst = number(d, "blendFuncDestination", float(blend::ONE_MINUS_SRC_ALPHA));
    // Both factors must be valid; otherwise the pair set by initWithTotalParticles() stays, and
    // one good factor is not mixed with a default.
    if (isBlendFactor(src) && isBlendFactor(dst)) {
        _blendFunc = BlendFunc{static_cast<uint32_t>(src), static_cast<uint32_t>(dst)};
    } else {
        logPrint(LOG_WARN, kTag, "blend factors %g, %g are not GL blend factors; the default is used", double(src),
                 double(dst));
    }
    _startColor = colour(d, "startColor");
    _startColorVar = colour(d, "startColorVariance");
    _endColor = colour(d, "finishColor");
    _endColorVar = colour(d, "finishColorVariance");
    setPosition(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
    _posVar = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));
    // Pairs a list key with the float member it fills, so the loops below can assign through a
    // member pointer.
    struct Key {
        const char* name;
        float ParticleSystemQuad::*member;
    };
    static const Key common[] = {
        {"startParticleSize", &ParticleSystemQuad::_startSize},
        {"startParticleSizeVariance", &ParticleSystemQuad::_startSizeVar},
        {"finishParticleSize", &ParticleSystemQuad::_endSize},
        {"finishParticleSizeVariance", &ParticleSystemQuad::_endSizeVar},
        {"rotationStart", &ParticleSystemQuad::_startSpin},
        {"rotationStartVariance", &ParticleSystemQuad::_startSpinVar},
        {"rotationEnd", &ParticleSystemQuad::_endSpin},
        {"rotationEndVariance", &ParticleSystemQuad::_endSpinVar},
        {"particleLifespan", &ParticleSystemQuad::_life},
        {"particleLifespanVariance", &ParticleSystemQuad::_lifeVar},
    };
    static const Key gravity[] = {
        {"speed", &ParticleSystemQuad::_speed},
        {"speedVariance", &ParticleSystemQuad::_speedVar},
        {"radialAcceleration", &ParticleSystemQuad::_radialAccel},
        {"radialAccelVariance", &ParticleSystemQuad::_radialAccelVar},
        {"tangentialAcceleration", &ParticleSystemQuad::_tangentialAccel},
        {"tangentialAccelVariance", &ParticleSystemQuad::_tangentialAccelVar},
    };
    static const Key radius[] = {
        {"maxRadius", &ParticleSystemQuad::_startRadius},
        {"maxRadiusVariance", &ParticleSystemQuad::_startRadiusVar},
        {"minRadius", &ParticleSystemQuad::_endRadius},
        {"minRadiusVariance", &ParticleSystemQuad::_endRadiusVar},
        {"rotatePerSecond", &ParticleSystemQuad::_rotatePerSecond},
        {"rotatePerSecondVariance", &ParticleSystemQuad::_rotatePerSecondVar},
    };
    // A missing key writes 0 rather than keeping an earlier value.
    for (const Key& k : common) this->*k.member = number(d, k.name);
    // Only the keys of the chosen mode are read; the members of the other mode are left alone.
    if (_mode == Mode::GRAVITY) {
        for (const Key& k : gravity) this->*k.member = number(d, k.name);
        _gravity = Vec2(number(d, "gravityx"), number(d, "gravityy"));
        auto it = d.find("rotationIsDir");
        _rotationIsDir = it != d.end() && it->second.asBool();
    } else {
        for (const Key& k : radius) this->*k.member = number(d, k.name);
    }

    const float rate = number(d, "emissionRate");
    if (rate > 0) {
        _emissionRate = rate;
    } else {
        // Without a rate, one is chosen that replaces particles as fast as they expire: 100
        // particles living 2 seconds give 50 per second. A life of 0 gives an infinite rate, which
        // update() caps at the particle total.
        _emissionRate = _life > 0 ? float(_totalParticles) / _life : INFINITY;
    }
    // The result is ignored on purpose: a list without a usable picture still works and draws
    // dots.
    loadTexture(d, textureFolder);
    return true;
}

// Tries the named file first, then the embedded picture, then the dot. It returns true only when
// the list's own picture is in use. The embedded data is also tried when the file exists but does
// not load.
bool ParticleSystemQuad::loadTexture(const ValueMap& d, const std::string& folder) {
    const std::string name = text(d, "textureFileName");
    TextureCache* cache = TextureCache::getInstance();
    FileUtils* files = FileUtils::getInstance();
    if (!name.empty()) {
        std::string path;
        // A file beside the list wins over one of the same name found through FileUtils. Absolute
        // names are not prefixed.
        if (!folder.empty() && !files->isAbsolutePath(name) && files->isFileExist(folder + name)) {
            path = folder + name;
        } else if (files->isFileExist(name)) {
            path = name;
        }
        if (!path.empty()) {
            if (Texture2D* t = cache->addImage(path)) {
                setTexture(t);
                return true;
            }
        }
    }
    const std::string data = text(d, "textureImageData");
    if (!data.empty()) {
        char hash[32];
        // The key includes a hash of the encoded text, so lists that reuse a file name for
        // different pictures get separate entries, while a repeated picture skips decoding.
        std::snprintf(hash, sizeof(hash), "#%016zx", std::hash<std::string>()(data));
        const std::string key = "/eng/particle/" + name + hash;
        if (Texture2D* t = cache->getTextureForKey(key)) {
            setTexture(t);
            return true;
        }
        std::vector<uint8_t> bytes;
        if (embeddedPicture(data, bytes)) {
            Image* img = new Image();
            Texture2D* t = img->initWithImageData(bytes.data(), bytes.size()) ? cache->addImage(img, key) : nullptr;
            img->release();
            if (t) {
                setTexture(t);
                return true;
            }
        }
        logPrint(LOG_WARN, kTag, "the embedded texture %s cannot be read", name.c_str());
    } else if (!name.empty()) {
        logPrint(LOG_WARN, kTag, "texture %s not found; the particles draw as dots", name.c_str());
    } else {
        logPrint(LOG_INFO, kTag, "particle list names no texture; the particles draw as dots");
    }
    setTexture(nullptr);
    return false;
}

// --- running ---------------------------------------------------------------------

void ParticleSystemQuad::setTotalParticles(int count) {
    count = std::clamp(count, 1, MAX_TOTAL_PARTICLES);
    if (count == _totalParticles) return;
    _particles.resize(static_cast<size_t>(count));
    _particles.shrink_to_fit();
    _totalParticles = count;
    _particleCount = std::min(_particleCount, count);
}

// Drops the live particles by resetting the count; their slots are overwritten when addParticle()
// reuses them.
void ParticleSystemQuad::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    _particleCount = 0;
}

// Ends emission only; live particles go on until their time runs out. A timed system is marked as
// having reached its duration, an endless one keeps its elapsed time.
void ParticleSystemQuad::stopSystem() {
    _active = false;
    _elapsed = _duration < 0 ? _elapsed : _duration;
    _emitCounter = 0;
}

void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystemQuad::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystemQuad::update(float dt) {
    // Zero, negative, infinite and NaN steps all become 0: nothing is emitted or moved, but the
    // finish checks below still run.
    if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
    if (_active) {
        const bool timed = _duration >= 0;
        double emitDt = dt;
        // Emission stops exactly at the duration. With 1 second in total, 0.9 elapsed and a step
        // of 0.5, only 0.1 seconds' worth is emitted.
        if (timed) emitDt = std::min<double>(dt, std::max<double>(0, double(_duration) - _elapsed));
        _elapsed += dt;
        // Requiring emitDt above 0 also keeps an infinite rate from being multiplied by 0, which
        // would make the counter NaN. While the system is full the counter does not grow, so no
        // burst builds up.
        if (_emissionRate > 0 && emitDt > 0 && _particleCount < _totalParticles) {
            // Fractions carry over: at 50 per second and steps of 0.016 the counter reaches 0.8
            // and emits nothing, then 1.6, which emits one and leaves 0.6. The cap limits a long
            // step to one full set.
            _emitCounter = std::min(_emitCounter + emitDt * double(_emissionRate), double(_totalParticles));
            while (_particleCount < _totalParticles && _emitCounter >= 1) {
                addParticle();
                _emitCounter -= 1;
            }
        }
        if (timed && _elapsed >= _duration) stopSystem();
    }
    // Runs after emission, so new particles are aged and moved by this step too.
    updateParticles(dt);
    // Waits for the last particle to expire, so the effect is not cut off when emission ends.
    if (!_active && _particleCount == 0 && _autoRemoveOnFinish) {
        unscheduleUpdate();
        // Last: removal may release this system.
        if (_parent) _parent->removeChild(this, true);
    }
}

void ParticleSystemQuad::addParticle() {
    if (_particleCount >= _totalParticles) return;
    Particle& p = _particles[static_cast<size_t>(_particleCount)];
    // The slot may hold an expired particle. Clearing it resets the fields that initParticle()
    // does not set for the current mode.
    p = Particle{};
    initParticle(p);
    ++_particleCount;
}

// Draws the particle's starting values, each as base plus variance times a random number in -1..1,
// and turns end values into rates per second. Growing from 10 to 30 over 2 seconds gives a
// deltaSize of 10.
void ParticleSystemQuad::initParticle(Particle& p) {
    ParticleRandom& r = _random;
    p.timeToLive = std::max(0.f, _life + _lifeVar * r.minus1To1());
    // A particle with no lifetime gets rates of 0 instead of a division by zero.
    const float inv = p.timeToLive > 0 ? 1.f / p.timeToLive : 0.f;
    const Vec2 offset(_posVar.x * r.minus1To1(), _posVar.y * r.minus1To1());
    // Records the emission point in the space the particle stays attached to: the world for FREE,
    // the parent for RELATIVE. Drawing converts it back with the node's transform of that moment,
    // so a moving node leaves such particles behind. GROUPED particles move with the node.
    switch (_positionType) {
        case PositionType::FREE: p.startPos = getNodeToWorldAffineTransform().apply(Vec2::ZERO); break;
        case PositionType::RELATIVE: p.startPos = getNodeToParentAffineTransform().apply(Vec2::ZERO); break;
        case PositionType::GROUPED: p.startPos = Vec2::ZERO; break;
    }

    Color4F start(clamp01(_startColor.r + _startColorVar.r * r.minus1To1()),
                  clamp01(_startColor.g + _startColorVar.g * r.minus1To1()),
                  clamp01(_startColor.b + _startColorVar.b * r.minus1To1()),
                  clamp01(_startColor.a + _startColorVar.a * r.minus1To1()));
    Color4F end(clamp01(_endColor.r + _endColorVar.r * r.minus1To1()), clamp01(_endColor.g + _endColorVar.g * r.minus1To1()),
                clamp01(_endColor.b + _endColorVar.b * r.minus1To1()), clamp01(_endColor.a + _endColorVar.a * r.minus1To1()));
    p.color = start;
    p.deltaColor = Color4F((end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                           (end.a - start.a) * inv);

    p.size = std::max(0.f, _startSize + _startSizeVar * r.minus1To1());
    // The marker value means that the size stays constant; it must not be interpolated towards as
    // if it were a size.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0;
    } else {
        const float endSize = std::max(0.f, _endSize + _endSizeVar * r.minus1To1());
        p.deltaSize = (endSize - p.size) * inv;
    }
    const float startSpin = _startSpin + _startSpinVar * r.minus1To1();
    const float endSpin = _endSpin + _endSpinVar * r.minus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;

    const float angle = degToRad(_angle + _angleVar * r.minus1To1());
    if (_mode == Mode::GRAVITY) {
        const float speed = _speed + _speedVar * r.minus1To1();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = _radialAccel + _radialAccelVar * r.minus1To1();
        p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * r.minus1To1();
        p.pos = offset;
        // Negated because atan2 measures counterclockwise while the quads turn clockwise: moving
        // straight up gives -90, which points the picture's right side up.
        if (_rotationIsDir) p.rotation = -radToDeg(std::atan2(p.dir.y, p.dir.x));
    } else {
        p.radius = std::max(0.f, _startRadius + _startRadiusVar * r.minus1To1());
        if (_endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
            p.deltaRadius = 0;
        } else {
            const float endRadius = std::max(0.f, _endRadius + _endRadiusVar * r.minus1To1());
            p.deltaRadius = (endRadius - p.radius) * inv;
        }
        p.angle = angle;
        // Stored in radians per second, whatever the field name says, because updateParticles()
        // adds it straight to p.angle, which is in radians.
        p.degreesPerSecond = degToRad(_rotatePerSecond + _rotatePerSecondVar * r.minus1To1());
        p.centre = offset;
        p.pos = offset + Vec2(std::cos(angle), std::sin(angle)) * p.radius;
    }
}

// Advances the live particles by one step. The index moves on only for survivors: after a death,
// slot i holds the former last particle, which has not been stepped yet and is handled on the next
// turn.
void ParticleSystemQuad::updateParticles(float dt) {
    if (dt <= 0) return;
    const bool gravity = _mode == Mode::GRAVITY;
    for (int i = 0; i < _particleCount;) {
        Particle& p = _particles[static_cast<size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Its place goes to the last live particle.
            if (i != _particleCount - 1) p = _particles[static_cast<size_t>(_particleCount - 1)];
            --_particleCount;
            continue;
        }
        if (gravity) {
            const Vec2 radial = p.pos.getNormalized();
            // The tangential direction is the radial one turned 90 degrees counterclockwise, so
            // (1, 0) becomes (0, 1).
            const Vec2 accel = radial * p.radialAccel + Vec2(-radial.y, radial.x) * p.tangentialAccel + _gravity;
            // The velocity is updated first and the position then uses the new velocity; swapping
            // the two lines would change the paths.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = p.centre + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        }
        // The colour may drift slightly outside 0..1 through rounding; fillQuads() clamps it.
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // A negative size would turn the quad inside out, so it stops at 0.
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        // The direction replaces the spin here, so deltaRotation has no effect in this case.
        if (gravity && _rotationIsDir) {
            p.rotation = -radToDeg(std::atan2(p.dir.y, p.dir.x));
        } else {
            p.rotation += p.deltaRotation * dt;
        }
        ++i;
    }
}

// --- drawing ---------------------------------------------------------------------

Vec2 ParticleSystemQuad::getParticlePositionInNode(int index) const {
    // An index outside the live range gives the node's origin rather than a stale slot.
    if (index < 0 || index >= _particleCount) return Vec2::ZERO;
    const Particle& p = _particles[static_cast<size_t>(index)];
    switch (_positionType) {
        // If the node has moved from x = 0 to x = 100 since emission, unrotated and unscaled in
        // the world, the start point becomes -100 in its space and the particle stays at its old
        // place on screen.
        case PositionType::FREE: return p.pos + getWorldToNodeAffineTransform().apply(p.startPos);
        case PositionType::RELATIVE: return p.pos + getParentToNodeAffineTransform().apply(p.startPos);
        case PositionType::GROUPED: break;
    }
    return p.pos;
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (!texture) texture = dotTexture();
    const Rect whole = texture ? Rect(Vec2::ZERO, Size(float(texture->getPixelsWide()), float(texture->getPixelsHigh())))
                               : Rect();
    setTextureWithRect(texture, whole);
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    if (!texture) texture = dotTexture();
    // References change only when the texture does; setting the same one again just updates the
    // rectangle.
    if (texture != _texture) {
        if (texture) texture->retain();
        if (_texture) _texture->release();
        _texture = texture;
    }
    // Also true when there is no texture at all. fillQuads() reads this flag to decide whether to
    // multiply the colour by alpha.
    _opacityModifyRGB = !_texture || _texture->hasPremultipliedAlpha();
    // A missing or empty texture divides by 1 instead of 0.
    const float w = _texture && _texture->getPixelsWide() > 0 ? float(_texture->getPixelsWide()) : 1.f;
    const float h = _texture && _texture->getPixelsHigh() > 0 ? float(_texture->getPixelsHigh()) : 1.f;
    // Converts pixels to texture coordinates: a rectangle from x = 32, 32 wide, in a 64-pixel
    // texture gives u from 0.5 to 1.
    _uv0 = Tex2F(rect.origin.x / w, rect.origin.y / h);
    _uv1 = Tex2F((rect.origin.x + rect.size.width) / w, (rect.origin.y + rect.size.height) / h);
}

BlendFunc ParticleSystemQuad::getDrawnBlendFunc() const {
    BlendFunc b = _blendFunc;
    // Premultiplied colours already contain their alpha, and SRC_ALPHA would apply it a second
    // time and darken the edges. Only the returned copy changes; _blendFunc keeps what was set.
    if (_opacityModifyRGB && _texture && _texture->hasPremultipliedAlpha() && b.src == blend::SRC_ALPHA) b.src = blend::ONE;
    return b;
}

// Rebuilds one quad per live particle in the node's space, combining the particle's colour with
// the node's displayed colour and opacity.
void ParticleSystemQuad::fillQuads() {
    _quads.resize(static_cast<size_t>(_particleCount));
    // Emission points into the node's space, for the position type.
    const bool grouped = _positionType == PositionType::GROUPED;
    // Fetched once for the whole pass, since it is the same for every particle.
    const AffineTransform toNode = _positionType == PositionType::FREE       ? getWorldToNodeAffineTransform()
                                   : _positionType == PositionType::RELATIVE ? getParentToNodeAffineTransform()
                                                                             : AffineTransform::IDENTITY;
    const float nodeR = _displayedColor.r / 255.f, nodeG = _displayedColor.g / 255.f;
    const float nodeB = _displayedColor.b / 255.f, nodeA = _displayedOpacity / 255.f;
    // The smaller v goes to the upper corners, so the start of the rectangle is drawn at the top.
    const Tex2F tl(_uv0.u, _uv0.v), bl(_uv0.u, _uv1.v), tr(_uv1.u, _uv0.v), br(_uv1.u, _uv1.v);
    for (int i = 0; i < _particleCount; ++i) {
        const Particle& p = _particles[static_cast<size_t>(i)];
        const Vec2 c = grouped ? p.pos : p.pos + toNode.apply(p.startPos);
        float a = clamp01(p.color.a) * nodeA;
        float r = clamp01(p.color.r) * nodeR, g = clamp01(p.color.g) * nodeG, b = clamp01(p.color.b) * nodeB;
        // Here a already includes the node's opacity, so fading the node darkens the premultiplied
        // colour along with the alpha.
        if (_opacityModifyRGB) {
            r *= a;
            g *= a;
            b *= a;
        }
        const Color4B col(toByte(r), toByte(g), toByte(b), toByte(a));
        const float half = p.size * 0.5f;
        V3F_C4B_T2F_Quad& q = _quads[static_cast<size_t>(i)];
        // Gives the same corners as the general case, where cs would be half and sn 0, without the
        // trigonometry.
        if (p.rotation == 0) {
            q.tl.vertices = Vec3(c.x - half, c.y + half, 0);
            q.bl.vertices = Vec3(c.x - half, c.y - half, 0);
            q.tr.vertices = Vec3(c.x + half, c.y + half, 0);
            q.br.vertices = Vec3(c.x + half, c.y - half, 0);
        } else {
            // Clockwise by `rotation` degrees.
            const float rad = -degToRad(p.rotation);
            // The half size is folded into both factors, so each corner needs only sums: the upper
            // left, (-1, 1), becomes (-cs - sn, -sn + cs).
            const float cs = std::cos(rad) * half, sn = std::sin(rad) * half;
            // Corner (x, y) * half turned: (x cs - y sn, x sn + y cs).
            q.tl.vertices = Vec3(c.x - cs - sn, c.y - sn + cs, 0);
            q.bl.vertices = Vec3(c.x - cs + sn, c.y - sn - cs, 0);
            q.tr.vertices = Vec3(c.x + cs - sn, c.y + sn + cs, 0);
            q.br.vertices = Vec3(c.x + cs + sn, c.y + sn - cs, 0);
        }
        q.tl.colors = q.bl.colors = q.tr.colors = q.br.colors = col;
        q.tl.texCoords = tl;
        q.bl.texCoords = bl;
        q.tr.texCoords = tr;
        q.br.texCoords = br;
    }
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The texture can be null when even the dot could not be created; such a system still runs but
    // draws nothing.
    if (!renderer || _particleCount == 0 || !_texture) return;
    // Must come before the command is set up, because resizing _quads can move its storage and
    // change the pointer passed below.
    fillQuads();
    _quadCommand.init(_globalZOrder, _texture, _glProgramState, getDrawnBlendFunc(), _quads.data(), _quads.size(),
                      transform, flags);
    renderer->addCommand(&_quadCommand);
}

} // namespace eng
