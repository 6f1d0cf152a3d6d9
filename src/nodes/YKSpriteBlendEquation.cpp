#include "nodes/YKSpriteBlendEquation.h"

#include <GLES2/gl2.h>

#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"

namespace {
void setEquation(GLenum equation) {
    if (eng::RenderBackend::isGLCurrent()) glBlendEquation(equation);
}
} // namespace

YKSpriteBlendEquation* YKSpriteBlendEquation::create(const char* file) {
    // A picture that cannot be loaded leaves an empty sprite.
    return eng::createInitialisedBy<YKSpriteBlendEquation>([&](YKSpriteBlendEquation* s) {
        (void)s->initWithFile(file, true);
        return true;
    });
}

YKSpriteBlendEquation::~YKSpriteBlendEquation() = default;

void YKSpriteBlendEquation::onBeforeVisitScissor() {
    if (blendMode == BLEND_SUBTRACT)
        setEquation(GL_FUNC_SUBTRACT);
    else if (blendMode == BLEND_REVERSE_SUBTRACT)
        setEquation(GL_FUNC_REVERSE_SUBTRACT);
}

void YKSpriteBlendEquation::onAfterVisitScissor() {
    if (blendMode != BLEND_ADD) setEquation(GL_FUNC_ADD);
}

void YKSpriteBlendEquation::visit(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) {
        YKSprite::visit(renderer, parentTransform, parentFlags);
        return;
    }
    beforeVisitCommand.init(getGlobalZOrder());
    beforeVisitCommand.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&beforeVisitCommand);
    YKSprite::visit(renderer, parentTransform, parentFlags);
    afterVisitCommand.init(getGlobalZOrder());
    afterVisitCommand.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&afterVisitCommand);
}
