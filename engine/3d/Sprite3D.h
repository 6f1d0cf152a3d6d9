#pragma once
// Sprite3D: a node that shows a 3D model (see Model.h): its meshes placed by
// the model's node tree and skins, painted with the model's pictures (or a
// texture given later), posed by 3D animations (Animate3D) and drawn with
// depth testing through the renderer, one custom command per sprite.
//
// Transform: the node's 2D transform (position, rotation about z, scale,
// anchor) with the z position, the z scale and a 3D rotation added:
//   translate(x, y, z) * rotation3D * [2D rotation, scale and anchor] * scaleZ.
// Children of the sprite are drawn in its model space. Skews are not carried
// into 3D.
//
// Drawing: the view-projection of the scene's default camera (the renderer's
// projection outside a scene); the model's colour is the node's displayed
// colour and opacity, blended premultiplied. Without GL the draw is counted
// and nothing is drawn.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/Mesh.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/math/Geometry3D.h"
#include "engine/render/RenderCommand.h"
#include "engine/scene/Node.h"

namespace eng {

class Animation3D;
class Texture2D;
struct ModelData;

class Sprite3D : public Node {
public:
    // Null (and a log line) when the model cannot be read.
    static Sprite3D* create(const std::string& modelPath);
    Sprite3D();
    ~Sprite3D() override;

    // Reads the model (through the model cache) and makes its meshes; false
    // when it cannot, leaving the sprite as it was.
    [[nodiscard]] virtual bool initWithFile(const std::string& modelPath);
    const std::string& getModelPath() const { return _modelPath; }
    std::shared_ptr<const ModelData> getModelData() const { return _model; }

    // --- meshes --------------------------------------------------------------
    size_t getMeshCount() const { return _meshes.size(); }
    Mesh* getMeshByIndex(size_t i) const { return i < _meshes.size() ? _meshes.at(i) : nullptr; }
    // The first mesh of that model mesh name, or null.
    Mesh* getMeshByName(const std::string& name) const;
    const Vector<Mesh*>& getMeshes() const { return _meshes; }
    // Every mesh gets the texture.
    void setTexture(Texture2D* texture);
    // False (and the textures kept) when the file does not load.
    bool setTexture(const std::string& file);

    // --- boxes ---------------------------------------------------------------
    // The visible meshes' boxes merged (each recalculated first), in model space.
    AABB getModelAABB() const;
    // That box through the node-to-parent transform: in the parent's space.
    AABB getAABB() const;
    // The x-y rectangle of getAABB.
    Rect getBoundingBox() const override;

    // --- 3D transform ----------------------------------------------------------
    // Degrees around x, then y, then z (counter-clockwise, right-handed).
    void setRotation3D(const Vec3& degrees);
    const Vec3& getRotation3D() const { return _rotation3D; }
    void setRotationQuat(const Quaternion& q);
    const Quaternion& getRotationQuat() const { return _rotationQuat; }
    Mat4 getNodeToParentTransform() const override;

    // --- animation -------------------------------------------------------------
    // The pose of `animation` at `time` (seconds, clamped to its length) on the
    // nodes that `nodeMap` maps its channels' nodes to (-1: none); see Animate3D.
    void applyAnimation(const Animation3D* animation, float time, const std::vector<int>& nodeMap);
    // For each node of `model`, the node of this sprite's model of the same name (-1: none).
    std::vector<int> mapNodesOf(const ModelData& model) const;
    // Back to the model's rest pose.
    void resetPose();
    // The model-space matrix of a node of the model (identity for an unknown one).
    Mat4 getNodeTransform(const std::string& nodeName) const;

    const BlendFunc& getBlendFunc() const { return _blend; }
    void setBlendFunc(const BlendFunc& b) { _blend = b; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    friend class Mesh;
    struct LocalPose {
        Vec3 translation;
        Quaternion rotation;
        Vec3 scale{1, 1, 1};
    };
    // Node matrices and mesh positions for the current pose, when it changed.
    void updatePose() const;
    void onDraw(const Mat4& viewProjection, const Mat4& transform);
    Texture2D* textureForImage(int image) const;

    std::string _modelPath;
    std::shared_ptr<const ModelData> _model;
    Vector<Mesh*> _meshes;
    std::vector<LocalPose> _pose;
    mutable std::vector<Mat4> _world;  // model space matrix of every node
    mutable bool _poseDirty = true;
    Vec3 _rotation3D;
    Quaternion _rotationQuat;
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand _command;
};

} // namespace eng
