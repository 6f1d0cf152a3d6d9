// YKScrollLayer: setting up the strip, pages, lazy loading, dragging with the
// rubber band, and settling after a release (fling, overshoot, spring-back).
#include "nodes/YKScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "nodes/YKTrackBar.h"

namespace {
constexpr float kPageTurnDrag = 100;     // world points a paged release must exceed
constexpr float kFlingMinDrag = 30;      // world points
constexpr int64_t kFlingMaxMs = 299;     // a release later than this never flings
constexpr float kOvershoot = 50;         // how far a fling runs past an end
constexpr float kRubberBand = 50;        // the band's softness
constexpr float kPageSlide = 0.3f;       // seconds
constexpr float kSpringBack = 0.2f;
constexpr float kOvershootTime = 0.1f;
constexpr float kResumeDelay = 0.1f;

// A page number held in a float as an int (saturating: page counts come from
// layout sizes).
int wholePage(float v) {
    // Only NaN differs from itself, and it becomes 0. The limits keep the cast within int and
    // leave room for the page + 1 and page - 1 of showNextPage and showPrevPage.
    if (!(v == v)) return 0;
    if (v >= 2.0e9f) return 2000000000;
    if (v <= -2.0e9f) return -2000000000;
    return static_cast<int>(v);
}
} // namespace

// --- items -------------------------------------------------------------------

YKScrollItem::YKScrollItem(YKBase* c, float w, float h) : _content(c), _width(w), _height(h) {
    // The item retains the node, not the YKBase pointer, and that keeps both usable while the node
    // is off the scene. Null content gives a null node, which users of the item must test for.
    _node = c ? c->nodeInstance() : nullptr;
    if (_node) _node->retain();
}

YKScrollItem::~YKScrollItem() {
    if (_node) _node->release();
}

YKScrollItem* YKScrollItem::create(YKBase* content, float width, float height) {
    auto* item = new YKScrollItem(content, width, height);
    // The caller gets no reference of its own and must retain the item or put it in a retaining
    // list.
    item->autorelease();
    return item;
}

// --- construction ------------------------------------------------------------

int YKScrollLayer::s_editCounter = 0;

YKScrollLayer::YKScrollLayer() {
    setMoveAble(true);
    setClickAble(false);
    setTouchSwallowsTouches(true);
    setMoveEffect(false);
    setRelativeMove(false);
}

// Gives back the references taken in setPageChangedTrackbar and setBackground.
YKScrollLayer::~YKScrollLayer() {
    if (_pageTrackbar) _pageTrackbar->release();
    if (_background) _background->nodeInstance()->release();
}

YKHScrollLayer::YKHScrollLayer() {
    setHorizontalMove(true);
    setVerticalMove(false);
}

YKVScrollLayer::YKVScrollLayer() {
    setHorizontalMove(false);
    setVerticalMove(true);
}

YKHScrollLayer* YKHScrollLayer::create() { return eng::createWithInit<YKHScrollLayer>(); }

YKVScrollLayer* YKVScrollLayer::create() { return eng::createWithInit<YKVScrollLayer>(); }

// --- axis helpers ------------------------------------------------------------

float YKScrollLayer::axisPosition() { return isHScrollbox() ? getPositionX() : getPositionY(); }

void YKScrollLayer::setAxisPosition(float p) {
    if (isHScrollbox())
        setPositionX(p);
    else
        setPositionY(p);
}

// Keeps the other coordinate as it is now, so that a move to this point runs only along the scroll
// axis.
eng::Vec2 YKScrollLayer::pointOnAxis(float p) {
    return isHScrollbox() ? eng::Vec2(p, getPositionY()) : eng::Vec2(getPositionX(), p);
}

float YKScrollLayer::viewLength() { return isHScrollbox() ? _scrollRect.size.width : _scrollRect.size.height; }

float YKScrollLayer::contentLength() { return isHScrollbox() ? _contentWidth : _contentHeight; }

// Content 1000 in a view of 400 is 2.5 pages and counts as 3, while content 1010 in a view of 500
// is 2.02 and counts as 2: a remainder of up to 0.05 page gets no page of its own. The count is
// not refreshed by setScrollContentLength or setScrollRect.
void YKScrollLayer::updatePageCount() {
    const float view = viewLength();
    // Written as a negated comparison so that NaN takes this way out too.
    const float content = contentLength();
    // A scroll rectangle without length holds everything on one page.
    if (!(view > 0)) {
        _pageCount = content > 0 ? 1.0f : 0.0f;
        return;
    }
    const float pages = content / view;
    if (!(pages > 0)) {
        _pageCount = 0;
        return;
    }
    float n = std::floor(pages);
    if (pages - n > 0.05) n += 1;
    _pageCount = n;
}

