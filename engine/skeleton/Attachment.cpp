/*
 * Maps attachments onto their atlas regions and computes where their vertices lie in the world.
 * The atlas loader finds a region by path and passes it to setRegion, which sets the texture
 * coordinates. For a region attachment, updateOffset then stores four corners in bone space, and
 * computeWorldVertices moves these by the bone's matrix; it reads nothing else, so updateOffset
 * has to run again after a change of region, size, scale, rotation or position. Both setRegion
 * methods keep a pointer to the region, so the atlas must stay alive while that pointer is in use.
 */
#include "engine/skeleton/Attachment.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Skeleton.h"

namespace eng::skel {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

void RegionAttachment::setRegion(const AtlasRegion& region) {
    _region = &region;
    regionOffsetX = region.offsetX;
    regionOffsetY = region.offsetY;
    regionWidth = region.width;
    regionHeight = region.height;
    regionOriginalWidth = region.originalWidth;
    regionOriginalHeight = region.originalHeight;
    // Corners: bottom left, top left, top right, bottom right. Texture v grows
    // downwards. A turned region is stored rotated a quarter turn
    // counter-clockwise: the picture's top edge lies along the packed
    // rectangle's left edge.
    if (region.rotate) {
        _uvs[0] = region.u2; _uvs[1] = region.v2;
        _uvs[2] = region.u;  _uvs[3] = region.v2;
        _uvs[4] = region.u;  _uvs[5] = region.v;
        _uvs[6] = region.u2; _uvs[7] = region.v;
    } else {
        _uvs[0] = region.u;  _uvs[1] = region.v2;
        _uvs[2] = region.u;  _uvs[3] = region.v;
        _uvs[4] = region.u2; _uvs[5] = region.v;
        _uvs[6] = region.u2; _uvs[7] = region.v2;
    }
}

void RegionAttachment::updateOffset() {
    float origW = regionOriginalWidth, origH = regionOriginalHeight;
    float regW = regionWidth, regH = regionHeight, offX = regionOffsetX, offY = regionOffsetY;
    // With no region and no original size, the attachment's own size stands in for both, which
    // makes the scale below plain scaleX and scaleY and centres the rectangle.
    if (!_region && origW == 0 && origH == 0) {
        origW = regW = width;
        origH = regH = height;
        offX = offY = 0;
    }
    // Scale from region pixels to the attachment's size.
    float rsx = origW != 0 ? width / origW * scaleX : 0;
    float rsy = origH != 0 ? height / origH * scaleY : 0;
    float left = -width / 2 * scaleX + offX * rsx;
    float bottom = -height / 2 * scaleY + offY * rsy;
    float right = left + regW * rsx;
    float top = bottom + regH * rsy;
    float r = rotation * kDegToRad;
    float cs = std::cos(r), sn = std::sin(r);
    // Turns the corner about the attachment's origin first and then moves it by x, y; the other
    // order would swing the position around the bone as well.
    auto put = [&](int i, float lx, float ly) {
        _offsets[i] = lx * cs - ly * sn + x;
        _offsets[i + 1] = lx * sn + ly * cs + y;
    };
    // The corner order must match that of _uvs in setRegion, or the picture would appear turned or
    // mirrored.
    put(0, left, bottom);
    put(2, left, top);
    put(4, right, top);
    put(6, right, bottom);
}

// out needs room for eight floats: x, y for each corner in the order of _offsets.
void RegionAttachment::computeWorldVertices(const Bone& bone, float* out) const {
    for (int i = 0; i < 8; i += 2) {
        float ox = _offsets[i], oy = _offsets[i + 1];
        out[i] = bone.a * ox + bone.b * oy + bone.worldX;
        out[i + 1] = bone.c * ox + bone.d * oy + bone.worldY;
    }
}

void VertexAttachment::computeWorldVertices(const Slot& slot, float* out) const {
    if (bones.empty()) {
        // Here a deform holds complete positions that replace the vertices, unlike the weighted
        // case below, where it holds offsets to add. A deform of another length is ignored.
        const std::vector<float>& src = slot.deform.size() == vertices.size() ? slot.deform : vertices;
        const Bone& bone = slot.bone();
        size_t n = std::min(static_cast<size_t>(worldVerticesLength), src.size());
        for (size_t i = 0; i + 1 < n; i += 2) {
            float vx = src[i], vy = src[i + 1];
            out[i] = bone.a * vx + bone.b * vy + bone.worldX;
            out[i + 1] = bone.c * vx + bone.d * vy + bone.worldY;
        }
        return;
    }
    // For each vertex, bones holds a count followed by that many indices into the skeleton's
    // bones, while vertices holds x, y, weight for each influence. b and v walk the two lists side
    // by side.
    const auto& skeletonBones = slot.bone().skeleton().bones();
    const int boneCount = static_cast<int>(skeletonBones.size());
    // A weighted deform holds one x, y offset per influence.
    const bool deformed = !slot.deform.empty() && slot.deform.size() == vertices.size() / 3 * 2;
    size_t b = 0, v = 0;
    for (int w = 0; w + 1 < worldVerticesLength && b < bones.size(); w += 2) {
        float wx = 0, wy = 0;
        int n = bones[b++];
        for (int k = 0; k < n && b < bones.size(); ++k, ++b, v += 3) {
            int bi = bones[b];
            // An influence with a bad bone index or missing data adds nothing, but the loop header
            // still advances b and v, so later influences stay matched with their data.
            if (bi < 0 || bi >= boneCount || v + 2 >= vertices.size()) continue;
            const Bone& bone = *skeletonBones[bi];
            float vx = vertices[v], vy = vertices[v + 1], weight = vertices[v + 2];
            if (deformed) {
                // Vertex data has three floats per influence and the deform two: the third
                // influence starts at v = 6, so its offset is at 4.
                size_t d = v / 3 * 2;
                vx += slot.deform[d];
                vy += slot.deform[d + 1];
            }
            wx += (bone.a * vx + bone.b * vy + bone.worldX) * weight;
            wy += (bone.c * vx + bone.d * vy + bone.worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

void MeshAttachment::setRegion(const AtlasRegion& region) {
    _region = &region;
    updateUVs();
}

// Has to run again whenever regionUVs changes, as setRegion maps only the values present at that
// moment.
void MeshAttachment::updateUVs() {
    _uvs.resize(regionUVs.size());
    // Without a region these values leave the coordinates as they are in regionUVs.
    float u = 0, v = 0, w = 1, h = 1;
    bool rotate = false;
    if (_region) {
        u = _region->u;
        v = _region->v;
        w = _region->u2 - _region->u;
        h = _region->v2 - _region->v;
        rotate = _region->rotate;
    }
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        float s = regionUVs[i], t = regionUVs[i + 1];
        if (rotate) {
            // The same quarter turn as in RegionAttachment::setRegion: the picture's top left, s =
            // 0 and t = 0, lands at u, v + h, the packed rectangle's bottom left.
            _uvs[i] = u + t * w;
            _uvs[i + 1] = v + (1 - s) * h;
        } else {
            _uvs[i] = u + s * w;
            _uvs[i + 1] = v + t * h;
        }
    }
}

std::unique_ptr<RegionAttachment> AttachmentLoader::newRegionAttachment(const Skin*, const std::string& name,
                                                                        const std::string& path) {
    auto a = std::make_unique<RegionAttachment>(name);
    a->path = path;
    return a;
}

std::unique_ptr<MeshAttachment> AttachmentLoader::newMeshAttachment(const Skin*, const std::string& name,
                                                                    const std::string& path) {
    auto a = std::make_unique<MeshAttachment>(name);
    a->path = path;
    return a;
}

std::unique_ptr<BoundingBoxAttachment> AttachmentLoader::newBoundingBoxAttachment(const Skin*,
                                                                                  const std::string& name) {
    return std::make_unique<BoundingBoxAttachment>(name);
}

std::unique_ptr<RegionAttachment> AtlasAttachmentLoader::newRegionAttachment(const Skin* skin,
                                                                             const std::string& name,
                                                                             const std::string& path) {
    // The region is looked up by path, not by the attachment's name, so several attachments can
    // show the same region.
    const AtlasRegion* region = _atlas.findRegion(path);
    if (!region) {
        _error = "region not found in atlas: " + path + " (region attachment " + name + ")";
        return nullptr;
    }
    // The base loader creates the object and sets its path; this override only adds the region.
    auto a = AttachmentLoader::newRegionAttachment(skin, name, path);
    a->setRegion(*region);
    return a;
}

std::unique_ptr<MeshAttachment> AtlasAttachmentLoader::newMeshAttachment(const Skin* skin, const std::string& name,
                                                                         const std::string& path) {
    const AtlasRegion* region = _atlas.findRegion(path);
    if (!region) {
        // A null result comes with its reason in _error, which names both the path and the
        // attachment.
        _error = "region not found in atlas: " + path + " (mesh attachment " + name + ")";
        return nullptr;
    }
    auto a = AttachmentLoader::newMeshAttachment(skin, name, path);
    a->setRegion(*region);
    return a;
}

} // namespace eng::skel
