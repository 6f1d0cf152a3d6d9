/*
 * Builds a row of step pictures from stored settings and moves one highlight picture along it.
 * setSpriteFile and setCount each store their values and call recreateSprites, which makes nothing
 * until both a normal picture name and a count are there, so the two may come in either order. A
 * rebuild leaves the highlight hidden, so setSelectIndex has to follow it, as in setCount and
 * clone.
 */
#include "nodes/YKTrackBar.h"

#include "engine/base/Log.h"
#include "nodes/YKSprite.h"

YKTrackBar* YKTrackBar::create() {
    return eng::createWithInit<YKTrackBar>();
}

YKTrackBar::~YKTrackBar() = default;

bool YKTrackBar::init() {
    if (!YKLayer::init()) return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return true;
}

void YKTrackBar::setSpriteFile(const char* normal, const char* selected, float s, float gap) {
    _hasNormalFile = normal != nullptr;
    _normalFile = normal ? normal : "";
    _selectedFile = selected ? selected : "";
    _scale = s;
    _spacing = gap;
    recreateSprites();
}

void YKTrackBar::setCount(int n) {
    if (n <= 0) return;
    _count = n;
    recreateSprites();
    setSelectIndex(1);
}

void YKTrackBar::setSelectIndex(int i) {
    if (i < 0 || i >= _count) return;
    eng::Node* step = getChildByTag(i);
    if (!_selectedSprite || !step) return;  // no pictures made yet
    // The start value -1 is also the selected picture's tag, so the lookup is limited to steps.
    // Showing the old step before hiding the new one lets the same index be selected twice.
    if (_selectedIndex >= 0) {
        if (eng::Node* previous = getChildByTag(_selectedIndex)) previous->setVisible(true);
    }
    _selectedSprite->setVisible(true);
    _selectedSprite->setPosition(step->getPosition());
    _selectedIndex = i;
    step->setVisible(false);
}

void YKTrackBar::recreateSprites() {
    removeAllChildrenWithCleanup(true);
    _selectedSprite = nullptr;
    if (_count < 1 || !_hasNormalFile) return;

    YKSprite* selected = YKSprite::create(_selectedFile.c_str(), true);
    if (!selected) {
        eng::logPrint(eng::LOG_DEBUG, "YKTrackBar", "no selected picture %s", _selectedFile.c_str());
        return;
    }
    selected->setScale(_scale);
    selected->setAnchorPoint(eng::Vec2(0, 0));
    selected->setVisible(false);
    addChild(selected, 1, -1);
    _selectedSprite = selected;
    // Measured after scaling, because this box sets the layout: 3 steps of width 20 with spacing
    // 10 give a content width of 80 and steps at 0, 30 and 60.
    const eng::Size box = selected->getBoundingBox().size;
    const float w = box.width, h = box.height;
    setContentSize(eng::Size(_count * w + (_count - 1) * _spacing, h));

    for (int i = 0; i < _count; ++i) {
        YKSprite* step = YKSprite::create(_normalFile.c_str(), true);
        if (!step) {
            eng::logPrint(eng::LOG_DEBUG, "YKTrackBar", "no step picture %s", _normalFile.c_str());
            // The place stays empty, and setSelectIndex ignores this index because no child has
            // its tag.
            continue;
        }
        step->setScale(_scale);
        step->setAnchorPoint(eng::Vec2(0, 0));
        step->setPosition(eng::Vec2(i * (w + _spacing), 0));
        addChild(step, 0, i);
    }
}

YKBase* YKTrackBar::clone(bool, bool) {
    YKTrackBar* copy = YKTrackBar::create();
    if (!copy) return nullptr;
    copyProperties(this, copy, true);
    copy->_hasNormalFile = _hasNormalFile;
    copy->_normalFile = _normalFile;
    copy->_selectedFile = _selectedFile;
    copy->_scale = _scale;
    copy->_spacing = _spacing;
    copy->_count = _count;
    copy->recreateSprites();
    copy->setSelectIndex(_selectedIndex);
    return copy;
}
