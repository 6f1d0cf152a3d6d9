#pragma once
// Characters: figures of parts (legs, body, arms, head) with the features of
// their kind, built from tools/data/skeletons/characters.json, and the motions
// they play (walk, run, idle, greetings, ...).
//
// The file: { "folder": FOLDER, "resolution": PX_PER_UNIT,
//   "figures": [ { "name", "skin", "shirt", "pants", "shoes", "hair", "eyes",
//                  "scale" (size against the standard figure), "features": [...],
//                  "clothes": "map" | "dressed" (slots for clothes pictures),
//                  "animations": SET } ],
//   "animationSets": { SET: { ANIMATION: { "motion": MOTION, "duration": s } } } }
// Features: "cape", "fangs", "slick", "horns", "tail", "wings", "scales",
// "stitches", "messy", "club", "cap", "ears", "snout", "antennae", "bigeyes",
// "pigtails", "bow".
// Motions: "idle", "wait", "look", "stretch", "walk", "run", "hello", "happy",
// "unhappy", "help", "pain", "painhelp", "call", "dance", "yeah", "spin",
// "spray", "salute", "nod", "dig", "hammer", "sail".
#include <string>
#include <vector>

#include "SkeletonPlan.h"

namespace assetgen::skel {

// Reads a characters file and adds every figure's three files; problems are
// the file's errors.
bool makeFigures(const DataFile& file, Pack& pack);

// One clothes slot of a dressed figure: the bone it sits on and its rectangle
// (centre and size, skeleton units, relative to the bone).
struct ClothesSlot {
    const char* name;
    const char* bone;
    float x, y, w, h;
};
const std::vector<ClothesSlot>& mapClothesSlots();
const std::vector<ClothesSlot>& dressedClothesSlots();

} // namespace assetgen::skel
