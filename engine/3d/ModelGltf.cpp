// glTF 2.0 into ModelData, through tinygltf. tinygltf parses the JSON (and
// the binary container) and loads buffers and pictures through the file
// callbacks below; everything it hands back is checked here before use.
#include <tiny_gltf.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/3d/Model.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {
namespace {

// Turns the bytes of a glTF model into a ModelData that callers share read-only. readModelFile
// finds and loads a file, readModelData checks the container and JSON depth and runs tinygltf with
// callbacks that limit what may be opened. The parsed model is then copied piece by piece through
// Reader, which checks accessor ranges before touching buffer bytes. Nodes are read first and
// meshes before skins, because the later steps index into the earlier results. Structural faults
// give null, while a bad primitive, skin or channel is logged and dropped. ModelCache keeps
// finished models by full path behind a mutex.
constexpr const char* kTag = "Model";
constexpr size_t kMaxFileBytes = size_t(64) << 20;
constexpr int kMaxJsonDepth = 512;
constexpr size_t kMaxVertices = 65535;

// --- what tinygltf may read ----------------------------------------------------------

// Buffers and pictures come only from regular files inside the model's folder.
struct FileAccess {
    // An empty folder, which is what a failed lookup of the model's folder leaves, makes inside()
    // refuse every path.
    std::filesystem::path folder;  // canonical
    bool inside(const std::string& path) const {
        std::error_code ec;
        // Links and ".." are resolved before the comparison, so a link in the folder that points
        // elsewhere counts as outside. The weak form also accepts a path whose last parts do not
        // exist; whether the file is there is tested by the callers with stat.
        std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
        if (ec || folder.empty()) return false;
        // The paths are compared part by part, not as text: with the folder /m/car, the file
        // /m/car/a.bin runs through the whole folder and passes, while /m/carpet/a.bin differs at
        // "carpet" and is refused.
        auto mismatch = std::mismatch(folder.begin(), folder.end(), p.begin(), p.end());
        return mismatch.first == folder.end();
    }
};

// tinygltf calls this with the FileAccess that readModelData registered as user data. Directories
// and devices count as not existing.
bool fileExists(const std::string& path, void* user) {
    const auto* access = static_cast<const FileAccess*>(user);
    struct stat st;
    return access->inside(path) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Paths are handed back unchanged, so "~" or variable names in a model's file names get no special
// meaning.
std::string expandPath(const std::string& path, void*) { return path; }

// Reads one buffer or picture for tinygltf. Messages are appended to err, each ending in a
// newline; readModelData trims the last one before logging.
bool readWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    const auto* access = static_cast<const FileAccess*>(user);
    struct stat st;
    // The same tests as in fileExists are made again, so this function does not depend on having
    // been called after it.
    if (!access->inside(path) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (err) *err += "file outside the model's folder or missing: " + path + "\n";
        return false;
    }
    // The size is tested before the resize below, so a huge file costs no memory. A negative size
    // is caught first because the cast would turn it into a very large number.
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
        if (err) *err += "file larger than 64 MiB: " + path + "\n";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    out->resize(static_cast<size_t>(st.st_size));
    // An empty file is a success with no bytes; the read is skipped for it. A file that yields
    // fewer bytes than stat reported fails here.
    if (!out->empty() && !in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(out->size()))) {
        if (err) *err += "cannot read " + path + "\n";
        return false;
    }
    return true;
}

// The callback table has a slot for writing, and reading a model needs none, so this one refuses.
bool writeNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not allowed\n";
    return false;
}

// Where pictures go while tinygltf reads: into `images`, checked against the
// model read so far (its buffers come before its pictures).
struct ImageSink {
    // Points at ModelData::images, so the bytes land in the result without passing through
    // tinygltf's own image storage.
    std::vector<ModelImage>* images;
    const tinygltf::Model* model;
};

// Pictures are kept encoded; the sprite decodes the ones it shows. tinygltf
// hands over a picture in a buffer view without checking that the view lies
// inside its buffer: such a picture is left out here.
bool keepImageBytes(tinygltf::Image* image, const int index, std::string*, std::string* warn, int, int,
                    const unsigned char* bytes, int size, void* user) {
    auto* sink = static_cast<ImageSink*>(user);
    // Returning true without storing anything skips the picture and lets the load go on. Its entry
    // stays empty, and readModelData logs it afterwards.
    if (index < 0 || size < 0 || !bytes) return true;
    if (image && image->bufferView >= 0) {
        const auto& views = sink->model->bufferViews;
        const auto& buffers = sink->model->buffers;
        const size_t v = static_cast<size_t>(image->bufferView);
        // The order of the tests matters: each index is proved before it is used, and the offset
        // is compared before it is subtracted. With a buffer of 100 bytes, offset 60 and length
        // 50, the offset passes, but 50 is more than the 40 bytes left and the picture is refused.
        const bool inside = v < views.size() && views[v].buffer >= 0 &&
                            static_cast<size_t>(views[v].buffer) < buffers.size() &&
                            views[v].byteOffset <= buffers[static_cast<size_t>(views[v].buffer)].data.size() &&
                            views[v].byteLength <= buffers[static_cast<size_t>(views[v].buffer)].data.size() -
                                                       views[v].byteOffset &&
                            static_cast<size_t>(size) <= views[v].byteLength;
        if (!inside) {
            if (warn) *warn += "picture " + std::to_string(index) + " lies past its buffer\n";
            return true;
        }
    }
    std::vector<ModelImage>& images = *sink->images;
    // The list grows to the highest index delivered, so a skipped picture before it keeps an empty
    // entry and indices still match the glTF file's.
    if (static_cast<size_t>(index) >= images.size()) images.resize(static_cast<size_t>(index) + 1);
    // The bytes are copied, so the stored picture does not depend on tinygltf's buffers, which go
    // away with the local model.
    images[static_cast<size_t>(index)].bytes.assign(bytes, bytes + size);
    return true;
}

