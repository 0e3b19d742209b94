/*
 * Draws into an Image's row-major pixel array, clipping shapes to the picture before pixels are
 * written. Ellipses, rounded boxes and arcs supply a function giving the span of one row;
 * DrawFilled paints those spans, while DrawBand and RasterArc leave out the interior that
 * InteriorRow derives from three neighbouring rows. Lines go through WalkLine, which works out the
 * visible steps in advance and asks MinorAt for the other coordinate. The polygon fill sorts edge
 * crossings row by row. Shape functions clamp their coordinates first, because the helpers' sums
 * and products rely on that range.
 */
#include "display/raster.h"

#include <algorithm>
#include <cmath>

namespace tav {

namespace {

using Wide = __int128;

int64_t Min64(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t Max64(int64_t a, int64_t b) { return a > b ? a : b; }

// Floor and ceiling of a / b for b > 0.
Wide FloorDiv(Wide a, Wide b) {
    // Integer division truncates towards zero, so an inexact negative quotient has to go down by
    // one: -7 / 2 gives -3 with a remainder, and the floor is -4.
    Wide q = a / b;
    if ((a % b != 0) && (a < 0))
        --q;
    return q;
}
Wide CeilDiv(Wide a, Wide b) {
    // The mirror case of FloorDiv: truncation is already the ceiling for negative values, so only
    // an inexact positive quotient goes up. 7 / 2 gives 3 and becomes 4, while -7 / 2 stays -3.
    Wide q = a / b;
    if ((a % b != 0) && (a > 0))
        ++q;
    return q;
}

// Both ends are inclusive and may lie outside the picture or be reversed. An empty span draws
// nothing, which callers use to pass pieces that may have no pixels.
void FillSpan(Image& image, int64_t y, int64_t xa, int64_t xb, uint32_t colour) {
    if (y < 0 || y >= image.Height)
        return;
    xa = Max64(xa, 0);
    xb = Min64(xb, int64_t(image.Width) - 1);
    if (xa > xb)
        return;
    uint32_t* row = image.Pixels.data() + size_t(y) * size_t(image.Width);
    std::fill(row + xa, row + xb + 1, colour);
}

// A region given row by row as one span [left, right] (convex shapes).
struct Span {
    // Both ends are inclusive, and they mean something only while present is true. The defaults
    // form an empty span for a row the shape doesn't touch.
    bool present = false;
    int64_t left = 0, right = -1;
};

// Largest x >= 0 with (x / (rx + 0.5))^2 + (dy / (ry + 0.5))^2 <= 1; -1 when |dy| > ry.
int64_t EllipseHalfWidth(int64_t rx, int64_t ry, int64_t dy) {
    if (dy < 0)
        dy = -dy;
    if (rx < 0 || ry < 0 || dy > ry)
        return -1;
    // Doubling the radii plus a half gives whole numbers, so the ellipse test can be done in
    // integers.
    const int64_t a = 2 * rx + 1, b = 2 * ry + 1;
    // With both values below 2^29, the product a^2 b^2 stays below 2^116 and fits in Wide.
    // Example: rx = ry = 2 and dy = 1 give a = b = 5, limit = 625 - 100 = 525 and bb4 = 100, so x
    // = 2, since 400 fits and 900 doesn't. With dy = 2 the limit is 225 and x = 1.
    if (a < (int64_t(1) << 29) && b < (int64_t(1) << 29)) {
        // Exact: 4 x^2 b^2 <= a^2 b^2 - 4 dy^2 a^2.
        const Wide limit = Wide(a) * a * b * b - Wide(4) * dy * dy * a * a;
        const Wide bb4 = Wide(4) * b * b;
        // The floating-point root is only an estimate; the two loops move it to the exact largest
        // x that satisfies the integer test.
        int64_t x = int64_t(std::sqrt(double(limit) / double(bb4)));
        while (x > 0 && Wide(x) * x * bb4 > limit)
            --x;
        while (Wide(x + 1) * (x + 1) * bb4 <= limit)
            ++x;
        return Min64(x, rx);
    }
    // For larger ellipses the integer products might not fit, so this branch uses long double. A
    // row within ry keeps at least its centre pixel even when rounding pushes t to 0 or below.
    const long double t = 1.0L - (2.0L * dy / b) * (2.0L * dy / b);
    if (t <= 0)
        return 0;
    const long double x = std::floor(std::sqrt(t) * (a / 2.0L));
    return Min64(int64_t(x), rx);
}

// Turns the half width into a span around cx. Rows beyond the radius return an absent span, which
// InteriorRow relies on to recognise the top and bottom edges.
Span EllipseRow(int64_t cx, int64_t cy, int64_t rx, int64_t ry, int64_t y) {
    Span s;
    const int64_t w = EllipseHalfWidth(rx, ry, y - cy);
    if (w < 0)
        return s;
    s.present = true;
    s.left = cx - w;
    s.right = cx + w;
    return s;
}

// Pixels of row y with all four neighbours in the region (empty span when none).
template <typename RowFn> Span InteriorRow(RowFn row, int64_t y) {
    // Needs the row function to answer for y - 1 and y + 1 as well, even where those rows lie
    // outside the shape or the picture.
    Span s = row(y), up = row(y - 1), down = row(y + 1);
    Span in;
    if (!s.present || !up.present || !down.present)
        return in;
    // Moving each end in by one ensures left and right neighbours; the limits from the other rows
    // ensure those above and below. For a circle of radius 2, the centre row spans -2 to 2 and so
    // do its neighbours, leaving -1 to 1 as interior.
    in.left = Max64(s.left + 1, Max64(up.left, down.left));
    in.right = Min64(s.right - 1, Min64(up.right, down.right));
    in.present = in.left <= in.right;
    return in;
}

// Draws, row by row, the region outer minus the interior of inner.
template <typename OuterFn, typename InnerFn>
void DrawBand(Image& image, OuterFn outer, InnerFn inner, int64_t top, int64_t bottom,
              uint32_t colour) {
    const int64_t y0 = Max64(top, 0), y1 = Min64(bottom, int64_t(image.Height) - 1);
    for (int64_t y = y0; y <= y1; ++y) {
        const Span s = outer(y);
        if (!s.present)
            continue;
        const Span in = InteriorRow(inner, y);
        // Without interior pixels, the whole outer row belongs to the band. That is how the top
        // and bottom rows of an outline are closed.
        if (!in.present) {
            FillSpan(image, y, s.left, s.right, colour);
            continue;
        }
        // The pieces left and right of the interior are held within the outer span, so an interior
        // reaching past it yields an empty piece that FillSpan ignores.
        FillSpan(image, y, s.left, Min64(s.right, in.left - 1), colour);
        FillSpan(image, y, Max64(s.left, in.right + 1), s.right, colour);
    }
}

template <typename RowFn>
void DrawFilled(Image& image, RowFn row, int64_t top, int64_t bottom, uint32_t colour) {
    // Clipping the rows first limits the loop to the picture's height, whatever the size of the
    // shape.
    const int64_t y0 = Max64(top, 0), y1 = Min64(bottom, int64_t(image.Height) - 1);
    for (int64_t y = y0; y <= y1; ++y) {
        const Span s = row(y);
        if (s.present)
            FillSpan(image, y, s.left, s.right, colour);
    }
}

// Bresenham's minor coordinate at step i of a line whose major axis advances by one each step.
int64_t MinorAt(int64_t start, int64_t minorDelta, int64_t majorLength, int64_t i) {
    // WalkLine is given the longer axis as major, so a length of 0 means that both ends are the
    // same pixel. Returning here also avoids a division by zero.
    if (majorLength == 0)
        return start;
    // Computes i * d / majorLength rounded to nearest, with halves up, directly from i, so a line
    // can start at any step. Rounding the magnitude and applying the sign afterwards makes both
    // directions mirror each other: from (0, 0) to (2, 1) the minor values are 0, 1, 1, and to (2,
    // -1) they are 0, -1, -1.
    const int64_t d = minorDelta < 0 ? -minorDelta : minorDelta;
    const int64_t step = minorDelta < 0 ? -1 : 1;
    const Wide off = FloorDiv(Wide(2) * i * d + majorLength, Wide(2) * majorLength);
    return start + step * int64_t(off);
}

// Calls visit(major index, minor coordinate) for each step of the line whose major coordinate
// lies in [0, majorSize - 1]; the caller maps the pair back to x and y.
template <typename Visit>
void WalkLine(int64_t major1, int64_t minor1, int64_t major2, int64_t minor2, int64_t majorSize,
              Visit visit) {
    // Solves for the steps whose major coordinate is inside the picture instead of testing each
    // one. From -5 to 1000 with majorSize 320, i runs from 5 to 324. MinorAt still uses the full
    // length, so clipping doesn't change the slope. The minor coordinate isn't clipped; visit must
    // do that.
    const int64_t len = major2 >= major1 ? major2 - major1 : major1 - major2;
    const int64_t dir = major2 >= major1 ? 1 : -1;
    int64_t iFirst, iLast;
    if (dir > 0) {
        iFirst = Max64(0, -major1);
        iLast = Min64(len, majorSize - 1 - major1);
    } else {
        iFirst = Max64(0, major1 - (majorSize - 1));
        iLast = Min64(len, major1);
    }
    for (int64_t i = iFirst; i <= iLast; ++i)
        visit(major1 + dir * i, MinorAt(minor1, minor2 - minor1, len, i));
}

} // namespace

int64_t ClampCoord(int64_t v) {
    return v < -RasterCoordLimit ? -RasterCoordLimit : (v > RasterCoordLimit ? RasterCoordLimit : v);
}

void RasterPlot(Image& image, int64_t x, int64_t y, uint32_t colour) {
    // The test is made on the signed values, before the conversion to size_t would turn a negative
    // coordinate into a huge index.
    if (x < 0 || y < 0 || x >= image.Width || y >= image.Height)
        return;
    image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)] = colour;
}