// Measures in the parent's space because the layer moves under the finger, and in its own space
// the point would shift with it. Without a touch the last known point is returned, which makes for
// a movement of zero.
eng::Vec2 YKScrollLayer::toParent(eng::Touch* touch) const {
    if (!touch) return _lastTouchPoint;
    eng::Node* parent = getParent();
    return parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
}

// --- setting up ----------------------------------------------------------------

void YKScrollLayer::initWithItems(const eng::Vector<YKScrollItem*>& given, const eng::Rect& scroll,
                                  const eng::Rect* touch, bool lazy, uint8_t itemEffectOpacity,
                                  const eng::Color3B& itemEffectColor, bool itemsClickAble, bool itemTouchRects,
                                  bool clip,
                                  float itemSpacing, float startSpace) {
    // The rectangles are in the parent's coordinates. Items are laid out one after another from
    // the left edge, or downwards from the top edge for a vertical strip, where y decreases.
    _scrollRect = scroll;
    _touchRect = touch ? *touch : scroll;
    _selectedIndex = -1;
    _preSelectedIndex = -2;
    _lazyLoad = lazy;
    _builtFromChildren = false;
    setCustomizeTouchRect(_touchRect, true);
    _spacing = itemSpacing < 0 ? 0 : itemSpacing;

    // A copy first: the list given may be this layer's own, and the nodes may
    // be among the children cleared here (the items hold them meanwhile).
    eng::Vector<YKScrollItem*> list = given;
    _items = std::move(list);
    removeAllChildrenWithCleanup(true);
    if (_items.empty()) return;

    if (clip) setClipArea(_scrollRect, true);

    const bool horizontal = isHScrollbox();
    float edge = horizontal ? _scrollRect.getMinX() + startSpace : _scrollRect.getMaxY() - startSpace;
    float alongSum = 0;
    const bool noEffect = itemEffectOpacity == 255 && itemEffectColor == eng::Color3B(255, 255, 255);
    for (size_t i = 0; i < _items.size(); ++i) {
        YKScrollItem* item = _items.at(i);
        eng::Node* node = item->getContentNode();
        YKBase* yk = item->getContentBase();
        if (!node || !yk) continue;
        const float w = item->getWidth(), h = item->getHeight();
        eng::Vec2 pos = node->getPosition();
        const eng::Vec2 anchor = node->getAnchorPoint();
        float offsetX = 0, offsetY = 0;
        if (horizontal) {
            // With spacing the anchor moves to the leading edge and the position is that edge.
            // Without it the anchor stays and the offset makes up for it: width 100, anchor 0.5
            // and edge 20 give position 70 and the next edge 120.
            if (_spacing > 0) {
                node->setAnchorPoint(eng::Vec2(0, anchor.y));
            } else {
                offsetX = w * anchor.x;
            }
            pos.x = edge + offsetX;
            edge += w + _spacing;
            // The gap after the last item is counted as well: three items of 100 with spacing 10
            // add up to 330. startSpace is not included.
            alongSum += w + _spacing;
        } else {
            if (_spacing > 0) {
                node->setAnchorPoint(eng::Vec2(anchor.x, 1));
            } else {
                // Measured down from the top edge: height 80, anchor 0.5 and edge 300 give
                // position 260, and the item covers 220 to 300.
                offsetY = -h * (1 - anchor.y);
            }
            pos.y = edge + offsetY;
            edge -= h + _spacing;
            alongSum += h + _spacing;
        }
        node->setPosition(pos);
        // The tag is the index in _items, even when earlier entries were skipped for having no
        // node.
        node->setTag(static_cast<int>(i));

        yk->saveCurrentProperties();
        // Items let the touch through, so that a drag beginning on one can still reach the scroll
        // layer.
        yk->setTouchSwallowsTouches(false);
        // One below the layer's own priority, for example -11 for a layer at -10. A layer with
        // priority 0 leaves its items' priorities alone.
        if (getTouchPriority() != 0) yk->setTouchPriority(getTouchPriority() - 1);
        yk->setClickAble(itemsClickAble);
        if (noEffect) {
            yk->setClickEffect(false);
        } else {
            yk->setEffectOpacity(itemEffectOpacity);
            yk->setEffectColor(itemEffectColor);
        }
        if (_hasItemSelectedSeparator)
            yk->setSelectedSpriteSuffix(_itemSelectedSeparator.c_str(),
                                        _hasItemSelectedSuffix ? _itemSelectedSuffix.c_str() : nullptr, false);
        // The rectangle is relative to the node's position. Along the axis it spans the item, from
        // -50 to 50 for width 100 and offset 50; across the axis it spans the layer's whole touch
        // rectangle, so a touch beside a small item still counts.
        if (itemTouchRects && dynamic_cast<YKLayer*>(node)) {
            if (horizontal)
                yk->setCustomizeTouchRect(eng::Rect(-offsetX, _touchRect.origin.y - node->getPositionY(), w,
                                                    _touchRect.size.height),
                                          true);
            else
                yk->setCustomizeTouchRect(eng::Rect(_touchRect.origin.x - node->getPositionX(), -offsetY,
                                                    _touchRect.size.width, h),
                                          true);
        }
        if (itemsClickAble) {
            // The click reaches the layer only while the item is still its child
            // (an item taken away keeps its node alive elsewhere).
            YKScrollLayer* layer = this;
            yk->setOnClick([layer](eng::Node* n, YKTouchEvent* e) {
                if (n && n->getParent() == layer) layer->onItemClick(n, e);
            });
        }
        addChild(node);
    }
    if (horizontal) {
        _contentWidth = alongSum;
        _contentHeight = _scrollRect.size.height;
    } else {
        _contentWidth = _scrollRect.size.width;
        _contentHeight = alongSum;
    }
    // Item sizes are in the layer's own units and the scroll rectangle in the parent's, so the
    // length is scaled before updatePageCount compares the two: 1000 at scale 0.5 is 500.
    _contentWidth *= getScaleX();
    _contentHeight *= getScaleY();
    updatePageCount();
    // Lets loadFirstPageOnce show page 0 again, at the latest when the layer next enters the
    // scene.
    _firstPageLoaded = false;
    _currentPage = 0;
    _previousPage = 0;
}

