/*
 * Turns a posed skeleton into triangle commands for the renderer, and supplies hooks through which
 * atlas pages find their textures. The init methods accept or read skeleton data, build a skeleton
 * on it and compute its world transforms once. Drawing takes two passes: the first gathers
 * vertices, indices and runs of equal texture and blend, the second makes one command per run.
 * Drawing does not update world transforms, so a caller that moves bones calls
 * updateWorldTransform first. The commands point into the node's own buffers, which the next draw
 * overwrites.
 */
#include "engine/skeleton/SkeletonRenderer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/SkeletonJson.h"

namespace eng {

namespace {

constexpr unsigned int kGlNearest = 0x2600, kGlLinear = 0x2601, kGlClampToEdge = 0x812F, kGlRepeat = 0x2901;

std::once_flag g_hooksOnce;
// Written once, inside the call_once below, before the hooks that read it are installed.
std::thread::id g_mainThread;

unsigned int glFilter(skel::AtlasFilter f) {
    // Pages carry no mipmaps: the mipmap filters fall back to linear.
    return f == skel::AtlasFilter::Nearest ? kGlNearest : kGlLinear;
}

Texture2D* texture(skel::TextureHandle h) { return static_cast<Texture2D*>(h); }

} // namespace

void installSkeletonTextureHooks() {
    std::call_once(g_hooksOnce, [] {
        g_mainThread = std::this_thread::get_id();
        skel::AtlasTextureHooks hooks;
        hooks.load = [](skel::AtlasPage& page) -> skel::TextureHandle {
            TextureCache* cache = TextureCache::getInstance();
            Texture2D* t = cache->getTextureForKey(page.path);
            if (!t) {
                // Checked only after the cache lookup has missed, so a worker still gets a picture
                // that is already cached.
                if (std::this_thread::get_id() != g_mainThread) {
                    // GL work is main-thread work: off it only cached pictures serve.
                    logPrint(LOG_DEBUG, "skeleton", "atlas page not in the texture cache: %s", page.path.c_str());
                    return nullptr;
                }
                t = cache->addImage(page.path);
                if (!t) return nullptr;
                // Filters and wrapping are set only on a texture loaded here; one found in the
                // cache keeps the parameters it already has.
                t->setTexParameters(glFilter(page.minFilter), glFilter(page.magFilter),
                                    page.uWrap == skel::AtlasWrap::Repeat ? kGlRepeat : kGlClampToEdge,
                                    page.vWrap == skel::AtlasWrap::Repeat ? kGlRepeat : kGlClampToEdge);
            }
            // The handle given to the page carries its own reference, which the release hook gives
            // back.
            t->retain();
            return t;
        };
        hooks.retain = [](skel::TextureHandle h) { texture(h)->retain(); };
        hooks.release = [](skel::TextureHandle h) { texture(h)->release(); };
        hooks.size = [](skel::TextureHandle h, float& w, float& hgt) {
            w = static_cast<float>(texture(h)->getPixelsWide());
            hgt = static_cast<float>(texture(h)->getPixelsHigh());
            // A texture without width or height counts as having no usable size.
            return w > 0 && hgt > 0;
        };
        skel::setAtlasTextureHooks(std::move(hooks));
        skel::setSkeletonFileReader([](const std::string& path, std::string& contents) {
            Data d = FileUtils::getInstance()->getDataFromFile(path);
            if (d.isNull()) return false;
            contents = d.toString();
            return true;
        });
    });
}

// With premultiplied alpha the colour already contains its alpha, so additive takes the source at
// ONE; otherwise SRC_ALPHA applies it during blending. Multiply and screen use the same factors
// for both kinds of texture. Normal leaves the switch and picks one of the two standard alpha
// blends.
BlendFunc skeletonBlendFunc(skel::BlendMode mode, bool pma) {
    switch (mode) {
    case skel::BlendMode::Additive: return {pma ? blend::ONE : blend::SRC_ALPHA, blend::ONE};
    case skel::BlendMode::Multiply: return {blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA};
    case skel::BlendMode::Screen: return {blend::ONE, blend::ONE_MINUS_SRC_COLOR};
    case skel::BlendMode::Normal: break;
    }
    return pma ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

SkeletonRenderer* SkeletonRenderer::createWithData(skel::SkeletonData* data, bool ownsData) {
    return createInitialisedBy<SkeletonRenderer>([&](SkeletonRenderer* n) { return n->initWithData(data, ownsData); });
}

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& jsonFile, skel::Atlas* atlas, float scale) {
    return createInitialisedBy<SkeletonRenderer>([&](SkeletonRenderer* n) { return n->initWithJsonFile(jsonFile, atlas, scale); });
}

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                                   float scale) {
    return createInitialisedBy<SkeletonRenderer>([&](SkeletonRenderer* n) { return n->initWithJsonFile(jsonFile, atlasFile, scale); });
}