// The deepest nesting of arrays and objects in JSON text (strings skipped);
// tinygltf converts "extras" recursively, so deep nesting is refused first.
int jsonDepth(const char* text, size_t size) {
    // For {"a":[{}]} the depth goes 1, 2, 3 and back to 0, and the result is 3. A flat scan with a
    // counter needs no recursion itself, so the text's own nesting cannot exhaust the stack here.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets that follow it are still taken as text.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Builds a little-endian number byte by byte, so neither the host's byte order nor the alignment
// of p matters: 02 00 00 00 gives 2. The caller makes sure four bytes are there.
uint32_t readU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// --- accessors -------------------------------------------------------------------------

class Reader {
public:
    // Both arguments are kept as references, so the model and the source name must outlive the
    // Reader. The name is used in log lines only.
    Reader(const tinygltf::Model& m, const std::string& source) : model(m), src(source) {}

    // The accessor's elements as floats, `components` per element (a type of
    // that many components is expected). Normalised integer components are
    // scaled to [0, 1]; plain integers are taken as they are when allowInts.
    bool floats(int index, int type, std::vector<float>* out, size_t* count, bool allowInts = false) const {
        // The type is matched here, so callers can index the result with a fixed step, such as i *
        // 3 for a VEC3, without checking again.
        const tinygltf::Accessor* a = accessor(index, type);
        if (!a) return false;
        const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type));
        const int ct = a->componentType;
        const bool isFloat = ct == TINYGLTF_COMPONENT_TYPE_FLOAT;
        const bool isInt = ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        // Plain integers are refused unless the caller allows them, since an unnormalised 255 read
        // as a weight would mean 255 and not 1.
        if (!isFloat && !(isInt && (a->normalized || allowInts))) {
            logPrint(LOG_WARN, kTag, "%s: accessor %d has component type %d where floats are wanted", src.c_str(),
                     index, ct);
            return false;
        }
        const unsigned char* base = nullptr;
        size_t stride = 0;
        // From here on, the loops may read count elements at base without further range checks. On
        // failure count is left untouched, which readPrimitive relies on for its log line.
        if (!span(*a, index, comps, &base, &stride)) return false;
        const size_t csize = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(ct)));
        // The output is packed tightly whatever the stride in the buffer: element i, component c
        // lands at i * comps + c.
        out->resize(a->count * static_cast<size_t>(comps));
        for (size_t i = 0; i < a->count; ++i) {
            const unsigned char* e = base + i * stride;
            for (int c = 0; c < comps; ++c) {
                float v;
                const unsigned char* p = e + static_cast<size_t>(c) * csize;
                if (isFloat) {
                    // Copied with memcpy because an accessor's offset and stride need not put the
                    // value on a 4-byte boundary.
                    std::memcpy(&v, p, 4);
                    // Refusing NaN and infinity here spares the users of positions, key times and
                    // matrices from testing for them. The output may be partly filled by then, so
                    // callers must not use it after false.
                    if (!std::isfinite(v)) {
                        logPrint(LOG_WARN, kTag, "%s: accessor %d holds a number that is not finite", src.c_str(),
                                 index);
                        return false;
                    }
                } else {
                    // Only one- and two-byte integers get this far, so two branches are enough.
                    // The bytes 00 80 are read low byte first as 32768.
                    const uint32_t raw = csize == 1 ? p[0] : uint32_t(p[0] | p[1] << 8);
                    // Division by the largest value maps the full range onto 0 to 1: byte 255
                    // gives 1, byte 51 gives 0.2.
                    v = a->normalized ? float(raw) / (csize == 1 ? 255.f : 65535.f) : float(raw);
                }
                (*out)[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = v;
            }
        }
        *count = a->count;
        return true;
    }

    // Unsigned integers of a scalar or vector accessor (indices, joints).
    bool uints(int index, int type, std::vector<uint32_t>* out, size_t* count) const {
        const tinygltf::Accessor* a = accessor(index, type);
        if (!a) return false;
        const int ct = a->componentType;
        // Signed and float components are refused, so a negative index can't turn into a large
        // unsigned one.
        if (ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            logPrint(LOG_WARN, kTag, "%s: accessor %d has component type %d where integers are wanted", src.c_str(),
                     index, ct);
            return false;
        }
        const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type));
        const unsigned char* base = nullptr;
        size_t stride = 0;
        if (!span(*a, index, comps, &base, &stride)) return false;
        const size_t csize = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(ct)));
        out->resize(a->count * static_cast<size_t>(comps));
        for (size_t i = 0; i < a->count; ++i)
            for (int c = 0; c < comps; ++c) {
                const unsigned char* p = base + i * stride + static_cast<size_t>(c) * csize;
                // Starts with the low byte and adds the higher ones the component has, so one loop
                // serves 8-, 16- and 32-bit integers. Callers must test the value before narrowing
                // it to 16 bits.
                uint32_t v = p[0];
                if (csize >= 2) v |= uint32_t(p[1]) << 8;
                if (csize == 4) v |= uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                (*out)[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = v;
            }
        *count = a->count;
        return true;
    }

