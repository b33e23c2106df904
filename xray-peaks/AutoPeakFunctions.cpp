#include "xray-peaks/AutoPeakFunctions.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "peak-fit/DataModeling.h"
#include "refine-tab/XrayRefineRoutines.h"
#include "shell/StatFncts.h"
#include "shell/Veldrimaxglobals.h"
#include "spectra/SpecSorting.h"
#include "xray/XrayDialogBox.h"

namespace {

constexpr float RAD_PER_DEG = 0.017453292f;
constexpr int MAX_SPREAD_HALVINGS = 1000;   // an infinite spread would never shrink
// A peak at a line's K-alpha-2 position is that K-alpha-2 line only below this share of
// the line's intensity (the K-alpha-2 line has half of it); at more it is a line itself.
constexpr float KALPHA2_SHARE = 0.75f;

float SCRUTINY() { return std::pow(10.0f, PEAK_SEARCH_TOL); }

// The factor by which a stored peak's width must exceed the usual width to be weeded as
// too wide, or fall below it to be weeded as too narrow: 1 + 1/scrutiny, twice at the
// slider's middle.
float WIDTH_OUTLIER() { return 1.0f + 1.0f / SCRUTINY(); }

// A fit of the points with unit weights from the start values p, with no box and no
// question: true when it converged (p then holds the result, else the last accepted set).
bool FIT_QUIETLY(std::span<const float> xs, std::span<const float> ys, std::span<float> p, int na, FIT_MODEL model) {
    const std::vector<float> sd(xs.size(), 1.0f);
    LEVMARQ_FIT(1, xs, ys, sd, 0.000001f, p, na, model, false);
    return LEVMARQ_FIT(2, xs, ys, sd, 0.000001f, p, na, model, false);
}

void REMOVE_PEAK(int i) { MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_DELETE, i); }

// Removes peak i and its fit window, when there is one.
void REMOVE_PEAK(int i, std::vector<XRAY_FIT_WINDOW>& windows) {
    REMOVE_PEAK(i);
    if (i >= 1 && static_cast<std::size_t>(i) <= windows.size()) windows.erase(windows.begin() + (i - 1));
}

float WIDTH(int i) { return std::fabs(X_RAY_PEAK_STORE.PEAK_WID[SLOT(i)]); }

// Median of the stored absolute widths (the mean of the middle two for an even count).
float MEDIAN_WIDTH() {
    std::vector<float> w;
    for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS; ++i) w.push_back(WIDTH(i));
    if (w.empty()) return 0.0f;
    std::sort(w.begin(), w.end());
    const std::size_t h = w.size() / 2;
    return w.size() % 2 != 0 ? w[h] : 0.5f * (w[h - 1] + w[h]);
}

// Removes every peak the test picks (by its number); the others keep their order.
template <class TEST>
void REMOVE_PEAKS_WHERE(TEST picked, std::vector<XRAY_FIT_WINDOW>& windows) {
    int i = 1;
    while (i <= X_RAY_PEAK_STORE.NUM_PEAKS) {
        if (picked(i))
            REMOVE_PEAK(i, windows);
        else
            ++i;
    }
}

// Removes the peaks of the given numbers (counted before any goes), the last first.
void REMOVE_PEAKS(std::vector<int> numbers, std::vector<XRAY_FIT_WINDOW>& windows) {
    std::sort(numbers.begin(), numbers.end(), std::greater<int>());
    for (int i : numbers) REMOVE_PEAK(i, windows);
}

// The widths the pattern's clear lines have, growing with angle: a straight line through
// them (over x; their median with fewer than three, or where fewer than three lie near the
// line it starts from and that line gives no width at 0), fitted again without the widths
// more than 15 % above it or a third below it, and held within half and twice their median
// (a line through a few widths can run far off beyond them). A line's width
// lies within a factor WIDTH_SPREAD of it; a fit more than a quarter wider is too wide
// for one line.
constexpr float WIDTH_SPREAD = 2.0f;
struct LINE_WIDTHS {
    bool KNOWN = false;
    float AT0 = 0.0f, SLOPE = 0.0f;   // |width| at x = 0 and per unit of x
    float MEDIAN = 0.0f;              // of the clear lines' widths
    // Below the lowest width the line was fitted to it holds its value there: a line
    // through widths at high angles alone fell to half their median or less at low angles,
    // where the lines were as wide as those, and they were refused as too wide.
    float LOWEST = -std::numeric_limits<float>::infinity();
    float EXPECTED(float x) const { return std::clamp(AT0 + SLOPE * std::max(x, LOWEST), 0.5f * MEDIAN, 2.0f * MEDIAN); }
    bool HOLDS(float width, float x) const {
        return !KNOWN || (std::fabs(width) >= EXPECTED(x) / WIDTH_SPREAD && std::fabs(width) <= EXPECTED(x) * WIDTH_SPREAD);
    }
    bool TOO_WIDE(float width, float x) const { return KNOWN && std::fabs(width) > 1.25f * EXPECTED(x); }
};

LINE_WIDTHS WIDTHS_THROUGH(const std::vector<float>& xs, const std::vector<float>& ws) {
    LINE_WIDTHS lw;
    if (ws.empty()) return lw;
    // the mean of the middle two for an even count: of two widths, a fit of two lines as one
    // would otherwise be the median
    const auto median = [](std::vector<double> v) {
        const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
        std::nth_element(v.begin(), mid, v.end());
        if (v.size() % 2 != 0) return *mid;
        return 0.5 * (*mid + *std::max_element(v.begin(), mid));
    };
    lw.MEDIAN = static_cast<float>(median(std::vector<double>(ws.begin(), ws.end())));
    lw.AT0 = lw.MEDIAN;
    lw.KNOWN = true;
    if (ws.size() < 3) return lw;
    // Started from the median of the slopes between every two (one fit of two lines, far
    // wider than a line, moves it little), the line through the widths in range; widths
    // never fall with angle.
    std::vector<double> slopes, at0;
    for (std::size_t i = 0; i < ws.size(); ++i)
        for (std::size_t j = i + 1; j < ws.size(); ++j)
            if (xs[j] != xs[i]) slopes.push_back((double(ws[j]) - double(ws[i])) / (double(xs[j]) - double(xs[i])));
    double slope = slopes.empty() ? 0.0 : std::max(0.0, median(slopes));
    for (std::size_t k = 0; k < ws.size(); ++k) at0.push_back(double(ws[k]) - slope * double(xs[k]));
    lw.SLOPE = static_cast<float>(slope);
    lw.AT0 = static_cast<float>(median(at0));
    float lowest = -std::numeric_limits<float>::infinity();
    for (int pass = 0; pass < 4; ++pass) {
        double n = 0.0, sx = 0.0, sw = 0.0, sxx = 0.0, sxw = 0.0;
        float low = std::numeric_limits<float>::infinity();
        for (std::size_t k = 0; k < ws.size(); ++k) {
            // two lines fitted as one make a wider fit, never a narrower one: the wide go first
            const float e = lw.EXPECTED(xs[k]);
            if (!(ws[k] <= 1.15f * e && ws[k] >= e / 1.5f)) continue;
            n += 1.0, sx += double(xs[k]), sw += double(ws[k]), sxx += double(xs[k]) * double(xs[k]);
            sxw += double(xs[k]) * double(ws[k]);
            low = std::min(low, xs[k]);
        }
        if (n < 3.0) {
            // a start that holds fewer than three widths and gives lines no width at all at
            // low angles rests on a chance pair of them (a fit of two lines as one among a
            // few widths made it steep enough to refuse every line): the widths are their
            // median, as with fewer than three
            if (pass == 0 && !(lw.AT0 > 0.0f)) lw.AT0 = lw.MEDIAN, lw.SLOPE = 0.0f;
            break;
        }
        const double det = n * sxx - sx * sx;
        slope = det > 1e-12 * n * sxx ? std::max(0.0, (n * sxw - sx * sw) / det) : 0.0;
        lw.SLOPE = static_cast<float>(slope);
        lw.AT0 = static_cast<float>((sw - slope * sx) / n);
        lowest = low;
    }
    lw.LOWEST = lowest;
    return lw;
}

// The width a stored peak is measured against as an outlier: the median of the stored
// widths; for the search's own peaks (with their windows) the width the stored peaks
// have at its angle, for lines grow wider with angle, more than double from the first to
// the last in some patterns.
auto USUAL_WIDTH(const std::vector<XRAY_FIT_WINDOW>& windows) {
    const float median = MEDIAN_WIDTH();
    LINE_WIDTHS trend;
    if (!windows.empty()) {
        std::vector<float> xs, ws;
        for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS; ++i) {
            xs.push_back(X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)]);
            ws.push_back(WIDTH(i));
        }
        trend = WIDTHS_THROUGH(xs, ws);
    }
    return [median, trend](int i) { return trend.KNOWN ? trend.EXPECTED(X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)]) : median; };
}

// 2-theta of the K-alpha-2 line whose K-alpha-1 lies at x; NaN when there is none.
float KALPHA2_OF(float x) {
    const float theta = RAD_PER_DEG * (x * 0.5f);
    const float d = PREFERENCES.WAVELENGTH1 / std::max(2.0f * std::sin(theta), 1.0e-6f);
    return std::asin(PREFERENCES.WAVELENGTH2 / (2.0f * d)) * (2.0f / RAD_PER_DEG);
}

// Where a line at x ends on the high side: its K-alpha-2 line in doublet mode, else x.
float HIGH_END(float x) {
    return PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA && std::isfinite(KALPHA2_OF(x)) ? KALPHA2_OF(x) : x;
}

// How deep inside its fit window peak i's centre lies: the distance to the nearer edge
// in the peak's widths. A fit whose window edge cut through the line's middle lies
// shallow, however well it converged. NaN without a window.
float DEPTH_IN_WINDOW(int i, const std::vector<XRAY_FIT_WINDOW>& windows) {
    if (i < 1 || static_cast<std::size_t>(i) > windows.size()) return std::nanf("");
    const XRAY_FIT_WINDOW& win = windows[SLOT(i)];
    const float x = X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)];
    return std::min(x - win.XMIN, win.XMAX - x) / WIDTH(i);
}

// Two stored peaks on one line: nearer than half the smaller full width (no two lines of
// one fit stand so near: CLEAR_PAIR). Two fits of one line from overlapping windows can
// put it a third of a width apart (diopside's 80.377 at 80.376 and at 80.447, beside lines
// each fit held differently); the one kept 0.07 off was indexed and moved b by 0.002 A.
bool ON_ONE_LINE(int i, int j) {
    const auto& s = X_RAY_PEAK_STORE;
    return std::fabs(s.PEAK_LOCS[SLOT(i)] - s.PEAK_LOCS[SLOT(j)]) < 0.5f * PEAK_FULL_WIDTH(std::min(WIDTH(i), WIDTH(j)));
}

// Whether a fit holds proof p: its group, or one of its proofs (groups and proofs are
// numbered from one count, so a group is a proof its members share).
bool HOLDS_PROOF(const XRAY_FIT_WINDOW& w, int p) {
    return p != 0 && (w.GROUP == p || std::find(w.PROOFS.begin(), w.PROOFS.end(), p) != w.PROOFS.end());
}

// Two peaks the search found as two lines: the parts of a run cut at a clear valley, the
// lines of one fit, or a pair proven two on its own (a shared proof).
bool PROVEN_PAIR(int i, int j, const std::vector<XRAY_FIT_WINDOW>& windows) {
    if (i < 1 || j < 1 || static_cast<std::size_t>(std::max(i, j)) > windows.size()) return false;
    const XRAY_FIT_WINDOW &a = windows[SLOT(i)], &b = windows[SLOT(j)];
    return HOLDS_PROOF(b, a.GROUP) || std::any_of(a.PROOFS.begin(), a.PROOFS.end(), [&](int p) { return HOLDS_PROOF(b, p); });
}

// Of two fits of one line, the one to remove: the intensities differ only by how each
// window cut the line, so the shallower one in its window goes; at equal depth, or
// without windows, the weaker.
int LOSER_ON_ONE_LINE(int i, int j, const std::vector<XRAY_FIT_WINDOW>& windows) {
    const auto& s = X_RAY_PEAK_STORE;
    const float di = DEPTH_IN_WINDOW(i, windows), dj = DEPTH_IN_WINDOW(j, windows);
    if (di > dj) return j;
    if (dj > di) return i;
    return s.PEAK_INTS[SLOT(i)] > s.PEAK_INTS[SLOT(j)] ? j : i;
}

// Removes one of two peaks on one line, wherever they stand in the store (a refit can
// land on a line stored long before); true when it removed one. Two such peaks are
// neighbours by position, whatever their store order.
bool REMOVE_ONE_DUPLICATE(std::vector<XRAY_FIT_WINDOW>& windows) {
    const auto& s = X_RAY_PEAK_STORE;
    std::vector<int> by_position;
    for (int i = 1; i <= s.NUM_PEAKS; ++i) by_position.push_back(i);
    std::stable_sort(by_position.begin(), by_position.end(),
                     [&](int a, int b) { return s.PEAK_LOCS[SLOT(a)] < s.PEAK_LOCS[SLOT(b)]; });
    for (std::size_t k = 1; k < by_position.size(); ++k) {
        const int i = std::min(by_position[k - 1], by_position[k]), j = std::max(by_position[k - 1], by_position[k]);
        if (ON_ONE_LINE(i, j)) {
            const int loser = LOSER_ON_ONE_LINE(i, j, windows), kept = loser == i ? j : i;
            // the fit that stays is the same line: what the other proved of it holds for it,
            // and only for it (the others of the two groups are proven nothing of each other)
            if (!windows.empty()) {
                const XRAY_FIT_WINDOW& from = windows[SLOT(loser)];
                XRAY_FIT_WINDOW& to = windows[SLOT(kept)];
                if (to.GROUP == 0) to.GROUP = from.GROUP;
                else if (from.GROUP != 0) to.PROOFS.push_back(from.GROUP);
                to.PROOFS.insert(to.PROOFS.end(), from.PROOFS.begin(), from.PROOFS.end());
            }
            REMOVE_PEAK(loser, windows);
            return true;
        }
    }
    return false;
}

// Whether the higher of two peaks at lower and higher lies at the K-alpha-2 position
// of the lower: nearer it than half the K-alpha separation.
bool KALPHA2_PARTNER(float lower, float higher) {
    const float k = KALPHA2_OF(lower);
    return std::fabs(higher - k) < 0.5f * std::fabs(k - lower);
}

// A stored peak's height above its background (its intensity, for the Lorentzian the
// area over the half width times pi).
float STORED_HEIGHT(int i) {
    const auto& s = X_RAY_PEAK_STORE;
    const float a = s.PEAK_INTS[SLOT(i)];
    return PREFERENCES.PEAK_SHAPE == PEAK_SHAPE_LORENTZ ? a * (2.0f / 3.1415927f) / WIDTH(i) : a;
}

// Whether stored peak upper is the K-alpha-2 line of stored peak lower: at its position
// and with the height a K-alpha-2 line has, less than KALPHA2_SHARE of the lower's. Its
// top is measured from the lower's background: a fit of the K-alpha-2 maximum alone
// often sinks its own background and makes up a greater intensity. A peak as strong as
// its partner, or stronger, is a line of its own.
bool KALPHA2_PEAK(int lower, int upper) {
    const auto& s = X_RAY_PEAK_STORE;
    const float top = STORED_HEIGHT(upper) + s.PEAK_BG[SLOT(upper)] - s.PEAK_BG[SLOT(lower)];
    return KALPHA2_PARTNER(s.PEAK_LOCS[SLOT(lower)], s.PEAK_LOCS[SLOT(upper)]) &&
           top < KALPHA2_SHARE * STORED_HEIGHT(lower);
}

// Of the close pair (i - 1, i), the peak to remove. Of a K-alpha-1 line and its
// K-alpha-2 peak the K-alpha-2 peak goes; otherwise the weaker.
int LOSER_OF_CLOSE_PAIR(int i, const std::vector<XRAY_FIT_WINDOW>& windows) {
    const auto& s = X_RAY_PEAK_STORE;
    const float x0 = s.PEAK_LOCS[SLOT(i - 1)], x1 = s.PEAK_LOCS[SLOT(i)];
    if (ON_ONE_LINE(i - 1, i)) return LOSER_ON_ONE_LINE(i - 1, i, windows);
    if (PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA) {
        if (x0 < x1 && KALPHA2_PEAK(i - 1, i)) return i;
        if (x1 < x0 && KALPHA2_PEAK(i, i - 1)) return i - 1;
    }
    return s.PEAK_INTS[SLOT(i - 1)] > s.PEAK_INTS[SLOT(i)] ? i : i - 1;
}

// One scan of the close-pair pass; true when it removed a peak. In doublet mode a peak
// is close to its predecessor's K-alpha-2 position only when it is that K-alpha-2 line
// (KALPHA2_PEAK): a line of its own a few widths beyond it stays. Two lines the search
// proved to be two (a valley between them, or one fit of both) stay.
bool REMOVE_ONE_CLOSE_PEAK(std::vector<XRAY_FIT_WINDOW>& windows) {
    const auto& s = X_RAY_PEAK_STORE;
    if (s.NUM_PEAKS < 2) return false;
    const float bound = 4.0f * std::fabs(s.PEAK_WID[1]);   // the second stored peak's width
    for (int i = 2; i <= s.NUM_PEAKS; ++i) {
        const float x0 = s.PEAK_LOCS[SLOT(i - 1)], x1 = s.PEAK_LOCS[SLOT(i)];
        if (PROVEN_PAIR(i - 1, i, windows) && !ON_ONE_LINE(i - 1, i)) continue;
        const bool kalpha2 = PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA && KALPHA2_PEAK(i - 1, i) &&
                             std::fabs(x1 - KALPHA2_OF(x0)) < bound;
        if (std::fabs(x1 - x0) < bound || kalpha2) {
            REMOVE_PEAK(LOSER_OF_CLOSE_PAIR(i, windows), windows);
            return true;
        }
    }
    return false;
}

// ---- The background under the lines ------------------------------------------------------

// Noise of the points from their successive differences: the median |y(k+1) - y(k)| over
// blocks of about two half-windows, divided by 0.954 (its value for normal noise of unit
// spread); the lines' flanks are a minority in a block and leave the median alone.
std::vector<double> NOISE_BY_BLOCKS(const float* x, const float* y, int n, double half) {
    std::vector<double> noise(static_cast<std::size_t>(n), 0.0);
    int first = 0;
    while (first < n) {
        int last = first;
        while (last + 1 < n && double(x[last + 1]) - double(x[first]) <= 2.0 * half) ++last;
        last = std::max(last, std::min(n - 1, first + 8));
        std::vector<double> d;
        for (int k = first; k < last; ++k) d.push_back(std::fabs(double(y[k + 1]) - double(y[k])));
        double sigma = 0.0;
        if (!d.empty()) {
            std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2), d.end());
            sigma = d[d.size() / 2] / 0.954;
        }
        for (int k = first; k <= last; ++k) noise[static_cast<std::size_t>(k)] = sigma;
        first = last + 1;
    }
    return noise;
}

// The weighted least-squares parabola through the points lo..hi in use (tricube weights
// over half on either side of point i), its value at point i; false where the points in
// use hold no parabola or lie on one side only (which a parabola would leave far behind).
bool QUADRATIC_AT(const float* x, const float* y, const std::vector<char>& use, int lo, int hi, int i, double half,
                  double& value) {
    const double xi = static_cast<double>(x[i]);
    double m[3][4] = {};
    double left = 0.0, right = 0.0;
    for (int k = lo; k <= hi; ++k) {
        if (!use[static_cast<std::size_t>(k)]) continue;
        const double d = (double(x[k]) - xi) / half;
        const double a = 1.0 - std::fabs(d * d * d);
        const double w = a * a * a;
        (d < 0.0 ? left : right) += w;
        const double p[3] = {1.0, d, d * d};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r][c] += w * p[r] * p[c];
            m[r][3] += w * p[r] * double(y[k]);
        }
    }
    if (left + right < 3.0 || std::min(left, right) < 0.5) return false;
    for (int c = 0; c < 3; ++c) {   // elimination with partial pivoting
        int piv = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[piv][c])) piv = r;
        if (!(std::fabs(m[piv][c]) > 1e-9)) return false;
        for (int q = 0; q < 4; ++q) std::swap(m[c][q], m[piv][q]);
        for (int r = c + 1; r < 3; ++r) {
            const double f = m[r][c] / m[c][c];
            for (int q = c; q < 4; ++q) m[r][q] -= f * m[c][q];
        }
    }
    double v[3];
    for (int r = 2; r >= 0; --r) {
        double t = m[r][3];
        for (int q = r + 1; q < 3; ++q) t -= m[r][q] * v[q];
        v[r] = t / m[r][r];
    }
    value = v[0];
    return true;
}