SkeletonRenderer::SkeletonRenderer() = default;

// Tears down from user to used: the skeleton was built on the data, so it goes before it.
// _ownsData is also true for data read from a file, but there _ownedData holds the pointer;
// testing both keeps that data from being deleted twice.
SkeletonRenderer::~SkeletonRenderer() {
    _skeleton.reset();
    if (_ownsData && !_ownedData) delete _data;  // data handed over by createWithData
    _ownedData.reset();   // the data refers to the atlas: it goes first
    _ownedAtlas.reset();
}

// Data that is null or has no bones is refused before any member changes, so after false the node
// has not taken ownership and the caller still holds the data.
bool SkeletonRenderer::initWithData(skel::SkeletonData* data, bool ownsData) {
    if (!data || data->bones.empty()) return false;
    _data = data;
    _ownsData = ownsData;
    _skeleton = std::make_unique<skel::Skeleton>(*data);
    // Gives the bones world transforms at once, so bounds and drawing work before the first
    // explicit update.
    _skeleton->updateWorldTransform();
    return true;
}

// The data read here is owned by the node but refers to the given atlas, so a caller's atlas must
// outlive the node. The reader itself is local and is needed only until its error text has been
// logged.
bool SkeletonRenderer::initWithJsonFile(const std::string& jsonFile, skel::Atlas* atlas, float scale) {
    if (!atlas) return false;
    skel::SkeletonJson reader(*atlas);
    reader.scale = scale;
    _ownedData = reader.readSkeletonDataFile(jsonFile);
    if (!_ownedData) {
        logPrint(LOG_DEBUG, "skeleton", "%s: %s", jsonFile.c_str(), reader.error().c_str());
        return false;
    }
    return initWithData(_ownedData.get(), true);
}

// The atlas is read first because the attachments take their regions from it. It is stored in the
// node before the overload above runs, so it lives as long as the data that refers to it.
bool SkeletonRenderer::initWithJsonFile(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    std::string error;
    _ownedAtlas = skel::Atlas::createFromFile(atlasFile, &error);
    if (!_ownedAtlas) {
        logPrint(LOG_DEBUG, "skeleton", "%s: %s", atlasFile.c_str(), error.c_str());
        return false;
    }
    return initWithJsonFile(jsonFile, _ownedAtlas.get(), scale);
}

// A node without a skeleton (its data could not be read) answers with nothing.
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
skel::Bone* SkeletonRenderer::findBone(const std::string& name) const {
    return _skeleton ? _skeleton->findBone(name) : nullptr;
}
skel::Slot* SkeletonRenderer::findSlot(const std::string& name) const {
    return _skeleton ? _skeleton->findSlot(name) : nullptr;
}
bool SkeletonRenderer::setSkin(const std::string& name) { return _skeleton && _skeleton->setSkin(name); }

skel::Attachment* SkeletonRenderer::getAttachment(const std::string& slotName, const std::string& attachmentName) const {
    return _skeleton ? _skeleton->getAttachment(slotName, attachmentName) : nullptr;
}

bool SkeletonRenderer::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    return _skeleton && _skeleton->setAttachment(slotName, attachmentName);
}

