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
    hasNormalFile = normal != nullptr;
    normalFile = normal ? normal : "";
    selectedFile = selected ? selected : "";
    scale = s;
    spacing = gap;
    recreateSprites();
}

void YKTrackBar::setCount(int n) {
    if (n <= 0) return;
    count = n;
    recreateSprites();
    setSelectIndex(1);
}

void YKTrackBar::setSelectIndex(int i) {
    if (i < 0 || i >= count) return;
    eng::Node* step = getChildByTag(i);
    if (!selectedSprite || !step) return;  // no pictures made yet
    if (selectedIndex >= 0) {
        if (eng::Node* previous = getChildByTag(selectedIndex)) previous->setVisible(true);
    }
    selectedSprite->setVisible(true);
    selectedSprite->setPosition(step->getPosition());
    selectedIndex = i;
    step->setVisible(false);
}

void YKTrackBar::recreateSprites() {
    removeAllChildrenWithCleanup(true);
    selectedSprite = nullptr;
    if (count < 1 || !hasNormalFile) return;

    YKSprite* selected = YKSprite::create(selectedFile.c_str(), true);
    if (!selected) {
        eng::logPrint(eng::LOG_DEBUG, "YKTrackBar", "no selected picture %s", selectedFile.c_str());
        return;
    }
    selected->setScale(scale);
    selected->setAnchorPoint(eng::Vec2(0, 0));
    selected->setVisible(false);
    addChild(selected, 1, -1);
    selectedSprite = selected;
    const eng::Size box = selected->getBoundingBox().size;
    const float w = box.width, h = box.height;
    setContentSize(eng::Size(count * w + (count - 1) * spacing, h));

    for (int i = 0; i < count; ++i) {
        YKSprite* step = YKSprite::create(normalFile.c_str(), true);
        if (!step) {
            eng::logPrint(eng::LOG_DEBUG, "YKTrackBar", "no step picture %s", normalFile.c_str());
            continue;
        }
        step->setScale(scale);
        step->setAnchorPoint(eng::Vec2(0, 0));
        step->setPosition(eng::Vec2(i * (w + spacing), 0));
        addChild(step, 0, i);
    }
}

YKBase* YKTrackBar::clone(bool, bool) {
    YKTrackBar* copy = YKTrackBar::create();
    if (!copy) return nullptr;
    copyProperties(this, copy, true);
    copy->hasNormalFile = hasNormalFile;
    copy->normalFile = normalFile;
    copy->selectedFile = selectedFile;
    copy->scale = scale;
    copy->spacing = spacing;
    copy->count = count;
    copy->recreateSprites();
    copy->setSelectIndex(selectedIndex);
    return copy;
}
