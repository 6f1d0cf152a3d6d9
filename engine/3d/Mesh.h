#pragma once
// One drawable part of a 3D sprite: a triangle list of a model's mesh, placed
// by its node (or bent by its skin), with its texture, visibility and box.
// Made and posed by its Sprite3D; positions are in the sprite's model space.
//
// Its GL buffers belong to the context current when it first drew; they are
// made again in a new context and freed only in their own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Geometry3D.h"

namespace eng {

class Sprite3D;
class Texture2D;
struct ModelData;
struct ModelPrimitive;

class Mesh : public Ref {
public:
    ~Mesh() override;

    // The model's mesh name.
    const std::string& getName() const { return _name; }
    // The model node that places it.
    const std::string& getNodeName() const { return _nodeName; }
    bool isVisible() const { return _visible; }
    void setVisible(bool v) { _visible = v; }
    bool isSkinned() const { return _skin >= 0; }

    // Recomputes the box from the current pose (the sprite's animation included).
    void calculateAABB();
    // The box of the last calculateAABB, in model space.
    const AABB& getAABB() const { return _aabb; }

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);

    size_t getVertexCount() const { return _positions.size(); }
    size_t getIndexCount() const;
    // The posed positions in model space.
    const std::vector<Vec3>& getPositions() const { return _positions; }

private:
    friend class Sprite3D;
    Mesh() = default;
    void draw();  // GL work of the sprite's command
    void releaseGL();

    Sprite3D* _owner = nullptr;  // cleared when the sprite goes
    std::shared_ptr<const ModelData> _model;
    const ModelPrimitive* _primitive = nullptr;
    std::string _name, _nodeName;
    int _node = -1, _skin = -1;
    bool _visible = true;
    AABB _aabb;
    Texture2D* _texture = nullptr;  // retained
    std::vector<Vec3> _positions;
    bool _verticesDirty = true;
    unsigned int _vbo = 0, _ibo = 0;
    uint32_t _contextId = 0;
};

} // namespace eng
