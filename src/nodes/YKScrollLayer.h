#pragma once
// YKScrollLayer: a draggable layer holding a strip of items that scrolls along
// one axis inside a fixed scroll rectangle of its parent, freely (with a fling
// and a rubber band at both ends) or page by page. Optional lazy loading keeps
// only the items of the current page and its two neighbours visible and
// loaded. Items can be removed and inserted with the neighbours sliding over.
//
// YKHScrollLayer scrolls horizontally (items left to right, the layer moves
// left to show later items), YKVScrollLayer vertically (items top to bottom,
// the layer moves up to show later items).
//
// An item's index in the list is also the tag of its node; every operation
// that moves items in the list keeps the two in step.
//
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "nodes/YKLayer.h"

class YKTrackBar;
namespace eng {
class FiniteTimeAction;
}

// One entry of a scroll layer's strip: the item's node (its YKBase side; the
// scroll layer keeps the node as its child, and the item holds a reference
// too, so that an item never points at a node that is gone) and the room the
// item takes along and across the strip, which need not be the node's size.
class YKScrollItem : public eng::Ref {
public:
    YKScrollItem(YKBase* content, float width, float height);
    ~YKScrollItem() override;
    static YKScrollItem* create(YKBase* content, float width, float height);
    // One item per picture file, in order: a sprite tagged with its position in
    // the list, placed at (x, y) and scaled by scale; the item takes the
    // sprite's scaled size.
    static eng::Vector<YKScrollItem*> create(const std::vector<std::string>& fileNames, float x, float y,
                                             float scale);

    YKBase* getContentBase() const { return _content; }
    eng::Node* getContentNode() const { return _node; }
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }
    void setWidth(float w) { _width = w; }
    void setHeight(float h) { _height = h; }

private:
    YKBase* _content = nullptr;
    eng::Node* _node = nullptr;  // retained
    float _width = 0;
    float _height = 0;
};

class YKScrollLayer : public YKLayer {
public:
    // The action tag of every scroll animation of the layer.
    static constexpr int SCROLL_ACTION_TAG = 3101;

    using ItemClickCallback = std::function<void(eng::Node* item, YKTouchEvent* event)>;
    using PageChangeCallback = std::function<void(eng::Node* layer, int newPage, int oldPage)>;
    using ScrollStopCallback = std::function<void(YKScrollLayer* layer)>;
    using EditCallback = std::function<void(YKScrollLayer* layer)>;

    ~YKScrollLayer() override;

    // --- setting up -----------------------------------------------------------
    // Lays the items out from the scroll rectangle's start (startSpace further
    // in), spacing apart; touchRect null means the scroll rectangle. Items get
    // the press effect (none for opacity 255 and white), clickAble, and with
    // itemTouchRects their strip of the touch rectangle as hit rectangle (item
    // layers only). An empty list leaves the layer without children.
    void initWithItems(const eng::Vector<YKScrollItem*>& items, const eng::Rect& scrollRect,
                       const eng::Rect* touchRect, bool lazyLoad, uint8_t itemEffectOpacity,
                       const eng::Color3B& itemEffectColor, bool itemsClickAble, bool itemTouchRects, bool clip,
                       float spacing, float startSpace);
    // Makes the layer's own library children the items, each taking the room
    // up to the middle of the gaps to its neighbours; the scroll rectangle is
    // the layer's bounding box.
    void initWithSubNodes(bool clip);
    void setScrollRect(const eng::Rect& rect);
    void resetScrollRectWithBoundingBox();
    const eng::Rect& getScrollRect() const { return _scrollRect; }
    const eng::Rect& getTouchRect() const { return _touchRect; }
    const eng::Vec2& getFirstPagePosition() const { return _firstPagePosition; }
    float getPageCount() const { return _pageCount; }
    void setScrollFirstLastSpace(float first, float last);
    void setScrollContentLength(float length);
    // With limit, dragging stays within the scroll range widened by beforeMin
    // and afterMax, and neither the rubber band nor a fling's overshoot runs.
    void setLimitScroll(bool limit, float afterMax, float beforeMin);
    bool isLimitScroll() const { return _limitScroll; }
    // Off: the layer cannot be dragged, nothing settles after a release,
    // showPage jumps and page numbers wrap around.
    void setIsPageScrollAni(bool on);
    bool getIsPageScrollAni() const { return _scrollAni; }
    // The layer scrolls page by page (page views).
    void setPaged(bool on) { _paged = on; }
    bool isPaged() const { return _paged; }
    bool isLazyLoad() const { return _lazyLoad; }
    float getItemSpacing() const { return _spacing; }
    void pauseScroll();
    // Scrolling comes back 0.1 s later.
    void resumeScroll();
    bool isScrollPaused() const { return _scrollPaused; }
    // A background that scrolls with the items (z-order -1000); null removes it.
    void setBackground(YKBase* node, float x, float y);
    YKBase* getBackground() const { return _background; }
    // Keeps the layout background (tag 32020 in the protected node) centred
    // on the scroll rectangle while the items scroll.
    void lockLayerJsonBackground();
    void setPageChangedTrackbar(YKTrackBar* bar);
    YKTrackBar* getPageChangedTrackbar() const { return _pageTrackbar; }
    void setOnPageChange(const PageChangeCallback& f) { _onPageChange = f; }
    void setOnScrollStoped(const ScrollStopCallback& f) { _onScrollStoped = f; }

