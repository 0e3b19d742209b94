// Our own pixel-exact drawing on Image records: no anti-aliasing, and every loop is bounded
// by the part of the picture a shape can touch, so a huge size, radius or width costs no more
// than the picture itself. Colours are stored as given (callers convert MMBasic colours with
// DisplayColour first).
#pragma once
#include "platform/ui/image.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tav {

// Coordinates, sizes and radii beyond +-2^40 are clamped to it: no picture is that large, and
// keeping them there leaves room for sums and products without overflow.
constexpr int64_t RasterCoordLimit = int64_t(1) << 40;
int64_t ClampCoord(int64_t v);

void RasterPlot(Image& image, int64_t x, int64_t y, uint32_t colour);
uint32_t RasterPixel(const Image& image, int64_t x, int64_t y); // 0 outside
void RasterFillRect(Image& image, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour);
void RasterFill(Image& image, uint32_t colour);

// A one-pixel line from (x1, y1) to (x2, y2), both ends included (Bresenham; a tie rounds
// away from the start's minor coordinate).
void RasterLine(Image& image, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour);
// LINE's band of width lw: one-pixel lines offset sideways (steep lines, |dy| > |dx|) or up
// and down (the rest) by k - lw / 2 for k = 0 .. lw - 1. Nothing for lw below 1.
void RasterThickLine(Image& image, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t lw,
                     uint32_t colour);
// BOX's border: outlines of (x + k, y + k, w - 2k, h - 2k) for k = 0 .. lw - 1 while both
// sizes stay at least 1 (w and h already positive).
void RasterBoxBorder(Image& image, int64_t x, int64_t y, int64_t w, int64_t h, int64_t lw,
                     uint32_t colour);

// Ellipses centred on a pixel: a pixel belongs to the ellipse with radii rx, ry when its offset
// (dx, dy) satisfies (dx / (rx + 0.5))^2 + (dy / (ry + 0.5))^2 <= 1, so a circle of radius r
// reaches exactly r pixels each way. The outline is the set of its pixels that have a
// horizontal or vertical neighbour outside (one pixel thick, 8-connected).
void RasterFillEllipse(Image& image, int64_t cx, int64_t cy, int64_t rx, int64_t ry,
                       uint32_t colour);
// The pixels of the ellipse (rxOut, ryOut) that are not inside the ellipse (rxIn, ryIn) with
// its outline taken off: with equal radii that is the outline; with smaller inner radii the
// band of nested outlines down to and including the inner one.
void RasterEllipseBand(Image& image, int64_t cx, int64_t cy, int64_t rxOut, int64_t ryOut,
                       int64_t rxIn, int64_t ryIn, uint32_t colour);

// The rounded rectangle (x, y, w, h) with corner radius r (limited to half the smaller side):
// filled, or its one-pixel outline.
void RasterRoundBox(Image& image, int64_t x, int64_t y, int64_t w, int64_t h, int64_t r,
                    uint32_t colour, bool fill);

// ARC: the pixels of the ring from the inner to the outer radius (equal radii: the circle's
// outline) whose direction from the centre lies on the clockwise sweep from startDeg (screen
// angles, clockwise from 3 o'clock) through sweepDeg (0 < sweep <= 360). Non-finite angles
// draw nothing.
void RasterArc(Image& image, int64_t cx, int64_t cy, int64_t rInner, int64_t rOuter,
               double startDeg, double sweepDeg, uint32_t colour);

// Closed paths through points taken at the pixel centres: the fill covers every pixel whose
// centre lies inside (even-odd rule, half-open at the right and bottom edges); the stroke is
// the one-pixel lines between consecutive points and back to the first.
using RasterPoints = std::vector<std::pair<int64_t, int64_t>>;
void RasterFillPolygon(Image& image, const RasterPoints& points, uint32_t colour);
void RasterStrokePolygon(Image& image, const RasterPoints& points, uint32_t colour);

// Blends black over the whole picture with alpha 0..255 (each channel c becomes
// c * (255 - alpha) / 255, truncated).
void RasterDarken(Image& image, int alpha);
// The picture enlarged by a whole factor, each pixel replicated zoom x zoom times.
Image RasterZoom(const Image& source, int zoom);
// Draws source onto target with its top left at (x, y), clipped.
void RasterBlit(Image& target, const Image& source, int64_t x, int64_t y);

} // namespace tav