private:
    // The first gate for both readers: the index comes straight from the file, and null means the
    // reason has already been logged.
    const tinygltf::Accessor* accessor(int index, int type) const {
        if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) {
            logPrint(LOG_WARN, kTag, "%s: no accessor %d", src.c_str(), index);
            return nullptr;
        }
        const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(index)];
        // The element type decides how many components are read per element, so a mismatch would
        // make callers step wrongly through the result.
        if (a.type != type) {
            logPrint(LOG_WARN, kTag, "%s: accessor %d is of type %d, %d wanted", src.c_str(), index, a.type, type);
            return nullptr;
        }
        // A sparse accessor's values are partly replaced from separate lists; reading just its
        // base view would give wrong numbers, so it is refused whole.
        if (a.sparse.isSparse) {
            logPrint(LOG_WARN, kTag, "%s: accessor %d is sparse (not read)", src.c_str(), index);
            return nullptr;
        }
        return &a;
    }

    // Where the elements lie, checked against the buffer view and the buffer.
    bool span(const tinygltf::Accessor& a, int index, int comps, const unsigned char** base, size_t* stride) const {
        // tinygltf answers a component type it doesn't know with a negative size. This is tested
        // before the casts below would turn it into a huge element size.
        const int csizeInt = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        if (comps <= 0 || csizeInt <= 0) {
            logPrint(LOG_WARN, kTag, "%s: accessor %d has an unknown layout", src.c_str(), index);
            return false;
        }
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= model.bufferViews.size()) {
            logPrint(LOG_WARN, kTag, "%s: accessor %d has no buffer view", src.c_str(), index);
            return false;
        }
        const tinygltf::BufferView& v = model.bufferViews[static_cast<size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= model.buffers.size()) {
            logPrint(LOG_WARN, kTag, "%s: buffer view %d has no buffer", src.c_str(), a.bufferView);
            return false;
        }
        const std::vector<unsigned char>& data = model.buffers[static_cast<size_t>(v.buffer)].data;
        // Written as a subtraction after the offset test, because offset + length could wrap
        // around and look small enough.
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset) {
            logPrint(LOG_WARN, kTag, "%s: buffer view %d lies past its buffer (%zu + %zu > %zu)", src.c_str(),
                     a.bufferView, v.byteOffset, v.byteLength, data.size());
            return false;
        }
        const size_t elem = static_cast<size_t>(comps) * static_cast<size_t>(csizeInt);
        // A stride of 0 means tightly packed: a float VEC3 then advances by 3 * 4 = 12 bytes.
        // Interleaved vertices give the distance themselves, for example 32.
        const size_t step = v.byteStride ? v.byteStride : elem;
        // A step shorter than an element would make neighbours overlap, so it is refused along
        // with one that is too long.
        if (step < elem || step > 252 + elem) {
            logPrint(LOG_WARN, kTag, "%s: buffer view %d has a stride of %zu for elements of %zu bytes", src.c_str(),
                     a.bufferView, step, elem);
            return false;
        }
        // Every element must end inside the view: count elements of `step`
        // bytes, the last one only `elem` long (count is at most the view's
        // length, so nothing overflows).
        if (a.count > 0) {
            // Three float VEC3 elements with a step of 16 need 2 * 16 + 12 = 44 bytes, not 48,
            // since no padding has to follow the last one. The offset is tested before it is
            // subtracted on the next line.
            const bool fits = a.count <= v.byteLength && a.byteOffset <= v.byteLength &&
                              (a.count - 1) * step + elem <= v.byteLength - a.byteOffset;
            if (!fits) {
                logPrint(LOG_WARN, kTag, "%s: accessor %d (%zu elements) reads past buffer view %d", src.c_str(),
                         index, a.count, a.bufferView);
                return false;
            }
        }
        *base = data.data() + v.byteOffset + a.byteOffset;
        *stride = step;
        return true;
    }

    // References, not copies: the buffers can be large, and a Reader lives only within one
    // readModelData call.
    const tinygltf::Model& model;
    const std::string& src;
};

// --- the parts ---------------------------------------------------------------------------

bool finite(const std::vector<double>& v) {
    for (double d : v)
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    return true;
}