// The local parabolas of QUADRATIC_AT as one curve s: the curve is smooth over a
// half-window, so they are fitted at about sixteen points of each half-window (and at
// the last point), straight lines between. Where no parabola holds, s keeps its value.
void LOCAL_QUADRATIC(const float* x, const float* y, const std::vector<char>& use, int n, double half,
                     std::vector<double>& s) {
    int stride = 1;
    while (stride < n && 16.0 * (double(x[stride]) - double(x[0])) < half) ++stride;
    int lo = 0, hi = 0, before = -1;
    for (int i = 0;; i = std::min(i + stride, n - 1)) {
        while (double(x[lo]) < double(x[i]) - half) ++lo;
        while (hi + 1 < n && double(x[hi + 1]) <= double(x[i]) + half) ++hi;
        double v = 0.0;
        if (QUADRATIC_AT(x, y, use, lo, hi, i, half, v)) s[static_cast<std::size_t>(i)] = v;
        if (before >= 0) {
            const double s0 = s[static_cast<std::size_t>(before)], s1 = s[static_cast<std::size_t>(i)];
            for (int k = before + 1; k < i; ++k)
                s[static_cast<std::size_t>(k)] = s0 + (s1 - s0) * (double(x[k]) - double(x[before])) /
                                                          (double(x[i]) - double(x[before]));
        }
        before = i;
        if (i == n - 1) break;
    }
}

// The full width at half maximum of the pattern's lines, measured above a background
// b: the median over the ten highest maxima above it (at least twenty points apart) of
// the width where they fall to half their height. 0 when there is no maximum.
float TYPICAL_LINE_WIDTH(const float* x, const float* y, const std::vector<float>& b, int n) {
    const auto Z = [&](int k) { return y[k] - b[static_cast<std::size_t>(k)]; };
    std::vector<int> tops;
    for (int k = 1; k + 1 < n; ++k)
        if (Z(k) > Z(k - 1) && Z(k) >= Z(k + 1) && Z(k) > 0.0f) tops.push_back(k);
    std::sort(tops.begin(), tops.end(), [&](int a, int c) { return Z(a) > Z(c); });
    std::vector<float> widths;
    std::vector<int> chosen;
    for (int k : tops) {
        if (chosen.size() == 10) break;
        if (std::any_of(chosen.begin(), chosen.end(), [&](int c) { return std::abs(c - k) < 20; })) continue;
        chosen.push_back(k);
        int left = k, right = k;
        while (left > 0 && Z(left) > 0.5f * Z(k)) --left;
        while (right + 1 < n && Z(right) > 0.5f * Z(k)) ++right;
        widths.push_back(x[right] - x[left]);
    }
    if (widths.empty()) return 0.0f;
    std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
    return widths[widths.size() / 2];
}

// The background under the lines of the primary spectrum's n points: first over a window
// of a fortieth of the pattern, which finds the lines' width above it (line_width), then
// over eight line widths (at least twenty point spacings, at most that fortieth).
std::vector<float> BACKGROUND_UNDER_LINES(const float* x, const float* y, int n, float& line_width) {
    std::vector<float> b;
    line_width = 0.0f;
    if (n < 2) return std::vector<float>(y, y + std::max(n, 0));
    const float spacing = (x[n - 1] - x[0]) / static_cast<float>(n - 1);
    const float widest = std::max(20.0f * spacing, (x[n - 1] - x[0]) / 40.0f);
    ESTIMATE_XRAY_BACKGROUND(x, y, n, widest, b);
    line_width = std::clamp(TYPICAL_LINE_WIDTH(x, y, b, n), 2.0f * spacing, widest / 4.0f);
    ESTIMATE_XRAY_BACKGROUND(x, y, n, std::clamp(8.0f * line_width, 20.0f * spacing, widest), b);
    return b;
}

// ---- The search -------------------------------------------------------------------------

// A run of points above the search threshold (indices from 1) and its highest point.
struct RUN {
    int FIRST, LAST, TOP;
    bool RAISED = false;   // a stretch of a run on a raised background
    bool CLEAR_TOP = false;   // a run of three points whose top is clear (CLEAR_TOP)
    // A candidate takes four points above the threshold; a stretch on a raised background
    // three (it gives a line only on its own evidence, and a line three point spacings wide
    // stands half the threshold's margin above its background over its top three alone),
    // and so does a run with a clear top.
    int FEWEST() const { return RAISED || CLEAR_TOP ? 3 : 4; }
};

// The levels one search measures against: the threshold T, its height above the
// spectrum's mean, the background under the lines at every point (from 0), the points'
// height above it, and the lines' typical full width at half maximum.
struct LEVELS {
    float T = 0.0f, MARGIN = 0.0f, LINE_WIDTH = 0.0f;
    float LOW_MARGIN = 0.0f;   // the margin a line on low ground stands above its background
    std::vector<float> BACKGROUND, NET;
};

const std::vector<float>& PRIMARY_X() { return SPECDATA.X[SLOT(PRIMARY_SPEC)]; }
const std::vector<float>& PRIMARY_Y() { return SPECDATA.Y[SLOT(PRIMARY_SPEC)]; }

// The background under the lines at x (the nearest point's).
float BACKGROUND_AT(const LEVELS& lv, float x) {
    const auto& xs = PRIMARY_X();
    const std::size_t n = std::min(lv.BACKGROUND.size(), xs.size());
    if (n == 0) return 0.0f;
    const std::size_t k = static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n), x) - xs.begin());
    return lv.BACKGROUND[std::min(k, n - 1)];
}

// The middle one of the three points nearest x, of the first n points (from 0).
int CENTRE_POINT(float x, int n) {
    const auto& xs = PRIMARY_X();
    return std::clamp(static_cast<int>(std::lower_bound(xs.begin(), xs.begin() + n, x) - xs.begin()), 1, std::max(n - 2, 1));
}

// The mean of value(j) over the three points nearest x, of the first n > 0 points (from 0).
template <typename VALUE>
float MEAN_AT_CENTRE(float x, int n, VALUE value) {
    const int k = CENTRE_POINT(x, n);
    float sum = 0.0f;
    int count = 0;
    for (int j = std::max(k - 1, 0); j <= std::min(k + 1, n - 1); ++j, ++count) sum += value(static_cast<std::size_t>(j));
    return sum / static_cast<float>(count);
}

// How far the points at x (the mean of the nearest three) stand above the background
// under the lines: a line's fit that does not stand there made up its line from the
// background's own curve, or from a neighbour's flank.
float DATA_ABOVE_BACKGROUND(const LEVELS& lv, float x) {
    const auto& ys = PRIMARY_Y();
    const int n = static_cast<int>(std::min({PRIMARY_X().size(), ys.size(), lv.BACKGROUND.size()}));
    if (n == 0) return 0.0f;
    return MEAN_AT_CENTRE(x, n, [&](std::size_t j) { return ys[j] - lv.BACKGROUND[j]; });
}

// The position of the K-alpha-1 line whose K-alpha-2 line lies at x.
float KALPHA1_OF(float x) { return x - (KALPHA2_OF(x) - x); }

// In doublet mode, whether a line fitted at x to the given height and full width is the
// K-alpha-2 line of a line its fit left out: the points at that line's K-alpha-1 position
// (within half the width) stand above the background more than 1/KALPHA2_SHARE times as
// high (a K-alpha-2 line has half its line's height; a line of its own on it stands higher).
// echo is the height among those points of a kept line's K-alpha-2 line, which is no line
// with a K-alpha-2 line of its own.
bool KALPHA2_LINE(const LEVELS& lv, float x, float height, float width, float echo = 0.0f) {
    if (PREFERENCES.DOUBLET_MODE != DOUBLET_KALPHA) return false;
    const float below = KALPHA1_OF(x);
    if (!std::isfinite(below)) return false;
    float there = DATA_ABOVE_BACKGROUND(lv, below);   // the highest within half a width
    for (float dx : {-0.5f, -0.25f, 0.25f, 0.5f}) there = std::max(there, DATA_ABOVE_BACKGROUND(lv, below + dx * width));
    there -= echo;
    return KALPHA2_SHARE * there > height;
}

// Point k's height above the background under the lines.
float ABOVE_BACKGROUND(const LEVELS& lv, int k) { return PRIMARY_Y()[SLOT(k)] - lv.BACKGROUND[SLOT(k)]; }

// Half-width of the window fitted around point ipk, from the second point on each side
// below its level: twice the left and 4/3 of the right distance, the smaller one; w keeps
// its value where a side finds no such point.
template <class LEVEL>
void WINDOW_HALF_WIDTH(int ipk, float& w, LEVEL level) {
    const std::size_t p = SLOT(PRIMARY_SPEC);
    if (PRIMARY_SPEC < 1 || p >= SPECDATA.X.size() || p >= SPECDATA.Y.size() || p >= SPECDATA.NUMDATA.size())
        return;
    const int n = std::min({SPECDATA.NUMDATA[p], static_cast<int>(SPECDATA.X[p].size()),
                            static_cast<int>(SPECDATA.Y[p].size())});
    if (ipk < 1 || ipk > n) return;
    const auto& x = SPECDATA.X[p];
    const auto& y = SPECDATA.Y[p];
    for (int k = ipk, seen = 0; k >= 1; --k) {
        if (y[SLOT(k)] < level(k) && ++seen == 2) {
            w = std::fabs(2.0f * (x[SLOT(ipk)] - x[SLOT(k)]));
            break;
        }
    }
    for (int k = ipk, seen = 0; k <= n; ++k) {
        if (y[SLOT(k)] < level(k) && ++seen == 2) {
            w = std::min(w, std::fabs(1.3333334f * (x[SLOT(ipk)] - x[SLOT(k)])));
            break;
        }
    }
}

// The level a window's edge lies below at point k: 0.4 T, or where the background under
// the lines stands that high (a slope, a hump, a rise), a quarter of the threshold's
// height above the background (at least a quarter of its margin): measured from the
// spectrum's zero, such an edge lies wherever the background happens to fall off.
float EDGE_LEVEL(const LEVELS& lv, int k) {
    const float b = lv.BACKGROUND[SLOT(k)];
    return std::max(0.4f * lv.T, b + 0.25f * std::max(lv.T - b, lv.MARGIN));
}

struct CANDIDATE_FIT {
    PEAK_RECORD REC{0.0f, 0.0f, 0.0f, 0.0f};
    bool OK = false;
    bool CONVERGED = false;   // also when its position ended outside the window
    bool NET = false;         // fitted to the points' height above the background under the lines
    XRAY_FIT_WINDOW WINDOW;
    // A fit is stored when it succeeded with an intensity and a width (NaN counts as one).
    // A negative intensity is the fit of a dip between lines, never a line.
    bool STORABLE() const { return OK && !(REC[0] <= 0.0f) && REC[1] != 0.0f; }
};

// The silent single-peak fit of the primary spectrum's points inside the window, which
// the main view's x window carries to the fit.
CANDIDATE_FIT FIT_IN(const XRAY_FIT_WINDOW& window) {
    CANDIDATE_FIT fit;
    fit.WINDOW = window;
    MAIN_RGN_WINDOW.XMIN = window.XMIN;
    MAIN_RGN_WINDOW.XMAX = window.XMAX;
    int first = 1, last = 1;
    INT_BOUNDS_INFOCUS(first, last);
    GET_PEAK_INFO(fit.REC, fit.OK, first, last, fit.CONVERGED);
    return fit;
}

// The values a fit was made to: the primary spectrum's, or their height above the
// background under the lines.
const std::vector<float>& VALUES(const CANDIDATE_FIT& fit, const LEVELS& lv) { return fit.NET ? lv.NET : PRIMARY_Y(); }

// The single-peak fit of the points' height above the background under the lines inside
// the window, for a line on a raised background, whose curve the fit's constant
// background cannot follow. Started as the spectrum's own fit: at the highest point, with
// the lowest as background and the width where the left flank falls below 0.55 of the
// height; ok when it converged inside the window.
CANDIDATE_FIT FIT_NET_IN(const XRAY_FIT_WINDOW& window, const LEVELS& lv) {
    CANDIDATE_FIT fit;
    fit.WINDOW = window;
    fit.NET = true;
    int first = 1, last = 0;
    INT_BOUNDS_IN_WINDOW(window.XMIN, window.XMAX, PRIMARY_SPEC, first, last);
    if (last - first + 1 <= 10) return fit;
    const std::span<const float> xs(PRIMARY_X().data() + SLOT(first), static_cast<std::size_t>(last - first + 1));
    const std::span<const float> ys(lv.NET.data() + SLOT(first), xs.size());
    const std::size_t top = static_cast<std::size_t>(std::max_element(ys.begin(), ys.end()) - ys.begin());
    const float bottom = *std::min_element(ys.begin(), ys.end());
    PEAK_RECORD& p = fit.REC;
    p = {ys[top] - bottom, (xs.back() - xs.front()) / 5.0f, xs[top], bottom};
    for (std::size_t j = top + 1; j-- > 0;)
        if (ys[j] - bottom < 0.55f * p[0]) {
            p[1] = 2.0f * ((ys[j] - bottom) / (0.55f * p[0])) * (xs[top] - xs[j]);
            break;
        }
    if (!(p[1] > 0.000001f)) p[1] = 0.000001f;
    fit.CONVERGED = FIT_QUIETLY(xs, ys, p, 4, COMMON_PEAK_FIT_FUNCS);
    fit.OK = fit.CONVERGED && xs.front() <= p[2] && p[2] <= xs.back();
    return fit;
}

// Whether a fitted position lies off the run it was started from (by more than one point
// spacing) and on another line than this run's own. In doublet mode a run that is a
// K-alpha-2 maximum rightly gives the position of its K-alpha-1 line, below the run:
// that is not sliding off.
bool SLID_OFF(const RUN& run, float pos, int n) {
    const auto& x = PRIMARY_X();
    const float lo = x[SLOT(std::max(run.FIRST - 1, 1))], hi = x[SLOT(std::min(run.LAST + 1, n))];
    if (!std::isfinite(pos) || (lo <= pos && pos <= hi)) return false;
    if (PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA && pos < lo) {
        const float k = KALPHA2_OF(pos);
        if (lo <= k && k <= hi) return false;
    }
    return true;
}

// The window with its edge on the side of pos moved in to the lowest point between the
// run's top and pos (or the window's edge, when pos lies beyond it): the neighbour's
// maximum is left outside.
XRAY_FIT_WINDOW PULLED_IN(XRAY_FIT_WINDOW window, const RUN& run, float pos, int n, const std::vector<float>& y) {
    const auto& x = PRIMARY_X();
    const int step = pos > x[SLOT(run.TOP)] ? 1 : -1;
    const float stop = step > 0 ? std::min(pos, window.XMAX) : std::max(pos, window.XMIN);
    int low = run.TOP;
    for (int k = run.TOP + step; k >= 1 && k <= n && (step > 0 ? x[SLOT(k)] < stop : x[SLOT(k)] > stop);
         k += step)
        if (y[SLOT(k)] < y[SLOT(low)]) low = k;
    if (step > 0)
        window.XMAX = std::min(window.XMAX, x[SLOT(low)]);
    else
        window.XMIN = std::max(window.XMIN, x[SLOT(low)]);
    return window;
}

// Whether some point of the run stands more than margin above the background under the
// lines.
bool REACHES(const RUN& run, float margin, const LEVELS& lv) {
    for (int k = run.FIRST; k <= run.LAST; ++k)
        if (ABOVE_BACKGROUND(lv, k) > margin) return true;
    return false;
}

// Where the background under the lines rises above the threshold inside a run (an
// amorphous hump, a steep low-angle rise) the run holds every line on it and the points
// between them: the runs of those lines are its stretches that stand half the
// threshold's margin above the background and somewhere the whole margin. Elsewhere the
// run stays whole. A narrow line spans three or four points at coarse steps, and its
// second point drawn below half the margin by the noise left two, too few for a run
// (halite's 31.70 of 400 counts, six times the noise on a hump of 4200, was lost): a
// stretch goes on over its second point where the third stands above again.
std::vector<RUN> STRETCHES_ABOVE_BACKGROUND(const RUN& run, const LEVELS& lv) {
    bool raised = false;
    for (int k = run.FIRST; k <= run.LAST && !raised; ++k) raised = lv.BACKGROUND[SLOT(k)] >= lv.T;
    if (!raised) return {run};
    std::vector<RUN> stretches;
    for (int k = run.FIRST; k <= run.LAST;) {
        if (!(ABOVE_BACKGROUND(lv, k) > 0.5f * lv.MARGIN)) {
            ++k;
            continue;
        }
        RUN r{k, k, k, true};
        const auto up = [&](int j) { return j <= run.LAST && ABOVE_BACKGROUND(lv, j) > 0.5f * lv.MARGIN; };
        while (up(k) || (k == r.FIRST + 1 && up(k + 1))) {
            if (PRIMARY_Y()[SLOT(k)] > PRIMARY_Y()[SLOT(r.TOP)]) r.TOP = k;
            r.LAST = k++;
        }
        if (REACHES(r, lv.MARGIN, lv)) stretches.push_back(r);
    }
    return stretches;
}

// The run cut where it falls into a clear valley between two lines: measured from the
// background under the lines, below half the lower of the maxima on either side. Two
// lines a few widths apart otherwise share one run, and the weaker one never gets a fit
// of its own. In doublet mode a maximum at the K-alpha-2 position of the line before it,
// and of the height a K-alpha-2 line has there, is that line's, however deep the valley.
std::vector<RUN> SPLIT_AT_VALLEYS(const RUN& run, const LEVELS& lv) {
    const auto& x = PRIMARY_X();
    const auto Z = [&](int k) { return ABOVE_BACKGROUND(lv, k); };
    std::vector<RUN> parts;
    int first = run.FIRST, top = run.FIRST, low = run.FIRST;
    for (int k = run.FIRST + 1; k <= run.LAST; ++k) {
        if (Z(k) > Z(top)) {
            top = low = k;
            continue;
        }
        if (Z(k) < Z(low)) low = k;
        if (!(Z(low) < 0.5f * Z(top) && Z(low) < 0.5f * Z(k))) continue;
        int next = k;   // the maximum the rise leads to
        while (next < run.LAST && Z(next + 1) >= Z(next)) ++next;
        if (PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA && KALPHA2_PARTNER(x[SLOT(top)], x[SLOT(next)]) &&
            Z(next) < KALPHA2_SHARE * Z(top)) {
            low = next;   // the line's K-alpha-2 maximum: the line goes on
            k = next;
            continue;
        }
        parts.push_back({first, low, top, run.RAISED, run.CLEAR_TOP});
        first = low + 1;
        top = next;
        low = next;
        k = next;
    }
    parts.push_back({first, run.LAST, top, run.RAISED, run.CLEAR_TOP});
    for (RUN& r : parts) {   // each part's highest point
        r.TOP = r.FIRST;
        for (int k = r.FIRST + 1; k <= r.LAST; ++k)
            if (PRIMARY_Y()[SLOT(k)] > PRIMARY_Y()[SLOT(r.TOP)]) r.TOP = k;
    }
    return parts;
}

// A line the search keeps, before it is stored.
struct KEPT_LINE {
    PEAK_RECORD REC{};
    bool NET = false;   // fitted to the points' height above the background under the lines
    XRAY_FIT_WINDOW WINDOW;
};

// ---- Evidence of a fitted line ----------------------------------------------------------

// A fitted line is a line on its own evidence when it stands this many times the noise
// of its window above its background.
constexpr float EVIDENCE = 5.0f;
// Whether a fit's background is not sunk below the pattern's: no lower than zero, or for a
// fit to the points' height above the background under the lines, whose background lies
// about zero either way, no lower than EVIDENCE times the points' noise below it.
bool FLOOR_HOLDS(float background, bool net, float noise) { return background >= (net ? -EVIDENCE * noise : 0.0f); }
// Two lines explain a window better than one when the sum of squares they leave falls
// by at least this many times the noise's share per parameter (an F ratio); where the one
// line's fit is so wide that the weeding removes it, and the window would give no line,
// by TWO_LINES_BETTER_THAN_TOO_WIDE, and by TWO_LINES_APART_BETTER_THAN_TOO_WIDE where the
// two stand a full width of their own apart. (Held to ten, two lines of 765 and 596 counts
// 1.35 widths apart on a hump of 6400 counts, placed within 0.006 degrees by their fit of
// two, fell just short, and both were lost with the one fit; closer two held to six made
// up a line between a strong line and its K-alpha-2 line.)
constexpr float TWO_LINES_BETTER = 30.0f;
constexpr float TWO_LINES_BETTER_THAN_TOO_WIDE = 10.0f;
constexpr float TWO_LINES_APART_BETTER_THAN_TOO_WIDE = 6.0f;

// How a fit explains the points of a window: the sum of squared differences, the noise
// of the points about it (from successive differences of what it leaves, which the
// lines' shape mostly cancels), and the point of the largest difference left (more than
// inset inside the window).
struct FIT_QUALITY {
    float CHI = std::numeric_limits<float>::quiet_NaN();
    float NOISE = std::numeric_limits<float>::quiet_NaN();
    int POINTS = 0;
    int WORST = 0;   // index of the largest positive difference (from 1); 0 for none
};

// The points' noise from the steps between successive differences a fit leaves (their
// median; the steps reorder).
float NOISE_OF_STEPS(std::vector<float>& steps) {
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    return steps[steps.size() / 2] / 0.954f;
}

