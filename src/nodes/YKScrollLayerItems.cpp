// YKScrollLayer: items made from picture files, item lookup, item clicks and
// the selected item, and the animated edits of the strip.
#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "nodes/YKScrollLayer.h"
#include "nodes/YKSprite.h"
#include "nodes/YKUtils.h"

// Each node's tag is its picture's place in fileNames, not its place in the returned list. A
// picture that fails to load is logged and skipped, so if the second of three is missing, the list
// holds two items tagged 0 and 2.
eng::Vector<YKScrollItem*> YKScrollItem::create(const std::vector<std::string>& fileNames, float x, float y,
                                                float scale) {
    eng::Vector<YKScrollItem*> out;
    for (size_t i = 0; i < fileNames.size(); ++i) {
        YKSprite* sprite = YKSprite::create(fileNames[i].c_str(), true);
        if (!sprite) {
            eng::logPrint(eng::LOG_DEBUG, "YKScrollLayer", "no item picture %s", fileNames[i].c_str());
            continue;
        }
        sprite->setTag(static_cast<int>(i));
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        const eng::Size size = sprite->getContentScaleSize();
        out.pushBack(YKScrollItem::create(sprite, size.width, size.height));
    }
    return out;
}

// --- item access --------------------------------------------------------------

int YKScrollLayer::getItemIndex(eng::Node* node) const { return node ? node->getTag() : -1; }

// The tag serves as the index into _items, so the edits below must keep tags and list positions in
// step. A null node gives -1, and that or a tag past the end gives nullptr.
YKScrollItem* YKScrollLayer::getItem(eng::Node* node) const {
    const int index = getItemIndex(node);
    return index >= 0 && index < getItemCount() ? getItem(index) : nullptr;
}

// A click counts only while the touch point lies in _touchRect, so the part of an item that
// reaches beyond that rectangle does not react.
void YKScrollLayer::onItemClick(eng::Node* node, YKTouchEvent* event) {
    if (!event || !event->touch || !_onItemClickCallback) return;
    if (_touchRect.containsPoint(toParent(event->touch))) _onItemClickCallback(node, event);
}

// The old item is switched off before the new one is switched on, so choosing the same index again
// ends with it selected. An index outside the list, such as -1, is stored as well and leaves no
// item selected.
void YKScrollLayer::setSelectedItem(int index) {
    _preSelectedIndex = _selectedIndex;
    const int n = getItemCount();
    // The remembered index may be stale after removals: only a valid one is
    // taken out of the selected state.
    if (_selectedIndex >= 0 && _selectedIndex < n)
        if (YKBase* old = getItem(_selectedIndex)->getContentBase()) old->setIsSelected(false);
    _selectedIndex = index;
    if (index >= 0 && index < n)
        if (YKBase* now = getItem(index)->getContentBase()) now->setIsSelected(true);
}

// The two flags keep null apart from an empty string, because both are stored as empty text.
void YKScrollLayer::setSpriteItemSelectedSuffix(const char* separator, const char* suffix) {
    _hasItemSelectedSeparator = separator != nullptr;
    _itemSelectedSeparator = separator ? separator : "";
    _hasItemSelectedSuffix = suffix != nullptr;
    _itemSelectedSuffix = suffix ? suffix : "";
}

// --- edits ----------------------------------------------------------------------

namespace {
// A slide of an item's node by `by` after `delay`, whose end is saved as the
// node's position.
void slideItem(YKScrollItem* item, float delay, float duration, const eng::Vec2& by) {
    eng::Node* node = item->getContentNode();
    YKBase* yk = item->getContentBase();
    if (!node || !yk) return;
    eng::FiniteTimeAction* move = eng::MoveBy::create(duration, by);
    // The save must follow the move in the sequence; run earlier, it would store the place the
    // slide starts from.
    eng::FiniteTimeAction* save = eng::CallFunc::create([yk] { yk->saveCurrentPosition(); });
    if (delay != 0.0f)
        node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), move, save));
    else
        node->runAction(eng::Sequence::create(move, save));
}
} // namespace

// Closes the gap at once in the numbering and over `duration` on screen. With items 100 wide and a
// spacing of 10, removing index 1 of 4 tags the last two 1 and 2 and slides them by -110. A
// vertical strip runs downwards, so there the slide is upwards. With removeNow false the node
// stays under its parent.
void YKScrollLayer::removeItem(int index, float duration, bool removeNow, const EditCallback& done) {
    const int n = getItemCount();
    if (index < 0 || index >= n) return;
    YKScrollItem* removed = getItem(index);
    const eng::Vec2 by = isHScrollbox() ? eng::Vec2(-(removed->getWidth() + _spacing), 0)
                                        : eng::Vec2(0, removed->getHeight() + _spacing);
    for (int j = index + 1; j < n; ++j) {
        YKScrollItem* item = getItem(j);
        if (eng::Node* node = item->getContentNode()) node->setTag(node->getTag() - 1);
        slideItem(item, 0, duration, by);
    }
    if (removeNow)
        if (eng::Node* node = removed->getContentNode()) node->removeFromParent();
    // The entry leaves the list only after the loop, which still counts by the old positions.
    _items.erase(static_cast<size_t>(index));

    // The counter gives every edit its own key, so the timers of overlapping edits stay apart.
    const std::string key = YKUtils::stringAddInt("scrollRemoveItemKey", ++s_editCounter, 1);
    scheduleOnce(
        [this, done](float) {
            refreshScrollContent();
            if (done) done(this);
        },
        duration, key);
}