// Turns the children already present into items without moving them. The layer's bounding box
// serves as scroll and touch rectangle, and its present position becomes that of page 0.
void YKScrollLayer::initWithSubNodes(bool clip) {
    _builtFromChildren = true;
    _scrollRect = getBoundingBox();
    if (clip) setClipArea(_scrollRect, true);
    _touchRect = _scrollRect;
    setCustomizeTouchRect(_touchRect, true);
    _selectedIndex = -1;
    _preSelectedIndex = -2;
    _items.clear();

    const bool horizontal = isHScrollbox();
    std::vector<eng::Node*> kids = getChildren().raw();
    // Sorted in reading direction: x rising, or y falling since the top comes first. Being stable,
    // the sort keeps child order for equal positions.
    std::stable_sort(kids.begin(), kids.end(), [horizontal](eng::Node* a, eng::Node* b) {
        return horizontal ? a->getPositionX() < b->getPositionX() : a->getPositionY() > b->getPositionY();
    });

    const eng::Size& size = getContentSize();
    eng::Node* previous = nullptr;
    float rightmost = 0, lowest = 99999;
    for (size_t k = 0; k < kids.size(); ++k) {
        eng::Node* child = kids[k];
        YKBase* yk = convertToYKBase(child);
        if (!yk) continue;
        eng::Node* next = k + 1 < kids.size() ? kids[k + 1] : nullptr;
        const eng::Rect box = child->getBoundingBox();
        float w, h;
        if (horizontal) {
            // Neighbours share the gap between them by halves. Boxes 10 to 110 and 130 to 230 meet
            // at 120, so the items are 120 and 110 wide and together reach exactly 230, the right
            // edge of the last box.
            const float start = previous ? (previous->getBoundingBox().getMaxX() + box.getMinX()) / 2 : 0.0f;
            const float end = next ? (box.getMaxX() + next->getBoundingBox().getMinX()) / 2 : box.getMaxX();
            w = end - start;
            h = size.height;
        } else {
            const float top = previous ? (previous->getBoundingBox().getMinY() + box.getMaxY()) / 2 : size.height;
            const float bottom = next ? (box.getMinY() + next->getBoundingBox().getMaxY()) / 2 : box.getMinY();
            h = top - bottom;
            w = size.width;
        }
        yk->setTouchSwallowsTouches(false);
        if (getTouchPriority() != 0) yk->setTouchPriority(getTouchPriority() - 1);
        // The size before the push is the new item's index; children that are not YKBase use up no
        // number.
        child->setTag(static_cast<int>(_items.size()));
        _items.pushBack(YKScrollItem::create(yk, w, h));
        rightmost = std::max(rightmost, box.getMaxX());
        lowest = std::min(lowest, box.getMinY());
        previous = child;
    }
    if (horizontal) {
        _contentWidth = rightmost * getScaleX();
        _contentHeight = _scrollRect.size.height;
    } else {
        _contentWidth = _scrollRect.size.width;
        // The length runs from the top of the rectangle down to the lowest child: height 400 with
        // a lowest edge of -600 gives 1000. If no child qualified, lowest is still 99999, the
        // length comes out negative and updatePageCount makes it 0 pages.
        _contentHeight = _scrollRect.size.height - lowest * getScaleY();
    }
    _firstPagePosition = getPosition();
    updatePageCount();
    _firstPageLoaded = false;
    _currentPage = 0;
    _previousPage = 0;
}

