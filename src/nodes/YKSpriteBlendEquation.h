#pragma once
// YKSpriteBlendEquation: a YKSprite drawn with a chosen blend equation: add
// (the default, nothing changes), subtract or reverse subtract. The equation
// is switched in the renderer's pass just before the sprite's drawing (and its
// children's) and put back to add right after it.
#include <cstdint>

#include "engine/render/RenderCommand.h"
#include "nodes/YKSprite.h"

class YKSpriteBlendEquation : public YKSprite {
public:
    enum : int32_t { BLEND_ADD = 0, BLEND_SUBTRACT = 1, BLEND_REVERSE_SUBTRACT = 2 };

    // Always an object: a picture that cannot be loaded leaves an empty sprite.
    static YKSpriteBlendEquation* create(const char* file);

    YKSpriteBlendEquation() = default;
    ~YKSpriteBlendEquation() override;

    void setBlendGlFuncAdd() { _blendMode = BLEND_ADD; }
    void setBlendGlFuncSubtract() { _blendMode = BLEND_SUBTRACT; }
    void setBlendGlFuncReverseSutract() { _blendMode = BLEND_REVERSE_SUBTRACT; }
    int32_t getBlendMode() const { return _blendMode; }

    // Run in the renderer's pass around the sprite's drawing.
    virtual void onBeforeVisitScissor();
    virtual void onAfterVisitScissor();

    void visit(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    int32_t _blendMode = BLEND_ADD;
    eng::CustomCommand _beforeVisitCommand;
    eng::CustomCommand _afterVisitCommand;
};