// Converts corner values to origin and size: bounds from (-10, 0) to (30, 80) give a rect at (-10,
// 0) measuring 40 by 80.
Rect SkeletonRenderer::getSkeletonBounds() const {
    float minX, minY, maxX, maxY;
    if (!_skeleton || !_skeleton->getBounds(minX, minY, maxX, maxY)) return Rect::ZERO;
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect SkeletonRenderer::getBoundingBox() const {
    return getNodeToParentAffineTransform().applyRect(getSkeletonBounds());
}

void SkeletonRenderer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Clearing comes before the skeleton test, so the statistics read zero for a node that has
    // none.
    _verts.clear();
    _indices.clear();
    _runs.clear();
    _commandCount = 0;
    if (!_skeleton) return;

    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const uint16_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};
    const skel::Color& sc = _skeleton->color;
    const float nodeR = _displayedColor.r / 255.f, nodeG = _displayedColor.g / 255.f;
    const float nodeB = _displayedColor.b / 255.f, nodeA = _displayedOpacity / 255.f;

    for (const skel::Slot* slot : _skeleton->drawOrder()) {
        const skel::Attachment* att = slot->attachment();
        if (!att) continue;
        const float* uvs = nullptr;
        const uint16_t* tris = nullptr;
        size_t vertexCount = 0, triCount = 0;
        const skel::Color* ac = nullptr;
        const skel::AtlasRegion* region = nullptr;
        if (att->type() == skel::AttachmentType::Region) {
            auto* r = static_cast<const skel::RegionAttachment*>(att);
            region = r->region();
            // An attachment without an atlas region has no texture to draw with. Skipping it here
            // does not end the current run.
            if (!region) continue;
            _world.resize(8);
            r->computeWorldVertices(slot->bone(), _world.data());
            uvs = r->uvs();
            tris = kQuadTriangles;
            vertexCount = 4;
            triCount = 6;
            ac = &r->color;
        } else if (att->type() == skel::AttachmentType::Mesh) {
            auto* m = static_cast<const skel::MeshAttachment*>(att);
            region = m->region();
            if (!region || m->triangles.empty()) continue;
            // worldVerticesLength counts floats, two for each vertex. The check that follows keeps
            // the copy loop below from reading past the end of the texture coordinates.
            vertexCount = static_cast<size_t>(m->worldVerticesLength / 2);
            if (m->uvs().size() < vertexCount * 2) continue;
            _world.resize(vertexCount * 2);
            m->computeWorldVertices(*slot, _world.data());
            uvs = m->uvs().data();
            tris = m->triangles.data();
            triCount = m->triangles.size();
            ac = &m->color;
        } else {
            continue;
        }
        Texture2D* tex = region->page ? texture(region->page->texture) : nullptr;
        // An attachment this large would not fit even into an empty run, so it is left out whole.
        if (!tex || vertexCount >= Renderer::VBO_SIZE) continue;

        const skel::Color& c = slot->color;
        // Alphas multiply: a slot at 0.5 under a node opacity of 128, with the other two at 1,
        // gives 0.5 * 128 / 255, about 0.251, which becomes byte 64.
        float a = sc.a * c.a * ac->a * nodeA;
        if (a <= 0) continue;  // nothing to see, whatever the blend
        float r = sc.r * c.r * ac->r * nodeR, g = sc.g * c.g * ac->g * nodeG, b = sc.b * c.b * ac->b * nodeB;
        const bool pma = tex->hasPremultipliedAlpha() && !_ignorePremultiplied;
        if (pma) {
            r *= a;
            g *= a;
            b *= a;
        }
        // Clamping keeps tints outside 0 to 1 from wrapping around in the byte; adding 0.5 rounds
        // to nearest, so 0.5 becomes 128.
        auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        const Color4B color(byte(r), byte(g), byte(b), byte(a));
        const BlendFunc blendFunc = skeletonBlendFunc(slot->data().blendMode, pma);

        // A new run starts when texture or blend changes, or when the vertices would exceed
        // VBO_SIZE - 1. Only neighbours in draw order are merged, since joining slots further
        // apart would change what covers what.
        if (_runs.empty() || _runs.back().texture != tex || _runs.back().blend != blendFunc ||
            _runs.back().vertexCount + vertexCount > Renderer::VBO_SIZE - 1)
            _runs.push_back(Run{tex, blendFunc, _verts.size(), 0, _indices.size(), 0});
        Run& run = _runs.back();
        // Indices count from the run's first vertex, not from the start of _verts. A second quad
        // in a run has base 4, so its triangles become 4, 5, 6 and 6, 7, 4.
        const uint16_t base = static_cast<uint16_t>(run.vertexCount);
        for (size_t i = 0; i < vertexCount; ++i) {
            V3F_C4B_T2F v;
            v.vertices = Vec3(_world[i * 2], _world[i * 2 + 1], 0);
            v.colors = color;
            v.texCoords = Tex2F(uvs[i * 2], uvs[i * 2 + 1]);
            _verts.push_back(v);
        }
        for (size_t i = 0; i < triCount; ++i) _indices.push_back(static_cast<uint16_t>(base + tris[i]));
        run.vertexCount += vertexCount;
        run.indexCount += triCount;
    }

    while (_commands.size() < _runs.size()) _commands.push_back(std::make_unique<TrianglesCommand>());
    // Pointers into _verts and _indices are taken only now that both are complete; growing them
    // during the first pass could have moved their storage.
    for (const Run& run : _runs) {
        TrianglesCommand::Triangles t;
        t.verts = _verts.data() + run.firstVertex;
        t.vertCount = run.vertexCount;
        t.indices = _indices.data() + run.firstIndex;
        t.indexCount = run.indexCount;
        // Command objects are reused from draw to draw and the pool never shrinks here. Each is
        // held by unique_ptr, so its address stays valid for the renderer when the vector grows.
        TrianglesCommand& cmd = *_commands[_commandCount++];
        cmd.init(_globalZOrder, run.texture, _glProgramState, run.blend, t, transform, flags);
        renderer->addCommand(&cmd);
    }
}

} // namespace eng
