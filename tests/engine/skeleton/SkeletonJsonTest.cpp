// Skeleton JSON: the real exports of both versions, the project's own fixture
// with every kind of data, and files of the wrong shape.
#include "support/SkelTestUtil.h"

#include <algorithm>
#include <thread>

using namespace eng::skel;
using skeltest::FakeTextures;

namespace {

// Feeds skeleton JSON to the reader and compares the skeleton it builds, or the error text it
// leaves, with known values. The checks run from whole exports down to single keys: counts and
// names first, then bones, slots and skins, then timelines with their curves. The tests hold no
// state in common; each does its own loads, either through skeltest::load or with a SkeletonJson
// of its own. In both cases a result that converts to false means failure, and the error text says
// why. The last test repeats the load on several threads while the page textures change.
std::vector<std::string> skinNames(const SkeletonData& d) {
    std::vector<std::string> out;
    for (auto& s : d.skins) out.push_back(s->name());
    return out;
}

// Matches on the type a timeline reports, not on its C++ class. count_if returns a signed
// difference, so the cast lets callers compare with unsigned literals such as 16u.
size_t countTimelines(const Animation& a, TimelineType t) {
    return static_cast<size_t>(std::count_if(a.timelines.begin(), a.timelines.end(),
                                             [&](auto& tl) { return tl->type() == t; }));
}

} // namespace