uint32_t RasterPixel(const Image& image, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= image.Width || y >= image.Height)
        return 0;
    return image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)];
}

void RasterFillRect(Image& image, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour) {
    // An empty or negative size has to be refused here, since the clamping below only limits
    // magnitudes.
    if (w < 1 || h < 1)
        return;
    x = ClampCoord(x);
    y = ClampCoord(y);
    w = ClampCoord(w);
    h = ClampCoord(h);
    const int64_t y0 = Max64(y, 0), y1 = Min64(y + h - 1, int64_t(image.Height) - 1);
    for (int64_t row = y0; row <= y1; ++row)
        FillSpan(image, row, x, x + w - 1, colour);
}

void RasterFill(Image& image, uint32_t colour) {
    std::fill(image.Pixels.begin(), image.Pixels.end(), colour);
}

void RasterLine(Image& image, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour) {
    RasterThickLine(image, x1, y1, x2, y2, 1, colour);
}

void RasterThickLine(Image& image, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t lw,
                     uint32_t colour) {
    if (lw < 1)
        return;
    x1 = ClampCoord(x1);
    y1 = ClampCoord(y1);
    x2 = ClampCoord(x2);
    y2 = ClampCoord(y2);
    // Wider than this already covers every visible row or column on each side.
    lw = Min64(lw, RasterCoordLimit * 4);
    // Offsets of the band around the thin line, both inclusive. Width 1 gives 0 to 0, width 3
    // gives -1 to 1, and width 4 gives -2 to 1, so the extra pixel of an even width lies on the
    // negative side.
    const int64_t lo = -(lw / 2), hi = lw - 1 - lw / 2;
    const int64_t adx = x2 >= x1 ? x2 - x1 : x1 - x2, ady = y2 >= y1 ? y2 - y1 : y1 - y2;
    // The longer axis advances one pixel a step, which leaves no gaps. Exact diagonals take the
    // second branch and are thickened vertically.
    if (ady > adx) {
        WalkLine(y1, x1, y2, x2, image.Height, [&](int64_t y, int64_t x) {
            FillSpan(image, y, x + lo, x + hi, colour);
        });
    } else {
        WalkLine(x1, y1, x2, y2, image.Width, [&](int64_t x, int64_t y) {
            // WalkLine has already kept x inside the picture, so only the vertical run needs
            // clipping before the direct writes.
            const int64_t ya = Max64(y + lo, 0), yb = Min64(y + hi, int64_t(image.Height) - 1);
            for (int64_t yy = ya; yy <= yb; ++yy)
                image.Pixels[size_t(yy) * size_t(image.Width) + size_t(x)] = colour;
        });
    }
}

