#pragma once
// Buildings of the town map: walls with windows, a roof of their style, a door
// that opens, flames for the fire events and a thief peeking out of a window,
// built from tools/data/skeletons/buildings.json.
//
// The file: { "folder": FOLDER, "resolution": PX_PER_UNIT,
//   "animations": { ANIMATION: { "motion": MOTION, "duration": s } },
//   "buildings": [ { "name", "size": [w, h], "wall", "roof", "door", "trim",
//                    "roofStyle": "gable|flat|dome|tower", "windows": [cols, rows],
//                    "features": ["chimney", "cross", "flag", "bell", "anchor",
//                                 "antenna", "awning", "cone", "flower", "pole"],
//                    "animations": [ANIMATION...] (default: all) } ] }
// Motions: "rest", "tap", "open", "close", "fire", "firetap", "thief",
// "thieftap".
#include <string>

#include "SkeletonPlan.h"

namespace assetgen::skel {

// Reads a buildings file and adds every building's three files; problems are
// the file's errors.
bool makeBuildings(const DataFile& file, Pack& pack);

} // namespace assetgen::skel