TEST(SkeletonJsonTest, RealExportsLoad) {
    ZELLY_REQUIRE_REALDATA();
    FakeTextures textures;
    // One row per export. A new row needs the skin names in file order, because they are compared
    // as a whole list.
    struct Case {
        const char* json;
        const char* atlas;
        const char* version;
        size_t bones, slots;
        std::vector<std::string> skins;
        const char* animation;
        float duration;
        bool legacy;
    };
    // Counts and durations as the files give them: the duration is the time of
    // the last key of the animation.
    const Case cases[] = {
        {"skeleton-2x/Gauge.json", "skeleton-2x/Gauge.atlas", "2.1.27", 2, 3, {"default"}, "Fill", 1.0f, true},
        {"skeleton-2x/Raggedy Spineboy.json", "skeleton-2x/Raggedy Spineboy.atlas", "2.1.27", 16, 6, {"default"},
         "animation", 1.3333f, true},
        {"skeleton-3x/powerup-ess.json", "skeleton-3x/powerup.atlas", "3.6.32", 17, 13, {"default"}, "bounce", 1.4f,
         false},
        {"skeleton-3x/goblins-ess.json", "skeleton-3x/goblins.atlas", "3.6.32", 18, 22,
         {"default", "goblin", "goblingirl"}, "walk", 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto l = skeltest::load(skeltest::realdata(c.json), skeltest::realdata(c.atlas));
        // A failed assert leaves the whole test, so later rows are not tried. It has to come
        // before l.data is dereferenced below.
        ASSERT_TRUE(l.data) << l.error;
        EXPECT_TRUE(l.error.empty());
        const SkeletonData& d = *l.data;
        EXPECT_EQ(d.version, c.version);
        // Expected for the two 2.1.27 exports and not for the two 3.6.32 ones; the 3.8.99 text
        // further down expects false as well.
        EXPECT_EQ(d.legacyTransforms, c.legacy);
        EXPECT_EQ(d.bones.size(), c.bones);
        EXPECT_EQ(d.slots.size(), c.slots);
        EXPECT_EQ(skinNames(d), c.skins);
        ASSERT_TRUE(d.defaultSkin);
        // Just one animation per export, so a second one appearing, or the only one being dropped,
        // fails here before the lookup by name.
        ASSERT_EQ(d.animations.size(), 1u);
        const Animation* a = d.findAnimation(c.animation);
        ASSERT_TRUE(a);
        // The tolerance is a few float steps, about 5e-7 near 1.33. So 1.3333f must be the key
        // time itself; a computed 4/3 would be about 3e-5 away and fail.
        EXPECT_FLOAT_EQ(a->duration, c.duration);
        // None of the real exports defines or keys events.
        EXPECT_TRUE(d.events.empty());
        EXPECT_FALSE(a->hasEvents());
    }
}

TEST(SkeletonJsonTest, RealExportDetails) {
    ZELLY_REQUIRE_REALDATA();
    FakeTextures textures;

    auto gauge = skeltest::load(skeltest::realdata("skeleton-2x/Gauge.json"), skeltest::realdata("skeleton-2x/Gauge.atlas"));
    ASSERT_TRUE(gauge.data) << gauge.error;
    EXPECT_EQ(gauge.data->name, "Gauge");
    EXPECT_FLOAT_EQ(gauge.data->findBone("Bar")->x, -112.29f);
    // The parent is compared as a pointer: a bone refers to the very BoneData that findBone
    // returns, not to a copy.
    EXPECT_EQ(gauge.data->findBone("Bar")->parent, gauge.data->findBone("root"));
    // "Fill" scales Bar from x 0.002 to 1 with the curve [0.25, 0, 0.75, 1].
    const Animation* fill = gauge.data->findAnimation("Fill");
    // Asserted before timelines[0] is taken, as an empty list has no first element.
    ASSERT_EQ(fill->timelines.size(), 1u);
    auto* scale = static_cast<const ScaleTimeline*>(fill->timelines[0].get());
    EXPECT_EQ(scale->type(), TimelineType::Scale);
    EXPECT_FLOAT_EQ(scale->xs[0], 0.002f);
    // curves[0] goes with the first key. The four numbers map in order to cx1, cy1, cx2, cy2, so
    // the third, 0.75, is cx2.
    EXPECT_EQ(scale->curves[0].type, CurveType::Bezier);
    EXPECT_FLOAT_EQ(scale->curves[0].cx2, 0.75f);

    // The 2.x spineboy: six weighted meshes ("skinnedmesh") and two bounding boxes.
    auto boy = skeltest::load(skeltest::realdata("skeleton-2x/Raggedy Spineboy.json"),
                              skeltest::realdata("skeleton-2x/Raggedy Spineboy.atlas"));
    ASSERT_TRUE(boy.data) << boy.error;
    const SkeletonData& d = *boy.data;
    // Skins are searched by slot index plus attachment name, so the slot name is turned into its
    // index first.
    int headSlot = d.findSlotIndex("head");
    auto* head = d.defaultSkin->getAttachment(headSlot, "head");
    ASSERT_TRUE(head);
    ASSERT_EQ(head->type(), AttachmentType::Mesh);
    auto* mesh = static_cast<const MeshAttachment*>(head);
    EXPECT_TRUE(mesh->isWeighted());
    EXPECT_EQ(mesh->worldVerticesLength, 94);  // 94 uvs = 47 vertices
    // Three indices make a triangle: 177 / 3 = 59 triangles.
    EXPECT_EQ(mesh->triangles.size(), 177u);
    // hullLength counts coordinates, not vertices: 66 means 33 hull points. Read as vertices it
    // would exceed the 47 the mesh has.
    EXPECT_EQ(mesh->hullLength, 66);
    ASSERT_TRUE(mesh->region());
    EXPECT_EQ(mesh->region()->name, "head");
    // The same slot holds a second attachment under another name, so one slot can carry both a
    // picture and a box.
    auto* ragdoll = d.defaultSkin->getAttachment(headSlot, "ragdoll");
    ASSERT_TRUE(ragdoll);
    EXPECT_EQ(ragdoll->type(), AttachmentType::BoundingBox);
    // Two numbers per corner here too: 26 / 2 = 13 corners.
    EXPECT_EQ(static_cast<const BoundingBoxAttachment*>(ragdoll)->worldVerticesLength, 26);
    const Animation* anim = d.findAnimation("animation");
    // The skeleton has 16 bones, and the rotate and the translate timelines each come to the same
    // number.
    EXPECT_EQ(countTimelines(*anim, TimelineType::Rotate), 16u);
    EXPECT_EQ(countTimelines(*anim, TimelineType::Translate), 16u);

    // powerup: slot colours and blend modes, a mirrored wing, colour keys.
    auto power = skeltest::load(skeltest::realdata("skeleton-3x/powerup-ess.json"),
                                skeltest::realdata("skeleton-3x/powerup.atlas"));
    ASSERT_TRUE(power.data) << power.error;
    const SlotData* star1 = power.data->findSlot("star1");
    EXPECT_EQ(star1->blendMode, BlendMode::Additive);
    // Colours are hex bytes in the file and fractions in memory: 0xa5 is 165, and 165 / 255 is
    // about 0.647.
    EXPECT_FLOAT_EQ(star1->color.g, 0xa5 / 255.f);
    EXPECT_FLOAT_EQ(star1->color.a, 0);
    EXPECT_EQ(power.data->findSlot("token")->blendMode, BlendMode::Normal);
    auto* wing = static_cast<const RegionAttachment*>(
        power.data->defaultSkin->getAttachment(power.data->findSlotIndex("left-wing"), "wing"));
    // The mirroring is kept as a negative scale on the attachment; a reader that dropped the sign
    // would still load the file without an error.
    EXPECT_FLOAT_EQ(wing->scaleX, -1);
    const Animation* bounce = power.data->findAnimation("bounce");
    EXPECT_EQ(countTimelines(*bounce, TimelineType::Color), 10u);
    EXPECT_EQ(countTimelines(*bounce, TimelineType::Shear), 2u);

    // goblins: skin placeholders name the atlas regions through "name".
    auto gob = skeltest::load(skeltest::realdata("skeleton-3x/goblins-ess.json"),
                              skeltest::realdata("skeleton-3x/goblins.atlas"));
    ASSERT_TRUE(gob.data) << gob.error;
    int headIndex = gob.data->findSlotIndex("head");
    // Both skins are asked for the same slot and the same placeholder, "head", and each gives its
    // own attachment.
    auto* goblinHead = static_cast<const RegionAttachment*>(gob.data->findSkin("goblin")->getAttachment(headIndex, "head"));
    auto* girlHead = static_cast<const RegionAttachment*>(gob.data->findSkin("goblingirl")->getAttachment(headIndex, "head"));
    ASSERT_TRUE(goblinHead && girlHead);
    // The attachment carries the name from the file's "name" field, not the placeholder it was
    // looked up by; the region is then found under that name.
    EXPECT_EQ(goblinHead->name(), "goblin/head");
    EXPECT_EQ(goblinHead->region()->name, "goblin/head");
    EXPECT_EQ(girlHead->region()->name, "goblingirl/head");
    EXPECT_FLOAT_EQ(girlHead->height, 81);
    EXPECT_EQ(countTimelines(*gob.data->findAnimation("walk"), TimelineType::Attachment), 1u);
}

TEST(SkeletonJsonTest, FixtureReadsEveryKindOfData) {
    auto l = skeltest::load(skeltest::fixture("puppet.json"));
    ASSERT_TRUE(l.data) << l.error;
    const SkeletonData& d = *l.data;
    EXPECT_EQ(d.name, "puppet");
    EXPECT_EQ(d.hash, "puppet-fixture");
    ASSERT_EQ(d.bones.size(), 4u);
    EXPECT_EQ(d.findBone("hat")->transformMode, TransformMode::OnlyTranslation);
    EXPECT_FLOAT_EQ(d.findBone("arm")->scaleX, 2);
    // An exact comparison, unlike the tolerant ones around it: the reader has to arrive at the
    // same float as 128 / 255.f.
    EXPECT_EQ(d.findSlot("body")->color.g, 0x80 / 255.f);
    EXPECT_EQ(d.findSlot("arm")->blendMode, BlendMode::Additive);
    EXPECT_EQ(d.findSlot("hat")->attachmentName, "cap");
    EXPECT_EQ(skinNames(d), (std::vector<std::string>{"default", "red"}));

    // The path attachment is skipped; the others are there.
    int hat = d.findSlotIndex("hat");
    EXPECT_EQ(d.defaultSkin->entries(hat).size(), 2u);
    // "cap" is the key within the skin, while name() gives the attachment's own name. Mixing the
    // two up would return "cap" here.
    EXPECT_EQ(d.findSkin("red")->getAttachment(hat, "cap")->name(), "red-cap");
    auto* box = d.defaultSkin->getAttachment(d.findSlotIndex("hit"), "box");
    ASSERT_TRUE(box && box->type() == AttachmentType::BoundingBox);

    // Events with their defaults and per-key values.
    ASSERT_EQ(d.events.size(), 3u);
    EXPECT_EQ(d.findEvent("step")->intValue, 1);
    EXPECT_TRUE(d.findEvent("sound")->hasString);
    EXPECT_EQ(d.findEvent("sound")->stringValue, "boom");
    EXPECT_FALSE(d.findEvent("mark")->hasString);
    const Animation* walk = d.findAnimation("walk");
    // The event timeline is expected at the end of the list. The cast checks nothing at run time,
    // so the type is asserted before its fields are used.
    auto* events = static_cast<const EventTimeline*>(walk->timelines.back().get());
    ASSERT_EQ(events->type(), TimelineType::Event);
    ASSERT_EQ(events->events.size(), 3u);
    EXPECT_FLOAT_EQ(events->times[1], 0.5f);
    EXPECT_EQ(events->events[1].stringValue, "thud");
    EXPECT_EQ(events->events[2].intValue, 2);
    // hasString tells a key without a string from one with text, so callers need not judge by
    // stringValue.
    EXPECT_FALSE(events->events[0].hasString);
    const Animation* jump = d.findAnimation("jump");
    auto* jumpEvents = static_cast<const EventTimeline*>(jump->timelines.back().get());
    EXPECT_EQ(jumpEvents->events[0].stringValue, "boom");  // the event's default string
    EXPECT_FLOAT_EQ(jumpEvents->events[1].floatValue, 0.5f);

    struct Dur {
        const char* name;
        float duration;
    };
    // "pose" covers the lower limit: an animation with a duration of 0 is valid and still found by
    // name.
    for (Dur x : {Dur{"walk", 1}, Dur{"pose", 0}, Dur{"jump", 0.5f}, Dur{"grow", 2}, Dur{"ease", 1}, Dur{"blink", 1},
                  Dur{"squash", 1}})
        EXPECT_FLOAT_EQ(d.findAnimation(x.name)->duration, x.duration) << x.name;

    // Curve forms: stepped, array, number with c2..c4.
    auto* jumpMove = static_cast<const TranslateTimeline*>(jump->timelines[0].get());
    // A stepped key holds its value until the next key, so there are no control points to check
    // here.
    EXPECT_EQ(jumpMove->curves[0].type, CurveType::Stepped);
    auto* easeMove = static_cast<const TranslateTimeline*>(d.findAnimation("ease")->timelines[0].get());
    EXPECT_EQ(easeMove->curves[0].type, CurveType::Bezier);
    EXPECT_FLOAT_EQ(easeMove->curves[0].cx1, 0.25f);
    EXPECT_FLOAT_EQ(easeMove->curves[0].cy1, 0);
    EXPECT_FLOAT_EQ(easeMove->curves[0].cx2, 0.75f);
    EXPECT_FLOAT_EQ(easeMove->curves[0].cy2, 1);

    // Draw order: "body" moved two places down; the last key restores the setup order.
    const Animation* blink = d.findAnimation("blink");
    auto* order = static_cast<const DrawOrderTimeline*>(blink->timelines.back().get());
    ASSERT_EQ(order->type(), TimelineType::DrawOrder);
    // Each entry is a slot index, listed by draw position. "body" is slot 0: an offset of 2 takes
    // it from place 0 to place 2, slots 1 and 2 move up to fill the gap, and slot 3 keeps its
    // place.
    EXPECT_EQ(order->orders[0], (std::vector<int>{1, 2, 0, 3}));
    // An empty list stands for the setup order. Code that reads these keys must treat it so and
    // not as "draw nothing".
    EXPECT_TRUE(order->orders[1].empty());

    // Deform keys hold the whole vertex list: setup positions plus the offsets.
    auto* deform = static_cast<const DeformTimeline*>(d.findAnimation("squash")->timelines[0].get());
    ASSERT_EQ(deform->type(), TimelineType::Deform);
    EXPECT_EQ(deform->vertices[0], (std::vector<float>{0, -5, 0, 5, 30, 5, 30, -5}));
    // The lists are x, y pairs. From the first key to the second, the y of vertices 1 and 2 goes
    // from 5 to 15 and the other numbers stay the same.
    EXPECT_EQ(deform->vertices[1], (std::vector<float>{0, -5, 0, 15, 30, 15, 30, -5}));
}

TEST(SkeletonJsonTest, ScaleMultipliesPositionsAndSizes) {
    std::string text;
    ASSERT_TRUE(readSkeletonFile(skeltest::fixture("puppet.json"), text));
    // The cast gives nullptr the loader's pointer type and so settles which constructor is meant.
    // Without a loader the reader still makes attachments, as the region read below shows.
    SkeletonJson reader(static_cast<AttachmentLoader*>(nullptr));
    // Has to be set before the read, because the values are multiplied while the data is built.
    // With 0.5, a body x of 10 becomes 5 and a length of 50 becomes 25.
    reader.scale = 0.5f;
    auto d = reader.readSkeletonData(text);
    ASSERT_TRUE(d) << reader.error();
    EXPECT_FLOAT_EQ(d->findBone("body")->x, 5);
    EXPECT_FLOAT_EQ(d->findBone("body")->length, 25);
    EXPECT_FLOAT_EQ(d->findBone("arm")->scaleX, 2);  // scales are not scaled
    auto* region = static_cast<RegionAttachment*>(d->defaultSkin->getAttachment(0, "body"));
    EXPECT_FLOAT_EQ(region->width, 20);
    auto* jump = static_cast<const TranslateTimeline*>(d->findAnimation("jump")->timelines[0].get());
    // Key values are positions too: a jump of 100 in the file is 50 here. Scaling the bones alone
    // would make animations move twice as far as the skeleton is large.
    EXPECT_FLOAT_EQ(jump->ys[1], 50);
}

TEST(SkeletonJsonTest, FilesOfAnotherShapeGiveAnErrorText) {
    // The JSON is a std::string because many rows are joined from pieces; error is a part of the
    // expected message, not the whole of it.
    struct Case {
        const char* name;
        std::string json;
        const char* error;
    };
    // These pieces have no outer braces, so that a row can add its own sections after them. They
    // give one bone and one slot, which makes 0 the only valid index for either.
    const std::string bones = R"("bones": [ { "name": "root" } ])";
    const std::string slot = R"("slots": [ { "name": "s", "bone": "root" } ])";
    // Worked rows: six uvs make three vertices, so triangle index 7 is past the last one, 2. The
    // weighted list [1, 5, 0, 0, 1] reads as one bone, then its index 5, x, y and weight, and
    // there is no bone 5. A bone count of 1e20 asks for more numbers than the list has, hence "cut
    // short".
    const Case cases[] = {
        {"empty text", "", "JSON parse error"},
        {"not JSON", "spine skeleton", "JSON parse error"},
        {"cut short", "{ \"bones\": [ { \"name\": ", "JSON parse error"},
        {"list at the top", "[1, 2, 3]", "top level is not an object"},
        {"nested far too deep", std::string(100000, '['), "nested deeper than 512 levels"},
        {"no bones", "{ \"skeleton\": { \"spine\": \"3.6\" } }", "no \"bones\" list"},
        {"bones not a list", "{ \"bones\": { \"root\": {} } }", "no \"bones\" list"},
        {"no bone at all", "{ \"bones\": [] }", "no bones"},
        {"bone without name", "{ \"bones\": [ { \"x\": 1 } ] }", "bone without a name"},
        {"missing parent", R"({ "bones": [ { "name": "a", "parent": "zzz" } ] })", "parent bone not found"},
        {"bad transform", R"({ "bones": [ { "name": "a", "transform": "wobbly" } ] })", "unknown transform mode"},
        {"slot without bone", "{" + bones + R"(, "slots": [ { "name": "s", "bone": "nope" } ] })", "bone not found"},
        {"bad slot colour", "{" + bones + R"(, "slots": [ { "name": "s", "bone": "root", "color": "red" } ] })",
         "bad colour"},
        {"bad blend", "{" + bones + R"(, "slots": [ { "name": "s", "bone": "root", "blend": "glow" } ] })",
         "unknown blend mode"},
        {"skin of unknown slot", "{" + bones + R"(, "skins": { "default": { "nope": {} } } })", "slot not found"},
        {"skins not an object", "{" + bones + R"(, "skins": 3 })", "neither an object nor a list"},
        {"unknown attachment type", "{" + bones + ", " + slot + R"(, "skins": { "default": { "s": { "a": { "type": "sprite" } } } } })",
         "unknown attachment type"},
        {"mesh without uvs", "{" + bones + ", " + slot + R"(, "skins": { "default": { "s": { "a": { "type": "mesh", "vertices": [0,0] } } } } })",
         "uvs or vertices missing"},
        {"triangle out of range", "{" + bones + ", " + slot +
             R"(, "skins": { "default": { "s": { "a": { "type": "mesh", "uvs": [0,0,1,0,1,1], "vertices": [0,0,1,0,1,1], "triangles": [0,1,7] } } } } })",
         "triangle index out of range"},
        {"weighted vertex bone out of range", "{" + bones + ", " + slot +
             R"(, "skins": { "default": { "s": { "a": { "type": "mesh", "uvs": [0,0], "vertices": [1, 5, 0, 0, 1], "triangles": [] } } } } })",
         "bone index out of range"},
        {"linked mesh without parent", "{" + bones + ", " + slot +
             R"(, "skins": { "default": { "s": { "a": { "type": "linkedmesh", "parent": "gone" } } } } })",
         "parent mesh not found"},
        {"animation of unknown bone", "{" + bones + R"(, "animations": { "a": { "bones": { "nope": {} } } } })",
         "bone not found"},
        {"keys out of order", "{" + bones +
             R"(, "animations": { "a": { "bones": { "root": { "rotate": [ { "time": 1 }, { "time": 0.5 } ] } } } } })",
         "out of time order"},
        {"keys not a list", "{" + bones + R"(, "animations": { "a": { "bones": { "root": { "rotate": 5 } } } } })",
         "keys are not a list"},
        {"unknown event", "{" + bones + R"(, "animations": { "a": { "events": [ { "time": 0, "name": "boo" } ] } } })",
         "event not found"},
        {"bad curve", "{" + bones +
             R"(, "animations": { "a": { "bones": { "root": { "rotate": [ { "time": 0, "curve": [1, 2] } ] } } } } })",
         "bad curve"},
        {"draw order out of range", "{" + bones + ", " + slot +
             R"(, "animations": { "a": { "drawOrder": [ { "time": 0, "offsets": [ { "slot": "s", "offset": 4 } ] } ] } } })",
         "bad offset"},
        // Numbers far past the int range are out of range, not wrapped round.
        {"triangle index past the int range", "{" + bones + ", " + slot +
             R"(, "skins": { "default": { "s": { "a": { "type": "mesh", "uvs": [0,0,1,0,1,1], "vertices": [0,0,1,0,1,1], "triangles": [0,1,1e27] } } } } })",
         "triangle index out of range"},
        {"weighted bone count past the int range", "{" + bones + ", " + slot +
             R"(, "skins": { "default": { "s": { "a": { "type": "mesh", "uvs": [0,0], "vertices": [1e20, 0, 0, 0, 1], "triangles": [] } } } } })",
         "cut short"},
        {"weighted bone index below the int range", "{" + bones + ", " + slot +
             R"(, "skins": { "default": { "s": { "a": { "type": "mesh", "uvs": [0,0], "vertices": [1, -1e30, 0, 0, 1], "triangles": [] } } } } })",
         "bone index out of range"},
        {"draw order offset at the int limit", "{" + bones + ", " + slot +
             R"(, "animations": { "a": { "drawOrder": [ { "time": 0, "offsets": [ { "slot": "s", "offset": 2147483647 } ] } ] } } })",
         "bad offset"},
        {"bounding box vertexCount past any list", "{" + bones + ", " + slot +
             R"(, "skins": { "default": { "s": { "b": { "type": "boundingbox", "vertexCount": 2000000000, "vertices": [0,0,1,0,1,1] } } } } })",
         "box"},
        {"deform of unknown attachment", "{" + bones + ", " + slot +
             R"(, "skins": { "default": {} }, "animations": { "a": { "deform": { "default": { "s": { "x": [] } } } } } })",
         "attachment not found"},
    };
    for (const Case& c : cases) {
        // A new reader for each row, so an error left by an earlier row cannot satisfy the search
        // below.
        SkeletonJson reader(static_cast<AttachmentLoader*>(nullptr));
        auto d = reader.readSkeletonData(c.json);
        // Expectations instead of asserts let the remaining rows run after a failure; the row's
        // name then tells which one it was.
        EXPECT_FALSE(d) << c.name;
        EXPECT_NE(reader.error().find(c.error), std::string::npos) << c.name << " -> " << reader.error();
    }
}

TEST(SkeletonJsonTest, OtherFilesAndMissingRegionsGiveAnErrorText) {
    FakeTextures textures;
    SkeletonJson plain(static_cast<AttachmentLoader*>(nullptr));
    EXPECT_FALSE(plain.readSkeletonDataFile("/nonexistent/x.json"));
    EXPECT_NE(plain.error().find("cannot read"), std::string::npos);

    // A region the atlas lacks.
    auto atlas = Atlas::createFromText("p.png\nsize: 4, 4\nother\n  size: 1, 1\n", "");
    SkeletonJson reader(*atlas);
    auto d = reader.readSkeletonDataFile(skeltest::fixture("puppet.json"));
    EXPECT_FALSE(d);
    EXPECT_NE(reader.error().find("region not found"), std::string::npos) << reader.error();

    // An editor layout file is not a skeleton.
    if (std::filesystem::exists(skeltest::realdata("layout-json-1x/ImageView_1.json"))) {
        SkeletonJson r2(static_cast<AttachmentLoader*>(nullptr));
        EXPECT_FALSE(r2.readSkeletonDataFile(skeltest::realdata("layout-json-1x/ImageView_1.json")));
        EXPECT_NE(r2.error().find("not a skeleton file"), std::string::npos) << r2.error();
    }
}

TEST(SkeletonJsonTest, MeshHullIsKeptWithinTheVertexCount) {
    // The values are put into the JSON as bare numbers. 1e300 fits no int, so the limit has to be
    // applied before the number is converted.
    for (const char* hull : {"2147483647", "1e300", "-5"}) {
        std::string json = std::string(R"({ "bones": [ { "name": "root" } ], "slots": [ { "name": "s", "bone": "root" } ],
            "skins": { "default": { "s": { "m": { "type": "mesh", "uvs": [0,0, 1,0, 1,1], "triangles": [0,1,2],
            "vertices": [0,0, 10,0, 10,10], "hull": )") + hull + " } } } } }";
        SkeletonJson reader(static_cast<AttachmentLoader*>(nullptr));
        auto d = reader.readSkeletonData(json);
        // A wrong hull is corrected and the file still loads, whereas a wrong triangle index makes
        // the whole load fail.
        ASSERT_TRUE(d) << hull << ": " << reader.error();
        auto* mesh = static_cast<MeshAttachment*>(d->defaultSkin->getAttachment(0, "m"));
        ASSERT_TRUE(mesh);
        // Three vertices give six coordinates, the upper limit: both huge values end at 6, and -5
        // ends at 0.
        EXPECT_EQ(mesh->hullLength, hull[0] == '-' ? 0 : 6) << hull;
    }
}

