#pragma once
// Reads skeleton data from the JSON export (the 2.x and 3.x shapes).
//
// Read: bones (with the older inheritRotation/inheritScale flags or the newer
// "transform" modes), slots (colour, dark colour, setup attachment, blend mode,
// the older "additive" flag), skins (an object of skins, or a list of
// {name, attachments}), attachments (region, mesh, weighted mesh in both
// shapes, linked mesh, bounding box), events, and animations with bone
// timelines (rotate, translate, scale, shear), slot timelines (attachment,
// colour, the light colour of two-colour keys), deform ("ffd" in older files),
// draw order and events. Constraints (ik, transform, path) and their
// timelines, and path, point and clipping attachments, are skipped.
//
// A file of another shape, or data that contradicts itself (a slot naming a
// missing bone, an index out of range, a region missing from the atlas), gives
// null and an error text; the reader never throws.
#include <memory>
#include <string>
#include <string_view>

#include "engine/skeleton/SkeletonData.h"

namespace eng::skel {

class SkeletonJson {
public:
    // Attachments get their regions from the atlas.
    explicit SkeletonJson(const Atlas& atlas);
    // Attachments come from the given loader (not owned); null: attachments
    // without pictures.
    explicit SkeletonJson(AttachmentLoader* loader);
    ~SkeletonJson();
    SkeletonJson(const SkeletonJson&) = delete;
    SkeletonJson& operator=(const SkeletonJson&) = delete;

    // Multiplies positions and sizes (not scales). 1 by default.
    float scale = 1;

    [[nodiscard]] std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);
    [[nodiscard]] std::unique_ptr<SkeletonData> readSkeletonData(std::string_view json);
    // Empty after a successful read.
    const std::string& error() const { return _error; }

private:
    struct Impl;
    std::unique_ptr<AttachmentLoader> _ownedLoader;
    AttachmentLoader* _loader;
    std::string _error;
};

} // namespace eng::skel
