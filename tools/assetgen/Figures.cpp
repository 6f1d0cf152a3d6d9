/*
 * Turns a characters data file into animated skeletons, one for each entry of "figures". A
 * figure's colours and feature names choose the shapes of its pictures, and figure() hangs those
 * pictures on a tree of bones under the hip. makeFigures() then adds key tracks from motion() for
 * the chosen animation set, builds the finished plan and writes it to the pack. Bones and features
 * are matched by plain strings, so the plan, the motions and the feature checks have to spell them
 * alike. Shapes and parts are painted in the order they are appended, back to front.
 */
#include "Figures.h"

#include "SkeletonParts.h"

#include <cmath>
#include <set>

namespace assetgen::skel {

namespace {

// Bones of every figure.
constexpr const char* kHip = "hip";
constexpr const char* kTorso = "torso";
constexpr const char* kHead = "head";
constexpr const char* kArmL = "upperarm_l";
constexpr const char* kArmR = "upperarm_r";
constexpr const char* kLegL = "thigh_l";
constexpr const char* kLegR = "thigh_r";

// Colour texts such as "#4080ff". makeFigures() fills the fields by position and they share one
// type, so reordering them would swap colours without a compile error.
struct Colours {
    std::string skin, shirt, pants, shoes, hair, eyes;
};

// The last two digits are the alpha: 00 leaves the rectangle invisible, yet the slot still has a
// picture of the right size.
const std::string kClear = "#ffffff00";

// A clothes slot's placeholder picture: transparent, of the slot's size; the
// slot shows the clothes pictures put into it.
PicturePlan placeholder(const ClothesSlot& c) {
    // c.x and c.y are the slot's centre measured from its bone, y upwards; the picture wants the
    // bone's place as fractions from its own left and bottom edges. For "hat" (0, 56, size 58 x
    // 30) the second fraction is 0.5 - 56 / 30 = -1.37, so the bone lies about 41 pixels below the
    // picture and the centre lands 56 above the bone. Width and height are divisors and must not
    // be 0.
    PicturePlan p = picture(c.w, c.h, 0.5f - c.x / c.w, 0.5f - c.y / c.h, {});
    p.shapes.push_back(shape(ShapeKind::Rect, 0, 0, c.w, c.h, kClear, 0));
    return p;
}

// Serves both legs without mirroring: the shoe starts at x = 0 and the trouser leg at x = 6, so
// both toes point left, the way the figure faces. The joint sits at 0.55 * 22 = 12.1, the middle
// of the trouser leg, and about 2 pixels below the top edge, so the leg swings from its upper end.
PicturePlan legPicture(const Colours& c) {
    return picture(22, 48, 0.55f, 0.96f,
                   {shape(ShapeKind::Round, 6, 0, 12, 42, c.pants, 1.5f, 4),
                    shape(ShapeKind::Ellipse, 0, 37, 20, 11, c.shoes)});
}

// The sleeve comes after the bare arm so that it covers the upper 16 pixels, and the hand comes
// last. As with the leg, the joint is near the top edge (0.95 of the height), so the arm hangs
// down at rotation 0.
PicturePlan armPicture(const Colours& c) {
    return picture(14, 42, 0.5f, 0.95f,
                   {shape(ShapeKind::Round, 2, 0, 10, 36, c.skin, 1.5f, 4),
                    shape(ShapeKind::Round, 1, 0, 12, 16, c.shirt, 1.5f, 4),
                    shape(ShapeKind::Ellipse, 1, 30, 12, 12, c.skin)});
}

// The torso stands on its bone instead of hanging from it: 0.04 * 50 puts the joint 2 pixels above
// the lower edge. Features add shapes over the shirt and can be combined.
PicturePlan torsoPicture(const Colours& c, const std::set<std::string>& f) {
    PicturePlan p = picture(42, 50, 0.5f, 0.04f, {shape(ShapeKind::Round, 1, 2, 40, 48, c.shirt, 1.5f, 12)});
    if (f.count("scales")) p.shapes.push_back(shape(ShapeKind::Ellipse, 8, 12, 26, 32, "#f4d27a", 1));
    if (f.count("stitches")) {
        // A ragged hem in the trouser colour: the upper edge zigzags between y = 40 to 42 and y =
        // 50, and the last two points close the form along the bottom.
        p.shapes.push_back(poly({1, 40, 8, 50, 15, 42, 22, 50, 29, 42, 36, 50, 41, 40, 41, 50, 1, 50}, c.pants, 0));
        p.shapes.push_back(shape(ShapeKind::Rect, 12, 14, 16, 2, "#3a3a2a", 0));
    }
    if (f.count("club")) {  // a leopard tunic
        // The spots step right by 7 and cycle through three heights: x is 6, 13, 20, 27, 34 and y
        // is 10, 19, 28, 10, 19. The last one ends at x = 40, still inside the 42 pixel picture; a
        // sixth would not fit.
        for (int i = 0; i < 5; ++i)
            p.shapes.push_back(shape(ShapeKind::Ellipse, 6.0f + 7 * i, 10.0f + 9 * (i % 3), 6, 5, "#5a3a10", 0));
    }
    return p;
}

// Builds the face from back to front: ears, skull, snout or nose, eyes, mouth, hair, then horns
// and bow over the hair. Just one hair style is drawn, the first found of "slick", "messy" and
// "cap"; the plain fringe is the fallback and is left out for figures with "bigeyes" or "ears".
// Feature names not tested here or elsewhere simply have no effect.
PicturePlan headPicture(const Colours& c, const std::set<std::string>& f) {
    const bool big = f.count("bigeyes") != 0;
    PicturePlan p = picture(58, 58, 0.5f, 0.06f, {});
    auto& s = p.shapes;
    if (f.count("ears")) {
        s.push_back(poly({8, 20, 12, 0, 24, 12}, c.hair));
        s.push_back(poly({34, 12, 46, 0, 50, 20}, c.hair));
    }
    // Painted after the ears so that the skull hides their lower ends.
    s.push_back(shape(ShapeKind::Ellipse, 5, 5, 48, 48, c.skin));
    if (f.count("snout")) {
        s.push_back(shape(ShapeKind::Ellipse, 1, 28, 24, 18, shadeText(c.skin, 1.15f)));
        s.push_back(shape(ShapeKind::Ellipse, 1, 28, 9, 7, "#202020", 0));
    } else if (!big) {
        // The small nose is dropped for big eyes, whereas a snout is drawn with either kind of
        // eyes.
        s.push_back(shape(ShapeKind::Ellipse, 6, 30, 8, 7, shadeText(c.skin, 0.88f), 0));
    }
    if (big) {
        s.push_back(shape(ShapeKind::Ellipse, 9, 20, 16, 20, "#101018", 0));
        s.push_back(shape(ShapeKind::Ellipse, 30, 20, 16, 20, "#101018", 0));
        s.push_back(shape(ShapeKind::Ellipse, 12, 23, 5, 6, "#ffffff", 0));
        s.push_back(shape(ShapeKind::Ellipse, 33, 23, 5, 6, "#ffffff", 0));
    } else {
        // The iris starts 1 pixel from the left of a 10 pixel wide eye and is 5 wide, so it sits
        // left of the middle and the figure looks to the left.
        for (float ex : {13.0f, 28.0f}) {
            s.push_back(shape(ShapeKind::Ellipse, ex, 20, 10, 12, "#ffffff", 1));
            s.push_back(shape(ShapeKind::Ellipse, ex + 1, 23, 5, 7, c.eyes, 0));
        }
    }
    s.push_back(shape(ShapeKind::Ellipse, 16, 40, 14, 6, "#a0303a", 1));
    if (f.count("fangs")) {
        s.push_back(poly({18, 42, 21, 42, 19.5f, 47}, "#ffffff", 0.5f));
        s.push_back(poly({25, 42, 28, 42, 26.5f, 47}, "#ffffff", 0.5f));
    }
    if (f.count("stitches")) {
        s.push_back(shape(ShapeKind::Rect, 38, 36, 10, 1.5f, "#2a3020", 0));
        for (float x : {40.0f, 43.0f, 46.0f}) s.push_back(shape(ShapeKind::Rect, x, 34, 1.2f, 5, "#2a3020", 0));
    }
    // Hair on top.
    if (f.count("slick")) s.push_back(poly({6, 24, 10, 6, 29, 2, 48, 6, 52, 24, 40, 14, 29, 22, 18, 14}, c.hair));
    else if (f.count("messy"))
        s.push_back(poly({4, 22, 6, 8, 12, 12, 16, 0, 22, 8, 29, 0, 34, 8, 42, 1, 44, 10, 52, 6, 54, 22, 29, 14}, c.hair));
    else if (f.count("cap")) {
        // The cap takes the eye colour, so changing "eyes" recolours both. Its brim reaches from x
        // = 0 to 30, over the left side where the face looks.
        s.push_back(shape(ShapeKind::Round, 7, 2, 44, 18, c.eyes, 1.5f, 9));
        s.push_back(shape(ShapeKind::Round, 0, 15, 30, 6, c.eyes, 1.5f, 3));
    } else if (!big && !f.count("ears"))
        s.push_back(shape(ShapeKind::Round, 6, 3, 46, 16, c.hair, 1.5f, 8));
    if (f.count("horns")) {
        s.push_back(poly({12, 10, 14, 0, 20, 8}, "#f6e8c0", 1));
        s.push_back(poly({38, 8, 44, 0, 46, 10}, "#f6e8c0", 1));
    }
    if (f.count("bow")) {
        s.push_back(poly({36, 6, 46, 0, 46, 12}, "#ff4f8f", 1));
        s.push_back(poly({46, 6, 56, 0, 56, 12}, "#ff4f8f", 1));
    }
    return p;
}

} // namespace

// Slots as name, bone, centre x and y from the bone, width and height. figure() appends them in
// this order, so a later entry is painted over an earlier one. Short and long sleeves are separate
// slots with nearly the same top: "armls" spans y = -14 to 2, "armlx" -29 to 1. The table is
// static because figure() keeps a pointer to it.
const std::vector<ClothesSlot>& mapClothesSlots() {
    static const std::vector<ClothesSlot> k = {
        {"legl2", kLegL, 0, -20, 16, 42},  {"legr2", kLegR, 0, -20, 16, 42},  {"legls", kLegL, 0, -8, 18, 18},
        {"legrs", kLegR, 0, -8, 18, 18},   {"armls", kArmL, 0, -6, 14, 16},   {"armrs", kArmR, 0, -6, 14, 16},
        {"armlx", kArmL, 0, -14, 14, 30},  {"armrx", kArmR, 0, -14, 14, 30},  {"body", kTorso, 0, 24, 44, 50},
        {"neck", kTorso, 0, 44, 26, 10},   {"hairl", kHead, -26, 22, 18, 30}, {"hairr", kHead, 26, 22, 18, 30},
        {"toudinh", kHead, 0, 50, 50, 22}, {"hat", kHead, 0, 56, 58, 30},     {"arml2", kArmL, 0, -40, 20, 28},
        {"armr2", kArmR, 0, -40, 20, 28},
    };
    return k;
}

// The second slot set, with its own names. Slots that match the map set in bone and box, such as
// "hat" or "itemr01" and "armr2", place their pictures identically.
const std::vector<ClothesSlot>& dressedClothesSlots() {
    static const std::vector<ClothesSlot> k = {
        {"legl", kLegL, 0, -18, 18, 40},      {"legr", kLegR, 0, -18, 18, 40},
        {"arml", kArmL, 0, -12, 14, 28},      {"armrshort", kArmR, 0, -6, 14, 16},
        {"armrlong", kArmR, 0, -14, 14, 30},  {"body", kTorso, 0, 24, 44, 50},
        {"hairl", kHead, -26, 22, 18, 30},    {"hairr", kHead, 26, 22, 18, 30},
        {"toudinh", kHead, 0, 50, 50, 22},    {"hat", kHead, 0, 56, 58, 30},
        {"iteml01", kArmL, 0, -40, 20, 28},   {"itemr01", kArmR, 0, -40, 20, 28},
    };
    return k;
}

namespace {

// Appends the key tracks of one named motion, lasting d, to k. Wave and hop counts are whole
// numbers and the written-out tracks return to their starting value at d, so a motion can repeat
// without a jump. Moving or scaling the hip carries the whole figure, as the other bones descend
// from it. An unknown name returns false and leaves k untouched.
bool motion(const std::string& name, float d, std::vector<KeyPlan>& k) {
    if (name == "idle") {
        k.push_back(scl(kTorso, {{0, 1, 1}, {d / 2, 1.02f, 1.04f}, {d, 1, 1}}));
        k.push_back(rotWave(kHead, d, 1, 3));
        k.push_back(rotWave(kArmL, d, 1, 4, 0, kPi));
        k.push_back(rotWave(kArmR, d, 1, 4));
    } else if (name == "wait") {  // arms folded, a foot tapping
        // The signs are the reverse of "stretch", where the left arm turns negative and the right
        // positive to go up and outwards; here both turn inwards over the body.
        k.push_back(pose(kArmL, 35, d, 0.15f, d - 0.1f));
        k.push_back(pose(kArmR, -35, d, 0.15f, d - 0.1f));
        k.push_back(rot(kLegR, {{0, 0}, {d * 0.25f, 14}, {d * 0.5f, 0}, {d * 0.75f, 14}, {d, 0}}));
        k.push_back(rotWave(kHead, d, 1, 6));
    } else if (name == "look") {
        k.push_back(rot(kHead, {{0, 0}, {d * 0.2f, 14}, {d * 0.45f, 14}, {d * 0.6f, -14}, {d * 0.85f, -14}, {d, 0}}));
        k.push_back(rotWave(kTorso, d, 1, 3));
    } else if (name == "stretch") {
        k.push_back(pose(kArmL, -165, d, 0.4f, d - 0.4f));
        k.push_back(pose(kArmR, 165, d, 0.4f, d - 0.4f));
        k.push_back(move(kHip, {{0, 0, 0}, {d * 0.4f, 0, 6}, {d * 0.6f, 0, 6}, {d, 0, 0}}));
        k.push_back(scl(kTorso, {{0, 1, 1}, {d * 0.5f, 0.96f, 1.08f}, {d, 1, 1}}));
    } else if (name == "walk") {
        // Half a turn of phase (kPi) sets the legs against each other and each arm against the leg
        // on its own side. The two hops in one leg cycle give one rise per step.
        k.push_back(rotWave(kLegL, d, 1, 26));
        k.push_back(rotWave(kLegR, d, 1, 26, 0, kPi));
        k.push_back(rotWave(kArmL, d, 1, 24, 0, kPi));
        k.push_back(rotWave(kArmR, d, 1, 24));
        k.push_back(hop(kHip, d, 2, 3));
        k.push_back(rotWave(kHead, d, 2, 2));
    } else if (name == "run") {
        k.push_back(rotWave(kLegL, d, 1, 42));
        k.push_back(rotWave(kLegR, d, 1, 42, 0, kPi));
        k.push_back(rotWave(kArmL, d, 1, 48, 0, kPi));
        k.push_back(rotWave(kArmR, d, 1, 48));
        k.push_back(hop(kHip, d, 2, 7));
        k.push_back(rotWave(kTorso, d, 2, 2, 9));
    } else if (name == "hello") {
        // The wave uses fixed times up to 1.0 and then returns at d, so the keys are in rising
        // order only when d is greater than 1.0.
        k.push_back(rot(kArmR, {{0, 0}, {0.2f, 150}, {0.4f, 120}, {0.6f, 150}, {0.8f, 120}, {1.0f, 150}, {d, 0}}));
        k.push_back(pose(kHead, 8, d));
    } else if (name == "happy" || name == "yeah") {
        const int hops = name == "yeah" ? 3 : 2;
        k.push_back(hop(kHip, d, hops, 22));
        k.push_back(pose(kArmL, -145, d, 0.15f, d - 0.15f));
        k.push_back(pose(kArmR, 145, d, 0.15f, d - 0.15f));
        // Equal waves with opposite amplitudes spread and close the legs, once for each hop.
        k.push_back(rotWave(kLegL, d, hops, 12, 0, 0));
        k.push_back(rotWave(kLegR, d, hops, -12, 0, 0));
        k.push_back(rotWave(kHead, d, hops, 6));
    } else if (name == "unhappy") {
        // The fixed head shakes run to 1.2, so d has to be greater than that for the keys to stay
        // in order.
        k.push_back(rot(kHead, {{0, 0}, {0.3f, -14}, {0.6f, 4}, {0.9f, -14}, {1.2f, 4}, {d, 0}}));
        k.push_back(move(kHead, {{0, 0, 0}, {0.3f, 0, -4}, {d - 0.2f, 0, -4}, {d, 0, 0}}));
        k.push_back(pose(kArmL, 12, d));
        k.push_back(pose(kArmR, -12, d));
        k.push_back(scl(kTorso, {{0, 1, 1}, {0.3f, 1.04f, 0.94f}, {d - 0.2f, 1.04f, 0.94f}, {d, 1, 1}}));
    } else if (name == "help") {
        k.push_back(rotWave(kArmL, d, 3, 22, -150));
        k.push_back(rotWave(kArmR, d, 3, 22, 150, kPi));
        // Has to stay the last track pushed here, because the first move key is then reset through
        // k.back().
        k.push_back(hop(kHip, d, 3, 8));
        // Into and out of the raised pose.
        k.back().move.front() = PairKey{0, 0, 0};
    } else if (name == "pain") {
        k.push_back(pose(kTorso, -10, d, 0.1f, d - 0.05f));
        k.push_back(pose(kArmL, 55, d, 0.1f, d - 0.05f));
        k.push_back(pose(kHead, 12, d, 0.1f, d - 0.05f));
        // A hop of height 0 leaves just the sideways sway of 1.5, which reads as trembling.
        k.push_back(hop(kHip, d, 4, 0, 1.5f));
    } else if (name == "painhelp") {
        k.push_back(pose(kTorso, -10, d));
        k.push_back(pose(kArmL, 55, d));
        k.push_back(rotWave(kArmR, d, 3, 25, 140));
        k.push_back(hop(kHip, d, 3, 4));
    } else if (name == "call") {
        k.push_back(pose(kArmL, -160, d, 0.25f, d - 0.25f));
        k.push_back(pose(kHead, -10, d, 0.25f, d - 0.25f));
        k.push_back(rotWave(kArmR, d, 4, 10, 20));
        k.push_back(scl(kHead, {{0, 1, 1}, {d * 0.25f, 1, 0.97f}, {d * 0.5f, 1, 1}, {d * 0.75f, 1, 0.97f}, {d, 1, 1}}));
    } else if (name == "dance") {
        k.push_back(hop(kHip, d, 4, 6, 8));
        k.push_back(rotWave(kTorso, d, 2, 12));
        k.push_back(rotWave(kArmL, d, 2, 60, -90));
        k.push_back(rotWave(kArmR, d, 2, 60, 90, kPi));
        k.push_back(rotWave(kLegL, d, 4, 14));
        k.push_back(rotWave(kLegR, d, 4, 14, 0, kPi));
        k.push_back(rotWave(kHead, d, 4, 8));
    } else if (name == "spin") {  // claps and a turn of the hips
        k.push_back(rotWave(kArmL, d, 3, 20, -70));
        k.push_back(rotWave(kArmR, d, 3, 20, 70, kPi));
        // A horizontal scale of -1 mirrors the figure. Going 1, -1, 1, -1, 1 over the duration
        // looks like two full turns.
        k.push_back(scl(kHip, {{0, 1, 1}, {d * 0.25f, -1, 1}, {d * 0.5f, 1, 1}, {d * 0.75f, -1, 1}, {d, 1, 1}}));
        k.push_back(hop(kHip, d, 2, 10));
    } else if (name == "spray") {  // a fire hose held forward, shaking
        k.push_back(pose(kArmL, -80, d));
        k.push_back(pose(kArmR, -70, d));
        k.push_back(rotWave(kTorso, d, 6, 2, 6));
        k.push_back(rotWave(kLegL, d, 1, 8, 8));
    } else if (name == "salute") {
        k.push_back(rot(kArmR, {{0, 0}, {0.3f, 165}, {d - 0.4f, 165}, {d, 0}}));
        k.push_back(pose(kHead, -4, d));
        k.push_back(scl(kTorso, {{0, 1, 1}, {0.3f, 1, 1.05f}, {d - 0.4f, 1, 1.05f}, {d, 1, 1}}));
    } else if (name == "nod") {
        k.push_back(pose(kArmL, 40, d));
        k.push_back(pose(kArmR, -40, d));
        k.push_back(rot(kHead, {{0, 0}, {d * 0.2f, -10}, {d * 0.35f, 4}, {d * 0.5f, -10}, {d * 0.65f, 4}, {d, 0}}));
    } else if (name == "dig") {
        k.push_back(rotWave(kArmL, d, 3, 35, -40));
        k.push_back(rotWave(kArmR, d, 3, 35, 40));
        k.push_back(rotWave(kTorso, d, 3, 8, -6));
    } else if (name == "hammer") {
        // Three blows at fixed times; the last key before d is at 1.2, so d must be greater.
        k.push_back(rot(kArmR, {{0, 0}, {0.2f, 160}, {0.4f, 40}, {0.6f, 160}, {0.8f, 40}, {1.0f, 160}, {1.2f, 40}, {d, 0}}));
        k.push_back(pose(kArmL, -30, d));
        k.push_back(rotWave(kHead, d, 3, 4, -6));
    } else if (name == "sail") {
        k.push_back(rotWave(kTorso, d, 2, 7));
        k.push_back(rot(kArmR, {{0, 0}, {0.3f, 150}, {0.6f, 110}, {0.9f, 150}, {1.2f, 110}, {d, 0}}));
        k.push_back(pose(kArmL, -20, d));
        k.push_back(hop(kHip, d, 2, 3, 4));
    } else {
        return false;
    }
    return true;
}

// --- figures ------------------------------------------------------------------------------------

SkeletonPlan figure(const std::string& name, const Colours& c, const std::set<std::string>& f,
                    const std::string& clothes) {
    SkeletonPlan s;
    s.name = name;
    // The hip's height matches the leg picture: the joint is 0.96 * 48 = 46.08 above the sole, so
    // with the hip at 46 the feet stand at about y = 0. Changing either number alone makes the
    // figure float or sink. Parents are appended before their children.
    s.parts.push_back(bonePart(kHip, "root", 0, 46));
    s.parts.push_back(bonePart(kTorso, kHip, 0, 0));
    s.parts.push_back(bonePart(kHead, kTorso, 0, 46));
    s.parts.push_back(bonePart(kArmL, kTorso, -19, 41));
    s.parts.push_back(bonePart(kArmR, kTorso, 19, 41));
    s.parts.push_back(bonePart(kLegL, kHip, -9, 0));
    s.parts.push_back(bonePart(kLegR, kHip, 9, 0));
    // Behind the body.
    if (f.count("cape"))
        s.parts.push_back(slotPart("cape", kTorso,
                                   picture(64, 62, 0.5f, 0.88f, {poly({16, 0, 48, 0, 64, 62, 0, 62}, "#2a0c1c"),
                                                                 poly({22, 4, 42, 4, 54, 56, 10, 56}, "#a01830", 0)})));
    if (f.count("wings"))
        s.parts.push_back(slotPart("wings", kTorso, picture(70, 34, 0.5f, 0.1f,
                                                             {poly({35, 34, 0, 0, 10, 30}, shadeText(c.shirt, 0.8f)),
                                                              poly({35, 34, 70, 0, 60, 30}, shadeText(c.shirt, 0.8f))})));
    if (f.count("tail")) {
        // The tail has a bone of its own, unlike the cape and wings, so that makeFigures() can
        // swing it. The joint is 0.05 * 40 = 2 pixels from the picture's left end, which makes it
        // turn at its root. With "ears" it is bushy and hair-coloured, otherwise shirt-coloured
        // with a pointed tip.
        PartPlan tail = bonePart("tail", kHip, 14, 6);
        tail.pic = picture(40, 16, 0.05f, 0.5f,
                           {shape(ShapeKind::Round, 0, 4, 34, 8, f.count("ears") ? c.hair : c.shirt, 1.5f, 4),
                            f.count("ears") ? shape(ShapeKind::Ellipse, 18, 0, 22, 16, c.hair)
                                            : poly({30, 0, 40, 8, 30, 16}, shadeText(c.shirt, 0.7f))});
        tail.hasPic = true;
        s.parts.push_back(tail);
    }
    // From here the order gives the depth: the body covers the tops of the legs and the right arm,
    // and the head covers the top of the body.
    s.parts.push_back(slotPart("leg_r", kLegR, legPicture(c)));
    s.parts.push_back(slotPart("leg_l", kLegL, legPicture(c)));
    s.parts.push_back(slotPart("arm_r", kArmR, armPicture(c)));
    // The "_base" endings keep these names apart from the clothes slot "body", which sits on the
    // same bone.
    s.parts.push_back(slotPart("body_base", kTorso, torsoPicture(c, f)));
    s.parts.push_back(slotPart("head_base", kHead, headPicture(c, f)));
    if (f.count("pigtails")) {
        // Fractions outside 0 to 1 put the picture beside its bone: 2.1 * 16 = 33.6 makes the left
        // one span x = -33.6 to -17.6, and -1.1 gives the right one the mirrored span 17.6 to
        // 33.6.
        s.parts.push_back(slotPart("pigtail_l", kHead, picture(16, 26, 2.1f, -0.2f, {shape(ShapeKind::Ellipse, 0, 0, 16, 26, c.hair)})));
        s.parts.push_back(slotPart("pigtail_r", kHead, picture(16, 26, -1.1f, -0.2f, {shape(ShapeKind::Ellipse, 0, 0, 16, 26, c.hair)})));
    }
    if (f.count("antennae")) {
        PartPlan a = bonePart("antennae", kHead, 0, 52);
        a.pic = picture(40, 24, 0.5f, 0.05f,
                        {poly({19, 24, 6, 6, 8, 5, 21, 23}, "#3aa040", 0.5f), poly({21, 24, 34, 6, 32, 5, 19, 23}, "#3aa040", 0.5f),
                         shape(ShapeKind::Ellipse, 2, 0, 9, 9, "#ffe040"), shape(ShapeKind::Ellipse, 29, 0, 9, 9, "#ffe040")});
        a.hasPic = true;
        s.parts.push_back(a);
    }
    // Clothes slots over the body.
    const std::vector<ClothesSlot>* slots = clothes == "map" ? &mapClothesSlots()
                                            : clothes == "dressed" ? &dressedClothesSlots() : nullptr;
    // Any value of "clothes" other than "map" or "dressed", the empty one included, gives a figure
    // without clothes slots.
    if (slots)
        for (const ClothesSlot& cs : *slots) s.parts.push_back(slotPart(cs.name, cs.bone, placeholder(cs)));
    s.parts.push_back(slotPart("arm_l", kArmL, armPicture(c)));
    if (f.count("club")) {
        // Its bone is a child of the left arm, near the hand, so the club follows the arm in each
        // motion without keys of its own. Being appended after the arm, it is painted over it.
        PartPlan club = bonePart("club", kArmL, 0, -38);
        club.pic = picture(16, 44, 0.5f, 0.75f, {shape(ShapeKind::Round, 2, 0, 12, 44, "#8a5a2a", 1.5f, 6),
                                                 shape(ShapeKind::Ellipse, 0, 0, 16, 18, "#9a6a3a")});
        club.hasPic = true;
        s.parts.push_back(club);
    }
    s.boxes.emplace_back("box", std::nullopt);
    return s;
}

} // namespace

// Stops at the first figure that fails; figures finished before it have already been added to the
// pack.
bool makeFigures(const DataFile& file, Pack& pack) {
    const JsonValue& doc = file.root();
    const JsonValue* figures = file.array(doc, "figures");
    const JsonValue* sets = file.object(doc, "animationSets");
    if (!figures || !sets) {
        file.error("a characters file needs \"figures\" and \"animationSets\"");
        return false;
    }
    const std::string folder = file.str(doc, "folder");
    const float res = static_cast<float>(file.num(doc, "resolution", 0.5));
    for (const JsonValue& fig : figures->GetArray()) {
        const std::string name = file.str(fig, "name");
        Colours c{file.str(fig, "skin", "#ffd9b8"), file.str(fig, "shirt", "#4080ff"), file.str(fig, "pants", "#304070"),
                  file.str(fig, "shoes", "#303030"), file.str(fig, "hair", "#503020"), file.str(fig, "eyes", "#203040")};
        // A set, so repeated features count once and their order in the data does not matter.
        std::set<std::string> features;
        for (const std::string& f : file.strings(fig, "features")) features.insert(f);
        SkeletonPlan s = figure(name, c, features, file.str(fig, "clothes"));
        const std::string set = file.str(fig, "animations");
        // A figure that names no set takes the same error path as one naming a set that does not
        // exist.
        const JsonValue* anims = set.empty() ? nullptr : file.object(*sets, set.c_str());
        if (!anims) {
            file.error("%s: no animation set %s", name.c_str(), set.c_str());
            return false;
        }
        for (auto& a : anims->GetObject()) {
            const std::string m = file.str(a.value, "motion");
            const float d = static_cast<float>(file.num(a.value, "duration", 1));
            AnimPlan& an = s.anim(a.name.GetString(), d);
            // The name of an animation in the set and its motion are separate, so several
            // animations can use one motion with different durations.
            if (!motion(m, d, an.keys)) {
                file.error("%s: unknown motion %s", name.c_str(), m.c_str());
                return false;
            }
            // Moving features follow the body.
            if (features.count("tail")) an.keys.push_back(rotWave("tail", d, m == "run" ? 2 : 1, m == "idle" ? 8 : 16));
            // Tested against the same features as in figure(), since the "tail" and "antennae"
            // bones exist just for figures that have them; a track for a missing bone would point
            // at nothing.
            if (features.count("antennae")) an.keys.push_back(rotWave("antennae", d, 2, 6));
        }
        Skeleton sk;
        std::string error;
        if (!buildSkeleton(s, res, sk, error)) {
            file.error("%s: %s", name.c_str(), error.c_str());
            return false;
        }
        const float scale = static_cast<float>(file.num(fig, "scale", 1));
        // Set after the build, so the pictures keep the resolution chosen for the file and only
        // the placed skeleton grows or shrinks.
        sk.bones.front().scaleX = sk.bones.front().scaleY = scale;
        if (!addSkeletonFiles(sk, folder, name, pack)) return false;
    }
    // Also turns false for problems that were reported to the file along the way without ending
    // the loop.
    return file.errors() == 0;
}

} // namespace assetgen::skel
