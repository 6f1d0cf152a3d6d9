/*
 * Builds meshes from a loaded model, keeps a pose for its nodes, and draws the result as one
 * queued command. initWithFile makes a mesh for each primitive of the nodes in the scene and
 * resets the pose. applyAnimation changes the local poses and marks them dirty; updatePose later
 * turns them into node matrices and vertex positions, when draw or getNodeTransform asks. draw
 * queues the command, and onDraw issues the GL calls when that command runs. _pose and _world are
 * both indexed by the node numbers of _model, so a new model needs resetPose before anything reads
 * them.
 */
#include "engine/3d/Sprite3D.h"

#include <GLES2/gl2.h>

#include "engine/3d/Animation3D.h"
#include "engine/3d/DrawProjection.h"
#include "engine/3d/Model.h"
#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {
// Cache key of the shared 1x1 white texture that stands in for a picture that is absent or does
// not decode.
constexpr const char* kWhiteKey = "/__sprite3d_white__";
}

Sprite3D* Sprite3D::create(const std::string& modelPath) {
    return createInitialisedBy<Sprite3D>([&](Sprite3D* s) { return s->initWithFile(modelPath); });
}

Sprite3D::Sprite3D() { setFlatTransform(false); }  // depth, turns in space and a z scale

Sprite3D::~Sprite3D() {
    // A mesh is reference counted and may outlive the sprite in someone else's hands, so its back
    // pointer is cleared here.
    for (Mesh* m : _meshes) m->_owner = nullptr;
}

// Finds or makes the texture for a picture number. A negative number, one past the end, empty
// bytes or a failed decode all end at the white texture; null is left for when that cannot be made
// either.
Texture2D* Sprite3D::textureForImage(int image) const {
    TextureCache* cache = TextureCache::getInstance();
    if (_model && image >= 0 && static_cast<size_t>(image) < _model->images.size() &&
        !_model->images[static_cast<size_t>(image)].bytes.empty()) {
        // Path and number together name the picture: number 2 of "a.mdl" has the key
        // "a.mdl#image2". Sprites of the same model therefore share one decoded texture.
        const std::string key = _model->path + "#image" + std::to_string(image);
        if (Texture2D* t = cache->getTextureForKey(key)) return t;
        const auto& bytes = _model->images[static_cast<size_t>(image)].bytes;
        RefPtr<Image> img(new Image());
        img->release();  // the holder keeps the one reference
        if (img->initWithImageData(bytes.data(), bytes.size())) {
            if (Texture2D* t = cache->addImage(img.get(), key)) return t;
        }
        logPrint(LOG_WARN, "Model", "%s: picture %d does not decode, drawn white", _model->path.c_str(), image);
    }
    if (Texture2D* t = cache->getTextureForKey(kWhiteKey)) return t;
    // One opaque RGBA texel is enough, since all texture coordinates then read the same colour.
    const unsigned char white[4] = {255, 255, 255, 255};
    RefPtr<Image> img(new Image());
    img->release();
    if (!img->initWithRawData(white, sizeof white, 1, 1)) return nullptr;
    return cache->addImage(img.get(), kWhiteKey);
}