void RasterBoxBorder(Image& image, int64_t x, int64_t y, int64_t w, int64_t h, int64_t lw,
                     uint32_t colour) {
    if (lw < 1 || w < 1 || h < 1)
        return;
    x = ClampCoord(x);
    y = ClampCoord(y);
    w = ClampCoord(w);
    h = ClampCoord(h);
    // Outline k exists while w - 2k and h - 2k are at least 1; their union is the box less the
    // rectangle inside the last one.
    const int64_t t = Min64(lw, (Min64(w, h) - 1) / 2 + 1);
    // Size of what is left inside the border. A 10 x 7 box with lw = 2 leaves 6 x 3; with lw = 9,
    // t is limited to 4 and ih becomes -1, so the box is filled solid.
    const int64_t iw = w - 2 * t, ih = h - 2 * t;
    if (iw < 1 || ih < 1) {
        RasterFillRect(image, x, y, w, h, colour);
        return;
    }
    // The top and bottom strips take the full width, and the side strips cover only the ih rows
    // between them, so the strips don't overlap.
    RasterFillRect(image, x, y, w, t, colour);
    RasterFillRect(image, x, y + h - t, w, t, colour);
    RasterFillRect(image, x, y + t, t, ih, colour);
    RasterFillRect(image, x + w - t, y + t, t, ih, colour);
}

