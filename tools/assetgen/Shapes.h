#pragma once
// Anti-aliased shapes painted onto pictures: the parts of skeletons and the
// tiles of the town map are drawn from these. Coordinates are pixels with the
// origin at the picture's top left; every shape is sampled 4 x 4 times per
// pixel and blended over what is there, so the result is the same bytes on
// every run.
#include <cstdint>
#include <string>
#include <vector>

#include "DataFile.h"
#include "Picture.h"

namespace assetgen {

// The colour moved toward black (f < 1) or white (f > 1).
Rgba shade(Rgba c, float f);

// Blends colour c with coverage (0..1) over the picture's pixel (x, y);
// nothing outside the picture.
void blendOver(Picture& pic, int x, int y, Rgba c, float coverage);

enum class ShapeKind { Rect, Round, Ellipse, Triangle, Polygon, Ring };

struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    float x = 0, y = 0, w = 0, h = 0;  // bounding box in pixels
    float radius = 0;                  // Round: corner radius; Ring: thickness
    std::vector<float> points;         // Polygon: x0,y0,x1,y1,... in pixels
    Rgba fill;
    float outline = 0;                 // outline thickness in pixels (0: none)
    Rgba outlineColor;
};

// Paints the shape (its outline first, then its fill inset by the outline).
void paint(Picture& pic, const Shape& s);
// Shape names of the data files: "rect", "round", "ellipse", "triangle",
// "polygon", "ring". False for an unknown name.
bool shapeKindNamed(const std::string& name, ShapeKind& out);

} // namespace assetgen
