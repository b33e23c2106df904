/*
 * Decides the order and colours of the spectra and turns their points into compact pixel
 * polylines. BUILD_SPEC_POLYLINE maps each point through the band, cuts segments that leave the
 * guard area and feeds the pixels to a COLUMN_REDUCER, which appends to the PTS and COUNTS of the
 * caller's set. BUILD_PIXEL_POLYLINE feeds the same reducer without mapping or cutting. Neither
 * clears the set first, so a caller who reuses one must call CLEAR.
 */
#include "plot/SpecRgnPainter.h"

#include "plot/MainRgnViewer.h"
#include "plot/Region_Functs.h"

#include <algorithm>

std::vector<PAINT_STEP> SPEC_PAINT_ORDER() {
    std::vector<PAINT_STEP> order;
    auto active = [](int s) { return SLOT(s) < SPECDATA.ACTIVE.size() && SPECDATA.ACTIVE[SLOT(s)]; };
    if (MAIN_VIEW_STATE.STACK_MODE) {
        for (int s = 1; s <= NUM_SPECTRA; ++s)
            if (active(s)) order.push_back({s, 0});
        return order;
    }
    // The entry advances for hidden slots too, so hiding one spectrum leaves the colours of the
    // others alone. With primary 2 of three visible slots the steps are (1, 2), (3, 3), (2, 0).
    int j = 2;
    for (int s = 1; s <= NUM_SPECTRA; ++s) {
        if (s == PRIMARY_SPEC) continue;
        if (active(s)) order.push_back({s, j});
        if (++j > 50) j = 2;
    }
    // The last step is painted over the earlier ones. A primary outside the loaded slots adds no
    // step.
    if (PRIMARY_SPEC >= 1 && PRIMARY_SPEC <= NUM_SPECTRA) order.push_back({PRIMARY_SPEC, 0});
    return order;
}

std::uint32_t RAND_BRUSH_COLOUR(int j) {
    // Entries count from 1; a number outside the table gives black.
    if (j < 1 || j > static_cast<int>(RAND_BRUSH.size())) return 0;
    const RGB_FRACTIONS& c = RAND_BRUSH[SLOT(j)];
    // The mask keeps a part from spilling into its neighbour. Fractions 30/255, 144/255 and 1 give
    // 0x00FF901E.
    auto part = [](float f) { return static_cast<std::uint32_t>(NEAREST_INT(255.0f * f)) & 0xFFu; };
    return part(c.R) | (part(c.G) << 8) | (part(c.B) << 16);
}

long long POLYLINE_SET::SEGMENTS() const {
    long long n = 0;
    // A polyline of c points has c - 1 lines, so counts 4 and 2 give 3 + 1 = 4.
    for (auto c : COUNTS) n += static_cast<long long>(c) - 1;
    return n;
}

namespace {
// Collects the points of one polyline, reducing each pixel column to its first, lowest,
// highest and last point in their order along the line.
class COLUMN_REDUCER {
    POLYLINE_SET& out_;
    // Index in PTS where the current polyline starts; the points from there on are not in COUNTS
    // until CLOSE.
    std::size_t run_start_ = 0;
    // open_ means a polyline has been started, have_ that a pixel column is waiting to be flushed.
    bool open_ = false, have_ = false;
    // Low and high refer to the row number, so low_ has the smallest Y.
    PIXEL_POINT first_{}, low_{}, high_{}, last_{};
    long long i_first_ = 0, i_low_ = 0, i_high_ = 0, i_last_ = 0, index_ = 0;

