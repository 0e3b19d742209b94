/*
 * Draws the toolbar icons in code from a few vector shapes with smoothed edges.
 * DrawToolbarIconImage picks the shapes for a menu id and paints them in order on a white square,
 * later ones over earlier ones. Fills and strokes each reduce to a test of whether a point is
 * inside, which PaintCoverage runs on a grid of samples in every pixel near the shape, blending
 * the colour in by the share that hit. Coordinates are in pixels, with y growing downwards and
 * whole numbers falling on pixel edges.
 */
#include "shell/toolbar_icons.h"

#include <algorithm>
#include <cmath>

#include "core/ids.h"
#include "core/rounding.h"

namespace tav {
namespace {

constexpr int kSamples = 4; // per axis: 16 samples a pixel

uint32_t Rgb(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }

// Blends colour over the pixel by the share of its samples inside the shape.
template <typename Inside>
void PaintCoverage(Image& image, double minX, double minY, double maxX, double maxY,
                   uint32_t colour, Inside inside) {
    // Clipping to the image here lets shapes reach past its edges without a pixel outside being
    // read or written.
    const int x0 = std::max(0, FloorToInt32(minX));
    const int y0 = std::max(0, FloorToInt32(minY));
    const int x1 = std::min(image.Width - 1, FloorToInt32(maxX));
    const int y1 = std::min(image.Height - 1, FloorToInt32(maxY));
    const int total = kSamples * kSamples;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int count = 0;
            for (int j = 0; j < kSamples; ++j) {
                // Samples sit at the centres of a 4 by 4 grid, at offsets 0.125, 0.375, 0.625 and
                // 0.875, so none falls on a pixel edge. A box with whole-number sides therefore
                // covers its pixels fully and stays sharp.
                const double sy = y + (j + 0.5) / kSamples;
                for (int i = 0; i < kSamples; ++i) {
                    if (inside(x + (i + 0.5) / kSamples, sy))
                        ++count;
                }
            }
            // The last row and column of the bounds are often only touched: a box from y 19 to 21
            // also visits row 21, where no sample hits.
            if (count == 0)
                continue;
            const uint32_t old = ImagePixel(image, x, y);
            auto mix = [&](int shift) {
                const int a = int((colour >> shift) & 0xFF);
                const int b = int((old >> shift) & 0xFF);
                // Weighted mean of new and old channel, with half the total added to round to
                // nearest. Black covering 4 of 16 samples over white gives (0 + 255 * 12 + 8) / 16
                // = 191.
                return uint32_t((a * count + b * (total - count) + total / 2) / total) << shift;
            };
            SetImagePixel(image, x, y, mix(16) | mix(8) | mix(0));
        }
    }
}

