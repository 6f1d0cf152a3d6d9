#pragma once
// Scroll layers in a running scene on the virtual clock: strips of recording
// items, injected drags with exact durations, and frame counting until the
// scroll animation ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "nodes/YKBase.h"
#include "nodes/YKScrollLayer.h"
#include "nodes/YKUtils.h"
#include "support/NodesFixture.h"

namespace scrolltest {

using eng::Rect;
using eng::Size;
using eng::Vec2;
using nodestest::RecordingNode;

class ScrollTest : public nodestest::NodesFixture {
protected:
    // Recording items of the given lengths along the axis (200 across).
    static eng::Vector<YKScrollItem*> recordingItems(const std::vector<float>& lengths, bool horizontal,
                                                     std::vector<RecordingNode*>* nodes = nullptr) {
        eng::Vector<YKScrollItem*> items;
        for (float len : lengths) {
            const Size size = horizontal ? Size(len, 200) : Size(200, len);
            RecordingNode* node = RecordingNode::create(size);
            if (nodes) nodes->push_back(node);
            items.pushBack(YKScrollItem::create(node, size.width, size.height));
        }
        return items;
    }

    // A horizontal strip in the scene (at the origin, so its parent space is
    // the world) with the scroll rectangle (0, 0, view, 200).
    YKHScrollLayer* hStrip(const std::vector<float>& widths, float view, float spacing = 0, bool lazy = false,
                           bool enter = true) {
        YKHScrollLayer* layer = YKHScrollLayer::create();
        layer->initWithItems(recordingItems(widths, true, &nodes), Rect(0, 0, view, 200), nullptr, lazy, 255,
                             eng::Color3B(255, 255, 255), false, false, false, spacing, 0);
        if (enter) scene->addChild(layer);
        return layer;
    }

    // A vertical strip with the scroll rectangle (0, 0, 200, view).
    YKVScrollLayer* vStrip(const std::vector<float>& heights, float view, float spacing = 0, bool lazy = false) {
        YKVScrollLayer* layer = YKVScrollLayer::create();
        layer->initWithItems(recordingItems(heights, false, &nodes), Rect(0, 0, 200, view), nullptr, lazy, 255,
                             eng::Color3B(255, 255, 255), false, false, false, spacing, 0);
        scene->addChild(layer);
        return layer;
    }

    // A one-finger drag from `from` by `by` whose release comes `ms` after the
    // touch began (the move comes halfway).
    static void drag(const Vec2& from, const Vec2& by, int ms) {
        down(1, from);
        advanceMs(ms / 2);
        move(1, from + by);
        advanceMs(ms - ms / 2);
        up(1, from + by);
    }

    // Counts the scroll-stop events of a layer.
    void countStops(YKScrollLayer* layer) {
        layer->setOnScrollStoped([this](YKScrollLayer*) { ++stops; });
    }

    // Frames of 1/60 s until the layer's scroll animation has ended (at most `limit`).
    int framesUntilStill(YKScrollLayer* layer, int limit = 240) {
        for (int n = 1; n <= limit; ++n) {
            frame();
            if (!layer->getActionByTag(YKScrollLayer::SCROLL_ACTION_TAG)) return n;
        }
        return -1;
    }

    // Frames a move of `seconds` started between frames takes: its first frame
    // measures no time, and each later one 1/60 s.
    static int framesFor(double seconds) { return 1 + static_cast<int>(seconds * 60 + 0.5); }

    std::vector<RecordingNode*> nodes;
    int stops = 0;
};

} // namespace scrolltest
