#pragma once
// A 3D model as read from a glTF 2.0 file: the node tree with its rest
// poses, triangle meshes, skins, animations by name and the pictures the
// meshes are painted with. Read once per file and shared (ModelCache); the
// data never changes after reading, so sprites and animations share it.
//
// What is read: node names, children, translation / rotation / scale or a
// matrix; mesh primitives drawn as triangles with positions, the first
// texture coordinates and, for skinned meshes, four joints and weights per
// vertex, indexed or not; the base colour texture of each primitive's
// material; skins with their joints and inverse bind matrices; animation
// channels on translation, rotation and scale with linear, step or
// cubic-spline samplers (a spline is sampled at its keys, linearly between).
// Normals, other materials, morph targets and cameras are not read.
//
// Files: ".gltf" (JSON, with its buffers and pictures beside it or in data
// URIs) and ".glb" (binary, everything inside), told apart by their first
// bytes. Bad input gives null and a log line (tag "Model"): a missing,
// truncated or malformed file, JSON nested deeper than 512 levels, a buffer
// or picture outside the model's folder or larger than 64 MiB, a node tree
// with a cycle or a node with two parents. Inconsistent parts are left out
// with a log line and the rest is kept: accessors reading past their buffer
// view or buffer, sparse accessors, non-finite numbers, primitives with more
// than 65535 vertices, index counts that are not whole triangles or indices
// past the vertices, skins whose joints a mesh's vertices name past, and
// animation channels with bad keys.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/VertexTypes.h"

namespace eng {

struct ModelPrimitive {
    std::vector<Vec3> positions;
    std::vector<Tex2F> texCoords;  // one per position, or empty
    std::vector<std::array<uint16_t, 4>> joints;  // skinned primitives: one per position
    std::vector<std::array<float, 4>> weights;    // the same
    std::vector<uint16_t> indices;                // whole triangles, each below the vertex count
    int image = -1;                               // index into ModelData::images, -1 for none
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    Vec3 translation;
    Quaternion rotation;
    Vec3 scale{1, 1, 1};
    bool hasMatrix = false;  // a fixed matrix instead of translation, rotation and scale
    Mat4 matrix;
    int mesh = -1;
    int skin = -1;
    bool inScene = false;  // drawn: in the model's scene
};

struct ModelSkin {
    std::vector<int> joints;        // node indices
    std::vector<Mat4> inverseBind;  // one per joint
};

struct ModelChannel {
    enum class Path { TRANSLATION, ROTATION, SCALE };
    enum class Interpolation { LINEAR, STEP };
    int node = -1;
    Path path = Path::TRANSLATION;
    Interpolation interpolation = Interpolation::LINEAR;
    std::vector<float> times;   // non-decreasing, finite
    std::vector<Vec4> values;   // one per time (xyz for translation and scale, a quaternion for rotation)
    // The value at time t (the first key before it, the last after it).
    Vec4 sample(float t) const;
};

struct ModelAnimation {
    std::string name;
    float duration = 0;  // the last key time over all channels
    std::vector<ModelChannel> channels;
};

struct ModelImage {
    std::string name;
    std::vector<unsigned char> bytes;  // the encoded picture (PNG or JPEG); empty when it was not found
};

struct ModelData {
    std::string path;  // the full path it was read from
    std::vector<ModelNode> nodes;
    std::vector<int> order;  // every node, parents before their children
    std::vector<ModelMesh> meshes;
    std::vector<ModelSkin> skins;
    std::vector<ModelAnimation> animations;
    std::vector<ModelImage> images;

    // The animation of that name (the first one for ""), -1 when none.
    int findAnimation(const std::string& name) const;
    int findNode(const std::string& name) const;
};

// Reads a file found through the engine's file lookup; null (and a log line) when it cannot.
std::shared_ptr<const ModelData> readModelFile(const std::string& path);
// Reads a file already in memory (its folder is where its buffers and pictures are looked for).
std::shared_ptr<const ModelData> readModelData(const unsigned char* bytes, size_t size, const std::string& fullPath);

// The models read so far, by full path. Safe from any thread.
class ModelCache {
public:
    static ModelCache* getInstance();
    // Empties the cache (models in use stay alive with their users).
    static void destroyInstance();

    // The cached model of the file, read on first use; null when it cannot be read.
    std::shared_ptr<const ModelData> get(const std::string& path);
    void remove(const std::string& path);
    size_t size() const;

private:
    ModelCache() = default;
    mutable std::mutex _mutex;
    std::unordered_map<std::string, std::shared_ptr<const ModelData>> _models;
};

} // namespace eng
