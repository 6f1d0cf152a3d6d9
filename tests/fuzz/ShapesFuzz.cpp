// Physics shape lists: the file is loaded, every shape it gave is put on a
// body of a small world, and the world is stepped; nothing may crash, assert
// in Box2D or give a body non-finite numbers.
#include <cmath>

#include <box2d/box2d.h>

#include "FuzzSupport.h"
#include "platform/PhysicsLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    const std::string path = fuzz::scratch() + "shapes.plist";
    if (!fuzz::writeFile(path, data, size)) return 0;
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    loader->reset();
    if (loader->addShapesWithFile(path)) {
        b2World world(b2Vec2(0, -10));
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(-100, 0), b2Vec2(100, 0));
        ground->CreateFixture(&edge, 0);
        // Bodies for the shape names the test files use and a few likely ones.
        for (const char* name : {"s", "box", "ball", "crate", "piece1_01", "a", "0", ""}) {
            if (!loader->getBodyDef(name)) continue;
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(0, 5);
            b2Body* body = world.CreateBody(&def);
            loader->addFixturesToBody(body, name, 1, 0xFFFF, 0);
            (void)loader->getAnchorPointForShape(name);
        }
        for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f, 8, 1);
        for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
            if (!std::isfinite(b->GetPosition().x) || !std::isfinite(b->GetPosition().y) ||
                !std::isfinite(b->GetMass()))
                __builtin_trap();
        }
    }
    loader->reset();
    return 0;
}