FIT_QUALITY QUALITY_OF(std::span<const float> parms, FIT_MODEL model, const XRAY_FIT_WINDOW& window,
                       const std::vector<float>& y, float inset = 0.0f) {
    FIT_QUALITY q;
    int first = 1, last = 0;
    INT_BOUNDS_IN_WINDOW(window.XMIN, window.XMAX, PRIMARY_SPEC, first, last);
    if (last - first < 4) return q;
    const auto& x = PRIMARY_X();
    std::vector<float> left, steps, dyda(parms.size());   // a fit of lines beside neighbours has more than 8
    const int na = static_cast<int>(parms.size());
    for (int k = first; k <= last; ++k) {
        float m = 0.0f;
        model(m, dyda, x[SLOT(k)], parms, na);
        left.push_back(y[SLOT(k)] - m);
    }
    float chi = 0.0f, worst = 0.0f;
    for (std::size_t k = 0; k < left.size(); ++k) {
        chi += left[k] * left[k];
        // the largest difference over three points, so that one noisy point is no line
        const float around = (left[k] + left[k > 0 ? k - 1 : k] + left[k + 1 < left.size() ? k + 1 : k]) / 3.0f;
        const float xk = x[SLOT(first) + k];
        if (around > worst && xk > window.XMIN + inset && xk < window.XMAX - inset)
            worst = around, q.WORST = first + static_cast<int>(k);
        if (k > 0) steps.push_back(std::fabs(left[k] - left[k - 1]));
    }
    q.NOISE = NOISE_OF_STEPS(steps);
    q.CHI = chi;
    q.POINTS = last - first + 1;
    return q;
}

// The height of a one-line fit above its background at its centre.
float HEIGHT_OF(const PEAK_RECORD& rec) {
    float y = 0.0f, dyda[4] = {};
    COMMON_PEAK_FIT_FUNCS(y, dyda, rec[2], rec, 4);
    return y - rec[3];
}

// One fit of lines of one width (of the model's profile) in the window from the start
// values p (amplitude 1, width, location 1, background, then amplitude and location of
// each further line); false when it fails.
bool FIT_LINES(const XRAY_FIT_WINDOW& window, std::span<float> p, const std::vector<float>& y,
               FIT_MODEL model = PEAKS_FIT_FUNCS) {
    int first = 1, last = 0;
    INT_BOUNDS_IN_WINDOW(window.XMIN, window.XMAX, PRIMARY_SPEC, first, last);
    if (last - first < 2 * static_cast<int>(p.size()) - 1) return false;
    const std::span<const float> xs(PRIMARY_X().data() + SLOT(first), static_cast<std::size_t>(last - first + 1));
    const std::span<const float> ys(y.data() + SLOT(first), xs.size());
    return FIT_QUIETLY(xs, ys, p, static_cast<int>(p.size()), model);
}

// Whether every line of a fit of lines of one width (amplitude 1, width, location 1,
// background, then amplitude and location of each further line) stands above the background.
template <std::size_t N>
bool EVERY_LINE_ABOVE(const float (&p)[N]) {
    if (!(p[0] > 0.0f)) return false;
    for (std::size_t k = 4; k < N; k += 2)
        if (!(p[k] > 0.0f)) return false;
    return true;
}

// Of fits of lines of one width in the window from each of the starts, the one that leaves
// the least sum of squares (with lines_only, of those whose every line stands above their
// background): its parameters in best and its quality in q; false when none converged to a
// finite one.
template <std::size_t N>
bool BEST_FIT(const std::vector<std::array<float, N>>& starts, const XRAY_FIT_WINDOW& window,
              const std::vector<float>& ys, float (&best)[N], FIT_QUALITY& q, bool lines_only = false) {
    float least = std::numeric_limits<float>::infinity();
    for (const auto& start : starts) {
        float p[N];
        std::copy(start.begin(), start.end(), p);
        if (!FIT_LINES(window, p, ys)) continue;
        if (lines_only && !EVERY_LINE_ABOVE(p)) continue;
        const FIT_QUALITY fit = QUALITY_OF(std::span<const float>(p, N), PEAKS_FIT_FUNCS, window, ys);
        if (fit.CHI < least) {
            least = fit.CHI;
            std::copy(p, p + N, best);
            q = fit;
        }
    }
    return std::isfinite(least);
}

// The misfit per point of a fit with that many parameters, though no more than four times
// the points' noise: the flanks of lines beyond the window's edges, which no fit in it
// holds, must not hide a line more.
float MISFIT_PER_POINT(const FIT_QUALITY& q, int parameters) {
    return std::min(q.CHI / static_cast<float>(std::max(q.POINTS - parameters, 1)), 16.0f * q.NOISE * q.NOISE);
}

// Whether a fit with `extra` parameters more (quality `more`) explains its window better
// than one with fewer (quality `fewer`) by `margin`: the misfit it saves per parameter more,
// in units of the misfit per point.
bool EXPLAINS_BETTER(const FIT_QUALITY& fewer, const FIT_QUALITY& more, int extra, float misfit, float margin) {
    return (fewer.CHI - more.CHI) / static_cast<float>(extra) / misfit >= margin;
}

// Whether the window's edge cuts lines from lo to hi of the given full width (one lies
// within three quarters of a width of it); the window then reaches two and a half widths
// beyond them, for a fit that holds them whole.
bool WIDENED_FOR_CUT_LINES(XRAY_FIT_WINDOW& window, float lo, float hi, float full) {
    const float edge = 0.75f * full;
    if (!(lo < window.XMIN + edge || hi > window.XMAX - edge)) return false;
    window.XMIN = std::max(std::min(window.XMIN, lo - 2.5f * full), MAIN_VIEW_STATE.DATA_XMIN);
    window.XMAX = std::min(std::max(window.XMAX, hi + 2.5f * full), MAIN_VIEW_STATE.DATA_XMAX);
    return true;
}

// The mean of point k (from 1) and the points either side of it: a maximum or a valley
// over three points, so that one noisy point is none.
float MEAN_OF_THREE(const std::vector<float>& ys, int k) { return (ys[SLOT(k - 1)] + ys[SLOT(k)] + ys[SLOT(k + 1)]) / 3.0f; }

// The highest point beyond the valley that the points, followed from `from` toward `to`,
// rise from by more than rise (means over three points): a neighbour's top. 0 where they
// never rise so.
int NEIGHBOUR_TOWARD(float from, float to, const std::vector<float>& ys, float rise) {
    int first = 1, last = 0;
    INT_BOUNDS_IN_WINDOW(std::min(from, to), std::max(from, to), PRIMARY_SPEC, first, last);
    if (last - first < 3) return 0;
    const auto around = [&](int k) { return MEAN_OF_THREE(ys, k); };
    const int step = to < from ? -1 : 1, end = step < 0 ? first + 1 : last - 1;
    int low = step < 0 ? last - 1 : first + 1;
    for (int k = low; step < 0 ? k >= end : k <= end; k += step) {
        if (around(k) < around(low)) {
            low = k;
        } else if (around(k) > around(low) + rise) {
            int top = k;
            for (int j = k; step < 0 ? j >= first : j <= last; j += step)
                if (ys[SLOT(j)] > ys[SLOT(top)]) top = j;
            return top;
        }
    }
    return 0;
}

// A fit of two lines (width cut_fit[1]) in a window cut beside one of them, fitted again
// in the window widened to hold them whole, can take in a strong neighbour beyond a
// valley that two lines cannot hold: they shrink to a fraction of a line's width on a
// background raised far above the points' floor, and a line is kept off its place (78.91
// beside 79.04, 0.3 above a line of 18500 counts, 0.03 off). Where the fit in the cut
// window has a line's width and the fit again (best, quality q) came out well narrower,
// each neighbour beyond a valley of the widened part, a width and a half or more from both
// lines, is fitted with them as a line of its own (closer, a line by the cut edge may be
// that neighbour's flank, which the profile's tails do not reach: the widening tests it).
// That fit replaces best and q where it leaves both lines within a quarter of a width of
// where the cut window had them and each neighbour apart from them.
void FIT_AGAIN_BESIDE_NEIGHBOURS(const XRAY_FIT_WINDOW& cut, const float (&cut_fit)[6], float rise,
                                 const XRAY_FIT_WINDOW& widened, const LINE_WIDTHS& widths,
                                 const std::vector<float>& ys, float (&best)[6], FIT_QUALITY& q) {
    const float middle = 0.5f * (cut_fit[2] + cut_fit[5]), full = PEAK_FULL_WIDTH(cut_fit[1]);
    if (!(std::fabs(best[1]) < 0.8f * std::fabs(cut_fit[1])) || !widths.HOLDS(cut_fit[1], middle) ||
        widths.TOO_WIDE(cut_fit[1], middle))
        return;
    std::vector<float> p(cut_fit, cut_fit + 6);
    for (const auto& [from, to] : {std::pair{cut.XMIN, widened.XMIN}, std::pair{cut.XMAX, widened.XMAX}}) {
        if (from == to) continue;
        const int k = NEIGHBOUR_TOWARD(from, to, ys, rise);
        if (k == 0) continue;
        const float top = PRIMARY_X()[SLOT(k)];
        if (std::fabs(top - cut_fit[2]) < 1.5f * full || std::fabs(top - cut_fit[5]) < 1.5f * full) continue;
        p.push_back(ys[SLOT(k)] - cut_fit[3]);
        p.push_back(top);
    }
    if (p.size() == 6 || !FIT_LINES(widened, p, ys)) return;
    for (std::size_t k = 6; k < p.size(); k += 2)
        if (!(p[k] > 0.0f) || std::fabs(p[k + 1] - p[2]) < 0.5f * full || std::fabs(p[k + 1] - p[5]) < 0.5f * full) return;
    if (!(std::fabs(p[2] - cut_fit[2]) < 0.25f * full) || !(std::fabs(p[5] - cut_fit[5]) < 0.25f * full)) return;
    std::copy(p.begin(), p.begin() + 6, best);
    q = QUALITY_OF(std::span<const float>(p), PEAKS_FIT_FUNCS, widened, ys);
}

// The maxima of the points in a window, each over three points and one point in from
// either end, highest first, and the window's lowest point.
struct MAXIMA {
    struct TOP {
        float X, AROUND;   // where, and the mean of its three points
    };
    std::vector<TOP> TOPS;
    float FLOOR = std::numeric_limits<float>::infinity();
};
MAXIMA MAXIMA_IN(const XRAY_FIT_WINDOW& window, const std::vector<float>& ys) {
    MAXIMA m;
    int first = 1, last = 0;
    INT_BOUNDS_IN_WINDOW(window.XMIN, window.XMAX, PRIMARY_SPEC, first, last);
    const auto around = [&](int k) { return MEAN_OF_THREE(ys, k); };
    for (int k = first; k <= last; ++k) m.FLOOR = std::min(m.FLOOR, ys[SLOT(k)]);
    for (int k = first + 2; k + 2 <= last; ++k)
        if (around(k) > around(k - 1) && around(k) >= around(k + 1)) m.TOPS.push_back({PRIMARY_X()[SLOT(k)], around(k)});
    std::sort(m.TOPS.begin(), m.TOPS.end(), [](const MAXIMA::TOP& a, const MAXIMA::TOP& b) { return a.AROUND > b.AROUND; });
    return m;
}

// In doublet mode, whether x lies within half of the K-alpha-2 position of a line at one of
// the given locations.
bool ON_A_KALPHA2_LINE(float x, std::initializer_list<float> lines, float half) {
    return PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA &&
           std::any_of(lines.begin(), lines.end(), [&](float at) { return std::fabs(x - KALPHA2_OF(at)) < half; });
}

// Whether x lies at the K-alpha-1 position of line r (within half its width).
bool AT_PARTNER(const PEAK_RECORD& r, float x) { return std::fabs(x - KALPHA1_OF(r[2])) < 0.5f * PEAK_FULL_WIDTH(r[1]); }

bool AT_A_PARTNER(const PEAK_RECORD& r, const std::vector<PEAK_RECORD>& others) {
    return std::any_of(others.begin(), others.end(), [&](const PEAK_RECORD& o) { return AT_PARTNER(r, o[2]); });
}

// Of the lines of one fit, whether line r is the K-alpha-2 line of a line kept already.
// (A line's K-alpha-1 partner well inside the window, or another line of the fit, is in
// the fit with its K-alpha-2 line; one outside it is not, nor one within a width of an
// edge, which cuts it: the fit holds only part of it, and its K-alpha-2 line can make up
// a line of the fit. Nor is a line the search kept from a fit of its own: a line of the
// fit on its K-alpha-2 line is that K-alpha-2 line, and the others, fitted beside it, are
// taken alone.)
bool ECHO(const PEAK_RECORD& r, const std::vector<PEAK_RECORD>& others, const std::vector<KEPT_LINE>& kept,
          const LEVELS& lv) {
    return !AT_A_PARTNER(r, others) &&
           std::any_of(kept.begin(), kept.end(), [&](const KEPT_LINE& k) { return AT_PARTNER(r, k.REC[2]); }) &&
           KALPHA2_LINE(lv, r[2], HEIGHT_OF(r), PEAK_FULL_WIDTH(r[1]));
}

// The share of a one-line fit's height its profile has over the points DATA_ABOVE_BACKGROUND
// averages at its centre: the points beside the top stand lower than the top.
float SHARE_AT_CENTRE(const PEAK_RECORD& rec, const LEVELS& lv) {
    const auto& xs = PRIMARY_X();
    const int n = static_cast<int>(std::min(xs.size(), lv.BACKGROUND.size()));
    const float height = HEIGHT_OF(rec);
    if (n == 0 || !(height > 0.0f)) return 1.0f;
    const float mean = MEAN_AT_CENTRE(rec[2], n, [&](std::size_t j) {
        float y = 0.0f, dyda[4] = {};
        COMMON_PEAK_FIT_FUNCS(y, dyda, xs[j], rec, 4);
        return y - rec[3];
    });
    return std::clamp(mean / height, 0.0f, 1.0f);
}

// How high the points at a line's centre (DATA_ABOVE_BACKGROUND) stand where the line is
// there: half its height, and no more than 0.6 of its profile's own mean over them, which
// at coarse steps falls far below its top (quartz's 20.86 of 36,000 counts on a hump,
// at steps of 0.05 where its profile's mean over the three points is 0.46 of its height,
// was dropped; at steps of 0.02 it is half the height of all but the narrowest lines).
float HALF_AT_CENTRE(const PEAK_RECORD& rec, const LEVELS& lv) {
    return std::min(0.5f, 0.6f * SHARE_AT_CENTRE(rec, lv)) * HEIGHT_OF(rec);
}

// Whether line r of a fit in the window is a line on its own evidence: its height EVIDENCE
// times the noise, the points at it as high as HALF_AT_CENTRE, and no K-alpha-2 line of a line the
// window leaves out. Where the points at that line's place are the K-alpha-2 line of a line
// kept below, they are no line (quartz's 68.143 of 1300 counts, fitted as two with 68.313,
// went for the K-alpha-2 line of 67.93, 67.743's own K-alpha-2 line, and was lost).
bool STANDS(const PEAK_RECORD& r, const std::vector<PEAK_RECORD>& others, const XRAY_FIT_WINDOW& window, float noise,
            const LEVELS& lv, const std::vector<KEPT_LINE>& kept) {
    const float h = HEIGHT_OF(r), below = KALPHA1_OF(r[2]), width = PEAK_FULL_WIDTH(r[1]);
    const bool outside = (below < window.XMIN + width || below > window.XMAX - width) && !AT_A_PARTNER(r, others);
    float echo = 0.0f;
    for (const KEPT_LINE& k : kept)
        if (std::fabs(KALPHA2_OF(k.REC[2]) - below) < 0.5f * width) echo = std::max(echo, 0.5f * HEIGHT_OF(k.REC));
    return h >= EVIDENCE * noise && DATA_ABOVE_BACKGROUND(lv, r[2]) >= std::max(HALF_AT_CENTRE(r, lv), EVIDENCE * noise) &&
           !(outside && KALPHA2_LINE(lv, r[2], h, width, echo));
}

// Whether two neighbouring lines of one fit of the given full width are two: half a width
// apart, and, within two widths, where the model's shape, not quite the lines', and a
// curved background leave differences of up to a tenth of a line's height or more, the
// weaker a fifth of the stronger's height.
bool CLEAR_PAIR(const PEAK_RECORD& a, const PEAK_RECORD& b, float full_width) {
    const float ha = HEIGHT_OF(a), hb = HEIGHT_OF(b), apart = std::fabs(a[2] - b[2]);
    return apart >= 0.5f * full_width &&
           (apart >= 2.0f * full_width || std::min(ha, hb) >= 0.2f * std::max(ha, hb));
}

// Measured lines carry tails the Gaussian lacks. Where a neighbour's fit is taken off the
// points, the tail it leaves leans on the line beside it and pulls that line's location
// (noise-free, in doublet mode, a line a seventh as high 2.3 widths above a strong one by
// 0.010 degrees; on generated patterns such lines moved calcite's c edge by five times its
// error). The fits of lines alone and of their neighbours take the lines' tails in as
// a share of a Lorentzian of the same height and full width: the pattern's own share
// (TAIL_SHARE_OF), set for one search.
float TAIL_SHARE = 0.0f;

// The Gaussian of the preferences (amplitude, width, location, background) with a share eta
// of it a Lorentzian of the same height and full width; the derivative by eta in deta.
void TAILED_PROFILE(float eta, float& y, std::span<float> dyda, float& deta, float x, std::span<const float> parms) {
    const int kind = PREFERENCES.DOUBLET_MODE;
    float g = 0.0f, dg[4] = {}, l = 0.0f, dl[4] = {};
    PEAK_PROFILE(PEAK_SHAPE_GAUSS, kind, PREFERENCES.WAVELENGTH1, PREFERENCES.WAVELENGTH2, g, dg, x, parms, 4);
    const float k = 2.0f * std::sqrt(std::log(2.0f)), pi = std::numbers::pi_v<float>;
    const float full = k * parms[1];
    const float lp[4] = {parms[0] * pi * full / 2.0f, full, parms[2], 0.0f};
    PEAK_PROFILE(PEAK_SHAPE_LORENTZ, kind, PREFERENCES.WAVELENGTH1, PREFERENCES.WAVELENGTH2, l, dl, x, lp, 4);
    y = (1.0f - eta) * (g - parms[3]) + eta * l + parms[3];
    deta = l - (g - parms[3]);
    dyda[0] = (1.0f - eta) * dg[0] + eta * dl[0] * pi * full / 2.0f;
    dyda[1] = (1.0f - eta) * dg[1] + eta * (dl[0] * parms[0] * pi * k / 2.0f + dl[1] * k);
    dyda[2] = (1.0f - eta) * dg[2] + eta * dl[2];
    dyda[3] = 1.0f;
}

// What the tails of the given lines put at x beyond their Gaussian, in the pattern's share
// TAIL_SHARE; none without a share or with another profile than the Gaussian.
float TAILS_AT(float x, const std::vector<PEAK_RECORD>& lines) {
    if (!(TAIL_SHARE > 0.0f) || PREFERENCES.PEAK_SHAPE != PEAK_SHAPE_GAUSS) return 0.0f;
    float tails = 0.0f;
    for (const PEAK_RECORD& r : lines) {
        const float line[4] = {r[0], r[1], r[2], 0.0f};
        float y = 0.0f, dyda[4] = {}, deta = 0.0f;
        TAILED_PROFILE(TAIL_SHARE, y, dyda, deta, x, line);
        tails += TAIL_SHARE * deta;
    }
    return tails;
}

