// The 3D test model: a textured cube and a skinned arm beside it, with two
// named animations, written as glTF 2.0 (text with its buffer and picture
// beside it, or one binary file). Deterministic.
//
// Nodes: "model" (the root) with "box" (mesh "Box": the cube from -1 to 1 on
// every axis), "arm" (mesh "Arm", skinned: a bar 0.4 wide from y = -1 to 1 at
// x = 2.5) and its joints "armRoot" (at (2.5, -1, 0)) and "armTip" (1 above).
// Animations: "spin" turns "box" once around y in 2 s (keys every 120
// degrees); "wave" bends "armTip" 90 degrees around z and back in 1 s.
// Both meshes are painted with one 64 x 64 picture: four coloured quarters in
// a dark frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Picture.h"

namespace assetgen {
namespace {

struct V3 {
    float x, y, z;
};

// The frame is 4 pixels wide, so pixels 4 to 59 are painted and each quarter is 28 x 28. Both the
// embedded PNG and the one written beside a text model come from here.
Picture modelPicture() {
    Picture p(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (x < 4 || y < 4 || x >= 60 || y >= 60) {
                p.set(x, y, 40, 40, 40, 255);
            } else if (y < 32) {
                if (x < 32) p.set(x, y, 240, 140, 40, 255);  // top left: orange
                else p.set(x, y, 50, 100, 220, 255);         // top right: blue
            } else {
                if (x < 32) p.set(x, y, 150, 60, 190, 255);  // bottom left: purple
                else p.set(x, y, 235, 235, 235, 255);        // bottom right: white
            }
        }
    return p;
}

// The binary buffer, built part by part; each part starts 4-aligned.
class Buffer {
public:
    // Copies the items' memory as it lies, so T has to be a plain type such as float or uint16_t.
    template <typename T>
    size_t add(const std::vector<T>& items) {
        return addBytes(items.data(), items.size() * sizeof(T));
    }
    // Pads before appending and returns the offset where the part really starts: with 70 bytes
    // present, two zeros go in and the result is 72. The last part gets no padding of its own, so
    // buildModel pads once more at the end.
    size_t addBytes(const void* data, size_t n) {
        while (bytes.size() % 4) bytes.push_back(0);
        const size_t at = bytes.size();
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
        return at;
    }
    std::vector<uint8_t> bytes;
};

std::vector<float> flat(const std::vector<V3>& v) {
    std::vector<float> out;
    for (const V3& p : v) out.insert(out.end(), {p.x, p.y, p.z});
    return out;
}

// The same for fixed-size arrays, with T and N deduced: 12 vertices of 4 joint numbers give 48
// values, and data() divides by 4 again to get the count.
template <typename T, size_t N>
std::vector<T> flat(const std::vector<std::array<T, N>>& v) {
    std::vector<T> out;
    for (const auto& a : v) out.insert(out.end(), a.begin(), a.end());
    return out;
}

// Nine significant digits are enough to read back the exact float, so the bounds written as text
// match the values in the buffer.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

struct View {
    size_t offset, length;
    int target;  // 0, 34962 (vertices) or 34963 (indices)
};

// minMax is ready JSON with its own leading comma, because it is pasted straight after the type.
// type is a borrowed pointer and must outlive the Writer; string literals do.
struct Accessor {
    int view;
    int componentType;  // 5126 float, 5123 ushort, 5121 ubyte
    size_t count;
    const char* type;
    std::string minMax;  // "" or ',"min":[..],"max":[..]'
};

// Gathers the buffer and the two tables that describe it. The indices handed out are positions in
// the vectors, which buildModel prints in the same order, so entries may only be appended:
// removing or sorting them would break references already given out.
class Writer {
public:
    int view(size_t offset, size_t length, int target) {
        views.push_back({offset, length, target});
        return static_cast<int>(views.size()) - 1;
    }
    int accessor(int viewIndex, int componentType, size_t count, const char* type, std::string minMax = "") {
        accessors.push_back({viewIndex, componentType, count, type, std::move(minMax)});
        return static_cast<int>(accessors.size()) - 1;
    }
    template <typename T>
    int data(const std::vector<T>& items, int componentType, const char* type, int target = 0,
             std::string minMax = "") {
        const size_t at = buffer.add(items);
        const size_t comps = std::strcmp(type, "SCALAR") == 0 ? 1
                             : std::strcmp(type, "VEC2") == 0 ? 2
                             : std::strcmp(type, "VEC3") == 0 ? 3
                             : std::strcmp(type, "VEC4") == 0 ? 4
                                                              : 16;
        const size_t componentSize = componentType == 5126 ? 4 : componentType == 5123 ? 2 : 1;
        // Counts whole elements, not scalars: the 24 cube corners arrive as 72 floats, 288 bytes,
        // and 288 / (3 * 4) gives 24. A componentType that does not fit T would give a wrong count
        // without any error.
        const size_t count = items.size() * sizeof(T) / (comps * componentSize);
        return accessor(view(at, items.size() * sizeof(T), target), componentType, count, type, std::move(minMax));
    }
    Buffer buffer;
    std::vector<View> views;
    std::vector<Accessor> accessors;
};

// Works per axis, starting from the first point, so p must not be empty. The cube gives -1 and 1
// on each axis.
std::string boundsOf(const std::vector<V3>& p) {
    V3 lo = p[0], hi = p[0];
    for (const V3& v : p) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    return ",\"min\":[" + num(lo.x) + "," + num(lo.y) + "," + num(lo.z) + "],\"max\":[" + num(hi.x) + "," +
           num(hi.y) + "," + num(hi.z) + "]";
}

// The model's JSON and its buffer; `binary` embeds the picture in the buffer.
std::string buildModel(const std::string& stem, bool binary, std::vector<uint8_t>* bufferOut) {
    // Geometry is built in plain vectors first, data() then packs it and returns accessor numbers,
    // and the JSON is printed last with those numbers. The picture goes into the buffer after
    // everything else, so the other offsets are the same in both forms.
    Writer w;

    // The cube: four corners per face, each face showing the whole picture.
    std::vector<V3> boxPos;
    std::vector<std::array<float, 2>> boxUv;
    std::vector<uint16_t> boxIdx;
    // Each face is an outward normal and two axes across it, where the first axis crossed with the
    // second gives the normal. That makes the triangles counter-clockwise seen from outside, which
    // glTF takes as the front; swapping the axes would turn a face inside out.
    const std::array<std::array<V3, 3>, 6> faces = {{
        {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
        {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
        {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},
    }};
    for (const auto& f : faces) {
        const V3 n = f[0], u = f[1], v = f[2];
        // Taken before the face's corners are added, so it is the index of the first one: 8 for
        // the third face, whose triangles become 8, 9, 10 and 8, 10, 11.
        const auto base = static_cast<uint16_t>(boxPos.size());
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        // v is 1 at the lower corners because glTF puts v = 0 at the picture's top row.
        const float uu[4] = {0, 1, 1, 0}, vv[4] = {1, 1, 0, 0};
        for (int k = 0; k < 4; ++k) {
            boxPos.push_back({n.x + su[k] * u.x + sv[k] * v.x, n.y + su[k] * u.y + sv[k] * v.y,
                              n.z + su[k] * u.z + sv[k] * v.z});
            boxUv.push_back({uu[k], vv[k]});
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) boxIdx.push_back(static_cast<uint16_t>(base + i));
    }

    // The arm: three rings of four corners at y = -1, 0, 1, bound to armRoot
    // (lower ring), both (middle) and armTip (upper ring).
    std::vector<V3> armPos;
    std::vector<std::array<float, 2>> armUv;
    std::vector<std::array<uint8_t, 4>> armJoints;
    std::vector<std::array<float, 4>> armWeights;
    const float cx[4] = {-0.2f, 0.2f, 0.2f, -0.2f}, cz[4] = {-0.2f, -0.2f, 0.2f, 0.2f};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) {
            // The 2.5 offset is part of the vertex positions. The inverse bind matrices take it
            // off again before the joints put it back, so a change here needs the same change in
            // those matrices and in armRoot's translation.
            armPos.push_back({2.5f + cx[k], -1.0f + float(r), cz[k]});
            armUv.push_back({float(k) / 3.0f, float(r) / 2.0f});
            // These are positions in the skin's joint list, not node numbers: 0 is armRoot, 1 is
            // armTip. The middle ring names both with weight 0.5 each, the others one joint with
            // weight 1, so the weights of a vertex add up to 1.
            armJoints.push_back({uint8_t(r == 2 ? 1 : 0), uint8_t(r == 1 ? 1 : 0), 0, 0});
            armWeights.push_back(r == 1 ? std::array<float, 4>{0.5f, 0.5f, 0, 0} : std::array<float, 4>{1, 0, 0, 0});
        }
    std::vector<uint16_t> armIdx;
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) {
            // a and b lie on ring r, c and d on the next one; % 4 joins the last corner to the
            // first. For r = 0, k = 3 the four are 3, 0, 4, 7.
            const auto a = uint16_t(r * 4 + k), b = uint16_t(r * 4 + (k + 1) % 4);
            const auto c = uint16_t((r + 1) * 4 + (k + 1) % 4), d = uint16_t((r + 1) * 4 + k);
            for (uint16_t i : {a, b, c, a, c, d}) armIdx.push_back(i);
        }
    for (uint16_t i : {0, 2, 1, 0, 3, 2, 8, 9, 10, 8, 10, 11}) armIdx.push_back(i);

    // Inverse bind matrices (column-major): undo each joint's rest position.
    std::vector<float> ibm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2.5f, 1, 0, 1,
                              1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2.5f, 0, 0, 1};

