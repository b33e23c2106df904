#include "xray-peaks/AutoPeakFunctions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "refine-tab/XrayRefineRoutines.h"
#include "shell/StatFncts.h"
#include "shell/Veldrimaxglobals.h"
#include "spectra/SpecSorting.h"
#include "xray/XrayDialogBox.h"

namespace {

constexpr float RAD_PER_DEG = 0.017453292f;
constexpr int MAX_SPREAD_HALVINGS = 1000;   // an infinite spread would never shrink

float SCRUTINY() { return std::pow(10.0f, PEAK_SEARCH_TOL); }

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

// Removes every peak whose width the test picks; the others keep their order.
template <class TEST>
void REMOVE_PEAKS_WHERE(TEST picked, std::vector<XRAY_FIT_WINDOW>& windows) {
    int i = 1;
    while (i <= X_RAY_PEAK_STORE.NUM_PEAKS) {
        if (picked(WIDTH(i)))
            REMOVE_PEAK(i, windows);
        else
            ++i;
    }
}

// 2-theta of the K-alpha-2 line whose K-alpha-1 lies at x; NaN when there is none.
float KALPHA2_OF(float x) {
    const float theta = RAD_PER_DEG * (x * 0.5f);
    const float d = PREFERENCES.WAVELENGTH1 / std::max(2.0f * std::sin(theta), 1.0e-6f);
    return std::asin(PREFERENCES.WAVELENGTH2 / (2.0f * d)) * (2.0f / RAD_PER_DEG);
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

// Two stored peaks on one line: nearer than half the smaller width.
bool ON_ONE_LINE(int i, int j) {
    const auto& s = X_RAY_PEAK_STORE;
    return std::fabs(s.PEAK_LOCS[SLOT(i)] - s.PEAK_LOCS[SLOT(j)]) < 0.5f * std::min(WIDTH(i), WIDTH(j));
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
            REMOVE_PEAK(LOSER_ON_ONE_LINE(i, j, windows), windows);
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

// Of the close pair (i - 1, i), the peak to remove. Of a K-alpha-1 line and a peak at
// its K-alpha-2 position the K-alpha-2 peak goes, whatever its fitted intensity (fitted
// alone it can exceed its line's); otherwise the weaker.
int LOSER_OF_CLOSE_PAIR(int i, const std::vector<XRAY_FIT_WINDOW>& windows) {
    const auto& s = X_RAY_PEAK_STORE;
    const float x0 = s.PEAK_LOCS[SLOT(i - 1)], x1 = s.PEAK_LOCS[SLOT(i)];
    if (ON_ONE_LINE(i - 1, i)) return LOSER_ON_ONE_LINE(i - 1, i, windows);
    if (PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA) {
        if (x0 < x1 && KALPHA2_PARTNER(x0, x1)) return i;
        if (x1 < x0 && KALPHA2_PARTNER(x1, x0)) return i - 1;
    }
    return s.PEAK_INTS[SLOT(i - 1)] > s.PEAK_INTS[SLOT(i)] ? i : i - 1;
}

// One scan of the close-pair pass; true when it removed a peak. In doublet mode a peak
// is close to its predecessor's K-alpha-2 position only when it lies at that position
// (KALPHA2_PARTNER): a line of its own a few widths beyond it stays.
bool REMOVE_ONE_CLOSE_PEAK(std::vector<XRAY_FIT_WINDOW>& windows) {
    const auto& s = X_RAY_PEAK_STORE;
    if (s.NUM_PEAKS < 2) return false;
    const float bound = 4.0f * std::fabs(s.PEAK_WID[1]);   // the second stored peak's width
    for (int i = 2; i <= s.NUM_PEAKS; ++i) {
        const float x0 = s.PEAK_LOCS[SLOT(i - 1)], x1 = s.PEAK_LOCS[SLOT(i)];
        const bool kalpha2 = PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA && KALPHA2_PARTNER(x0, x1) &&
                             std::fabs(x1 - KALPHA2_OF(x0)) < bound;
        if (std::fabs(x1 - x0) < bound || kalpha2) {
            REMOVE_PEAK(LOSER_OF_CLOSE_PAIR(i, windows), windows);
            return true;
        }
    }
    return false;
}

// A run of points above the search threshold (indices from 1) and its highest point.
struct RUN {
    int FIRST, LAST, TOP;
};

struct CANDIDATE_FIT {
    PEAK_RECORD REC{0.0f, 0.0f, 0.0f, 0.0f};
    bool OK = false;
    bool CONVERGED = false;   // also when its position ended outside the window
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

// Whether a fitted position lies off the run it was started from (by more than one point
// spacing) and on another line than this run's own. In doublet mode a run that is a
// K-alpha-2 maximum rightly gives the position of its K-alpha-1 line, below the run:
// that is not sliding off.
bool SLID_OFF(const RUN& run, float pos, int n) {
    const auto& x = SPECDATA.X[SLOT(PRIMARY_SPEC)];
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
XRAY_FIT_WINDOW PULLED_IN(XRAY_FIT_WINDOW window, const RUN& run, float pos, int n) {
    const auto& x = SPECDATA.X[SLOT(PRIMARY_SPEC)];
    const auto& y = SPECDATA.Y[SLOT(PRIMARY_SPEC)];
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

// The run cut where it falls into a clear valley between two lines: below half the
// lower of the maxima on either side. Two lines a few widths apart otherwise share one
// run, and the weaker one never gets a fit of its own. In doublet mode a maximum at the
// K-alpha-2 position of the line before it is that line's, however deep the valley.
std::vector<RUN> SPLIT_AT_VALLEYS(const RUN& run) {
    const auto& x = SPECDATA.X[SLOT(PRIMARY_SPEC)];
    const auto& y = SPECDATA.Y[SLOT(PRIMARY_SPEC)];
    const auto Y = [&](int k) { return y[SLOT(k)]; };
    std::vector<RUN> parts;
    int first = run.FIRST, top = run.FIRST, low = run.FIRST;
    for (int k = run.FIRST + 1; k <= run.LAST; ++k) {
        if (Y(k) > Y(top)) {
            top = low = k;
            continue;
        }
        if (Y(k) < Y(low)) low = k;
        if (!(Y(low) < 0.5f * Y(top) && Y(low) < 0.5f * Y(k))) continue;
        int next = k;   // the maximum the rise leads to
        while (next < run.LAST && Y(next + 1) >= Y(next)) ++next;
        if (PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA && KALPHA2_PARTNER(x[SLOT(top)], x[SLOT(next)])) {
            low = next;   // the line's K-alpha-2 maximum: the line goes on
            k = next;
            continue;
        }
        parts.push_back({first, low, top});
        first = low + 1;
        top = next;
        low = next;
        k = next;
    }
    parts.push_back({first, run.LAST, top});
    for (RUN& r : parts) {   // each part's highest point
        r.TOP = r.FIRST;
        for (int k = r.FIRST + 1; k <= r.LAST; ++k)
            if (Y(k) > Y(r.TOP)) r.TOP = k;
    }
    return parts;
}

// Whether a refit in a pulled-in window may replace the first fit. Not when its
// background is negative (the window's edge cut into a line and the fit made up for it),
// when it lands on a line already stored, nor, in doublet mode, when it lies within the
// K-alpha separation (and half its own width) above a stronger stored line: that is the
// line's K-alpha-2 partner fitted alone, often with more intensity than the line itself.
bool REFIT_STANDS(const PEAK_RECORD& rec) {
    const float x = rec[2];
    if (!(rec[3] >= 0.0f)) return false;
    const auto& s = X_RAY_PEAK_STORE;
    for (int j = 1; j <= s.NUM_PEAKS; ++j) {
        const float xj = s.PEAK_LOCS[SLOT(j)];
        if (std::fabs(x - xj) < 0.5f * std::min(WIDTH(j), std::fabs(rec[1]))) return false;
        if (PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA && s.PEAK_INTS[SLOT(j)] > rec[0] && x > xj &&
            x - xj <= KALPHA2_OF(xj) - xj + 0.5f * std::fabs(rec[1]))
            return false;
    }
    return true;
}

// Fits one candidate around its run's highest point and stores the fit (with its window
// for the weeding) when it is storable. Only a first fit that converged but slid off the
// run onto a neighbour (inside its window or beyond it) is fitted again, in the window
// pulled in to the valley between them; the refit replaces it only when it stays inside
// the run and REFIT_STANDS. A failed fit is no reason to look again: on a curved
// background a second look found noise bumps.
void FIT_CANDIDATE(const RUN& run, int n, float t, float& w, std::vector<XRAY_FIT_WINDOW>& windows) {
    const auto& x = SPECDATA.X[SLOT(PRIMARY_SPEC)];
    GET_XRAY_PEAK_SCR_WID(run.TOP, w, t);
    const XRAY_FIT_WINDOW window{std::max(x[SLOT(run.TOP)] - w, MAIN_VIEW_STATE.DATA_XMIN),
                                 std::min(x[SLOT(run.TOP)] + w, MAIN_VIEW_STATE.DATA_XMAX)};
    CANDIDATE_FIT fit = FIT_IN(window);
    if (fit.CONVERGED && SLID_OFF(run, fit.REC[2], n)) {
        const CANDIDATE_FIT again = FIT_IN(PULLED_IN(window, run, fit.REC[2], n));
        if (again.STORABLE() && !SLID_OFF(run, again.REC[2], n) && REFIT_STANDS(again.REC)) fit = again;
    }
    if (fit.STORABLE()) {
        const int before = X_RAY_PEAK_STORE.NUM_PEAKS;
        MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, fit.REC);
        if (X_RAY_PEAK_STORE.NUM_PEAKS == before + 1) windows.push_back(fit.WINDOW);
    }
}

}  // namespace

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
    const float outlier = 1.0f + 1.0f / f;
    if (s.NUM_PEAKS > 4) {
        const float wide = m + sd * (1.0f / (3.0f * f));
        const float median = MEDIAN_WIDTH();
        REMOVE_PEAKS_WHERE([&](float w) { return w > wide && w > outlier * median; }, windows);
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
    const float median = MEDIAN_WIDTH();
    REMOVE_PEAKS_WHERE([&](float w) { return w < narrow && w < median / outlier; }, windows);
}

void GET_XRAY_PEAK_SCR_WID(int ipk, float& w, float t) {
    const std::size_t p = SLOT(PRIMARY_SPEC);
    if (PRIMARY_SPEC < 1 || p >= SPECDATA.X.size() || p >= SPECDATA.Y.size() || p >= SPECDATA.NUMDATA.size())
        return;
    const int n = std::min({SPECDATA.NUMDATA[p], static_cast<int>(SPECDATA.X[p].size()),
                            static_cast<int>(SPECDATA.Y[p].size())});
    if (ipk < 1 || ipk > n) return;
    const auto& x = SPECDATA.X[p];
    const auto& y = SPECDATA.Y[p];
    const float low = 0.4f * t;
    for (int k = ipk, seen = 0; k >= 1; --k) {
        if (y[SLOT(k)] < low && ++seen == 2) {
            w = std::fabs(2.0f * (x[SLOT(ipk)] - x[SLOT(k)]));
            break;
        }
    }
    for (int k = ipk, seen = 0; k <= n; ++k) {
        if (y[SLOT(k)] < low && ++seen == 2) {
            w = std::min(w, std::fabs(1.3333334f * (x[SLOT(ipk)] - x[SLOT(k)])));
            break;
        }
    }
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
    if (XRAY_PAGE.SHOW_WAIT_CURSOR) XRAY_PAGE.SHOW_WAIT_CURSOR(true);
    for (int i = 1, n = X_RAY_PEAK_STORE.NUM_PEAKS; i <= n; ++i) REMOVE_PEAK(i);

    const float t = mean + 2.5f * SCRUTINY() * sd;
    const auto& x = SPECDATA.X[p];
    const auto& y = SPECDATA.Y[p];
    const int n = std::min({SPECDATA.NUMDATA[p], static_cast<int>(x.size()), static_cast<int>(y.size())});
    // The window half-width carries over from candidate to candidate. It starts at 20 mean
    // point spacings, a few peak widths: a first candidate without a left edge (a peak at
    // the start of the data) would otherwise be fitted over the whole pattern.
    float w = n > 1 ? 20.0f * (x[SLOT(n)] - x[SLOT(1)]) / static_cast<float>(n - 1) : 0.0f;
    std::vector<XRAY_FIT_WINDOW> windows;   // one per stored peak, for the weeding
    int i = 1;
    while (i <= n) {
        if (!(y[SLOT(i)] > t)) {
            ++i;
            continue;
        }
        const int run_first = i;
        int top = i, end = i;
        while (end <= n && y[SLOT(end)] > t) {
            if (y[SLOT(end)] > y[SLOT(top)]) top = end;
            ++end;
        }
        i = end + 1;   // scanning resumes after the point that ended the run
        for (const RUN& run : SPLIT_AT_VALLEYS(RUN{run_first, end - 1, top}))
            if (run.LAST - run.FIRST + 1 >= 4) FIT_CANDIDATE(run, n, t, w, windows);
    }

    WEED_OUT_BAD_XRAY_PEAKS(windows);
    if (XRAY_PAGE.SORT_PEAK_LIST) XRAY_PAGE.SORT_PEAK_LIST(-99);
    if (XRAY_PAGE.UPDATE_PEAK_LIST) XRAY_PAGE.UPDATE_PEAK_LIST();
    PREPARE_REFINE_BUTTON();
    MAIN_RGN_WINDOW.XMIN = view.XMIN;
    MAIN_RGN_WINDOW.XMAX = view.XMAX;
    PREFERENCES.PEAK_ACCEPT_ASK = ask;
    if (XRAY_PAGE.INVALIDATE_MAIN_WINDOW) XRAY_PAGE.INVALIDATE_MAIN_WINDOW();
    if (XRAY_PAGE.SHOW_WAIT_CURSOR) XRAY_PAGE.SHOW_WAIT_CURSOR(false);
}
