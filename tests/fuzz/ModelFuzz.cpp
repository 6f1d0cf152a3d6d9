// glTF models from memory (text or binary, told apart by their first bytes):
// whatever reads is posed by every animation and its boxes are computed on
// the null backend.
#include "FuzzSupport.h"
#include "engine/3d/Animation3D.h"
#include "engine/3d/Model.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    static eng::NullRenderBackend backend(64, 64);
    if (eng::RenderBackend::getCurrent() != &backend) eng::RenderBackend::setCurrent(&backend);
    // A path in the scratch folder: buffers and pictures named by the file
    // are looked for there (and nowhere else).
    const std::string path = fuzz::scratch() + "model.gltf";
    std::shared_ptr<const eng::ModelData> model = eng::readModelData(data, size, path);
    if (!model) return 0;
    for (const eng::ModelAnimation& a : model->animations)
        for (const eng::ModelChannel& c : a.channels) (void)c.sample(a.duration * 0.5f);
    // Pose it as a sprite would, through a file the cache reads back.
    if (!fuzz::writeFile(path, data, size)) return 0;
    eng::ModelCache::destroyInstance();
    if (eng::Sprite3D* sprite = eng::Sprite3D::create(path)) {
        sprite->retain();
        for (size_t i = 0; i < model->animations.size(); ++i) {
            eng::Animation3D* anim = eng::Animation3D::create(path, model->animations[i].name);
            if (!anim) continue;
            const std::vector<int> map = sprite->mapNodesOf(anim->getModel());
            sprite->applyAnimation(anim, anim->getDuration() * 0.5f, map);
            (void)sprite->getModelAABB();
        }
        (void)sprite->getAABB();
        sprite->release();
    }
    eng::ModelCache::destroyInstance();
    eng::AutoreleasePool::current()->clear();
    return 0;
}
