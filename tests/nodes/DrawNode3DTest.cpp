// The 3D line node: its buffer, growing past 512 vertices, real GL objects
// drawn through the renderer, and new objects on coming back to the foreground.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/platform/Application.h"
#include "engine/render/GLExtensions.h"
#include "engine/scene/Scene.h"
#include "nodes/DrawNode3D.h"
#include "support/ColourMatch.h"
#include "support/GLScene.h"

namespace {
using eng::Color4F;
using eng::Vec3;

// Counts the calls of init() through its virtual override. Creation makes the first call, and the
// base class runs init() again on a return to the foreground, so the count shows how often the
// node built its GL objects.
class CountingDrawNode : public DrawNode3D {
public:
    static CountingDrawNode* create() {
        return eng::createInitialisedBy<CountingDrawNode>([](CountingDrawNode* n) { return n->init(); });
    }
    [[nodiscard]] bool init() override {
        ++inits;
        return DrawNode3D::init();
    }
    int inits = 0;
};

class DrawNode3DTest : public testsupport::GLSceneTest {};

TEST_F(DrawNode3DTest, LinesGoIntoTheBufferAsSixteenByteVertices) {
    DrawNode3D* n = DrawNode3D::create();
    ASSERT_NE(n, nullptr);
    // A fresh node already has its room, so capacity and vertex count are separate values: 512
    // against 0 here.
    EXPECT_EQ(n->getCapacity(), 512);
    EXPECT_EQ(n->getVertexCount(), 0);
    EXPECT_EQ(n->getBlendFunc(), eng::BlendFunc::ALPHA_PREMULTIPLIED);
    n->drawLine(Vec3(1, 2, 3), Vec3(4, 5, 6), Color4F(1, 0.5f, 0, 0.25f));
    EXPECT_TRUE(n->isDirty());
    ASSERT_EQ(n->getVertexCount(), 2);
    EXPECT_EQ(n->getVertices()[0].position, Vec3(1, 2, 3));
    EXPECT_EQ(n->getVertices()[1].position, Vec3(4, 5, 6));
    // The channels are rounded, not cut off: 0.5 x 255 = 127.5 gives 128 and 0.25 x 255 = 63.75
    // gives 64. Red stays 255, so the colour is stored without being multiplied by its alpha.
    EXPECT_EQ(n->getVertices()[1].colour, eng::Color4B(255, 128, 0, 64));
    n->clear();
    EXPECT_EQ(n->getVertexCount(), 0);
    EXPECT_EQ(n->getCapacity(), 512) << "clear keeps the room";
}

TEST_F(DrawNode3DTest, PastFiveHundredTwelveVerticesTheBufferGrowsAndEveryLineIsDrawn) {
    DrawNode3D* n = DrawNode3D::create();
    ASSERT_NE(n, nullptr);
    scene->addChild(n);
    // 300 lines: 600 vertices.
    for (int i = 0; i < 300; ++i) n->drawLine(Vec3(0, 10.5f, 0), Vec3(float(kWidth), 10.5f, 0), Color4F(1, 0, 0, 1));
    EXPECT_EQ(n->getCapacity(), 1024);
    // 1100 lines in all: 2200 vertices, twice more.
    for (int i = 0; i < 800; ++i) n->drawLine(Vec3(5.5f, 0, 0), Vec3(5.5f, float(kHeight), 0), Color4F(0, 0, 1, 1));
    EXPECT_EQ(n->getVertexCount(), 2200);
    // The room doubles until the vertices fit: 1024 is too small for 2200, and so is 2048, which
    // leaves 4096.
    EXPECT_EQ(n->getCapacity(), 4096);
    // A request for no room or for a negative amount must neither shrink the buffer nor upset its
    // size.
    n->ensureCapacity(0);
    n->ensureCapacity(-5);
    EXPECT_EQ(n->getCapacity(), 4096);
    drawFrame();
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    EXPECT_EQ(renderer.getDrawnVertices(), 2200u);
    // The batch and vertex counts hold without a GL context, while the upload and the pixels need
    // a real one.
    if (!hasGL()) return;
    EXPECT_FALSE(n->isDirty()) << "uploaded";
    // The line lies at y = 10.5, the middle of pixel row 10, so reading that row does not depend
    // on how an edge is rounded.
    EXPECT_TRUE(testsupport::coloursNear(pixel(80, 10), eng::Color4B(255, 0, 0, 255), 2)) << "a line of the first 512";
    EXPECT_TRUE(testsupport::coloursNear(pixel(5, 100), eng::Color4B(0, 0, 255, 255), 2)) << "a line past them";
}

TEST_F(DrawNode3DTest, ItUsesRealBuffersAndAVertexArrayWhereOffered) {
    REQUIRE_GL_CONTEXT();
    DrawNode3D* n = DrawNode3D::create();
    ASSERT_NE(n, nullptr);
    EXPECT_NE(n->getVertexBufferObject(), 0u);
    EXPECT_EQ(glIsBuffer(n->getVertexBufferObject()), GL_TRUE);
    // The array object is optional: its name is non-zero exactly where the extension is offered,
    // and the node has to work with 0 elsewhere.
    EXPECT_EQ(n->getVertexArrayObject() != 0, eng::gl::hasVertexArrayObjects());
    RecordProperty("vertex_array_objects", eng::gl::hasVertexArrayObjects() ? "offered" : "not offered");
}

TEST_F(DrawNode3DTest, ComingBackToTheForegroundMakesNewObjectsOnce) {
    CountingDrawNode* n = CountingDrawNode::create();
    ASSERT_NE(n, nullptr);
    scene->addChild(n);
    advance(0);
    ASSERT_EQ(n->inits, 1);
    n->drawLine(Vec3(0, 60.5f, 0), Vec3(160, 60.5f, 0), Color4F(0, 1, 0, 1));
    for (int round = 0; round < 3; ++round) {
        const unsigned int oldVbo = n->getVertexBufferObject();
        eng::Application::getInstance()->enterBackground();
        eng::Application::getInstance()->enterForeground();
        // Creation counted one, so the first return makes 2 and the third makes 4. A listener
        // added again by each init() would push the count higher.
        EXPECT_EQ(n->inits, 2 + round) << "one listener: one init per return";
        if (hasGL()) {
            const unsigned int vbo = n->getVertexBufferObject();
            EXPECT_NE(vbo, 0u);
            // GL may hand out a freed name again, so an equal name is accepted. A different name
            // must mean that the old one is no longer a buffer.
            EXPECT_TRUE(vbo == oldVbo || glIsBuffer(oldVbo) == GL_FALSE) << "the old buffer was freed";
        }
    }
    EXPECT_EQ(n->getVertexCount(), 2) << "the lines stay";
    drawFrame();
    if (hasGL()) {
        EXPECT_TRUE(testsupport::coloursNear(pixel(80, 60), eng::Color4B(0, 255, 0, 255), 2));
    }
    // Off the scene it hears nothing.
    n->retain();
    n->removeFromParent();
    eng::Application::getInstance()->enterBackground();
    eng::Application::getInstance()->enterForeground();
    // One init at creation and three from the loop make 4; the return just made adds none.
    EXPECT_EQ(n->inits, 4);
    n->release();
}

} // namespace
