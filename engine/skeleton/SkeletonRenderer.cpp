#include "engine/skeleton/SkeletonRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonTextures.h"

namespace eng::skel {

namespace {

constexpr size_t kMaxBatchVertices = 65535;
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

uint8_t toByte(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

} // namespace

SkeletonRenderer* SkeletonRenderer::createWithData(const SkeletonData* data) {
    auto* node = new SkeletonRenderer();
    node->initWithData(data, false);
    node->autorelease();
    return node;
}

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& jsonFile, Atlas* atlas, float scale) {
    auto* node = new SkeletonRenderer();
    node->initWithJsonFile(jsonFile, atlas, scale);
    node->autorelease();
    return node;
}

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                                   float scale) {
    auto* node = new SkeletonRenderer();
    node->initWithJsonFile(jsonFile, atlasFile, scale);
    node->autorelease();
    return node;
}

SkeletonRenderer::SkeletonRenderer() {
    installEngineTextureHooks();
    flushDeferredTextureReferences();
}

SkeletonRenderer::~SkeletonRenderer() {
    // The pose refers to the data, the data's attachments to the atlas.
    _skeleton.reset();
    _ownedData.reset();
    _ownedAtlas.reset();
}

void SkeletonRenderer::setSkeletonData(const SkeletonData* data) {
    _data = data;
    _skeleton = data ? std::make_unique<Skeleton>(*data) : nullptr;
    if (_skeleton) {
        _skeleton->setToSetupPose();
        _skeleton->updateWorldTransform();
    }
}

bool SkeletonRenderer::initWithData(const SkeletonData* data, bool ownsData) {
    _ownsData = ownsData;
    setSkeletonData(data);
    return data != nullptr;
}

bool SkeletonRenderer::initWithJsonFile(const std::string& jsonFile, Atlas* atlas, float scale) {
    _ownsData = true;
    if (!atlas) {
        logPrint(LOG_DEBUG, "skeleton", "no atlas for %s", jsonFile.c_str());
        return false;
    }
    SkeletonJson reader(*atlas);
    reader.scale = scale;
    std::unique_ptr<SkeletonData> data = reader.readSkeletonDataFile(jsonFile);
    if (!data) {
        logPrint(LOG_DEBUG, "skeleton", "cannot read %s: %s", jsonFile.c_str(), reader.error().c_str());
        return false;
    }
    _ownedData = std::move(data);
    setSkeletonData(_ownedData.get());
    return true;
}

bool SkeletonRenderer::initWithJsonFile(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    _ownsData = true;
    std::string error;
    std::unique_ptr<Atlas> atlas = Atlas::createFromFile(atlasFile, &error);
    if (!atlas) {
        logPrint(LOG_DEBUG, "skeleton", "cannot read atlas %s: %s", atlasFile.c_str(), error.c_str());
        return false;
    }
    _ownedAtlas = std::move(atlas);
    if (!initWithJsonFile(jsonFile, _ownedAtlas.get(), scale)) {
        _ownedAtlas.reset();
        return false;
    }
    return true;
}

// --- pose -------------------------------------------------------------------------

void SkeletonRenderer::updateWorldTransform() {
    if (_skeleton) _skeleton->updateWorldTransform();
}

void SkeletonRenderer::setToSetupPose() {
    if (_skeleton) _skeleton->setToSetupPose();
}

void SkeletonRenderer::setBonesToSetupPose() {
    if (_skeleton) _skeleton->setBonesToSetupPose();
}

void SkeletonRenderer::setSlotsToSetupPose() {
    if (_skeleton) _skeleton->setSlotsToSetupPose();
}

Bone* SkeletonRenderer::findBone(std::string_view name) const {
    return _skeleton ? _skeleton->findBone(name) : nullptr;
}

Slot* SkeletonRenderer::findSlot(std::string_view name) const {
    return _skeleton ? _skeleton->findSlot(name) : nullptr;
}

bool SkeletonRenderer::setSkin(std::string_view name) { return _skeleton && _skeleton->setSkin(name); }

Attachment* SkeletonRenderer::getAttachment(std::string_view slotName, std::string_view attachmentName) const {
    return _skeleton ? _skeleton->getAttachment(slotName, attachmentName) : nullptr;
}

bool SkeletonRenderer::setAttachment(std::string_view slotName, std::string_view attachmentName) {
    return _skeleton && _skeleton->setAttachment(slotName, attachmentName);
}

Rect SkeletonRenderer::getBoundingBox() const {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!_skeleton || !_skeleton->getBounds(minX, minY, maxX, maxY)) return Rect(_position.x, _position.y, 0, 0);
    float x0 = minX * _scaleX, x1 = maxX * _scaleX;
    float y0 = minY * _scaleY, y1 = maxY * _scaleY;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return Rect(_position.x + x0, _position.y + y0, x1 - x0, y1 - y0);
}

// --- drawing ----------------------------------------------------------------------