void YKScrollLayer::setScrollRect(const eng::Rect& rect) {
    _scrollRect = rect;
    _touchRect = rect;
    // setClipArea switches clipping on, so the earlier choice is saved and put back.
    const bool clipping = isClipAreaEnabled();
    setClipArea(rect, true);
    setClipEnabled(clipping);
    setCustomizeTouchRect(_touchRect, true);
    // Zero offset and zero time rule out a fling: the layer returns to its current page, or
    // springs back if it now lies beyond an end.
    settle(0, 0);
}

void YKScrollLayer::resetScrollRectWithBoundingBox() {
    // Must come first, since the settling inside setScrollRect works out its limits from this
    // position.
    _firstPagePosition = getPosition();
    setScrollRect(getBoundingBox());
}

void YKScrollLayer::setScrollFirstLastSpace(float first, float last) {
    // getMinPosition and getMaxPosition add these to the ends, so the layer may rest that far
    // beyond its content.
    _firstSpace = first;
    _lastSpace = last;
    settle(0, 0);
}

void YKScrollLayer::setScrollContentLength(float length) {
    if (isHScrollbox())
        _contentWidth = length;
    else
        _contentHeight = length;
}

// The limits are worked out once, from the present content length and spaces, so call this again
// after changing either. Positions from -600 to 0 with beforeMin 20 and afterMax 30 give a start
// of -620 and a length of 650, which ends at 30. Across the axis the rectangle is made very wide
// so that it does not restrict.
void YKScrollLayer::setLimitScroll(bool limit, float afterMax, float beforeMin) {
    _limitScroll = limit;
    if (!limit) {
        setMoveAbleRect(eng::Rect(0, 0, 0, 0));
        return;
    }
    const float lo = getMinPosition(), hi = getMaxPosition();
    const float from = lo - beforeMin, length = hi - lo + beforeMin + afterMax;
    if (isHScrollbox())
        setMoveAbleRect(eng::Rect(from, -10000, length, 20000));
    else
        setMoveAbleRect(eng::Rect(-10000, from, 20000, length));
}

// Besides dragging, this governs settle, which does nothing when it is off, and showPage, which
// then jumps instead of sliding and wraps around at the ends.
void YKScrollLayer::setIsPageScrollAni(bool on) {
    _scrollAni = on;
    setMoveAble(on);
}

void YKScrollLayer::pauseScroll() {
    _scrollPaused = true;
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false, false);
}

// The paused flag falls only after the delay, so a release that arrives before then still does not
// settle the layer.
void YKScrollLayer::resumeScroll() {
    scheduleOnce(
        [this](float) {
            _scrollPaused = false;
            if (isHScrollbox())
                setHorizontalMove(true);
            else
                setVerticalMove(true);
            setEnabled(true, false);
        },
        kResumeDelay, "resumeScroll");
}

void YKScrollLayer::setBackground(YKBase* node, float x, float y) {
    // The member is cleared before the old node is taken off, and the layer's reference is dropped
    // last, so the node stays alive through its removal. Passing the same node again only moves
    // it.
    if (_background && _background != node) {
        eng::Node* old = _background->nodeInstance();
        _background = nullptr;
        old->removeFromParentAndCleanup(true);
        old->release();
    }
    if (!node) return;
    eng::Node* n = node->nodeInstance();
    if (!n) return;
    if (_background != node) {
        n->retain();
        _background = node;
    }
    n->setPosition(x, y);
    // initWithItems removes all children, this node included, but the extra reference keeps it
    // alive. Calling this method again with the same node then adds it back. The low z-order draws
    // it before the items.
    if (n->getParent() == this)
        reorderChild(n, -1000);
    else
        addChild(n, -1000);
}

