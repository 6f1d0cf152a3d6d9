#pragma once
// STAND-IN for the map character of the characters-and-world layer: only what
// the game progress needs today (a reference-counted node with a model
// number). Replaced when the map characters land; listed in ARCHITECTURE.md.
#include "engine/scene/Node.h"

class ModelSprite : public eng::Node {
public:
    static ModelSprite* create(int modelNo) {
        auto* model = new ModelSprite();
        model->_modelNo = modelNo;
        model->autorelease();
        return model;
    }
    int getModelNo() const { return _modelNo; }

private:
    int _modelNo = 0;
};
