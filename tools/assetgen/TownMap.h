#pragma once
// The town map family (tools/data/map/*.json): the invisible tile map that
// tells where people may walk, and the map layout that shows the town.
//
// The file: { "tmx": PATH, "layout": PATH, "tileSize": 64,
//   "rows": [ one text per tile row, top first; a character per tile ],
//   "legend": { CHAR: { "free": "00|10|01|02|03|04", "ground": GROUND } },
//   "eventPoints": { NAME: [column, row] },  (tile centres)
//   "homePoints": { NAME: [x, y] },          (map points)
//   "patrolPoints": { NAME: [column, row] },
//   "layoutNodes": [ NODE... ], "layoutAnimations": { NAME: { "frames": [TRACK...] } } }
// GROUND: grass, road, lot, water, rail, railbridge, crossing.
// NODE: { "kind": "layer|sprite|skeleton", "name", "at": [x, y] (in the
//   parent, from its bottom left), "anchor": [ax, ay], "size": [w, h],
//   "scale", "tag", "visible", "picture" (sprite), "skeleton" (path without
//   ".json"), "children": [NODE...] }
// TRACK: { "node": NAME, "tag": ACTION_TAG, "frames": [ { "frame", "x", "y",
//   "opacity", "scale" } ] } (frames of 0.1 s).
//
// The tile map: tileset "meta" (global ids 1 to 6: FREE "00", "10", "01" to
// "04"), tileset "ground" (ids 7 on), layers "Bg" (ground) and "Meta" (FREE),
// object groups "GameEventPoint" (event and home points) and "PatrolPoint".
// The layout's ground picture is drawn from the same rows.
namespace assetgen {

// generateTownMap (Family.h) makes both.

} // namespace assetgen
