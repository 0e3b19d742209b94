// The toolbar pictures: drawn from vector shapes into 24 x 24 pictures, so no picture
// files are shipped. Edges are smoothed by 4 x 4 supersampling, which keeps the small
// shapes clean at toolbar size and stays pixel-exact from run to run.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ui/image.h"

namespace tav {

inline constexpr int ToolbarIconSize = 24;

// A toolbar button's picture: a 24 x 24 picture with a white background and the shapes
// of the button id drawn on it; an id without shapes gives the plain white picture.
Image DrawToolbarIconImage(int id);

// The small vector painter behind the icons, usable on any picture. Coordinates are
// pixels from the top left (a pixel's centre is at +0.5); colours are 0xRRGGBB.
struct IconPoint {
    double X = 0;
    double Y = 0;
};

void IconFillPolygon(Image& image, const std::vector<IconPoint>& points, uint32_t colour);
void IconFillBox(Image& image, double x, double y, double width, double height, uint32_t colour);
void IconFillCircle(Image& image, double cx, double cy, double radius, uint32_t colour);
// Strokes a path of straight segments. round: round ends and joins; else flat ends and
// mitred joins. closed joins the last point back to the first.
void IconStrokePath(Image& image, const std::vector<IconPoint>& points, bool closed,
                    double width, bool round, uint32_t colour);
// The points of a cubic Bezier curve from p0 to p3 (p0 included), as straight segments.
std::vector<IconPoint> IconBezierPoints(IconPoint p0, IconPoint p1, IconPoint p2, IconPoint p3,
                                        int segments = 16);

} // namespace tav