TEST(SkeletonJsonTest, SkinsAsAListAndLinkedMeshes) {
    // The later export shape: skins as a list of {name, attachments}.
    const char* json = R"({
        "skeleton": { "spine": "3.8.99" },
        "bones": [ { "name": "root" }, { "name": "b", "parent": "root", "inheritRotation": false } ],
        "slots": [ { "name": "s", "bone": "b", "attachment": "m", "additive": true } ],
        "skins": [
            { "name": "default", "attachments": { "s": {
                "m": { "type": "mesh", "uvs": [0,0, 1,0, 1,1], "triangles": [0,1,2], "vertices": [0,0, 10,0, 10,10] } } } },
            { "name": "alt", "attachments": { "s": {
                "m": { "type": "linkedmesh", "parent": "m", "skin": "default", "deform": false, "path": "alt-pic" } } } }
        ]
    })";
    SkeletonJson reader(static_cast<AttachmentLoader*>(nullptr));
    auto d = reader.readSkeletonData(json);
    ASSERT_TRUE(d) << reader.error();
    EXPECT_FALSE(d->legacyTransforms);
    // The older flag "inheritRotation": false is translated into a transform mode, so later code
    // has one field to look at.
    EXPECT_EQ(d->findBone("b")->transformMode, TransformMode::NoRotationOrReflection);
    // Likewise "additive": true is another spelling of the additive blend mode.
    EXPECT_EQ(d->findSlot("s")->blendMode, BlendMode::Additive);
    auto* base = static_cast<MeshAttachment*>(d->defaultSkin->getAttachment(0, "m"));
    auto* linked = static_cast<MeshAttachment*>(d->findSkin("alt")->getAttachment(0, "m"));
    ASSERT_TRUE(base && linked);
    // The link is to the very mesh in the default skin, found through the "skin" and "parent"
    // fields.
    EXPECT_EQ(linked->parentMesh, base);
    EXPECT_FALSE(linked->inheritDeform);
    // The path is the linked mesh's own: it shares the shape but can show another picture.
    EXPECT_EQ(linked->path, "alt-pic");
    // The "alt" entry lists no vertices or triangles, so equal lists show that the geometry was
    // taken from the parent.
    EXPECT_EQ(linked->vertices, base->vertices);
    EXPECT_EQ(linked->triangles, base->triangles);
}