// Counts the edges that cross the sample's row on one side of it, plus one for edges going down
// and minus one for edges going up. For the triangle (6,3), (21,12), (6,21) and the point (10,12),
// only the second edge counts, with cross 99, so the winding is 1 and the point is inside.
bool InsidePolygon(const std::vector<IconPoint>& pts, double x, double y) {
    // Non-zero winding rule.
    int winding = 0;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const IconPoint& a = pts[i];
        const IconPoint& b = pts[(i + 1) % n];
        const double cross = (b.X - a.X) * (y - a.Y) - (x - a.X) * (b.Y - a.Y);
        // One end of the edge is tested with <= and the other with >, so a row passing exactly
        // through a vertex counts it for one of two edges running on in the same direction, not
        // both. Horizontal edges never count.
        if (a.Y <= y) {
            if (b.Y > y && cross > 0)
                ++winding;
        } else if (b.Y <= y && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}

// The extremes start inverted so that the first point replaces them; the callers have already
// turned away empty lists. pad widens the box on all four sides for strokes, which reach beyond
// their points.
void Bounds(const std::vector<IconPoint>& pts, double pad, double& minX, double& minY,
            double& maxX, double& maxY) {
    minX = minY = 1e9;
    maxX = maxY = -1e9;
    for (const IconPoint& p : pts) {
        minX = std::min(minX, p.X - pad);
        minY = std::min(minY, p.Y - pad);
        maxX = std::max(maxX, p.X + pad);
        maxY = std::max(maxY, p.Y + pad);
    }
}

// The mitre wedge at vertex b between segments a-b and b-c, on the outer side: the
// quadrilateral b, b + n1 * hw, mitre point, b + n2 * hw. Empty when the path turns
// back on itself or runs straight on.
bool MitreWedge(IconPoint a, IconPoint b, IconPoint c, double hw, std::vector<IconPoint>& out) {
    double d1x = b.X - a.X, d1y = b.Y - a.Y, d2x = c.X - b.X, d2y = c.Y - b.Y;
    const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
    // A repeated point gives a segment with no direction, and dividing by its length would spoil
    // the wedge.
    if (l1 < 1e-9 || l2 < 1e-9)
        return false;
    d1x /= l1, d1y /= l1, d2x /= l2, d2y /= l2;
    const double cross = d1x * d2y - d1y * d2x;
    // Parallel segments have offset lines that never meet in one point, and cross is the divisor
    // further down.
    if (std::fabs(cross) < 1e-6)
        return false;
    // The outer side is to the left of a right turn and to the right of a left turn.
    const double side = cross > 0 ? -1.0 : 1.0;
    const IconPoint n1{b.X - d1y * hw * side, b.Y + d1x * hw * side};
    const IconPoint n2{b.X - d2y * hw * side, b.Y + d2x * hw * side};
    // Intersection of the two offset lines n1 + s * d1 and n2 - t * d2.
    const double denom = d1x * d2y - d1y * d2x;
    // For a = (0,0), b = (10,0), c = (10,10) and hw = 1, n1 is (10,-1), n2 is (11,0) and s is 1,
    // which puts the mitre point at (11,-1), the outer corner of the stroke.
    const double s = ((n2.X - n1.X) * d2y - (n2.Y - n1.Y) * d2x) / denom;
    const IconPoint m{n1.X + s * d1x, n1.Y + s * d1y};
    // Past a mitre limit of 4 the join is cut off at the bevel.
    if (std::hypot(m.X - b.X, m.Y - b.Y) > 4 * hw)
        out = {b, n1, n2};
    else
        out = {b, n1, m, n2};
    return true;
}

// Distance from the point to the nearest place on the segment. along receives the position before
// clamping, so below 0 or above 1 tells the caller that the point lies beyond an end. A segment of
// zero length is treated as the point a.
double SegmentDistance(IconPoint a, IconPoint b, double x, double y, double* along) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.X) * dx + (y - a.Y) * dy) / len2 : 0;
    if (along)
        *along = t;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.X + t * dx), y - (a.Y + t * dy));
}

} // namespace

void IconFillPolygon(Image& image, const std::vector<IconPoint>& points, uint32_t colour) {
    if (points.size() < 3)
        return;
    double minX, minY, maxX, maxY;
    Bounds(points, 0, minX, minY, maxX, maxY);
    PaintCoverage(image, minX, minY, maxX, maxY, colour,
                  [&](double x, double y) { return InsidePolygon(points, x, y); });
}

void IconFillBox(Image& image, double x, double y, double width, double height, uint32_t colour) {
    IconFillPolygon(image, {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}},
                    colour);
}

// Comparing squares gives the same answer as comparing distances and needs no square root for each
// sample.
void IconFillCircle(Image& image, double cx, double cy, double radius, uint32_t colour) {
    PaintCoverage(image, cx - radius, cy - radius, cx + radius, cy + radius, colour,
                  [&](double x, double y) {
                      return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
                  });
}