void RasterFillEllipse(Image& image, int64_t cx, int64_t cy, int64_t rx, int64_t ry,
                       uint32_t colour) {
    cx = ClampCoord(cx);
    cy = ClampCoord(cy);
    // A negative radius counts as its size. With both radii 0 the ellipse is the single centre
    // pixel.
    rx = ClampCoord(rx < 0 ? -rx : rx);
    ry = ClampCoord(ry < 0 ? -ry : ry);
    DrawFilled(
        image, [&](int64_t y) { return EllipseRow(cx, cy, rx, ry, y); }, cy - ry, cy + ry, colour);
}

void RasterEllipseBand(Image& image, int64_t cx, int64_t cy, int64_t rxOut, int64_t ryOut,
                       int64_t rxIn, int64_t ryIn, uint32_t colour) {
    cx = ClampCoord(cx);
    cy = ClampCoord(cy);
    rxOut = ClampCoord(rxOut < 0 ? -rxOut : rxOut);
    ryOut = ClampCoord(ryOut < 0 ? -ryOut : ryOut);
    rxIn = ClampCoord(rxIn < 0 ? -rxIn : rxIn);
    ryIn = ClampCoord(ryIn < 0 ? -ryIn : ryIn);
    // The row functions capture the clamped values by reference, so the clamping has to come
    // first. They are used only during this call.
    DrawBand(
        image, [&](int64_t y) { return EllipseRow(cx, cy, rxOut, ryOut, y); },
        [&](int64_t y) { return EllipseRow(cx, cy, rxIn, ryIn, y); }, cy - ryOut, cy + ryOut,
        colour);
}

void RasterRoundBox(Image& image, int64_t x, int64_t y, int64_t w, int64_t h, int64_t r,
                    uint32_t colour, bool fill) {
    if (w < 1 || h < 1)
        return;
    x = ClampCoord(x);
    y = ClampCoord(y);
    w = ClampCoord(w);
    h = ClampCoord(h);
    // Half the smaller side at most, so opposite corners can't overlap; a negative radius gives
    // square corners.
    r = Max64(0, Min64(r, Min64(w, h) / 2));
    auto row = [&](int64_t yy) {
        Span s;
        const int64_t j = yy - y;
        if (j < 0 || j >= h)
            return s;
        int64_t inset = 0;
        // Rows within r of the top or bottom follow a quarter circle of radius r.
        int64_t d = -1;
        // d is the distance from the row to the centre row of the nearest corner circle, and stays
        // -1 between the corners. With r = 2, the outermost row has d = 2 and half width 1, so it
        // is inset by 1; the next has d = 1 and half width 2, so it isn't inset.
        if (j < r)
            d = r - j;
        else if (j > h - 1 - r)
            d = j - (h - 1 - r);
        if (d > 0)
            inset = r - EllipseHalfWidth(r, r, d);
        s.present = true;
        s.left = x + inset;
        s.right = x + w - 1 - inset;
        return s;
    };
    // The outline passes the same row function as outer and inner shape, so DrawBand removes the
    // shape's own interior and leaves its edge.
    if (fill)
        DrawFilled(image, row, y, y + h - 1, colour);
    else
        DrawBand(image, row, row, y, y + h - 1, colour);
}