// Fills nodes, parents, the parents-first order and the inScene flags. False means the hierarchy
// itself is unusable, and readModelData then gives up on the whole model.
bool readNodes(const tinygltf::Model& m, const std::string& src, ModelData* out) {
    const size_t n = m.nodes.size();
    // Sized up front because a node may name a child with a higher index, whose parent field is
    // then written before the child's own turn comes.
    out->nodes.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const tinygltf::Node& g = m.nodes[i];
        ModelNode& node = out->nodes[i];
        node.name = g.name;
        const bool shapesOk = (g.translation.empty() || g.translation.size() == 3) &&
                              (g.rotation.empty() || g.rotation.size() == 4) &&
                              (g.scale.empty() || g.scale.size() == 3) && (g.matrix.empty() || g.matrix.size() == 16);
        // A bad transform costs only that node its pose: its fields keep their defaults, and its
        // name, mesh and children are still read.
        if (!shapesOk || !finite(g.translation) || !finite(g.rotation) || !finite(g.scale) || !finite(g.matrix)) {
            logPrint(LOG_WARN, kTag, "%s: node %zu has a bad transform, the identity is taken", src.c_str(), i);
        } else if (g.matrix.size() == 16) {
            node.hasMatrix = true;
            // The 16 numbers are copied in file order, without transposing.
            for (int k = 0; k < 16; ++k) node.matrix.m[k] = static_cast<float>(g.matrix[static_cast<size_t>(k)]);
        } else {
            // Parts the file leaves out keep the defaults from ModelNode, for instance a scale of
            // 1.
            if (g.translation.size() == 3)
                node.translation = Vec3(float(g.translation[0]), float(g.translation[1]), float(g.translation[2]));
            if (g.rotation.size() == 4)
                node.rotation =
                    Quaternion(float(g.rotation[0]), float(g.rotation[1]), float(g.rotation[2]), float(g.rotation[3]))
                        .getNormalized();
            if (g.scale.size() == 3) node.scale = Vec3(float(g.scale[0]), float(g.scale[1]), float(g.scale[2]));
        }
        // An index out of range becomes -1, so readSkins can index meshes and skins by these
        // fields after testing only for a negative value.
        node.mesh = g.mesh >= 0 && static_cast<size_t>(g.mesh) < m.meshes.size() ? g.mesh : -1;
        node.skin = g.skin >= 0 && static_cast<size_t>(g.skin) < m.skins.size() ? g.skin : -1;
        for (int c : g.children) {
            if (c < 0 || static_cast<size_t>(c) >= n) {
                logPrint(LOG_WARN, kTag, "%s: node %zu names a child %d that does not exist", src.c_str(), i, c);
                return false;
            }
            // One parent per node is what makes this a tree. The test also catches a child listed
            // twice by the same node and a node that names itself.
            if (out->nodes[static_cast<size_t>(c)].parent >= 0 || static_cast<size_t>(c) == i) {
                logPrint(LOG_WARN, kTag, "%s: node %d has two parents", src.c_str(), c);
                return false;
            }
            out->nodes[static_cast<size_t>(c)].parent = static_cast<int>(i);
            node.children.push_back(c);
        }
    }
    // Parents before children, walking down from the roots; a node not
    // reached sits on a cycle.
    for (size_t i = 0; i < n; ++i)
        if (out->nodes[i].parent < 0) out->order.push_back(static_cast<int>(i));
    // The list grows while it is walked, so children are appended behind their parents: with root
    // 2 and its children 0 and 1, order becomes 2, 0, 1. The index loop is needed because
    // push_back may move the storage.
    for (size_t k = 0; k < out->order.size(); ++k)
        for (int c : out->nodes[static_cast<size_t>(out->order[k])].children) out->order.push_back(c);
    // With one parent at most, the walk reaches a node at most once, so a shorter list can only
    // mean a cycle: if 3 and 4 are each other's parent, neither is a root and neither is reached.
    if (out->order.size() != n) {
        logPrint(LOG_WARN, kTag, "%s: the node tree has a cycle", src.c_str());
        return false;
    }
    // What the scene shows: the default scene's roots (the first scene's), or every root.
    std::vector<int> roots;
    // With no default scene named, scene 0 is taken. A file without scenes, or one naming a scene
    // that does not exist, shows all its roots.
    const int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : 0;
    if (!m.scenes.empty() && static_cast<size_t>(sceneIndex) < m.scenes.size()) {
        for (int r : m.scenes[static_cast<size_t>(sceneIndex)].nodes)
            if (r >= 0 && static_cast<size_t>(r) < n) roots.push_back(r);
    } else {
        for (size_t i = 0; i < n; ++i)
            if (out->nodes[i].parent < 0) roots.push_back(static_cast<int>(i));
    }
    for (size_t k = 0; k < roots.size(); ++k) {
        ModelNode& node = out->nodes[static_cast<size_t>(roots[k])];
        // A scene may list a node twice, or list both a node and its ancestor; the flag keeps its
        // subtree from being walked again.
        if (node.inScene) continue;
        node.inScene = true;
        for (int c : node.children) roots.push_back(c);
    }
    return true;
}

// Follows material, texture and source in turn. A break at any step gives -1, and the primitive is
// drawn without a picture and not dropped.
int baseColourImage(const tinygltf::Model& m, int material) {
    if (material < 0 || static_cast<size_t>(material) >= m.materials.size()) return -1;
    const int texture = m.materials[static_cast<size_t>(material)].pbrMetallicRoughness.baseColorTexture.index;
    if (texture < 0 || static_cast<size_t>(texture) >= m.textures.size()) return -1;
    const int source = m.textures[static_cast<size_t>(texture)].source;
    return source >= 0 && static_cast<size_t>(source) < m.images.size() ? source : -1;
}