// Three lines in one window where the better fit of two has a width too wide for one
// line: three lines a width or so apart, which two lines cannot part (one of the two takes
// in a neighbour, and a strong line is lost beside it). Each of the two is split in turn,
// as a one-line fit too wide for a line is. The three are taken only when they explain the
// points markedly better than the two (TWO_LINES_BETTER for the one line more) and each
// stands as a line of two must: on its own evidence, away from the window's edges, apart
// from its neighbours and no K-alpha-2 line of a line kept. found then holds them.
// Where the one-line fit (its quality failed_one) is too wide for a line and two lines do
// not explain the window markedly better, three are tried from the window's three highest
// maxima too, and from the two lines with the highest maximum they leave out (a line
// beside a shoulder is no maximum), and taken only when they explain it markedly better
// than the one (better for the four parameters more).
bool THREE_LINES_IN(const CANDIDATE_FIT& one, const XRAY_FIT_WINDOW& within, const LINE_WIDTHS& widths,
                    const LEVELS& lv, const std::vector<KEPT_LINE>& kept, const float (&two)[6],
                    const FIT_QUALITY& q2, std::vector<PEAK_RECORD>& found, const FIT_QUALITY* failed_one = nullptr,
                    float better = TWO_LINES_BETTER) {
    // (two lines on one place are one line whose shape the profile lacks, no cluster)
    const float middle = 0.5f * (two[2] + two[5]);
    const bool split = widths.KNOWN && widths.TOO_WIDE(two[1], middle) &&
                       std::fabs(two[2] - two[5]) >= 0.5f * PEAK_FULL_WIDTH(two[1]);
    const std::vector<float>& ys = VALUES(one, lv);
    const float wide = std::fabs(two[1]), narrow = widths.EXPECTED(middle);
    // Two lines in a window of three leave the third out, or take it into one of them: a
    // third is started where they leave their largest difference, when that is EVIDENCE
    // times the noise on a maximum of the points' own and no K-alpha-2 line of the two
    // (calcite's 56.561 of 9298 counts, beside 56.905 and 57.397 in one run, was lost).
    std::vector<std::array<float, 8>> beside;
    if (q2.WORST != 0 && std::isfinite(q2.NOISE)) {
        const float half = 0.5f * PEAK_FULL_WIDTH(narrow);
        float x3 = PRIMARY_X()[SLOT(q2.WORST)], m = 0.0f, d[6] = {};
        PEAKS_FIT_FUNCS(m, d, x3, std::span<const float>(two, 6), 6);
        const float leftover = ys[SLOT(q2.WORST)] - m;
        bool top = false;
        for (const MAXIMA::TOP& t : MAXIMA_IN(within, ys).TOPS)
            if (std::fabs(t.X - x3) < half) {
                top = true, x3 = t.X;
                break;
            }
        if (leftover >= EVIDENCE * q2.NOISE && top && !ON_A_KALPHA2_LINE(x3, {two[2], two[5]}, half) &&
            std::fabs(x3 - two[2]) >= half && std::fabs(x3 - two[5]) >= half)
            beside.push_back({two[0], two[1], two[2], two[3], two[4], two[5], leftover, x3});
    }
    if (!split && failed_one == nullptr && beside.empty()) return false;
    const float apart = std::sqrt(std::max(0.0f, 0.5f * (wide * wide - narrow * narrow)));
    std::vector<std::array<float, 8>> starts;
    for (const int s : {0, 1}) {   // the line split: its amplitude and location in two
        if (!split) break;
        const int other = 1 - s;
        const float amp = 0.5f * two[4 * s] * wide / narrow, at = two[2 + 3 * s];
        starts.push_back({amp, narrow, at - apart, two[3], amp, at + apart, two[4 * other] * wide / narrow,
                          two[2 + 3 * other]});
    }
    if (failed_one != nullptr) {   // the window's three highest maxima, half a width apart
        const MAXIMA m = MAXIMA_IN(within, ys);
        std::vector<MAXIMA::TOP> chosen;
        for (const MAXIMA::TOP& t : m.TOPS)
            if (chosen.size() < 3 && std::none_of(chosen.begin(), chosen.end(), [&](const MAXIMA::TOP& c) {
                    return std::fabs(c.X - t.X) < 0.5f * PEAK_FULL_WIDTH(narrow);
                }))
                chosen.push_back(t);
        if (chosen.size() == 3)
            starts.push_back({chosen[0].AROUND - m.FLOOR, narrow, chosen[0].X, m.FLOOR, chosen[1].AROUND - m.FLOOR,
                              chosen[1].X, chosen[2].AROUND - m.FLOOR, chosen[2].X});
        for (const MAXIMA::TOP& t : m.TOPS)
            if (std::fabs(t.X - two[2]) >= 0.5f * PEAK_FULL_WIDTH(narrow) &&
                std::fabs(t.X - two[5]) >= 0.5f * PEAK_FULL_WIDTH(narrow)) {
                starts.push_back({two[0], narrow, two[2], two[3], two[4], two[5], t.AROUND - two[3], t.X});
                break;
            }
    }
    // (the starts of a third beside the two come last: where the others part the lines, their
    // fit stands; a third taken from them ends on its own maximum and on no K-alpha-2 line of
    // the others)
    const auto three = [&](const std::vector<std::array<float, 8>>& from, bool own_top) {
        float best[8] = {};
        FIT_QUALITY q3;
        if (!BEST_FIT(from, within, ys, best, q3)) return false;
        const float noise3 = MISFIT_PER_POINT(q3, 8);
        if (!EXPLAINS_BETTER(q2, q3, 2, noise3, TWO_LINES_BETTER)) return false;
        if (failed_one != nullptr && !EXPLAINS_BETTER(*failed_one, q3, 4, noise3, better)) return false;
        // lines near the window's edge were cut by it: fitted again in a window that holds them whole
        XRAY_FIT_WINDOW window = within;
        if (WIDENED_FOR_CUT_LINES(window, std::min({best[2], best[5], best[7]}), std::max({best[2], best[5], best[7]}),
                                  PEAK_FULL_WIDTH(best[1]))) {
            if (!FIT_LINES(window, best, ys)) return false;
            q3 = QUALITY_OF(std::span<const float>(best, 8), PEAKS_FIT_FUNCS, window, ys);
        }
        std::vector<PEAK_RECORD> lines = {{best[0], best[1], best[2], best[3]},
                                          {best[4], best[1], best[5], best[3]},
                                          {best[6], best[1], best[7], best[3]}};
        std::sort(lines.begin(), lines.end(), [](const PEAK_RECORD& a, const PEAK_RECORD& b) { return a[2] < b[2]; });
        const float full = PEAK_FULL_WIDTH(best[1]), inset = 0.75f * full;
        if (!widths.HOLDS(best[1], lines[1][2]) || !FLOOR_HOLDS(best[3], one.NET, q3.NOISE)) return false;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            std::vector<PEAK_RECORD> others = lines;
            others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
            const PEAK_RECORD& r = lines[k];
            if (!STANDS(r, others, window, q3.NOISE, lv, kept) || ECHO(r, others, kept, lv) ||
                !(window.XMIN + inset < r[2] && r[2] < window.XMAX - inset))
                return false;
            if (k > 0 && !CLEAR_PAIR(lines[k - 1], r, full)) return false;
            // each stands above what the others' tails put there: between lines of 5600 and 7700
            // counts on a background of 35, 0.39 degrees from each, their tails made up a third
            // of 290, which was indexed and moved calcite's c by 0.07 angstrom
            if (HEIGHT_OF(r) - TAILS_AT(r[2], others) < EVIDENCE * q3.NOISE) return false;
            if (own_top && ON_A_KALPHA2_LINE(r[2], {others[0][2], others[1][2]}, 0.5f * full)) return false;
        }
        if (own_top && !(std::fabs(best[7] - from.front()[7]) < 0.5f * full)) return false;
        found = lines;
        return true;
    };
    return (!starts.empty() && three(starts, false)) || (!beside.empty() && three(beside, true));
}

// TAILED_PROFILE with TAIL_SHARE; with no share or another profile than the Gaussian, the
// preferences' profile as it stands.
void TAILED_LINE(float& y, std::span<float> dyda, float x, std::span<const float> parms, int na) {
    if (!(TAIL_SHARE > 0.0f) || PREFERENCES.PEAK_SHAPE != PEAK_SHAPE_GAUSS || na != 4 || dyda.size() < 4) {
        COMMON_PEAK_FIT_FUNCS(y, dyda, x, parms, na);
        return;
    }
    float deta = 0.0f;
    TAILED_PROFILE(TAIL_SHARE, y, dyda, deta, x, parms);
}

// Lines of TAILED_LINE sharing one width and one background, the parameters as
// PEAKS_FIT_FUNCS takes them.
void TAILED_LINES(float& y, std::span<float> dyda, float x, std::span<const float> parms, int na) {
    LINES_SHARING_A_WIDTH(TAILED_LINE, y, dyda, x, parms, na);
}

// Where peak k of a joint fit keeps its amplitude and location in the parameters
// (amplitude 1, width, location 1, offset, then amplitude and location of each other).
std::size_t AMPLITUDE_AT(std::size_t k) { return k == 0 ? 0 : 2 + 2 * k; }
std::size_t LOCATION_AT(std::size_t k) { return k == 0 ? 2 : 3 + 2 * k; }

// In doublet mode the weaker of two lines fitted in one window can be made up: the
// stronger line's tails, which the Gaussians lack, fill the dip before its K-alpha-2
// line, and the weaker line's own K-alpha-2 line takes in the flank of a neighbour that
// stands where it would fall. At steps of 0.01 degrees such lines were stored and
// indexed in about one draw in 600. Fitted again with that neighbour as a line of its
// own, all with the pattern's tails, a made-up line keeps less than MADE_UP_SHARE of its
// height or no line's evidence (EVIDENCE times the noise); a line keeps its own. (A
// K-alpha-2 position within a width of either line of the pair tells nothing.)
constexpr float MADE_UP_SHARE = 0.25f;
bool MADE_UP_BESIDE_A_NEIGHBOUR(const XRAY_FIT_WINDOW& window, const float (&p)[6], const std::vector<float>& ys) {
    if (PREFERENCES.DOUBLET_MODE != DOUBLET_KALPHA) return false;
    const float full = PEAK_FULL_WIDTH(p[1]);
    const std::size_t weak = p[AMPLITUDE_AT(0)] <= p[AMPLITUDE_AT(1)] ? 0 : 1;
    const float at = p[LOCATION_AT(weak)], other = p[LOCATION_AT(1 - weak)], k2 = KALPHA2_OF(at);
    if (!(k2 - at >= full) || !(std::fabs(k2 - other) >= full)) return false;
    int from = 1, to = 0;
    INT_BOUNDS_IN_WINDOW(k2 - 0.5f * full, k2 + 0.5f * full, PRIMARY_SPEC, from, to);
    if (to < from) return false;
    int top = from;
    for (int k = from + 1; k <= to; ++k)
        if (ys[SLOT(k)] > ys[SLOT(top)]) top = k;
    const float top_x = PRIMARY_X()[SLOT(top)];
    std::vector<float> three(p, p + 6);
    three.push_back(ys[SLOT(top)] - p[3]);
    three.push_back(top_x);
    const XRAY_FIT_WINDOW wider{window.XMIN, std::min(std::max(window.XMAX, top_x + 2.5f * full), MAIN_VIEW_STATE.DATA_XMAX)};
    if (!FIT_LINES(wider, three, ys, TAILED_LINES) || !(std::fabs(three[LOCATION_AT(2)] - top_x) < 0.5f * full))
        return false;
    const float noise = QUALITY_OF(std::span<const float>(three), TAILED_LINES, wider, ys).NOISE;
    const float kept = three[AMPLITUDE_AT(weak)];
    return !(kept > MADE_UP_SHARE * p[AMPLITUDE_AT(weak)]) ||
           !(HEIGHT_OF({kept, three[1], three[LOCATION_AT(weak)], 0.0f}) >= EVIDENCE * noise);
}

// In doublet mode a line kept just below the window puts its K-alpha-2 line, and its
// flank, inside it, which neither the one-line fit nor the fit of two (best, below the
// K-alpha-2 line) can hold: the fit of two raises its background over the window, and the
// one fit grows wide on a sunk one and explains the window as well (quartz's 68.143 and
// 68.313, 0.4 above 67.743, went as one fit far too wide). Both are fitted again with that
// line as a line of their own, in the window widened to a width and a half below it, and
// compared there. The two start from best, and from where the kept line and one leave
// their largest difference (best can go astray: beside 68.313 it sank a line to a dip).
// Where the two stay on best's places, or (from that difference) inside the window and
// above the background, and explain it better by the margin `better`, they replace best and
// q2, and window is the widened window.
bool FITTED_BESIDE_A_KEPT_LINE(const CANDIDATE_FIT& one, const std::vector<KEPT_LINE>& kept, float narrow,
                               float better, const std::vector<float>& ys, float (&best)[6], FIT_QUALITY& q2,
                               XRAY_FIT_WINDOW& window) {
    if (PREFERENCES.DOUBLET_MODE != DOUBLET_KALPHA) return false;
    const float lower = std::min(best[2], best[5]);
    const KEPT_LINE* below = nullptr;
    for (const KEPT_LINE& k : kept) {
        const float at = k.REC[2], echo = KALPHA2_OF(at);
        if (at < one.WINDOW.XMIN && one.WINDOW.XMIN <= echo && echo < lower && (!below || at > below->REC[2])) below = &k;
    }
    if (below == nullptr) return false;
    const float full = PEAK_FULL_WIDTH(below->REC[1]);
    XRAY_FIT_WINDOW wide = one.WINDOW;
    wide.XMIN = std::max(below->REC[2] - 1.5f * full, MAIN_VIEW_STATE.DATA_XMIN);
    const bool a_higher = best[0] >= best[4];
    float p1[6] = {below->REC[0], narrow, below->REC[2], best[3], best[0] + best[4], a_higher ? best[2] : best[5]};
    float p2[8] = {below->REC[0], best[1], below->REC[2], best[3], best[0], best[2], best[4], best[5]};
    if (!FIT_LINES(wide, p1, ys)) return false;
    const FIT_QUALITY q1b = QUALITY_OF(std::span<const float>(p1, 6), PEAKS_FIT_FUNCS, wide, ys);
    const float quarter = 0.25f * full;
    bool placed = FIT_LINES(wide, p2, ys) && std::fabs(p2[2] - below->REC[2]) < quarter &&
                  std::fabs(p2[5] - best[2]) < 0.5f * PEAK_FULL_WIDTH(best[1]) &&
                  std::fabs(p2[7] - best[5]) < 0.5f * PEAK_FULL_WIDTH(best[1]);
    FIT_QUALITY q2b = placed ? QUALITY_OF(std::span<const float>(p2, 8), PEAKS_FIT_FUNCS, wide, ys) : FIT_QUALITY{};
    if (q1b.WORST != 0) {
        const float x2 = PRIMARY_X()[SLOT(q1b.WORST)];
        float p3[8] = {p1[0], p1[1], p1[2], p1[3], p1[4], p1[5], ys[SLOT(q1b.WORST)] - p1[3], x2};
        if (x2 > one.WINDOW.XMIN && std::fabs(x2 - p1[5]) >= 0.5f * PEAK_FULL_WIDTH(p1[1]) && FIT_LINES(wide, p3, ys) &&
            std::fabs(p3[2] - below->REC[2]) < quarter && p3[4] > 0.0f && p3[6] > 0.0f &&
            p3[5] > one.WINDOW.XMIN && p3[7] > one.WINDOW.XMIN) {
            const FIT_QUALITY q3 = QUALITY_OF(std::span<const float>(p3, 8), PEAKS_FIT_FUNCS, wide, ys);
            if (!placed || q3.CHI < q2b.CHI) std::copy(p3, p3 + 8, p2), q2b = q3, placed = true;
        }
    }
    if (!placed) return false;
    if (!EXPLAINS_BETTER(q1b, q2b, 2, MISFIT_PER_POINT(q2b, 8), better)) return false;
    best[0] = p2[4], best[1] = p2[1], best[2] = p2[5], best[3] = p2[3], best[4] = p2[6], best[5] = p2[7];
    q2 = q2b;
    window = wide;
    return true;
}

// Two lines in one window, from the fit of one: started either side of its centre when it
// is too wide for one line, or with the second where it left its largest difference. Both
// are taken only when each is a line on its own evidence (its height EVIDENCE times the
// noise, their width one the clear lines have), they lie half a width apart and away from
// the window's edges (where a neighbour's flank is cut), and they leave a sum of squares
// markedly below the one's (TWO_LINES_BETTER); found then holds them, by position. Where
// one of them is the K-alpha-2 line of a line kept already, or the one-line fit went
// astray and only one of them is a line, found holds that one alone. Where the two are
// too wide for lines, three may part them (THREE_LINES_IN). Two lines one of which
// MADE_UP_BESIDE_A_NEIGHBOUR finds made up are not taken.
bool TWO_LINES_IN(const CANDIDATE_FIT& one, const LINE_WIDTHS& widths, const LEVELS& lv,
                  const std::vector<KEPT_LINE>& kept, std::vector<PEAK_RECORD>& found) {
    const std::vector<float>& ys = VALUES(one, lv);
    // A one-line fit that never converged (two lines close together can drive it to a
    // width and background far off), converged to a dip, or converged off its window,
    // explains nothing: the two lines start from the window's maxima alone, with the width
    // the clear lines have at its middle.
    const bool failed = !one.STORABLE() || !(one.REC[0] > 0.0f);
    if (failed && !widths.KNOWN) return false;
    const float at = failed ? 0.5f * (one.WINDOW.XMIN + one.WINDOW.XMAX) : one.REC[2];
    // nor does a fit far narrower than a line, a spike its background made up the lines for,
    // or far wider, a hill its background sank under; they too get those starts
    const bool spike = !failed && !widths.HOLDS(one.REC[1], at);
    const float wide = failed ? widths.EXPECTED(at) : std::fabs(one.REC[1]);
    const float narrow = widths.KNOWN ? (spike ? widths.EXPECTED(at) : std::min(wide, widths.EXPECTED(at))) : wide;
    FIT_QUALITY q1 = QUALITY_OF(one.REC, COMMON_PEAK_FIT_FUNCS, one.WINDOW, ys, PEAK_FULL_WIDTH(narrow));
    if (q1.POINTS < 12) return false;
    if (failed) q1 = {std::numeric_limits<float>::infinity(), q1.NOISE, q1.POINTS, 0};
    std::vector<std::array<float, 6>> starts;
    if (!failed && widths.TOO_WIDE(wide, at)) {   // two lines as wide as the clear ones make up the one
        const float apart = std::sqrt(0.5f * (wide * wide - narrow * narrow));
        const float amp = 0.5f * one.REC[0] * wide / narrow;
        starts.push_back({amp, narrow, at - apart, one.REC[3], amp, at + apart});
    }
    if (q1.WORST != 0) {
        const float x2 = PRIMARY_X()[SLOT(q1.WORST)];
        if (std::fabs(x2 - at) >= 0.5f * PEAK_FULL_WIDTH(narrow))
            starts.push_back({one.REC[0], narrow, at, one.REC[3], ys[SLOT(q1.WORST)] - one.REC[3], x2});
    }
    {   // the window's two highest maxima, half a width apart or more
        const MAXIMA m = MAXIMA_IN(one.WINDOW, ys);
        const auto& tops = m.TOPS;
        for (std::size_t j = 1; j < tops.size(); ++j)
            if (std::fabs(tops[j].X - tops[0].X) >= 0.5f * PEAK_FULL_WIDTH(narrow)) {
                starts.push_back({tops[0].AROUND - m.FLOOR, narrow, tops[0].X, m.FLOOR, tops[j].AROUND - m.FLOOR, tops[j].X});
                break;
            }
        // without a one-line fit to go by, the second line may be a shoulder of the highest
        // maximum, on either side of it
        if ((failed || spike) && !tops.empty()) {
            const float top = tops[0].X, h = tops[0].AROUND - m.FLOOR, apart = PEAK_FULL_WIDTH(narrow);
            for (const float side : {-1.0f, 1.0f})
                starts.push_back({h, narrow, top, m.FLOOR, 0.5f * h, top + side * apart});
        }
    }
    float best[6] = {};
    FIT_QUALITY q2;
    if (!BEST_FIT(starts, one.WINDOW, ys, best, q2)) return false;
    const bool weeded = !failed && widths.KNOWN && wide > WIDTH_OUTLIER() * widths.EXPECTED(at);
    // Where the one fit is weeded as too wide and the best fit of two sinks one line below
    // its background (the flank of a neighbour beyond the window's edge lifts it), both lines
    // of the run went with the one fit: two lines of 18300 and 17400 counts 1.1 widths apart,
    // beside a third at the window's edge, were lost in nine draws of ten. There the best fit
    // of two lines that both stand above it is taken, where they stand a full width apart, a
    // pair that one fit cannot hold. (Taken wherever the best fit sank a line, such fits
    // parted blends into lines off their places, and moved cells.)
    if (weeded && !EVERY_LINE_ABOVE(best)) {
        float above[6] = {};
        FIT_QUALITY qa;
        if (BEST_FIT(starts, one.WINDOW, ys, above, qa, true) &&
            std::fabs(above[2] - above[5]) >= PEAK_FULL_WIDTH(std::fabs(above[1]))) {
            std::copy(above, above + 6, best);
            q2 = qa;
        }
    }
    if (THREE_LINES_IN(one, one.WINDOW, widths, lv, kept, best, q2, found)) return true;
    const float noise2 = MISFIT_PER_POINT(q2, 6);
    // Two lines of a line's width in place of one fit too wide for a line are a pair that
    // one fit cannot hold, and are held to the smaller margin too: that one fit is weeded
    // all the same where its neighbours are narrower, and held to the larger, pairs a width
    // apart lost both lines in more than half of the draws. So are two lines narrower than
    // the clear lines, a full width of their own apart, where the one fit is half as wide
    // again as they: in a pattern of few lines the clear lines' width at low angles can
    // come from the wider lines above, and a pair of 925 and 441 counts 1.2 widths apart
    // on a hump was lost.
    const float pair_width = std::fabs(best[1]), expected = widths.EXPECTED(0.5f * (best[2] + best[5]));
    const bool full_apart = std::fabs(best[2] - best[5]) >= PEAK_FULL_WIDTH(pair_width);
    const bool apart = full_apart && wide >= 1.5f * pair_width;
    const bool pair = !failed && widths.TOO_WIDE(wide, at) && pair_width <= 1.25f * expected &&
                      (pair_width >= expected / 1.25f || apart);
    const float better = !(weeded || pair) ? TWO_LINES_BETTER
                         : full_apart          ? TWO_LINES_APART_BETTER_THAN_TOO_WIDE
                                               : TWO_LINES_BETTER_THAN_TOO_WIDE;
    XRAY_FIT_WINDOW window = one.WINDOW;
    bool beside = false;
    if (!EXPLAINS_BETTER(q1, q2, 2, noise2, better)) {
        // a one-line fit too wide for a line that two lines do not explain either: three may
        // explain it, or the two beside a kept line whose K-alpha-2 line stands in the window
        if (!failed && widths.KNOWN && widths.TOO_WIDE(wide, at) &&
            THREE_LINES_IN(one, one.WINDOW, widths, lv, kept, best, q2, found, &q1, better))
            return true;
        if (!FITTED_BESIDE_A_KEPT_LINE(one, kept, narrow, better, ys, best, q2, window)) return false;
        beside = true;
    }
    // A line near the window's edge was cut by it: fitted again in a window that holds
    // both lines whole, it is a line there or a neighbour's flank that the edge cut.
    if (!beside && WIDENED_FOR_CUT_LINES(window, std::min(best[2], best[5]), std::max(best[2], best[5]), PEAK_FULL_WIDTH(best[1]))) {
        float cut_fit[6];
        std::copy(best, best + 6, cut_fit);
        const float rise = EVIDENCE * q2.NOISE;
        if (!FIT_LINES(window, best, ys)) return false;
        q2 = QUALITY_OF(std::span<const float>(best, 6), PEAKS_FIT_FUNCS, window, ys);
        FIT_AGAIN_BESIDE_NEIGHBOURS(one.WINDOW, cut_fit, rise, window, widths, ys, best, q2);
        if (THREE_LINES_IN(one, window, widths, lv, kept, best, q2, found)) return true;
    }
    const float* p = best;
    const PEAK_RECORD a{p[0], p[1], p[2], p[3]}, b{p[4], p[1], p[5], p[3]};
    const float middle = 0.5f * (p[2] + p[5]);
    const auto echo = [&](const PEAK_RECORD& r, const PEAK_RECORD& other) { return ECHO(r, {other}, kept, lv); };
    const auto stands = [&](const PEAK_RECORD& r, const PEAK_RECORD& other) {
        return STANDS(r, {other}, window, q2.NOISE, lv, kept);
    };
    const float inset = 0.75f * PEAK_FULL_WIDTH(p[1]);
    const auto within = [&](const PEAK_RECORD& r) { return window.XMIN + inset < r[2] && r[2] < window.XMAX - inset; };
    const bool sane = widths.HOLDS(p[1], middle) && FLOOR_HOLDS(p[3], one.NET, q2.NOISE);
    const bool echo_a = echo(a, b), echo_b = echo(b, a);
    if (sane && echo_a != echo_b) {
        const PEAK_RECORD& line = echo_a ? b : a;
        if (!(stands(line, echo_a ? a : b) && within(line))) return false;
        found = {line};
        return true;
    }
    // A one-line fit gone astray (failed, far narrower or wider than a line, or on a sunk
    // background) leaves its line to the fit of two: where one of the two is a line on its
    // own evidence and the other no line (a few counts, or a dip), the one is the run's
    // line, taken alone.
    const bool astray = failed || spike || !FLOOR_HOLDS(one.REC[3], one.NET, q1.NOISE);
    if (sane && astray && !echo_a && !echo_b) {
        const bool line_a = stands(a, b) && within(a), line_b = stands(b, a) && within(b);
        if (line_a != line_b) {
            found = {line_a ? a : b};
            return true;
        }
    }
    const bool lines = stands(a, b) && stands(b, a) && !echo_a && sane;
    const bool inside = within(a) && within(b);
    if (!(lines && inside && CLEAR_PAIR(a, b, PEAK_FULL_WIDTH(p[1]))) || MADE_UP_BESIDE_A_NEIGHBOUR(window, best, ys))
        return false;
    found = p[2] < p[5] ? std::vector<PEAK_RECORD>{a, b} : std::vector<PEAK_RECORD>{b, a};
    return true;
}