void RasterArc(Image& image, int64_t cx, int64_t cy, int64_t rInner, int64_t rOuter,
               double startDeg, double sweepDeg, uint32_t colour) {
    if (!std::isfinite(startDeg) || !std::isfinite(sweepDeg) || sweepDeg <= 0)
        return;
    cx = ClampCoord(cx);
    cy = ClampCoord(cy);
    rInner = ClampCoord(rInner < 0 ? -rInner : rInner);
    rOuter = ClampCoord(rOuter < 0 ? -rOuter : rOuter);
    if (rInner > rOuter)
        std::swap(rInner, rOuter);
    // fmod keeps the sign of its first argument, so a negative start needs one more turn: -90
    // becomes 270.
    double start = std::fmod(startDeg, 360.0);
    if (start < 0)
        start += 360.0;
    const bool full = sweepDeg >= 360.0;
    const int64_t y0 = Max64(cy - rOuter, 0), y1 = Min64(cy + rOuter, int64_t(image.Height) - 1);
    auto outer = [&](int64_t yy) { return EllipseRow(cx, cy, rOuter, rOuter, yy); };
    auto inner = [&](int64_t yy) { return EllipseRow(cx, cy, rInner, rInner, yy); };
    // DrawBand can't be used for the ring, because each pixel must also pass the direction test.
    // This clips like FillSpan; yy is already within the picture.
    auto plotSpan = [&](int64_t yy, int64_t xa, int64_t xb) {
        xa = Max64(xa, 0);
        xb = Min64(xb, int64_t(image.Width) - 1);
        for (int64_t xx = xa; xx <= xb; ++xx) {
            if (!full) {
                // Rows grow downwards, so atan2 gives angles that increase clockwise on the
                // screen: a pixel straight below the centre is at 90, one straight above at -90.
                // The centre pixel itself gets angle 0.
                double a = std::atan2(double(yy - cy), double(xx - cx)) * 180.0 / M_PI;
                // Measures the direction from the start, brought into one turn. With start = 270
                // and a = -90 the difference is -360, which fmod reduces to 0, so the pixel lies
                // exactly on the opening direction.
                double rel = std::fmod(a - start, 360.0);
                if (rel < 0)
                    rel += 360.0;
                // Pixels on the closing direction may land just below 360 after the fmod.
                if (rel > sweepDeg + 1e-9 && rel < 360.0 - 1e-9)
                    continue;
            }
            image.Pixels[size_t(yy) * size_t(image.Width) + size_t(xx)] = colour;
        }
    };
    for (int64_t yy = y0; yy <= y1; ++yy) {
        const Span s = outer(yy);
        if (!s.present)
            continue;
        const Span in = InteriorRow(inner, yy);
        if (!in.present) {
            plotSpan(yy, s.left, s.right);
        } else {
            plotSpan(yy, s.left, Min64(s.right, in.left - 1));
            plotSpan(yy, Max64(s.left, in.right + 1), s.right);
        }
    }
}