    void EMIT(const PIXEL_POINT& p) {
        // Repeated pixels are dropped only within one polyline; a new one may start on the pixel
        // where the last one ended.
        if (out_.PTS.size() > run_start_) {
            const PIXEL_POINT& b = out_.PTS.back();
            if (b.X == p.X && b.Y == p.Y) return;
        }
        out_.PTS.push_back(p);
    }
    void FLUSH() {
        if (!have_) return;
        EMIT(first_);
        // The extremes go out in the order they were met, so the line enters and leaves the column
        // as the full one would. Rows 5, 9, 7, 2, 4 become 5, 9, 2, 4, and a flat column becomes
        // one point.
        const bool low_first = i_low_ <= i_high_;
        const PIXEL_POINT& a = low_first ? low_ : high_;
        const PIXEL_POINT& b = low_first ? high_ : low_;
        EMIT(a);
        EMIT(b);
        EMIT(last_);
        have_ = false;
    }

  public:
    explicit COLUMN_REDUCER(POLYLINE_SET& out) : out_(out) {}
    void ADD(const PIXEL_POINT& p) {
        if (!open_) {
            open_ = true;
            run_start_ = out_.PTS.size();
        }
        ++index_;
        // A new X ends the waiting column, which must be written before its fields are
        // overwritten.
        if (have_ && p.X != first_.X) FLUSH();
        if (!have_) {
            have_ = true;
            first_ = low_ = high_ = last_ = p;
            i_first_ = i_low_ = i_high_ = i_last_ = index_;
            return;
        }
        if (p.Y < low_.Y) { low_ = p; i_low_ = index_; }
        if (p.Y > high_.Y) { high_ = p; i_high_ = index_; }
        last_ = p;
        i_last_ = index_;
    }
    void CLOSE() {
        // Flushing first lets n count the last column. Afterwards the sizes in COUNTS add up to
        // the points this reducer has left in PTS. A second CLOSE in a row does nothing.
        FLUSH();
        if (!open_) return;
        open_ = false;
        const std::size_t n = out_.PTS.size() - run_start_;
        if (n >= 2)
            out_.COUNTS.push_back(static_cast<std::uint32_t>(n));
        else
            out_.PTS.resize(run_start_);   // a single point leaves no mark
    }
};

struct DPOINT { double X, Y; };

// Cuts the segment a-b to the rectangle; false when nothing of it lies inside.
bool CLIP(DPOINT& a, DPOINT& b, double l, double t, double r, double bt, bool& cut_a, bool& cut_b) {
    // Liang-Barsky clipping: t0..t1 is the part of the segment still inside, as fractions from a
    // to b. With X from -10 to 30 and edges 0 and 20, the left edge raises t0 to 0.25 and the
    // right lowers t1 to 0.75, giving ends at 0 and 20.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.X - l, r - a.X, a.Y - t, bt - a.Y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it is either wholly beyond it or not limited
        // by it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double u = q[i] / p[i];
        if (p[i] < 0.0) { if (u > t1) return false; t0 = std::max(t0, u); }
        else            { if (u < t0) return false; t1 = std::min(t1, u); }
    }
    // Both cuts are measured from the original start, which the first assignment may overwrite.
    const DPOINT a0 = a;
    cut_a = t0 > 0.0;
    cut_b = t1 < 1.0;
    if (cut_a) a = {a0.X + t0 * dx, a0.Y + t0 * dy};
    if (cut_b) b = {a0.X + t1 * dx, a0.Y + t1 * dy};
    return true;
}

PIXEL_POINT ROUNDED(const DPOINT& d) {
    return PIXEL_POINT{static_cast<int>(std::lround(d.X)), static_cast<int>(std::lround(d.Y))};
}
}  // namespace

namespace {
// Nearest whole number, halves away from zero, for |v| below 2^23 (exact: the fraction
// of such a float is exact, so no addition of 0.5 can round it the wrong way).
inline int ROUND_OFFSET(float v) {
    // The cast truncates towards zero, so the fraction has the sign of v: 2.5 gives 2 and 0.5,
    // hence 3; -2.5 gives -2 and -0.5, hence -3.
    const int t = static_cast<int>(v);
    const float frac = v - static_cast<float>(t);
    return frac >= 0.5f ? t + 1 : (frac <= -0.5f ? t - 1 : t);
}
}  // namespace

