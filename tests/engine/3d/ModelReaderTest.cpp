// glTF models: both file kinds of the test model, and broken or inconsistent
// files that must give null or leave the bad part out.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/3d/Model.h"
#include "engine/3d/Sprite3D.h"
#include "engine/platform/FileUtils.h"
#include "support/EngineFixture.h"
#include "support/TestFiles.h"

namespace {
using eng::ModelData;

// Reads a small test model in its text and binary forms and checks the parsed nodes, meshes, skin
// and animations. The fault cases take the good text or bytes, change one spot and read the result
// again, so a difference in outcome comes from that change. Faults in the node tree or the
// container give null for the whole model. Faults in a mesh part, picture, skin or animation
// channel remove just that piece and keep the rest. The changed texts are written to a scratch
// folder together with the buffer they name, because the reader looks for it by a relative name.
const std::string kDir = std::string(ZELLY_FIXTURES_DIR) + "/nodes_3d/";

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps each byte as it is, which the glb file needs, as it is read through here
    // too. A file that can't be opened gives an empty string.
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ModelReaderTest : public eng::EngineTest {
protected:

    // A copy of the text model with `from` replaced by `to` (which must be
    // found), in a scratch folder beside a copy of its buffer and picture.
    std::string variant(const std::string& from, const std::string& to, bool copyPicture = true) {
        std::string text = readText(kDir + "box3d.gltf");
        // Only the first match is replaced, so where a text occurs more than once, the earliest
        // place in the file is the one changed.
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // A text that isn't found has already failed the test above. The guard is still needed,
        // since replace at npos would throw.
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return writeVariant(text, copyPicture);
    }
    std::string writeVariant(const std::string& text, bool copyPicture = true) {
        // Several variants of one test share the folder, so the buffer may already be there;
        // without the overwrite option the second copy would throw.
        std::filesystem::copy_file(kDir + "box3d.bin", folder / "box3d.bin",
                                   std::filesystem::copy_options::overwrite_existing);
        if (copyPicture)
            std::filesystem::copy_file(kDir + "box3d.png", folder / "box3d.png",
                                       std::filesystem::copy_options::overwrite_existing);
        // The counter gives each variant of a test its own name, so a path handed out earlier
        // keeps its contents.
        const std::string path = folder / ("variant" + std::to_string(++count) + ".gltf");
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Each test runs on a new fixture object, so folder and counter start afresh every time.
    testsupport::TempFolder folder{"model"};
    int count = 0;
};

void expectTestModel(const ModelData& m) {
    // A failed ASSERT leaves only this function, not the test that called it. The size checks
    // stand before the indexing that relies on them.
    ASSERT_EQ(m.nodes.size(), 5u);
    EXPECT_EQ(m.nodes[0].name, "model");
    // Nodes point to their parents by index: the arm's tip, 4, hangs from its root, 3. The order
    // list has to start with the model's root, 0.
    EXPECT_EQ(m.nodes[4].parent, 3);
    EXPECT_EQ(m.order.front(), 0);
    ASSERT_EQ(m.meshes.size(), 2u);
    EXPECT_EQ(m.meshes[0].name, "Box");
    ASSERT_EQ(m.meshes[0].primitives.size(), 1u);
    // A cube needs 6 faces of 4 vertices, 24, because the corners aren't shared between faces. The
    // 36 indices are 6 faces of 2 triangles each.
    EXPECT_EQ(m.meshes[0].primitives[0].positions.size(), 24u);
    EXPECT_EQ(m.meshes[0].primitives[0].texCoords.size(), 24u);
    EXPECT_EQ(m.meshes[0].primitives[0].indices.size(), 36u);
    ASSERT_EQ(m.meshes[1].primitives.size(), 1u);
    // One joint entry for each of the arm's 12 vertices; its 60 indices make 20 triangles.
    EXPECT_EQ(m.meshes[1].primitives[0].joints.size(), 12u);
    EXPECT_EQ(m.meshes[1].primitives[0].indices.size(), 60u);
    EXPECT_EQ(m.meshes[0].primitives[0].image, 0);
    ASSERT_EQ(m.images.size(), 1u);
    EXPECT_GT(m.images[0].bytes.size(), 8u);
    // A PNG file starts with these four bytes, so this shows that the picture was taken from the
    // right place in the file.
    EXPECT_EQ(std::memcmp(m.images[0].bytes.data(), "\x89PNG", 4), 0);
    ASSERT_EQ(m.skins.size(), 1u);
    EXPECT_EQ(m.skins[0].joints, (std::vector<int>{3, 4}));
    // Element 12 is the x translation of a column-major matrix. The joint stands at x = 2.5, and
    // the inverse bind matrix moves it back to the origin.
    EXPECT_FLOAT_EQ(m.skins[0].inverseBind[0].m[12], -2.5f);
    ASSERT_EQ(m.animations.size(), 2u);
    // An empty name means the first animation, and an unknown one gives -1.
    EXPECT_EQ(m.findAnimation(""), 0);
    EXPECT_EQ(m.findAnimation("spin"), 0);
    EXPECT_EQ(m.findAnimation("wave"), 1);
    EXPECT_EQ(m.findAnimation("jump"), -1);
    EXPECT_FLOAT_EQ(m.animations[0].duration, 2);
    EXPECT_FLOAT_EQ(m.animations[1].duration, 1);
    ASSERT_EQ(m.animations[1].channels.size(), 1u);
    EXPECT_EQ(m.animations[1].channels[0].node, 4);
}

TEST_F(ModelReaderTest, TextAndBinaryFilesOfTheTestModel) {
    // Both forms must give the same data, so one set of expectations serves both.
    for (const char* file : {"box3d.gltf", "box3d.glb"}) {
        SCOPED_TRACE(file);
        auto m = eng::readModelFile(kDir + file);
        ASSERT_NE(m, nullptr);
        expectTestModel(*m);
    }
}

TEST_F(ModelReaderTest, ChannelsSampleBetweenTheirKeys) {
    auto m = eng::readModelFile(kDir + "box3d.gltf");
    ASSERT_NE(m, nullptr);
    const eng::ModelChannel& wave = m->animations[1].channels[0];
    const eng::Vec4 mid = wave.sample(0.5f);
    // For a turn around z, the quaternion's z is the sine of half the angle: 90 degrees at 0.5 s
    // gives sin(45), about 0.707. At 0.25 s the turn is 45 degrees and z is sin(22.5), about
    // 0.383.
    EXPECT_NEAR(mid.z, std::sqrt(0.5f), 1e-5f);
    const eng::Vec4 quarter = wave.sample(0.25f);  // 45 degrees
    EXPECT_NEAR(quarter.z, std::sin(eng::kPi / 8), 1e-4f);
    // Times before the first key or after the last one take the value of the nearest key. Both
    // ends have w = 1, which is no turn.
    EXPECT_EQ(wave.sample(-1).w, 1);
    EXPECT_EQ(wave.sample(5).w, 1);
}

TEST_F(ModelReaderTest, TheCacheReadsAFileOnce) {
    auto* cache = eng::ModelCache::getInstance();
    auto a = cache->get(kDir + "box3d.glb");
    auto b = cache->get(kDir + "box3d.glb");
    ASSERT_NE(a, nullptr);
    // Equal pointers show that the second call got the stored model and not a second reading of
    // the file.
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache->size(), 1u);
    EXPECT_EQ(cache->get(kDir + "nothing.glb"), nullptr);
    // A failed read isn't stored, so the count stays at 1. The counts also need a cache that is
    // empty when the test starts.
    EXPECT_EQ(cache->size(), 1u);
}

TEST_F(ModelReaderTest, BrokenFilesGiveNull) {
    EXPECT_EQ(eng::readModelFile(kDir + "no-such-model.gltf"), nullptr);
    const std::string text = readText(kDir + "box3d.gltf");
    const std::string glb = readText(kDir + "box3d.glb");
    // The length is passed along with the pointer because the binary form can hold zero bytes,
    // which would end a C string early.
    auto fromText = [](const std::string& t) {
        return eng::readModelData(reinterpret_cast<const unsigned char*>(t.data()), t.size(), kDir + "memory.gltf");
    };
    EXPECT_EQ(fromText(""), nullptr);
    EXPECT_EQ(fromText("not json at all"), nullptr);
    EXPECT_EQ(fromText(text.substr(0, text.size() / 2)), nullptr) << "truncated text";
    EXPECT_EQ(fromText(glb.substr(0, glb.size() / 2)), nullptr) << "truncated binary";
    // Thirty bytes hold the 12 byte file header, the 8 byte chunk header and just 10 bytes of
    // JSON.
    EXPECT_EQ(fromText(glb.substr(0, 30)), nullptr);
    std::string wrongChunk = glb;
    // The length of the JSON chunk stands in bytes 12 to 15, lowest byte first. Setting the lower
    // two to 255 makes it at least 65535, past the end of the file.
    wrongChunk[12] = '\xff';
    wrongChunk[13] = '\xff';
    EXPECT_EQ(fromText(wrongChunk), nullptr) << "a JSON chunk longer than the file";
    // This is valid JSON, so only its 5000 nested arrays can be the reason to refuse it. A reader
    // that calls itself for each level could run out of stack here.
    std::string deep = "{\"asset\":{\"version\":\"2.0\"},\"extras\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
    EXPECT_EQ(fromText(deep), nullptr) << "nesting too deep";
}

TEST_F(ModelReaderTest, APictureInAViewPastItsBufferIsLeftOut) {
    // The binary model's picture lies in its last buffer view: stretch that
    // view past the buffer (the JSON keeps its length: digits for digits).
    std::string glb = readText(kDir + "box3d.glb");
    // Searching from the images list onwards makes sure the view number found is the picture's and
    // not one an accessor names.
    const size_t images = glb.find("\"images\"");
    ASSERT_NE(images, std::string::npos);
    const size_t view = glb.find("\"bufferView\": ", images);
    // The searched text, with its quotes, colon and space, is 14 characters long, so the number
    // starts 14 after the match; atoi stops at the first character that is no digit.
    const int index = std::atoi(glb.c_str() + view + 14);
    size_t at = glb.find("\"bufferViews\"");
    // Runs index + 1 times, since view 0 needs one step. Starting each search at + 1 keeps it from
    // finding the same match again.
    for (int i = 0; i <= index; ++i) at = glb.find("\"byteLength\": ", at + 1);
    ASSERT_NE(at, std::string::npos);
    at += 14;
    size_t end = at;
    while (std::isdigit(static_cast<unsigned char>(glb[end]))) ++end;
    // Each digit becomes a 9, so a length of 1234 would become 9999. The text keeps its size, and
    // the chunk length in the header stays true.
    glb.replace(at, end - at, std::string(end - at, '9'));
    auto m = eng::readModelData(reinterpret_cast<const unsigned char*>(glb.data()), glb.size(), kDir + "memory.glb");
    ASSERT_NE(m, nullptr) << "the rest of the model is kept";
    // The picture keeps its place in the list, just without bytes, so the image numbers in the
    // primitives still fit.
    ASSERT_EQ(m->images.size(), 1u);
    EXPECT_TRUE(m->images[0].bytes.empty()) << "not read from past the buffer";
}

// Every child must exist and have one parent, and no path may lead back to a node already on it.
// Otherwise a walk down the tree might never end or might visit a node twice.
TEST_F(ModelReaderTest, BadNodeTreesGiveNull) {
    // A cycle: armTip names the root as its child (model > armRoot > armTip > model).
    EXPECT_EQ(eng::readModelFile(variant("{\"name\": \"armTip\", \"translation\": [0, 1, 0]}",
                                         "{\"name\": \"armTip\", \"translation\": [0, 1, 0], \"children\": [0]}")),
              nullptr);
    // A node its own child.
    EXPECT_EQ(eng::readModelFile(variant("{\"name\": \"box\", \"mesh\": 0}", "{\"name\": \"box\", \"mesh\": 0, \"children\": [1]}")),
              nullptr);
    // Two parents: box is also armTip's child.
    EXPECT_EQ(eng::readModelFile(variant("{\"name\": \"armTip\", \"translation\": [0, 1, 0]}",
                                         "{\"name\": \"armTip\", \"translation\": [0, 1, 0], \"children\": [1]}")),
              nullptr);
    // The model has five nodes, so child 99 names none of them.
    EXPECT_EQ(eng::readModelFile(variant("\"children\": [1, 2, 3]", "\"children\": [1, 2, 3, 99]")), nullptr);
}

TEST_F(ModelReaderTest, BuffersAndPicturesOutsideTheModelFolderAreNotRead) {
    EXPECT_EQ(eng::readModelFile(variant("\"uri\": \"box3d.bin\"", "\"uri\": \"../../../../../etc/passwd\"")), nullptr);
    // This path is absolute, and on Linux the device never comes to an end, so a reader that
    // loaded it whole would not return.
    EXPECT_EQ(eng::readModelFile(variant("\"uri\": \"box3d.bin\"", "\"uri\": \"/dev/zero\"")), nullptr);
    // A picture that is missing or outside: the model reads, without the picture.
    auto missing = eng::readModelFile(variant("\"uri\": \"box3d.png\"", "\"uri\": \"../box3d.png\""));
    if (missing) {
        EXPECT_TRUE(missing->images[0].bytes.empty());
    }
}

struct PartCase {
    const char* what;
    std::string from, to;
    int boxPrimitives;  // primitives of mesh "Box" that remain
};

// The fixture is already a gtest test class, so only the parameter interface is added.
// TestWithParam would bring in a second test base.
class ModelInconsistentParts : public ModelReaderTest, public ::testing::WithParamInterface<PartCase> {};

// The numbers sit just beyond what fits. Positions take 24 * 12 = 288 bytes, exactly their view,
// so a count of 25 needs 300. The offset 4294967296 is 2^32 and would turn into 0 in 32 bits. The
// huge index count is 2^64 - 1, whose product with 2 bytes wraps around, so a check that
// multiplies first could pass it.
TEST_P(ModelInconsistentParts, AreLeftOut) {
    auto m = eng::readModelFile(variant(GetParam().from, GetParam().to));
    ASSERT_NE(m, nullptr) << "the rest of the model is kept";
    // The mesh keeps its place even with no primitives left, so the arm stays at index 1. Texture
    // coordinates that don't fit the box are the one case that keeps the primitive, as it can be
    // drawn without them.
    EXPECT_EQ(m->meshes[0].primitives.size(), size_t(GetParam().boxPrimitives));
    EXPECT_EQ(m->meshes[1].primitives.size(), 1u) << "the arm is untouched";
}

// Accessor 0 is the box's positions (bufferView 0, 288 bytes), 2 its indices
// (bufferView 2, 72 bytes at offset 480).
INSTANTIATE_TEST_SUITE_P(
    Parts, ModelInconsistentParts,
    ::testing::Values(
        PartCase{"positions_counted_past_their_view", "\"componentType\": 5126, \"count\": 24, \"type\": \"VEC3\"",
                 "\"componentType\": 5126, \"count\": 25, \"type\": \"VEC3\"", 0},
        PartCase{"view_past_its_buffer", "{\"buffer\": 0, \"byteOffset\": 0, \"byteLength\": 288",
                 "{\"buffer\": 0, \"byteOffset\": 0, \"byteLength\": 288000", 0},
        PartCase{"view_offset_past_its_buffer", "{\"buffer\": 0, \"byteOffset\": 0, \"byteLength\": 288",
                 "{\"buffer\": 0, \"byteOffset\": 4294967296, \"byteLength\": 288", 0},
        PartCase{"huge_index_count", "\"componentType\": 5123, \"count\": 36,",
                 "\"componentType\": 5123, \"count\": 18446744073709551615,", 0},
        PartCase{"indices_not_whole_triangles", "\"componentType\": 5123, \"count\": 36,",
                 "\"componentType\": 5123, \"count\": 35,", 0},
        PartCase{"positions_as_integers", "\"componentType\": 5126, \"count\": 24, \"type\": \"VEC3\"",
                 "\"componentType\": 5125, \"count\": 24, \"type\": \"VEC3\"", 0},
        PartCase{"positions_of_the_wrong_type", "\"componentType\": 5126, \"count\": 24, \"type\": \"VEC3\"",
                 "\"componentType\": 5126, \"count\": 24, \"type\": \"VEC2\"", 0},
        PartCase{"a_missing_accessor", "\"POSITION\": 0,", "\"POSITION\": 77,", 0},
        PartCase{"drawn_as_lines", "\"indices\": 2, \"material\": 0", "\"indices\": 2, \"material\": 0, \"mode\": 1",
                 0},
        PartCase{"texture_coordinates_of_the_arm_for_the_box", "\"TEXCOORD_0\": 1}", "\"TEXCOORD_0\": 4}", 1},
        PartCase{"a_stride_shorter_than_an_element", "{\"buffer\": 0, \"byteOffset\": 0, \"byteLength\": 288",
                 "{\"buffer\": 0, \"byteOffset\": 0, \"byteLength\": 288, \"byteStride\": 4", 0}));

TEST_F(ModelReaderTest, IndicesPastTheVerticesLeaveTheMeshOut) {
    // The arm's indices read as the box's: fine (all below 24); the box's
    // indices on the arm (12 vertices) go past its vertices.
    auto m = eng::readModelFile(variant("}, \"indices\": 7,", "}, \"indices\": 2,"));
    ASSERT_NE(m, nullptr);
    // One index beyond the vertices is enough to drop the primitive, since drawing it would read
    // past the vertex data.
    EXPECT_TRUE(m->meshes[1].primitives.empty());
    EXPECT_EQ(m->meshes[0].primitives.size(), 1u);
}

TEST_F(ModelReaderTest, JointsPastTheSkinDrawTheMeshUnskinned) {
    auto m = eng::readModelFile(variant("\"joints\": [3, 4]", "\"joints\": [3]"));
    ASSERT_NE(m, nullptr);
    // Vertices still refer to the second joint, which the shortened list no longer has. The node
    // loses its skin, marked by -1, and the mesh remains.
    EXPECT_EQ(m->nodes[2].skin, -1);
    // Here the list has its full length but names node 40 of five, which makes the skin just as
    // unusable.
    EXPECT_EQ(eng::readModelFile(variant("\"joints\": [3, 4]", "\"joints\": [3, 40]"))->nodes[2].skin, -1);
}

TEST_F(ModelReaderTest, ASkinnedMeshWithoutJointsIsPlacedByItsNode) {
    // The arm names the box's texture coordinates as its joints: they are left
    // out, and a sprite of the model places the arm by its node.
    const std::string path = variant("\"JOINTS_0\": 5,", "\"JOINTS_0\": 1,");
    auto m = eng::readModelFile(path);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->meshes[1].primitives[0].joints.empty());
    eng::Sprite3D* s = eng::Sprite3D::create(path);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->getMeshByName("Arm")->isSkinned());
    // The arm has no joints left to follow, yet its vertices still count for the model's box.
    EXPECT_FALSE(s->getModelAABB().isEmpty());
}

TEST_F(ModelReaderTest, BadAnimationChannelsAreLeftOut) {
    auto m = eng::readModelFile(variant("\"target\": {\"node\": 4,", "\"target\": {\"node\": 40,"));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->animations.size(), 2u);
    // The channel aimed at node 40, which doesn't exist. Only the channel goes; the animation
    // keeps its index and can still be found by name.
    EXPECT_TRUE(m->animations[1].channels.empty());
    EXPECT_EQ(m->findAnimation("wave"), 1) << "the animation stays, moving nothing";
    // Keys and values of different counts.
    auto n = eng::readModelFile(variant("{\"input\": 11, \"output\": 12,", "{\"input\": 9, \"output\": 12,"));
    ASSERT_NE(n, nullptr);
    // Each key time needs its own value. With unequal counts, sampling could read past the end of
    // the shorter list.
    EXPECT_TRUE(n->animations[1].channels.empty());
}

} // namespace