bool Sprite3D::initWithFile(const std::string& modelPath) {
    // The model is fetched before any member changes; that order is what keeps the old meshes and
    // pose after a failed load.
    std::shared_ptr<const ModelData> model = ModelCache::getInstance()->get(modelPath);
    if (!model) return false;
    // Meshes of the previous model may still be held elsewhere, so they are detached before the
    // list drops them.
    for (Mesh* m : _meshes) m->_owner = nullptr;
    _meshes.clear();
    _model = model;
    _modelPath = modelPath;
    // This order is kept in _meshes, so it is also the drawing order and decides which of several
    // equal names getMeshByName finds first.
    for (int n : model->order) {
        const ModelNode& node = model->nodes[static_cast<size_t>(n)];
        // Nodes skipped here still have a pose and a matrix, because they can be parents or joints
        // of nodes that do show a mesh. A model mesh used by two nodes gives separate Mesh objects
        // for each.
        if (!node.inScene || node.mesh < 0) continue;
        const ModelMesh& mesh = model->meshes[static_cast<size_t>(node.mesh)];
        for (const ModelPrimitive& prim : mesh.primitives) {
            auto* m = new Mesh();
            m->_owner = this;
            m->_model = model;
            // Points into the model's own storage, so it is valid only as long as that model
            // lives; the mesh is given the model as well.
            m->_primitive = &prim;
            m->_name = mesh.name;
            m->_nodeName = node.name;
            m->_node = n;
            // Skinned only with a joint and a weight for every vertex (a primitive
            // whose joints were left out is placed by its node instead).
            const bool skinned = node.skin >= 0 && prim.joints.size() == prim.positions.size() &&
                                 prim.weights.size() == prim.positions.size();
            m->_skin = skinned ? node.skin : -1;
            // A working copy with one entry per rest position. updatePose overwrites it by index
            // and reads the rest positions from the primitive.
            m->_positions = prim.positions;
            m->setTexture(textureForImage(prim.image));
            _meshes.pushBack(m);
            // The list holds its own reference by now, so the one from new is given back.
            // Releasing before the push would destroy the mesh.
            m->release();
        }
    }
    // Sizes _pose and _world for the new model and marks the pose dirty, so that the meshes get
    // placed by their nodes before the first draw.
    resetPose();
    return true;
}

Mesh* Sprite3D::getMeshByName(const std::string& name) const {
    for (Mesh* m : _meshes)
        if (m->getName() == name) return m;
    return nullptr;
}

void Sprite3D::setTexture(Texture2D* texture) {
    for (Mesh* m : _meshes) m->setTexture(texture);
}

bool Sprite3D::setTexture(const std::string& file) {
    // An empty name counts as a failed load without asking the cache.
    Texture2D* t = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    setTexture(t);
    return true;
}

// --- pose ------------------------------------------------------------------------------------

void Sprite3D::resetPose() {
    _pose.clear();
    if (_model) {
        // Nodes that carry a fixed matrix get an entry too, so that the index stays equal to the
        // node number.
        for (const ModelNode& n : _model->nodes) _pose.push_back({n.translation, n.rotation, n.scale});
    }
    // Identity matrices only hold the places until updatePose assigns them by node number.
    _world.assign(_pose.size(), Mat4());
    _poseDirty = true;
}

std::vector<int> Sprite3D::mapNodesOf(const ModelData& model) const {
    std::vector<int> map(model.nodes.size(), -1);
    if (!_model) return map;
    // For the sprite's own model the numbers map straight across (5 to 5), which also holds for
    // nodes with equal names. Nodes of another model are looked up by name.
    for (size_t i = 0; i < model.nodes.size(); ++i)
        map[i] = &model == _model.get() ? static_cast<int>(i) : _model->findNode(model.nodes[i].name);
    return map;
}

// Writes just the parts its channels name and leaves the rest of the pose alone. Animations
// applied one after another therefore add up, and the later one wins where both set the same part
// of a node.
void Sprite3D::applyAnimation(const Animation3D* animation, float time, const std::vector<int>& nodeMap) {
    if (!animation || !_model) return;
    const ModelAnimation& anim = animation->getAnimation();
    // With a duration of 2, a time of 2.5 samples at 2 and a time of -1 at 0. The clamp needs a
    // duration that is not negative.
    const float t = std::clamp(time, 0.f, anim.duration);
    for (const ModelChannel& ch : anim.channels) {
        if (ch.node < 0 || static_cast<size_t>(ch.node) >= nodeMap.size()) continue;
        const int n = nodeMap[static_cast<size_t>(ch.node)];
        // Covers both -1 for a node without a counterpart and a map made for a model with more
        // nodes than this one.
        if (n < 0 || static_cast<size_t>(n) >= _pose.size()) continue;
        const Vec4 v = ch.sample(t);
        LocalPose& p = _pose[static_cast<size_t>(n)];
        switch (ch.path) {
        case ModelChannel::Path::TRANSLATION: p.translation = Vec3(v.x, v.y, v.z); break;
        // Sampled components need not have unit length, and a rotation matrix built from such a
        // quaternion would scale or distort the node.
        case ModelChannel::Path::ROTATION: p.rotation = Quaternion(v.x, v.y, v.z, v.w).getNormalized(); break;
        case ModelChannel::Path::SCALE: p.scale = Vec3(v.x, v.y, v.z); break;
        }
        // Set only when a channel reached a node, so an animation that matches nothing does not
        // cause the vertices to be worked out again.
        _poseDirty = true;
    }
}