void YKScrollLayer::lockLayerJsonBackground() {
    // Works only when the protected node already exists, so call it after the background has been
    // put there. From then on update() does the placing.
    if (hasProtectedNode()) scheduleUpdate();
}

void YKScrollLayer::setPageChangedTrackbar(YKTrackBar* bar) {
    // Retained before the old one is released, because both may be the same bar.
    if (bar) bar->retain();
    if (_pageTrackbar) _pageTrackbar->release();
    _pageTrackbar = bar;
    if (!bar) return;
    // The count reaches the bar here and not from updatePageCount, so set the bar after the items.
    // It is hidden for a single page.
    bar->setCount(wholePage(_pageCount));
    bar->setSelectIndex(wholePage(_currentPage));
    bar->setVisible(_pageCount > 1);
}

void YKScrollLayer::doEventScrollStoped(eng::Node*) {
    if (_onScrollStoped) _onScrollStoped(this);
}

// --- pages ---------------------------------------------------------------------

void YKScrollLayer::getPageItems(float page, int& first, int& last, float& pagePosition) {
    const bool horizontal = isHScrollbox();
    const float scale = horizontal ? getScaleX() : getScaleY();
    const float view = viewLength();
    const float pageStart = view * page;
    // Taking off one point lets an item that ends slightly short of the edge through rounding
    // still close the page.
    const float pageEnd = view * (page + 1) - 1;
    // The signs match how showPage uses the result. Horizontally the layer goes to -pagePosition:
    // a first page at x 20 and a start of 300 give 280, hence x -280, which is 20 - 300.
    // Vertically it goes to +pagePosition, as moving up reveals what lies below.
    const float origin = horizontal ? -_firstPagePosition.x : _firstPagePosition.y;
    first = -1;
    last = -1;
    float ends = 0, lengths = 0, lastStart = 0;
    const int n = getItemCount();
    for (int i = 0; i < n; ++i) {
        YKScrollItem* item = _items.at(static_cast<size_t>(i));
        const float length = horizontal ? item->getWidth() : item->getHeight();
        ends += (length + _spacing) * scale;
        lengths += length * scale;
        lastStart = ends - (length + _spacing) * scale;
        if (first == -1 && lengths - pageStart > length * scale * 0.5f) {
            first = i;
            pagePosition = lastStart + origin;
        }
        if (pageEnd <= ends) {
            last = i;
            break;
        }
    }
    // The strip ended before the page did. Without items this leaves both indexes at -1, and
    // pagePosition keeps what the caller put in.
    if (last == -1) last = n - 1;
    // A short last page can begin after the middle of its only item: the page
    // is then that item's.
    if (first == -1 && last >= 0) {
        first = last;
        pagePosition = lastStart + origin;
    }
}

// Loads the page with its neighbour on either side: the range takes its first item from the page
// before and its last from the page after, so page 2 loads pages 1 to 3. Items outside are only
// hidden; their pictures are not unloaded here. The page may be a fraction when it comes from
// getPageFromPosition.
void YKScrollLayer::lazyLoadPage(float page, bool async) {
    const int n = getItemCount();
    if (n == 0) return;
    int first = -1, last = -1, unused = 0;
    float position = 0;
    getPageItems(page > 0 ? page - 1 : page, first, unused, position);
    getPageItems(page < _pageCount - 1 ? page + 1 : page, unused, last, position);
    for (int i = 0; i < n; ++i) {
        YKScrollItem* item = _items.at(static_cast<size_t>(i));
        eng::Node* node = item->getContentNode();
        if (!node) continue;
        if (i >= first && i <= last) {
            item->getContentBase()->loadSpriteTexture(async);
            node->setVisible(true);
        } else {
            node->setVisible(false);
        }
    }
}

// The tag lets a touch or a jump stop the slide. A slide stopped that way never reaches the call
// at its end, so no stop event is sent for it.
void YKScrollLayer::runScroll(eng::FiniteTimeAction* moves) {
    stopActionByTag(SCROLL_ACTION_TAG);
    eng::Action* sequence =
        eng::Sequence::create(moves, eng::CallFunc::create([this] { doEventScrollStoped(this); }));
    sequence->setTag(SCROLL_ACTION_TAG);
    runAction(sequence);
}

void YKScrollLayer::changedPage() {
    // Must run before showPage copies _currentPage to _previousPage, or a change would never be
    // seen.
    if (_currentPage == _previousPage) return;
    if (_pageTrackbar) _pageTrackbar->setSelectIndex(wholePage(_currentPage));
    if (_onPageChange) _onPageChange(this, wholePage(_currentPage), wholePage(_previousPage));
}

