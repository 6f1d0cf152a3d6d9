#pragma once
// Attachments: what a slot shows. Regions (one textured quad), meshes (plain or
// weighted over several bones), bounding-box polygons.
//
// Coordinates follow the skeleton's space: y up, angles in degrees,
// counter-clockwise.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/Atlas.h"

namespace eng::skel {

class Bone;
class Slot;
class Skin;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

enum class AttachmentType { Region, Mesh, BoundingBox };

class Attachment {
public:
    virtual ~Attachment() = default;
    const std::string& name() const { return _name; }
    AttachmentType type() const { return _type; }

protected:
    Attachment(std::string name, AttachmentType type) : _name(std::move(name)), _type(type) {}

private:
    std::string _name;
    AttachmentType _type;
};

// A picture quad placed in its bone's space.
class RegionAttachment : public Attachment {
public:
    // Corner order of offsets(), uvs() and world vertices: bottom left, top left,
    // top right, bottom right (x, y pairs).
    explicit RegionAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Region) {}

    std::string path;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    Color color;

    // Takes the region's placement data and texture coordinates.
    void setRegion(const AtlasRegion& region);
    const AtlasRegion* region() const { return _region; }
    // Recomputes the corner offsets from the placement and the region sizes;
    // call after changing x, y, scale, rotation, width or height.
    void updateOffset();

    const float* offsets() const { return _offsets; }
    const float* uvs() const { return _uvs; }
    // Four corners in world space (8 floats).
    void computeWorldVertices(const Bone& bone, float* out) const;

    // Region sizes used by updateOffset (taken from the atlas region; without a
    // region they equal the attachment's own size).
    float regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;

private:
    const AtlasRegion* _region = nullptr;
    float _offsets[8] = {};
    float _uvs[8] = {};
};

// Vertices bound to one bone (plain) or to several bones with weights.
class VertexAttachment : public Attachment {
public:
    // Plain: `bones` is empty and `vertices` holds x, y per vertex in the
    // slot bone's space. Weighted: for each vertex `bones` holds a count n and
    // n bone indices, and `vertices` holds x, y, weight per influence.
    std::vector<int> bones;
    std::vector<float> vertices;
    int worldVerticesLength = 0;  // 2 per vertex

    bool isWeighted() const { return !bones.empty(); }
    // World positions of all vertices (worldVerticesLength floats), taking the
    // slot's deform when it has one.
    void computeWorldVertices(const Slot& slot, float* out) const;
    // Whether a deform keyed for `source` applies to this attachment.
    virtual bool appliesDeform(const VertexAttachment* source) const { return source == this; }

protected:
    VertexAttachment(std::string name, AttachmentType type) : Attachment(std::move(name), type) {}
};

class MeshAttachment : public VertexAttachment {
public:
    explicit MeshAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Mesh) {}

    std::string path;
    Color color;
    std::vector<float> regionUVs;   // per vertex, 0..1 in the picture (v down)
    std::vector<uint16_t> triangles;
    int hullLength = 0;
    std::vector<int> edges;
    float width = 0, height = 0;
    // Set for a linked mesh: the mesh whose geometry this one shares.
    MeshAttachment* parentMesh = nullptr;
    bool inheritDeform = false;

    void setRegion(const AtlasRegion& region);
    const AtlasRegion* region() const { return _region; }
    // Texture coordinates in the page, per vertex (recomputed by setRegion).
    const std::vector<float>& uvs() const { return _uvs; }
    void updateUVs();
    bool appliesDeform(const VertexAttachment* source) const override {
        return source == this || (inheritDeform && parentMesh == source);
    }

private:
    const AtlasRegion* _region = nullptr;
    std::vector<float> _uvs;
};

// A polygon for hit tests; drawn by nothing.
class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(std::string name)
        : VertexAttachment(std::move(name), AttachmentType::BoundingBox) {}
};

// Makes attachments for the skeleton reader. The base loader makes them
// without pictures; AtlasAttachmentLoader gives them their atlas regions.
class AttachmentLoader {
public:
    virtual ~AttachmentLoader() = default;
    // Null with error() set when the attachment cannot be made.
    virtual std::unique_ptr<RegionAttachment> newRegionAttachment(const Skin* skin, const std::string& name,
                                                                  const std::string& path);
    virtual std::unique_ptr<MeshAttachment> newMeshAttachment(const Skin* skin, const std::string& name,
                                                              const std::string& path);
    virtual std::unique_ptr<BoundingBoxAttachment> newBoundingBoxAttachment(const Skin* skin,
                                                                            const std::string& name);
    const std::string& error() const { return _error; }

protected:
    std::string _error;
};

class AtlasAttachmentLoader : public AttachmentLoader {
public:
    explicit AtlasAttachmentLoader(const Atlas& atlas) : _atlas(atlas) {}
    std::unique_ptr<RegionAttachment> newRegionAttachment(const Skin* skin, const std::string& name,
                                                          const std::string& path) override;
    std::unique_ptr<MeshAttachment> newMeshAttachment(const Skin* skin, const std::string& name,
                                                      const std::string& path) override;

private:
    const Atlas& _atlas;
};

} // namespace eng::skel