// The points' noise about x: from the steps between successive heights above the
// background under the lines, over NOISE_REACH points on either side (the lines' flanks
// among them are too few to move the median).
constexpr int NOISE_REACH = 100;
float NOISE_ABOUT(const LEVELS& lv, float x) {
    const int n = static_cast<int>(std::min(lv.NET.size(), PRIMARY_X().size()));
    if (n < 3) return std::numeric_limits<float>::quiet_NaN();
    const int k = CENTRE_POINT(x, n);
    std::vector<float> steps;
    for (int j = std::max(k - NOISE_REACH, 1); j <= std::min(k + NOISE_REACH, n - 1); ++j)
        steps.push_back(std::fabs(lv.NET[static_cast<std::size_t>(j)] - lv.NET[static_cast<std::size_t>(j - 1)]));
    return NOISE_OF_STEPS(steps);
}

// Whether the background under the lines at point k lies so far below the threshold that
// a line standing the threshold's whole margin above it stays another margin below the
// threshold (ON_LOW_GROUND).
bool GROUND_BELOW_THRESHOLD(const LEVELS& lv, int k) { return lv.BACKGROUND[SLOT(k)] + 2.0f * lv.MARGIN < lv.T; }

// Whether a run of three points above the threshold, first to last, is a line's top: its
// highest point stands EVIDENCE times the points' noise above the threshold, on ground too
// high for the search below it. A steep low-angle rise lifts the threshold to the
// shoulders of a line a few points wide, and its top three points alone stood above it:
// quartz's 26.64 of 2160 counts on 544 was lost in a fifth of the draws. Three points of
// noise never stand that high.
bool CLEAR_TOP(int first, int last, const LEVELS& lv) {
    const auto& y = PRIMARY_Y();
    int top = first;
    for (int k = first + 1; k <= last; ++k)
        if (y[SLOT(k)] > y[SLOT(top)]) top = k;
    return !GROUND_BELOW_THRESHOLD(lv, top) && y[SLOT(top)] - lv.T >= EVIDENCE * NOISE_ABOUT(lv, PRIMARY_X()[SLOT(top)]);
}

// The points of the runs the threshold gives candidates: four points or more above it, or
// three with a clear top (CLEAR_TOP_RUN).
constexpr char CLEAR_TOP_RUN = 2;
std::vector<char> IN_CANDIDATE_RUNS(const LEVELS& lv, int n) {
    const auto& y = PRIMARY_Y();
    std::vector<char> in(static_cast<std::size_t>(n), 0);
    for (int i = 1; i <= n;) {
        int end = i;
        while (end <= n && y[SLOT(end)] > lv.T) ++end;
        const char mark = end - i >= 4 ? 1 : end - i == 3 && CLEAR_TOP(i, end - 1, lv) ? CLEAR_TOP_RUN : 0;
        if (mark != 0) std::fill(in.begin() + SLOT(i), in.begin() + SLOT(end), mark);
        i = end + 1;
    }
    return in;
}

// Where the background under the lines lies so far below the spectrum's mean that a line
// standing the threshold's whole margin above it stays another margin below the threshold
// (beside an amorphous hump, after a steep low-angle rise), the threshold says nothing of
// the lines there: lines a hundred times the noise went unseen below it. There a line's
// points are those that stand half LOW_MARGIN above the background.
bool ON_LOW_GROUND(const LEVELS& lv, int k) {
    return GROUND_BELOW_THRESHOLD(lv, k) && ABOVE_BACKGROUND(lv, k) > 0.5f * lv.LOW_MARGIN;
}

// The last point of the stretch on low ground that starts at point i, outside the
// candidate runs; i - 1 when point i does not stand there.
int LOW_GROUND_END(int i, const std::vector<char>& in_run, const LEVELS& lv, int n) {
    int last = i - 1;
    while (last < n && !in_run[SLOT(last + 1)] && ON_LOW_GROUND(lv, last + 1)) ++last;
    return last;
}

// The lines of a stretch on low ground: its parts cut at the valleys that stand the whole
// LOW_MARGIN above the background somewhere, but not a part that runs into a candidate run,
// which is that run's line's flank.
std::vector<RUN> LINES_ON_LOW_GROUND(const RUN& stretch, const std::vector<char>& in_run, const LEVELS& lv, int n) {
    std::vector<RUN> lines;
    for (const RUN& part : SPLIT_AT_VALLEYS(stretch, lv)) {
        const bool flank = (part.FIRST > 1 && in_run[SLOT(part.FIRST - 1)]) || (part.LAST < n && in_run[SLOT(part.LAST + 1)]);
        if (!flank && REACHES(part, lv.LOW_MARGIN, lv)) lines.push_back(part);
    }
    return lines;
}

// One candidate of the scan: its part of a run, its first fit and, when that slid
// off onto a neighbour, the fit again in the window pulled in to the valley between them.
struct CANDIDATE {
    RUN PART{};
    CANDIDATE_FIT FIRST, REFIT;
    bool SLID = false;
    bool BELOW = false;   // the first fit took the run for its line's K-alpha-2 maximum
    int GROUP = 0;   // the parts of one run cut at its valleys share a group
    bool LOW_GROUND = false;   // a run on low ground, below the threshold
};

// Fits one candidate around its run's highest point; a first fit that converged but slid
// off the run onto a neighbour (inside its window or beyond it) is fitted again in the
// window pulled in to the valley between them, and so is one that took the run for the
// K-alpha-2 maximum of a line below it. A failed fit is no reason to look again: on a
// curved background a second look found noise bumps.
CANDIDATE FIT_CANDIDATE(const RUN& run, int n, const LEVELS& lv, float& w) {
    const auto& x = PRIMARY_X();
    CANDIDATE c;
    c.PART = run;
    if (run.RAISED) {   // three line widths either side, the points' height above the background
        const float half = 3.0f * lv.LINE_WIDTH;
        const XRAY_FIT_WINDOW window{std::max(x[SLOT(run.TOP)] - half, MAIN_VIEW_STATE.DATA_XMIN),
                                     std::min(x[SLOT(run.TOP)] + half, MAIN_VIEW_STATE.DATA_XMAX)};
        c.FIRST = FIT_NET_IN(window, lv);
        c.SLID = c.FIRST.CONVERGED && SLID_OFF(run, c.FIRST.REC[2], n);
        if (c.SLID) c.REFIT = FIT_NET_IN(PULLED_IN(window, run, c.FIRST.REC[2], n, lv.NET), lv);
        return c;
    }
    WINDOW_HALF_WIDTH(run.TOP, w, [&](int k) { return EDGE_LEVEL(lv, k); });
    const XRAY_FIT_WINDOW window{std::max(x[SLOT(run.TOP)] - w, MAIN_VIEW_STATE.DATA_XMIN),
                                 std::min(x[SLOT(run.TOP)] + w, MAIN_VIEW_STATE.DATA_XMAX)};
    c.FIRST = FIT_IN(window);
    // The fit starts at its window's highest point: where a stronger neighbour's flank
    // beyond a valley above the edge level stands higher than the run's top, the fit
    // started on that flank, and where it never converged the run is fitted again with the
    // window's edge on that side in at the valley. (In doublet mode a run that is the
    // K-alpha-2 maximum of that neighbour is its line's.)
    if (!c.FIRST.CONVERGED) {
        int first = 1, last = 0, high = run.TOP;
        INT_BOUNDS_IN_WINDOW(window.XMIN, window.XMAX, PRIMARY_SPEC, first, last);
        for (int k = first; k <= last; ++k)
            if (PRIMARY_Y()[SLOT(k)] > PRIMARY_Y()[SLOT(high)]) high = k;
        const bool kalpha2 = PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA && high < run.TOP &&
                             KALPHA2_PARTNER(x[SLOT(high)], x[SLOT(run.TOP)]);
        if (high != run.TOP && !kalpha2)
            c.FIRST = FIT_IN(PULLED_IN(window, run, x[SLOT(high)], n, PRIMARY_Y()));
    }
    c.SLID = c.FIRST.CONVERGED && SLID_OFF(run, c.FIRST.REC[2], n);
    // (in doublet mode a fit below the run that did not slide took it for its line's K-alpha-2 maximum)
    c.BELOW = !c.SLID && c.FIRST.CONVERGED && c.FIRST.REC[2] < x[SLOT(std::max(run.FIRST - 1, 1))];
    if (c.SLID || c.BELOW) c.REFIT = FIT_IN(PULLED_IN(window, run, c.FIRST.REC[2], n, PRIMARY_Y()));
    return c;
}

// The noise of a fitted line's height: the points' noise over the root of the points
// its top covers (about three quarters of a full width's worth, the sum of the squared
// profile), for the fit draws its height from all of them. A line on a high background
// 4 to 5 times the noise of one point is far clearer than that.
float HEIGHT_NOISE(const FIT_QUALITY& q, const XRAY_FIT_WINDOW& window, float width) {
    const float per_unit = static_cast<float>(q.POINTS - 1) / std::max(window.XMAX - window.XMIN, 1.0e-6f);
    return q.NOISE / std::sqrt(std::max(1.0f, 0.75f * PEAK_FULL_WIDTH(width) * per_unit));
}

// Whether a fit is a line on its own evidence: its height EVIDENCE times the noise of its
// height, and the points at its centre as high as such a line's would stand there (its
// profile's share of that evidence), its width one the pattern's clear lines have, and its
// background no lower than the background under the lines less a quarter of its height (a
// fit that sinks its background below the pattern's makes up for a neighbour's flank cut
// by its window). Measured against the whole evidence, the points beside the top made a
// line just clear enough fail more often than not: halite's lines of 200 to 900 counts on
// humps of 3000 to 26000 were dropped with their fits above the evidence. The noise is
// the points' about the line, not the few dozen of its window: their steps gave it up to
// twice too high, and a line of five or six times the noise on a hump was dropped.
bool REAL_LINE(const CANDIDATE_FIT& fit, const LINE_WIDTHS& widths, const LEVELS& lv) {
    FIT_QUALITY q = QUALITY_OF(fit.REC, COMMON_PEAK_FIT_FUNCS, fit.WINDOW, VALUES(fit, lv));
    if (const float about = NOISE_ABOUT(lv, fit.REC[2]); std::isfinite(about)) q.NOISE = about;
    const float height = HEIGHT_OF(fit.REC);
    const float under = fit.NET ? 0.0f : BACKGROUND_AT(lv, fit.REC[2]);
    const float evidence = EVIDENCE * HEIGHT_NOISE(q, fit.WINDOW, fit.REC[1]);
    return height >= evidence && widths.HOLDS(fit.REC[1], fit.REC[2]) &&
           fit.REC[3] >= under - 0.25f * height - EVIDENCE * q.NOISE &&
           DATA_ABOVE_BACKGROUND(lv, fit.REC[2]) >= std::max(HALF_AT_CENTRE(fit.REC, lv), SHARE_AT_CENTRE(fit.REC, lv) * evidence);
}

// Whether a refit in a pulled-in window may replace the first fit: not when its
// background is sunk (FLOOR_HOLDS: the window's edge cut into a line and the fit made up
// for it). A refit to the points' height above the background under the lines has its
// background about zero, a little below as often as above. A refit that lands on a line
// kept already, or on a stronger line's K-alpha-2 position, is left to the duplicate and
// K-alpha-2 passes that follow the scan.
bool REFIT_STANDS(const CANDIDATE_FIT& again, const LEVELS& lv) {
    const FIT_QUALITY q = QUALITY_OF(again.REC, COMMON_PEAK_FIT_FUNCS, again.WINDOW, VALUES(again, lv));
    return FLOOR_HOLDS(again.REC[3], again.NET, q.NOISE);
}

// Whether a fit's centre lies within a quarter of its width of its window's edge: it has
// no maximum of its own in the window, only the falling flank of a line beyond the edge
// (the flank of rutile's K-alpha-2 line at 87.75, a run of its own, was fitted as a line at
// 87.926, 0.006 inside the window pulled in to the run's first point, and indexed).
bool AT_THE_EDGE(const CANDIDATE_FIT& fit) {
    const float quarter = 0.25f * PEAK_FULL_WIDTH(fit.REC[1]);
    return !(fit.REC[2] - fit.WINDOW.XMIN >= quarter && fit.WINDOW.XMAX - fit.REC[2] >= quarter);
}

// The refit replaces the first fit only when it is a line on its own evidence, away from
// its window's edges, and explains its window's points clearly better than the first fit
// does there; otherwise the first fit's outcome stands, as without a refit. A first fit
// that took its run for a K-alpha-2 maximum with a width no line has found no line below
// the run: its refit is weighed the same way (a spike fitted on a strong line's K-alpha-2
// line took 64.439 of 5000 counts, 0.4 above, for that spike's K-alpha-2 line, and it was
// lost).
const CANDIDATE_FIT& CHOSEN_FIT(const CANDIDATE& c, int n, const LINE_WIDTHS& widths, const LEVELS& lv) {
    const CANDIDATE_FIT& again = c.REFIT;
    const bool below = c.BELOW && widths.KNOWN && c.FIRST.STORABLE() && !widths.HOLDS(c.FIRST.REC[1], c.FIRST.REC[2]);
    if (!(c.SLID || below) || !again.STORABLE() || SLID_OFF(c.PART, again.REC[2], n) || !REFIT_STANDS(again, lv) ||
        !REAL_LINE(again, widths, lv) || AT_THE_EDGE(again))
        return c.FIRST;
    const float before = QUALITY_OF(c.FIRST.REC, COMMON_PEAK_FIT_FUNCS, again.WINDOW, VALUES(c.FIRST, lv)).CHI;
    const float after = QUALITY_OF(again.REC, COMMON_PEAK_FIT_FUNCS, again.WINDOW, VALUES(again, lv)).CHI;
    return after < 0.7f * before ? again : c.FIRST;
}

// The one-line fit of points first to last (of ys, in the fit's window) with its width held
// at width: at each of HELD_PLACES places across a full width around at, the height and
// background that leave the least sum of squares (a linear fit), and the best place
// refined on a parabola through its neighbours' sums. OK is false where the best place is
// one of the ends or the height is no line's.
CANDIDATE_FIT HELD_WIDTH_FIT(const CANDIDATE_FIT& fit, float width, float at, const std::vector<float>& ys, int first,
                             int last) {
    constexpr int HELD_PLACES = 61;
    CANDIDATE_FIT held;
    held.WINDOW = fit.WINDOW;
    held.NET = fit.NET;
    const auto& xs = PRIMARY_X();
    const float full = PEAK_FULL_WIDTH(width), step = full / static_cast<float>(HELD_PLACES - 1);
    const double n = last - first + 1;
    std::array<double, HELD_PLACES> sums;
    sums.fill(std::numeric_limits<double>::infinity());
    std::size_t best = 0;
    for (std::size_t t = 0; t < sums.size(); ++t) {
        const PEAK_RECORD unit{1.0f, width, at - 0.5f * full + step * static_cast<float>(t), 0.0f};
        double sf = 0.0, sff = 0.0, sy = 0.0, sfy = 0.0, syy = 0.0;
        for (int k = first; k <= last; ++k) {
            float f = 0.0f, dyda[4] = {};
            COMMON_PEAK_FIT_FUNCS(f, dyda, xs[SLOT(k)], unit, 4);
            const double g = static_cast<double>(f), y = static_cast<double>(ys[SLOT(k)]);
            sf += g, sff += g * g, sy += y, sfy += g * y, syy += y * y;
        }
        const double det = n * sff - sf * sf;
        if (!(det > 0.0)) continue;
        const double height = (n * sfy - sf * sy) / det, ground = (sy - height * sf) / n;
        sums[t] = syy - height * sfy - ground * sy;
        if (sums[t] < sums[best] || t == 0) {
            best = t;
            held.REC = {static_cast<float>(height), width, unit[2], static_cast<float>(ground)};
        }
    }
    if (best == 0 || best + 1 == sums.size() || !std::isfinite(sums[best - 1]) || !std::isfinite(sums[best + 1]))
        return held;
    const double curve = sums[best - 1] - 2.0 * sums[best] + sums[best + 1];
    if (curve > 0.0) held.REC[2] += static_cast<float>(0.5 * (sums[best - 1] - sums[best + 1]) / curve) * step;
    held.CONVERGED = held.OK = true;
    held.OK = held.STORABLE();
    return held;
}