// Page numbers outside the range are allowed. With 5 pages and scroll animation on, -1 becomes 0
// and 5 becomes 4; with it off they wrap, -1 to 4 and 5 to 0. On a jump the stop event is sent
// before the page change is reported, while with a slide it follows at the slide's end.
void YKScrollLayer::showPage(int page, bool async, bool animate) {
    const int count = wholePage(_pageCount);
    if (page < 0)
        page = _scrollAni && count >= 1 ? 0 : count - 1;
    else if (page >= count)
        page = _scrollAni ? count - 1 : 0;

    _currentPage = static_cast<float>(page);
    int first = -1, last = -1;
    float position = 0;
    getPageItems(_currentPage, first, last, position);
    // Loading begins before the movement, so that pictures can arrive while the page slides in.
    if (_lazyLoad) lazyLoadPage(_currentPage, async);

    if (first < 0) {
        // No items: nothing to scroll to.
        doEventScrollStoped(this);
    } else {
        const eng::Vec2 target = isHScrollbox() ? eng::Vec2(-position, getPositionY())
                                                : eng::Vec2(getPositionX(), position);
        if (animate && _scrollAni) {
            runScroll(eng::EaseSineOut::create(eng::MoveTo::create(kPageSlide, target)));
        } else {
            // A slide still running would carry the layer on to its old page.
            stopActionByTag(SCROLL_ACTION_TAG);
            setPosition(target);
            doEventScrollStoped(this);
        }
    }
    changedPage();
    _firstPageLoaded = true;
    _previousPage = _currentPage;
}

void YKScrollLayer::showCurrPage(bool animate) { showPage(wholePage(_currentPage), true, animate); }
void YKScrollLayer::showNextPage() { showPage(wholePage(_currentPage) + 1, true, true); }
void YKScrollLayer::showPrevPage() { showPage(wholePage(_currentPage) - 1, true, true); }

void YKScrollLayer::showLast(bool async, bool animate) {
    if (_paged) {
        showPage(wholePage(_pageCount) - 1, async, animate);
        return;
    }
    // async and animate count only for paged layers; here the layer jumps. The last items show at
    // the lowest x in a horizontal strip and at the highest y in a vertical one.
    stopActionByTag(SCROLL_ACTION_TAG);
    setAxisPosition(isHScrollbox() ? getMinPosition() : getMaxPosition());
    // Already at an end, this sends the stop event and loads the pictures around the place, unless
    // scroll animation is off.
    settle(0, 0);
}

void YKScrollLayer::loadFirstPageOnce(bool async, bool animate) {
    if (!_firstPageLoaded) showPage(wholePage(_currentPage), async, animate);
}

void YKScrollLayer::showPageAndHideOther(int page) {
    // With lazy loading this also makes the neighbouring pages visible, which is why the loop
    // below has to come afterwards.
    showPage(page, _lazyLoad, false);
    int first = -1, last = -1;
    float position = 0;
    getPageItems(_currentPage, first, last, position);
    const int n = getItemCount();
    for (int i = 0; i < n; ++i) {
        if (i >= first && i <= last) continue;
        if (eng::Node* node = _items.at(static_cast<size_t>(i))->getContentNode()) node->setVisible(false);
    }
}

// A whole number for a paged layer, otherwise the fraction that matches the present position.
float YKScrollLayer::getCurrentPage() { return _paged ? _currentPage : getPageFromPosition(axisPosition()); }

float YKScrollLayer::getPageFromPosition(float p) {
    const float view = viewLength();
    if (!(view > 0)) return 0;
    // With view 300 and the first page at x 0, position -450 is page 1.5. The result is capped at
    // the last page, but a layer pulled beyond its beginning gives a value below 0.
    float page = isHScrollbox() ? (_firstPagePosition.x - p) / view : (p - _firstPagePosition.y) / view;
    if (page >= _pageCount) page = _pageCount - 1;
    return page;
}

// Null when there are no items.
YKScrollItem* YKScrollLayer::getCurrentPageFirstItem() {
    int first = -1, last = -1;
    float position = 0;
    getPageItems(getCurrentPage(), first, last, position);
    return first >= 0 ? _items.at(static_cast<size_t>(first)) : nullptr;
}