// False drops the primitive: without sound positions or indices there is nothing to draw. Texture
// coordinates, joints and weights are optional, so a fault there only leaves them out.
bool readPrimitive(const Reader& r, const tinygltf::Model& m, const tinygltf::Primitive& p, const std::string& where,
                   ModelPrimitive* out) {
    const char* w = where.c_str();
    // tinygltf uses -1 for a mode that was not given, and glTF's default is triangles.
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
        logPrint(LOG_WARN, kTag, "%s: drawn with mode %d, only triangles are drawn", w, p.mode);
        return false;
    }
    // Gives the accessor index of an attribute, or -1 when the primitive lacks it.
    auto attribute = [&p](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    std::vector<float> f;
    size_t count = 0;
    if (attribute("POSITION") < 0 || !r.floats(attribute("POSITION"), TINYGLTF_TYPE_VEC3, &f, &count)) {
        logPrint(LOG_WARN, kTag, "%s: no readable positions", w);
        return false;
    }
    // Indices are stored in 16 bits, and this limit is what makes the casts below lossless: the
    // highest index is at most 65534.
    if (count > kMaxVertices) {
        logPrint(LOG_WARN, kTag, "%s: %zu vertices, at most %zu are drawn", w, count, kMaxVertices);
        return false;
    }
    out->positions.resize(count);
    for (size_t i = 0; i < count; ++i) out->positions[i] = Vec3(f[i * 3], f[i * 3 + 1], f[i * 3 + 2]);

    // Starts at 0 and is not changed by a failed read, so the warning below shows 0 for unreadable
    // coordinates and the real number for a wrong count.
    size_t n = 0;
    if (attribute("TEXCOORD_0") >= 0) {
        if (r.floats(attribute("TEXCOORD_0"), TINYGLTF_TYPE_VEC2, &f, &n) && n == count) {
            out->texCoords.resize(count);
            for (size_t i = 0; i < count; ++i) out->texCoords[i] = Tex2F(f[i * 2], f[i * 2 + 1]);
        } else {
            logPrint(LOG_WARN, kTag, "%s: texture coordinates left out (unreadable or %zu for %zu vertices)", w, n,
                     count);
        }
    }
    if (attribute("JOINTS_0") >= 0 || attribute("WEIGHTS_0") >= 0) {
        std::vector<uint32_t> j;
        size_t nj = 0, nw = 0;
        // Joints and weights are useful only as a pair, so one without the other fails too. The
        // vector f is reused for the weights, its earlier contents having been copied out already.
        bool ok = attribute("JOINTS_0") >= 0 && attribute("WEIGHTS_0") >= 0 &&
                  r.uints(attribute("JOINTS_0"), TINYGLTF_TYPE_VEC4, &j, &nj) &&
                  r.floats(attribute("WEIGHTS_0"), TINYGLTF_TYPE_VEC4, &f, &nw) && nj == count && nw == count;
        // Joint numbers may be stored as 32-bit integers; those that don't fit the 16-bit array
        // would wrap to a different joint. Whether the skin has that joint is tested later, in
        // readSkins.
        for (size_t i = 0; ok && i < j.size(); ++i) ok = j[i] <= 0xFFFF;
        if (ok) {
            out->joints.resize(count);
            out->weights.resize(count);
            for (size_t i = 0; i < count; ++i)
                for (size_t c = 0; c < 4; ++c) {
                    out->joints[i][c] = static_cast<uint16_t>(j[i * 4 + c]);
                    out->weights[i][c] = f[i * 4 + c];
                }
        } else {
            logPrint(LOG_WARN, kTag, "%s: joints and weights left out (unreadable or not one per vertex)", w);
        }
    }
    if (p.indices >= 0) {
        std::vector<uint32_t> idx;
        if (!r.uints(p.indices, TINYGLTF_TYPE_SCALAR, &idx, &n)) {
            logPrint(LOG_WARN, kTag, "%s: indices unreadable", w);
            return false;
        }
        // Seven indices would leave one over after two triangles, so the list is refused and not
        // cut short.
        if (n % 3 != 0) {
            logPrint(LOG_WARN, kTag, "%s: %zu indices are not whole triangles", w, n);
            return false;
        }
        out->indices.resize(n);
        for (size_t i = 0; i < n; ++i) {
            // Compared as 32-bit numbers before the narrowing: 65536 cast first would become 0 and
            // pass for a valid vertex.
            if (idx[i] >= count) {
                logPrint(LOG_WARN, kTag, "%s: index %u past the %zu vertices", w, idx[i], count);
                return false;
            }
            out->indices[i] = static_cast<uint16_t>(idx[i]);
        }
    } else {
        // Without an index list the vertices form triangles in order. Writing out 0, 1, 2 and so
        // on lets the drawing side treat both kinds alike.
        if (count % 3 != 0) {
            logPrint(LOG_WARN, kTag, "%s: %zu vertices without indices are not whole triangles", w, count);
            return false;
        }
        out->indices.resize(count);
        for (size_t i = 0; i < count; ++i) out->indices[i] = static_cast<uint16_t>(i);
    }
    out->image = baseColourImage(m, p.material);
    return true;
}