    // Animations.
    const float pi = 3.14159265358979f;
    // Rotations are interpolated along the shorter way, so a full turn needs steps below 180
    // degrees. With keys at 0 and 360 degrees alone the box would stand still.
    std::vector<float> spinTimes = {0, 2.0f / 3.0f, 4.0f / 3.0f, 2};
    std::vector<float> spinValues;
    for (int k = 0; k < 4; ++k) {
        // A quaternion holds half the angle, so the keys use 0, 60, 120 and 180 degrees. The last
        // comes out as about (0, 0, 0, -1), the same pose as the first with the sign turned, which
        // keeps the last step going forward.
        const float half = float(k) * (2 * pi / 3) * 0.5f;
        for (float v : {0.0f, std::sin(half), 0.0f, std::cos(half)}) spinValues.push_back(v);
    }
    std::vector<float> waveTimes = {0, 0.5f, 1};
    const float s45 = std::sin(pi / 4);
    std::vector<float> waveValues = {0, 0, 0, 1, 0, 0, s45, s45, 0, 0, 0, 1};

    // glTF demands min and max for positions; the other vertex attributes go without.
    const int aBoxPos = w.data(flat(boxPos), 5126, "VEC3",
                               34962, boundsOf(boxPos));
    const int aBoxUv = w.data(flat(boxUv), 5126, "VEC2", 34962);
    const int aBoxIdx = w.data(boxIdx, 5123, "SCALAR", 34963);
    const int aArmPos = w.data(flat(armPos), 5126, "VEC3",
                               34962, boundsOf(armPos));
    const int aArmUv = w.data(flat(armUv), 5126, "VEC2", 34962);
    const int aArmJoints = w.data(flat(armJoints), 5121, "VEC4", 34962);
    const int aArmWeights = w.data(flat(armWeights), 5126, "VEC4", 34962);
    const int aArmIdx = w.data(armIdx, 5123, "SCALAR", 34963);
    // The two matrices must stand in the order of the skin's joint list, armRoot before armTip.
    const int aIbm = w.data(ibm, 5126, "MAT4");
    // Key times need bounds too. They are typed in by hand here and for waveTimes, so they must
    // follow any change of the first or last key.
    const int aSpinT = w.data(spinTimes, 5126, "SCALAR", 0, ",\"min\":[0],\"max\":[2]");
    const int aSpinV = w.data(spinValues, 5126, "VEC4");
    const int aWaveT = w.data(waveTimes, 5126, "SCALAR", 0, ",\"min\":[0],\"max\":[1]");
    const int aWaveV = w.data(waveValues, 5126, "VEC4");
    int imageView = -1;
    if (binary) {
        std::vector<uint8_t> png = encodePng(modelPicture());
        imageView = w.view(w.buffer.addBytes(png.data(), png.size()), png.size(), 0);
    }
    while (w.buffer.bytes.size() % 4) w.buffer.bytes.push_back(0);