void YKScrollLayer::removeItem(YKScrollItem* item, float duration, bool removeNow, const EditCallback& done) {
    const long index = _items.getIndex(item);
    if (index >= 0) removeItem(static_cast<int>(index), duration, removeNow, done);
}

// The tag is taken as the item's index, which is why each edit renumbers the items behind it.
void YKScrollLayer::removeItem(eng::Node* node, float duration, bool removeNow, const EditCallback& done) {
    if (node) removeItem(node->getTag(), duration, removeNow, done);
}

// Lists and numbers the item at once, slides those behind it, and puts the node itself in place
// only when delay and duration have passed. The index is clamped, so -5 means the front and a
// large one the end. Without a content node nothing changes, `done` is not called and the result
// is (0, 0).
eng::Vec2 YKScrollLayer::insertItem(int index, YKScrollItem* item, float duration, const EditCallback& done,
                                    float delay) {
    eng::Node* node = item ? item->getContentNode() : nullptr;
    if (!node) return eng::Vec2(0, 0);
    const int count = getItemCount();
    index = std::clamp(index, 0, count);
    _items.insert(static_cast<size_t>(index), item);

    const bool horizontal = isHScrollbox();
    // The strip starts at its left edge when horizontal and at its top edge when vertical, since
    // later items lie lower.
    const eng::Vec2 origin = horizontal ? eng::Vec2(_builtFromChildren ? 0 : _scrollRect.origin.x, 0)
                                        : eng::Vec2(0, _builtFromChildren ? getContentSize().height : _scrollRect.getMaxY());
    float widths = 0, heights = 0;
    for (int i = 0; i < index; ++i) {
        widths += getItem(i)->getWidth();
        heights += getItem(i)->getHeight();
    }
    const float w = item->getWidth(), h = item->getHeight();
    const eng::Size s = item->getContentBase()->getContentScaleSize();
    // The first item is set against the start of the strip, the last against the far end of its
    // own cell, and one in between is centred in its cell. With origin 0, two items 100 wide and a
    // new one of width 120 whose picture is 100 wide, x is 50 at index 0, 160 at index 1 and 270
    // at index 2.
    eng::Vec2 p;
    if (index == 0)
        p = eng::Vec2(origin.x + s.width / 2, origin.y - s.height / 2);
    else if (index == count)
        p = eng::Vec2(origin.x + widths + w - s.width / 2, origin.y - heights - h + s.height / 2);
    else
        p = eng::Vec2(origin.x + widths + w / 2, origin.y - heights - h / 2);
    // Only the axis along the strip is worked out; across it the node keeps its own coordinate.
    if (horizontal)
        p.y = node->getPositionY();
    else
        p.x = node->getPositionX();

    node->setTag(index);
    const eng::Vec2 by = horizontal ? eng::Vec2(w, 0) : eng::Vec2(0, -h);
    // `count` is the length before the insertion, so it is now the last valid index and the loop
    // includes it.
    for (int j = index + 1; j <= count; ++j) {
        YKScrollItem* behind = getItem(j);
        if (eng::Node* other = behind->getContentNode()) other->setTag(other->getTag() + 1);
        slideItem(behind, delay, duration, by);
    }

    // The timer holds the new node until it is in place.
    const std::string key = YKUtils::stringAddInt("scrollInsertItemKey", ++s_editCounter, 1);
    eng::RefPtr<eng::Node> held(node);
    scheduleOnce(
        [this, held, p, horizontal, done](float) {
            eng::Node* n = held.get();
            // Taken off without cleanup, the node is only moving between parents; `held` keeps it
            // alive while it has none.
            if (n->getParent() != this) {
                if (n->getParent()) n->removeFromParentAndCleanup(false);
                addChild(n);
            }
            if (horizontal)
                n->setPositionX(p.x);
            else
                n->setPositionY(p.y);
            if (YKBase* yk = convertToYKBase(n)) yk->saveCurrentPosition();
            refreshScrollContent();
            if (done) done(this);
        },
        delay + duration, key);
    return p;
}

eng::Vec2 YKScrollLayer::addItem(YKScrollItem* item, float duration, const EditCallback& done, float delay) {
    return insertItem(getItemCount(), item, duration, done, delay);
}

// Each item counts with one spacing, the last one too, and the sum is scaled by the layer: three
// items of 100 with a spacing of 10 at scale 0.5 give 165. A paused layer gets the new extent but
// is not settled.
void YKScrollLayer::refreshScrollContent() {
    const bool horizontal = isHScrollbox();
    float sum = 0;
    for (YKScrollItem* item : _items) sum += (horizontal ? item->getWidth() : item->getHeight()) + _spacing;
    if (horizontal)
        _contentWidth = sum * getScaleX();
    else
        _contentHeight = sum * getScaleY();
    if (!_scrollPaused) settle(0, 0);
}