void readMeshes(const Reader& r, const tinygltf::Model& m, const std::string& src, ModelData* out) {
    // A mesh keeps its place even when all its primitives are dropped, so the mesh indices stored
    // in the nodes stay right. Positions within a mesh's primitive list may shift.
    out->meshes.resize(m.meshes.size());
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        out->meshes[i].name = m.meshes[i].name;
        for (size_t k = 0; k < m.meshes[i].primitives.size(); ++k) {
            // Filled locally and moved in only on success, so a primitive abandoned halfway leaves
            // nothing behind.
            ModelPrimitive prim;
            const std::string where = src + ": mesh " + std::to_string(i) + " primitive " + std::to_string(k);
            if (readPrimitive(r, m, m.meshes[i].primitives[k], where, &prim))
                out->meshes[i].primitives.push_back(std::move(prim));
        }
    }
}

// Must run after readNodes and readMeshes: it checks joints against the nodes, then each skinned
// node's mesh against its skin, and may clear the skin of a node.
void readSkins(const Reader& r, const tinygltf::Model& m, const std::string& src, ModelData* out) {
    out->skins.resize(m.skins.size());
    for (size_t i = 0; i < m.skins.size(); ++i) {
        const tinygltf::Skin& g = m.skins[i];
        ModelSkin& skin = out->skins[i];
        for (int j : g.joints) {
            if (j < 0 || static_cast<size_t>(j) >= out->nodes.size()) {
                logPrint(LOG_WARN, kTag, "%s: skin %zu names joint %d that does not exist", src.c_str(), i, j);
                // Vertices name joints by their position in this list, so dropping one entry would
                // shift the rest. The whole list is emptied, and the loop below then makes its
                // nodes unskinned.
                skin.joints.clear();
                break;
            }
            skin.joints.push_back(j);
        }
        // Sized to the joints in every case, so both lists can be walked with one index even when
        // the file gives no matrices.
        skin.inverseBind.assign(skin.joints.size(), Mat4());
        if (g.inverseBindMatrices >= 0 && !skin.joints.empty()) {
            std::vector<float> f;
            size_t n = 0;
            // More matrices than joints are accepted and the extra ones ignored; fewer are
            // refused, because the copy below reads 16 floats for each joint.
            if (r.floats(g.inverseBindMatrices, TINYGLTF_TYPE_MAT4, &f, &n) && n >= skin.joints.size()) {
                for (size_t k = 0; k < skin.joints.size(); ++k) std::memcpy(skin.inverseBind[k].m, &f[k * 16], 64);
            } else {
                logPrint(LOG_WARN, kTag, "%s: skin %zu inverse bind matrices unreadable, identities taken",
                         src.c_str(), i);
            }
        }
    }
    // A skinned node whose vertices name joints its skin lacks is drawn unskinned.
    for (size_t i = 0; i < out->nodes.size(); ++i) {
        ModelNode& node = out->nodes[i];
        if (node.skin < 0 || node.mesh < 0) continue;
        const size_t joints = out->skins[static_cast<size_t>(node.skin)].joints.size();
        // One bad vertex is enough to unskin the node, and an empty skin always does. The mesh
        // itself is untouched, so another node may still use it with a larger skin.
        bool ok = joints > 0;
        for (const ModelPrimitive& p : out->meshes[static_cast<size_t>(node.mesh)].primitives)
            for (const auto& j : p.joints)
                for (uint16_t k : j) ok = ok && k < joints;
        if (!ok) {
            logPrint(LOG_WARN, kTag, "%s: node %zu: its mesh names joints its skin lacks, drawn unskinned",
                     src.c_str(), i);
            node.skin = -1;
        }
    }
}