float YKScrollLayer::getMinPosition() {
    if (isHScrollbox()) {
        const float f = _firstPagePosition.x;
        // Content 1000 in a view of 400 from x 0 gives -600, less the last space. Content shorter
        // than the view leaves the first page position as the limit, so the strip does not scroll.
        return std::min(f, f - (_contentWidth - _scrollRect.size.width)) - _lastSpace;
    }
    // In a vertical strip the beginning is the lowest position, so the first space widens this end
    // and the last space the other.
    return _firstPagePosition.y - _firstSpace;
}

float YKScrollLayer::getMaxPosition() {
    if (isHScrollbox()) return _firstPagePosition.x + _firstSpace;
    const float f = _firstPagePosition.y;
    return std::max(f, f + _contentHeight - _scrollRect.size.height) + _lastSpace;
}

eng::Vec2 YKScrollLayer::getLastPagePosition() {
    return isHScrollbox() ? eng::Vec2(getMinPosition(), getPositionY()) : eng::Vec2(getPositionX(), getMaxPosition());
}

float YKHScrollLayer::getItemScrollPosition(int index) {
    float sum = 0;
    // The item at index is itself included: with widths of 100 and no spacing, index 1 gives -200,
    // a position just past that item. The minimum position holds the result back near the end of
    // the strip.
    for (int i = 0; i <= index && i < getItemCount(); ++i) sum += getItem(i)->getWidth() + _spacing;
    return std::max(-sum * getScaleX(), getMinPosition());
}

float YKVScrollLayer::getItemScrollPosition(int index) {
    float sum = 0;
    // Upward movement is positive here, so the sum keeps its sign and the maximum position is the
    // limit.
    for (int i = 0; i <= index && i < getItemCount(); ++i) sum += getItem(i)->getHeight() + _spacing;
    return std::min(sum * getScaleY(), getMaxPosition());
}

// --- touch -----------------------------------------------------------------------

bool YKScrollLayer::containsTouchLocation(eng::Touch* touch) {
    if (!touch) return false;
    if (isCustomizeTouchRectEnabled()) {
        // With this flag set the rectangle is compared in the parent's space, so the touch area
        // stays put while the strip moves through it.
        const eng::Vec2 p = isCustomizeTouchRectInNode() ? toParent(touch) : touch->getLocation();
        return getCustomizeTouchRect().containsPoint(p);
    }
    return getContentRectInNode().containsPoint(convertTouchToNodeSpace(touch));
}

bool YKScrollLayer::doEventTouchAble(eng::Node* node, YKTouchEvent* event) {
    // A finger put down catches the running slide. The point stored next is where
    // doEventWillMoveTo measures its first step from.
    stopActionByTag(SCROLL_ACTION_TAG);
    if (event) _lastTouchPoint = event->position;
    return YKLayer::doEventTouchAble(node, event);
}

bool YKScrollLayer::doEventWillMoveTo(eng::Node* node, YKTouchEvent* event) {
    // With limited scrolling there is no rubber band; setLimitScroll gives the layer a movable
    // rectangle instead.
    if (!_limitScroll && event) {
        const eng::Vec2 now = toParent(event->touch);
        const eng::Vec2 before = _lastTouchPoint;
        // Stored on every move, also within the limits, so that each difference covers a single
        // step of the finger.
        _lastTouchPoint = now;
        const float p = axisPosition();
        const float lo = getMinPosition(), hi = getMaxPosition();
        if (p < lo || p > hi) {
            // Beyond an end the layer follows the finger less the further out it is.
            const float bound = p < lo ? lo : hi;
            const bool horizontal = isHScrollbox();
            const float finger = horizontal ? now.x - before.x : now.y - before.y;
            // The share followed is 50 / (distance + 50): all of it at the end itself, 0.625 at 30
            // points out, where 16 points of finger move the layer 10, and half at 50 points out.
            const float moved = p + finger * kRubberBand / (std::fabs(p - bound) + kRubberBand);
            if (horizontal)
                event->position.x = moved;
            else
                event->position.y = moved;
        }
    }
    return YKLayer::doEventWillMoveTo(node, event);
}

void YKScrollLayer::doEventMoveEnded(eng::Node* node, YKTouchEvent* event) {
    YKLayer::doEventMoveEnded(node, event);
    // A release while the layer is disabled or paused leaves it where it is.
    if (!event || !isEnabled() || _scrollPaused) return;
    settle(isHScrollbox() ? event->offsetInWorld.x : event->offsetInWorld.y, event->elapsed);
}

