#pragma once
// YKProtectedNodeOwner: an engine node class (a layer, a sprite) joined with
// YKBase and given a protected node: a plain node with cascading colour and
// opacity, made on first use and retained (never a child), drawn after the
// owner's own content and before its children of z-order 0 and more. It
// follows the owner through enter, exit and cleanup. The owner gives it its
// displayed colour and opacity whenever they change (white and 255 once the
// owner's cascading is turned off); having no parent, the node keeps what it
// was given when it works its own values out again (a child added, its own
// colour or opacity set), so children added at any time show the owner's look.
#include <cstdint>

#include "engine/scene/Node.h"
#include "nodes/YKBase.h"

template <class EngineNode>
class YKProtectedNodeOwner : public EngineNode, public YKBase {
public:
    ~YKProtectedNodeOwner() override {
        if (_protectedNode) _protectedNode->release();
    }

    eng::Node* nodeInstance() override { return this; }
    const eng::Node* nodeInstance() const override { return this; }

    bool hasProtectedNode() const { return _protectedNode != nullptr; }

    eng::Node* getProtectedNode() {
        if (!_protectedNode) {
            _protectedNode = eng::Node::create();
            _protectedNode->retain();
            _protectedNode->setCascadeColorEnabled(true);
            _protectedNode->setCascadeOpacityEnabled(true);
            _protectedNode->updateDisplayedColor(this->getDisplayedColor());
            _protectedNode->updateDisplayedOpacity(this->getDisplayedOpacity());
            if (this->isRunning()) {
                _protectedNode->onEnter();
                if (this->_transitionFinished) _protectedNode->onEnterTransitionDidFinish();
            }
        }
        return _protectedNode;
    }

    // Children below z-order 0, the owner's own drawing, the protected node,
    // then the other children.
    void visitProtectedNode(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) {
        if (!this->isVisible()) return;
        const eng::Mat4& transform = this->updateModelViewTransform(parentTransform);
        this->visitChildrenAround(renderer, parentFlags, [&] {
            this->draw(renderer, transform, parentFlags);
            if (_protectedNode) _protectedNode->visit(renderer, transform, parentFlags);
        });
    }

    // --- engine node hooks ---------------------------------------------------
    void visit(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) override {
        if (_protectedNode)
            visitProtectedNode(renderer, parentTransform, parentFlags);
        else
            EngineNode::visit(renderer, parentTransform, parentFlags);
    }

    void onEnter() override {
        doOnEnter();
        EngineNode::onEnter();
        if (_protectedNode) _protectedNode->onEnter();
    }

    void onEnterTransitionDidFinish() override {
        EngineNode::onEnterTransitionDidFinish();
        if (_protectedNode) _protectedNode->onEnterTransitionDidFinish();
    }

    void onExit() override {
        doOnExit();
        EngineNode::onExit();
        if (_protectedNode) _protectedNode->onExit();
    }

    void onExitTransitionDidStart() override {
        EngineNode::onExitTransitionDidStart();
        if (_protectedNode) _protectedNode->onExitTransitionDidStart();
    }

    void cleanup() override {
        EngineNode::cleanup();
        if (_protectedNode) _protectedNode->cleanup();
    }

    void updateDisplayedOpacity(uint8_t parentOpacity) override {
        EngineNode::updateDisplayedOpacity(parentOpacity);
        if (_protectedNode) _protectedNode->updateDisplayedOpacity(this->getDisplayedOpacity());
    }

    void updateDisplayedColor(const eng::Color3B& parentColor) override {
        EngineNode::updateDisplayedColor(parentColor);
        if (_protectedNode) _protectedNode->updateDisplayedColor(this->getDisplayedColor());
    }

    // Turning cascading off shows the protected node at full opacity / white.
    void setCascadeOpacityEnabled(bool on) override {
        const bool was = this->isCascadeOpacityEnabled();
        EngineNode::setCascadeOpacityEnabled(on);
        if (was && !on && _protectedNode) _protectedNode->updateDisplayedOpacity(255);
    }

    void setCascadeColorEnabled(bool on) override {
        const bool was = this->isCascadeColorEnabled();
        EngineNode::setCascadeColorEnabled(on);
        if (was && !on && _protectedNode) _protectedNode->updateDisplayedColor(eng::Color3B(255, 255, 255));
    }

protected:
    eng::Node* _protectedNode = nullptr;
};