TEST(SkeletonJsonTest, WorkersLoadOneExportAtOnceWhileTexturesAreRegistered) {
    ZELLY_REQUIRE_REALDATA();
    FakeTextures textures;
    skeltest::FakeTexture* page = textures.make("goblins page", 1024, 128);
    const std::string json = skeltest::realdata("skeleton-3x/goblins-ess.json");
    const std::string atlas = skeltest::realdata("skeleton-3x/goblins.atlas");
    std::vector<std::thread> workers;
    // One counter per worker. Each thread writes its own element and the vector is not resized, so
    // no lock is needed.
    std::vector<int> loaded(3, 0);
    for (int w = 0; w < 3; ++w) {
        // w is captured by value because the loop goes on changing it. The rest is captured by
        // reference and must outlive the threads, which the join below ensures.
        workers.emplace_back([&, w] {
            for (int i = 0; i < 20; ++i) {
                auto l = skeltest::load(json, atlas);
                // Results are counted, not asserted, on the worker: an assert there would leave
                // just the lambda, and the thread would end as if done.
                if (l.data && l.data->findAnimation("walk") && l.data->skins.size() == 3) loaded[w]++;
            }
        });
    }
    // Adds and removes the page while the workers load, so a load may or may not find the texture.
    // Both are fine: the count above does not look at textures.
    for (int i = 0; i < 200; ++i) {
        PageTextures::add("goblins.png", page);
        PageTextures::remove("goblins.png");
    }
    // Joining comes first: it makes the counters readable here, and destroying a thread that is
    // still joinable would end the program.
    for (auto& t : workers) t.join();
    PageTextures::clear();
    for (int n : loaded) EXPECT_EQ(n, 20);
    // Checked after the workers' skeletons are gone and the registry is cleared. A reference not
    // given back would leave more than 1, one released twice would leave less.
    EXPECT_EQ(page->refs, 1);
}