void readAnimations(const Reader& r, const tinygltf::Model& m, const std::string& src, ModelData* out) {
    // An animation is kept even when it loses all its channels, so indices from findAnimation
    // match the order in the file.
    for (size_t i = 0; i < m.animations.size(); ++i) {
        const tinygltf::Animation& g = m.animations[i];
        ModelAnimation anim;
        anim.name = g.name;
        for (size_t c = 0; c < g.channels.size(); ++c) {
            const tinygltf::AnimationChannel& ch = g.channels[c];
            ModelChannel channel;
            if (ch.target_path == "translation") channel.path = ModelChannel::Path::TRANSLATION;
            else if (ch.target_path == "rotation") channel.path = ModelChannel::Path::ROTATION;
            else if (ch.target_path == "scale") channel.path = ModelChannel::Path::SCALE;
            else continue;  // morph weights are not read
            const bool targetOk = ch.target_node >= 0 && static_cast<size_t>(ch.target_node) < out->nodes.size();
            const bool samplerOk = ch.sampler >= 0 && static_cast<size_t>(ch.sampler) < g.samplers.size();
            if (!targetOk || !samplerOk) {
                logPrint(LOG_WARN, kTag, "%s: animation %zu channel %zu has no node or sampler", src.c_str(), i, c);
                continue;
            }
            channel.node = ch.target_node;
            const tinygltf::AnimationSampler& s = g.samplers[static_cast<size_t>(ch.sampler)];
            // A spline falls to LINEAR below, and the flag remembers that its output holds three
            // entries per key.
            const bool cubic = s.interpolation == "CUBICSPLINE";
            channel.interpolation =
                s.interpolation == "STEP" ? ModelChannel::Interpolation::STEP : ModelChannel::Interpolation::LINEAR;
            std::vector<float> times, values;
            size_t nt = 0, nv = 0;
            const bool rotation = channel.path == ModelChannel::Path::ROTATION;
            const int type = rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3;
            const size_t comps = rotation ? 4 : 3;
            // A spline with 5 keys must have 15 output values, the other kinds 5. At least one key
            // is required, which times.back() below depends on.
            bool ok = r.floats(s.input, TINYGLTF_TYPE_SCALAR, &times, &nt) && r.floats(s.output, type, &values, &nv) &&
                      nt > 0 && nv == (cubic ? nt * 3 : nt);
            // ModelChannel::sample searches the times by halving, which needs them sorted. Equal
            // neighbours are allowed.
            for (size_t k = 1; ok && k < nt; ++k) ok = times[k] >= times[k - 1];
            if (!ok) {
                logPrint(LOG_WARN, kTag, "%s: animation %zu channel %zu has bad keys, left out", src.c_str(), i, c);
                continue;
            }
            channel.times = times;
            channel.values.resize(nt);
            for (size_t k = 0; k < nt; ++k) {
                // A cubic spline stores in-tangent, value, out-tangent per key: the value is the middle one.
                const float* v = &values[(cubic ? k * 3 + 1 : k) * comps];
                // For key 2 of a rotation spline the entry is 2 * 3 + 1 = 7, which starts at float
                // 28. Vectors of three get 0 as their fourth number.
                channel.values[k] = Vec4(v[0], v[1], v[2], rotation ? v[3] : 0);
            }
            // The keys are sorted, so the last one is the channel's greatest.
            anim.duration = std::max(anim.duration, times.back());
            anim.channels.push_back(std::move(channel));
        }
        out->animations.push_back(std::move(anim));
    }
}

} // namespace

// --- ModelChannel / ModelData ----------------------------------------------------------------

Vec4 ModelChannel::sample(float t) const {
    if (times.empty()) return {};
    // Written with a negation so that a NaN time also ends here and gives the first key.
    if (!(t > times.front())) return values.front();
    if (t >= times.back()) return values.back();
    // Finds the first key later than t. With keys at 0, 1 and 3 and t = 2, hi is 2 and lo is 1.
    // The two returns above guarantee that both exist.
    const size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    const size_t lo = hi - 1;
    const Vec4& a = values[lo];
    const Vec4& b = values[hi];
    const float span = times[hi] - times[lo];
    // A step channel holds the earlier key until the next one is reached.
    if (interpolation == Interpolation::STEP || !(span > 0)) return a;
    // Continuing the example, u = (2 - 1) / 2 = 0.5, halfway between the two values.
    const float u = (t - times[lo]) / span;
    // Rotations are turned along the arc; mixing the four numbers separately would give
    // quaternions that are no longer of unit length.
    if (path == Path::ROTATION) {
        const Quaternion q = Quaternion::slerp(Quaternion(a.x, a.y, a.z, a.w), Quaternion(b.x, b.y, b.z, b.w), u);
        return {q.x, q.y, q.z, q.w};
    }
    return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u, 0};
}

int ModelData::findAnimation(const std::string& name) const {
    // An empty name is a request for the default, not a search for an unnamed animation.
    if (name.empty()) return animations.empty() ? -1 : 0;
    for (size_t i = 0; i < animations.size(); ++i)
        if (animations[i].name == name) return static_cast<int>(i);
    return -1;
}