BlendFunc SkeletonRenderer::blendFuncFor(BlendMode mode, bool premultiplied) {
    const uint32_t src = premultiplied ? blend::ONE : blend::SRC_ALPHA;
    switch (mode) {
    case BlendMode::Additive: return BlendFunc{src, blend::ONE};
    case BlendMode::Multiply: return BlendFunc{blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA};
    case BlendMode::Screen: return BlendFunc{blend::ONE, blend::ONE_MINUS_SRC_COLOR};
    case BlendMode::Normal:
    default: return BlendFunc{src, blend::ONE_MINUS_SRC_ALPHA};
    }
}

void SkeletonRenderer::buildGeometry() {
    _verts.clear();
    _indices.clear();
    _batches.clear();
    if (!_skeleton) return;

    const Skeleton& sk = *_skeleton;
    const float nodeR = _displayedColor.r / 255.0f, nodeG = _displayedColor.g / 255.0f,
                nodeB = _displayedColor.b / 255.0f, nodeA = _displayedOpacity / 255.0f;

    for (const Slot* slot : sk.drawOrder()) {
        const Attachment* att = slot->attachment();
        if (!att) continue;
        const AtlasRegion* region = nullptr;
        const Color* attColor = nullptr;
        const float* uvs = nullptr;
        const uint16_t* tris = nullptr;
        size_t vertCount = 0, triCount = 0;

        if (att->type() == AttachmentType::Region) {
            auto* ra = static_cast<const RegionAttachment*>(att);
            region = ra->region();
            attColor = &ra->color;
            vertCount = 4;
            _scratch.resize(8);
            ra->computeWorldVertices(slot->bone(), _scratch.data());
            uvs = ra->uvs();
            tris = kQuadIndices;
            triCount = 6;
        } else if (att->type() == AttachmentType::Mesh) {
            auto* ma = static_cast<const MeshAttachment*>(att);
            region = ma->region();
            attColor = &ma->color;
            vertCount = static_cast<size_t>(ma->worldVerticesLength / 2);
            if (vertCount == 0 || ma->uvs().size() < vertCount * 2) continue;
            _scratch.resize(vertCount * 2);
            ma->computeWorldVertices(*slot, _scratch.data());
            uvs = ma->uvs().data();
            tris = ma->triangles.data();
            triCount = ma->triangles.size();
            // A mesh naming a vertex it does not have is not drawn.
            bool valid = triCount % 3 == 0;
            for (size_t i = 0; valid && i < triCount; ++i) valid = tris[i] < vertCount;
            if (!valid) continue;
        } else {
            continue;
        }
        if (vertCount > kMaxBatchVertices || triCount == 0) continue;
        Texture2D* texture = region ? pageTexture(region->page) : nullptr;
        if (!texture) continue;

        const float a = sk.color.a * slot->color.a * attColor->a * nodeA;
        if (a <= 0) continue;
        const bool pma = texture->hasPremultipliedAlpha();
        const float m = pma ? a : 1.0f;
        Color4B c(toByte(sk.color.r * slot->color.r * attColor->r * nodeR * m),
                  toByte(sk.color.g * slot->color.g * attColor->g * nodeG * m),
                  toByte(sk.color.b * slot->color.b * attColor->b * nodeB * m), toByte(a));

        BlendFunc bf = blendFuncFor(slot->data().blendMode, pma);
        if (_batches.empty() || _batches.back().texture != texture->getName() || _batches.back().blend != bf ||
            _batches.back().vertexCount + vertCount > kMaxBatchVertices) {
            Batch b;
            b.texture = texture->getName();
            b.blend = bf;
            b.firstVertex = _verts.size();
            b.firstIndex = _indices.size();
            _batches.push_back(b);
        }
        Batch& batch = _batches.back();
        const uint16_t base = static_cast<uint16_t>(batch.vertexCount);
        for (size_t i = 0; i < vertCount; ++i) {
            V3F_C4B_T2F v;
            v.vertices = Vec3(_scratch[i * 2], _scratch[i * 2 + 1], 0);
            v.colors = c;
            v.texCoords = Tex2F(uvs[i * 2], uvs[i * 2 + 1]);
            _verts.push_back(v);
        }
        for (size_t i = 0; i < triCount; ++i) _indices.push_back(static_cast<uint16_t>(base + tris[i]));
        batch.vertexCount += vertCount;
        batch.indexCount = _indices.size() - batch.firstIndex;
    }
}

void SkeletonRenderer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    buildGeometry();
    _commandCount = 0;
    if (!renderer) return;
    // Buffers are complete now: their storage stays put until the next draw.
    while (_commands.size() < _batches.size()) _commands.push_back(std::make_unique<TrianglesCommand>());
    for (const Batch& b : _batches) {
        if (b.indexCount == 0) continue;
        TrianglesCommand::Triangles t;
        t.verts = _verts.data() + b.firstVertex;
        t.vertCount = b.vertexCount;
        t.indices = _indices.data() + b.firstIndex;
        t.indexCount = b.indexCount;
        TrianglesCommand* cmd = _commands[_commandCount++].get();
        cmd->init(_globalZOrder, b.texture, _glProgramState, b.blend, t, transform, flags);
        renderer->addCommand(cmd);
    }
}

} // namespace eng::skel