// A one-line fit with a width no line has, where two lines do not explain its window
// either: on a line whose window's edges cut its flanks high, the fit's constant
// background can sink under a hill far wider than the line, or the fit shrink to a spike,
// for the profile's flanks are not quite the line's. Fitted again from the width the
// clear lines have at the run's top, it is taken when it is a line on its own evidence
// with such a width and explains the window's points better. On a raised run, where that
// fit too comes out with a width no line has (on a line of five or six times the noise
// on a hump, the noise drew both fits to a spike, or to twice a line's width), the line is
// fitted with that width held, and taken when it is a line on its own evidence and the
// points do not refute the width: it leaves no more than EVIDENCE squared times the noise
// squared over what the fit of any width leaves. OK is false otherwise.
CANDIDATE_FIT ONE_LINE_AGAIN(const CANDIDATE_FIT& fit, const RUN& run, const LINE_WIDTHS& widths, const LEVELS& lv) {
    CANDIDATE_FIT again;
    again.WINDOW = fit.WINDOW;
    again.NET = fit.NET;
    if (!fit.STORABLE() || !widths.KNOWN || widths.HOLDS(fit.REC[1], fit.REC[2])) return again;
    const std::vector<float>& ys = VALUES(fit, lv);
    int first = 1, last = 0;
    INT_BOUNDS_IN_WINDOW(fit.WINDOW.XMIN, fit.WINDOW.XMAX, PRIMARY_SPEC, first, last);
    if (last - first + 1 <= 10) return again;
    float bottom = ys[SLOT(first)];
    for (int k = first + 1; k <= last; ++k) bottom = std::min(bottom, ys[SLOT(k)]);
    const float at = PRIMARY_X()[SLOT(run.TOP)];
    PEAK_RECORD& p = again.REC;
    p = {ys[SLOT(run.TOP)] - bottom, widths.EXPECTED(at), at, bottom};
    again.CONVERGED = FIT_LINES(fit.WINDOW, p, ys);
    again.OK = again.CONVERGED && fit.WINDOW.XMIN <= p[2] && p[2] <= fit.WINDOW.XMAX;
    const float before = QUALITY_OF(fit.REC, COMMON_PEAK_FIT_FUNCS, fit.WINDOW, ys).CHI;
    again.OK = again.STORABLE() && widths.HOLDS(p[1], p[2]) && REAL_LINE(again, widths, lv) &&
               QUALITY_OF(p, COMMON_PEAK_FIT_FUNCS, fit.WINDOW, ys).CHI < before;
    if (again.OK || !run.RAISED) return again;
    CANDIDATE_FIT held = HELD_WIDTH_FIT(fit, widths.EXPECTED(at), at, ys, first, last);
    if (!held.OK) return again;
    const float margin = EVIDENCE * NOISE_ABOUT(lv, held.REC[2]);
    held.OK = REAL_LINE(held, widths, lv) &&
              QUALITY_OF(held.REC, COMMON_PEAK_FIT_FUNCS, fit.WINDOW, ys).CHI <= before + margin * margin;
    return held.OK ? held : again;
}

// Stores a fit with its window (for the weeding) when the store takes it; a fit to the
// points' height above the background under the lines stores its background on it.
void STORE_FIT(PEAK_RECORD rec, bool net, const LEVELS& lv, const XRAY_FIT_WINDOW& window,
               std::vector<XRAY_FIT_WINDOW>& windows) {
    if (net) rec[3] += BACKGROUND_AT(lv, rec[2]);
    const int before = X_RAY_PEAK_STORE.NUM_PEAKS;
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, rec);
    if (X_RAY_PEAK_STORE.NUM_PEAKS != before + 1) return;
    windows.push_back(window);
    windows.back().NET = net;
}

// Proves lines a and b two lines, so that the close-pair weeding leaves them: a proof of
// their own, which says nothing of the lines proven two with either (quartz's K-alpha-2 peak
// at 67.934, proven two with 68.315 by a valley, went for a line apart from its own line
// 67.744 once that was fitted together with 68.315, and was indexed).
void PROVE_TWO(std::vector<KEPT_LINE>& lines, std::size_t a, std::size_t b, int& groups) {
    const int proof = ++groups;
    lines[a].WINDOW.PROOFS.push_back(proof);
    lines[b].WINDOW.PROOFS.push_back(proof);
}

// The other line of the fit of two that kept line i, in the window they shared; none for a
// line of a fit of its own or of three.
const KEPT_LINE* PARTNER_OF(const std::vector<KEPT_LINE>& lines, std::size_t i) {
    const XRAY_FIT_WINDOW& own = lines[i].WINDOW;
    if (!own.SHARED) return nullptr;
    const KEPT_LINE* partner = nullptr;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const XRAY_FIT_WINDOW& w = lines[k].WINDOW;
        if (k == i || !w.SHARED || w.GROUP != own.GROUP || w.XMIN != own.XMIN || w.XMAX != own.XMAX) continue;
        if (partner != nullptr) return nullptr;
        partner = &lines[k];
    }
    return partner;
}

// In doublet mode, a line whose window holds the K-alpha-2 line of a line below it (that
// line itself left out) took that K-alpha-2 line into its own fit and moved toward it: it
// is fitted again as one of two lines with the line below (a line of a fit of two with its
// partner too), in the window widened to hold that line whole. Where both converge within
// half a width of where they were, the new fit stands, when its width is one a line has and
// its background is not sunk (FLOOR_HOLDS), and the two are proven two lines (a group); a
// fit far wider went astray on a background sunk thousands of counts, and its width took a
// line of 3300 counts into the weeding as too wide, and a fit on a background sunk 2000
// counts below the ground made a line where none stands. Where the line is left no tenth of
// its height or no line on its own evidence (EVIDENCE times the noise), it was that
// K-alpha-2 line and goes: a remnant a few counts high lay wherever the noise put it.
void FIT_WITH_KALPHA2_BELOW(std::vector<KEPT_LINE>& lines, const LEVELS& lv, const LINE_WIDTHS& widths, int& groups) {
    if (PREFERENCES.DOUBLET_MODE != DOUBLET_KALPHA) return;
    const std::vector<KEPT_LINE> first = lines;
    std::vector<char> gone(lines.size(), 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const KEPT_LINE& line = first[i];
        for (std::size_t j = 0; j < first.size(); ++j) {
            const KEPT_LINE& below = first[j];
            const float k2 = KALPHA2_OF(below.REC[2]);
            const float width = PEAK_FULL_WIDTH(line.REC[1]);
            // (a line that a fit of two lines took from beyond its window can be the line below
            // itself: fitted as two with itself, it would be split; the narrower width tells, for
            // a fit gone astray can come out far too wide)
            const float apart = 0.5f * std::min(width, PEAK_FULL_WIDTH(below.REC[1]));
            if (below.NET != line.NET || !(below.REC[2] < line.WINDOW.XMIN) || !(line.WINDOW.XMIN < k2) ||
                !(k2 < line.WINDOW.XMAX) || !(line.REC[2] - below.REC[2] > apart))
                continue;
            const XRAY_FIT_WINDOW both{std::max(below.REC[2] - 1.5f * PEAK_FULL_WIDTH(below.REC[1]), MAIN_VIEW_STATE.DATA_XMIN),
                                       line.WINDOW.XMAX, 0};
            // (a line of a fit of two is fitted with its partner too: left out, the partner was
            // taken into the line's fit, and a diopside line of 4781 counts came out twice a
            // line's width and was weeded)
            float p[8] = {below.REC[0], line.REC[1], below.REC[2], line.REC[3], line.REC[0], line.REC[2]};
            const KEPT_LINE* partner = PARTNER_OF(first, i);
            if (partner != nullptr) p[6] = partner->REC[0], p[7] = partner->REC[2];
            const std::span<float> parms(p, partner != nullptr ? 8 : 6);
            const std::vector<float>& values = line.NET ? lv.NET : PRIMARY_Y();
            if (!FIT_LINES(both, parms, values) || !(std::fabs(p[2] - below.REC[2]) < 0.5f * width))
                break;
            const float noise = QUALITY_OF(parms, PEAKS_FIT_FUNCS, both, values).NOISE;
            if (!(p[4] > 0.1f * line.REC[0]) || !(HEIGHT_OF({p[4], p[1], p[5], 0.0f}) >= EVIDENCE * noise)) {
                gone[i] = 1;
            } else if (std::fabs(p[5] - line.REC[2]) < 0.5f * width && widths.HOLDS(p[1], p[5]) &&
                       FLOOR_HOLDS(p[3], line.NET, noise)) {
                lines[i].REC = {p[4], p[1], p[5], p[3]};
                PROVE_TWO(lines, j, i, groups);
            }
            break;
        }
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!gone[i]) lines[k++] = lines[i];
    lines.resize(k);
}

// Whether a one-line fit (its quality q) is two lines fitted as one: two lines well
// narrower than it, half a width apart inside its window and each a fifth of the other's
// height or more, explain its points markedly better. Judged without the clear lines'
// widths, which such fits would set.
bool TWO_AS_ONE(const CANDIDATE_FIT& one, const FIT_QUALITY& q, const LEVELS& lv) {
    const float wide = std::fabs(one.REC[1]), narrow = 0.6f * wide, at = one.REC[2];
    const float apart = std::sqrt(0.5f * (wide * wide - narrow * narrow)), amp = 0.5f * one.REC[0] * wide / narrow;
    float best[6] = {};
    FIT_QUALITY q2;
    if (!BEST_FIT(std::vector<std::array<float, 6>>{{amp, narrow, at - apart, one.REC[3], amp, at + apart}}, one.WINDOW,
                  VALUES(one, lv), best, q2) ||
        !EXPLAINS_BETTER(q, q2, 2, MISFIT_PER_POINT(q2, 6), TWO_LINES_BETTER))
        return false;
    const PEAK_RECORD a{best[0], best[1], best[2], best[3]}, b{best[4], best[1], best[5], best[3]};
    const float full = PEAK_FULL_WIDTH(best[1]), inset = 0.75f * full;
    const auto within = [&](const PEAK_RECORD& r) {
        return HEIGHT_OF(r) > 0.0f && one.WINDOW.XMIN + inset < r[2] && r[2] < one.WINDOW.XMAX - inset;
    };
    return std::fabs(best[1]) < 0.75f * wide && within(a) && within(b) && CLEAR_PAIR(a, b, full);
}

// Whether a candidate's first fit is a clear line: inside its own run, on a background not
// sunk (FLOOR_HOLDS), twice EVIDENCE times the noise of its height high, and no two lines
// fitted as one. A run of three points is none: its fit rests on few points (with its
// width among the clear lines', a diopside cluster's fit of three lost a strong line).
// Runs on low ground, below the threshold, are asked for apart (on_low_ground).
bool CLEAR_LINE(const CANDIDATE& c, const LEVELS& lv, bool on_low_ground = false) {
    if (c.SLID || !c.FIRST.STORABLE() || c.LOW_GROUND != on_low_ground || c.PART.CLEAR_TOP) return false;
    const FIT_QUALITY q = QUALITY_OF(c.FIRST.REC, COMMON_PEAK_FIT_FUNCS, c.FIRST.WINDOW, VALUES(c.FIRST, lv));
    return FLOOR_HOLDS(c.FIRST.REC[3], c.FIRST.NET, q.NOISE) &&
           HEIGHT_OF(c.FIRST.REC) >= 2.0f * EVIDENCE * HEIGHT_NOISE(q, c.FIRST.WINDOW, c.FIRST.REC[1]) &&
           !TWO_AS_ONE(c.FIRST, q, lv);
}

// The widths of the first fits that are clear lines (CLEAR_LINE). (Where lines have close
// neighbours other fits can be half the clear ones, and the trend through them made the
// pairs' own fits of two too narrow for lines.) Lines found on low ground, below the
// threshold, are judged by these widths and set none: with theirs, more cells came out
// wrong on generated patterns. Only where fewer than three lines above the threshold are
// clear do the clear lines on low ground count too: a pattern of few lines on a hump had
// one clear line above it, two lines fitted as one, and its width made the fit of two of
// a pair 1.6 widths apart too narrow for lines; the pair was kept as one peak between
// them in most draws.
LINE_WIDTHS CLEAR_LINE_WIDTHS(const std::vector<CANDIDATE>& candidates, const LEVELS& lv) {
    std::vector<float> xs, ws;
    for (const bool low : {false, true}) {
        if (low && xs.size() >= 3) break;
        for (const CANDIDATE& c : candidates) {
            if (!CLEAR_LINE(c, lv, low)) continue;
            xs.push_back(c.FIRST.REC[2]);
            ws.push_back(std::fabs(c.FIRST.REC[1]));
        }
    }
    return WIDTHS_THROUGH(xs, ws);
}

// Lines closer than NEIGHBOURS_APART full widths bend each other's fits: a window that
// holds one holds the other's flank, or cuts it (the measured lines' tails reach further
// than the profile's full width says: at three a neighbour still pulled a line 0.04 off).
// They are fitted again together over a window reaching NEIGHBOURS_MARGIN full widths
// beyond them, with the lines' tails, however close: the lines of one fit of two or three
// too, whose flat background, raised by the flanks its window cut (to 4200 counts on
// ground of 50), held them off their places (diopside's 81.486 0.02 off toward three lines
// 0.17-0.2 above it, which that fit took for one), and two with fits of their own, where a
// line's one fit that took in a neighbour under a width away came out too wide, and with it
// taken off the points the neighbour was located up to 0.03 degrees away from it
// (diopside's 62.06 below 62.17). A joint fit that leaves a line under JOINT_LEAST_SHARE
// of its height is refused: that peak was a fit of its neighbours' flanks, or a weak line
// the common width cannot hold. Where it alone of three or more fell so low, and its own
// fit came out FLANKS_WIDER than the joint fit's width, it was flanks: it goes, and the
// others are fitted together without it (seen between two lines of a fit of three: a wide
// fit of 19,438 counts that the joint fit cut to 706, which the import then indexed, and
// which held the others 0.01 degrees off; weak lines beside strong ones fell as low, with
// fits as narrow as their neighbours').
constexpr float NEIGHBOURS_APART = 4.0f;
constexpr float NEIGHBOURS_MARGIN = 2.0f;
constexpr float JOINT_LEAST_SHARE = 0.25f, FLANKS_WIDER = 1.3f;

// The slope parms[4] of a line's straight background (per degree from its location
// parms[2]) added to the line's model and its derivatives.
void ADD_SLOPE(float& y, std::span<float> dyda, float x, std::span<const float> parms) {
    y += parms[4] * (x - parms[2]);
    dyda[2] -= parms[4];
    dyda[4] = x - parms[2];
}

// One line (TAILED_LINE) on a straight background: amplitude, width, location, background
// at the location, and the background's slope.
void LINE_ON_A_SLOPE(float& y, std::span<float> dyda, float x, std::span<const float> parms, int na) {
    for (int i = 0; i < na && static_cast<std::size_t>(i) < dyda.size(); ++i) dyda[static_cast<std::size_t>(i)] = 0.0f;
    y = 0.0f;
    if (na != 5 || dyda.size() < 5 || parms.size() < 5) return;
    TAILED_LINE(y, dyda.first(4), x, parms.first(4), 4);
    ADD_SLOPE(y, dyda, x, parms);
}

// The fits (amplitude, width, location; TAILED_LINE) summed at x, on no background.
float FITS_AT(const std::vector<PEAK_RECORD>& fits, float x) {
    float sum = 0.0f, unused[4];
    for (const PEAK_RECORD& o : fits) {
        const float p[4] = {o[0], o[1], o[2], 0.0f};
        float y = 0.0f;
        TAILED_LINE(y, unused, x, p, 4);
        sum += y;
    }
    return sum;
}

// The stored peaks' fits (amplitude, width, location).
std::vector<PEAK_RECORD> STORED_FITS() {
    const auto& s = X_RAY_PEAK_STORE;
    std::vector<PEAK_RECORD> stored;
    for (int i = 1; i <= s.NUM_PEAKS; ++i) stored.push_back({s.PEAK_INTS[SLOT(i)], s.PEAK_WID[SLOT(i)], s.PEAK_LOCS[SLOT(i)], 0.0f});
    return stored;
}

// The model (its parameters p) fitted to the points from a full width f below lo to one
// above hi (above hi's K-alpha-2 line in doublet mode), their heights above the background
// under the lines less the others' fits (amplitude, width, location): how it explains them
// (no CHI when the fit fails), and in left_at, when given, what it leaves at each point (x,
// difference).
FIT_QUALITY FIT_ALONE(const LEVELS& lv, float lo, float hi, float f, const std::vector<PEAK_RECORD>& others,
                      std::span<float> p, FIT_MODEL model, std::vector<std::array<float, 2>>* left_at = nullptr) {
    FIT_QUALITY q;
    hi = HIGH_END(hi);
    int a = 1, b = 0;
    INT_BOUNDS_IN_WINDOW(lo - f, hi + f, PRIMARY_SPEC, a, b);
    if (b - a + 1 < 10) return q;
    std::vector<float> xs, ys;
    for (int m = a; m <= b; ++m) {
        const float x = PRIMARY_X()[SLOT(m)];
        xs.push_back(x);
        ys.push_back(lv.NET[SLOT(m)] - FITS_AT(others, x));
    }
    const int na = static_cast<int>(p.size());
    if (!FIT_QUIETLY(xs, ys, p, na, model)) return q;
    std::vector<float> steps, unused(p.size());
    float previous = 0.0f, chi = 0.0f;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        float y = 0.0f;
        model(y, unused, xs[k], p, na);
        const float left = ys[k] - y;
        if (left_at != nullptr) left_at->push_back({xs[k], left});
        chi += left * left;
        if (k > 0) steps.push_back(std::fabs(left - previous));
        previous = left;
    }
    q.NOISE = NOISE_OF_STEPS(steps);
    q.CHI = chi;
    q.POINTS = static_cast<int>(xs.size());
    return q;
}

// A line (amplitude, width, location, offset) alone again, the others' fits taken off the
// points, on a straight background over a full width either side of it (FIT_ALONE): their
// flanks, which the profile follows only near their tops, lean on it there as a slope.
// The fit (amplitude, width, location, offset, slope) in q; false when it fails.
bool LINE_ALONE(const LEVELS& lv, const PEAK_RECORD& line, const std::vector<PEAK_RECORD>& others, float (&q)[5],
                float& noise) {
    q[0] = line[0], q[1] = line[1], q[2] = line[2], q[3] = line[3], q[4] = 0.0f;
    const FIT_QUALITY fit = FIT_ALONE(lv, line[2], line[2], PEAK_FULL_WIDTH(line[1]), others, q, LINE_ON_A_SLOPE);
    noise = fit.NOISE;
    return std::isfinite(fit.CHI);
}

// TAILED_PROFILE on a straight background, its share free: amplitude, width, location,
// background at the location, slope, share.
void SHARE_ON_A_SLOPE(float& y, std::span<float> dyda, float x, std::span<const float> parms, int na) {
    for (int i = 0; i < na && static_cast<std::size_t>(i) < dyda.size(); ++i) dyda[static_cast<std::size_t>(i)] = 0.0f;
    y = 0.0f;
    if (na != 6 || dyda.size() < 6 || parms.size() < 6) return;
    TAILED_PROFILE(parms[5], y, dyda.first(4), dyda[5], x, parms.first(4));
    ADD_SLOPE(y, dyda, x, parms);
}

// The share of the measured lines' profile in tails the Gaussian lacks (TAILED_PROFILE):
// the share fitted to each clear line with no other run's top within TAIL_REACH full widths
// over that reach, the median over the lines (each held to 0 to 1). 0 with fewer than
// three such lines or with another profile than the Gaussian.
constexpr float TAIL_REACH = 2.5f;
float TAIL_SHARE_OF(const std::vector<CANDIDATE>& candidates, const LEVELS& lv) {
    if (PREFERENCES.PEAK_SHAPE != PEAK_SHAPE_GAUSS) return 0.0f;
    const auto& x = PRIMARY_X();
    std::vector<float> shares;
    for (const CANDIDATE& c : candidates) {
        if (!CLEAR_LINE(c, lv)) continue;
        const PEAK_RECORD& rec = c.FIRST.REC;
        const float full = PEAK_FULL_WIDTH(rec[1]), at = rec[2];
        const float hi = HIGH_END(at);
        if (std::any_of(candidates.begin(), candidates.end(), [&](const CANDIDATE& o) {
                const float top = x[SLOT(o.PART.TOP)];
                return &o != &c && top > at - TAIL_REACH * full && top < hi + TAIL_REACH * full &&
                       std::fabs(top - hi) > 0.5f * full;
            }))
            continue;
        float q[6] = {HEIGHT_OF(rec), rec[1], rec[2], 0.0f, 0.0f, 0.5f};
        const FIT_QUALITY fit = FIT_ALONE(lv, at, at, TAIL_REACH * full, {}, q, SHARE_ON_A_SLOPE);
        if (std::isfinite(fit.CHI) && std::isfinite(q[5]) && q[0] > 0.0f) shares.push_back(std::clamp(q[5], 0.0f, 1.0f));
    }
    if (shares.size() < 3) return 0.0f;
    std::nth_element(shares.begin(), shares.begin() + static_cast<std::ptrdiff_t>(shares.size() / 2), shares.end());
    return shares[shares.size() / 2];
}