    // --- pages ----------------------------------------------------------------
    // async: load the pictures asynchronously when lazy loading.
    void showPage(int page, bool async, bool animate);
    void showCurrPage(bool animate);
    void showNextPage();
    void showPrevPage();
    void showLast(bool async, bool animate);
    void loadFirstPageOnce(bool async, bool animate);
    void setFirstPageLoaded(bool loaded) { _firstPageLoaded = loaded; }
    bool isFirstPageLoaded() const { return _firstPageLoaded; }
    void showPageAndHideOther(int page);
    // Paged: the stored current page; otherwise the page at the position (not rounded).
    float getCurrentPage();
    float getPageFromPosition(float position);
    void lazyLoadPage(float page, bool async);
    YKScrollItem* getCurrentPageFirstItem();
    float getMinPosition();
    float getMaxPosition();
    eng::Vec2 getLastPagePosition();

    // --- items ----------------------------------------------------------------
    const eng::Vector<YKScrollItem*>& getItems() const { return _items; }
    int getItemCount() const { return static_cast<int>(_items.size()); }
    // The index must be valid.
    YKScrollItem* getItem(int index) const { return _items.at(static_cast<size_t>(index)); }
    // The node's tag.
    int getItemIndex(eng::Node* node) const;
    YKScrollItem* getItem(eng::Node* node) const;
    void setOnItemClick(const ItemClickCallback& f) { _onItemClickCallback = f; }
    // The click of every clickable item: passed on only when the touch lies
    // inside the touch rectangle.
    void onItemClick(eng::Node* node, YKTouchEvent* event);
    void setSelectedItem(int index);
    int getSelectedItem() const { return _selectedIndex; }
    int getPreSelectedItem() const { return _preSelectedIndex; }
    // Handed by initWithItems to every item as its pressed picture; both texts are copied.
    void setSpriteItemSelectedSuffix(const char* separator, const char* suffix);

    // --- edits ----------------------------------------------------------------
    // The items behind slide over by the removed item's length in `duration`;
    // then the content is refreshed and `done` runs. With removeNow the node
    // leaves its parent at once, otherwise the caller takes it away.
    void removeItem(int index, float duration, bool removeNow, const EditCallback& done);
    void removeItem(YKScrollItem* item, float duration, bool removeNow, const EditCallback& done);
    void removeItem(eng::Node* node, float duration, bool removeNow, const EditCallback& done);
    // The items behind slide away by the new item's length after `delay`; then
    // the new node is put in place. Returns the position the new node gets.
    eng::Vec2 insertItem(int index, YKScrollItem* item, float duration, const EditCallback& done, float delay);
    eng::Vec2 addItem(YKScrollItem* item, float duration, const EditCallback& done, float delay);
    void refreshScrollContent();
    // The number of the last edit timer (0 before the first edit), shared by
    // all scroll layers; the reset puts it back to 0.
    static int lastEditNumber() { return s_editCounter; }
    static void resetEditCounter() { s_editCounter = 0; }