// Const so that queries such as getNodeTransform can call it: it writes the mutable matrices, and
// the meshes through their pointers. While the pose is unchanged it returns at once.
void Sprite3D::updatePose() const {
    if (!_poseDirty || !_model) return;
    const auto& nodes = _model->nodes;
    // The order must list a parent before its children, because each product reads the parent's
    // matrix from this same pass; otherwise a child would follow its parent's previous pose.
    for (int n : _model->order) {
        const ModelNode& node = nodes[static_cast<size_t>(n)];
        const LocalPose& p = _pose[static_cast<size_t>(n)];
        // A node stored as a matrix uses that matrix as it is; its entry in _pose is not read.
        const Mat4 local = node.hasMatrix ? node.matrix : Mat4::fromTRS(p.translation, p.rotation, p.scale);
        _world[static_cast<size_t>(n)] = node.parent >= 0 ? _world[static_cast<size_t>(node.parent)] * local : local;
    }
    for (Mesh* m : _meshes) {
        const ModelPrimitive& prim = *m->_primitive;
        const Mat4& nodeWorld = _world[static_cast<size_t>(m->_node)];
        if (m->_skin < 0) {
            // Starts from the rest positions each time, so rounding errors do not build up from
            // frame to frame.
            for (size_t i = 0; i < prim.positions.size(); ++i) m->_positions[i] = nodeWorld.transformPoint(prim.positions[i]);
        } else {
            // Each vertex is the weighted sum of its joints' moves: joint world
            // times inverse bind (the skinned node's own transform does not count).
            const ModelSkin& skin = _model->skins[static_cast<size_t>(m->_skin)];
            // One product per joint, worked out before the vertex loop because many vertices share
            // a joint. In the bind pose a joint's world matrix and its inverse bind cancel out,
            // which leaves the vertices where they were modelled.
            std::vector<Mat4> joints(skin.joints.size());
            for (size_t j = 0; j < joints.size(); ++j)
                joints[j] = _world[static_cast<size_t>(skin.joints[j])] * skin.inverseBind[j];
            for (size_t i = 0; i < prim.positions.size(); ++i) {
                Vec3 sum;
                float total = 0;
                for (size_t c = 0; c < 4; ++c) {
                    const float w = prim.weights[i][c];
                    if (w == 0) continue;
                    sum += joints[prim.joints[i][c]].transformPoint(prim.positions[i]) * w;
                    total += w;
                }
                // Dividing by the total makes up for weights that do not add up to 1: with 0.5 and
                // 0.3 the sum is divided by 0.8, where it would otherwise be pulled towards the
                // origin. A vertex with practically no weight is placed by its node.
                m->_positions[i] = total > 1e-6f ? sum / total : nodeWorld.transformPoint(prim.positions[i]);
            }
        }
        m->_verticesDirty = true;
    }
    _poseDirty = false;
}

Mat4 Sprite3D::getNodeTransform(const std::string& nodeName) const {
    const int n = _model ? _model->findNode(nodeName) : -1;
    if (n < 0) return Mat4();
    // Brings the matrices up to date first, so the answer follows the latest applyAnimation even
    // when nothing has been drawn since.
    updatePose();
    return _world[static_cast<size_t>(n)];
}

// --- boxes and transform --------------------------------------------------------------------------

AABB Sprite3D::getModelAABB() const {
    AABB box;
    for (Mesh* m : _meshes) {
        if (!m->isVisible()) continue;
        m->calculateAABB();
        box.merge(m->getAABB());
    }
    return box;
}

AABB Sprite3D::getAABB() const {
    AABB box = getModelAABB();
    box.transform(getNodeToParentTransform());
    return box;
}

