/*
 * Brackets the sprite's drawing with two commands in the renderer's queue: one sets the GL blend
 * equation for the chosen mode, the other puts it back to add. visit() just queues them; the
 * lambdas read the mode later, when the renderer runs them, so the sprite must still be alive
 * then.
 */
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
    if (_blendMode == BLEND_SUBTRACT)
        setEquation(GL_FUNC_SUBTRACT);
    else if (_blendMode == BLEND_REVERSE_SUBTRACT)
        setEquation(GL_FUNC_REVERSE_SUBTRACT);
}

void YKSpriteBlendEquation::onAfterVisitScissor() {
    // The equation is global GL state: left on subtract, it would carry over to whatever is drawn
    // next.
    if (_blendMode != BLEND_ADD) setEquation(GL_FUNC_ADD);
}

void YKSpriteBlendEquation::visit(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) {
        YKSprite::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The commands are members, reused on every visit, so init() renews their global Z order.
    _beforeVisitCommand.init(getGlobalZOrder());
    _beforeVisitCommand.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCommand);
    YKSprite::visit(renderer, parentTransform, parentFlags);
    _afterVisitCommand.init(getGlobalZOrder());
    _afterVisitCommand.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCommand);
}