    // --- touch ----------------------------------------------------------------
    bool doEventTouchAble(eng::Node* node, YKTouchEvent* event) override;
    bool doEventWillMoveTo(eng::Node* node, YKTouchEvent* event) override;
    void doEventMoveEnded(eng::Node* node, YKTouchEvent* event) override;

    // --- operations of the scroll kinds -------------------------------------
    // first and last item of the page, and where its first item starts; first
    // is -1 only when there are no items.
    virtual void getPageItems(float page, int& first, int& last, float& pagePosition);
    virtual void doEventScrollStoped(eng::Node* node);
    virtual bool isHScrollbox() = 0;
    virtual float getItemScrollPosition(int index) = 0;
    bool containsTouchLocation(eng::Touch* touch) override;

    void onEnter() override;
    void update(float dt) override;

protected:
    YKScrollLayer();

    // Moves to the nearest end (or flings) after a release with the drag
    // offset D along the axis and the elapsed milliseconds T.
    void settle(float offset, int64_t elapsedMs);
    // Position along the axis.
    float axisPosition();
    void setAxisPosition(float p);
    eng::Vec2 pointOnAxis(float p);
    // Scroll rectangle length, content length along the axis.
    float viewLength();
    float contentLength();
    void updatePageCount();
    // A touch in the parent's space (the world for a root).
    eng::Vec2 toParent(eng::Touch* touch) const;
    // Stops the scroll animation and runs `moves` followed by the scroll-stop event.
    void runScroll(eng::FiniteTimeAction* moves);
    void changedPage();

    eng::Vector<YKScrollItem*> _items;
    bool _lazyLoad = false;
    bool _builtFromChildren = false;
    float _contentWidth = 0;
    float _contentHeight = 0;
    float _pageCount = 0;
    float _currentPage = 0;
    float _previousPage = 0;
    eng::Rect _scrollRect;
    eng::Rect _touchRect;
    int _selectedIndex = -1;
    int _preSelectedIndex = -2;
    float _spacing = 0;
    YKTrackBar* _pageTrackbar = nullptr;  // retained
    YKBase* _background = nullptr;        // its node retained
    ItemClickCallback _onItemClickCallback;
    PageChangeCallback _onPageChange;
    ScrollStopCallback _onScrollStoped;
    bool _scrollAni = true;
    bool _firstPageLoaded = false;
    // The items' pressed picture: copies of the texts (null when not set).
    bool _hasItemSelectedSeparator = false;
    bool _hasItemSelectedSuffix = false;
    std::string _itemSelectedSeparator;
    std::string _itemSelectedSuffix;
    bool _scrollPaused = false;
    bool _limitScroll = false;
    eng::Vec2 _firstPagePosition{0, 0};
    eng::Vec2 _lastTouchPoint{0, 0};
    float _firstSpace = 0;
    float _lastSpace = 0;
    bool _paged = false;
    // The transform for which the layout background was last placed.
    bool _backgroundPlaced = false;
    eng::AffineTransform _backgroundPlacedFor;

private:
    // Numbers the timers of the edits of all scroll layers.
    static int s_editCounter;
};

class YKHScrollLayer : public YKScrollLayer {
public:
    static YKHScrollLayer* create();
    YKHScrollLayer();
    bool isHScrollbox() override { return true; }
    float getItemScrollPosition(int index) override;
};

class YKVScrollLayer : public YKScrollLayer {
public:
    static YKVScrollLayer* create();
    YKVScrollLayer();
    bool isHScrollbox() override { return false; }
    float getItemScrollPosition(int index) override;
};