// Where LINE_ALONE puts the line (AT); NaN when that fit fails or moves the line by reach
// full widths or more. In a dense cluster whose stored fits are rough (several lines fitted
// as one, far wider than a line), the tails of those fits can bend the line's fit past its
// reach; it is then fitted again beside the fits without tails. NO_LINE: the first fit
// converged with no height at all.
struct ALONE {
    float AT = std::nanf("");
    bool NO_LINE = false;
};
ALONE LOCATED_ALONE(const LEVELS& lv, const PEAK_RECORD& line, const std::vector<PEAK_RECORD>& others, float reach) {
    ALONE out;
    const auto located = [&](bool first) {
        float q[5], noise = 0.0f;
        const bool ok = LINE_ALONE(lv, line, others, q, noise);
        if (first) out.NO_LINE = ok && !(q[0] > 0.0f);
        return ok && q[0] > 0.0f && std::fabs(q[2] - line[2]) < reach * PEAK_FULL_WIDTH(line[1]) ? q[2] : std::nanf("");
    };
    out.AT = located(true);
    if (std::isfinite(out.AT) || !(TAIL_SHARE > 0.0f)) return out;
    const float share = std::exchange(TAIL_SHARE, 0.0f);
    out.AT = located(false);
    TAIL_SHARE = share;
    return out;
}

// Line k of a joint fit p (one common width) alone again (LOCATED_ALONE), within a quarter
// of a width of where the joint fit put it.
float LOCATION_ON_ITS_OWN(const LEVELS& lv, const std::vector<float>& p, std::size_t lines, std::size_t k) {
    std::vector<PEAK_RECORD> others;
    for (std::size_t o = 0; o < lines; ++o)
        if (o != k) others.push_back({p[AMPLITUDE_AT(o)], p[1], p[LOCATION_AT(o)], 0.0f});
    return LOCATED_ALONE(lv, {p[AMPLITUDE_AT(k)], p[1], p[LOCATION_AT(k)], p[3]}, others, 0.25f).AT;
}

// The stored peak i's d-spacing and hkl, after its location changed.
void LOCATED_AGAIN(int i) {
    GET_D_SPACE(i);
    if (CURRENT_DIFF >= 1 && CURRENT_DIFF <= NUM_DIFF_FILES) {
        INI_SORT_ASSOCIATION(i, CURRENT_DIFF);
        ASSIGN_HKL_TO_PEAK(i, CURRENT_DIFF);
    }
}

// Every stored peak i whose located[i] is a number moves there (LOCATED_AGAIN).
void MOVE_PEAKS_TO(const std::vector<float>& located) {
    auto& s = X_RAY_PEAK_STORE;
    for (int i = 1; i <= s.NUM_PEAKS && SLOT(i) < located.size(); ++i) {
        if (!std::isfinite(located[SLOT(i)])) continue;
        s.PEAK_LOCS[SLOT(i)] = located[SLOT(i)];
        LOCATED_AGAIN(i);
    }
}

// Fits the stored peaks of group (in order of position) together to the points' height
// above the background under the lines: one common width, one offset. The peaks take the
// joint fit only when it converges with a width the pattern's clear lines have, every
// line keeps JOINT_LEAST_SHARE of its amplitude and moves by less than half a width; each
// line's location then comes from its fit on its own where that holds. Gives the stored
// peak that alone of three or more kept less, its own fit FLANKS_WIDER than the joint one:
// a fit of its neighbours' flanks, which the caller removes (else 0).
int FIT_TOGETHER(const std::vector<int>& group, const LEVELS& lv, const LINE_WIDTHS& widths,
                 const std::function<float(int)>& fwhm_at) {
    auto& s = X_RAY_PEAK_STORE;
    const int lo = group.front(), hi = group.back();
    const float hi_x = HIGH_END(s.PEAK_LOCS[SLOT(hi)]);
    const float xmin = std::max(s.PEAK_LOCS[SLOT(lo)] - NEIGHBOURS_MARGIN * fwhm_at(lo), MAIN_VIEW_STATE.DATA_XMIN);
    const float xmax = std::min(hi_x + NEIGHBOURS_MARGIN * fwhm_at(hi), MAIN_VIEW_STATE.DATA_XMAX);
    int from = 1, to = 0;
    INT_BOUNDS_IN_WINDOW(xmin, xmax, PRIMARY_SPEC, from, to);
    const std::size_t lines = group.size(), na = 2 + 2 * lines;
    if (to - from + 1 <= static_cast<int>(2 * na)) return 0;
    std::vector<float> p(na, 0.0f), ws;
    for (int i : group) ws.push_back(WIDTH(i));
    std::nth_element(ws.begin(), ws.begin() + static_cast<std::ptrdiff_t>(ws.size() / 2), ws.end());
    p[1] = ws[ws.size() / 2];
    for (std::size_t k = 0; k < lines; ++k) {
        p[AMPLITUDE_AT(k)] = s.PEAK_INTS[SLOT(group[k])];
        p[LOCATION_AT(k)] = s.PEAK_LOCS[SLOT(group[k])];
    }
    const std::span<const float> xs(PRIMARY_X().data() + SLOT(from), static_cast<std::size_t>(to - from + 1));
    const std::span<const float> ys(lv.NET.data() + SLOT(from), xs.size());
    if (!FIT_QUIETLY(xs, ys, p, static_cast<int>(na), TAILED_LINES) ||
        !widths.HOLDS(p[1], 0.5f * (s.PEAK_LOCS[SLOT(lo)] + s.PEAK_LOCS[SLOT(hi)])))
        return 0;
    int flanks = 0, faint = 0;
    for (std::size_t k = 0; k < lines; ++k) {
        if (!(std::fabs(p[LOCATION_AT(k)] - s.PEAK_LOCS[SLOT(group[k])]) < 0.5f * PEAK_FULL_WIDTH(p[1]))) return 0;
        if (!(p[AMPLITUDE_AT(k)] > JOINT_LEAST_SHARE * std::fabs(s.PEAK_INTS[SLOT(group[k])]))) flanks = group[k], ++faint;
    }
    if (faint > 0) return faint == 1 && lines > 2 && WIDTH(flanks) > FLANKS_WIDER * std::fabs(p[1]) ? flanks : 0;
    std::vector<float> own(lines);
    for (std::size_t k = 0; k < lines; ++k) own[k] = LOCATION_ON_ITS_OWN(lv, p, lines, k);
    for (std::size_t k = 0; k < lines; ++k) {
        const int i = group[k];
        const float loc = std::isfinite(own[k]) ? own[k] : p[LOCATION_AT(k)];
        s.PEAK_INTS[SLOT(i)] = p[AMPLITUDE_AT(k)];
        s.PEAK_WID[SLOT(i)] = p[1];
        s.PEAK_LOCS[SLOT(i)] = loc;
        s.PEAK_BG[SLOT(i)] = p[3] + BACKGROUND_AT(lv, loc);
        LOCATED_AGAIN(i);
    }
    return 0;
}

// Fits every run of stored peaks that stand closer than NEIGHBOURS_APART full widths to
// the next one again together (FIT_TOGETHER). A peak that fit shows to be its neighbours'
// flanks goes (with its window), and the others are fitted again without it.
void FIT_NEIGHBOURS_TOGETHER(const LEVELS& lv, const LINE_WIDTHS& widths, std::vector<XRAY_FIT_WINDOW>& windows) {
    const auto& s = X_RAY_PEAK_STORE;
    std::vector<int> gone;
    std::vector<int> order;
    for (int i = 1; i <= s.NUM_PEAKS; ++i) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return s.PEAK_LOCS[SLOT(a)] < s.PEAK_LOCS[SLOT(b)]; });
    const std::function<float(int)> fwhm_at = [&](int i) {
        return PEAK_FULL_WIDTH(widths.KNOWN ? widths.EXPECTED(s.PEAK_LOCS[SLOT(i)]) : WIDTH(i));
    };
    std::size_t first = 0;
    while (first < order.size()) {
        std::size_t last = first;
        while (last + 1 < order.size() &&
               s.PEAK_LOCS[SLOT(order[last + 1])] - s.PEAK_LOCS[SLOT(order[last])] < NEIGHBOURS_APART * fwhm_at(order[last]))
            ++last;
        if (last > first) {
            std::vector<int> group(order.begin() + static_cast<std::ptrdiff_t>(first),
                                   order.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            const int flanks = FIT_TOGETHER(group, lv, widths, fwhm_at);
            if (flanks > 0) {
                group.erase(std::find(group.begin(), group.end(), flanks));
                FIT_TOGETHER(group, lv, widths, fwhm_at);
                gone.push_back(flanks);
            }
        }
        first = last + 1;
    }
    REMOVE_PEAKS(gone, windows);
}

// A line of a fit of two or three lines in one window shares one width and one flat
// background with the others and takes a share of every line the fit left out: in a dense
// cluster, where a window holds more lines than the fit (or their flanks, when it is
// widened to hold its lines whole), it came out up to 0.05 degrees off its own, too close
// to its neighbours for a joint fit to move it. Each such stored peak takes its location
// alone (LOCATED_ALONE, every other stored peak's fit taken off the points) where that
// moves it by a twentieth of a width or more and by less than 0.35 of one: a smaller move
// is what the profile's flanks alone make beside a close neighbour the fit held (noise-free,
// two lines 1.4 widths apart moved 0.004 degrees away from their places); a move of half a
// width is a slide onto a strong neighbour's flank, which the neighbour's fit leaves
// behind (diopside's 78.167 of 660 counts, 0.8 widths above a blend of 5300, went 0.09
// toward it and was indexed there). A peak whose fit alone comes out with no height is no
// line: its fit took a neighbour's flank or K-alpha-2 line, or what a background raised far
// above the ground left, for one, and it goes (diopside's 61.480 of 19,000 counts had a
// second line of 2500 put 0.28 above it, between its K-alpha-2 line and 61.678 of 1700,
// on a background of 2400 over ground of 330; it was indexed and moved a by 0.002 A).
constexpr float SHARED_FIT_LEAST_MOVE = 0.05f;
constexpr float SHARED_FIT_REACH = 0.35f;
void LOCATE_SHARED_FITS_ALONE(const LEVELS& lv, std::vector<XRAY_FIT_WINDOW>& windows) {
    auto& s = X_RAY_PEAK_STORE;
    if (windows.size() != static_cast<std::size_t>(s.NUM_PEAKS)) return;
    const std::vector<PEAK_RECORD> stored = STORED_FITS();
    std::vector<float> alone(stored.size(), std::nanf(""));
    std::vector<int> none;
    for (int i = 1; i <= s.NUM_PEAKS; ++i) {
        if (!windows[SLOT(i)].SHARED) continue;
        std::vector<PEAK_RECORD> others = stored;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(SLOT(i)));
        const float loc = s.PEAK_LOCS[SLOT(i)];
        const PEAK_RECORD line{s.PEAK_INTS[SLOT(i)], s.PEAK_WID[SLOT(i)], loc, s.PEAK_BG[SLOT(i)] - BACKGROUND_AT(lv, loc)};
        const ALONE a = LOCATED_ALONE(lv, line, others, SHARED_FIT_REACH);
        if (a.NO_LINE) {
            none.push_back(i);
            continue;
        }
        if (std::fabs(a.AT - loc) >= SHARED_FIT_LEAST_MOVE * PEAK_FULL_WIDTH(line[1])) alone[SLOT(i)] = a.AT;
    }
    MOVE_PEAKS_TO(alone);
    REMOVE_PEAKS(none, windows);
}

// A run above the threshold whose top has no stored peak within half a line's width (nor,
// in doublet mode, a stored peak's K-alpha-2 line) lost its line to a fit that went astray
// or to the weeding: in a dense cluster its fits of one and two lines slid onto neighbours
// or were removed as too wide. Its line is fitted alone there (LINE_ALONE, every stored
// peak's fit taken off the points) and kept when it is a line the threshold sees and one on
// its own evidence at the run's top: the threshold's margin and EVIDENCE times the noise of
// one point high, a width the clear lines have, its background not sunk, the points there
// standing half its height above the others' fits, and no K-alpha-2 line. (The stretches a
// raised background or low ground made give many more noise runs than lost lines.) A
// K-alpha-2 peak of a line kept here goes (KALPHA2_PEAK): the weeding, which removes such
// peaks, ran while the line was missing (calcite's 61.164, the K-alpha-2 line of a line
// whose fits had failed, was kept and indexed).
void KEEP_LINES_OF_EMPTY_RUNS(const std::vector<CANDIDATE>& candidates, const LEVELS& lv, const LINE_WIDTHS& widths,
                              std::vector<XRAY_FIT_WINDOW>& windows) {
    auto& s = X_RAY_PEAK_STORE;
    if (!widths.KNOWN || windows.size() != static_cast<std::size_t>(s.NUM_PEAKS)) return;
    const bool doublet = PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA;
    std::vector<PEAK_RECORD> stored = STORED_FITS();
    int kept_from = s.NUM_PEAKS + 1;
    const auto near = [&](float at, float half) {
        return std::any_of(stored.begin(), stored.end(), [&](const PEAK_RECORD& r) {
            return std::fabs(r[2] - at) < half || (doublet && std::fabs(KALPHA2_OF(r[2]) - at) < half);
        });
    };
    // whether a line fitted alone (amplitude, width, location, offset; the noise about its
    // fit), beside the stored peaks and the other lines of its fit, is one to keep
    const auto clear = [&](const PEAK_RECORD& rec, float noise, const std::vector<PEAK_RECORD>& beside) {
        const float height = HEIGHT_OF(rec), full = PEAK_FULL_WIDTH(rec[1]);
        return height >= lv.MARGIN && height >= EVIDENCE * noise && widths.HOLDS(rec[1], rec[2]) &&
               !near(rec[2], 0.5f * full) && rec[3] >= -0.25f * height - EVIDENCE * noise &&
               DATA_ABOVE_BACKGROUND(lv, rec[2]) - FITS_AT(stored, rec[2]) - FITS_AT(beside, rec[2]) >= HALF_AT_CENTRE(rec, lv) &&
               !KALPHA2_LINE(lv, rec[2], height, full);
    };
    const auto keep = [&](const PEAK_RECORD& rec) {
        const int before = s.NUM_PEAKS;
        const float full = PEAK_FULL_WIDTH(rec[1]);
        STORE_FIT(rec, true, lv, {rec[2] - full, rec[2] + full, 0}, windows);
        if (s.NUM_PEAKS == before + 1) stored.push_back({rec[0], rec[1], rec[2], 0.0f});
    };
    for (const CANDIDATE& c : candidates) {
        if (c.PART.RAISED || c.LOW_GROUND) continue;
        const float top = PRIMARY_X()[SLOT(c.PART.TOP)];
        const float width = widths.EXPECTED(top), fe = PEAK_FULL_WIDTH(width), half = 0.5f * fe;
        if (near(top, half)) continue;
        const float ht = std::max(ABOVE_BACKGROUND(lv, c.PART.TOP), 1.0f);
        float q[5], noise = 0.0f;
        if (!LINE_ALONE(lv, {ht, width, top, 0.0f}, stored, q, noise)) continue;
        const PEAK_RECORD rec{q[0], q[1], q[2], q[3]};
        if (std::fabs(q[2] - top) < half && clear(rec, noise, {})) {
            keep(rec);
            continue;
        }
        // A fit far wider than a line is two lines fitted as one: they are fitted as two of
        // one width, the run's top and a line beside it on either side (the better fit), and
        // each is kept on the same terms within the run.
        if (!widths.TOO_WIDE(q[1], q[2])) continue;
        float p[6] = {}, least = std::numeric_limits<float>::infinity();
        for (const float side : {-0.8f, 0.8f}) {
            float t[6] = {ht, width, top, 0.0f, 0.5f * ht, top + side * fe};
            if (side < 0.0f) std::swap(t[0], t[4]), std::swap(t[2], t[5]);
            const FIT_QUALITY fit = FIT_ALONE(lv, t[2], t[5], fe, stored, t, PEAKS_FIT_FUNCS);
            if (fit.CHI < least) least = fit.CHI, noise = fit.NOISE, std::copy(t, t + 6, p);
        }
        if (!std::isfinite(least) || !(std::fabs(p[5] - p[2]) >= half)) continue;
        const PEAK_RECORD one{p[0], p[1], p[2], p[3]}, two{p[4], p[1], p[5], p[3]};
        const float from = PRIMARY_X()[SLOT(c.PART.FIRST)] - half, to = PRIMARY_X()[SLOT(c.PART.LAST)] + half;
        const auto holds = [&](const PEAK_RECORD& line, const PEAK_RECORD& other) {
            return from <= line[2] && line[2] <= to && clear(line, noise, {{other[0], other[1], other[2], 0.0f}});
        };
        const bool first = holds(one, two), second = holds(two, one);
        if (first) keep(one);
        if (second) keep(two);
    }
    if (!doublet) return;
    for (int i = kept_from; i <= s.NUM_PEAKS; ++i) {
        for (int j = 1; j < kept_from; ++j) {
            if (!KALPHA2_PEAK(i, j)) continue;
            REMOVE_PEAK(j, windows);
            --i, --kept_from;
            break;
        }
    }
}

// The slope of the background under the lines from x = from to x = to (least squares, x
// taken from `from` so that the 32-bit sums keep the slope's digits); NaN over fewer than
// five points.
double BACKGROUND_SLOPE(const LEVELS& lv, float from, float to) {
    int a = 1, b = 0;
    INT_BOUNDS_IN_WINDOW(from, to, PRIMARY_SPEC, a, b);
    const int n = b - a + 1;
    if (n < 5) return std::nan("");
    std::vector<float> columns(2 * static_cast<std::size_t>(n));
    for (int m = a; m <= b; ++m) {
        columns[static_cast<std::size_t>(m - a)] = PRIMARY_X()[SLOT(m)] - from;
        columns[static_cast<std::size_t>(n + m - a)] = lv.BACKGROUND[SLOT(m)];
    }
    float slope = std::nanf(""), intercept = 0.0f;
    CALCULATE_LST_SQRS(columns.data(), n, slope, intercept);
    return static_cast<double>(slope);
}

// The single-peak fit's flat background cannot follow a sloping one (an amorphous hump's
// flank), and a line fitted to the spectrum's own points there is pulled uphill: the
// Gaussian leans into the slope by about the root of 2 times the slope times the square of
// its width over its height (0.012 degrees in one draw, several times the counting noise's
// own error of the location). Where such a stored peak stands alone in its window (no other
// peak nor K-alpha-2 line within two full widths of it) and the background under the lines
// falls or rises the same way on both sides of it, from two to SLOPE_READ full widths
// away (the steeper side at most twice as steep: a line the search left out bends that
// curve on one side only), the peak is fitted again in its window to the points less that
// slope. It takes the new location when the slope changes the background over half the
// window by more than three times the counting noise of one point there (on a flat
// background nothing changes) and the location moved by less than a quarter of a width.
constexpr float SLOPE_READ = 10.0f;
void LOCATE_LINES_ON_A_SLOPE(const LEVELS& lv, const std::vector<XRAY_FIT_WINDOW>& windows) {
    auto& s = X_RAY_PEAK_STORE;
    if (windows.size() != static_cast<std::size_t>(s.NUM_PEAKS)) return;
    std::vector<float> located(windows.size(), std::nanf(""));
    for (int i = 1; i <= s.NUM_PEAKS; ++i) {
        const float at = s.PEAK_LOCS[SLOT(i)], full = PEAK_FULL_WIDTH(s.PEAK_WID[SLOT(i)]);
        const XRAY_FIT_WINDOW& window = windows[SLOT(i)];
        if (window.NET) continue;
        const float lo = window.XMIN - 2.0f * full, hi = std::max(window.XMAX, HIGH_END(at)) + 2.0f * full;
        bool alone = true;
        for (int o = 1; o <= s.NUM_PEAKS && alone; ++o) {
            const float other = s.PEAK_LOCS[SLOT(o)];
            alone = o == i || ((other <= lo || other >= hi) && (HIGH_END(other) <= lo || HIGH_END(other) >= hi));
        }
        if (!alone) continue;
        const double below = BACKGROUND_SLOPE(lv, at - SLOPE_READ * full, at - 2.0f * full);
        const double above = BACKGROUND_SLOPE(lv, HIGH_END(at) + 2.0f * full, HIGH_END(at) + SLOPE_READ * full);
        if (!(below * above > 0.0) || std::fabs(below) > 2.0 * std::fabs(above) || std::fabs(above) > 2.0 * std::fabs(below))
            continue;
        const double slope = 0.5 * (below + above);
        const float background = std::max(s.PEAK_BG[SLOT(i)], 1.0f);
        const double half = 0.5 * static_cast<double>(window.XMAX - window.XMIN);
        if (!(std::fabs(slope) * half > 3.0 * static_cast<double>(std::sqrt(background)))) continue;
        int a = 1, b = 0;
        INT_BOUNDS_IN_WINDOW(window.XMIN, window.XMAX, PRIMARY_SPEC, a, b);
        if (b - a + 1 < 10) continue;
        std::vector<float> xs, ys;
        for (int m = a; m <= b; ++m) {
            const float x = PRIMARY_X()[SLOT(m)];
            xs.push_back(x);
            ys.push_back(PRIMARY_Y()[SLOT(m)] - static_cast<float>(slope * static_cast<double>(x - at)));
        }
        float q[4] = {s.PEAK_INTS[SLOT(i)], s.PEAK_WID[SLOT(i)], at, s.PEAK_BG[SLOT(i)]};
        if (FIT_QUIETLY(xs, ys, q, 4, COMMON_PEAK_FIT_FUNCS) && q[0] > 0.0f && std::fabs(q[2] - at) < 0.25f * full)
            located[SLOT(i)] = q[2];
    }
    MOVE_PEAKS_TO(located);
}