void BUILD_SPEC_POLYLINE(const RGN_VIEW& band, const PIXEL_BOX& box, const float* x, const float* y,
                         int n, POLYLINE_SET& out) {
    const PIXEL_MAPPER m(band);
    if (!m.valid || n < 2) return;
    const double l = box.left - POLYLINE_GUARD, t = box.top - POLYLINE_GUARD;
    const double r = box.right + POLYLINE_GUARD, bt = box.bottom + POLYLINE_GUARD;
    const float lf = static_cast<float>(l), tf = static_cast<float>(t);
    const float rf = static_cast<float>(r), bf = static_cast<float>(bt);
    const float leftf = static_cast<float>(m.left), rightf = static_cast<float>(m.right);
    const float bottomf = static_cast<float>(m.bottom);
    const bool ltr = m.direction == 1;
    COLUMN_REDUCER red(out);
    // Pixel of point i when it lies in the guard area (the arithmetic of
    // CONVERT_WORLD_TO_PIXELS); its exact position is worked out only for cutting.
    auto near = [&](int i, PIXEL_POINT& px) {
        const float ox = m.sx * (x[i] - m.xmin), oy = m.sy * (y[i] - m.ymin);
        const float fx = ltr ? leftf + ox : rightf - ox, fy = bottomf - oy;
        // Tested before rounding, because the bounds keep the offsets small enough for the casts
        // to int in ROUND_OFFSET.
        if (!(fx >= lf && fx <= rf && fy >= tf && fy <= bf)) return false;   // NaN too
        const int c = ROUND_OFFSET(ox);
        px = PIXEL_POINT{ltr ? m.left + c : m.right - c, m.bottom - ROUND_OFFSET(oy)};
        return true;
    };
    auto exact = [&](int i) {
        const float ox = m.sx * (x[i] - m.xmin), oy = m.sy * (y[i] - m.ymin);
        return DPOINT{ltr ? m.left + static_cast<double>(ox) : m.right - static_cast<double>(ox),
                      m.bottom - static_cast<double>(oy)};
    };
    auto finite = [](const DPOINT& d) { return std::isfinite(d.X) && std::isfinite(d.Y); };
    PIXEL_POINT pp{};
    bool prev_in = near(0, pp);
    if (prev_in) red.ADD(pp);
    for (int i = 1; i < n; ++i) {
        PIXEL_POINT pc{};
        const bool cur_in = near(i, pc);
        // The guard area is a rectangle, so a segment with both ends inside needs no cutting. This
        // is the usual path.
        if (prev_in && cur_in) {
            red.ADD(pc);
            continue;
        }
        DPOINT a = exact(i - 1), b = exact(i);
        if (finite(a) && finite(b)) {
            bool cut_a = false, cut_b = false;
            // A segment with both ends outside may still cross the area and then forms a polyline
            // of its own. For points inside, outside, inside the result is two polylines: first
            // point to cut, then cut to last point.
            if (CLIP(a, b, l, t, r, bt, cut_a, cut_b)) {
                if (!prev_in) {
                    red.CLOSE();
                    red.ADD(ROUNDED(a));
                }
                // An end inside keeps the pixel from near, so it joins the next segment exactly.
                red.ADD(cur_in ? pc : ROUNDED(b));
            }
            if (!cur_in) red.CLOSE();
        } else {
            // An infinite or NaN end cannot be cut, so the line breaks here and a current point
            // inside starts the next polyline.
            red.CLOSE();
            if (cur_in) red.ADD(pc);
        }
        prev_in = cur_in;
    }
    red.CLOSE();
}

void BUILD_PIXEL_POLYLINE(const std::vector<PIXEL_POINT>& pts, POLYLINE_SET& out) {
    // The whole list is one polyline; an empty list, or one that falls on a single pixel, adds
    // nothing.
    COLUMN_REDUCER red(out);
    for (const PIXEL_POINT& p : pts) red.ADD(p);
    red.CLOSE();
}