// Tests each sample against all segments and corner wedges in a single PaintCoverage pass.
// Painting the parts one by one would blend the colour twice into edge pixels that two of them
// share, leaving visible seams. With round set, plain distance to the segments already gives
// rounded ends and corners, so no wedges are made.
void IconStrokePath(Image& image, const std::vector<IconPoint>& points, bool closed,
                    double width, bool round, uint32_t colour) {
    if (points.size() < 2)
        return;
    const double hw = width / 2;
    std::vector<std::pair<IconPoint, IconPoint>> segments;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        segments.push_back({points[i], points[i + 1]});
    if (closed)
        segments.push_back({points.back(), points.front()});
    std::vector<std::vector<IconPoint>> wedges;
    if (!round) {
        const size_t n = points.size();
        for (size_t i = 0; i < n; ++i) {
            // The two ends of an open path have no neighbour on one side and so no corner to fill;
            // the index wrap below would otherwise join them to each other.
            if (!closed && (i == 0 || i == n - 1))
                continue;
            const IconPoint& a = points[(i + n - 1) % n];
            const IconPoint& c = points[(i + 1) % n];
            std::vector<IconPoint> wedge;
            if (MitreWedge(a, points[i], c, hw, wedge))
                wedges.push_back(wedge);
        }
    }
    double minX, minY, maxX, maxY;
    // A mitre point may lie up to 4 half widths from its vertex, the limit in MitreWedge, so the
    // bounds have to allow for that much. Raising the limit there without raising this would clip
    // sharp corners.
    Bounds(points, round ? hw : 4 * hw, minX, minY, maxX, maxY);
    PaintCoverage(image, minX, minY, maxX, maxY, colour, [&](double x, double y) {
        for (const auto& seg : segments) {
            double along = 0;
            const double d = SegmentDistance(seg.first, seg.second, x, y, &along);
            // Without round, the range check on along cuts the stroke off square at each segment's
            // ends. This leaves a notch on the outer side of every corner, which the wedges fill.
            if (round ? d <= hw : (d <= hw && along >= 0 && along <= 1))
                return true;
        }
        for (const auto& wedge : wedges) {
            if (InsidePolygon(wedge, x, y))
                return true;
        }
        return false;
    });
}

// Evaluates the cubic curve at evenly spaced t and returns segments + 1 points, both ends
// included; segments must be at least 1 because it is a divisor. For the curve in the
// MenuIdStepOver icon, t = 0.5 has weights 0.125, 0.375, 0.375 and 0.125 and gives (11, 5.5).
std::vector<IconPoint> IconBezierPoints(IconPoint p0, IconPoint p1, IconPoint p2, IconPoint p3,
                                        int segments) {
    std::vector<IconPoint> out;
    for (int i = 0; i <= segments; ++i) {
        const double t = double(i) / segments, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({a * p0.X + b * p1.X + c * p2.X + d * p3.X,
                       a * p0.Y + b * p1.Y + c * p2.Y + d * p3.Y});
    }
    return out;
}