int ModelData::findNode(const std::string& name) const {
    // When several nodes share a name, the one with the lowest index is returned.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// --- reading ---------------------------------------------------------------------------------

std::shared_ptr<const ModelData> readModelData(const unsigned char* bytes, size_t size, const std::string& fullPath) {
    const char* src = fullPath.c_str();
    if (!bytes || size == 0) {
        logPrint(LOG_WARN, kTag, "%s: empty model file", src);
        return nullptr;
    }
    // The second comparison covers the loader's parameter, which is an unsigned int.
    if (size > kMaxFileBytes || size > std::numeric_limits<unsigned int>::max()) {
        logPrint(LOG_WARN, kTag, "%s: model file larger than 64 MiB", src);
        return nullptr;
    }
    const bool binary = size >= 4 && std::memcmp(bytes, "glTF", 4) == 0;
    // The JSON part: all of a text file, the first chunk of a binary one.
    const char* json = reinterpret_cast<const char*>(bytes);
    size_t jsonSize = size;
    if (binary) {
        // A binary file starts with a 12-byte header (mark, version, total length) and an 8-byte
        // chunk header (length, type), hence 20. The size is tested first, so the reads that
        // follow stay within the bytes. The chunk's length is compared with what remains after
        // those 20.
        if (size < 20 || readU32(bytes + 4) != 2 || readU32(bytes + 8) > size || readU32(bytes + 16) != 0x4E4F534Au ||
            readU32(bytes + 12) > size - 20) {
            logPrint(LOG_WARN, kTag, "%s: not a glTF 2 binary file, or truncated", src);
            return nullptr;
        }
        json += 20;
        jsonSize = readU32(bytes + 12);
    }
    // Must come before the loader is called, which is where the recursion would happen.
    if (jsonDepth(json, jsonSize) > kMaxJsonDepth) {
        logPrint(LOG_WARN, kTag, "%s: JSON nested deeper than %d levels", src, kMaxJsonDepth);
        return nullptr;
    }

    auto data = std::make_shared<ModelData>();
    data->path = fullPath;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(fullPath).parent_path();
    // A bare file name has no parent folder, so the current one is used. On an error the result is
    // empty, and FileAccess then lets nothing be opened.
    FileAccess access{std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ec)};
    tinygltf::TinyGLTF loader;
    // The loader keeps the address of access, and below that of sink, so both must live until
    // loading is done. They are locals of this function for that reason.
    loader.SetFsCallbacks(tinygltf::FsCallbacks{&fileExists, &expandPath, &readWholeFile, &writeNothing, &access});
    tinygltf::Model model;
    ImageSink sink{&data->images, &model};
    loader.SetImageLoader(&keepImageBytes, &sink);
    std::string err, warn;
    const std::string baseDir = folder.empty() ? "." : folder.string();
    bool ok = false;
    // Exceptions from parsing are turned into the same null and log line as an ordinary failure,
    // so callers need no handler.
    try {
        ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes, static_cast<unsigned int>(size), baseDir)
                    : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes),
                                                 static_cast<unsigned int>(size), baseDir);
    } catch (const std::exception& e) {
        err = e.what();
        ok = false;
    }
    if (!ok) {
        while (!err.empty() && err.back() == '\n') err.pop_back();
        logPrint(LOG_WARN, kTag, "%s: cannot read the model: %s", src, err.c_str());
        return nullptr;
    }
    // The sink only grew the list as far as the last picture delivered. Afterwards there is one
    // entry per glTF image, so the indices from baseColourImage fit.
    data->images.resize(model.images.size());
    for (size_t i = 0; i < model.images.size(); ++i) {
        // An unnamed picture goes by its file name, which also makes the warning below easier to
        // follow.
        data->images[i].name = model.images[i].name.empty() ? model.images[i].uri : model.images[i].name;
        if (data->images[i].bytes.empty())
            logPrint(LOG_WARN, kTag, "%s: picture %zu (%s) not found", src, i, data->images[i].name.c_str());
    }
    Reader reader(model, fullPath);
    // The order of these four calls is fixed: skins need nodes and meshes, animations need nodes.
    // Only a bad node tree ends the reading here.
    if (!readNodes(model, fullPath, data.get())) return nullptr;
    readMeshes(reader, model, fullPath, data.get());
    readSkins(reader, model, fullPath, data.get());
    readAnimations(reader, model, fullPath, data.get());
    return data;
}

std::shared_ptr<const ModelData> readModelFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(path);
    if (full.empty()) {
        logPrint(LOG_WARN, kTag, "no model file %s", path.c_str());
        return nullptr;
    }
    // Asked before loading, so a file over the limit is never brought into memory. A negative size
    // is treated as missing.
    const int64_t fileSize = files->getFileSize(full);
    if (fileSize < 0 || static_cast<uint64_t>(fileSize) > kMaxFileBytes) {
        logPrint(LOG_WARN, kTag, "%s: missing or larger than 64 MiB", full.c_str());
        return nullptr;
    }
    // The bytes stay owned by d until readModelData returns; the model holds copies and keeps no
    // pointer into them.
    Data d = files->getDataFromFile(full);
    return readModelData(d.getBytes(), d.getSize(), full);
}

// --- ModelCache ------------------------------------------------------------------------------

namespace {
ModelCache* g_cache = nullptr;
// Guards the g_cache pointer alone. The contents of a cache are guarded by its own _mutex.
std::mutex g_cacheMutex;
} // namespace

// Created on first use under the lock, so two threads arriving together get the same instance.
ModelCache* ModelCache::getInstance() {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (!g_cache) g_cache = new ModelCache();
    return g_cache;
}

// The next getInstance makes a new, empty cache. A pointer obtained earlier must not be used after
// this call.
void ModelCache::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    delete g_cache;
    g_cache = nullptr;
}

std::shared_ptr<const ModelData> ModelCache::get(const std::string& path) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    // The lock is released before the file is read, so one slow model does not hold up threads
    // that want others.
    if (!full.empty()) {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _models.find(full);
        if (it != _models.end()) return it->second;
    }
    std::shared_ptr<const ModelData> model = readModelFile(path);
    // Failures are not remembered: the next request for the same file tries again.
    if (!model) return nullptr;
    std::lock_guard<std::mutex> lock(_mutex);
    // Two threads may have read the same file at once. emplace keeps the entry that came first and
    // returns it, so both get the same model and the second copy is dropped. The key is the full
    // path, so different ways of naming a file share one entry.
    return _models.emplace(model->path, model).first->second;
}

void ModelCache::remove(const std::string& path) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    std::lock_guard<std::mutex> lock(_mutex);
    // If the file can no longer be found, the name is used as given, which still works when the
    // caller passes the full path. Holders of the model keep it, and the next get reads the file
    // again.
    _models.erase(full.empty() ? path : full);
}

size_t ModelCache::size() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _models.size();
}

} // namespace eng