    std::ostringstream j;
    j << "{\n  \"asset\": {\"version\": \"2.0\", \"generator\": \"zelly-assetgen\"},\n";
    j << "  \"scene\": 0,\n  \"scenes\": [{\"nodes\": [0]}],\n";
    // Nodes are referred to by their place in this list, from 0 for model to 4 for armTip. The
    // scene, the children, the skin and the animation channels hold these numbers as literals, so
    // inserting a node means renumbering them.
    j << "  \"nodes\": [\n"
         "    {\"name\": \"model\", \"children\": [1, 2, 3]},\n"
         "    {\"name\": \"box\", \"mesh\": 0},\n"
         "    {\"name\": \"arm\", \"mesh\": 1, \"skin\": 0},\n"
         "    {\"name\": \"armRoot\", \"translation\": [2.5, -1, 0], \"children\": [4]},\n"
         "    {\"name\": \"armTip\", \"translation\": [0, 1, 0]}\n  ],\n";
    j << "  \"meshes\": [\n"
      << "    {\"name\": \"Box\", \"primitives\": [{\"attributes\": {\"POSITION\": " << aBoxPos
      << ", \"TEXCOORD_0\": " << aBoxUv << "}, \"indices\": " << aBoxIdx << ", \"material\": 0}]},\n"
      << "    {\"name\": \"Arm\", \"primitives\": [{\"attributes\": {\"POSITION\": " << aArmPos
      << ", \"TEXCOORD_0\": " << aArmUv << ", \"JOINTS_0\": " << aArmJoints << ", \"WEIGHTS_0\": " << aArmWeights
      << "}, \"indices\": " << aArmIdx << ", \"material\": 0}]}\n  ],\n";
    j << "  \"skins\": [{\"joints\": [3, 4], \"inverseBindMatrices\": " << aIbm << ", \"skeleton\": 3}],\n";
    j << "  \"animations\": [\n"
      << "    {\"name\": \"spin\", \"samplers\": [{\"input\": " << aSpinT << ", \"output\": " << aSpinV
      << ", \"interpolation\": \"LINEAR\"}], \"channels\": [{\"sampler\": 0, \"target\": {\"node\": 1, \"path\": "
         "\"rotation\"}}]},\n"
      << "    {\"name\": \"wave\", \"samplers\": [{\"input\": " << aWaveT << ", \"output\": " << aWaveV
      << ", \"interpolation\": \"LINEAR\"}], \"channels\": [{\"sampler\": 0, \"target\": {\"node\": 4, \"path\": "
         "\"rotation\"}}]}\n  ],\n";
    j << "  \"materials\": [{\"name\": \"painted\", \"pbrMetallicRoughness\": {\"baseColorTexture\": {\"index\": 0}, "
         "\"metallicFactor\": 0}}],\n";
    j << "  \"textures\": [{\"source\": 0, \"sampler\": 0}],\n";
    j << "  \"samplers\": [{\"magFilter\": 9729, \"minFilter\": 9729, \"wrapS\": 33071, \"wrapT\": 33071}],\n";
    if (binary)
        j << "  \"images\": [{\"name\": \"" << stem << "\", \"bufferView\": " << imageView
          << ", \"mimeType\": \"image/png\"}],\n";
    else
        j << "  \"images\": [{\"name\": \"" << stem << "\", \"uri\": \"" << stem << ".png\"}],\n";
    // The length includes the final padding and is read before the bytes are moved out to the
    // caller. A buffer without a uri means the binary chunk of the same file.
    j << "  \"buffers\": [{\"byteLength\": " << w.buffer.bytes.size();
    if (!binary) j << ", \"uri\": \"" << stem << ".bin\"";
    j << "}],\n  \"bufferViews\": [\n";
    for (size_t i = 0; i < w.views.size(); ++i) {
        const View& v = w.views[i];
        j << "    {\"buffer\": 0, \"byteOffset\": " << v.offset << ", \"byteLength\": " << v.length;
        if (v.target) j << ", \"target\": " << v.target;
        j << "}" << (i + 1 < w.views.size() ? "," : "") << "\n";
    }
    j << "  ],\n  \"accessors\": [\n";
    for (size_t i = 0; i < w.accessors.size(); ++i) {
        const Accessor& a = w.accessors[i];
        j << "    {\"bufferView\": " << a.view << ", \"componentType\": " << a.componentType << ", \"count\": " << a.count
          << ", \"type\": \"" << a.type << "\"" << a.minMax << "}" << (i + 1 < w.accessors.size() ? "," : "") << "\n";
    }
    j << "  ]\n}\n";
    *bufferOut = std::move(w.buffer.bytes);
    return j.str();
}

// Lowest byte first, as binary glTF requires on every machine: 258 becomes 2, 1, 0, 0.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

// Wraps JSON and buffer as a 12-byte header and two chunks, each with 8 bytes of length and type
// in front. Chunks must be a multiple of 4 long: the JSON is filled up with spaces, which a parser
// skips, and buildModel has already padded the buffer.
std::vector<uint8_t> testModelGlb(const std::string& stem) {
    std::vector<uint8_t> buffer;
    std::string json = buildModel(stem, true, &buffer);
    while (json.size() % 4) json.push_back(' ');
    std::vector<uint8_t> out;
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    putU32(out, 2);
    // A JSON of 4000 bytes and a buffer of 2000 give 6028. The JSON has to be padded before this
    // line, since its length counts here and in its chunk head.
    putU32(out, static_cast<uint32_t>(12 + 8 + json.size() + 8 + buffer.size()));
    putU32(out, static_cast<uint32_t>(json.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), json.begin(), json.end());
    putU32(out, static_cast<uint32_t>(buffer.size()));
    out.insert(out.end(), {'B', 'I', 'N', 0});
    out.insert(out.end(), buffer.begin(), buffer.end());
    return out;
}

// Any extension but .glb gives the text form. Its JSON names the buffer and picture by stem, so
// all three files must stay in one folder under one stem. The first failed write skips the rest,
// so false can leave some files behind.
bool writeTestModel(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    if (path.extension() == ".glb") return writeFile(path, testModelGlb(stem));
    std::vector<uint8_t> buffer;
    const std::string json = buildModel(stem, false, &buffer);
    std::filesystem::path bin = path, png = path;
    bin.replace_extension(".bin");
    png.replace_extension(".png");
    return writeFile(path, std::vector<uint8_t>(json.begin(), json.end())) && writeFile(bin, buffer) &&
           writePng(png, modelPicture());
}

} // namespace assetgen

#include "Family.h"

namespace assetgen {

// The 3D test model in the pack:  { "models": ["demo/box3d.glb"] }
bool generateModels(const DataFile& file, Pack& pack) {
    bool ok = true;
    for (const std::string& path : file.strings(file.root(), "models")) {
        const std::filesystem::path p(path);
        if (p.extension() != ".glb") {
            file.error("model %s: the pack holds binary glTF (.glb) only", path.c_str());
            ok = false;
            continue;
        }
        // add stands before ok so that it runs even after an earlier error. The stem, box3d for
        // demo/box3d.glb, becomes the picture's name inside the model.
        ok = pack.add(path, testModelGlb(p.stem().string())) && ok;
    }
    return ok;
}

} // namespace assetgen
