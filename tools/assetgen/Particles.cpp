// Particle lists (property lists of the engine's quad particle system) and
// their textures:
//   { "textures": [ { "path": "particles/heart.png", DESCRIPTION (Draw.h) } ],
//     "effects": [ { "path": "particles/heartrise.plist", "texture": "heart.png",
//                    "duration": s (finite: every effect of the pack ends), "particles": n,
//                    "life": s, "lifeVar": s, "rate": per second (default particles / life),
//                    "angle": deg, "angleVar": deg, "speed", "speedVar",
//                    "gravity": [x, y], "radial", "tangential",
//                    "size": [start, end], "sizeVar": [start, end],
//                    "spin": [start, end], "spinVar": [start, end],
//                    "colour": ["#start", "#end"], "colourVar": ["#start", "#end"],
//                    "area": [x, y] (the emitter's half extent),
//                    "blend": "alpha" | "add" } ] }
// The texture is named relative to the list's folder. Colours carry alpha.
#include <cmath>
#include <map>
#include <sstream>

#include "Draw.h"
#include "Family.h"

namespace assetgen {
namespace {

// GL blend factors.
constexpr int kOne = 1;
constexpr int kSrcAlpha = 0x0302;
constexpr int kOneMinusSrcAlpha = 0x0303;

// Keeps six significant digits: 128 / 255 becomes 0.501961, and whole numbers such as 2000 stay
// without a decimal point.
std::string real(double v) {
    std::ostringstream s;
    s.precision(6);
    s << v;
    return s.str();
}

// Checks the description, collects the numbers in a sorted map, then prints the map as XML. The
// early returns come before addText, so an effect they refuse leaves nothing in the pack.
bool makeEffect(const DataFile& file, const JsonValue& e, Pack& pack) {
    const std::string path = file.str(e, "path");
    const std::string texture = file.str(e, "texture");
    const double duration = file.num(e, "duration", 0.5);
    const int particles = file.integer(e, "particles", 30);
    // Written as !(duration > 0) so that a NaN is refused along with zero and negative values.
    if (path.empty() || !(duration > 0) || duration > 60 || particles < 1 || particles > 2000) {
        file.error("effect %s needs a path, a duration of up to 60 s and 1 to 2000 particles", path.c_str());
        return false;
    }
    // Keeps the slash: particles/heartrise.plist gives particles/. For a path without a slash,
    // npos + 1 wraps to 0 and the folder is empty, which fits a file at the top of the pack.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    // Looks only at what is in the pack at this moment, so a texture has to be added before the
    // effects that name it.
    if (!texture.empty() && !pack.has(folder + texture)) {
        file.error("effect %s: texture %s is made by no data file", path.c_str(), (folder + texture).c_str());
        return false;
    }
    std::map<std::string, std::string> reals;  // sorted keys: the same bytes every run
    auto put = [&](const std::string& key, double v) { reals[key] = real(v); };
    const double life = file.num(e, "life", 1.0);
    put("duration", duration);
    put("maxParticles", particles);
    put("emitterType", 0);
    put("particleLifespan", life);
    put("particleLifespanVariance", file.num(e, "lifeVar", 0));
    // By default one lifetime brings forth as many particles as the maximum: 30 particles living
    // 0.5 s give 60 per second. A life of 0 would divide by zero, so the count itself is the rate
    // then.
    put("emissionRate", file.num(e, "rate", life > 0 ? particles / life : particles));
    put("angle", file.num(e, "angle", 90));
    put("angleVariance", file.num(e, "angleVar", 180));
    put("speed", file.num(e, "speed", 100));
    put("speedVariance", file.num(e, "speedVar", 30));
    const std::vector<double> gravity = file.numbers(e, "gravity", {0, 0});
    const std::vector<double> area = file.numbers(e, "area", {0, 0});
    const std::vector<double> size = file.numbers(e, "size", {32, 8});
    const std::vector<double> sizeVar = file.numbers(e, "sizeVar", {8, 4});
    const std::vector<double> spin = file.numbers(e, "spin", {0, 0});
    const std::vector<double> spinVar = file.numbers(e, "spinVar", {0, 0});
    // Must come before the puts below, which read [0] and [1] unchecked.
    if (gravity.size() != 2 || area.size() != 2 || size.size() != 2 || sizeVar.size() != 2 || spin.size() != 2 ||
        spinVar.size() != 2) {
        file.error("effect %s: gravity, area, size, spin and their variances are pairs", path.c_str());
        return false;
    }
    put("gravityx", gravity[0]);
    put("gravityy", gravity[1]);
    put("radialAcceleration", file.num(e, "radial", 0));
    put("radialAccelVariance", 0);
    put("tangentialAcceleration", file.num(e, "tangential", 0));
    put("tangentialAccelVariance", 0);
    put("sourcePositionx", 0);
    put("sourcePositiony", 0);
    // The source is fixed at 0, 0 and area is the variance around it, which makes it a half
    // extent: 40 reaches from -40 to 40.
    put("sourcePositionVariancex", area[0]);
    put("sourcePositionVariancey", area[1]);
    put("startParticleSize", size[0]);
    put("finishParticleSize", size[1]);
    put("startParticleSizeVariance", sizeVar[0]);
    put("finishParticleSizeVariance", sizeVar[1]);
    put("rotationStart", spin[0]);
    put("rotationEnd", spin[1]);
    put("rotationStartVariance", spinVar[0]);
    put("rotationEndVariance", spinVar[1]);
    const std::vector<std::string> colours = file.strings(e, "colour");
    const std::vector<std::string> colourVars = file.strings(e, "colourVar");
    const char* const names[2][2] = {{"startColor", "finishColor"}, {"startColorVariance", "finishColorVariance"}};
    for (int kind = 0; kind < 2; ++kind) {
        const std::vector<std::string>& list = kind == 0 ? colours : colourVars;
        for (int i = 0; i < 2; ++i) {
            // An entry the list does not have keeps this default: white that fades from opaque to
            // transparent, with no variance. A list with a start colour alone therefore still ends
            // in transparent white.
            Rgba c = kind == 0 ? Rgba{255, 255, 255, static_cast<uint8_t>(i == 0 ? 255 : 0)} : Rgba{0, 0, 0, 0};
            if (static_cast<size_t>(i) < list.size() && !parseColour(list[static_cast<size_t>(i)], c))
                file.error("effect %s: %s is no colour", path.c_str(), list[static_cast<size_t>(i)].c_str());
            const std::string base = names[kind][i];
            // The list wants channels from 0 to 1, so 255 becomes 1.
            put(base + "Red", c.r / 255.0);
            put(base + "Green", c.g / 255.0);
            put(base + "Blue", c.b / 255.0);
            put(base + "Alpha", c.a / 255.0);
        }
    }
    const bool add = file.str(e, "blend", "alpha") == "add";
    // Adding scales the texture's colour by its alpha and leaves what is behind at full strength,
    // so overlaps get brighter. The other mode takes the colour as it is and dims only the
    // background, which suits colours already multiplied by alpha. Any blend other than "add" ends
    // up there.
    put("blendFuncSource", add ? kSrcAlpha : kOne);
    put("blendFuncDestination", add ? kOne : kOneMinusSrcAlpha);

    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n";
    // Every number goes out as a real, even the particle count and the blend factors; the texture
    // name is the one string and follows the sorted keys.
    for (const auto& [key, value] : reals) xml << "  <key>" << key << "</key>\n  <real>" << value << "</real>\n";
    xml << "  <key>textureFileName</key>\n  <string>" << texture << "</string>\n</dict>\n</plist>\n";
    return pack.addText(path, xml.str());
}

} // namespace

// Textures come first because makeEffect looks them up in the pack. Either section may be absent.
// A bad entry does not stop the loops, so one run reports the errors of all entries, and the
// result is false if one of them failed.
bool generateParticles(const DataFile& file, Pack& pack) {
    bool ok = true;
    if (const JsonValue* textures = file.array(file.root(), "textures")) {
        for (const JsonValue& t : textures->GetArray()) {
            const std::string path = file.str(t, "path");
            if (path.empty()) {
                file.error("a particle texture without a path");
                ok = false;
                continue;
            }
            // add is called before ok is looked at, so an earlier failure does not keep later
            // textures out of the pack and make their effects fail as well.
            ok = pack.add(path, encodePng(draw::describe(file, t))) && ok;
        }
    }
    if (const JsonValue* effects = file.array(file.root(), "effects"))
        for (const JsonValue& e : effects->GetArray()) ok = makeEffect(file, e, pack) && ok;
    return ok;
}

} // namespace assetgen