void RasterFillPolygon(Image& image, const RasterPoints& points, uint32_t colour) {
    const size_t n = points.size();
    if (n < 3)
        return;
    // The limits start reversed, so the first point replaces both.
    int64_t top = RasterCoordLimit, bottom = -RasterCoordLimit;
    std::vector<std::pair<int64_t, int64_t>> p(n);
    for (size_t i = 0; i < n; ++i) {
        p[i] = {ClampCoord(points[i].first), ClampCoord(points[i].second)};
        top = Min64(top, p[i].second);
        bottom = Max64(bottom, p[i].second);
    }
    const int64_t y0 = Max64(top, 0), y1 = Min64(bottom, int64_t(image.Height) - 1);
    std::vector<int64_t> xs;
    for (int64_t y = y0; y <= y1; ++y) {
        xs.clear();
        for (size_t i = 0; i < n; ++i) {
            auto a = p[i], b = p[(i + 1) % n];
            // Horizontal edges add no crossing; the edges joined to their ends settle where the
            // row is filled.
            if (a.second == b.second)
                continue;
            // Putting the upper end first makes den positive, as CeilDiv requires, and makes the
            // result independent of the direction in which the edge was given.
            if (a.second > b.second)
                std::swap(a, b);
            // An edge owns its top row but not its bottom row. A corner where the path continues
            // downwards is therefore counted once, and a peak twice or not at all, which keeps the
            // number of crossings even.
            if (y < a.second || y >= b.second)
                continue;
            // Crossing at x = a.x + (y - a.y)(b.x - a.x)/(b.y - a.y) in centre-shifted units;
            // the first pixel whose centre is at or right of it.
            const Wide den = b.second - a.second;
            // Clamped coordinates still allow products of about 2^82, so this needs Wide.
            const Wide num = Wide(a.first) * den + Wide(y - a.second) * (b.first - a.first);
            xs.push_back(int64_t(CeilDiv(num, den)));
        }
        // Crossings arrive in point order and must be sorted before they are paired. Each pair
        // fills up to, but not including, the second crossing: the square from (0, 0) to (4, 4)
        // has crossings 0 and 4 in rows 0 to 3 and fills 4 x 4 pixels.
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            FillSpan(image, y, xs[k], xs[k + 1] - 1, colour);
    }
}

void RasterStrokePolygon(Image& image, const RasterPoints& points, uint32_t colour) {
    const size_t n = points.size();
    // The modulo joins the last point to the first. A single point becomes a line of one pixel,
    // and an empty list skips the loop.
    for (size_t i = 0; i < n; ++i) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % n];
        RasterLine(image, a.first, a.second, b.first, b.second, colour);
    }
}

void RasterDarken(Image& image, int alpha) {
    if (alpha <= 0)
        return;
    if (alpha > 255)
        alpha = 255;
    // Share of each channel that remains. With alpha = 128, keep is 127 and a channel of 200
    // becomes 200 * 127 / 255 = 99. The top byte of the pixel is kept as it is.
    const uint32_t keep = uint32_t(255 - alpha);
    for (uint32_t& px : image.Pixels) {
        const uint32_t r = ((px >> 16) & 255) * keep / 255, g = ((px >> 8) & 255) * keep / 255,
                       b = (px & 255) * keep / 255;
        px = (px & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }
}

Image RasterZoom(const Image& source, int zoom) {
    if (zoom <= 1)
        return source;
    Image out;
    out.Width = source.Width * zoom;
    out.Height = source.Height * zoom;
    out.Pixels.resize(size_t(out.Width) * size_t(out.Height));
    for (int y = 0; y < out.Height; ++y) {
        // Dividing by zoom maps output back to source: with zoom = 3, output rows 0 to 2 read
        // source row 0, and the columns work the same way.
        const uint32_t* src = source.Pixels.data() + size_t(y / zoom) * size_t(source.Width);
        uint32_t* dst = out.Pixels.data() + size_t(y) * size_t(out.Width);
        for (int x = 0; x < out.Width; ++x)
            dst[x] = src[x / zoom];
    }
    return out;
}

// Pixels are copied unchanged, with no blending. Unlike the shape functions, this doesn't clamp x
// and y, so the caller must keep them in a range where adding a source row or column can't
// overflow.
void RasterBlit(Image& target, const Image& source, int64_t x, int64_t y) {
    for (int sy = 0; sy < source.Height; ++sy) {
        const int64_t ty = y + sy;
        if (ty < 0 || ty >= target.Height)
            continue;
        for (int sx = 0; sx < source.Width; ++sx) {
            const int64_t tx = x + sx;
            if (tx < 0 || tx >= target.Width)
                continue;
            target.Pixels[size_t(ty) * size_t(target.Width) + size_t(tx)] =
                source.Pixels[size_t(sy) * size_t(source.Width) + size_t(sx)];
        }
    }
}

} // namespace tav
