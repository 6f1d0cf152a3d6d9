// A picture of the town map as a player meets it: after the wake-up Zelly
// is led by a drag to the townsperson of the day's first event, who calls
// for help with its bubble. Written (offscreen GL) to
// <build>/test-pictures/town-map.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "MapFixture.h"
#include "core/GameEvent.h"
#include "engine/render/RenderView.h"
#include "world/ThoughtBubble.h"

namespace {

class MapPictureTest : public MapFixture {};

TEST_F(MapPictureTest, ZellyBesideATownspersonCallingWithItsBubble) {
    std::unique_ptr<eng::RenderView> view = eng::RenderView::create(1363, 768, true);
    if (!view->hasGL()) GTEST_SKIP() << "no EGL/GLES2 context here";
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    settle();
    GameEvent* event = progress()->getGameEventList().front();
    ModelSprite* townsperson = P000::asModel(event->getModel());
    // To a walkable tile beside it, within the 200 points of a call.
    eng::Vec2 beside = townsperson->getPosition();
    for (const eng::Vec2& step : {eng::Vec2(-128, 0), eng::Vec2(128, 0), eng::Vec2(0, -128), eng::Vec2(0, 128)})
        if (tiles()->isFreeAtTileCoord(tileOf(townsperson->getPosition() + step))) {
            beside = townsperson->getPosition() + step;
            break;
        }
    ASSERT_TRUE(walkZellyTo(map, beside));
    run(1.5f);
    EXPECT_TRUE(townsperson->getNearZelly());
    EXPECT_TRUE(townsperson->getThoughtBubble()->isShown());
    const std::filesystem::path dir(ZELLY_TEST_PICTURES_DIR);
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(view->saveFrame((dir / "town-map.png").string()));
    view.reset();
}

} // namespace