// An id without a case returns the plain white square. White details are painted shapes too, so
// they must come after what they cut into.
Image DrawToolbarIconImage(int id) {
    Image im = MakeImage(ToolbarIconSize, ToolbarIconSize, 0xFFFFFF);
    const uint32_t white = 0xFFFFFF;
    const uint32_t grey = Rgb(90, 90, 90);
    const uint32_t blue = Rgb(30, 100, 220);
    // A box filled white and outlined: a page.
    auto page = [&](double x, double y, double w, double h, uint32_t edge) {
        IconFillBox(im, x, y, w, h, white);
        // The stroke is centred on the box's edge, so the outline reaches 0.75 pixels beyond the
        // given rectangle on each side.
        IconStrokePath(im, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true, 1.5, false,
                       edge);
    };
    switch (id) {
    case MenuIdNew:
        page(5, 2, 14, 20, grey);
        break;
    case MenuIdOpen:
        IconFillPolygon(im, {{2, 6}, {9, 6}, {11, 8}, {22, 8}, {22, 20}, {2, 20}},
                        Rgb(235, 180, 50));
        break;
    case MenuIdSave:
    case MenuIdConsoleSave:
        IconFillBox(im, 3, 3, 18, 18, Rgb(50, 90, 170));
        IconFillBox(im, 7, 3, 10, 6, white);
        IconFillBox(im, 6, 13, 12, 8, white);
        break;
    case MenuIdCheck:
        IconStrokePath(im, {{4, 13}, {10, 19}, {20, 5}}, false, 3.5, true, Rgb(30, 150, 60));
        break;
    case MenuIdDeploy:
        IconFillBox(im, 4, 14, 16, 8, Rgb(40, 120, 70));
        // The shaft runs on to y 9 while the head starts at y 8, and this overlap keeps a gap from
        // showing between them.
        IconStrokePath(im, {{12, 2}, {12, 9}}, false, 3, false, blue);
        IconFillPolygon(im, {{7, 8}, {17, 8}, {12, 13}}, blue);
        break;
    case MenuIdRun:
        IconFillPolygon(im, {{6, 3}, {21, 12}, {6, 21}}, Rgb(30, 160, 60));
        break;
    case MenuIdPause:
        IconFillBox(im, 6, 4, 5, 16, Rgb(230, 150, 0));
        IconFillBox(im, 14, 4, 5, 16, Rgb(230, 150, 0));
        break;
    case MenuIdBreak:
        IconFillCircle(im, 12, 12, 8, Rgb(210, 40, 40));
        break;
    case MenuIdStop:
        IconFillBox(im, 5, 5, 14, 14, Rgb(170, 20, 20));
        break;
    case MenuIdStep:
        IconFillBox(im, 4, 19, 16, 2, grey);
        IconStrokePath(im, {{12, 2}, {12, 12}}, false, 3, false, blue);
        IconFillPolygon(im, {{6, 11}, {18, 11}, {12, 17}}, blue);
        break;
    case MenuIdStepOver:
        IconFillBox(im, 8, 18, 8, 3, grey);
        // The last control point is straight above the end point, so the curve arrives pointing
        // down and its square end sits level inside the arrow head.
        IconStrokePath(im, IconBezierPoints({4, 15}, {4, 3}, {18, 3}, {18, 11}), false, 2.5,
                       false, blue);
        IconFillPolygon(im, {{13, 10}, {23, 10}, {18, 17}}, blue);
        break;
    case MenuIdTrace:
        IconFillBox(im, 10, 5, 12, 2, grey);
        IconFillBox(im, 10, 11, 12, 2, grey);
        IconFillBox(im, 10, 17, 12, 2, grey);
        IconFillPolygon(im, {{2, 8}, {8, 12}, {2, 16}}, blue);
        break;
    case MenuIdConsoleClear:
        IconFillBox(im, 2, 3, 16, 14, Rgb(40, 40, 40));
        IconStrokePath(im, {{12, 12}, {22, 22}}, false, 3, false, Rgb(210, 40, 40));
        IconStrokePath(im, {{22, 12}, {12, 22}}, false, 3, false, Rgb(210, 40, 40));
        break;
    case MenuIdConsoleCopySelected:
        page(4, 2, 16, 20, grey);
        IconFillBox(im, 7, 6, 10, 2, Rgb(150, 150, 150));
        IconFillBox(im, 7, 16, 10, 2, Rgb(150, 150, 150));
        IconFillBox(im, 6, 10, 12, 4, blue);
        break;
    case MenuIdConsoleCopyAll:
        page(3, 3, 12, 15, grey);
        // Painted second so that its white fill hides the corner of the first page and it appears
        // to lie in front.
        page(9, 7, 12, 15, blue);
        break;
    case MenuIdSendCtrlC:
        IconFillCircle(im, 12, 12, 9, Rgb(200, 30, 30));
        IconFillBox(im, 6, 10, 12, 4, white);
        break;
    case MenuIdConsoleFont:
        // The mitre at the top reaches about 2.5 half widths, under the limit of 4, so the peak
        // stays pointed.
        IconStrokePath(im, {{4, 21}, {12, 3}, {20, 21}}, false, 2.5, false, Rgb(30, 60, 160));
        // The bar's ends lie within the slanted strokes, whose centres are near x 7.1 and 16.9 at
        // this height, so its square ends don't show.
        IconStrokePath(im, {{7.5, 14}, {16.5, 14}}, false, 2.5, false, Rgb(30, 60, 160));
        break;
    case MenuIdConsoleColours:
        IconFillCircle(im, 8, 9, 5, Rgb(0, 200, 0));
        IconFillCircle(im, 16, 9, 5, Rgb(240, 170, 0));
        IconFillCircle(im, 12, 17, 5, Rgb(40, 40, 40));
        break;
    default:
        break;
    }
    return im;
}

} // namespace tav
