#pragma once
// The engine's skeleton node: one posed skeleton drawn through the renderer.
//
// Drawing: the slots in draw order; region and mesh attachments become
// indexed triangles in the node's space (the skeleton's origin is the node's
// origin). Consecutive attachments with the same page texture and blend mode
// go into one triangles command, and the renderer batches consecutive
// commands further. Vertex colour = skeleton colour x slot colour x
// attachment colour x the node's displayed colour and opacity, premultiplied
// when the page texture is. Blend modes: normal, additive, multiply, screen.
//
// Textures: installSkeletonTextureHooks() makes atlas pages take their
// pictures from the engine's texture cache (loading them on the main thread;
// on other threads only pictures already cached are used) and routes the
// runtime's file reading through the engine's file lookup. The engine's
// start-up (eng::registerEngineLibrary) installs them, through
// skel::installEngineTextureHooks, on the main thread.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderCommand.h"
#include "engine/render/VertexTypes.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/Skeleton.h"

namespace eng {

class Texture2D;

// Installs the atlas texture hooks and the file reader (once; later calls do
// nothing). The calling thread counts as the main thread.
void installSkeletonTextureHooks();

// The GL blend function of a slot blend mode for textures with or without
// premultiplied alpha.
BlendFunc skeletonBlendFunc(skel::BlendMode mode, bool premultipliedAlpha);

class SkeletonRenderer : public Node {
public:
    // A node on data someone else owns (it must outlive the node), or owns
    // when `ownsData` is true.
    static SkeletonRenderer* createWithData(skel::SkeletonData* data, bool ownsData = false);
    // Reads the JSON against the given atlas (which stays the caller's).
    static SkeletonRenderer* createWithFile(const std::string& jsonFile, skel::Atlas* atlas, float scale = 1);
    // Reads both files; the node owns what it read. Null when either fails.
    static SkeletonRenderer* createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                            float scale = 1);

    SkeletonRenderer();
    ~SkeletonRenderer() override;

    [[nodiscard]] bool initWithData(skel::SkeletonData* data, bool ownsData);
    [[nodiscard]] bool initWithJsonFile(const std::string& jsonFile, skel::Atlas* atlas, float scale);
    [[nodiscard]] bool initWithJsonFile(const std::string& jsonFile, const std::string& atlasFile, float scale);

    skel::Skeleton* getSkeleton() const { return _skeleton.get(); }
    skel::SkeletonData* getSkeletonData() const { return _data; }
    bool ownsSkeletonData() const { return _ownsData; }

    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    skel::Bone* findBone(const std::string& name) const;
    skel::Slot* findSlot(const std::string& name) const;
    bool setSkin(const std::string& name);
    skel::Attachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    // Draws every slot with textures of premultiplied alpha as if they were
    // not (off by default: each page texture says what it holds).
    void setIgnorePremultipliedAlpha(bool on) { _ignorePremultiplied = on; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // The shown attachments' bounds in the parent's space.
    Rect getBoundingBox() const override;
    // The shown attachments' bounds in the node's space (Rect::ZERO when none).
    Rect getSkeletonBounds() const;

    // Statistics of the last draw.
    size_t getDrawnCommands() const { return _commandCount; }
    size_t getDrawnTriangles() const { return _indices.size() / 3; }

protected:
    skel::SkeletonData* _data = nullptr;
    bool _ownsData = false;
    std::unique_ptr<skel::Atlas> _ownedAtlas;
    std::unique_ptr<skel::SkeletonData> _ownedData;
    std::unique_ptr<skel::Skeleton> _skeleton;

private:
    struct Run {
        Texture2D* texture;
        BlendFunc blend;
        size_t firstVertex, vertexCount, firstIndex, indexCount;
    };
    std::vector<V3F_C4B_T2F> _verts;
    std::vector<uint16_t> _indices;
    std::vector<float> _world;
    std::vector<Run> _runs;
    std::vector<std::unique_ptr<TrianglesCommand>> _commands;
    size_t _commandCount = 0;
    bool _ignorePremultiplied = false;
};

} // namespace eng
