#pragma once
// The node that shows a skeleton: it poses nothing by itself (see
// SkeletonAnimation for the animated node) and draws the skeleton's region and
// mesh attachments, in draw order, as batched triangles through the renderer.
//
// Space. The skeleton's origin is the node's origin (node space, y up); the
// node's own transform places it in the parent.
//
// Drawing. Each shown region or mesh becomes indexed triangles coloured
// skeleton colour x slot colour x attachment colour x the node's displayed
// colour and opacity (premultiplied by alpha when the page texture is).
// Consecutive attachments with the same page texture and blend mode share one
// TrianglesCommand; blend modes map to:
//     normal    ONE or SRC_ALPHA (straight pages), ONE_MINUS_SRC_ALPHA
//     additive  ONE or SRC_ALPHA (straight pages), ONE
//     multiply  DST_COLOR, ONE_MINUS_SRC_ALPHA
//     screen    ONE, ONE_MINUS_SRC_COLOR
// Attachments whose page has no texture are skipped, and so are slots whose
// colour alpha is 0.
//
// Data. A renderer either owns its skeleton data (read from files by its own
// init; the atlas too when it read it) or draws data that someone else keeps
// alive for at least as long as the node.
//
// A node whose files could not be read has no skeleton: it draws nothing and
// every query answers as for an empty skeleton.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/RenderCommand.h"
#include "engine/render/VertexTypes.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/Skeleton.h"

namespace eng::skel {

class Atlas;

class SkeletonRenderer : public Node {
public:
    // On data kept alive by the caller.
    static SkeletonRenderer* createWithData(const SkeletonData* data);
    // Reads the JSON against a caller's atlas (which must outlive the node).
    static SkeletonRenderer* createWithFile(const std::string& jsonFile, Atlas* atlas, float scale = 1);
    // Reads both files; the node owns atlas and data.
    static SkeletonRenderer* createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                            float scale = 1);

    SkeletonRenderer();
    ~SkeletonRenderer() override;

    // The init forms return false (and log) when the data cannot be read; the
    // node then stays without a skeleton.
    bool initWithData(const SkeletonData* data, bool ownsData = false);
    bool initWithJsonFile(const std::string& jsonFile, Atlas* atlas, float scale);
    bool initWithJsonFile(const std::string& jsonFile, const std::string& atlasFile, float scale);

    Skeleton* getSkeleton() const { return _skeleton.get(); }
    const SkeletonData* getSkeletonData() const { return _data; }
    bool ownsSkeletonData() const { return _ownsData; }
    bool hasSkeleton() const { return _skeleton != nullptr; }

    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    Bone* findBone(std::string_view name) const;
    Slot* findSlot(std::string_view name) const;
    bool setSkin(std::string_view name);
    Attachment* getAttachment(std::string_view slotName, std::string_view attachmentName) const;
    bool setAttachment(std::string_view slotName, std::string_view attachmentName);

    // Skeleton bounds scaled by the node's scale and moved by its position (the
    // node's rotation is not applied); a zero rectangle at the position when
    // nothing is shown.
    Rect getBoundingBox() const override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Statistics of the last draw.
    size_t getDrawnCommandCount() const { return _commandCount; }
    size_t getDrawnVertexCount() const { return _verts.size(); }
    size_t getDrawnTriangleCount() const { return _indices.size() / 3; }

    static BlendFunc blendFuncFor(BlendMode mode, bool premultipliedTexture);

protected:
    void setSkeletonData(const SkeletonData* data);
    // Fills the vertex and index buffers and the batches for the current pose.
    void buildGeometry();

    std::unique_ptr<Skeleton> _skeleton;
    const SkeletonData* _data = nullptr;
    std::unique_ptr<SkeletonData> _ownedData;
    std::unique_ptr<Atlas> _ownedAtlas;
    bool _ownsData = false;

private:
    struct Batch {
        unsigned int texture = 0;
        BlendFunc blend;
        size_t firstVertex = 0, vertexCount = 0;
        size_t firstIndex = 0, indexCount = 0;
    };
    std::vector<V3F_C4B_T2F> _verts;
    std::vector<uint16_t> _indices;
    std::vector<Batch> _batches;
    std::vector<std::unique_ptr<TrianglesCommand>> _commands;
    std::vector<float> _scratch;
    size_t _commandCount = 0;
};

} // namespace eng::skel