// A stored line beside a line the search left out (below the threshold, or in a run whose
// fit took another line) was fitted in a window that holds that neighbour's flank or cuts
// it: on generated patterns a neighbour half as high, two widths away, pulled calcite's
// lines by up to 0.02 degrees (twenty to thirty times the counting noise's own error of
// their locations) and moved the c edge by 0.003 angstrom. Each stored peak is fitted again,
// every other stored peak's fit taken off the points, over UNSEEN_REACH full widths either
// side: as one line, and as two with the second started at the highest point the one line
// leaves more than three quarters of a width from it (and from its K-alpha-2 line). The
// peak takes its location in the fit of two when the second is a line of its own: EVIDENCE
// times the noise high, a full width from every stored peak and K-alpha-2 line, the two
// explaining the points better than one by TWO_LINES_BETTER with a width the clear lines
// have, and leaving no more than UNSEEN_MISFIT times the noise's misfit per point, and the
// misfit of the profile's shape (UNSEEN_SHAPE of the line's height): in a dense cluster the
// window holds more lines than two, and moving one line by a fit of two there made more
// cells wrong than right. The line must move by less than a quarter of a width. Beside a
// strong line the weaker lines of its window and the tails leave a shape misfit of up to
// one and a half percent of its height; held to the half percent that noise-free data
// show alone, strong lines kept locations pulled up to 0.02 degrees toward a neighbour
// under the threshold (quartz's 68.31, 22,600 counts, toward 68.14).
constexpr float UNSEEN_REACH = 2.5f;
constexpr float UNSEEN_MISFIT = 2.0f, UNSEEN_SHAPE = 0.015f;
void LOCATE_LINES_BESIDE_UNSEEN_ONES(const LEVELS& lv, const LINE_WIDTHS& widths) {
    auto& s = X_RAY_PEAK_STORE;
    const bool doublet = PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA;
    const std::vector<PEAK_RECORD> stored = STORED_FITS();
    std::vector<float> located(stored.size(), std::nanf(""));
    for (int i = 1; i <= s.NUM_PEAKS && SLOT(i) < stored.size(); ++i) {
        const float at = s.PEAK_LOCS[SLOT(i)], full = PEAK_FULL_WIDTH(s.PEAK_WID[SLOT(i)]), reach = UNSEEN_REACH * full;
        std::vector<PEAK_RECORD> others = stored;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(SLOT(i)));
        float one[4] = {s.PEAK_INTS[SLOT(i)], s.PEAK_WID[SLOT(i)], at, 0.0f};
        std::vector<std::array<float, 2>> left;
        const FIT_QUALITY q1 = FIT_ALONE(lv, at, at, reach, others, one, TAILED_LINE, &left);
        if (!std::isfinite(q1.CHI) || !(one[0] > 0.0f)) continue;
        const auto off_the_line = [&](float x, float line, float distance) {
            return std::fabs(x - line) >= distance && !(doublet && std::fabs(x - KALPHA2_OF(line)) < distance);
        };
        float start = 0.0f, rise = -std::numeric_limits<float>::infinity();
        for (const auto& [x, difference] : left)
            if (off_the_line(x, one[2], 0.75f * full) && difference > rise) rise = difference, start = x;
        if (!(rise >= EVIDENCE * q1.NOISE)) continue;
        float two[6] = {one[0], one[1], one[2], one[3], rise, start};
        const FIT_QUALITY q2 = FIT_ALONE(lv, at, at, reach, others, two, TAILED_LINES);
        if (!std::isfinite(q2.CHI)) continue;
        const float second = two[5], misfit = MISFIT_PER_POINT(q2, 6);
        const bool line = two[0] > 0.0f && two[4] >= EVIDENCE * q2.NOISE && off_the_line(second, two[2], 0.75f * full) &&
                          second > at - reach && second < HIGH_END(at) + reach &&
                          std::all_of(others.begin(), others.end(),
                                      [&](const PEAK_RECORD& o) { return off_the_line(second, o[2], full); }) &&
                          (!widths.KNOWN || widths.HOLDS(two[1], at));
        if (line && EXPLAINS_BETTER(q1, q2, 2, misfit, TWO_LINES_BETTER) &&
            misfit <= UNSEEN_MISFIT * q2.NOISE * q2.NOISE + UNSEEN_SHAPE * UNSEEN_SHAPE * two[0] * two[0] &&
            std::fabs(two[2] - at) < 0.25f * full)
            located[SLOT(i)] = two[2];
    }
    MOVE_PEAKS_TO(located);
}

}  // namespace

void ESTIMATE_XRAY_BACKGROUND(const float* x, const float* y, int n, float half, std::vector<float>& background) {
    background.assign(y, y + std::max(n, 0));
    if (n < 3 || !(half > 0.0f)) return;
    const std::vector<double> noise = NOISE_BY_BLOCKS(x, y, n, static_cast<double>(half));
    std::vector<double> s(y, y + n);
    std::vector<char> use(static_cast<std::size_t>(n), 1);
    // Each pass leaves out the points more than twice their noise above the last curve:
    // the lines' upper parts first, their flanks as the curve sinks beneath them.
    for (int pass = 0; pass < 8; ++pass) {
        LOCAL_QUADRATIC(x, y, use, n, static_cast<double>(half), s);
        for (std::size_t k = 0; k < s.size(); ++k) use[k] = double(y[k]) - s[k] <= 2.0 * noise[k];
    }
    // Between lines that stand close over a whole half-window the parabolas rest on a few
    // points and can swing far below them; the background never lies below the lowest point
    // within half of it.
    std::deque<int> low;   // indices of rising y over the window, its minimum in front
    int next = 0;
    for (int k = 0; k < n; ++k) {
        while (next < n && double(x[next]) <= double(x[k]) + double(half)) {
            while (!low.empty() && y[low.back()] >= y[next]) low.pop_back();
            low.push_back(next++);
        }
        while (double(x[low.front()]) < double(x[k]) - double(half)) low.pop_front();
        s[static_cast<std::size_t>(k)] = std::max(s[static_cast<std::size_t>(k)], double(y[low.front()]));
    }
    for (std::size_t k = 0; k < s.size(); ++k) background[k] = static_cast<float>(s[k]);
}

XRAY_PEAK_STATS FIND_XRAY_PEAK_STATS() {
    XRAY_PEAK_STATS st;
    const auto& s = X_RAY_PEAK_STORE;
    const int n = s.NUM_PEAKS;
    if (!s.MADE || n <= 0) return st;
    const float nf = static_cast<float>(n);
    float ints2 = 0.0f, wid2 = 0.0f;
    for (int i = 1; i <= n; ++i) {
        const float a = s.PEAK_INTS[SLOT(i)], w = std::fabs(s.PEAK_WID[SLOT(i)]);
        st.MEAN_INTENSITY += a / nf;
        st.MEAN_WIDTH += w / nf;
        ints2 += (a * a) / nf;
        wid2 += (w * w) / nf;
    }
    st.INTENSITY_SPREAD = std::sqrt(std::fabs(ints2 - st.MEAN_INTENSITY * st.MEAN_INTENSITY));
    st.WIDTH_SPREAD = std::sqrt(std::fabs(wid2 - st.MEAN_WIDTH * st.MEAN_WIDTH));
    return st;
}

void WEED_OUT_BAD_XRAY_PEAKS() {
    std::vector<XRAY_FIT_WINDOW> none;
    WEED_OUT_BAD_XRAY_PEAKS(none);
}

void WEED_OUT_BAD_XRAY_PEAKS(std::vector<XRAY_FIT_WINDOW>& windows) {
    const auto& s = X_RAY_PEAK_STORE;
    if (!s.MADE || s.NUM_PEAKS <= 0) return;
    if (windows.size() != static_cast<std::size_t>(s.NUM_PEAKS)) windows.clear();
    XRAY_PEAK_STATS st = FIND_XRAY_PEAK_STATS();
    const float f = SCRUTINY();
    float m = st.MEAN_WIDTH, sd = st.WIDTH_SPREAD;
    for (int k = 0; m < 2.0f * f * sd && k < MAX_SPREAD_HALVINGS; ++k) sd *= 0.75f;
    // The bounds from mean and spread alone remove about half of a store of nearly equal
    // widths, so a peak goes only when it is also an outlier against the median: more than
    // (1 + 1/F) times it (twice at the slider's middle) in the wide pass, less than the
    // median over (1 + 1/F) in the narrow pass. Widths that merely grow with angle, often
    // doubling over a pattern, stay inside that factor.
    const float outlier = WIDTH_OUTLIER();
    if (s.NUM_PEAKS > 4) {
        const float wide = m + sd * (1.0f / (3.0f * f));
        const auto usual = USUAL_WIDTH(windows);
        REMOVE_PEAKS_WHERE([&](int i) { return WIDTH(i) > wide && WIDTH(i) > outlier * usual(i); }, windows);
    }
    while (REMOVE_ONE_DUPLICATE(windows)) {
    }
    while (REMOVE_ONE_CLOSE_PEAK(windows)) {
    }
    st = FIND_XRAY_PEAK_STATS();
    m = st.MEAN_WIDTH;
    sd = st.WIDTH_SPREAD;
    if (sd > m) return;
    if (sd < 0.5f * m) sd *= 2.0f;
    const float narrow = m - sd;
    const auto usual = USUAL_WIDTH(windows);
    REMOVE_PEAKS_WHERE([&](int i) { return WIDTH(i) < narrow && WIDTH(i) < usual(i) / outlier; }, windows);
}

void GET_XRAY_PEAK_SCR_WID(int ipk, float& w, float t) {
    const float low = 0.4f * t;
    WINDOW_HALF_WIDTH(ipk, w, [low](int) { return low; });
}

void GET_XRAY_TOL() {
    if (XRAY_PAGE.SEARCH_TOLERANCE_POSITION)
        PEAK_SEARCH_TOL = static_cast<float>(XRAY_PAGE.SEARCH_TOLERANCE_POSITION()) / 100.0f;
}

void AUTO_FIND_XRAY_PEAKS() {
    const std::size_t p = SLOT(PRIMARY_SPEC);
    if (PRIMARY_SPEC < 1 || p >= SPECDATA.X.size() || p >= SPECDATA.Y.size() || p >= SPECDATA.NUMDATA.size())
        return;
    float sd = 0.0f, mean = 0.0f;
    FIND_NOISE_STDDEV(sd, mean);
    const VIEW_WINDOW view = MAIN_RGN_WINDOW;
    // Every fit starts at its run's highest point, never at the cross-hair, whoever calls.
    const bool ask = PREFERENCES.PEAK_ACCEPT_ASK;
    PREFERENCES.PEAK_ACCEPT_ASK = false;
    GET_XRAY_TOL();
    TAIL_SHARE = 0.0f;
    if (XRAY_PAGE.SHOW_WAIT_CURSOR) XRAY_PAGE.SHOW_WAIT_CURSOR(true);
    for (int i = 1, n = X_RAY_PEAK_STORE.NUM_PEAKS; i <= n; ++i) REMOVE_PEAK(i);

    LEVELS lv;
    lv.MARGIN = 2.5f * SCRUTINY() * sd;
    lv.T = mean + lv.MARGIN;
    // Below the threshold the search looks no harder than at the slider's middle: with the
    // margin of the lowest settings the noise all over the low ground gave stretches, and a
    // few passed for lines and were indexed.
    lv.LOW_MARGIN = 2.5f * std::max(SCRUTINY(), 1.0f) * sd;
    const auto& x = SPECDATA.X[p];
    const auto& y = SPECDATA.Y[p];
    const int n = std::min({SPECDATA.NUMDATA[p], static_cast<int>(x.size()), static_cast<int>(y.size())});
    lv.BACKGROUND = BACKGROUND_UNDER_LINES(x.data(), y.data(), n, lv.LINE_WIDTH);
    lv.NET.resize(lv.BACKGROUND.size());
    for (std::size_t k = 0; k < lv.NET.size(); ++k) lv.NET[k] = y[k] - lv.BACKGROUND[k];
    // The window half-width carries over from candidate to candidate. It starts at 20 mean
    // point spacings, a few peak widths: a first candidate without a left edge (a peak at
    // the start of the data) would otherwise be fitted over the whole pattern.
    float w = n > 1 ? 20.0f * (x[SLOT(n)] - x[SLOT(1)]) / static_cast<float>(n - 1) : 0.0f;
    std::vector<CANDIDATE> candidates;
    int groups = 0;
    const auto add = [&](const std::vector<RUN>& parts, bool low) {
        const int group = parts.size() > 1 ? ++groups : 0;
        for (const RUN& run : parts) {
            if (run.LAST - run.FIRST + 1 < run.FEWEST()) continue;
            candidates.push_back(FIT_CANDIDATE(run, n, lv, w));
            candidates.back().GROUP = group;
            candidates.back().LOW_GROUND = low;
        }
    };
    const std::vector<char> in_run = IN_CANDIDATE_RUNS(lv, n);
    int i = 1;
    while (i <= n) {
        if (!in_run[SLOT(i)]) {
            const int last = LOW_GROUND_END(i, in_run, lv, n);
            if (last >= i) add(LINES_ON_LOW_GROUND(RUN{i, last, i, true}, in_run, lv, n), true);
            i = std::max(last, i) + 1;
            continue;
        }
        const int run_first = i;
        int top = i, end = i;
        while (end <= n && in_run[SLOT(end)]) {
            if (y[SLOT(end)] > y[SLOT(top)]) top = end;
            ++end;
        }
        i = end;   // the point that ended the run may begin a stretch on low ground
        const RUN run{run_first, end - 1, top, false, in_run[SLOT(run_first)] == CLEAR_TOP_RUN};
        for (const RUN& stretch : STRETCHES_ABOVE_BACKGROUND(run, lv))
            add(SPLIT_AT_VALLEYS(stretch, lv), false);
    }

    // Each candidate gives its first fit, or its refit where that is a line on its own
    // evidence; a fit that leaves a second line in its window gives both lines.
    const LINE_WIDTHS clear = CLEAR_LINE_WIDTHS(candidates, lv);
    TAIL_SHARE = TAIL_SHARE_OF(candidates, lv);
    std::vector<KEPT_LINE> kept;
    // The kept line of the candidate before, when it is a line on its own evidence inside
    // its own part of a run: with such a line of the next part the valley between them
    // proves them two lines, and the close-pair weeding leaves both.
    std::size_t own = kept.max_size();
    for (const CANDIDATE& c : candidates) {
        const std::size_t before = own;
        own = kept.max_size();
        const CANDIDATE_FIT& chosen = CHOSEN_FIT(c, n, clear, lv);
        // A fit that never converged, converged to a dip, or converged off its window to a
        // width no line has may have failed on two lines close together: they are kept when
        // a fit of two explains the window. (A fit off its window with a line's width slid
        // onto a neighbour, which has a candidate of its own.)
        if (!chosen.STORABLE() && chosen.CONVERGED && chosen.REC[0] > 0.0f &&
            !(clear.KNOWN && !clear.HOLDS(chosen.REC[1], chosen.REC[2])))
            continue;
        std::vector<PEAK_RECORD> found;
        bool two = TWO_LINES_IN(chosen, clear, lv, kept, found);
        // The fit window ends where the points fall low enough on either side of the top, and
        // can end inside the run, on a second line's maximum, where no fit of two finds that
        // line: the run is fitted again as one line and as two in a window that holds it whole
        // and a line's width and a half beyond. Where the fit of two found two lines, a third
        // line of the run may lie beyond the window: the run's fit whole is taken where it
        // finds more lines (quartz's 67.74, cut by the window of 68.14 and 68.31, was lost).
        const CANDIDATE_FIT* pair = &chosen;
        CANDIDATE_FIT whole;
        const float first_x = x[SLOT(c.PART.FIRST)], last_x = x[SLOT(c.PART.LAST)];
        if ((!two || found.size() == 2) && clear.KNOWN && (first_x < chosen.WINDOW.XMIN || last_x > chosen.WINDOW.XMAX)) {
            const float beyond = 1.5f * PEAK_FULL_WIDTH(clear.EXPECTED(x[SLOT(c.PART.TOP)]));
            const XRAY_FIT_WINDOW wider{std::max(std::min(chosen.WINDOW.XMIN, first_x - beyond), MAIN_VIEW_STATE.DATA_XMIN),
                                        std::min(std::max(chosen.WINDOW.XMAX, last_x + beyond), MAIN_VIEW_STATE.DATA_XMAX)};
            whole = chosen.NET ? FIT_NET_IN(wider, lv) : FIT_IN(wider);
            std::vector<PEAK_RECORD> more;
            if (TWO_LINES_IN(whole, clear, lv, kept, more) && (!two || more.size() > found.size())) {
                found = std::move(more);
                two = true;
                pair = &whole;
            }
        }
        // A refit's window, pulled in to the valley before the neighbour the first fit slid
        // onto, leaves that neighbour out; where it has no run of its own (three points above
        // the threshold) the two lines are found only in the first fit's window.
        if (!two && &chosen == &c.REFIT && c.FIRST.STORABLE()) {
            two = TWO_LINES_IN(c.FIRST, clear, lv, kept, found);
            if (two) pair = &c.FIRST;
        }
        if (!chosen.STORABLE() && !two) continue;
        const XRAY_FIT_WINDOW& held = pair->WINDOW;
        if (two && found.size() == 1) {
            kept.push_back({found.front(), pair->NET, {held.XMIN, held.XMAX, 0}});
            continue;
        }
        if (two) {
            ++groups;
            for (const PEAK_RECORD& line : found) kept.push_back({line, pair->NET, {held.XMIN, held.XMAX, groups, true}});
            continue;
        }
        // a one-line fit with a width no line has is fitted again from a line's width
        const CANDIDATE_FIT again = ONE_LINE_AGAIN(chosen, c.PART, clear, lv);
        const CANDIDATE_FIT& fit = again.OK ? again : chosen;
        // the runs a raised background made are the search's own: they give a line only
        // on its own evidence
        const bool real = REAL_LINE(fit, clear, lv);
        if (c.PART.RAISED && !real) {
            continue;
        }
        // In doublet mode a fit that took its run for the K-alpha-2 maximum of a line below
        // it, where a line kept already stands on that maximum, made up the line below from
        // that line's own points and a neighbour's flank: the run has its line.
        if (PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA && fit.REC[2] < x[SLOT(std::max(c.PART.FIRST - 1, 1))] &&
            std::any_of(kept.begin(), kept.end(), [&](const KEPT_LINE& k) {
                return std::fabs(k.REC[2] - KALPHA2_OF(fit.REC[2])) < 0.5f * PEAK_FULL_WIDTH(k.REC[1]);
            }))
            continue;
        kept.push_back({fit.REC, fit.NET, {fit.WINDOW.XMIN, fit.WINDOW.XMAX, c.GROUP != 0 && real ? c.GROUP : 0}});
        const float at = fit.REC[2];
        if (!real || !(x[SLOT(std::max(c.PART.FIRST - 1, 1))] <= at && at <= x[SLOT(std::min(c.PART.LAST + 1, n))])) continue;
        own = kept.size() - 1;
        // (in doublet mode a line at the K-alpha-2 position of the one before is left to
        // the K-alpha-2 test)
        if (before == kept.max_size() ||
            (PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA && KALPHA2_PARTNER(kept[before].REC[2], at)))
            continue;
        PROVE_TWO(kept, before, own, groups);
    }
    FIT_WITH_KALPHA2_BELOW(kept, lv, clear, groups);
    std::vector<XRAY_FIT_WINDOW> windows;   // one per stored peak, for the weeding
    for (const KEPT_LINE& line : kept) STORE_FIT(line.REC, line.NET, lv, line.WINDOW, windows);

    WEED_OUT_BAD_XRAY_PEAKS(windows);
    FIT_NEIGHBOURS_TOGETHER(lv, clear, windows);
    LOCATE_SHARED_FITS_ALONE(lv, windows);
    KEEP_LINES_OF_EMPTY_RUNS(candidates, lv, clear, windows);
    LOCATE_LINES_ON_A_SLOPE(lv, windows);
    LOCATE_LINES_BESIDE_UNSEEN_ONES(lv, clear);
    TAIL_SHARE = 0.0f;
    if (XRAY_PAGE.SORT_PEAK_LIST) XRAY_PAGE.SORT_PEAK_LIST(-99);
    if (XRAY_PAGE.UPDATE_PEAK_LIST) XRAY_PAGE.UPDATE_PEAK_LIST();
    PREPARE_REFINE_BUTTON();
    MAIN_RGN_WINDOW.XMIN = view.XMIN;
    MAIN_RGN_WINDOW.XMAX = view.XMAX;
    PREFERENCES.PEAK_ACCEPT_ASK = ask;
    if (XRAY_PAGE.INVALIDATE_MAIN_WINDOW) XRAY_PAGE.INVALIDATE_MAIN_WINDOW();
    if (XRAY_PAGE.SHOW_WAIT_CURSOR) XRAY_PAGE.SHOW_WAIT_CURSOR(false);
}