Rect Sprite3D::getBoundingBox() const {
    const AABB box = getAABB();
    // With no visible mesh there are no corners to measure, so the result is a rectangle of zero
    // size at the node's position.
    if (box.isEmpty()) return Rect(getPosition(), Size::ZERO);
    return Rect(box.min.x, box.min.y, box.max.x - box.min.x, box.max.y - box.min.y);
}

void Sprite3D::setRotation3D(const Vec3& degrees) {
    _rotation3D = degrees;
    // The quaternion is what getNodeToParentTransform uses; the angles are kept for getRotation3D.
    _rotationQuat = Quaternion::fromEulerDegrees(degrees);
}

void Sprite3D::setRotationQuat(const Quaternion& q) {
    _rotationQuat = q.getNormalized();
    _rotation3D = Vec3();  // no longer a set of angles
}

Mat4 Sprite3D::getNodeToParentTransform() const {
    AffineTransform t = getNodeToParentAffineTransform();
    Vec2 p = getPosition();
    if (isIgnoreAnchorPointForPosition()) p += getAnchorPointInPoints();
    // Moves the anchor to the origin, so that the 3D rotation turns the node about its anchor and
    // not about the parent's origin. With position (100, 50), anchor offset (10, 20) and the
    // anchor ignored for positioning, p is (110, 70): it is taken out here and put back by the
    // translation below.
    t.tx -= p.x;
    t.ty -= p.y;
    return Mat4::translation(p.x, p.y, getPositionZ()) * Mat4::rotation(_rotationQuat) * Mat4::fromAffine(t) *
           Mat4::scale(1, 1, getScaleZ());
}

// --- drawing -----------------------------------------------------------------------------------------

void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    updatePose();
    bool any = false;
    for (Mesh* m : _meshes) any = any || (m->isVisible() && m->getIndexCount() > 0);
    // Without a visible mesh that has indices no command is queued, though the pose has been
    // brought up to date.
    if (!any || !renderer) return;
    const DrawProjection projection = DrawProjection::of(this);
    _command.init(_globalZOrder, transform, flags);
    // The transform is captured by value because the command runs after this call has returned.
    // The sprite itself is captured as a bare pointer and owns the command, so it must live until
    // the renderer has run it.
    _command.func = [this, projection, transform] { onDraw(projection.resolve(), transform); };
    renderer->addCommand(&_command);
}

void Sprite3D::onDraw(const Mat4& viewProjection, const Mat4& transform) {
    Renderer* r = Renderer::getActive();
    const bool gl = RenderBackend::isGLCurrent();
    GLProgram* program =
        gl ? GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR) : nullptr;
    // Leaves before any GL state is touched, so there is nothing to restore on this path.
    if (gl && (!program || !program->isLinked())) return;
    if (gl) {
        program->use();
        program->setUniformsForBuiltins(viewProjection, transform);
        program->setUniformLocationWith1i(program->getBuiltinLocationTexture(), 0);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        // Less-or-equal lets a later mesh draw over an earlier one at exactly the same depth.
        glDepthFunc(GL_LEQUAL);
        if (_blend == BlendFunc::DISABLE) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(_blend.src, _blend.dst);
        }
        // One colour for the whole model: the displayed colour and opacity, premultiplied.
        const float o = getDisplayedOpacity() / 255.f;
        const Color3B& c = getDisplayedColor();
        // With the array disabled, GL gives every vertex the constant set next. Colour (255, 128,
        // 0) at opacity 128 has o = 0.502 and becomes about (0.502, 0.252, 0, 0.502).
        glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glVertexAttrib4f(GLProgram::VERTEX_ATTRIB_COLOR, c.r / 255.f * o, c.g / 255.f * o, c.b / 255.f * o, o);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    }
    for (Mesh* m : _meshes) {
        if (!m->isVisible() || m->getIndexCount() == 0) continue;
        if (gl) m->draw();
        if (r) r->countDraw(m->getIndexCount());
    }
    if (gl) {
        // Puts back state that other drawing shares: no depth test, no bound buffers (with one
        // bound, a client array pointer would be read as an offset) and the colour array enabled.
        glDisable(GL_DEPTH_TEST);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    }
}

} // namespace eng
