/*
 * Turns each entry of a buildings file into a plan of drawn parts and timed keys, then has the
 * skeleton built and added to the pack. makeBuildings reads an entry into a Look, from which
 * wallPicture and roofPicture make shapes; y grows downwards inside a picture, while the parts
 * themselves are stacked upwards from the ground. motion then adds the keys of each wanted
 * animation and addresses parts by the names makeBuildings gives them, so a part has to be renamed
 * in both places. Fire and thief are built hidden and are brought in by the motions that use them.
 */
#include "Buildings.h"

#include <algorithm>
#include <set>

#include "SkeletonParts.h"

namespace assetgen::skel {

namespace {

// One building's entry, shared by both picture functions. The defaults for size, style and windows
// match those makeBuildings hands to the readers, so change them together.
struct Look {
    float w = 200, h = 170;
    std::string wall, roof, door, trim;
    std::string style = "gable";
    int cols = 2, rows = 1;
    std::set<std::string> features;
};

// doorW and doorH come from the caller because the door part is built with the same two sizes and
// has to cover the doorway drawn here.
PicturePlan wallPicture(const Look& b, float wallH, float doorW, float doorH) {
    PicturePlan p = picture(b.w, wallH, 0.5f, 0, {shape(ShapeKind::Round, 2, 0, b.w - 4, wallH, b.wall, 2.5f, 6)});
    // A band under the roof, windows in a grid beside the door, the doorway.
    p.shapes.push_back(shape(ShapeKind::Rect, 4, 4, b.w - 8, 10, b.trim, 0));
    const float left = 14, right = b.w - 14;
    // The width left after the door and 16 units of air is shared among the columns; max keeps a
    // count of 0 from dividing by zero. For a wall 200 wide with a door of 34 and 2 columns this
    // is (172 - 34 - 16) / 2 = 61.
    const float gap = (right - left - doorW - 16) / static_cast<float>(std::max(1, b.cols));
    const float winW = std::min(30.0f, gap * 0.65f), winH = std::min(28.0f, (wallH - 34) / static_cast<float>(std::max(1, b.rows)) * 0.6f);
    for (int c = 0; c < b.cols; ++c) {
        float cx = left + gap * (static_cast<float>(c) + 0.5f);
        // Columns from the middle on jump over the door. With a gap of 61 the two centres are 44.5
        // and 105.5 + 50 = 155.5, equally far from the middle at 100. With an odd count the extra
        // column lands on the right.
        if (c >= b.cols / 2) cx += doorW + 16;  // the door stands in the middle
        for (int r = 0; r < b.rows; ++r) {
            const float cy = 22 + (wallH - 30 - doorH * 0.2f) * (static_cast<float>(r) + 0.5f) / static_cast<float>(b.rows);
            p.shapes.push_back(shape(ShapeKind::Round, cx - winW / 2, cy - winH / 2, winW, winH, "#bfe6ff", 2, 3));
            p.shapes.push_back(shape(ShapeKind::Rect, cx - 1, cy - winH / 2, 2, winH, "#ffffff", 0));
        }
    }
    // The dark doorway belongs to the wall, so it shows as soon as the "open" motion narrows the
    // door part in front of it.
    p.shapes.push_back(shape(ShapeKind::Round, b.w / 2 - doorW / 2, wallH - doorH, doorW, doorH, "#3a2a22", 0, 4));
    if (b.features.count("awning"))
        p.shapes.push_back(poly({10, 16, b.w - 10, 16, b.w - 4, 30, 4, 30}, b.trim, 1.5f));
    if (b.features.count("cross")) {
        p.shapes.push_back(shape(ShapeKind::Rect, b.w / 2 - 4, 18, 8, 22, "#e02030", 0));
        p.shapes.push_back(shape(ShapeKind::Rect, b.w / 2 - 11, 25, 22, 8, "#e02030", 0));
    }
    return p;
}

// The roof is 8% wider than the wall, so it juts out 4% on either side. The style picks the body
// first; the features are drawn after it and therefore lie on top. A style that is none of the
// three named ones gets the gable.
PicturePlan roofPicture(const Look& b, float roofH) {
    const float w = b.w * 1.08f;
    PicturePlan p = picture(w, roofH, 0.5f, 0.02f, {});
    if (b.style == "flat") {
        p.shapes.push_back(shape(ShapeKind::Rect, 0, roofH - 18, w, 18, b.roof, 2.5f));
    } else if (b.style == "dome") {
        // The ellipse is twice as high as the space below its top, which puts its centre on the
        // picture's lower edge: the upper half forms the dome.
        p.shapes.push_back(shape(ShapeKind::Ellipse, w * 0.12f, 4, w * 0.76f, (roofH - 4) * 2, b.roof, 2.5f));
        p.shapes.push_back(shape(ShapeKind::Rect, 0, roofH - 10, w, 10, b.trim, 2));
    } else if (b.style == "tower") {
        p.shapes.push_back(shape(ShapeKind::Rect, w * 0.35f, 14, w * 0.3f, roofH - 14, b.wall, 2.5f));
        p.shapes.push_back(shape(ShapeKind::Triangle, w * 0.3f, 0, w * 0.4f, 22, b.roof, 2));
        p.shapes.push_back(shape(ShapeKind::Rect, 0, roofH - 14, w, 14, b.roof, 2.5f));
        p.shapes.push_back(shape(ShapeKind::Ellipse, w / 2 - 9, 30, 18, 18, "#fff6d0", 2));
    } else {
        p.shapes.push_back(poly({0, roofH, w / 2, 0, w, roofH}, b.roof, 2.5f));
    }
    if (b.features.count("chimney")) p.shapes.push_back(shape(ShapeKind::Rect, w * 0.7f, roofH * 0.25f, 16, roofH * 0.45f, "#9a4a3a", 2));
    if (b.features.count("flag")) {
        p.shapes.push_back(shape(ShapeKind::Rect, w * 0.5f - 1.5f, 0, 3, roofH * 0.6f, "#555555", 0));
        p.shapes.push_back(poly({w * 0.5f + 1, 2, w * 0.5f + 26, 9, w * 0.5f + 1, 16}, "#e03030", 1));
    }
    if (b.features.count("bell")) p.shapes.push_back(shape(ShapeKind::Ellipse, w / 2 - 10, roofH * 0.45f, 20, 18, "#f2c230", 2));
    if (b.features.count("anchor")) {
        p.shapes.push_back(shape(ShapeKind::Ring, w / 2 - 12, roofH * 0.35f, 24, 24, "#2a4a8a", 0, 4));
        p.shapes.push_back(shape(ShapeKind::Rect, w / 2 - 2, roofH * 0.3f, 4, 30, "#2a4a8a", 0));
    }
    if (b.features.count("antenna")) {
        p.shapes.push_back(shape(ShapeKind::Rect, w / 2 - 2, 0, 4, roofH * 0.7f, "#707070", 0));
        p.shapes.push_back(shape(ShapeKind::Ellipse, w / 2 - 6, 0, 12, 12, "#e03030", 1));
    }
    if (b.features.count("cone")) p.shapes.push_back(poly({w / 2 - 14, roofH * 0.3f, w / 2 + 14, roofH * 0.3f, w / 2, roofH * 0.95f}, "#e8b060", 2));
    // Drawn after the cone so that the scoop covers its rim: at a roofH of 72 the scoop reaches
    // down to 27.2 while the cone begins at 21.6.
    if (b.features.count("cone")) p.shapes.push_back(shape(ShapeKind::Ellipse, w / 2 - 16, 2, 32, roofH * 0.35f, "#ffb0d0", 2));
    if (b.features.count("flower")) {
        for (int i = 0; i < 5; ++i)
            p.shapes.push_back(shape(ShapeKind::Ellipse, w / 2 - 22 + 9.0f * static_cast<float>(i), roofH * 0.35f, 12, 12,
                                     i % 2 ? "#ffd23a" : "#ff5a8a", 1.5f));
    }
    if (b.features.count("pole")) {
        for (int i = 0; i < 3; ++i)
            p.shapes.push_back(shape(ShapeKind::Rect, w / 2 - 6, roofH * 0.2f + 10.0f * static_cast<float>(i), 12, 6,
                                     i % 2 ? "#ffffff" : "#e03030", 0));
    }
    return p;
}

// Two jagged outlines standing on the lower edge, the smaller yellow one painted over the orange
// one. The x values are shares of w, the heights are fixed for a picture 60 high.
PicturePlan flames(float w) {
    return picture(w, 60, 0.5f, 0.1f,
                   {poly({0, 60, w * 0.15f, 10, w * 0.3f, 40, w * 0.45f, 0, w * 0.6f, 36, w * 0.78f, 8, w, 60}, "#ff5a1a", 2),
                    poly({w * 0.15f, 60, w * 0.3f, 30, w * 0.42f, 48, w * 0.55f, 22, w * 0.7f, 44, w * 0.85f, 60}, "#ffd23a", 0)});
}

// The order matters: the face comes first, then hat and mask over it, and the eyes last so that
// the mask does not hide them.
PicturePlan thief() {
    return picture(34, 34, 0.5f, 0.5f,
                   {shape(ShapeKind::Ellipse, 2, 2, 30, 30, "#ffd6b0", 1.5f), shape(ShapeKind::Round, 0, 0, 34, 12, "#303030", 1, 5),
                    shape(ShapeKind::Rect, 2, 14, 30, 7, "#202020", 0), shape(ShapeKind::Ellipse, 9, 15, 5, 5, "#ffffff", 0),
                    shape(ShapeKind::Ellipse, 20, 15, 5, 5, "#ffffff", 0)});
}

// Appends the keys of motion m, lasting d seconds, to k. An unknown name returns false and leaves
// k as it was; makeBuildings reports it.
bool motion(const std::string& m, float d, std::vector<KeyPlan>& k) {
    // A bounce of the whole building between t0 and t1: wide and low, then narrow and high, then a
    // weaker echo. It starts and ends at scale 1, so it can be combined with the fire and thief
    // keys without leaving the building deformed.
    auto squash = [&](float t0, float t1) {
        const float s = t1 - t0;
        return scl("root", {{t0, 1, 1}, {t0 + s * 0.2f, 1.08f, 0.9f}, {t0 + s * 0.45f, 0.95f, 1.08f},
                            {t0 + s * 0.7f, 1.03f, 0.97f}, {t1, 1, 1}});
    };
    if (m == "rest") {
        k.push_back(scl("wall", {{0, 1, 1}, {d / 2, 1, 1.015f}, {d, 1, 1}}));
        k.push_back(rotWave("roof", d, 1, 0.8f));
    } else if (m == "tap") {
        k.push_back(squash(0, d));
    } else if (m == "open") {
        // Ends at the width of 0.12 where "close" begins, so the two can follow each other without
        // a jump; keep both values equal.
        k.push_back(scl("door", {{0, 1, 1}, {d, 0.12f, 1}}));
    } else if (m == "close") {
        k.push_back(scl("door", {{0, 0.12f, 1}, {d, 1, 1}}));
    } else if (m == "fire" || m == "firetap") {
        // The part is hidden in the plan, so without this key the flicker would act on something
        // that is not shown.
        k.push_back(attach("fire", {{0, "fire"}}));
        KeyPlan f;
        f.part = "fire";
        f.preset = "flicker";
        f.amount = 0.25f;
        // One flicker for each full 0.4 s, but at least one: a duration of 1 gives 2 (2.5 cut
        // off), and 0.3 gives 1 instead of 0.
        f.cycles = std::max(1, static_cast<int>(d / 0.4f));
        k.push_back(f);
        if (m == "firetap") k.push_back(squash(0, d));
        else k.push_back(rotWave("roof", d, 2, 1.5f));
    } else if (m == "thief" || m == "thieftap") {
        k.push_back(attach("thief", {{0, "thief"}}));
        // Rises, looks to one side and then the other, and sinks back to the starting offset of
        // -10, so a repeat has no jump.
        k.push_back(move("thief", {{0, 0, -10}, {d * 0.3f, 0, 6}, {d * 0.5f, -8, 6}, {d * 0.7f, 8, 6}, {d, 0, -10}}));
        if (m == "thieftap") k.push_back(squash(0, d));
    } else {
        return false;
    }
    return true;
}

} // namespace

// Structural problems, an unknown motion and a failed build stop at once with false. A member of
// the wrong type only counts an error and reading goes on with the default, which lets one run
// report several of them. On false the pack may already hold files of earlier buildings.
bool makeBuildings(const DataFile& file, Pack& pack) {
    const JsonValue& doc = file.root();
    const JsonValue* buildings = file.array(doc, "buildings");
    const JsonValue* animations = file.object(doc, "animations");
    if (!buildings || !animations) {
        file.error("a buildings file needs \"buildings\" and \"animations\"");
        return false;
    }
    const std::string folder = file.str(doc, "folder");
    const float res = static_cast<float>(file.num(doc, "resolution", 0.5));
    for (const JsonValue& item : buildings->GetArray()) {
        Look b;
        const std::string name = file.str(item, "name");
        const std::vector<double> size = file.numbers(item, "size", {200, 170});
        const std::vector<double> windows = file.numbers(item, "windows", {2, 1});
        // An absent member gives the default pair; a list of another length, an empty one
        // included, ends up here.
        if (size.size() != 2 || windows.size() != 2) {
            file.error("%s: size and windows are pairs", name.c_str());
            return false;
        }
        b.w = static_cast<float>(size[0]);
        b.h = static_cast<float>(size[1]);
        b.cols = static_cast<int>(windows[0]);
        b.rows = static_cast<int>(windows[1]);
        b.wall = file.str(item, "wall", "#f0e0c0");
        b.roof = file.str(item, "roof", "#c04a3a");
        b.door = file.str(item, "door", "#8a5a3a");
        b.trim = file.str(item, "trim", "#ffffff");
        b.style = file.str(item, "roofStyle", "gable");
        for (const std::string& f : file.strings(item, "features")) b.features.insert(f);

        // The wall takes 60% of the height and the roof the rest: 170 gives 102 and 68. The door
        // takes a fifth of the width up to 34 and 55% of the wall up to 52, so small buildings get
        // smaller doors.
        const float wallH = b.h * 0.6f, roofH = b.h - wallH;
        const float doorW = std::min(34.0f, b.w * 0.2f), doorH = std::min(52.0f, wallH * 0.55f);
        SkeletonPlan s;
        s.name = name;
        s.parts.push_back(picturePart("wall", "root", 0, 0, wallPicture(b, wallH, doorW, doorH)));
        // The roof starts 4 units below the wall's top and is drawn 4 units higher to make up for
        // it, which closes the seam: 98 + 72 is again 170.
        s.parts.push_back(picturePart("roof", "wall", 0, wallH - 4, roofPicture(b, roofH + 4)));
        s.parts.push_back(picturePart("door", "wall", -doorW / 2, 0,
                                      picture(doorW, doorH, 0, 0, {shape(ShapeKind::Round, 0, 0, doorW, doorH, b.door, 2, 4),
                                                                   shape(ShapeKind::Ellipse, doorW * 0.7f, doorH * 0.5f, 5, 5, "#ffd23a", 0)})));
        // The place is a fixed share of the wall and does not follow the window grid. At the
        // default size it lies over the right window of the 2 by 1 layout.
        PartPlan thiefPart = picturePart("thief", "wall", b.w * 0.3f, wallH * 0.55f, thief());
        thiefPart.hidden = true;
        s.parts.push_back(thiefPart);
        // Hung on the roof, so the flames follow when a fire motion sways it.
        PartPlan fire = picturePart("fire", "roof", 0, roofH * 0.3f, flames(b.w * 0.8f));
        fire.hidden = true;
        s.parts.push_back(fire);
        s.boxes.emplace_back("box", std::vector<float>{-b.w / 2, 0, b.w, b.h});
        const std::vector<std::string> wanted = file.strings(item, "animations");
        for (auto& a : animations->GetObject()) {
            const std::string an = a.name.GetString();
            // An empty list means that all animations of the file are wanted.
            if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), an) == wanted.end()) continue;
            const std::string m = file.str(a.value, "motion");
            const float d = static_cast<float>(file.num(a.value, "duration", 1));
            if (!motion(m, d, s.anim(an, d).keys)) {
                file.error("%s: unknown motion %s", name.c_str(), m.c_str());
                return false;
            }
        }
        Skeleton sk;
        std::string error;
        if (!buildSkeleton(s, res, sk, error)) {
            file.error("%s: %s", name.c_str(), error.c_str());
            return false;
        }
        if (!addSkeletonFiles(sk, folder, name, pack)) return false;
    }
    // Catches the type errors counted by the readers along the way, for which the loop did not
    // stop.
    return file.errors() == 0;
}

} // namespace assetgen::skel