// Decides where the layer comes to rest after a release or a change of its limits. A paged layer
// turns at most one page. A free one flings, springs back from beyond an end, or stays, and its
// stop event comes from runScroll or, when it stays, from here.
void YKScrollLayer::settle(float offset, int64_t elapsedMs) {
    if (!_scrollAni) return;
    const bool horizontal = isHScrollbox();
    if (_paged) {
        // Dragging left shows the next page, but dragging down shows the previous one, hence the
        // swapped calls. A drag of exactly 100 turns nothing and slides back to the current page.
        if (offset < -kPageTurnDrag) {
            horizontal ? showNextPage() : showPrevPage();
        } else if (offset > kPageTurnDrag) {
            horizontal ? showPrevPage() : showNextPage();
        } else {
            showCurrPage(true);
        }
        return;
    }

    const float p = axisPosition();
    const float lo = getMinPosition(), hi = getMaxPosition();
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float window = horizontal ? win.width : win.height;
    eng::FiniteTimeAction* moves = nullptr;
    float end = p;
    // The lower bound of 1 also keeps the division below from dividing by zero.
    if (elapsedMs >= 1 && elapsedMs <= kFlingMaxMs && std::fabs(offset) > kFlingMinDrag) {
        // The speed factor is a whole number: 200 ms or longer gives none.
        const int factor = 200 / static_cast<int>(elapsedMs);
        // From -100 with an offset of -80, a 60 ms drag has factor 3 and aims at -340. Between 101
        // and 200 ms the factor is 1, and from 201 ms it is 0, so the target is the present
        // position.
        float target = p + offset * static_cast<float>(factor);
        target = std::max(lo - window, std::min(target, hi + window));
        if (target >= lo && target <= hi) {
            end = target;
            moves = eng::EaseSineOut::create(eng::MoveTo::create(kPageSlide, pointOnAxis(end)));
        } else {
            const bool below = target < lo;
            end = below ? lo : hi;
            // Beyond an end the layer runs 50 points past it and then eases back to it. Limited
            // scrolling has no overshoot, and a delay of 0 stands in so that the sequence still
            // has its first step.
            eng::FiniteTimeAction* out =
                _limitScroll ? static_cast<eng::FiniteTimeAction*>(eng::DelayTime::create(0))
                            : eng::EaseSineIn::create(eng::MoveTo::create(
                                  kOvershootTime, pointOnAxis(below ? lo - kOvershoot : hi + kOvershoot)));
            moves = eng::Sequence::create(out, eng::EaseSineOut::create(eng::MoveTo::create(kPageSlide,
                                                                                             pointOnAxis(end))));
        }
    } else if (p < lo || p > hi) {
        end = p < lo ? lo : hi;
        moves = eng::EaseSineOut::create(eng::MoveTo::create(kSpringBack, pointOnAxis(end)));
    } else {
        doEventScrollStoped(this);
        if (_lazyLoad) lazyLoadPage(getPageFromPosition(p), true);
        return;
    }
    // Loads for the final resting place, not for the overshoot, before the movement starts.
    if (_lazyLoad) lazyLoadPage(getPageFromPosition(end), true);
    runScroll(moves);
}

// --- lifecycle -------------------------------------------------------------------

void YKScrollLayer::onEnter() {
    YKLayer::onEnter();
    // Acts only on the first entry after the items were set up; entering again keeps the page and
    // position.
    loadFirstPageOnce(true, false);
}

// Holds the background in the protected node still on screen while the layer scrolls, by moving it
// against the layer.
void YKScrollLayer::update(float dt) {
    YKLayer::update(dt);
    if (!hasProtectedNode()) return;
    const eng::AffineTransform& t = getNodeToParentAffineTransform();
    const eng::AffineTransform& was = _backgroundPlacedFor;
    // Compared by value so that frames without movement skip the conversions below.
    if (_backgroundPlaced && t.a == was.a && t.b == was.b && t.c == was.c && t.d == was.d && t.tx == was.tx &&
        t.ty == was.ty)
        return;
    _backgroundPlaced = true;
    _backgroundPlacedFor = t;
    const eng::Vec2 centre(_scrollRect.getMidX(), _scrollRect.getMidY());
    eng::Node* parent = getParent();
    // From the parent's space through world space into the layer's own. With no scale or anchor
    // offset, a layer at x -300 and a centre at 200 put the background at 500.
    const eng::Vec2 local = convertToNodeSpace(parent ? parent->convertToWorldSpace(centre) : centre);
    // Other children of the protected node keep their places and scroll along with the layer.
    for (eng::Node* child : getProtectedNode()->getChildren())
        if (child->getTag() == BACKGROUND_TAG) child->setPosition(local);
}
