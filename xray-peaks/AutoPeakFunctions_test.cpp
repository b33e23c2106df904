#include "xray-peaks/AutoPeakFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "peak-fit/DataModeling.h"
#include "refine-engine/Refine.h"
#include "shell/StatFncts.h"
#include "shell/Veldrimaxglobals.h"
#include "spectra/SpecDataManager.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"
#include "xray-peaks/AutoPeakFunctions_labpatterns.h"

namespace {

struct PEAK { float x, width, intensity, background = 0.0f; };

class AutoPeaks : public ::testing::Test {
  protected:
    void SetUp() override {
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
        PREFERENCES = PREFERENCES_RECORD{};
        PREFERENCES.WAVELENGTH1 = 1.540562f;
        PREFERENCES.WAVELENGTH2 = 1.54439f;
        PREFERENCES.DOUBLET_MODE = 1;
        PREFERENCES.PEAK_ACCEPT_ASK = false;
        PEAK_SEARCH_TOL = 0.0f;
        SPECDATA = SPECDATA_RECORD{};
        NUM_SPECTRA = PRIMARY_SPEC = 0;
        int zero = 0;
        bool ok = false;
        NUM_DIFF_FILES = CURRENT_DIFF = 0;
        CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
        MANAGE_PEAK_INFO(PEAKS_CREATE);
    }
    static void STORE(const std::vector<PEAK>& peaks) {
        MANAGE_PEAK_INFO(PEAKS_CREATE);
        for (const PEAK& p : peaks)
            MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {p.intensity, p.width, p.x, p.background});
    }
    static std::vector<float> KEPT() {
        std::vector<float> x;
        for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS; ++i) x.push_back(X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)]);
        return x;
    }
};

// Peaks far apart at 10, 20, 30, ... with the given widths.
std::vector<PEAK> WIDTHS(const std::vector<float>& widths) {
    std::vector<PEAK> p;
    for (std::size_t k = 0; k < widths.size(); ++k) p.push_back({10.0f * static_cast<float>(k + 1), widths[k], 100.0f});
    return p;
}

TEST_F(AutoPeaks, WeedingByWidth) {
    const struct { std::vector<float> widths; std::vector<float> kept; } cases[] = {
        {{}, {}},
        {{1}, {10}},
        {{1, 1, 1, 1, 6}, {10, 20, 30, 40}},        // spread shrinks to 0.84375: bound 2.28125
        {{1, 1, 1, 6}, {10, 20, 30, 40}},           // four peaks: no wide pass; 0.085 removes none
        // The bound 0.9597 alone would take the five consistent peaks of width 1 and keep
        // the odd one; width 1 is no outlier against the median, so the five stay and the
        // narrow pass (bound 0.1337, below half the median) takes the peak of width 0.05.
        {{0.05f, 1, 1, 1, 1, 1}, {20, 30, 40, 50, 60}},
        {{0.05f, 1, 1, 1}, {20, 30, 40}},           // narrow bound 0.3511
        {{0.5f, 1, 1, 1}, {10, 20, 30, 40}},        // spread doubled: bound 0.4420
        {{0.1f, 0.1f, 0.1f, 5}, {10, 20, 30, 40}},  // spread above the mean: no narrow pass
        // nearly equal widths: the mean-and-spread bounds lie close to the mean on both sides
        {{1, 1.01f, 0.99f, 1.02f, 0.98f, 1, 1.01f}, {10, 20, 30, 40, 50, 60, 70}},
        // widths that double from low to high angles are no outliers
        {{0.06f, 0.065f, 0.07f, 0.075f, 0.08f, 0.09f, 0.1f, 0.11f, 0.12f},
         {10, 20, 30, 40, 50, 60, 70, 80, 90}},
        // a real outlier among growing widths still goes
        {{0.06f, 0.065f, 0.07f, 0.075f, 0.5f, 0.09f, 0.1f, 0.11f, 0.12f},
         {10, 20, 30, 40, 60, 70, 80, 90}},
    };
    for (const auto& c : cases) {
        STORE(WIDTHS(c.widths));
        WEED_OUT_BAD_XRAY_PEAKS();
        EXPECT_EQ(KEPT(), c.kept) << c.widths.size();
    }
    const XRAY_PEAK_STATS st = (STORE(WIDTHS({0.05f, 1, 1, 1})), FIND_XRAY_PEAK_STATS());
    EXPECT_NEAR(st.MEAN_WIDTH, 0.7625f, 1e-6f);
    EXPECT_NEAR(st.WIDTH_SPREAD, 0.4114f, 1e-4f);
}

TEST_F(AutoPeaks, WeedingOfClosePairs) {
    const struct { std::vector<PEAK> peaks; int doublet; std::vector<float> kept; } cases[] = {
        {{{10.0f, 0.1f, 100}, {10.1f, 0.05f, 50}}, 1, {10.0f}},
        {{{10.0f, 0.1f, 50}, {10.1f, 0.05f, 100}}, 1, {10.1f}},
        {{{10.0f, 0.1f, 100}, {10.1f, 0.05f, 100}}, 1, {10.1f}},
        // the bound comes from the second stored peak
        // (then the narrow pass takes the peak of width 0.01)
        {{{10.0f, 0.5f, 100}, {20.0f, 0.01f, 100}, {20.1f, 0.5f, 50}}, 1, {10.0f, 20.1f}},
        // a removal changes the bound of the next scan
        {{{10.0f, 0.1f, 50}, {10.01f, 0.02f, 100}, {30.0f, 0.1f, 100}, {30.3f, 0.1f, 50}}, 1, {10.01f, 30.0f}},
        // K-alpha-2 of 120.00 lies at 120.495
        {{{120.0f, 0.05f, 100}, {120.5f, 0.05f, 50}}, 2, {120.0f}},
        {{{120.0f, 0.05f, 100}, {120.5f, 0.05f, 50}}, 1, {120.0f, 120.5f}},
    };
    for (const auto& c : cases) {
        PREFERENCES.DOUBLET_MODE = c.doublet;
        STORE(c.peaks);
        WEED_OUT_BAD_XRAY_PEAKS();
        EXPECT_EQ(KEPT(), c.kept) << c.peaks.size() << " " << c.doublet;
    }
}

TEST_F(AutoPeaks, WeedingKeepsTheFitDeepestInsideItsWindowOfTwoOnOneLine) {
    // Two fits of rutile's 65.508 line as the doublet search made them: its own, from a
    // window around it, and one from a window opened on its K-alpha-2 maximum whose left
    // edge lay 0.012 degrees from the centre; that one came out stronger and 0.003 low.
    const PEAK own{65.5080f, 0.075f, 2019}, clipped{65.5051f, 0.075f, 2053};
    const XRAY_FIT_WINDOW around{65.18f, 65.82f}, cut{65.4933f, 65.8667f};
    const PEAK far[] = {{20.0f, 0.06f, 900}, {30.0f, 0.06f, 900}, {40.0f, 0.06f, 900}};
    const XRAY_FIT_WINDOW far_window[] = {{19.7f, 20.3f}, {29.7f, 30.3f}, {39.7f, 40.3f}};
    const struct {
        std::vector<PEAK> peaks;
        std::vector<XRAY_FIT_WINDOW> windows;
        std::vector<float> kept;
    } cases[] = {
        {{own, clipped}, {around, cut}, {own.x}},
        {{clipped, own}, {cut, around}, {own.x}},
        // without windows (or without one per peak) the weaker goes, as for peaks set by hand
        {{own, clipped}, {}, {clipped.x}},
        {{own, clipped}, {around}, {clipped.x}},
        // equally deep (0.25 degrees, exact in binary): the weaker goes
        {{{65.5f, 0.075f, 2019}, {65.5078125f, 0.075f, 2053}},
         {{65.25f, 65.75f}, {65.2578125f, 65.7578125f}},
         {65.5078125f}},
        // two lines a width apart are no two fits of one line: the weaker goes
        {{{65.40f, 0.075f, 2019}, {65.48f, 0.075f, 2053}}, {around, {65.45f, 65.85f}}, {65.48f}},
        // a wide peak removed first: the windows move down with the peaks
        {{{10.0f, 1.0f, 900}, far[0], far[1], far[2], own, clipped},
         {{9.0f, 11.0f}, far_window[0], far_window[1], far_window[2], around, cut},
         {20.0f, 30.0f, 40.0f, own.x}},
    };
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    for (const auto& c : cases) {
        STORE(c.peaks);
        std::vector<XRAY_FIT_WINDOW> windows = c.windows;
        WEED_OUT_BAD_XRAY_PEAKS(windows);
        EXPECT_EQ(KEPT(), c.kept) << c.peaks.size() << " peaks, " << c.windows.size() << " windows";
        if (windows.empty()) continue;
        ASSERT_EQ(windows.size(), KEPT().size());
        for (std::size_t k = 0; k < windows.size(); ++k) {
            EXPECT_LT(windows[k].XMIN, KEPT()[k]);
            EXPECT_GT(windows[k].XMAX, KEPT()[k]);
        }
    }
}

TEST_F(AutoPeaks, TwoFitsOfOneLineAThirdOfAWidthApartAreOneLine) {
    // Two fits of three lines from overlapping windows over diopside's lines at 79.93,
    // 80.377 and 80.615 (full width 0.22): the wider window's fit, broader than a line, put
    // two of them at 79.937 and 80.447, the other's at 79.933, 80.376 and 80.609. The two
    // 79.93s are one line, which makes the two fits one group; 80.447 and 80.376, a third of
    // a full width apart, are one line too: the fit shallower in its window goes (kept, it
    // was indexed 0.07 off its reflection and moved the cell's b by 0.002 angstrom).
    const XRAY_FIT_WINDOW wide{79.10f, 80.90f, 1}, other{79.48f, 81.28f, 2};
    STORE({{79.937f, 0.157f, 4436}, {80.447f, 0.157f, 6009}, {79.933f, 0.118f, 5379}, {80.376f, 0.118f, 5730},
           {80.609f, 0.118f, 4243}});
    std::vector<XRAY_FIT_WINDOW> windows = {wide, wide, other, other, other};
    WEED_OUT_BAD_XRAY_PEAKS(windows);
    EXPECT_EQ(KEPT(), (std::vector<float>{79.937f, 80.376f, 80.609f}));
    // two lines of one fit half a width apart stay two
    STORE({{60.0f, 0.06f, 3000}, {60.06f, 0.06f, 2000}});
    windows = {{59.5f, 60.5f, 1}, {59.5f, 60.5f, 1}};
    WEED_OUT_BAD_XRAY_PEAKS(windows);
    EXPECT_EQ(KEPT(), (std::vector<float>{60.0f, 60.06f}));
}

TEST_F(AutoPeaks, WeedingTellsTwoFitsOfOneLineAndAKAlpha2PeakFromTwoLines) {
    const float k60 = static_cast<float>(labpatterns::KALPHA2_OF(60.0));   // 60.1765
    const float k83 = static_cast<float>(labpatterns::KALPHA2_OF(83.0));   // 83.2748
    const PEAK far[] = {{20.0f, 0.054f, 3000}, {30.0f, 0.054f, 3000}, {40.0f, 0.054f, 3000}};
    const struct {
        const char* what;
        int doublet;
        std::vector<PEAK> peaks;
        std::vector<float> kept;
    } cases[] = {
        // a refit landed on a line stored two places before: not a consecutive pair
        {"two fits of one line apart in the store", DOUBLET_SINGLET,
         {{10.0f, 0.05f, 100}, {10.5f, 0.05f, 100}, {10.004f, 0.05f, 90}}, {10.0f, 10.5f}},
        // the K-alpha-2 maximum fitted alone: about half its line, or more on a background
        // the fit sank below the line's (its top stands as high as half the line)
        {"a K-alpha-2 peak", DOUBLET_KALPHA,
         {far[0], far[1], far[2], {60.0f, 0.054f, 2807}, {k60, 0.054f, 1450}}, {20.0f, 30.0f, 40.0f, 60.0f}},
        {"a K-alpha-2 peak on a sunk background", DOUBLET_KALPHA,
         {far[0], far[1], far[2], {60.0f, 0.054f, 2807, 150.0f}, {k60, 0.054f, 2832, -1300.0f}},
         {20.0f, 30.0f, 40.0f, 60.0f}},
        // a line at a weaker line's K-alpha-2 position, as strong or stronger, is a line (at
        // 60 degrees nearer than four widths: the weaker of the close pair goes)
        {"a line as strong as its K-alpha-2 partner", DOUBLET_KALPHA,
         {far[0], far[1], far[2], {60.0f, 0.054f, 2807}, {k60, 0.054f, 2832}}, {20.0f, 30.0f, 40.0f, k60}},
        {"a line of 5000 at a 500 line's K-alpha-2 position", DOUBLET_KALPHA,
         {far[0], far[1], far[2], {83.0f, 0.048f, 500}, {k83, 0.048f, 5000}}, {20.0f, 30.0f, 40.0f, 83.0f, k83}},
        {"a line of 20000 at a 500 line's K-alpha-2 position", DOUBLET_KALPHA,
         {far[0], far[1], far[2], {83.0f, 0.048f, 500}, {k83, 0.048f, 20000}}, {20.0f, 30.0f, 40.0f, 83.0f, k83}},
        // 0.34 above a stronger line and 0.185 above its K-alpha-2 position: a line of its own
        {"a line a few widths above a K-alpha-2 position", DOUBLET_KALPHA,
         {far[0], far[1], far[2], {57.0f, 0.054f, 5000}, {57.34f, 0.054f, 3250}}, {20.0f, 30.0f, 40.0f, 57.0f, 57.34f}},
    };
    for (const auto& c : cases) {
        PREFERENCES.DOUBLET_MODE = c.doublet;
        STORE(c.peaks);
        WEED_OUT_BAD_XRAY_PEAKS();
        EXPECT_EQ(KEPT(), c.kept) << c.what;
    }
}

TEST_F(AutoPeaks, WeedingEndsWithAnInfiniteSpreadOrNoKAlpha2Position) {
    STORE({{10.0f, 1e30f, 100}, {20.0f, 1.0f, 100}, {30.0f, 1.0f, 100}, {40.0f, 1.0f, 100}, {50.0f, 1.0f, 100}});
    WEED_OUT_BAD_XRAY_PEAKS();   // the width spread overflows to infinity
    EXPECT_GE(X_RAY_PEAK_STORE.NUM_PEAKS, 1);
    PREFERENCES.DOUBLET_MODE = 2;
    PREFERENCES.WAVELENGTH1 = 0.0f;   // no K-alpha-2 position: judged by plain distance
    STORE({{10.0f, 0.1f, 100}, {20.0f, 0.1f, 100}});
    WEED_OUT_BAD_XRAY_PEAKS();
    EXPECT_EQ(KEPT(), (std::vector<float>{10.0f, 20.0f}));
}

// ---- The search on a synthetic doublet pattern -------------------------------------------------

TEST_F(AutoPeaks, SearchFindsEveryDoubletOnceWithinATenthOfItsWidth) {
    PREFERENCES.DOUBLET_MODE = 2;
    const std::vector<PEAK> truth = {{20.0f, 0.08f, 1000}, {28.5f, 0.10f, 600}, {35.3f, 0.09f, 800},
                                     {47.1f, 0.12f, 400}};
    std::vector<float> x, y;
    std::uint32_t seed = 12345u;
    for (int k = 0; k <= 2500; ++k) {
        const float xv = 10.0f + 0.02f * static_cast<float>(k);
        seed = seed * 1664525u + 1013904223u;
        const float noise = 4.0f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
        float yv = 5.0f + 0.1f * (xv - 10.0f) + noise;
        for (const PEAK& p : truth) {
            const float u1 = (xv - p.x) / p.width;
            const float u2 = (xv - KALPHA2_POSITION(p.x, PREFERENCES.WAVELENGTH1, PREFERENCES.WAVELENGTH2)) / p.width;
            yv += p.intensity * std::exp(-u1 * u1) + 0.5f * p.intensity * std::exp(-u2 * u2);
        }
        x.push_back(xv);
        y.push_back(yv);
    }
    SPECDATA.NAME = {"synthetic"};
    SPECDATA.PATH = {"synthetic.txt"};
    SPECDATA.X = {x};
    SPECDATA.Y = {y};
    SPECDATA.NUMDATA = {static_cast<int>(x.size())};
    SPECDATA.DTYPE = {DTYPE_XRAY_ANGLE};
    SPECDATA.WAVE_INFO = {1.540562f};
    NUM_SPECTRA = PRIMARY_SPEC = 1;
    MAIN_VIEW_STATE.DATA_XMIN = x.front();
    MAIN_VIEW_STATE.DATA_XMAX = x.back();
    MAIN_RGN_WINDOW = VIEW_WINDOW{25.0f, 30.0f, 0.0f, 1.0f};
    int refills = 0, invalidated = 0;
    bool refine_enabled = true;
    XRAY_PAGE.UPDATE_PEAK_LIST = [&] { ++refills; };
    XRAY_PAGE.INVALIDATE_MAIN_WINDOW = [&] { ++invalidated; };
    XRAY_PAGE.ENABLE_REFINE_BUTTON = [&](bool e) { refine_enabled = e; };
    MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {1, 1, 99, 0});   // an old peak goes

    AUTO_FIND_XRAY_PEAKS();

    const auto& s = X_RAY_PEAK_STORE;
    ASSERT_EQ(s.NUM_PEAKS, static_cast<int>(truth.size()));   // no K-alpha-2 shoulder of its own
    for (std::size_t k = 0; k < truth.size(); ++k) {
        EXPECT_NEAR(s.PEAK_LOCS[k], truth[k].x, 0.1f * truth[k].width) << k;
        EXPECT_NEAR(std::fabs(s.PEAK_WID[k]), truth[k].width, 0.2f * truth[k].width) << k;
        EXPECT_NEAR(s.PEAK_INTS[k], truth[k].intensity, 0.1f * truth[k].intensity) << k;
    }
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, 25.0f);   // the view is given back
    EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, 30.0f);
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(invalidated, 1);
    EXPECT_FALSE(refine_enabled);
}

// ---- The search on laboratory patterns -----------------------------------------------------

void LOAD_PATTERN(const labpatterns::PATTERN& p) { labpatterns::LOAD_AS_PRIMARY(p, 1.540562f); }

// For the 14 strongest lines: the found peak within 0.005 degrees, or none. Found peaks
// that lie on no line and on no K-alpha-2 partner are listed as strays.
struct SEARCH_SCORE {
    int found = 0;
    std::vector<float> strays;
    std::string table;
};

SEARCH_SCORE SCORE_SEARCH(const labpatterns::PATTERN& p, bool doublet) {
    SEARCH_SCORE score;
    const auto& s = X_RAY_PEAK_STORE;
    std::ostringstream t;
    t.setf(std::ios::fixed);
    t.precision(4);
    for (std::size_t k = 0; k < 14 && k < p.lines.size(); ++k) {
        const labpatterns::LINE& l = p.lines[k];
        const int best = labpatterns::NEAREST_PEAK(l.two_theta);
        const double off = best > 0 ? double(s.PEAK_LOCS[SLOT(best)]) - l.two_theta : 99.0;
        const bool hit = std::fabs(off) <= 0.005;
        score.found += hit ? 1 : 0;
        t << "  line " << l.two_theta << " height " << l.height << "  " << (hit ? "found, off " : "MISSED, nearest off ")
          << off << "\n";
    }
    for (int i = 1; i <= s.NUM_PEAKS; ++i) {
        const double x = s.PEAK_LOCS[SLOT(i)];
        bool on_line = false;
        for (const labpatterns::LINE& l : p.lines) {
            const double tol = std::max(0.02, 0.5 * l.fwhm);
            if (std::fabs(x - l.two_theta) < tol || (doublet && std::fabs(x - l.kalpha2) < tol)) on_line = true;
        }
        if (!on_line) score.strays.push_back(static_cast<float>(x));
    }
    t << "  " << score.found << " of 14 strongest found, " << s.NUM_PEAKS << " peaks stored, "
      << score.strays.size() << " strays\n";
    score.table = t.str();
    return score;
}

TEST_F(AutoPeaks, SearchKeepsTheStrongLinesOfLabPatterns) {
    // Find Peaks with its default settings: tolerance slider in the middle, Gaussian profile,
    // the doublet as the pattern was measured.
    std::uint64_t seed = 88172645463325252ull;
    for (const labpatterns::CELL& cell : labpatterns::CELLS())
        for (bool doublet : {false, true}) {
            const labpatterns::PATTERN p = labpatterns::MAKE_PATTERN(cell, doublet, seed++);
            ASSERT_GE(p.lines.size(), 14u) << cell.name;
            PREFERENCES.DOUBLET_MODE = doublet ? DOUBLET_KALPHA : DOUBLET_SINGLET;
            PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
            LOAD_PATTERN(p);
            AUTO_FIND_XRAY_PEAKS();
            const SEARCH_SCORE score = SCORE_SEARCH(p, doublet);
            EXPECT_GE(score.found, 12) << cell.name << (doublet ? " doublet\n" : " singlet\n") << score.table;
            EXPECT_TRUE(score.strays.empty()) << cell.name << (doublet ? " doublet\n" : " singlet\n") << score.table;
        }
}

// Signed distance from a line to the stored peak nearest it; 99 with no peak stored.
double OFF(double two_theta) {
    const int best = labpatterns::NEAREST_PEAK(two_theta);
    return best > 0 ? double(X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(best)]) - two_theta : 99.0;
}

// In how many of draws noise draws of clean (seeds after seed) the search puts the peak
// nearest two_theta more than tolerance off it; each, when given, looks at every draw's
// peaks as well (with the draw's number).
int DRAWS_OFF(const labpatterns::PATTERN& clean, double two_theta, double tolerance, std::uint64_t seed, int draws,
              const std::function<void(int)>& each = {}) {
    int off = 0;
    for (int d = 1; d <= draws; ++d) {
        LOAD_PATTERN(labpatterns::WITH_NOISE(clean, seed + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        off += std::fabs(OFF(two_theta)) > tolerance;
        if (each) each(d);
    }
    return off;
}

TEST_F(AutoPeaks, DoubletSearchKeepsTheFitWhoseWindowHoldsTheLine) {
    // A window opened on a K-alpha-2 maximum can end just past its K-alpha-1 centre. The
    // fit of that clipped window lands on the same line a few thousandths of a degree
    // off, and often with the larger intensity; the weeding must keep the line's own fit.
    // Noise-free, every strong line is then within 0.0015 degrees (rutile's 65.51 was
    // 0.0029 off). Under noise the clipped fit shows as a bias: grossular's 71.09 and
    // rutile's 65.51 were kept 0.003 to 0.005 low in about half the draws.
    constexpr int DRAWS = 12;
    const auto cells = labpatterns::CELLS();
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const labpatterns::PATTERN clean =
            labpatterns::MAKE_PATTERN(cells[c], true, 88172645463325252ull + 2 * c + 1, false);
        ASSERT_GE(clean.lines.size(), 14u) << cells[c].name;
        LOAD_PATTERN(clean);
        AUTO_FIND_XRAY_PEAKS();
        const SEARCH_SCORE score = SCORE_SEARCH(clean, true);
        for (std::size_t k = 0; k < 14; ++k)
            EXPECT_LE(std::fabs(OFF(clean.lines[k].two_theta)), 0.0015) << cells[c].name << "\n" << score.table;
        EXPECT_TRUE(score.strays.empty()) << cells[c].name << "\n" << score.table;

        std::vector<double> sum(14, 0.0);
        for (int d = 1; d <= DRAWS; ++d) {
            const labpatterns::PATTERN p = labpatterns::WITH_NOISE(clean, 1000u + static_cast<std::uint64_t>(d));
            LOAD_PATTERN(p);
            AUTO_FIND_XRAY_PEAKS();
            for (std::size_t k = 0; k < 14; ++k) {
                const double off = OFF(p.lines[k].two_theta);
                EXPECT_LE(std::fabs(off), 0.0025)
                    << cells[c].name << " draw " << d << "\n" << SCORE_SEARCH(p, true).table;
                sum[k] += off;
            }
        }
        for (std::size_t k = 0; k < 14; ++k)
            EXPECT_LE(std::fabs(sum[k] / DRAWS), 0.001) << cells[c].name << " line " << clean.lines[k].two_theta;
    }
}

TEST_F(AutoPeaks, LineNearAStrongerOneKeepsItsOwnFit) {
    // The diopside pattern has a line 0.30 degrees below a stronger one (75.08 beside
    // 75.37, full widths 0.136); moved to 0.34 degrees it is the same case. The window
    // around the weaker line's run reaches over the stronger maximum, and its fit slid
    // there: two fits of the stronger line and none of the weaker. The weaker line keeps
    // a fit of its own within 0.005 degrees (the stronger one's tail pulls it by about
    // 0.003), the stronger one stays where it was, noise-free and under noise.
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    const labpatterns::PATTERN diopside =
        labpatterns::MAKE_PATTERN(labpatterns::CELLS()[3], false, 88172645463325252ull + 6, false);
    const auto line_at = [&](double two_theta) {
        return std::find_if(diopside.lines.begin(), diopside.lines.end(),
                            [&](const labpatterns::LINE& l) { return std::fabs(l.two_theta - two_theta) < 0.001; });
    };
    const auto weaker = line_at(75.078), stronger = line_at(75.374);
    ASSERT_TRUE(weaker != diopside.lines.end() && stronger != diopside.lines.end());
    ASSERT_LT(weaker->height, stronger->height);
    for (double gap : {stronger->two_theta - weaker->two_theta, 0.34}) {
        std::vector<labpatterns::LINE> lines = diopside.lines;
        labpatterns::LINE& moved = lines[static_cast<std::size_t>(weaker - diopside.lines.begin())];
        moved.two_theta = stronger->two_theta - gap;
        const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, false, nullptr);
        for (int d = 0; d <= 4; ++d) {
            const labpatterns::PATTERN p =
                d == 0 ? clean : labpatterns::WITH_NOISE(clean, 2000u + static_cast<std::uint64_t>(d));
            LOAD_PATTERN(p);
            AUTO_FIND_XRAY_PEAKS();
            EXPECT_LE(std::fabs(OFF(moved.two_theta)), 0.005) << "gap " << gap << " draw " << d;
            EXPECT_LE(std::fabs(OFF(stronger->two_theta)), 0.002) << "gap " << gap << " draw " << d;
            const SEARCH_SCORE score = SCORE_SEARCH(p, false);
            EXPECT_EQ(score.found, 14) << "gap " << gap << " draw " << d << "\n" << score.table;
            EXPECT_TRUE(score.strays.empty()) << "gap " << gap << " draw " << d << "\n" << score.table;
        }
    }
}

// Refines the cell from the peaks the search stored, as a user does after assigning hkl:
// every stored peak on a line of the pattern takes an hkl of that line, and the engine
// refines the K-alpha-1 2-theta values with its zero-shift search.
REFINE_RESULT REFINE_STORED_PEAKS(const labpatterns::CELL& cell, const char* system,
                                  const labpatterns::PATTERN& p) {
    struct REFLECTION { double two_theta; int h, k, l; };
    std::vector<REFLECTION> reflections;
    for (int h = -8; h <= 8; ++h)
        for (int k = -8; k <= 8; ++k)
            for (int l = -8; l <= 8; ++l) {
                if ((h == 0 && k == 0 && l == 0) || !labpatterns::ALLOWED_SIGNED(cell, h, k, l)) continue;
                const double s = labpatterns::CU1 * std::sqrt(labpatterns::INV_D2(cell, h, k, l)) / 2.0;
                if (s < 1.0) reflections.push_back({360.0 / labpatterns::PI * std::asin(s), h, k, l});
            }
    std::string text = "lab\r\n" + std::string(system) + "\r\n1.541838 1.540562 1.544390\r\n";
    int rows = 0;
    for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS && rows < REFINE_MAX_REFL; ++i) {
        const double x = X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)];
        const labpatterns::LINE* on = nullptr;
        for (const labpatterns::LINE& l : p.lines)
            if (std::fabs(x - l.two_theta) < std::max(0.02, 0.5 * l.fwhm)) on = &l;
        if (on == nullptr) continue;
        for (const REFLECTION& r : reflections)
            if (std::fabs(r.two_theta - on->two_theta) < 1e-6) {
                char row[80];
                std::snprintf(row, sizeof row, "%.5f %d %d %d 2\r\n", x, r.h, r.k, r.l);
                text += row;
                ++rows;
                break;
            }
    }
    REFINE_RESULT result;
    std::vector<std::string> listing;
    REFINE_TEXT(text, result, listing);
    return result;
}

TEST_F(AutoPeaks, CellsRefinedFromTheSearchedDoubletPatternsStayOnTheTruth) {
    // The peaks the search keeps must give the cell the pattern was made from, with no
    // zero shift it does not have: one clipped fit kept on a line can move a refined edge
    // by 0.0005 angstrom and the zero by 0.002 degrees.
    const char* systems[] = {"CUBIC", "TETRAGONAL", "HEXAGONAL", "MONOCLINIC2"};
    const auto cells = labpatterns::CELLS();
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const labpatterns::PATTERN clean =
            labpatterns::MAKE_PATTERN(cells[c], true, 88172645463325252ull + 2 * c + 1, false);
        for (int d = 0; d <= 6; ++d) {
            const labpatterns::PATTERN p =
                d == 0 ? clean : labpatterns::WITH_NOISE(clean, 1000u + static_cast<std::uint64_t>(d));
            LOAD_PATTERN(p);
            AUTO_FIND_XRAY_PEAKS();
            const REFINE_RESULT r = REFINE_STORED_PEAKS(cells[c], systems[c], p);
            ASSERT_TRUE(r.CELL_VALID) << cells[c].name << " draw " << d << ": " << r.MESSAGE;
            const double truth[3] = {cells[c].a, cells[c].b, cells[c].c};
            for (int e = 0; e < 3; ++e)
                EXPECT_NEAR(r.CELL[static_cast<std::size_t>(e)], truth[e], 0.0005) << cells[c].name << " draw " << d;
            EXPECT_NEAR(r.CELL[4], cells[c].beta, 0.005) << cells[c].name << " draw " << d;
            EXPECT_LT(std::fabs(r.MACH_ERR), 0.002) << cells[c].name << " draw " << d;
        }
    }
}

// The stored peaks that lie on no line (nor, in doublet mode, on a line's K-alpha-2
// position), and the lines whose K-alpha-2 position holds a peak while the line has none.
struct FALSE_PEAKS {
    std::vector<float> off_lines, kalpha2_in_place;
};
FALSE_PEAKS FALSE_PEAKS_OF(const std::vector<labpatterns::LINE>& lines, bool doublet) {
    FALSE_PEAKS f;
    const auto& s = X_RAY_PEAK_STORE;
    const auto near = [](double x, double at, double fwhm) { return std::fabs(x - at) < 0.5 * fwhm; };
    for (int i = 1; i <= s.NUM_PEAKS; ++i) {
        const double x = s.PEAK_LOCS[SLOT(i)];
        bool on = false;
        for (const labpatterns::LINE& l : lines) on = on || near(x, l.two_theta, l.fwhm) || (doublet && near(x, l.kalpha2, l.fwhm));
        if (!on) f.off_lines.push_back(static_cast<float>(x));
    }
    for (const labpatterns::LINE& l : lines) {
        bool line = false, partner = false;
        for (int i = 1; i <= s.NUM_PEAKS; ++i) {
            line = line || near(s.PEAK_LOCS[SLOT(i)], l.two_theta, l.fwhm);
            partner = partner || near(s.PEAK_LOCS[SLOT(i)], l.kalpha2, l.fwhm);
        }
        if (doublet && partner && !line) f.kalpha2_in_place.push_back(static_cast<float>(l.two_theta));
    }
    return f;
}

// Whether x lies within share of a line's width of one of the lines.
bool ON_A_LINE(const std::vector<labpatterns::LINE>& lines, double x, double share) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const labpatterns::LINE& l) { return std::fabs(x - l.two_theta) < share * l.fwhm; });
}

TEST_F(AutoPeaks, DoubletSearchNeverKeepsAKAlpha2PeakInPlaceOfItsLine) {
    // Rutile's 84.25 line: its K-alpha-2 maximum made a run of its own, the fit there
    // slid, the refit in the pulled-in window fitted the K-alpha-2 line alone on a negative
    // background and stronger than the line, and the line was weeded (3 of these 30 draws).
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    labpatterns::RNG rng{101u};
    const std::vector<labpatterns::LINE> lines = labpatterns::LINES_OF(labpatterns::CELLS()[1], true, rng);
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr);
    for (int d = 1; d <= 30; ++d) {
        LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 500u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, true);
        EXPECT_TRUE(f.kalpha2_in_place.empty()) << "draw " << d << ": line " << f.kalpha2_in_place.front();
        EXPECT_TRUE(f.off_lines.empty()) << "draw " << d << ": peak at " << f.off_lines.front();
    }
}

TEST_F(AutoPeaks, NoiseOnAnAmorphousHumpGivesNoPeak) {
    // Rutile over a hump of 3000 counts, 6 degrees wide: a fit that failed on a noise bump
    // of the hump was fitted again and kept as a narrow peak (2 of these 30 draws).
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    labpatterns::RNG rng{101u};
    const std::vector<labpatterns::LINE> lines = labpatterns::LINES_OF(labpatterns::CELLS()[1], true, rng);
    labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, labpatterns::BACKGROUND::FLAT);
    for (std::size_t i = 0; i < clean.x.size(); ++i) {
        const double u = (double(clean.x[i]) - 22.0) / 6.0;
        clean.y[i] += static_cast<float>(3000.0 * std::exp(-4.0 * std::log(2.0) * u * u));
    }
    for (int d = 1; d <= 30; ++d) {
        LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 500u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, true);
        EXPECT_TRUE(f.off_lines.empty()) << "draw " << d << ": peak at " << f.off_lines.front();
    }
}

TEST_F(AutoPeaks, NoiseOnCurvedBackgroundsGivesNoPeak) {
    // Quartz over an amorphous hump twice as high as its strongest line, or over a rise
    // toward low angles. The hump's crest above the threshold was one run, fitted as a
    // broad peak; where the background crossed the threshold a short run of noise got a
    // broad first fit that slid off it, and the fit again in the pulled-in window found a
    // narrow bump of noise and stored it (a peak the import then indexed).
    labpatterns::RNG rng{14u};
    const std::vector<labpatterns::LINE> lines = labpatterns::LINES_OF(labpatterns::CELLS()[2], true, rng);
    labpatterns::CURVE hump, slow_rise, steep_rise;
    hump.hump = 24000.0, hump.hump_at = 25.0, hump.hump_fwhm = 10.0;
    slow_rise.rise = 6000.0, slow_rise.rise_length = 6.0;
    steep_rise.rise = 36000.0, steep_rise.rise_power = 3.0;
    for (const labpatterns::CURVE& bg : {hump, slow_rise, steep_rise})
        for (int doublet : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
            PREFERENCES.DOUBLET_MODE = doublet;
            const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, doublet == DOUBLET_KALPHA, nullptr, bg);
            for (int d = 1; d <= 10; ++d) {
                LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 40u + static_cast<std::uint64_t>(d)));
                AUTO_FIND_XRAY_PEAKS();
                const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, doublet == DOUBLET_KALPHA);
                EXPECT_TRUE(f.off_lines.empty()) << bg.hump << " " << bg.rise << " " << doublet << " draw " << d
                                                 << ": peak at " << f.off_lines.front();
            }
        }
}

TEST_F(AutoPeaks, DoubletSearchKeepsALineJustAboveAStrongerOnesKAlpha2) {
    // A line at 65 % of its neighbour, 0.34 degrees above it (full widths 0.09): the two
    // share one run above the threshold, and the close-pair rule took a line 0.185 above
    // the neighbour's K-alpha-2 position for that K-alpha-2 peak. Lost even noise-free.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    std::vector<labpatterns::LINE> lines;
    for (double at : {20.0, 28.0, 44.0, 66.0, 74.0, 82.0})
        lines.push_back({at, labpatterns::KALPHA2_OF(at), labpatterns::FWHM_AT(at), 4000.0 - 20.0 * at, {}});
    lines.push_back({57.0, labpatterns::KALPHA2_OF(57.0), 0.09, 5000.0, {}});
    lines.push_back({57.34, labpatterns::KALPHA2_OF(57.34), 0.09, 3250.0, {}});
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr);
    for (int d = 0; d <= 10; ++d) {
        LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 700u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        EXPECT_LE(std::fabs(OFF(57.34)), 0.01) << "draw " << d;
        EXPECT_LE(std::fabs(OFF(57.0)), 0.01) << "draw " << d;
        const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, true);
        EXPECT_TRUE(f.off_lines.empty()) << "draw " << d << ": peak at " << f.off_lines.front();
        EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 8) << "draw " << d;
    }
}

// A line of a phase: where it stands and how high.
struct PLACED { double at, height; };

// A phase's lines with the full widths the generated patterns' lines have, growing with
// angle, scaled so that the line at reference is width wide; each with its K-alpha-2 place.
std::vector<labpatterns::LINE> SCALED_LINES(const std::vector<PLACED>& placed, double reference, double width) {
    std::vector<labpatterns::LINE> lines;
    for (const PLACED& l : placed)
        lines.push_back({l.at, labpatterns::KALPHA2_OF(l.at),
                         width * labpatterns::FWHM_AT(l.at) / labpatterns::FWHM_AT(reference), l.height, {}});
    return lines;
}

// Lines of no cell: a few far apart (heights 3000 to 1700 counts, full widths growing
// with angle) and the ones under study, with their K-alpha-2 partners in doublet mode.
std::vector<labpatterns::LINE> WITH_CONTEXT(std::vector<labpatterns::LINE> studied) {
    std::vector<labpatterns::LINE> lines;
    for (double at : {20.0, 28.0, 44.0, 52.0, 88.0})
        lines.push_back({at, labpatterns::KALPHA2_OF(at), labpatterns::FWHM_AT(at), 3400.0 - 20.0 * at, {}});
    for (labpatterns::LINE& l : studied) {
        l.kalpha2 = labpatterns::KALPHA2_OF(l.two_theta);
        lines.push_back(l);
    }
    return lines;
}

TEST_F(AutoPeaks, DoubletSearchKeepsAStrongLineAtAWeakLinesKAlpha2Position) {
    // A 500-count line and, at its K-alpha-2 position, a line of 2832 to 20000 counts
    // (full widths 0.08 at 83 degrees): the close-pair rule took the strong line for the
    // weak one's K-alpha-2 peak by its position alone and removed it.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    const double weak = 83.0, strong = labpatterns::KALPHA2_OF(weak);
    for (double height : {2832.0, 5000.0, 20000.0}) {
        const auto lines = WITH_CONTEXT({{weak, 0.0, 0.08, 500.0, {}}, {strong, 0.0, 0.08, height, {}}});
        const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, labpatterns::BACKGROUND::FLAT);
        for (int d = 0; d <= 6; ++d) {
            LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 900u + static_cast<std::uint64_t>(d)));
            AUTO_FIND_XRAY_PEAKS();
            EXPECT_LE(std::fabs(OFF(strong)), 0.01) << height << " counts, draw " << d;
        }
    }
}

TEST_F(AutoPeaks, TwoLinesInOneRunAreBothKept) {
    // Two lines a little more than their width apart (somewhat broader than the pattern's
    // others) share one run: the valley between them stays above half the weaker one. The
    // run's one fit lay between them, as wide as both, and the weeding took it for too
    // wide a line: both lines were lost.
    const double width = 1.3 * labpatterns::FWHM_AT(70.0);
    for (int doublet : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
        PREFERENCES.DOUBLET_MODE = doublet;
        for (double apart : {0.22, 0.28}) {
            const double lower = 70.0, upper = 70.0 + apart;
            const auto lines = WITH_CONTEXT({{lower, 0.0, width, 6000.0, {}}, {upper, 0.0, width, 3600.0, {}}});
            const labpatterns::PATTERN clean =
                labpatterns::PATTERN_OF(lines, doublet == DOUBLET_KALPHA, nullptr, labpatterns::BACKGROUND::SLOPING);
            for (int d = 0; d <= 6; ++d) {
                LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 300u + static_cast<std::uint64_t>(d)));
                AUTO_FIND_XRAY_PEAKS();
                EXPECT_LE(std::fabs(OFF(lower)), 0.03) << doublet << " " << apart << " draw " << d;
                EXPECT_LE(std::fabs(OFF(upper)), 0.03) << doublet << " " << apart << " draw " << d;
                EXPECT_TRUE(FALSE_PEAKS_OF(lines, doublet == DOUBLET_KALPHA).off_lines.empty())
                    << doublet << " " << apart << " draw " << d;
            }
        }
    }
}

// The studied lines among a phase's other lines of the given height, every 1.5 degrees
// from 21.5 to 66 and more than a degree from the studied ones: many strong lines set the
// search's threshold high, as a real phase's do.
std::vector<labpatterns::LINE> WITH_A_PHASE(std::vector<labpatterns::LINE> studied, double height) {
    const std::size_t own = studied.size();
    for (double at = 21.5; at < 66.0; at += 1.5)
        if (std::none_of(studied.begin(), studied.begin() + static_cast<std::ptrdiff_t>(own),
                         [&](const labpatterns::LINE& l) { return std::fabs(l.two_theta - at) <= 1.0; }))
            studied.push_back({at, 0.0, labpatterns::FWHM_AT(at), height, {}});
    return studied;
}

TEST_F(AutoPeaks, TwoLinesInRunsOfTheirOwnAreBothKept) {
    // Two lines two widths apart, each with a run of its own: the points between them fall
    // below the threshold. The upper one's window began at the lower's top, and its fit
    // took the lower's flank for background: narrower and weaker than its line, it went as
    // the weaker of a close pair, though the valley proved the two lines.
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const double lower = 48.813, upper = 49.022, width = 0.105;
    const auto lines = WITH_CONTEXT(WITH_A_PHASE({{lower, 0.0, width, 7188.0, {}}, {upper, 0.0, width, 7857.0, {}}}, 7000.0));
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, false, nullptr, labpatterns::BACKGROUND::SLOPING);
    for (int d = 0; d <= 20; ++d) {
        LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 800u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        EXPECT_LE(std::fabs(OFF(lower)), 0.3 * width) << "draw " << d;
        EXPECT_LE(std::fabs(OFF(upper)), 0.3 * width) << "draw " << d;
        EXPECT_TRUE(FALSE_PEAKS_OF(lines, false).off_lines.empty()) << "draw " << d;
    }
}

TEST_F(AutoPeaks, TwoLinesBesideAThirdOneAreBothKept) {
    // A trigonal phase's three lines at 67.74, 68.14 and 68.31, in doublet mode: the run
    // of the upper two starts on the K-alpha-2 flank of the first. Fitted as two lines they
    // came out right, but the first's flank, which neither of them holds, stood in for noise
    // in the comparison with one line, and the one line, far too wide, stood and was
    // weeded out: both lines were lost.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const double width = 0.118;
    const auto lines = WITH_CONTEXT(WITH_A_PHASE({{67.743, 0.0, width, 5545.0, {}}, {68.143, 0.0, width, 4985.0, {}},
                                                   {68.313, 0.0, width, 4762.0, {}}}, 5000.0));
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, labpatterns::BACKGROUND::SLOPING);
    for (int d = 0; d <= 20; ++d) {
        LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 900u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        for (double at : {67.743, 68.143, 68.313}) EXPECT_LE(std::fabs(OFF(at)), 0.3 * width) << at << " draw " << d;
        const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, true);
        EXPECT_TRUE(f.off_lines.empty() && f.kalpha2_in_place.empty()) << "draw " << d;
    }
}

TEST_F(AutoPeaks, TwoStrongLinesCloserThanTheirWidthAreBothKept) {
    // Two strong lines less than a full width apart, the weaker a mere shoulder of the
    // other: 86.69 and 86.83 in a dense cluster of a monoclinic phase's lines, 70.34 and
    // 70.49 alone, and a trigonal phase's 68.14 and 68.31. The run's one-line fit went
    // astray: it never converged (six times as wide as a line, on a background far below
    // zero), it converged to a spike a tenth as wide as a line on a background raised to
    // carry both, or to a dip. The run gave no peak, and both lines were lost.
    struct STUDIED { double at, height; };
    const struct { std::vector<STUDIED> lines; double width; double lower, upper; } cases[] = {
        {{{83.809, 16899}, {83.811, 9472}, {84.253, 1723}, {84.497, 26943}, {84.500, 3481}, {84.629, 2279},
          {85.532, 6048}, {85.811, 20973}, {85.891, 3887}, {85.967, 2467}, {85.994, 1738}, {86.311, 20176},
          {86.693, 14978}, {86.829, 28820}, {86.831, 6001}, {87.541, 14295}, {87.651, 22560}, {87.723, 2153},
          {87.724, 29258}, {87.940, 1408}, {87.942, 31213}, {88.367, 29277}, {88.981, 29844}},
         0.151, 86.693, 86.829},
        {{{66.523, 3751}, {66.828, 1154}, {70.337, 2574}, {70.486, 6707}, {72.605, 5898}}, 0.158, 70.337, 70.486},
        {{{67.743, 858}, {68.143, 6483}, {68.313, 9893}}, 0.176, 68.143, 68.313},
    };
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    for (const auto& c : cases) {
        std::vector<labpatterns::LINE> studied;
        for (const STUDIED& l : c.lines) studied.push_back({l.at, 0.0, c.width, l.height, {}});
        const auto lines = WITH_CONTEXT(WITH_A_PHASE(studied, 0.5 * c.lines.back().height));
        labpatterns::CURVE low;
        low.base = 73.0;
        const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, false, nullptr, low);
        for (int d = 0; d <= 40; ++d) {
            LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 700u + static_cast<std::uint64_t>(d)));
            AUTO_FIND_XRAY_PEAKS();
            EXPECT_LE(std::fabs(OFF(c.lower)), 0.3 * c.width) << c.lower << " draw " << d;
            EXPECT_LE(std::fabs(OFF(c.upper)), 0.3 * c.width) << c.upper << " draw " << d;
            EXPECT_TRUE(FALSE_PEAKS_OF(lines, false).off_lines.empty()) << c.lower << " draw " << d;
        }
    }
}

TEST_F(AutoPeaks, TwoStrongLinesWhoseOneFitRanOffItsWindowAreBothKept) {
    // 82.88 and 83.07 (18700 and 31400 counts, 1.2 widths apart) on a flat background of
    // 21 counts: the valley between them stays above the height at which the fit's start
    // takes the line's width, so the run's one-line fit started six widths wide and
    // converged to a hill below its window on a background far below zero. A fit that
    // converged was never tried as two lines, and both lines were lost in 8 of these 41
    // draws.
    struct STUDIED { double at, height, width; };
    const STUDIED studied[] = {{19.836, 3322, 0.090}, {20.229, 5102, 0.090}, {22.380, 11940, 0.091},
                               {26.019, 3109, 0.092}, {26.275, 3820, 0.092}, {31.134, 10026, 0.094},
                               {31.284, 6863, 0.094}, {37.887, 2162, 0.098}, {46.335, 21116, 0.104},
                               {51.817, 28239, 0.110}, {59.268, 6947, 0.118}, {62.410, 18056, 0.122},
                               {66.926, 16154, 0.129}, {80.341, 2716, 0.152}, {82.880, 18699, 0.157},
                               {83.066, 31428, 0.158}};
    std::vector<labpatterns::LINE> lines;
    for (const STUDIED& l : studied) lines.push_back({l.at, 0.0, l.width, l.height, {}});
    labpatterns::CURVE flat;
    flat.base = 21.0;
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, false, nullptr, flat);
    for (int d = 0; d <= 40; ++d) {
        LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 900u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        for (const double at : {82.880, 83.066}) EXPECT_LE(std::fabs(OFF(at)), 0.3 * 0.157) << at << " draw " << d;
        EXPECT_TRUE(FALSE_PEAKS_OF(lines, false).off_lines.empty()) << "draw " << d;
    }
}

TEST_F(AutoPeaks, ASecondLineBeyondTheEndOfItsRunsFitWindowIsKept) {
    // A trigonal phase in doublet mode on a high amorphous hump, which sets the threshold
    // high: 60.67 and 61.00 (36300 and 16800 counts, K-alpha-2 line of the first between
    // them) share one run, and the fit window, which ends where the points fall below 0.4
    // of the threshold on the left, ended at 60.98, on the second line's top. No fit of two
    // found it in that window, and it was lost in 20 of these 21 draws.
    const std::vector<PLACED> phase = {{21.193, 6308},  {23.053, 8552},  {29.399, 30264}, {31.435, 6519},  {33.433, 4495},
                             {35.968, 2596},  {39.408, 1915},  {42.123, 13126}, {42.550, 20405}, {43.157, 18808},
                             {47.113, 3774},  {47.505, 11796}, {48.503, 1313},  {49.919, 2570},  {56.561, 18750},
                             {56.905, 4285},  {57.397, 2897},  {60.666, 36348}, {60.996, 16778}, {63.050, 1247},
                             {64.658, 2676},  {66.963, 23347}, {69.184, 3969},  {72.890, 2348},  {73.665, 2700},
                             {76.269, 6356},  {78.424, 4674},  {80.228, 2890},  {80.938, 1293},  {83.766, 5529},
                             {84.802, 16358}, {85.877, 2394}};
    const std::vector<labpatterns::LINE> lines = SCALED_LINES(phase, 60.666, 0.115);
    labpatterns::CURVE hump;
    hump.base = 58.0, hump.hump = 57276.0, hump.hump_at = 30.25, hump.hump_fwhm = 7.87;
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, hump);
    for (int d = 0; d <= 20; ++d) {
        LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 1700u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        for (const double at : {60.666, 60.996}) EXPECT_LE(std::fabs(OFF(at)), 0.3 * 0.115) << at << " draw " << d;
        const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, true);
        EXPECT_TRUE(f.off_lines.empty() && f.kalpha2_in_place.empty()) << "draw " << d;
    }
}

TEST_F(AutoPeaks, TheMiddleOfThreeCloseLinesIsKept) {
    // A trigonal phase's 67.74, 68.14 and 68.31 on an amorphous hump. In doublet mode the
    // run of the first held the second near its window's edge; fitted again in a wider
    // window, the two lines took in the third and one of them stood between 68.14 and
    // 68.31: both were lost in every one of these 21 draws. In singlet mode 68.31 had no
    // run of its own: the fit of 68.14 slid onto it, the refit in the window pulled in
    // before it was kept, and no fit of two in that window found 68.31, lost in 21 of 21.
    // Three lines cannot always be parted: 6 of these 126 lines still go.
    labpatterns::CURVE low_hump, high_hump;
    low_hump.base = 284.5, low_hump.hump = 2979.4, low_hump.hump_at = 32.93, low_hump.hump_fwhm = 6.91;
    high_hump.base = 258.5, high_hump.hump = 33135.9, high_hump.hump_at = 28.95, high_hump.hump_fwhm = 11.66;
    const struct { bool doublet; labpatterns::CURVE background; double width; std::vector<PLACED> lines; } cases[] = {
        {true, low_hump, 0.160,
         {{20.859, 734}, {26.640, 2662}, {36.546, 1559}, {39.467, 668}, {40.291, 258}, {42.452, 286}, {45.795, 1353},
          {50.140, 616}, {50.621, 854}, {54.874, 115}, {55.326, 1884}, {57.233, 508}, {59.960, 467}, {64.034, 481},
          {65.786, 401}, {67.743, 2344}, {68.143, 1638}, {68.313, 2041}, {73.465, 266}, {75.660, 1586}, {77.671, 111},
          {79.882, 367}, {80.043, 601}, {81.169, 395}, {81.490, 111}, {83.836, 1703}, {84.953, 2249}, {87.073, 482},
          {87.444, 932}}},
        {false, high_hump, 0.141,
         {{20.859, 7333}, {26.640, 8435}, {36.546, 15076}, {39.467, 904}, {40.291, 1484}, {42.452, 6931}, {45.795, 560},
          {50.140, 9745}, {50.621, 1817}, {54.874, 662}, {55.326, 759}, {57.233, 9348}, {59.960, 13663}, {64.034, 4443},
          {65.786, 4273}, {67.743, 14948}, {68.143, 8053}, {68.313, 7300}, {73.465, 1048}, {75.660, 2308}, {77.671, 673},
          {79.882, 12332}, {80.043, 768}, {81.169, 980}, {81.490, 546}, {83.836, 8060}, {84.953, 532}, {87.073, 802},
          {87.444, 6620}}},
    };
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    int lost[2] = {};   // singlet, doublet: of 63 lines each
    for (const auto& c : cases) {
        const std::vector<labpatterns::LINE> lines = SCALED_LINES(c.lines, 68.143, c.width);
        PREFERENCES.DOUBLET_MODE = c.doublet ? DOUBLET_KALPHA : DOUBLET_SINGLET;
        const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, c.doublet, nullptr, c.background);
        for (int d = 0; d <= 20; ++d) {
            LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 1800u + static_cast<std::uint64_t>(d)));
            AUTO_FIND_XRAY_PEAKS();
            for (const double at : {67.743, 68.143, 68.313}) lost[c.doublet] += std::fabs(OFF(at)) > 0.3 * c.width;
            const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, c.doublet);
            EXPECT_TRUE(f.off_lines.empty() && f.kalpha2_in_place.empty()) << c.doublet << " draw " << d;
        }
    }
    EXPECT_LE(lost[0], 63 / 8) << "singlet: " << lost[0] << " of 63 lines lost";
    EXPECT_LE(lost[1], 63 / 8) << "doublet: " << lost[1] << " of 63 lines lost";
}

TEST_F(AutoPeaks, ALineBetweenTwoClustersIsNotPulledTowardEither) {
    // A monoclinic phase's 75.82 (8200 counts) in doublet mode, 0.4 degrees from a cluster
    // of lines on either side (75.35-75.45 and 76.25): more than three fitted widths from
    // its neighbours, it was not fitted again with them, and the cluster's flank pulled it
    // 0.008 degrees low on average over these draws (0.04 high in a pattern where the pair
    // above was the stronger). Where it is found, it is now on its line.
    const std::vector<PLACED> cluster = {{73.218, 969}, {73.225, 586}, {73.563, 450}, {73.564, 280}, {73.742, 8034}, {74.021, 672},
                               {74.042, 4039}, {74.042, 1162}, {75.076, 2835}, {75.078, 1472}, {75.347, 1737}, {75.374, 683},
                               {75.387, 6740}, {75.436, 5184}, {75.443, 1655}, {75.445, 1131}, {75.817, 8236}, {76.249, 4016},
                               {76.250, 8196}, {76.427, 1587}, {77.329, 887}, {77.992, 1259}, {77.994, 285}, {78.002, 1001},
                               {78.010, 510}, {78.167, 5344}, {78.171, 1704}};
    const auto lines = WITH_CONTEXT(WITH_A_PHASE(SCALED_LINES(cluster, 75.817, 0.165), 6000.0));
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    labpatterns::CURVE flat;
    flat.base = 57.0;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, flat);
    int found = 0;
    double off = 0.0;
    for (int d = 0; d <= 40; ++d) {
        LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 1900u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        const double o = OFF(75.817);
        if (std::fabs(o) < 0.5 * 0.165) off += o, ++found;
    }
    ASSERT_GE(found, 36) << "75.817 found in " << found << " of 41 draws";
    EXPECT_LE(std::fabs(off / found), 0.004) << "75.817 kept " << off / found << " degrees off on average";
}

TEST_F(AutoPeaks, ALineOfAFitOfThreeInADenseClusterKeepsItsOwnPosition) {
    // A monoclinic phase's 86.311 (4990 counts) in doublet mode, a third of a degree above
    // a cluster of four lines within 0.2 degrees (85.81-85.99) and below a stronger line at
    // 86.693. In one of these draws the cluster's run was fitted as three lines, the third
    // on 86.311, in a window widened to hold it whole and so holding 86.693's flank too: one
    // width and one flat background for all, it came out 0.048 degrees high, and indexed it
    // moved the cell.
    const std::vector<PLACED> cluster = {{84.253, 8528}, {84.497, 2885}, {84.500, 8756}, {84.629, 8353}, {85.532, 654},
                                         {85.811, 4950}, {85.891, 5365}, {85.967, 5554}, {85.994, 2273}, {86.311, 4990},
                                         {86.693, 11338}, {86.829, 505}, {86.831, 2279}, {87.541, 1348}, {87.651, 6668},
                                         {87.723, 5033}, {87.724, 913}};
    const auto lines = WITH_CONTEXT(WITH_A_PHASE(SCALED_LINES(cluster, 86.311, 0.147), 9000.0));
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    labpatterns::CURVE flat;
    flat.base = 499.0;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, flat);
    int found = 0;
    double off = 0.0, worst = 0.0;
    for (int d = 0; d <= 20; ++d) {
        LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 2100u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        const double o = OFF(86.311);
        if (std::fabs(o) < 0.5 * 0.147) off += o, worst = std::max(worst, std::fabs(o)), ++found;
    }
    ASSERT_GE(found, 18) << "86.311 found in " << found << " of 21 draws";
    EXPECT_LE(std::fabs(off / found), 0.01) << "86.311 kept " << off / found << " degrees off on average";
    EXPECT_LE(worst, 0.01) << "86.311 kept up to " << worst << " degrees off";
}

TEST_F(AutoPeaks, ALineWhoseOneFitWentAstrayIsKeptFromItsFitAsTwo) {
    // A line alone at 68.90 (2140 counts on 42): in one of these draws its run's one fit
    // went astray, three times as wide as a line on a background far below zero. Fitted as
    // two lines it came out right, beside a second "line" of a few counts; two lines were
    // not two, the one fit was weeded as too wide, and the line was lost.
    struct STUDIED { double at, height, width; };
    const STUDIED studied[] = {{12.505, 2969, 0.117}, {28.106, 1297, 0.122}, {30.389, 1440, 0.123},
                               {30.657, 379, 0.123},   {38.366, 4677, 0.129}, {46.915, 1808, 0.138},
                               {47.273, 582, 0.138},   {50.126, 1432, 0.142}, {55.653, 4496, 0.150},
                               {57.850, 9563, 0.153},  {58.193, 11486, 0.154}, {61.043, 1729, 0.159},
                               {68.902, 2140, 0.173},  {72.051, 4237, 0.180}, {75.056, 1497, 0.187},
                               {75.282, 1506, 0.187}};
    std::vector<labpatterns::LINE> lines;
    for (const STUDIED& l : studied) lines.push_back({l.at, 0.0, l.width, l.height, {}});
    labpatterns::CURVE hump;
    hump.base = 42.5, hump.hump = 7684.0, hump.hump_at = 27.97, hump.hump_fwhm = 5.14;
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, false, nullptr, hump);
    for (int d = 2560; d < 2580; ++d) {
        LOAD_PATTERN(labpatterns::WITH_NOISE(clean, static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        EXPECT_LE(std::fabs(OFF(68.902)), 0.3 * 0.173) << "draw " << d;
        EXPECT_TRUE(FALSE_PEAKS_OF(lines, false).off_lines.empty()) << "draw " << d;
    }
}

// The studied lines, among the others, over an amorphous hump of 6500 counts at 25
// degrees, in singlet and doublet mode, 20 noise draws each from the seed on: how many
// times a studied line was lost (no peak within 0.3 of its width), of how many; no peak
// may lie off the lines.
struct LOSS { int lost = 0, cases = 0; };
LOSS LOST_ON_A_HUMP(const std::vector<labpatterns::LINE>& studied, const std::vector<labpatterns::LINE>& lines,
                    std::uint64_t seed) {
    labpatterns::CURVE hump;
    hump.base = 40.0, hump.hump = 6500.0, hump.hump_at = 25.0, hump.hump_fwhm = 9.0;
    LOSS loss;
    for (int doublet : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
        PREFERENCES.DOUBLET_MODE = doublet;
        const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, doublet == DOUBLET_KALPHA, nullptr, hump);
        for (int d = 1; d <= 20; ++d) {
            LOAD_PATTERN(labpatterns::WITH_NOISE(clean, seed + static_cast<std::uint64_t>(d)));
            AUTO_FIND_XRAY_PEAKS();
            for (const labpatterns::LINE& l : studied) loss.lost += std::fabs(OFF(l.two_theta)) > 0.3 * l.fwhm, ++loss.cases;
            const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, doublet == DOUBLET_KALPHA);
            EXPECT_TRUE(f.off_lines.empty() && f.kalpha2_in_place.empty()) << doublet << " draw " << d;
        }
    }
    return loss;
}

// A generated draw rebuilt as a pattern of its own: its lines (place, height, full width),
// each with its K-alpha-2 place.
std::vector<labpatterns::LINE> DRAWN_LINES(std::initializer_list<std::array<double, 3>> placed) {
    std::vector<labpatterns::LINE> lines;
    for (const auto& [at, height, fwhm] : placed) lines.push_back({at, labpatterns::KALPHA2_OF(at), fwhm, height, {}});
    return lines;
}

// The search over draws noise draws of the lines on the background (seeds after seed): the
// studied lines lost (no peak within 0.3 of their width) and the draws that stored a peak
// on no line or, in doublet mode, a K-alpha-2 peak in its line's place.
struct DRAWS {
    int lost = 0, cases = 0, false_peaks = 0;
};
DRAWS SEARCHED(const std::vector<labpatterns::LINE>& lines, bool doublet, const labpatterns::CURVE& background,
               std::uint64_t seed, int draws, const std::vector<double>& studied, double step = 0.02) {
    PREFERENCES.DOUBLET_MODE = doublet ? DOUBLET_KALPHA : DOUBLET_SINGLET;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, doublet, nullptr, background, step);
    DRAWS out;
    for (int d = 1; d <= draws; ++d) {
        LOAD_PATTERN(labpatterns::WITH_NOISE(clean, seed + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        for (const double at : studied) {
            const auto line = std::find_if(lines.begin(), lines.end(), [at](const labpatterns::LINE& l) { return l.two_theta == at; });
            if (line == lines.end()) {
                ADD_FAILURE() << at << " is none of the lines";
                continue;
            }
            out.lost += std::fabs(OFF(at)) > 0.3 * line->fwhm, ++out.cases;
        }
        const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, doublet);
        out.false_peaks += !f.off_lines.empty() || !f.kalpha2_in_place.empty();
    }
    return out;
}

// The search over a draw of the benchmark's generated sets, rebuilt from its set and seed.
labpatterns::DRAW SEARCHED_DRAW(labpatterns::SET set, std::uint64_t seed, double step) {
    labpatterns::DRAW draw = labpatterns::DRAWN(set, seed);
    PREFERENCES.DOUBLET_MODE = draw.doublet ? DOUBLET_KALPHA : DOUBLET_SINGLET;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    LOAD_PATTERN(labpatterns::PATTERN_OF(draw, step));
    AUTO_FIND_XRAY_PEAKS();
    return draw;
}

// The stored peaks' positions between from and to.
std::vector<float> PEAKS_BETWEEN(float from, float to) {
    std::vector<float> at;
    for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS; ++i)
        if (X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)] > from && X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)] < to)
            at.push_back(X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)]);
    return at;
}

TEST_F(AutoPeaks, ClearLinesOnAHighHumpAreKept) {
    // Lines of 400 to 520 counts on an amorphous hump of 6500, five to six times the
    // counting noise of one point there, beside lines of about 3000 counts: the hump's
    // runs give a line only on its own evidence, which was measured against the noise of
    // one point, and 50 of these 120 lines were lost though their fits came out right. A
    // few still go otherwise (a stretch above the hump too short to fit, a fit astray).
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const std::vector<labpatterns::LINE> studied = {{23.6, 0.0, 0.10, 420.0, {}}, {25.8, 0.0, 0.11, 400.0, {}},
                                                    {27.1, 0.0, 0.09, 520.0, {}}};
    const LOSS loss = LOST_ON_A_HUMP(studied, WITH_CONTEXT(studied), 1300u);
    EXPECT_LE(loss.lost, loss.cases / 20) << loss.lost << " of " << loss.cases << " lines lost";
}

TEST_F(AutoPeaks, NarrowLinesJustClearOnAHumpAreKept) {
    // Lines as narrow as the pattern's clear ones, about five times the counting noise of
    // one point on an amorphous hump of 5500 counts (halite's 27.37 among them). Their fits
    // stood above the evidence, but the three points at the centre, which stand lower than
    // the top beside it, were held to the whole evidence: 10 of these 80 lines were lost.
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const std::vector<labpatterns::LINE> studied = {{23.0, 0.0, 0.07, 390.0, {}}, {27.37, 0.0, 0.07, 370.0, {}}};
    const LOSS loss = LOST_ON_A_HUMP(studied, WITH_CONTEXT(studied), 1700u);
    EXPECT_LE(loss.lost, loss.cases / 20) << loss.lost << " of " << loss.cases << " lines lost";
}

TEST_F(AutoPeaks, LinesOnAHumpSetTheWidthsOfClearLines) {
    // Lines of 600 to 900 counts on an amorphous hump of 6000, and beyond it only a pair
    // of lines closer than their width. The width a clear line has came from first fits
    // on a background no lower than zero: a fit on the hump, made to the points' height
    // above the hump, has its background about zero, and half of them were left out, or
    // all, with their height measured against one point's noise. The pair's one fit, twice
    // a line's width, set the width alone, and the lines on the hump, too narrow for it,
    // were dropped.
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    std::vector<labpatterns::LINE> lines;
    for (const auto& [at, height] : {std::pair{15.5, 700.0}, {18.0, 900.0}, {20.5, 600.0}, {23.0, 800.0}})
        lines.push_back({at, 0.0, labpatterns::FWHM_AT(at), height, {}});
    lines.push_back({80.28, 0.0, 0.17, 2200.0, {}});
    lines.push_back({80.476, 0.0, 0.17, 2500.0, {}});
    labpatterns::CURVE hump;
    hump.base = 400.0, hump.hump = 6000.0, hump.hump_at = 19.0, hump.hump_fwhm = 8.0;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, false, nullptr, hump);
    int lost = 0, cases = 0;
    for (int d = 1; d <= 20; ++d) {
        LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 1400u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        for (std::size_t k = 0; k < 4; ++k) lost += std::fabs(OFF(lines[k].two_theta)) > 0.3 * lines[k].fwhm, ++cases;
        const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, false);
        EXPECT_TRUE(f.off_lines.empty()) << "draw " << d << ": peak at " << f.off_lines.front();
    }
    EXPECT_LE(lost, cases / 20) << lost << " of " << cases << " lines lost";
}

TEST_F(AutoPeaks, PairsFittedAsOneDoNotSetTheWidthsOfClearLines) {
    // Lines with neighbours 0.1 to 0.2 degrees away, on a hump that raises the threshold
    // over most of the lines beyond it: of the eight clear first fits, three were pairs
    // fitted as one, twice a line's width, and the widths' trend through them made the
    // 65.82/65.97 pair's own fit of two too narrow for lines. That run's one fit was then
    // weeded as too wide and both lines were lost (doublet mode, where 65.97 stands next to
    // 65.82's K-alpha-2 line): 26 of these 40 lines.
    const std::vector<PLACED> placed = {{21.577, 19996}, {21.815, 4933},  {25.299, 22948}, {31.090, 3687},
                                        {33.741, 5033},  {42.938, 14566}, {43.049, 7206},  {49.970, 10320},
                                        {50.123, 21283}, {52.148, 7039},  {55.294, 5553},  {65.817, 19012},
                                        {65.972, 9446},  {74.686, 2021},  {77.020, 4291},  {79.929, 15363}};
    labpatterns::CURVE hump;
    hump.base = 332.5, hump.hump = 38160.8, hump.hump_at = 30.74, hump.hump_fwhm = 7.52;
    const DRAWS d = SEARCHED(SCALED_LINES(placed, 65.817, 0.119), true, hump, 1700u, 20, {65.817, 65.972});
    EXPECT_EQ(d.false_peaks, 0);
    EXPECT_LE(d.lost, d.cases / 20) << d.lost << " of " << d.cases << " lines lost";
}

TEST_F(AutoPeaks, ALineBelowTheClearLinesIsJudgedByTheWidthsNearest) {
    // A draw of lines with neighbours on an amorphous hump: the widths of the clear lines
    // were fitted, once those at low angles had dropped out one by one, through lines at 53
    // to 86 degrees alone. The line through them ran down to half their median below 25
    // degrees, and the lines there (14.84 with 727 counts on 11900 alone), as wide as the
    // median, were refused as too wide for a line.
    const auto lines = DRAWN_LINES({{14.843, 727, 0.081},  {17.733, 2322, 0.082}, {22.662, 719, 0.083},
                                    {32.620, 1553, 0.086}, {32.853, 1208, 0.087}, {34.972, 687, 0.088},
                                    {35.412, 2779, 0.088}, {45.820, 336, 0.095},  {52.781, 1789, 0.101},
                                    {52.947, 3394, 0.101}, {62.235, 2238, 0.111}, {67.050, 278, 0.118},
                                    {71.941, 3913, 0.125}, {80.028, 871, 0.138},  {80.407, 337, 0.139},
                                    {85.512, 3374, 0.149}});
    labpatterns::CURVE hump;
    hump.base = 382.6, hump.hump = 12720.6, hump.hump_at = 16.65, hump.hump_fwhm = 9.6;
    const DRAWS d = SEARCHED(lines, false, hump, 1700u, 40, {14.843, 17.733, 22.662});
    EXPECT_EQ(d.false_peaks, 0);
    EXPECT_LE(d.lost, d.cases / 40) << d.lost << " of " << d.cases << " lines below 25 degrees lost";
}

TEST_F(AutoPeaks, APairsOneFitAmongThreeClearWidthsSetsNoSteepWidths) {
    // A draw of lines with neighbours on an amorphous hump, where only three first fits
    // were clear lines: 15.00 and 17.28, and the one fit of the pair 20.37 and 20.48, twice
    // their width. The line through the widths started from the median of the slopes
    // between every two, steep from that pair of widths, held no three widths; kept all
    // the same, it had a width for the pair's lines of a third of theirs, and the two were
    // stored as their one fit, off both.
    const auto lines = DRAWN_LINES({{14.997, 1265, 0.075}, {17.275, 633, 0.075}, {17.608, 356, 0.075},
                                    {20.372, 469, 0.076},  {20.484, 564, 0.076}, {29.996, 185, 0.079},
                                    {49.603, 1699, 0.090}, {49.830, 471, 0.091}, {52.265, 177, 0.093},
                                    {55.091, 390, 0.095},  {55.541, 297, 0.096}, {57.843, 168, 0.098},
                                    {65.834, 568, 0.107},  {68.712, 221, 0.111}, {80.070, 957, 0.127},
                                    {84.989, 229, 0.136}});
    labpatterns::CURVE hump;
    hump.base = 26.4, hump.hump = 6180.6, hump.hump_at = 26.74, hump.hump_fwhm = 14.41;
    const DRAWS d = SEARCHED(lines, false, hump, 1800u, 30, {20.484});
    EXPECT_LE(d.lost, d.cases / 10) << d.lost << " of " << d.cases << " draws lost the line";
    EXPECT_LE(d.false_peaks, d.cases / 30) << d.false_peaks << " of " << d.cases << " draws stored a peak on no line";
}

TEST_F(AutoPeaks, LinesOfClosePairsAreNotJudgedByThePairsOneFits) {
    // A pattern of close pairs, 0.9 to 1.8 full widths apart, and two lines alone: each
    // pair's one fit, about twice a line's width, was taken for a clear line, those fits
    // set the width the pattern's lines have, and the pairs' lines, fitted as two, were
    // dropped as too narrow for it (a neighbours draw lost its strongest lines so).
    // (13.0 and 57.0 alone; the stronger, lower line of each pair is studied: where the
    // weaker lay below, a lost one left the upper line at its K-alpha-2 position)
    const auto lines = SCALED_LINES({{13.00, 1400}, {17.60, 1350}, {17.75, 470}, {24.00, 1000}, {24.11, 900},
                                     {45.10, 1200}, {45.22, 800}, {57.00, 1600}, {63.52, 1500}, {63.69, 1000},
                                     {67.68, 1400}, {67.81, 900}},
                                    13.0, labpatterns::FWHM_AT(13.0));
    const std::vector<double> studied = {17.60, 24.00, 45.10, 63.52, 67.68};
    const labpatterns::CURVE slope = labpatterns::CURVE_OF(labpatterns::BACKGROUND::SLOPING);
    const DRAWS singlet = SEARCHED(lines, false, slope, 1600u, 15, studied);
    const DRAWS doublet = SEARCHED(lines, true, slope, 1600u, 15, studied);
    EXPECT_EQ(singlet.false_peaks + doublet.false_peaks, 0);
    const int lost = singlet.lost + doublet.lost, cases = singlet.cases + doublet.cases;
    EXPECT_LE(lost, cases / 20) << lost << " of " << cases << " strong lines of pairs lost";
}

TEST_F(AutoPeaks, PairsAWidthApartAreKeptAsTwoLines) {
    // Pairs of lines one full width apart (800 and 640 counts on 1500) beside single lines:
    // each pair's one fit is too wide for a line, though not twice as wide; two lines of a
    // line's width explained its points better, but were held to the margin asked of two
    // lines in place of one good line and fell short, the one fit was weeded as too wide,
    // and 238 of these 400 lines were lost.
    std::vector<PLACED> placed = {{20.0, 1500}, {25.0, 1200}, {45.0, 1400}, {55.0, 1300}, {80.0, 1600}};
    std::vector<double> studied;
    for (const double at : {30.0, 40.0, 50.0, 60.0, 70.0}) {
        const double above = at + labpatterns::FWHM_AT(at);
        placed.push_back({at, 800.0});
        placed.push_back({above, 640.0});
        studied.push_back(at), studied.push_back(above);
    }
    std::sort(placed.begin(), placed.end(), [](const PLACED& a, const PLACED& b) { return a.at < b.at; });
    const auto lines = SCALED_LINES(placed, 20.0, labpatterns::FWHM_AT(20.0));
    labpatterns::CURVE flat;
    flat.base = 1500.0;
    const DRAWS singlet = SEARCHED(lines, false, flat, 2300u, 20, studied);
    const DRAWS doublet = SEARCHED(lines, true, flat, 2300u, 20, studied);
    EXPECT_EQ(singlet.false_peaks + doublet.false_peaks, 0);
    const int lost = singlet.lost + doublet.lost, cases = singlet.cases + doublet.cases;
    EXPECT_LE(lost, cases / 6) << lost << " of " << cases << " lines of pairs lost";
}

TEST_F(AutoPeaks, ALineWhoseRunsOneFitIsWeededAsTooWideIsKept) {
    // A monoclinic phase's 71.86 line (2400 counts) among 71.77 (1000) and the blend of
    // 71.96 and 71.97 (600 and 1150): the run's one fit is twice a line's width and the
    // weeding removes it. Two lines explained the run better, though not by the margin
    // asked of two lines in place of one good fit (four lines made it), and with the one
    // fit gone the strong line was lost, in 19 of these 40 draws. A few still go (two
    // lines cannot part four).
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    struct STUDIED { double at, height; };
    const STUDIED cluster[] = {{70.530, 580}, {70.857, 290}, {70.859, 187}, {70.861, 2109}, {71.039, 967},
                               {71.042, 721}, {71.772, 1016}, {71.856, 2409}, {71.958, 606}, {71.967, 1149},
                               {73.218, 729}, {73.225, 867}, {73.563, 392}, {73.564, 748}, {73.742, 670}};
    std::vector<labpatterns::LINE> studied;
    for (const STUDIED& l : cluster) studied.push_back({l.at, 0.0, labpatterns::FWHM_AT(l.at), l.height, {}});
    const auto lines = WITH_CONTEXT(WITH_A_PHASE(studied, 1500.0));
    int lost = 0, cases = 0;
    for (int doublet : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
        PREFERENCES.DOUBLET_MODE = doublet;
        const labpatterns::PATTERN clean =
            labpatterns::PATTERN_OF(lines, doublet == DOUBLET_KALPHA, nullptr, labpatterns::BACKGROUND::SLOPING);
        for (int d = 1; d <= 20; ++d) {
            LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 1500u + static_cast<std::uint64_t>(d)));
            AUTO_FIND_XRAY_PEAKS();
            lost += std::fabs(OFF(71.856)) > 0.5 * labpatterns::FWHM_AT(71.856), ++cases;
            const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, doublet == DOUBLET_KALPHA);
            EXPECT_TRUE(f.off_lines.empty() && f.kalpha2_in_place.empty()) << doublet << " draw " << d;
        }
    }
    EXPECT_LE(lost, cases / 8) << lost << " of " << cases << " draws lost the line";
}

TEST_F(AutoPeaks, ThreeLinesAWidthApartAreAllKept) {
    // Three lines of a phase alike in height, 1.3 and 2 full widths apart, on a slope: the
    // run's fit of two lines, which cannot part three, took two of them for one line twice
    // as wide as a line, and the strongest was lost beside the weaker one it was fitted with
    // (141 of these 240 lines were lost).
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    struct CLUSTER { std::array<double, 3> at, height; double width; };
    const CLUSTER clusters[] = {{{73.564, 73.742, 74.042}, {7752.0, 10618.0, 6121.0}, 0.14},
                                {{67.743, 68.143, 68.313}, {11231.0, 10011.0, 10557.0}, 0.16}};
    int lost = 0, cases = 0;
    for (const CLUSTER& c : clusters) {
        std::vector<labpatterns::LINE> studied;
        for (std::size_t k = 0; k < 3; ++k) studied.push_back({c.at[k], 0.0, c.width, c.height[k], {}});
        const auto lines = WITH_CONTEXT(WITH_A_PHASE(studied, 7000.0));
        for (int doublet : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
            PREFERENCES.DOUBLET_MODE = doublet;
            const labpatterns::PATTERN clean =
                labpatterns::PATTERN_OF(lines, doublet == DOUBLET_KALPHA, nullptr, labpatterns::BACKGROUND::SLOPING);
            for (int d = 1; d <= 20; ++d) {
                LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 2100u + static_cast<std::uint64_t>(d)));
                AUTO_FIND_XRAY_PEAKS();
                for (double at : c.at) lost += std::fabs(OFF(at)) > 0.5 * c.width, ++cases;
                const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, doublet == DOUBLET_KALPHA);
                EXPECT_TRUE(f.off_lines.empty() && f.kalpha2_in_place.empty())
                    << c.at[0] << " " << doublet << " draw " << d;
            }
        }
    }
    EXPECT_LE(lost, cases / 20) << lost << " of " << cases << " lines lost";
}

TEST_F(AutoPeaks, ALineWhoseWindowCutsItsFlanksHighIsKept) {
    // Phases in singlet mode on a low-angle rise, a line alone a few times the threshold's
    // margin high among stronger ones (calcite's 66.96, rutile's 74.40): its window ends
    // where its flanks fall below the edge level, a fifth of its height or more, and the
    // one-line fit, whose flanks are not quite the line's, sank its background far below
    // zero under a hill three to five times as wide as the line. Two lines did not explain
    // the window either, and the line was lost, in these 8 noise draws of 1200.
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    using PHASE = std::vector<std::array<double, 3>>;   // position, height, full width
    labpatterns::CURVE slow_rise, steep_rise;
    slow_rise.base = 92.8, slow_rise.rise = 3264.3, slow_rise.rise_length = 6.33;
    steep_rise.base = 37.2, steep_rise.rise = 1175.2, steep_rise.rise_power = 7.86;
    const struct { labpatterns::CURVE background; double studied; std::vector<int> draws; PHASE phase; } cases[] = {
        {slow_rise, 66.963, {205, 226, 397, 418},
         {{21.193, 6078, 0.127}, {23.053, 1119, 0.128}, {29.399, 548, 0.131},  {31.435, 1521, 0.132},
          {33.433, 692, 0.134},  {35.968, 4690, 0.136}, {39.408, 586, 0.139},  {42.123, 6390, 0.142},
          {42.550, 4450, 0.142}, {43.157, 1973, 0.143}, {47.113, 2539, 0.148}, {47.505, 1032, 0.148},
          {48.503, 618, 0.149},  {49.919, 5084, 0.151}, {56.561, 769, 0.161},  {56.905, 1113, 0.162},
          {57.397, 6515, 0.163}, {60.666, 6050, 0.169}, {60.996, 2022, 0.169}, {63.050, 10944, 0.173},
          {64.658, 1105, 0.176}, {66.963, 3950, 0.181}, {69.184, 3659, 0.186}, {72.890, 1875, 0.194},
          {73.665, 10705, 0.196}, {76.269, 364, 0.203}, {78.424, 3970, 0.208}, {80.228, 6478, 0.213},
          {80.938, 1953, 0.215}, {83.766, 9349, 0.224}, {84.802, 718, 0.227},  {85.877, 8203, 0.230}}},
        {steep_rise, 74.398, {36, 281, 477, 527},
         {{27.435, 4522, 0.105}, {36.079, 596, 0.110}, {39.189, 399, 0.112},  {41.238, 623, 0.114},
          {44.042, 1979, 0.116}, {54.319, 3165, 0.127}, {56.624, 315, 0.130}, {62.757, 330, 0.139},
          {64.046, 280, 0.141},  {65.508, 535, 0.144},  {69.002, 3698, 0.150}, {69.800, 855, 0.151},
          {72.416, 489, 0.156},  {74.398, 717, 0.160},  {76.536, 1658, 0.164}, {79.829, 211, 0.171},
          {82.334, 485, 0.177},  {84.247, 342, 0.182},  {87.477, 1000, 0.190}}},
    };
    for (const auto& c : cases) {
        std::vector<labpatterns::LINE> lines;
        for (const auto& l : c.phase) lines.push_back({l[0], 0.0, l[2], l[1], {}});
        const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, false, nullptr, c.background);
        for (int d : c.draws) {
            LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 2300u + static_cast<std::uint64_t>(d)));
            AUTO_FIND_XRAY_PEAKS();
            EXPECT_LE(std::fabs(OFF(c.studied)), 0.01) << c.studied << " draw " << d;
            for (const float x : FALSE_PEAKS_OF(lines, false).off_lines)
                EXPECT_GT(std::fabs(double(x) - c.studied), 1.0) << c.studied << " draw " << d << ": peak at " << x;
        }
    }
}

TEST_F(AutoPeaks, ALineBesideAStrongerGroupIsKept) {
    // A monoclinic phase's 56.995 in doublet mode, 0.3 degrees above a group of stronger
    // lines (56.48, 56.49, 56.68 and their K-alpha-2 lines) on a slope: the valley between
    // stands above the window's edge level, so the line's window reached into the group's
    // flank, higher than the line's own top. The fit started there, at the window's
    // highest point, and in these 6 noise draws of 800 it never converged: the line was lost.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const double studied[][2] = {{53.320, 929},   {53.322, 2137}, {53.537, 1357}, {54.621, 2734}, {54.926, 2136},
                                 {54.927, 2690},  {55.432, 1396}, {56.482, 13319}, {56.493, 15346}, {56.677, 6594},
                                 {56.680, 1182},  {56.995, 17368}, {57.692, 2341}, {58.105, 1886}, {58.506, 4099},
                                 {59.000, 771},   {59.104, 4520}, {59.725, 1499}, {60.122, 878},  {60.588, 2537},
                                 {60.590, 5476},  {60.690, 3136}};
    std::vector<labpatterns::LINE> group;
    for (const auto& l : studied) group.push_back({l[0], 0.0, 0.122, l[1], {}});
    const auto lines = WITH_CONTEXT(WITH_A_PHASE(group, 26000.0));
    labpatterns::CURVE slope;
    slope.base = 599.5, slope.slope = 2.385;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, slope);
    for (int d : {96, 175, 391, 573, 588, 644}) {
        LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 2500u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        EXPECT_LE(std::fabs(OFF(56.995)), 0.01) << "draw " << d;
        const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, true);
        EXPECT_TRUE(f.off_lines.empty() && f.kalpha2_in_place.empty()) << "draw " << d;
    }
}

TEST_F(AutoPeaks, ThreeLinesOfOneRunWhoseFitOfTwoFailsAreAllKept) {
    // A trigonal phase's 67.74, 68.14 and 68.31 in doublet mode on a low-angle rise, one
    // run above the threshold: its one-line fit was a hill four times as wide as a line on
    // a background far below zero, and the fits of two, started from its centre or the
    // window's maxima, explained the points no better: 67.74 and 68.14 were lost together
    // in these 10 noise draws of 400.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const double phase[][3] = {
        {20.859, 2402, 0.103}, {26.640, 2788, 0.105}, {36.546, 2710, 0.110}, {39.467, 3200, 0.113},
        {40.291, 485, 0.113},  {42.452, 664, 0.115},  {45.795, 1296, 0.118}, {50.140, 7964, 0.123},
        {50.621, 4674, 0.124}, {54.874, 5744, 0.129}, {55.326, 8739, 0.129}, {57.233, 1385, 0.132},
        {59.960, 1127, 0.136}, {64.034, 891, 0.142},  {65.786, 430, 0.145},  {67.743, 9301, 0.148},
        {68.143, 11595, 0.149}, {68.313, 4930, 0.149}, {73.465, 9082, 0.159}, {75.660, 497, 0.163},
        {77.671, 6906, 0.167}, {79.882, 2887, 0.172}, {80.043, 484, 0.173},  {81.169, 1293, 0.175},
        {81.490, 586, 0.176},  {83.836, 411, 0.182},  {84.953, 464, 0.184},  {87.073, 857, 0.190},
        {87.444, 7367, 0.191}};
    std::vector<labpatterns::LINE> lines;
    for (const auto& l : phase) lines.push_back({l[0], labpatterns::KALPHA2_OF(l[0]), l[2], l[1], {}});
    labpatterns::CURVE rise;
    rise.base = 79.4, rise.rise = 13072.2, rise.rise_power = 4.36;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, rise);
    for (int d : {163, 165, 179, 260, 263, 273, 317, 326, 327, 377}) {
        LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 2700u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        for (double at : {67.743, 68.143}) EXPECT_LE(std::fabs(OFF(at)), 0.3 * 0.148) << at << " draw " << d;
        const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, true);
        for (float x : f.off_lines) EXPECT_FALSE(x > 67.0f && x < 69.0f) << "draw " << d << ": peak at " << x;
        for (float x : f.kalpha2_in_place) EXPECT_FALSE(x > 67.0f && x < 69.0f) << "draw " << d << ": line " << x;
    }
}

TEST_F(AutoPeaks, NarrowLinesOnAHumpAreKept) {
    // Lines of 1200 to 1500 counts, three point spacings wide, on an amorphous hump of
    // 6500 among a phase of 3000-count lines (which set the threshold's margin high): a
    // line's stretch above the hump holds only its top three points, and a stretch that
    // short gave no candidate at all, however clear the line: 43 of these 120 were lost.
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const std::vector<labpatterns::LINE> studied = {{23.6, 0.0, 0.06, 1200.0, {}}, {25.8, 0.0, 0.06, 1300.0, {}},
                                                    {27.1, 0.0, 0.06, 1500.0, {}}};
    const LOSS loss = LOST_ON_A_HUMP(studied, WITH_CONTEXT(WITH_A_PHASE(studied, 3000.0)), 1600u);
    EXPECT_LE(loss.lost, loss.cases / 20) << loss.lost << " of " << loss.cases << " lines lost";
}

TEST_F(AutoPeaks, LinesFarBelowAThresholdRaisedByTheBackgroundAreKept) {
    // Calcite under an amorphous hump of 12500 counts and a rise of 13400 toward low
    // angles, over a base of 160: the spectrum's mean lifts the threshold above 3700
    // counts, and the lines beyond 35 degrees, on under 600 counts, stand below it however
    // clear they are. Only the few lines on the hump were found: too few to refine this
    // cell, and in other draws a cell up to 0.007 angstrom off with no word of it.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const labpatterns::CELL calcite = labpatterns::MORE_CELLS()[1];
    labpatterns::RNG rng{199u};
    std::vector<labpatterns::LINE> lines = labpatterns::LINES_OF(calcite, true, rng);
    for (labpatterns::LINE& l : lines) l.height *= 0.35;
    labpatterns::CURVE sum;
    sum.base = 157.0, sum.slope = 0.415, sum.hump = 12477.0, sum.hump_at = 19.45, sum.hump_fwhm = 14.9;
    sum.rise = 13351.0, sum.rise_length = 3.73;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, sum);
    for (int d = 1; d <= 10; ++d) {
        const labpatterns::PATTERN p = labpatterns::WITH_NOISE(clean, 1990u + static_cast<std::uint64_t>(d));
        LOAD_PATTERN(p);
        float sd = 0.0f, mean = 0.0f;
        FIND_NOISE_STDDEV(sd, mean);
        AUTO_FIND_XRAY_PEAKS();
        int below = 0;
        for (const labpatterns::LINE& l : lines) {
            const double bg = sum.at(l.two_theta);
            const double margin = 2.5 * double(sd);
            if (bg + l.height >= double(mean) + margin || l.height < 2.0 * margin) continue;
            ++below;
            EXPECT_LE(std::fabs(OFF(l.two_theta)), 0.3 * l.fwhm) << "draw " << d << ": line " << l.two_theta;
        }
        EXPECT_GE(below, 5) << "draw " << d;
        const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, true);
        EXPECT_TRUE(f.off_lines.empty()) << "draw " << d << ": peak at " << f.off_lines.front();
        const REFINE_RESULT r = REFINE_STORED_PEAKS(calcite, "HEXAGONAL", p);
        ASSERT_TRUE(r.CELL_VALID) << "draw " << d << ": " << r.MESSAGE;
        EXPECT_NEAR(r.CELL[0], calcite.a, 0.002) << "draw " << d;
        EXPECT_NEAR(r.CELL[2], calcite.c, 0.002) << "draw " << d;
    }
}

TEST_F(AutoPeaks, AtTheLowestScrutinyTheGroundBelowTheThresholdGivesNoNoisePeak) {
    // At "Min Scrutiny" the threshold's margin is a seventh of its middle value, and almost
    // all of a pattern's background lies more than two such margins below the threshold:
    // stretches of noise half that margin high were candidates all over it, and a few passed
    // for lines (rutile in doublet mode, 2 of these 40 draws).
    PEAK_SEARCH_TOL = -0.85f;
    const auto cells = labpatterns::CELLS();
    const auto more = labpatterns::MORE_CELLS();
    for (const labpatterns::CELL& cell : {cells[1], more[0]}) {
        for (int doublet : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
            PREFERENCES.DOUBLET_MODE = doublet;
            labpatterns::RNG rng{77u};
            const std::vector<labpatterns::LINE> lines = labpatterns::LINES_OF(cell, doublet == DOUBLET_KALPHA, rng);
            const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, doublet == DOUBLET_KALPHA, nullptr);
            for (int d = 1; d <= 10; ++d) {
                LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 700u + static_cast<std::uint64_t>(d)));
                AUTO_FIND_XRAY_PEAKS();
                const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, doublet == DOUBLET_KALPHA);
                EXPECT_TRUE(f.off_lines.empty()) << cell.name << " " << doublet << " draw " << d << ": peak at "
                                                 << f.off_lines.front();
            }
        }
    }
}

TEST_F(AutoPeaks, ALineOnAHumpWhoseFitSlidOntoANeighbourIsKept) {
    // A monoclinic phase's 35.04 line below the pair 35.47 and 35.62 on an amorphous hump
    // of 9000 counts: the 35.04 stretch's fit slid onto the pair, and its fit again in the
    // window pulled in to the valley came out right, on a background a few counts below
    // zero, as a fit to the points' height above the hump is as often as not. Such a refit
    // was refused as one whose window's edge cut into a line, and the line was lost in 3
    // of these 40 draws (10 of 200).
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    struct STUDIED { double at, height; };
    const STUDIED cluster[] = {{35.042, 4756}, {35.474, 6807}, {35.623, 5699}, {35.627, 1501}};
    std::vector<labpatterns::LINE> studied;
    for (const STUDIED& l : cluster) studied.push_back({l.at, 0.0, 0.078, l.height, {}});
    const auto lines = WITH_CONTEXT(WITH_A_PHASE(studied, 5000.0));
    labpatterns::CURVE hump;
    hump.base = 150.0, hump.hump = 9000.0, hump.hump_at = 31.5, hump.hump_fwhm = 14.8;
    int lost = 0, cases = 0;
    for (int doublet : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
        PREFERENCES.DOUBLET_MODE = doublet;
        const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, doublet == DOUBLET_KALPHA, nullptr, hump);
        for (int d = 1; d <= 20; ++d) {
            LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 1700u + static_cast<std::uint64_t>(d)));
            AUTO_FIND_XRAY_PEAKS();
            lost += std::fabs(OFF(35.042)) > 0.3 * 0.078, ++cases;
            const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, doublet == DOUBLET_KALPHA);
            EXPECT_TRUE(f.off_lines.empty() && f.kalpha2_in_place.empty()) << doublet << " draw " << d;
        }
    }
    EXPECT_EQ(lost, 0) << lost << " of " << cases << " draws lost the line";
}

TEST_F(AutoPeaks, APairBesideAStrongNeighbourKeepsItsLinesWidth) {
    // A monoclinic phase's 78.91 and 79.04 (8000 and 14800 counts, 0.13 apart, less than
    // their width) 0.3 above 78.60 (18500) in a dense cluster on the flank of a high hump.
    // Their run's fit of two came out right, 78.91 near its window's edge; fitted again in
    // a window widened to hold it whole, which took in 78.60 too, the two shrank to 0.6 of
    // a line's width on a background thousands of counts high, and 78.91 was kept 0.025 to
    // 0.03 degrees above its place in each of these 30 draws. (A few draws whose fit of two
    // in the cut window is as wide as a fit of three lines would be go as they went.)
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const std::vector<PLACED> cluster = {
        {77.329, 5828}, {77.993, 12884}, {78.010, 3295}, {78.170, 11732}, {78.604, 18519}, {78.907, 8003},
        {79.035, 14808}, {79.385, 3101}, {79.911, 4270}, {79.931, 12326}, {80.342, 12176}, {80.377, 4908},
        {80.614, 2783}, {81.150, 10610}, {81.486, 3271}, {81.651, 12178}, {81.691, 7317}};
    const auto lines = WITH_CONTEXT(WITH_A_PHASE(SCALED_LINES(cluster, 78.907, 0.172), 10000.0));
    labpatterns::CURVE hump;
    hump.base = 203.0, hump.hump = 37540.0, hump.hump_at = 34.57, hump.hump_fwhm = 14.43;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, false, nullptr, hump);
    const int off = DRAWS_OFF(clean, 78.907, 0.02, 3100u, 30,
                              [](int d) { EXPECT_LE(std::fabs(OFF(79.035)), 0.01) << "draw " << d; });
    EXPECT_LE(off, 3) << off << " of 30 draws kept 78.907 more than 0.02 off";
}

TEST_F(AutoPeaks, DoubletSearchKeepsNoKAlpha2PeakOfALineBesideAnother) {
    // A hexagonal phase's 60.67 and 61.00, alike in height, in doublet mode. On an
    // amorphous hump a run's one fit went astray and its window's edge cut the 60.67 line:
    // the two-line fit put its second line on that line's K-alpha-2 line, whose K-alpha-1
    // partner, within a width of the edge, counted as inside the fit. On a low-angle rise
    // the fit of the K-alpha-2 maximum slid onto 61.00, and its refit in the pulled-in
    // window, narrow on a raised background, stood: it was checked against the lines kept
    // before it in a store the scan had not yet filled. Either K-alpha-2 peak was kept
    // (even without noise) and indexed, and the cell came out off.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    labpatterns::CURVE hump, rise;
    hump.base = 36.0, hump.hump = 17000.0, hump.hump_at = 19.0, hump.hump_fwhm = 12.0;
    rise.base = 144.0, rise.rise = 20000.0, rise.rise_power = 3.0;
    const struct { labpatterns::CURVE background; double width, lower, upper; } cases[] = {
        {hump, 0.121, 7863.0, 7583.0},
        {rise, 0.096, 12097.0, 10747.0},
    };
    for (const auto& c : cases) {
        const auto lines =
            WITH_CONTEXT(WITH_A_PHASE({{60.666, 0.0, c.width, c.lower, {}}, {60.996, 0.0, c.width, c.upper, {}}}, c.upper));
        const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, c.background);
        for (int d = 0; d <= 60; ++d) {
            LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 1100u + static_cast<std::uint64_t>(d)));
            AUTO_FIND_XRAY_PEAKS();
            for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS; ++i) {
                const double x = X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)];
                for (const labpatterns::LINE& l : lines)
                    EXPECT_GT(std::fabs(x - l.kalpha2), 0.5 * l.fwhm)
                        << c.width << " draw " << d << ": peak at " << x << ", K-alpha-2 of " << l.two_theta;
            }
        }
    }
}

TEST_F(AutoPeaks, DoubletSearchKeepsNoRemnantOfAWeakLinesKAlpha2Line) {
    // Weak lines (a fifth of the background's counts) on a high background, in doublet
    // mode: each one's K-alpha-2 maximum made a run and a fit of its own, and the fit of
    // two lines with the line below left it a remnant a few counts high, no line at all,
    // wherever the noise put it. Kept and indexed, it moved the cell by 0.02 angstrom.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    std::vector<labpatterns::LINE> studied;
    for (double at : {76.0, 78.0, 80.0, 82.0, 84.8, 86.5}) studied.push_back({at, 0.0, 0.156, 900.0, {}});
    const auto lines = WITH_CONTEXT(WITH_A_PHASE(studied, 3000.0));
    labpatterns::CURVE high;
    high.base = 1000.0, high.slope = 38.0;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, high);
    for (int d = 1; d <= 40; ++d) {
        LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 1300u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS; ++i) {
            const double x = X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)];
            EXPECT_TRUE(ON_A_LINE(lines, x, 0.25)) << "draw " << d << ": peak at " << x << ", intensity " << X_RAY_PEAK_STORE.PEAK_INTS[SLOT(i)];
        }
    }
}

TEST_F(AutoPeaks, DoubletSearchKeepsNoFalseLineBesideATrigonalPhasesFirstOfThree) {
    // A trigonal phase's 67.74, 68.14 and 68.31 in doublet mode, a fit of two lines kept
    // among them, and each time a false line kept and indexed beside 67.74, even without
    // noise. On a slope, 67.74 and 68.14 alike in height, the fit of 68.14's own run took
    // it for the K-alpha-2 maximum of a line at 67.94, made of 67.74's K-alpha-2 line and
    // 68.14 itself. On an amorphous hump, 67.74 strong, a fit of two lines above it reached
    // down to 67.74 beyond its window, and that line, taken for one whose window held the
    // K-alpha-2 line of the line below (67.74 itself), was fitted again as two with it:
    // split in two, a third of it came out at 67.80.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    using PHASE = std::vector<std::array<double, 3>>;   // position, height, full width
    labpatterns::CURVE slope, hump;
    slope.base = 370.0, slope.slope = 0.77;
    hump.base = 111.6, hump.hump = 13126.0, hump.hump_at = 16.93, hump.hump_fwhm = 9.54;
    const struct { labpatterns::CURVE background; PHASE phase; } cases[] = {
        {slope, {{20.859, 1316, 0.065}, {26.640, 1002, 0.066}, {36.546, 6820, 0.069}, {39.467, 4380, 0.071},
                 {40.291, 1833, 0.071}, {42.452, 3135, 0.072}, {45.795, 675, 0.074},  {50.140, 1537, 0.077},
                 {50.621, 8162, 0.078}, {54.874, 1457, 0.081}, {55.326, 9097, 0.081}, {57.233, 459, 0.083},
                 {59.960, 626, 0.085},  {64.034, 4012, 0.089}, {65.786, 1298, 0.091}, {67.743, 4039, 0.093},
                 {68.143, 3696, 0.093}, {68.313, 665, 0.094},  {73.465, 449, 0.100},  {75.660, 6416, 0.102},
                 {77.671, 2518, 0.105}, {79.882, 1459, 0.108}, {80.043, 3788, 0.108}, {81.169, 3849, 0.110},
                 {81.490, 6361, 0.110}, {83.836, 721, 0.114},  {84.953, 4892, 0.116}, {87.073, 511, 0.119},
                 {87.444, 1878, 0.120}}},
        {hump, {{20.859, 545, 0.107},   {26.640, 515, 0.109},   {36.546, 3565, 0.115}, {39.467, 603, 0.117},
                {40.291, 946, 0.118},   {42.452, 602, 0.120},   {45.795, 2942, 0.123}, {50.140, 4763, 0.128},
                {50.621, 977, 0.128},   {54.874, 3201, 0.134},  {55.326, 3636, 0.134}, {57.233, 5931, 0.137},
                {59.960, 2964, 0.141},  {64.034, 1319, 0.147},  {65.786, 1711, 0.150}, {67.743, 10468, 0.154},
                {68.143, 3590, 0.155},  {68.313, 4475, 0.155},  {73.465, 12767, 0.165}, {75.660, 712, 0.170},
                {77.671, 7754, 0.174},  {79.882, 2602, 0.179},  {80.043, 805, 0.179},  {81.169, 620, 0.182},
                {81.490, 2907, 0.183},  {83.836, 606, 0.189},   {84.953, 11431, 0.192}, {87.073, 1769, 0.197},
                {87.444, 3849, 0.198}}},
    };
    for (const auto& c : cases) {
        std::vector<labpatterns::LINE> lines;
        for (const auto& l : c.phase) lines.push_back({l[0], labpatterns::KALPHA2_OF(l[0]), l[2], l[1], {}});
        const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, c.background);
        for (int d = 0; d <= 40; ++d) {
            LOAD_PATTERN(d == 0 ? clean : labpatterns::WITH_NOISE(clean, 1500u + static_cast<std::uint64_t>(d)));
            AUTO_FIND_XRAY_PEAKS();
            for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS; ++i) {
                const double x = X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)];
                if (x < 67.5 || x > 68.0) continue;
                EXPECT_TRUE(ON_A_LINE(lines, x, 0.25)) << c.phase.front()[2] << " draw " << d << ": peak at " << x;
            }
        }
    }
}

TEST_F(AutoPeaks, DoubletSearchKeepsALineWhoseKAlpha2RunsFitWentAstray) {
    // A cubic phase in doublet mode on a steep amorphous hump: the fit of 73.07's K-alpha-2
    // run went astray, five times as wide as a line on a background far below zero, and was
    // kept beside the line. Fitted again with the line below it the pair came out whole;
    // taken for that line itself by its own width and left alone, it stood, and the
    // weeding took the line (19000 counts) as the weaker of the close pair, and then 27.37
    // as far narrower than the mean.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const double phase[][3] = {{27.366, 16205, 0.070}, {31.702, 8390, 0.071}, {45.446, 1845, 0.078},
                               {53.866, 6352, 0.084},  {56.470, 6890, 0.087}, {66.224, 2055, 0.096},
                               {73.067, 19311, 0.104}, {75.289, 960, 0.107},  {83.988, 1524, 0.120}};
    std::vector<labpatterns::LINE> lines;
    for (const auto& l : phase) lines.push_back({l[0], labpatterns::KALPHA2_OF(l[0]), l[2], l[1], {}});
    labpatterns::CURVE hump;
    hump.base = 348.3, hump.hump = 51589.3, hump.hump_at = 20.55, hump.hump_fwhm = 8.09;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, hump);
    for (int d = 290; d <= 300; ++d) {   // the fit goes astray in one noise draw of a few hundred
        LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 1900u + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        for (double at : {27.366, 73.067}) EXPECT_LE(std::fabs(OFF(at)), 0.03) << at << " draw " << d;
    }
}

TEST_F(AutoPeaks, CloseNeighboursKeepTheirOwnPositions) {
    // Two lines one and a half to three widths apart, the other 0.4 or 2.5 times as high:
    // each fitted in its own window took the other's flank into its fit, or had it cut
    // off, and the weaker came out up to 0.004 degrees off (indexed, such a position moves
    // the refined cell). Fitted again together each keeps its own, noise-free within 0.002.
    const double width = labpatterns::FWHM_AT(60.0);
    for (int doublet : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
        PREFERENCES.DOUBLET_MODE = doublet;
        for (double apart : {1.4, 2.0, 2.6})
            for (double ratio : {0.4, 2.5}) {
                const double lower = 60.0, upper = 60.0 + apart * width;
                const auto lines = WITH_CONTEXT({{lower, 0.0, width, 5000.0, {}}, {upper, 0.0, width, 5000.0 * ratio, {}}});
                LOAD_PATTERN(labpatterns::PATTERN_OF(lines, doublet == DOUBLET_KALPHA, nullptr, labpatterns::BACKGROUND::SLOPING));
                AUTO_FIND_XRAY_PEAKS();
                EXPECT_LE(std::fabs(OFF(lower)), 0.002) << doublet << " " << apart << " " << ratio;
                EXPECT_LE(std::fabs(OFF(upper)), 0.002) << doublet << " " << apart << " " << ratio;
            }
    }
}

// How far off its line at two_theta the search puts the nearest peak, on average over 20
// noise draws of clean from seed + 1 on.
double MEAN_OFF(const labpatterns::PATTERN& clean, double two_theta, std::uint64_t seed) {
    double off = 0.0;
    for (int d = 1; d <= 20; ++d) {
        LOAD_PATTERN(labpatterns::WITH_NOISE(clean, seed + static_cast<std::uint64_t>(d)));
        AUTO_FIND_XRAY_PEAKS();
        off += OFF(two_theta) / 20.0;
    }
    return off;
}

TEST_F(AutoPeaks, AWeakLineBesideAStrongOneIsLocatedPastTheStrongLinesTail) {
    // A line a seventh as high as its neighbour 2.3 and 2.6 widths below it. The measured
    // lines have tails the Gaussian lacks; with the neighbour's Gaussian fit taken off, its
    // tail leaned on the weak line as a slope and pulled it up to 0.010 degrees off in
    // doublet mode, noise-free.
    const double width = labpatterns::FWHM_AT(60.0);
    for (int doublet : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
        PREFERENCES.DOUBLET_MODE = doublet;
        for (double apart : {2.3, 2.6}) {
            const double weak = 60.0 + apart * width;
            const auto lines = WITH_CONTEXT({{60.0, 0.0, width, 6000.0, {}}, {weak, 0.0, width, 850.0, {}}});
            const labpatterns::PATTERN clean =
                labpatterns::PATTERN_OF(lines, doublet == DOUBLET_KALPHA, nullptr, labpatterns::BACKGROUND::SLOPING);
            LOAD_PATTERN(clean);
            AUTO_FIND_XRAY_PEAKS();
            EXPECT_LE(std::fabs(OFF(weak)), 0.001) << doublet << " " << apart << " noise-free";
            EXPECT_LE(std::fabs(MEAN_OFF(clean, weak, 3300u)), 0.002)
                << doublet << " " << apart << " on average over 20 draws";
        }
    }
}

TEST_F(AutoPeaks, ALineOnAHumpsFlankIsLocatedWithoutTheSlopesPull) {
    // Lines of 10000 counts alone on either flank of a high amorphous hump, where it rises
    // by about 3000 counts a degree under them. Fitted on a flat background they came out
    // 0.0014 to 0.0025 degrees uphill on average over the draws, about three times the
    // counting noise's own error of their locations.
    labpatterns::CURVE hump;
    hump.base = 92.0, hump.hump = 79000.0, hump.hump_at = 32.8, hump.hump_fwhm = 7.5;
    for (int doublet : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
        PREFERENCES.DOUBLET_MODE = doublet;
        for (double at : {25.0, 40.6}) {
            const auto lines = WITH_CONTEXT({{at, 0.0, labpatterns::FWHM_AT(at), 10000.0, {}}});
            const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, doublet == DOUBLET_KALPHA, nullptr, hump);
            EXPECT_LE(std::fabs(MEAN_OFF(clean, at, 4400u)), 0.0005)
                << doublet << " " << at << " on average over 20 draws";
        }
    }
}

TEST_F(AutoPeaks, ALineIsLocatedBesideANeighbourTheSearchLeftOut) {
    // A calcite pattern on a low-angle rise (location, height, full width of each line).
    // 56.905 stands two widths above 56.561 and under half as high; it stays below the
    // threshold and has no run of its own. 56.561's window cut it near its top, and in
    // doublet mode the fit leaned toward it by 0.012 degrees noise-free and 0.007 on average.
    const auto lines = DRAWN_LINES({{21.193, 2309, 0.128}, {23.053, 1511, 0.129}, {29.399, 6913, 0.132},
                                    {31.435, 1214, 0.133}, {33.433, 751, 0.135}, {35.968, 5569, 0.137},
                                    {39.408, 364, 0.140}, {42.123, 5361, 0.143}, {42.550, 4687, 0.143},
                                    {43.157, 735, 0.144}, {47.113, 7199, 0.149}, {47.505, 1975, 0.149},
                                    {48.503, 8089, 0.151}, {49.919, 2279, 0.153}, {56.561, 3446, 0.163},
                                    {56.905, 1573, 0.163}, {57.397, 2256, 0.164}, {60.666, 3023, 0.170},
                                    {60.996, 3551, 0.171}, {63.050, 4481, 0.174}, {64.658, 379, 0.178},
                                    {66.963, 648, 0.182}, {69.184, 2343, 0.187}, {72.890, 1001, 0.196},
                                    {73.665, 2674, 0.198}, {76.269, 4203, 0.204}, {78.424, 7805, 0.210},
                                    {80.228, 2448, 0.215}, {80.938, 7449, 0.217}, {83.766, 3071, 0.226},
                                    {84.802, 4981, 0.229}, {85.877, 1654, 0.232}});
    labpatterns::CURVE rise;
    rise.base = 377.0, rise.rise = 6837.0, rise.rise_length = 6.77;
    for (int doublet : {DOUBLET_SINGLET, DOUBLET_KALPHA}) {
        PREFERENCES.DOUBLET_MODE = doublet;
        const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, doublet == DOUBLET_KALPHA, nullptr, rise);
        LOAD_PATTERN(clean);
        AUTO_FIND_XRAY_PEAKS();
        EXPECT_LE(std::fabs(OFF(56.561)), 0.002) << doublet << " noise-free";
        EXPECT_LE(std::fabs(MEAN_OFF(clean, 56.561, 5500u)), 0.002) << doublet << " on average over 20 draws";
    }
}

TEST_F(AutoPeaks, AStrongLineBesideANeighbourUnderTheThresholdIsLocatedByTheirFitOfTwo) {
    // A quartz pattern on a steep low-angle rise and a slope (location, height, full width).
    // The rise lifts the threshold to 8400 counts: 68.143 (6791) stands below it, a width
    // under 68.313 (22573). Where no fit found 68.143, 68.313 was located 0.02 degrees toward
    // it. Its fit of two lines places both, but with 67.743 in the window and the lines'
    // tails it misfits the points by about one percent of the height, twice what the fit
    // was allowed: 68.313 was more than 0.01 off in 5 of these 100 draws.
    const auto lines = DRAWN_LINES({{20.859, 6655, 0.119},  {26.640, 2056, 0.121},  {36.546, 36338, 0.128},
                                    {39.467, 1798, 0.130},  {40.291, 7743, 0.131},  {42.452, 6490, 0.133},
                                    {45.795, 5290, 0.137},  {50.140, 1855, 0.142},  {50.621, 2850, 0.143},
                                    {54.874, 7146, 0.149},  {55.326, 19123, 0.150}, {57.233, 2245, 0.153},
                                    {59.960, 4615, 0.157},  {64.034, 3903, 0.164},  {65.786, 11670, 0.168},
                                    {67.743, 3065, 0.171},  {68.143, 6791, 0.172},  {68.313, 22573, 0.173},
                                    {73.465, 33469, 0.184}, {75.660, 9557, 0.189},  {77.671, 1854, 0.194},
                                    {79.882, 33567, 0.199}, {80.043, 17198, 0.200}, {81.169, 2779, 0.203},
                                    {81.490, 31307, 0.204}, {83.836, 4316, 0.210},  {84.953, 8629, 0.213},
                                    {87.073, 6041, 0.220},  {87.444, 34039, 0.221}});
    labpatterns::CURVE ground;
    ground.base = 234.9, ground.slope = -2.116, ground.rise = 83396.0, ground.rise_power = 5.98;
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, false, nullptr, ground);
    const int off = DRAWS_OFF(clean, 68.313, 0.01, 9000u, 100);
    EXPECT_LE(off, 1) << "68.313 more than 0.01 off in " << off << " of 100 draws";
}

TEST_F(AutoPeaks, CloseLinesWithFitsOfTheirOwnAreFittedAgainTogether) {
    // A diopside pattern on an amorphous hump, doublet, in steps of 0.01 degrees (location,
    // height, full width). 62.060 (5848) stands 0.11 degrees, under a width, below 62.170
    // (8552 with 62.169): each kept a fit of its own, 62.170's far too wide for its line, and
    // with that fit taken off the points 62.060 was located 0.017 to 0.027 degrees low in
    // nearly every draw, enough to move the b edge by 0.002 angstrom.
    const auto lines = DRAWN_LINES({{13.701, 480, 0.103}, {18.895, 1570, 0.104}, {19.938, 1098, 0.104}, {20.180, 540, 0.104},
                                    {24.263, 7397, 0.106}, {26.664, 2363, 0.107}, {27.603, 765, 0.107}, {29.921, 947, 0.108},
                                    {30.257, 534, 0.108}, {30.931, 583, 0.109}, {31.607, 6427, 0.109}, {35.042, 1607, 0.111},
                                    {35.474, 490, 0.112}, {35.474, 4714, 0.112}, {35.623, 7344, 0.112}, {35.627, 380, 0.112},
                                    {37.647, 2216, 0.113}, {38.329, 9363, 0.114}, {39.018, 3448, 0.114}, {40.514, 4597, 0.116},
                                    {40.625, 676, 0.116}, {40.626, 4337, 0.116}, {41.023, 3029, 0.116}, {41.024, 1508, 0.116},
                                    {41.935, 6187, 0.117}, {42.446, 3285, 0.117}, {42.945, 4418, 0.118}, {43.571, 9368, 0.118},
                                    {44.452, 665, 0.119}, {45.039, 841, 0.120}, {45.041, 908, 0.120}, {45.060, 7450, 0.120},
                                    {46.133, 2125, 0.121}, {46.615, 6288, 0.121}, {47.995, 976, 0.123}, {48.923, 909, 0.124},
                                    {49.591, 1710, 0.125}, {49.708, 1973, 0.125}, {49.710, 402, 0.125}, {50.274, 744, 0.125},
                                    {50.275, 1496, 0.125}, {50.727, 2910, 0.126}, {51.375, 1605, 0.127}, {52.272, 1338, 0.128},
                                    {53.320, 10213, 0.129}, {53.322, 4304, 0.129}, {53.537, 2770, 0.129}, {54.621, 893, 0.131},
                                    {54.926, 5223, 0.131}, {54.927, 409, 0.131}, {55.432, 617, 0.132}, {56.482, 530, 0.133},
                                    {56.493, 1734, 0.133}, {56.677, 4356, 0.133}, {56.680, 5387, 0.133}, {56.995, 2925, 0.134},
                                    {57.692, 7503, 0.135}, {58.105, 794, 0.135}, {58.506, 4023, 0.136}, {59.000, 8185, 0.137},
                                    {59.104, 795, 0.137}, {59.725, 828, 0.138}, {60.122, 4760, 0.138}, {60.588, 3706, 0.139},
                                    {60.590, 6077, 0.139}, {60.690, 2459, 0.139}, {61.480, 1215, 0.140}, {61.482, 930, 0.140},
                                    {61.678, 7433, 0.141}, {62.060, 5848, 0.141}, {62.169, 944, 0.141}, {62.170, 7608, 0.141},
                                    {62.577, 1283, 0.142}, {62.929, 8561, 0.143}, {63.049, 631, 0.143}, {63.417, 4169, 0.143},
                                    {63.614, 1212, 0.144}, {64.363, 394, 0.145}, {64.459, 1184, 0.145}, {64.461, 1833, 0.145},
                                    {65.334, 2726, 0.147}, {65.506, 9137, 0.147}, {65.534, 4616, 0.147}, {66.004, 9296, 0.148},
                                    {66.462, 3352, 0.148}, {66.463, 4443, 0.148}, {66.821, 2289, 0.149}, {67.189, 573, 0.150},
                                    {67.219, 6871, 0.150}, {68.110, 3022, 0.151}, {68.312, 6481, 0.152}, {69.965, 492, 0.155},
                                    {70.530, 1667, 0.156}, {70.857, 6596, 0.156}, {70.859, 7875, 0.156}, {70.861, 706, 0.156},
                                    {71.039, 1208, 0.157}, {71.042, 3354, 0.157}, {71.772, 808, 0.158}, {71.856, 1076, 0.158},
                                    {71.958, 626, 0.158}, {71.967, 382, 0.158}, {73.218, 3058, 0.161}, {73.225, 657, 0.161},
                                    {73.563, 2275, 0.162}, {73.564, 1965, 0.162}, {73.742, 334, 0.162}, {74.021, 4273, 0.163},
                                    {74.042, 442, 0.163}, {74.042, 2276, 0.163}, {75.076, 820, 0.165}, {75.078, 7077, 0.165},
                                    {75.347, 2342, 0.165}, {75.374, 4812, 0.165}, {75.387, 704, 0.165}, {75.436, 7197, 0.165},
                                    {75.443, 5156, 0.165}, {75.445, 5694, 0.165}, {75.817, 1869, 0.166}, {76.249, 3140, 0.167},
                                    {76.250, 4169, 0.167}, {76.427, 3343, 0.168}, {77.329, 5138, 0.169}, {77.992, 1541, 0.171},
                                    {77.994, 5885, 0.171}, {78.002, 1405, 0.171}, {78.010, 1597, 0.171}, {78.167, 1679, 0.171},
                                    {78.171, 5291, 0.171}, {78.604, 449, 0.172}, {78.605, 2114, 0.172}, {78.907, 525, 0.173},
                                    {79.035, 1081, 0.173}, {79.385, 3323, 0.174}, {79.910, 720, 0.175}, {79.912, 350, 0.175},
                                    {79.931, 5042, 0.175}, {80.341, 6905, 0.176}, {80.343, 1563, 0.176}, {80.376, 2950, 0.176},
                                    {80.378, 2492, 0.176}, {80.614, 776, 0.177}, {80.615, 6017, 0.177}, {81.150, 2227, 0.178},
                                    {81.486, 3948, 0.179}, {81.651, 8568, 0.179}, {81.679, 4129, 0.179}, {81.691, 3034, 0.179},
                                    {81.993, 2407, 0.180}, {82.037, 8558, 0.180}, {82.077, 1943, 0.180}, {83.809, 6088, 0.185},
                                    {83.811, 1280, 0.185}, {84.253, 588, 0.186}, {84.497, 435, 0.186}, {84.500, 2077, 0.186},
                                    {84.629, 570, 0.187}, {85.532, 5102, 0.189}, {85.811, 7285, 0.190}, {85.891, 1213, 0.190},
                                    {85.967, 4678, 0.190}, {85.994, 788, 0.190}, {86.311, 4983, 0.191}, {86.693, 1501, 0.192},
                                    {86.829, 2201, 0.192}, {86.831, 6742, 0.192}, {87.541, 3932, 0.194}, {87.651, 4370, 0.195},
                                    {87.723, 934, 0.195}, {87.724, 607, 0.195}, {87.940, 965, 0.195}, {87.942, 1762, 0.195},
                                    {88.367, 1490, 0.197}, {88.981, 2108, 0.198}, {88.983, 4183, 0.198}});
    labpatterns::CURVE hump;
    hump.base = 67.1, hump.hump = 9861.7, hump.hump_at = 29.35, hump.hump_fwhm = 7.08;
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, hump, 0.01);
    const int off = DRAWS_OFF(clean, 62.060, 0.01, 9200u, 20);
    EXPECT_LE(off, 5) << "62.060 more than 0.01 off in " << off << " of 20 draws";
}

TEST_F(AutoPeaks, AFitOfItsNeighboursFlanksGoesWhenTheyAreFittedTogether) {
    // A diopside pattern on a high amorphous hump, doublet (location, height, full width).
    // 70.530, 70.859 and 71.042, each 0.2 to 0.3 degrees from the next, kept a fit of three;
    // a one-line fit of their flanks, far too wide, stayed between them at 70.93. Fitted
    // together the four kept 706 of its 19,438 counts: the joint fit was refused, and 70.859
    // stayed 0.01 degrees off (such a peak in 20 of these 20 draws, 70.859 more than 0.005
    // off in 19). That peak goes now, and the three are fitted without it (9 and 9 of 20
    // draws are left: there the joint fit of the four does not converge).
    const auto lines = DRAWN_LINES({{13.701, 16655, 0.108}, {18.895, 8377, 0.108}, {19.938, 1806, 0.109}, {20.180, 5964, 0.109},
                                    {24.263, 1681, 0.110}, {26.664, 22221, 0.111}, {27.603, 10981, 0.111}, {29.921, 15220, 0.113},
                                    {30.257, 6887, 0.113}, {30.931, 2115, 0.113}, {31.607, 1541, 0.114}, {35.042, 3975, 0.116},
                                    {35.474, 6818, 0.116}, {35.474, 13877, 0.116}, {35.623, 10182, 0.116}, {35.627, 20729, 0.116},
                                    {37.647, 16597, 0.118}, {38.329, 22154, 0.118}, {39.018, 1269, 0.119}, {40.514, 21042, 0.120},
                                    {40.625, 4975, 0.120}, {40.626, 3140, 0.120}, {41.023, 2276, 0.121}, {41.024, 14453, 0.121},
                                    {41.935, 7378, 0.122}, {42.446, 3317, 0.122}, {42.945, 15807, 0.123}, {43.571, 13343, 0.123},
                                    {44.452, 971, 0.124}, {45.039, 6952, 0.125}, {45.041, 4896, 0.125}, {45.060, 21560, 0.125},
                                    {46.133, 1882, 0.126}, {46.615, 4623, 0.126}, {47.995, 1791, 0.128}, {48.923, 15199, 0.129},
                                    {49.591, 1939, 0.130}, {49.708, 1852, 0.130}, {49.710, 2337, 0.130}, {50.274, 2280, 0.130},
                                    {50.275, 2591, 0.130}, {50.727, 20748, 0.131}, {51.375, 1497, 0.132}, {52.272, 1368, 0.133},
                                    {53.320, 1100, 0.134}, {53.322, 25455, 0.134}, {53.537, 11972, 0.135}, {54.621, 14904, 0.136},
                                    {54.926, 884, 0.136}, {54.927, 4107, 0.136}, {55.432, 1066, 0.137}, {56.482, 1105, 0.139},
                                    {56.493, 4416, 0.139}, {56.677, 5634, 0.139}, {56.680, 6373, 0.139}, {56.995, 4647, 0.139},
                                    {57.692, 4832, 0.140}, {58.105, 1857, 0.141}, {58.506, 7639, 0.142}, {59.000, 9149, 0.142},
                                    {59.104, 3371, 0.142}, {59.725, 16409, 0.143}, {60.122, 2863, 0.144}, {60.588, 2304, 0.145},
                                    {60.590, 5273, 0.145}, {60.690, 2104, 0.145}, {61.480, 2854, 0.146}, {61.482, 1587, 0.146},
                                    {61.678, 1903, 0.146}, {62.060, 6590, 0.147}, {62.169, 3764, 0.147}, {62.170, 20205, 0.147},
                                    {62.577, 2184, 0.148}, {62.929, 1928, 0.148}, {63.049, 1415, 0.149}, {63.417, 1222, 0.149},
                                    {63.614, 17582, 0.150}, {64.363, 7904, 0.151}, {64.459, 3851, 0.151}, {64.461, 14031, 0.151},
                                    {65.334, 3322, 0.153}, {65.506, 6375, 0.153}, {65.534, 18124, 0.153}, {66.004, 13331, 0.154},
                                    {66.462, 776, 0.155}, {66.463, 3611, 0.155}, {66.821, 19933, 0.155}, {67.189, 2316, 0.156},
                                    {67.219, 5908, 0.156}, {68.110, 2713, 0.158}, {68.312, 17038, 0.158}, {69.965, 5069, 0.161},
                                    {70.530, 18761, 0.162}, {70.857, 819, 0.163}, {70.859, 19296, 0.163}, {70.861, 855, 0.163},
                                    {71.039, 1572, 0.163}, {71.042, 10353, 0.163}, {71.772, 1413, 0.165}, {71.856, 2521, 0.165},
                                    {71.958, 20796, 0.165}, {71.967, 2932, 0.165}, {73.218, 1077, 0.168}, {73.225, 18239, 0.168},
                                    {73.563, 1950, 0.168}, {73.564, 15050, 0.168}, {73.742, 855, 0.169}, {74.021, 2847, 0.169},
                                    {74.042, 3896, 0.169}, {74.042, 14407, 0.169}, {75.076, 9700, 0.172}, {75.078, 1294, 0.172},
                                    {75.347, 5048, 0.172}, {75.374, 1000, 0.172}, {75.387, 3957, 0.172}, {75.436, 5568, 0.172},
                                    {75.443, 8065, 0.172}, {75.445, 2733, 0.172}, {75.817, 11300, 0.173}, {76.249, 19595, 0.174},
                                    {76.250, 11245, 0.174}, {76.427, 2242, 0.174}, {77.329, 10114, 0.176}, {77.992, 2364, 0.178},
                                    {77.994, 2381, 0.178}, {78.002, 3224, 0.178}, {78.010, 2295, 0.178}, {78.167, 5759, 0.178},
                                    {78.171, 7046, 0.178}, {78.604, 12458, 0.179}, {78.605, 785, 0.179}, {78.907, 10365, 0.180},
                                    {79.035, 4644, 0.180}, {79.385, 980, 0.181}, {79.910, 6728, 0.183}, {79.912, 773, 0.183},
                                    {79.931, 2286, 0.183}, {80.341, 9592, 0.184}, {80.343, 2178, 0.184}, {80.376, 17092, 0.184},
                                    {80.378, 3139, 0.184}, {80.614, 3414, 0.184}, {80.615, 3832, 0.184}, {81.150, 19058, 0.186},
                                    {81.486, 1231, 0.186}, {81.651, 1775, 0.187}, {81.679, 18790, 0.187}, {81.691, 1916, 0.187},
                                    {81.993, 6544, 0.188}, {82.037, 3631, 0.188}, {82.077, 785, 0.188}, {83.809, 7441, 0.192},
                                    {83.811, 10922, 0.192}, {84.253, 1288, 0.193}, {84.497, 5291, 0.194}, {84.500, 6307, 0.194},
                                    {84.629, 1148, 0.194}, {85.532, 933, 0.197}, {85.811, 11179, 0.198}, {85.891, 9787, 0.198},
                                    {85.967, 1021, 0.198}, {85.994, 2760, 0.198}, {86.311, 4435, 0.199}, {86.693, 7300, 0.200},
                                    {86.829, 1043, 0.200}, {86.831, 4726, 0.200}, {87.541, 4828, 0.202}, {87.651, 5683, 0.203},
                                    {87.723, 1695, 0.203}, {87.724, 9493, 0.203}, {87.940, 7222, 0.204}, {87.942, 813, 0.204},
                                    {88.367, 12193, 0.205}, {88.981, 980, 0.207}, {88.983, 1912, 0.207}});
    labpatterns::CURVE hump;
    hump.base = 35.8, hump.hump = 52081.1, hump.hump_at = 27.69, hump.hump_fwhm = 9.11;
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, true, nullptr, hump);
    int between = 0;
    const int off = DRAWS_OFF(clean, 70.859, 0.005, 9300u, 20, [&](int) {
        const auto& s = X_RAY_PEAK_STORE;
        between += std::any_of(s.PEAK_LOCS.begin(), s.PEAK_LOCS.begin() + s.NUM_PEAKS,
                               [](float x) { return x > 70.88f && x < 70.97f; });
    });
    EXPECT_LE(between, 12) << "a peak between the lines in " << between << " of 20 draws";
    EXPECT_LE(off, 12) << "70.859 more than 0.005 off in " << off << " of 20 draws";
}

TEST_F(AutoPeaks, AFaintLineOnHighGroundIsKeptOnItsOwnEvidence) {
    // Sixteen lines of 150 to 2200 counts on a hump and a low-angle rise (location, height,
    // full width). 25.681 stands 468 counts on 6300, six times the counting noise. In
    // draw 27 the few dozen points of its window gave a noise twice the counting noise; in
    // draws 231 and 225 its fit came out twice as wide as a line, and came back to that
    // width when fitted again from a line's width. Each time the line was dropped.
    const auto lines = DRAWN_LINES({{25.681, 468, 0.0783}, {13.495, 386, 0.0762}, {56.016, 355, 0.0976},
                                    {79.274, 187, 0.1281}, {30.141, 148, 0.0798}, {85.791, 1152, 0.1398},
                                    {58.854, 165, 0.1005}, {20.415, 2125, 0.0770}, {43.541, 603, 0.0871},
                                    {43.658, 715, 0.0872}, {16.713, 1140, 0.0764}, {17.038, 265, 0.0765},
                                    {83.131, 1249, 0.1348}, {83.589, 2196, 0.1357}, {35.691, 559, 0.0824},
                                    {36.146, 2154, 0.0826}});
    labpatterns::CURVE ground;
    ground.base = 113.0, ground.hump = 6282.0, ground.hump_at = 28.614, ground.hump_fwhm = 14.342;
    ground.rise = 5478.0, ground.rise_length = 7.047;
    const struct {
        int doublet;
        std::uint64_t draw;
    } cases[] = {{DOUBLET_SINGLET, 27}, {DOUBLET_SINGLET, 231}, {DOUBLET_KALPHA, 225}};
    for (const auto& c : cases) {
        PREFERENCES.DOUBLET_MODE = c.doublet;
        const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(lines, c.doublet == DOUBLET_KALPHA, nullptr, ground);
        LOAD_PATTERN(labpatterns::WITH_NOISE(clean, 7000u + c.draw));
        AUTO_FIND_XRAY_PEAKS();
        EXPECT_LE(std::fabs(OFF(25.681)), 0.02) << c.doublet << " draw " << c.draw;   // a quarter of its width
    }
}

TEST_F(AutoPeaks, ANarrowLineWithThreePointsAboveTheThresholdIsKept) {
    // A quartz pattern on a low-angle rise, in steps of 0.02: 26.640 (2160 counts on 544,
    // 0.093 wide) stands on ground too high for the search below the threshold, which the
    // rise lifts to 1800. In a fifth of the draws only its top three points stand above it,
    // and the line was lost.
    const auto lines = DRAWN_LINES({{20.859, 2241, 0.091}, {26.640, 2160, 0.093}, {36.546, 846, 0.098},
                                    {39.467, 2804, 0.100}, {40.291, 2204, 0.101}, {42.452, 3798, 0.102},
                                    {45.795, 443, 0.105},  {50.140, 2485, 0.109}, {50.621, 5811, 0.110},
                                    {54.874, 350, 0.114},  {55.326, 3563, 0.115}, {57.233, 720, 0.117},
                                    {59.960, 793, 0.121},  {64.034, 7679, 0.126}, {65.786, 2905, 0.129},
                                    {67.743, 4060, 0.132}, {68.143, 8797, 0.132}, {68.313, 1578, 0.133},
                                    {73.465, 619, 0.141},  {75.660, 4752, 0.145}, {77.671, 285, 0.149},
                                    {79.882, 5972, 0.153}, {80.043, 8536, 0.153}, {81.169, 1397, 0.156},
                                    {81.490, 594, 0.156},  {83.836, 555, 0.161},  {84.953, 1334, 0.164},
                                    {87.073, 371, 0.169},  {87.444, 1502, 0.170}});
    labpatterns::CURVE ground;
    ground.base = 202.9, ground.rise = 6268.4, ground.rise_length = 5.72;
    const DRAWS d = SEARCHED(lines, false, ground, 8000u, 20, {26.640});
    EXPECT_EQ(d.lost, 0) << "of " << d.cases;
    EXPECT_EQ(d.false_peaks, 0);
}

TEST_F(AutoPeaks, AThirdLineOfARunBeyondItsFitOfTwoIsKept) {
    // Quartz's group of three, 67.743, 68.143 and 68.313, with their K-alpha-2 lines, on a
    // low-angle rise in doublet mode. In the draw these lines come from, their run reached
    // from 67.66 to 68.6 and the window of its one fit from 67.79; the fit of two there found
    // 68.143 and 68.313, and 67.743, cut by the window's edge, was lost in every noise draw.
    const auto lines = DRAWN_LINES({{20.859, 10093, 0.104}, {26.640, 2394, 0.106}, {36.546, 9674, 0.111},
                                    {39.467, 1934, 0.114},  {40.291, 2715, 0.114}, {42.452, 3886, 0.116},
                                    {45.795, 8466, 0.119},  {50.140, 1593, 0.124}, {50.621, 3860, 0.124},
                                    {54.874, 723, 0.130},   {55.326, 17707, 0.130}, {57.233, 2764, 0.133},
                                    {59.960, 4338, 0.137},  {64.034, 9781, 0.143}, {65.786, 3261, 0.146},
                                    {67.743, 8575, 0.149},  {68.143, 13983, 0.150}, {68.313, 9217, 0.150},
                                    {73.465, 1942, 0.160},  {75.660, 1774, 0.164}, {77.671, 1134, 0.169},
                                    {79.882, 702, 0.173},   {80.043, 7066, 0.174}, {81.169, 1005, 0.176},
                                    {81.490, 3384, 0.177},  {83.836, 9080, 0.183}, {84.953, 670, 0.186},
                                    {87.073, 3191, 0.191},  {87.444, 14729, 0.192}});
    labpatterns::CURVE ground;
    ground.base = 353.3, ground.rise = 21895.6, ground.rise_power = 2.63;
    const DRAWS d = SEARCHED(lines, true, ground, 9000u, 20, {67.743, 68.143, 68.313});
    EXPECT_EQ(d.lost, 0) << "of " << d.cases;
}

TEST_F(AutoPeaks, AThirdLineAFitOfTwoLeavesOnItsOwnMaximumIsKept) {
    // Calcite on a slope in doublet mode: 56.561 (9298 counts), 56.905 and 57.397 in one
    // run, with their K-alpha-2 lines. The run's fit slid onto 57.397, and the fit of two in
    // its window placed 56.87 between the two lower lines: 56.561, a maximum of its own, was
    // lost in the draw these lines come from.
    const auto lines = DRAWN_LINES({{21.193, 2110, 0.126}, {23.053, 1012, 0.126}, {29.399, 834, 0.129},
                                    {31.435, 4697, 0.131}, {33.433, 4192, 0.132}, {35.968, 740, 0.134},
                                    {39.408, 7649, 0.137}, {42.123, 1046, 0.140}, {42.550, 6583, 0.141},
                                    {43.157, 3551, 0.141}, {47.113, 8154, 0.146}, {47.505, 7635, 0.147},
                                    {48.503, 14464, 0.148}, {49.919, 1809, 0.150}, {56.561, 9298, 0.160},
                                    {56.905, 8980, 0.160}, {57.397, 18658, 0.161}, {60.666, 15092, 0.167},
                                    {60.996, 3833, 0.167}, {63.050, 6083, 0.171}, {64.658, 8333, 0.174},
                                    {66.963, 2869, 0.179}, {69.184, 2029, 0.184}, {72.890, 17877, 0.192},
                                    {73.665, 2790, 0.194}, {76.269, 1060, 0.200}, {78.424, 5769, 0.206},
                                    {80.228, 9916, 0.211}, {80.938, 2131, 0.213}, {83.766, 1072, 0.221},
                                    {84.802, 6582, 0.224}, {85.877, 931, 0.228}});
    labpatterns::CURVE ground;
    ground.base = 248.5, ground.slope = -0.413;
    const DRAWS d = SEARCHED(lines, true, ground, 10100u, 20, {56.561, 56.905, 57.397});
    EXPECT_EQ(d.lost, 0) << "of " << d.cases;
}

TEST_F(AutoPeaks, APairWhoseOneFitIsTooWideIsKeptOnItsFitOfTwo) {
    // Lines of no cell on a hump of 8900 counts: 34.127 (765) and 34.274 (596), 1.35 widths
    // apart. Their run's one fit came out half as wide again as a line and is weeded; the
    // fit of two placed both within 0.006 degrees, but fell just short of the margin for
    // taking two lines in place of such a fit, and both were lost in the draw these lines
    // come from. (Over 400 noise draws both were lost in 6 before, in 1 now; these 20 hold
    // two of the 6 and lost 6 of their 40 cases before.)
    const auto lines = DRAWN_LINES({{23.245, 2267, 0.103}, {27.651, 214, 0.105}, {34.127, 765, 0.109},
                                    {34.274, 596, 0.109}, {36.475, 1285, 0.110}, {39.491, 1578, 0.113},
                                    {39.615, 474, 0.113}, {42.280, 621, 0.115}, {45.001, 639, 0.118},
                                    {45.176, 133, 0.118}, {49.907, 1679, 0.123}, {58.069, 1643, 0.133},
                                    {58.403, 7552, 0.133}, {64.648, 1511, 0.143}, {74.955, 2060, 0.162},
                                    {87.924, 312, 0.192}});
    labpatterns::CURVE ground;
    ground.base = 79.1, ground.slope = 0.548, ground.hump = 8888.1, ground.hump_at = 30.31, ground.hump_fwhm = 10.83;
    ground.rise = 3230.2, ground.rise_length = 3.0, ground.rise_power = 3.06;
    const DRAWS d = SEARCHED(lines, false, ground, 10396u, 20, {34.127, 34.274});
    EXPECT_LE(10 * d.lost, d.cases) << d.lost << " lost";
}

TEST_F(AutoPeaks, TwoLinesAWidthApartWhoseFitOfTwoSinksALineAreKept) {
    // Diopside's lines above 84.5 degrees on a low-angle rise, with its strongest lines
    // below: 86.693 (18306 counts) and 86.831 (17423) stand 1.1 widths apart, beside 86.311
    // where their run's window begins. The run's one fit is too wide for a line and is
    // weeded; the best fit of two, lifted by the flank at the window's edge, sank one line
    // below the background and was refused, and both lines went with the one fit: 28 of
    // these 40 cases were lost, 11 now (in the others a run still goes astray otherwise).
    const auto lines = DRAWN_LINES({{20.180, 23388, 0.068}, {27.603, 21898, 0.070}, {29.921, 12932, 0.071},
                                    {30.257, 14035, 0.071}, {30.931, 14427, 0.071}, {35.042, 15372, 0.073},
                                    {35.627, 17703, 0.073}, {40.626, 18616, 0.076}, {44.452, 13054, 0.078},
                                    {45.041, 12137, 0.078}, {50.274, 14932, 0.082}, {52.272, 13942, 0.083},
                                    {53.320, 21372, 0.084}, {54.621, 16841, 0.085}, {56.995, 19830, 0.087},
                                    {60.122, 21019, 0.090}, {61.480, 17955, 0.092}, {61.678, 15581, 0.092},
                                    {62.060, 16844, 0.092}, {62.169, 17421, 0.092}, {63.614, 12342, 0.094},
                                    {64.461, 17243, 0.095}, {67.219, 19573, 0.098}, {71.856, 11197, 0.103},
                                    {78.605, 13769, 0.113}, {80.376, 11339, 0.115}, {81.150, 11450, 0.117},
                                    {84.500, 1324, 0.122}, {84.629, 5179, 0.122}, {85.532, 2770, 0.124},
                                    {85.811, 779, 0.124}, {85.891, 3963, 0.124}, {85.967, 13942, 0.124},
                                    {85.994, 2439, 0.124}, {86.311, 17772, 0.125}, {86.693, 18306, 0.126},
                                    {86.829, 1738, 0.126}, {86.831, 17423, 0.126}, {87.541, 1715, 0.127},
                                    {87.651, 4305, 0.127}, {87.723, 6557, 0.127}, {87.724, 4060, 0.127},
                                    {87.940, 1532, 0.128}, {87.942, 6898, 0.128}, {88.367, 12452, 0.129},
                                    {88.981, 836, 0.130}, {88.983, 7009, 0.130}});
    labpatterns::CURVE ground;
    ground.base = 466.6, ground.rise = 5978.4, ground.rise_length = 1.79;
    const DRAWS d = SEARCHED(lines, true, ground, 10000u, 20, {86.693, 86.831});
    EXPECT_LE(2 * d.lost, d.cases) << d.lost << " lost";
}

TEST_F(AutoPeaks, ALineOfAFitOfTwoFittedAgainWithTheLineBelowKeepsItsPartner) {
    // A diopside doublet pattern on a hump of 7200 counts. 35.474 (4781 counts) and 35.623
    // share one run and are placed by its fit of two; the K-alpha-2 line of 35.042 lies in
    // their window, so 35.474 is fitted again with 35.042. Fitted without 35.623, it took
    // that partner in, came out twice a line's width and was weeded: lost in 1 of 400 noise
    // draws of the whole pattern, among them one of these 20 (in none of the 400 now).
    const auto lines = DRAWN_LINES({{13.701, 1039, 0.120}, {18.895, 2999, 0.121}, {19.938, 548, 0.121},
                                    {20.180, 3119, 0.121}, {24.263, 360, 0.123}, {26.664, 1742, 0.124},
                                    {27.603, 1042, 0.124}, {29.921, 2976, 0.125}, {30.257, 677, 0.126},
                                    {30.931, 500, 0.126}, {31.607, 1787, 0.127}, {35.042, 990, 0.129},
                                    {35.474, 4781, 0.129}, {35.474, 1532, 0.129}, {35.623, 1663, 0.130},
                                    {35.627, 1510, 0.130}, {37.647, 213, 0.131}, {38.329, 796, 0.132},
                                    {39.018, 493, 0.133}, {40.514, 1248, 0.134}, {40.625, 553, 0.134},
                                    {40.626, 992, 0.134}, {41.023, 695, 0.134}, {41.024, 285, 0.134},
                                    {41.935, 2886, 0.135}, {42.446, 639, 0.136}, {42.945, 812, 0.136},
                                    {43.571, 621, 0.137}, {44.452, 2547, 0.138}, {45.039, 4695, 0.139},
                                    {45.041, 641, 0.139}, {45.060, 1459, 0.139}, {46.133, 248, 0.140},
                                    {46.615, 1645, 0.141}, {47.995, 397, 0.142}, {48.923, 818, 0.144},
                                    {49.591, 892, 0.144}, {49.708, 566, 0.145}, {49.710, 585, 0.145},
                                    {50.274, 258, 0.145}, {50.275, 1593, 0.145}, {50.727, 2848, 0.146},
                                    {51.375, 2606, 0.147}, {52.272, 204, 0.148}, {53.320, 191, 0.150},
                                    {53.322, 302, 0.150}, {53.537, 3284, 0.150}, {54.621, 339, 0.151},
                                    {54.926, 375, 0.152}, {54.927, 2305, 0.152}, {55.432, 175, 0.153},
                                    {56.482, 449, 0.154}, {56.493, 705, 0.154}, {56.677, 2125, 0.155},
                                    {56.680, 284, 0.155}, {56.995, 183, 0.155}, {57.692, 2550, 0.156},
                                    {58.105, 1145, 0.157}, {58.506, 1966, 0.158}, {59.000, 3675, 0.158},
                                    {59.104, 1652, 0.159}, {59.725, 1012, 0.160}, {60.122, 2287, 0.160},
                                    {60.588, 312, 0.161}, {60.590, 947, 0.161}, {60.690, 707, 0.161},
                                    {61.480, 558, 0.163}, {61.482, 392, 0.163}, {61.678, 3148, 0.163},
                                    {62.060, 454, 0.164}, {62.169, 1332, 0.164}, {62.170, 655, 0.164},
                                    {62.577, 352, 0.165}, {62.929, 254, 0.165}, {63.049, 992, 0.166},
                                    {63.417, 173, 0.166}, {63.614, 3000, 0.167}, {64.363, 2389, 0.168},
                                    {64.459, 681, 0.168}, {64.461, 333, 0.168}, {65.334, 1585, 0.170},
                                    {65.506, 872, 0.170}, {65.534, 764, 0.170}, {66.004, 513, 0.171},
                                    {66.462, 482, 0.172}, {66.463, 148, 0.172}, {66.821, 2517, 0.173},
                                    {67.189, 725, 0.174}, {67.219, 177, 0.174}, {68.110, 1331, 0.175},
                                    {68.312, 1208, 0.176}, {69.965, 888, 0.179}, {70.530, 2521, 0.181},
                                    {70.857, 1217, 0.181}, {70.859, 4052, 0.181}, {70.861, 3643, 0.181},
                                    {71.039, 274, 0.182}, {71.042, 894, 0.182}, {71.772, 1057, 0.183},
                                    {71.856, 197, 0.184}, {71.958, 212, 0.184}, {71.967, 881, 0.184},
                                    {73.218, 666, 0.187}, {73.225, 1807, 0.187}, {73.563, 244, 0.187},
                                    {73.564, 2035, 0.187}, {73.742, 869, 0.188}, {74.021, 2712, 0.189},
                                    {74.042, 1421, 0.189}, {74.042, 898, 0.189}, {75.076, 1584, 0.191},
                                    {75.078, 622, 0.191}, {75.347, 201, 0.192}, {75.374, 146, 0.192},
                                    {75.387, 235, 0.192}, {75.436, 1337, 0.192}, {75.443, 703, 0.192},
                                    {75.445, 920, 0.192}, {75.817, 196, 0.193}, {76.249, 424, 0.194},
                                    {76.250, 1532, 0.194}, {76.427, 1806, 0.194}, {77.329, 2524, 0.197},
                                    {77.992, 809, 0.198}, {77.994, 304, 0.198}, {78.002, 1308, 0.198},
                                    {78.010, 211, 0.198}, {78.167, 146, 0.199}, {78.171, 802, 0.199},
                                    {78.604, 540, 0.200}, {78.605, 376, 0.200}, {78.907, 307, 0.201},
                                    {79.035, 189, 0.201}, {79.385, 214, 0.202}, {79.910, 678, 0.203},
                                    {79.912, 1286, 0.203}, {79.931, 3100, 0.203}, {80.341, 219, 0.204},
                                    {80.343, 1468, 0.204}, {80.376, 1942, 0.205}, {80.378, 212, 0.205},
                                    {80.614, 635, 0.205}, {80.615, 286, 0.205}, {81.150, 289, 0.207},
                                    {81.486, 451, 0.208}, {81.651, 1407, 0.208}, {81.679, 318, 0.208},
                                    {81.691, 3355, 0.208}, {81.993, 192, 0.209}, {82.037, 865, 0.209},
                                    {82.077, 2483, 0.209}, {83.809, 401, 0.214}, {83.811, 3724, 0.214},
                                    {84.253, 2080, 0.215}, {84.497, 1313, 0.216}, {84.500, 584, 0.216},
                                    {84.629, 2145, 0.217}, {85.532, 3636, 0.219}, {85.811, 121, 0.220},
                                    {85.891, 197, 0.220}, {85.967, 470, 0.221}, {85.994, 632, 0.221},
                                    {86.311, 1071, 0.222}, {86.693, 540, 0.223}, {86.829, 146, 0.223},
                                    {86.831, 204, 0.223}, {87.541, 337, 0.225}, {87.651, 315, 0.226},
                                    {87.723, 2195, 0.226}, {87.724, 310, 0.226}, {87.940, 296, 0.227},
                                    {87.942, 3415, 0.227}, {88.367, 2915, 0.228}, {88.981, 165, 0.230},
                                    {88.983, 182, 0.230}});
    labpatterns::CURVE ground;
    ground.base = 85.7, ground.hump = 7192.3, ground.hump_at = 30.10, ground.hump_fwhm = 9.12;
    const DRAWS d = SEARCHED(lines, true, ground, 10150u, 20, {35.474});
    EXPECT_EQ(d.lost, 0) << d.lost << " of " << d.cases << " lost";
}

TEST_F(AutoPeaks, APairNarrowerThanTheClearLinesOnAHumpIsKept) {
    // Lines of no cell beside neighbours, on a hump of 6200 counts: 19.996 (441) and
    // 20.142 (925), 1.2 widths apart. The pattern's few lines widen with angle, and the
    // clear lines' width at 20 degrees comes out half as wide again as these lines. Where
    // the run's one fit came out twice their width, it was weeded, and its fit of two, with
    // their own width, was held to the margin for lines of the clear width: 18 of the 40
    // cases were lost. (Where the one fit comes out narrower, within the clear width, it
    // stands for the pair, on 20.11.)
    const auto lines = DRAWN_LINES({{19.996, 441, 0.126}, {20.142, 925, 0.126}, {23.091, 237, 0.127},
                                    {30.832, 644, 0.131}, {33.618, 120, 0.133}, {40.735, 136, 0.140},
                                    {46.334, 364, 0.146}, {51.111, 926, 0.152}, {51.420, 320, 0.153},
                                    {55.864, 276, 0.160}, {59.401, 516, 0.166}, {59.816, 237, 0.166},
                                    {61.764, 570, 0.170}, {66.962, 627, 0.180}, {67.373, 478, 0.181},
                                    {76.442, 212, 0.202}});
    labpatterns::CURVE ground;
    ground.base = 211.6, ground.hump = 6212.9, ground.hump_at = 23.48, ground.hump_fwhm = 11.94;
    ground.rise = 2709.4, ground.rise_power = 3.78;
    const DRAWS d = SEARCHED(lines, false, ground, 10000u, 20, {19.996, 20.142});
    EXPECT_LT(3 * d.lost, d.cases) << d.lost << " lost";
}

TEST_F(AutoPeaks, TheQuartzExamplesLinesLieOnTheirReflections) {
    // The example pattern: quartz's 68.31 line lies on 68.14's K-alpha-2 line, 0.024 above
    // it. Fitted in a window without 68.14 it took that K-alpha-2 line into its own fit and
    // came out 0.009 high, which moved the refined a by 0.0005 angstrom (by position alone
    // it had been taken for that K-alpha-2 line and removed).
    std::ifstream file(std::string(VX_SOURCE_DIR) + "/examples/quartz_xray.zirvo", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const SPEC_FILE_CONTENT content = PARSE_SPECTRUM_BYTES(bytes);
    ASSERT_GT(content.x.size(), 1000u);
    labpatterns::PATTERN p;
    p.x = content.x;
    p.y = content.y;
    const labpatterns::CELL quartz = labpatterns::CELLS()[2];   // the cell the example was made from
    labpatterns::RNG rng{1u};
    p.lines = labpatterns::ALL_LINES_OF(quartz, rng);
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    LOAD_PATTERN(p);
    AUTO_FIND_XRAY_PEAKS();
    EXPECT_LE(std::fabs(OFF(68.1430)), 0.004);
    EXPECT_LE(std::fabs(OFF(68.3135)), 0.004);
    const REFINE_RESULT r = REFINE_STORED_PEAKS(quartz, "HEXAGONAL", p);
    ASSERT_TRUE(r.CELL_VALID) << r.MESSAGE;
    EXPECT_NEAR(r.CELL[0], quartz.a, 0.0003);
    EXPECT_NEAR(r.CELL[2], quartz.c, 0.0003);
}

TEST_F(AutoPeaks, SearchIgnoresTheCrossHairAndTheAcceptSetting) {
    // Every fit of the search starts at its run's highest point, whatever the cross-hair
    // shows and whether or not single fits start from it.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    const labpatterns::PATTERN p = labpatterns::MAKE_PATTERN(labpatterns::CELLS()[2], true, 99u);
    LOAD_PATTERN(p);
    MAIN_VIEW_STATE.CROSSHAIR_ON = false;
    PREFERENCES.PEAK_ACCEPT_ASK = false;
    AUTO_FIND_XRAY_PEAKS();
    std::vector<float> plain = KEPT(), wid;
    for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS; ++i) wid.push_back(X_RAY_PEAK_STORE.PEAK_WID[SLOT(i)]);
    ASSERT_GE(plain.size(), 10u);
    for (const labpatterns::LINE& l : std::vector<labpatterns::LINE>(p.lines.begin(), p.lines.begin() + 6)) {
        MAIN_VIEW_STATE.CROSSHAIR_ON = true;
        MAIN_VIEW_STATE.CROSS_X = static_cast<float>(l.two_theta + 2.5 * l.fwhm);   // on the line's flank
        PREFERENCES.PEAK_ACCEPT_ASK = true;
        AUTO_FIND_XRAY_PEAKS();
        EXPECT_EQ(KEPT(), plain) << l.two_theta;
        for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS && i <= static_cast<int>(wid.size()); ++i)
            EXPECT_EQ(X_RAY_PEAK_STORE.PEAK_WID[SLOT(i)], wid[SLOT(i)]) << l.two_theta;
        EXPECT_TRUE(PREFERENCES.PEAK_ACCEPT_ASK);   // given back
    }
}

TEST_F(AutoPeaks, WindowStartsAtTwentyPointSpacings) {
    // Over a strong fluorescence background no point falls below 0.4 of the threshold, so
    // no candidate finds its window's edges and every one keeps the start width: 20 point
    // spacings (0.4 degrees here), not the whole pattern.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    labpatterns::PATTERN p = labpatterns::MAKE_PATTERN(labpatterns::CELLS()[1], true, 4242u);
    labpatterns::RNG rng{77u};
    for (float& y : p.y) y += static_cast<float>(4000.0 + std::sqrt(4000.0) * rng.normal());
    LOAD_PATTERN(p);
    AUTO_FIND_XRAY_PEAKS();
    // The threshold rides on the background and sees the ten lines above 1500 counts.
    const SEARCH_SCORE score = SCORE_SEARCH(p, true);
    EXPECT_GE(score.found, 10) << score.table;
    EXPECT_TRUE(score.strays.empty()) << score.table;
    for (int i = 1; i <= X_RAY_PEAK_STORE.NUM_PEAKS; ++i) {
        double nearest = 99.0;
        for (const labpatterns::LINE& l : p.lines)
            nearest = std::min(nearest, std::fabs(double(X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)]) - l.two_theta));
        EXPECT_LE(nearest, 0.005) << X_RAY_PEAK_STORE.PEAK_LOCS[SLOT(i)] << "\n" << score.table;
    }

    // A single line at the very start of the data, with no low points on either side.
    SPECDATA.X = {{}};
    SPECDATA.Y = {{}};
    for (int k = 0; k < 200; ++k) {
        const float x = 10.0f + 0.02f * static_cast<float>(k);
        const float u = (x - 10.1f) / 0.06f;
        SPECDATA.X[0].push_back(x);
        SPECDATA.Y[0].push_back(1000.0f + 0.5f * x + 3000.0f * std::exp(-u * u) + (k % 2 != 0 ? 3.0f : -3.0f));
    }
    SPECDATA.NUMDATA = {200};
    MAIN_VIEW_STATE.DATA_XMIN = 10.0f;
    MAIN_VIEW_STATE.DATA_XMAX = SPECDATA.X[0].back();
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    AUTO_FIND_XRAY_PEAKS();
    ASSERT_EQ(X_RAY_PEAK_STORE.NUM_PEAKS, 1);
    EXPECT_NEAR(X_RAY_PEAK_STORE.PEAK_LOCS[0], 10.1f, 0.002f);
}

TEST_F(AutoPeaks, BackgroundUnderTheLinesFollowsHumpsAndRises) {
    // Rutile's lines over a hump, a steep low-angle rise and a slope: away from the lines
    // the background found stays within a few counts' noise of the true one, and under the
    // lines it stays low (each line stands almost whole above it).
    labpatterns::RNG rng{101u};
    const std::vector<labpatterns::LINE> lines = labpatterns::LINES_OF(labpatterns::CELLS()[1], false, rng);
    labpatterns::CURVE bg;
    bg.base = 300.0, bg.slope = 8.0, bg.hump = 9000.0, bg.hump_at = 30.0, bg.hump_fwhm = 8.0;
    bg.rise = 20000.0, bg.rise_length = 2.0;
    const labpatterns::PATTERN p = labpatterns::WITH_NOISE(labpatterns::PATTERN_OF(lines, false, nullptr, bg), 77u);
    std::vector<float> found;
    ESTIMATE_XRAY_BACKGROUND(p.x.data(), p.y.data(), static_cast<int>(p.x.size()), 1.0f, found);
    ASSERT_EQ(found.size(), p.x.size());
    for (std::size_t i = 0; i < p.x.size(); ++i) {
        const double x = p.x[i], truth = bg.at(x);
        double nearest = 99.0;
        for (const labpatterns::LINE& l : lines) nearest = std::min(nearest, std::fabs(x - l.two_theta) / l.fwhm);
        if (nearest > 6.0 && x > 11.0) {
            EXPECT_NEAR(found[i], truth, 4.0 * std::sqrt(truth)) << x;
        }
    }
    for (const labpatterns::LINE& l : lines) {
        const std::size_t i = static_cast<std::size_t>(std::lround((l.two_theta - 10.0) / 0.02));
        EXPECT_LT(double(found[i]) - bg.at(l.two_theta), 0.1 * l.height + 3.0 * std::sqrt(bg.at(l.two_theta)))
            << l.two_theta;
    }
    // too few points, or no window: the points themselves
    const float x2[] = {1.0f, 2.0f}, y2[] = {5.0f, 7.0f};
    ESTIMATE_XRAY_BACKGROUND(x2, y2, 2, 1.0f, found);
    EXPECT_EQ(found, (std::vector<float>{5.0f, 7.0f}));
    ESTIMATE_XRAY_BACKGROUND(p.x.data(), p.y.data(), static_cast<int>(p.x.size()), 0.0f, found);
    EXPECT_EQ(found, p.y);
}

TEST_F(AutoPeaks, WindowHalfWidthFromTheSecondLowPointOnEachSide) {
    SPECDATA.NAME = {"w"};
    SPECDATA.X = {{0, 1, 2, 3, 4, 5, 6, 7, 8}};
    SPECDATA.Y = {{0, 0, 9, 9, 9, 9, 9, 0, 0}};
    SPECDATA.NUMDATA = {9};
    NUM_SPECTRA = PRIMARY_SPEC = 1;
    float w = 100.0f;
    GET_XRAY_PEAK_SCR_WID(5, w, 10.0f);   // low points at 1 and 8: min(2 * 4, 4/3 * 4)
    EXPECT_FLOAT_EQ(w, 1.3333334f * 4.0f);
    SPECDATA.Y = {{9, 9, 9, 9, 9, 9, 9, 0, 0}};
    w = 3.0f;
    GET_XRAY_PEAK_SCR_WID(5, w, 10.0f);   // no left edge: the previous width limits
    EXPECT_FLOAT_EQ(w, 3.0f);
    w = 3.0f;
    GET_XRAY_PEAK_SCR_WID(20, w, 10.0f);   // outside the points: unchanged
    EXPECT_FLOAT_EQ(w, 3.0f);
}

TEST_F(AutoPeaks, DoubletSearchKeepsALineWhoseFitWithTheLineBelowWentAstray) {
    // A monoclinic phase in doublet mode on a low-angle rise: 88.37 (3300 counts) holds in
    // its window the K-alpha-2 line of 87.94 below it, and was fitted again as one of two
    // lines with 87.94. That fit went astray, with a common width nearly three times a
    // line's on a background thousands of counts below zero, yet 88.37 stayed within half
    // a width of its place and took that width: the weeding then removed it as too wide,
    // in 8 of these 20 draws.
    const auto lines = DRAWN_LINES({{13.701, 180, 0.064}, {18.895, 2289, 0.064}, {19.938, 647, 0.064}, {20.180, 4330, 0.064},
                                    {24.263, 284, 0.065}, {26.664, 207, 0.066}, {27.603, 1569, 0.066}, {29.921, 845, 0.067},
                                    {30.257, 4058, 0.067}, {30.931, 1215, 0.067}, {31.607, 423, 0.067}, {35.042, 509, 0.069},
                                    {35.474, 339, 0.069}, {35.474, 490, 0.069}, {35.623, 265, 0.069}, {35.627, 2755, 0.069},
                                    {37.647, 2227, 0.070}, {38.329, 2810, 0.070}, {39.018, 277, 0.070}, {40.514, 944, 0.071},
                                    {40.625, 1154, 0.071}, {40.626, 3117, 0.071}, {41.023, 2245, 0.071}, {41.024, 991, 0.071},
                                    {41.935, 2265, 0.072}, {42.446, 2878, 0.072}, {42.945, 218, 0.073}, {43.571, 2491, 0.073},
                                    {44.452, 218, 0.073}, {45.039, 3768, 0.074}, {45.041, 287, 0.074}, {45.060, 306, 0.074},
                                    {46.133, 4746, 0.074}, {46.615, 2440, 0.075}, {47.995, 1481, 0.076}, {48.923, 3031, 0.076},
                                    {49.591, 666, 0.077}, {49.708, 2385, 0.077}, {49.710, 385, 0.077}, {50.274, 1849, 0.077},
                                    {50.275, 375, 0.077}, {50.727, 1735, 0.078}, {51.375, 1515, 0.078}, {52.272, 393, 0.079},
                                    {53.320, 2137, 0.079}, {53.322, 293, 0.079}, {53.537, 503, 0.080}, {54.621, 1304, 0.081},
                                    {54.926, 377, 0.081}, {54.927, 1900, 0.081}, {55.432, 1949, 0.081}, {56.482, 238, 0.082},
                                    {56.493, 261, 0.082}, {56.677, 466, 0.082}, {56.680, 1131, 0.082}, {56.995, 406, 0.082},
                                    {57.692, 1733, 0.083}, {58.105, 2539, 0.083}, {58.506, 267, 0.084}, {59.000, 2574, 0.084},
                                    {59.104, 184, 0.084}, {59.725, 1417, 0.085}, {60.122, 4373, 0.085}, {60.588, 199, 0.086},
                                    {60.590, 604, 0.086}, {60.690, 246, 0.086}, {61.480, 945, 0.086}, {61.482, 1047, 0.087},
                                    {61.678, 269, 0.087}, {62.060, 167, 0.087}, {62.169, 340, 0.087}, {62.170, 261, 0.087},
                                    {62.577, 294, 0.088}, {62.929, 1134, 0.088}, {63.049, 526, 0.088}, {63.417, 235, 0.088},
                                    {63.614, 3063, 0.089}, {64.363, 1231, 0.089}, {64.459, 1600, 0.089}, {64.461, 141, 0.089},
                                    {65.334, 3469, 0.090}, {65.506, 396, 0.090}, {65.534, 152, 0.091}, {66.004, 3202, 0.091},
                                    {66.462, 234, 0.091}, {66.463, 585, 0.091}, {66.821, 3549, 0.092}, {67.189, 1837, 0.092},
                                    {67.219, 1139, 0.092}, {68.110, 2993, 0.093}, {68.312, 302, 0.093}, {69.965, 752, 0.095},
                                    {70.530, 164, 0.096}, {70.857, 1485, 0.096}, {70.859, 728, 0.096}, {70.861, 333, 0.096},
                                    {71.039, 643, 0.097}, {71.042, 133, 0.097}, {71.772, 1355, 0.097}, {71.856, 3871, 0.098},
                                    {71.958, 3936, 0.098}, {71.967, 2378, 0.098}, {73.218, 376, 0.099}, {73.225, 751, 0.099},
                                    {73.563, 1378, 0.100}, {73.564, 336, 0.100}, {73.742, 210, 0.100}, {74.021, 834, 0.100},
                                    {74.042, 1155, 0.100}, {74.042, 267, 0.100}, {75.076, 654, 0.102}, {75.078, 2058, 0.102},
                                    {75.347, 140, 0.102}, {75.374, 281, 0.102}, {75.387, 409, 0.102}, {75.436, 505, 0.102},
                                    {75.443, 2454, 0.102}, {75.445, 174, 0.102}, {75.817, 1907, 0.102}, {76.249, 217, 0.103},
                                    {76.250, 2454, 0.103}, {76.427, 189, 0.103}, {77.329, 2689, 0.104}, {77.992, 2548, 0.105},
                                    {77.994, 1368, 0.105}, {78.002, 487, 0.105}, {78.010, 569, 0.105}, {78.167, 3699, 0.106},
                                    {78.171, 1695, 0.106}, {78.604, 3721, 0.106}, {78.605, 1021, 0.106}, {78.907, 676, 0.107},
                                    {79.035, 437, 0.107}, {79.385, 3243, 0.107}, {79.910, 195, 0.108}, {79.912, 1002, 0.108},
                                    {79.931, 617, 0.108}, {80.341, 837, 0.109}, {80.343, 1303, 0.109}, {80.376, 510, 0.109},
                                    {80.378, 728, 0.109}, {80.614, 490, 0.109}, {80.615, 1358, 0.109}, {81.150, 3837, 0.110},
                                    {81.486, 144, 0.110}, {81.651, 140, 0.111}, {81.679, 2931, 0.111}, {81.691, 866, 0.111},
                                    {81.993, 449, 0.111}, {82.037, 185, 0.111}, {82.077, 272, 0.111}, {83.809, 249, 0.114},
                                    {83.811, 633, 0.114}, {84.253, 548, 0.115}, {84.497, 152, 0.115}, {84.500, 597, 0.115},
                                    {84.629, 1469, 0.115}, {85.532, 224, 0.117}, {85.811, 353, 0.117}, {85.891, 133, 0.117},
                                    {85.967, 1165, 0.117}, {85.994, 3043, 0.117}, {86.311, 376, 0.118}, {86.693, 486, 0.118},
                                    {86.829, 204, 0.119}, {86.831, 346, 0.119}, {87.541, 260, 0.120}, {87.651, 2607, 0.120},
                                    {87.723, 2467, 0.120}, {87.724, 1924, 0.120}, {87.940, 243, 0.120}, {87.942, 709, 0.121},
                                    {88.367, 3282, 0.121}, {88.981, 348, 0.122}, {88.983, 316, 0.122}});
    labpatterns::CURVE rise;
    rise.base = 43.0, rise.rise = 2152.3, rise.rise_length = 5.21;
    const DRAWS d = SEARCHED(lines, true, rise, 3200u, 20, {88.367});
    EXPECT_EQ(d.lost, 0) << d.lost << " of " << d.cases;
}

TEST_F(AutoPeaks, AClusterOfThreeWithAShoulderKeepsItsStrongLine) {
    // A monoclinic phase on a slope. Three lines share one run at 87.5-88.0, 0.18 and 0.22
    // apart where lines are widest: 87.54 (24000 counts) is a shoulder of 87.72 (40000),
    // 87.94 (11600) a maximum of its own. The one fit was too wide for a line, the fit of
    // two left 87.94 out and explained the window too little better, and three lines were
    // started only from the window's maxima, of which it has two: the weeding removed the
    // one fit, and 51 of the 60 lines watched over these 20 draws were lost.
    const auto lines = DRAWN_LINES({{13.701, 1518, 0.087}, {18.895, 33916, 0.088}, {19.938, 2418, 0.088}, {20.180, 30448, 0.088},
                                    {24.263, 32844, 0.089}, {26.664, 1495, 0.090}, {27.603, 27488, 0.090}, {29.921, 5237, 0.091},
                                    {30.257, 18038, 0.091}, {30.931, 12614, 0.091}, {31.607, 1702, 0.092}, {35.042, 6704, 0.094},
                                    {35.474, 10283, 0.094}, {35.474, 15827, 0.094}, {35.623, 1556, 0.094}, {35.627, 4783, 0.094},
                                    {37.647, 2112, 0.095}, {38.329, 2097, 0.096}, {39.018, 4552, 0.096}, {40.514, 3138, 0.097},
                                    {40.625, 3574, 0.097}, {40.626, 1839, 0.097}, {41.023, 6615, 0.097}, {41.024, 11450, 0.097},
                                    {41.935, 3196, 0.098}, {42.446, 18345, 0.099}, {42.945, 2348, 0.099}, {43.571, 30472, 0.099},
                                    {44.452, 7628, 0.100}, {45.039, 32028, 0.101}, {45.041, 2235, 0.101}, {45.060, 19551, 0.101},
                                    {46.133, 15536, 0.102}, {46.615, 8180, 0.102}, {47.995, 2425, 0.103}, {48.923, 4389, 0.104},
                                    {49.591, 4150, 0.105}, {49.708, 12396, 0.105}, {49.710, 3813, 0.105}, {50.274, 35319, 0.105},
                                    {50.275, 8960, 0.105}, {50.727, 1710, 0.106}, {51.375, 5015, 0.106}, {52.272, 9936, 0.107},
                                    {53.320, 6320, 0.108}, {53.322, 15455, 0.108}, {53.537, 2903, 0.109}, {54.621, 2691, 0.110},
                                    {54.926, 7466, 0.110}, {54.927, 26124, 0.110}, {55.432, 20490, 0.111}, {56.482, 15989, 0.112},
                                    {56.493, 16067, 0.112}, {56.677, 1432, 0.112}, {56.680, 2590, 0.112}, {56.995, 3775, 0.112},
                                    {57.692, 9289, 0.113}, {58.105, 5868, 0.114}, {58.506, 22021, 0.114}, {59.000, 6695, 0.115},
                                    {59.104, 4387, 0.115}, {59.725, 34554, 0.116}, {60.122, 18027, 0.116}, {60.588, 1401, 0.117},
                                    {60.590, 3466, 0.117}, {60.690, 1232, 0.117}, {61.480, 1592, 0.118}, {61.482, 11825, 0.118},
                                    {61.678, 2892, 0.118}, {62.060, 1396, 0.119}, {62.169, 1679, 0.119}, {62.170, 13589, 0.119},
                                    {62.577, 13311, 0.119}, {62.929, 3805, 0.120}, {63.049, 4123, 0.120}, {63.417, 4707, 0.121},
                                    {63.614, 8511, 0.121}, {64.363, 3861, 0.122}, {64.459, 12692, 0.122}, {64.461, 8991, 0.122},
                                    {65.334, 17733, 0.123}, {65.506, 5387, 0.123}, {65.534, 3784, 0.123}, {66.004, 10147, 0.124},
                                    {66.462, 8467, 0.125}, {66.463, 1326, 0.125}, {66.821, 7609, 0.125}, {67.189, 16723, 0.126},
                                    {67.219, 8091, 0.126}, {68.110, 16947, 0.127}, {68.312, 3049, 0.127}, {69.965, 29211, 0.130},
                                    {70.530, 11856, 0.131}, {70.857, 4125, 0.131}, {70.859, 12374, 0.131}, {70.861, 22315, 0.131},
                                    {71.039, 1244, 0.132}, {71.042, 28306, 0.132}, {71.772, 1708, 0.133}, {71.856, 12488, 0.133},
                                    {71.958, 10349, 0.133}, {71.967, 21658, 0.133}, {73.218, 14626, 0.135}, {73.225, 31552, 0.135},
                                    {73.563, 2802, 0.136}, {73.564, 10147, 0.136}, {73.742, 3985, 0.136}, {74.021, 1453, 0.137},
                                    {74.042, 2561, 0.137}, {74.042, 17664, 0.137}, {75.076, 1454, 0.138}, {75.078, 16111, 0.138},
                                    {75.347, 30167, 0.139}, {75.374, 16743, 0.139}, {75.387, 6652, 0.139}, {75.436, 6428, 0.139},
                                    {75.443, 15250, 0.139}, {75.445, 28389, 0.139}, {75.817, 1306, 0.140}, {76.249, 8026, 0.141},
                                    {76.250, 22700, 0.141}, {76.427, 19801, 0.141}, {77.329, 4395, 0.142}, {77.992, 9373, 0.144},
                                    {77.994, 1359, 0.144}, {78.002, 31403, 0.144}, {78.010, 2082, 0.144}, {78.167, 2530, 0.144},
                                    {78.171, 4078, 0.144}, {78.604, 28552, 0.145}, {78.605, 8475, 0.145}, {78.907, 6977, 0.145},
                                    {79.035, 1305, 0.146}, {79.385, 1473, 0.146}, {79.910, 11067, 0.147}, {79.912, 8449, 0.147},
                                    {79.931, 1492, 0.147}, {80.341, 7337, 0.148}, {80.343, 1529, 0.148}, {80.376, 4657, 0.148},
                                    {80.378, 1253, 0.148}, {80.614, 4785, 0.149}, {80.615, 2549, 0.149}, {81.150, 18912, 0.150},
                                    {81.486, 7560, 0.150}, {81.651, 20442, 0.151}, {81.679, 2012, 0.151}, {81.691, 3768, 0.151},
                                    {81.993, 1083, 0.151}, {82.037, 3855, 0.152}, {82.077, 20920, 0.152}, {83.809, 8480, 0.155},
                                    {83.811, 2760, 0.155}, {84.253, 3465, 0.156}, {84.497, 5367, 0.157}, {84.500, 2799, 0.157},
                                    {84.629, 10155, 0.157}, {85.532, 4481, 0.159}, {85.811, 12875, 0.160}, {85.891, 13170, 0.160},
                                    {85.967, 17011, 0.160}, {85.994, 16536, 0.160}, {86.311, 24419, 0.161}, {86.693, 1033, 0.161},
                                    {86.829, 2458, 0.162}, {86.831, 28571, 0.162}, {87.541, 24221, 0.163}, {87.651, 4704, 0.164},
                                    {87.723, 14296, 0.164}, {87.724, 26241, 0.164}, {87.940, 5407, 0.164}, {87.942, 6210, 0.164},
                                    {88.367, 3743, 0.165}, {88.981, 3261, 0.167}, {88.983, 3464, 0.167}});
    labpatterns::CURVE slope;
    slope.base = 461.4, slope.slope = -4.067;
    const DRAWS d = SEARCHED(lines, false, slope, 900u, 20, {87.541, 87.724, 87.942});
    EXPECT_LE(d.lost, d.cases / 10) << d.lost << " of " << d.cases << " lines of the cluster lost";
    EXPECT_EQ(d.false_peaks, 0);
}

TEST_F(AutoPeaks, ALineRefittedWithTheLineBelowStaysProvenTwoWithItsOwnPartner) {
    // A monoclinic phase in doublet mode on a slope (the whole phase: its clear lines set
    // the widths the search takes for a line's). 80.614 (14000 counts), proven two lines
    // with its neighbour by its own fit, was fitted again with 80.378 (11000), whose
    // K-alpha-2 line lies in its window, and took that line's group in place of its own:
    // the close-pair weeding no longer saw the first pair proven, and 80.614 was lost in
    // each of these 20 draws.
    const auto lines = DRAWN_LINES({{13.701, 8150, 0.092}, {18.895, 737, 0.093}, {19.938, 1448, 0.093}, {20.180, 2869, 0.093},
                                    {24.263, 1298, 0.094}, {26.664, 6546, 0.095}, {27.603, 4638, 0.095}, {29.921, 13194, 0.096},
                                    {30.257, 1056, 0.096}, {30.931, 16336, 0.097}, {31.607, 3910, 0.097}, {35.042, 17010, 0.099},
                                    {35.474, 4478, 0.099}, {35.474, 4962, 0.099}, {35.623, 596, 0.099}, {35.627, 6281, 0.099},
                                    {37.647, 5641, 0.101}, {38.329, 583, 0.101}, {39.018, 4618, 0.102}, {40.514, 733, 0.103},
                                    {40.625, 5870, 0.103}, {40.626, 13438, 0.103}, {41.023, 2478, 0.103}, {41.024, 1104, 0.103},
                                    {41.935, 16815, 0.104}, {42.446, 2785, 0.104}, {42.945, 8229, 0.105}, {43.571, 1303, 0.105},
                                    {44.452, 611, 0.106}, {45.039, 2410, 0.106}, {45.041, 1624, 0.106}, {45.060, 981, 0.106},
                                    {46.133, 1291, 0.107}, {46.615, 17216, 0.108}, {47.995, 2185, 0.109}, {48.923, 879, 0.110},
                                    {49.591, 2114, 0.111}, {49.708, 5033, 0.111}, {49.710, 13478, 0.111}, {50.274, 1794, 0.111},
                                    {50.275, 4191, 0.111}, {50.727, 2991, 0.112}, {51.375, 11019, 0.113}, {52.272, 8491, 0.114},
                                    {53.320, 4449, 0.115}, {53.322, 10836, 0.115}, {53.537, 1157, 0.115}, {54.621, 10558, 0.116},
                                    {54.926, 3142, 0.117}, {54.927, 1567, 0.117}, {55.432, 572, 0.117}, {56.482, 761, 0.118},
                                    {56.493, 4780, 0.118}, {56.677, 16145, 0.119}, {56.680, 2414, 0.119}, {56.995, 7845, 0.119},
                                    {57.692, 1124, 0.120}, {58.105, 2894, 0.120}, {58.506, 4973, 0.121}, {59.000, 597, 0.122},
                                    {59.104, 2363, 0.122}, {59.725, 4489, 0.122}, {60.122, 1856, 0.123}, {60.588, 2012, 0.124},
                                    {60.590, 1589, 0.124}, {60.690, 1609, 0.124}, {61.480, 1885, 0.125}, {61.482, 13949, 0.125},
                                    {61.678, 1851, 0.125}, {62.060, 1615, 0.126}, {62.169, 2804, 0.126}, {62.170, 15810, 0.126},
                                    {62.577, 1891, 0.126}, {62.929, 15370, 0.127}, {63.049, 653, 0.127}, {63.417, 3318, 0.128},
                                    {63.614, 605, 0.128}, {64.363, 7357, 0.129}, {64.459, 1606, 0.129}, {64.461, 3459, 0.129},
                                    {65.334, 6668, 0.130}, {65.506, 7223, 0.131}, {65.534, 1609, 0.131}, {66.004, 1244, 0.131},
                                    {66.462, 1568, 0.132}, {66.463, 1317, 0.132}, {66.821, 2541, 0.133}, {67.189, 1122, 0.133},
                                    {67.219, 547, 0.133}, {68.110, 1052, 0.135}, {68.312, 1779, 0.135}, {69.965, 2767, 0.138},
                                    {70.530, 506, 0.139}, {70.857, 1680, 0.139}, {70.859, 979, 0.139}, {70.861, 1832, 0.139},
                                    {71.039, 3430, 0.139}, {71.042, 537, 0.139}, {71.772, 11113, 0.141}, {71.856, 902, 0.141},
                                    {71.958, 7136, 0.141}, {71.967, 841, 0.141}, {73.218, 10133, 0.143}, {73.225, 15376, 0.143},
                                    {73.563, 7571, 0.144}, {73.564, 1070, 0.144}, {73.742, 1090, 0.144}, {74.021, 15085, 0.145},
                                    {74.042, 7238, 0.145}, {74.042, 13175, 0.145}, {75.076, 489, 0.147}, {75.078, 3238, 0.147},
                                    {75.347, 1129, 0.147}, {75.374, 888, 0.147}, {75.387, 2324, 0.147}, {75.436, 10309, 0.147},
                                    {75.443, 1074, 0.147}, {75.445, 538, 0.147}, {75.817, 484, 0.148}, {76.249, 756, 0.149},
                                    {76.250, 9786, 0.149}, {76.427, 1893, 0.149}, {77.329, 949, 0.151}, {77.992, 6199, 0.152},
                                    {77.994, 488, 0.152}, {78.002, 5387, 0.152}, {78.010, 2334, 0.152}, {78.167, 9159, 0.152},
                                    {78.171, 2592, 0.152}, {78.604, 739, 0.153}, {78.605, 649, 0.153}, {78.907, 565, 0.154},
                                    {79.035, 759, 0.154}, {79.385, 11472, 0.155}, {79.910, 1126, 0.156}, {79.912, 9888, 0.156},
                                    {79.931, 10090, 0.156}, {80.341, 9144, 0.157}, {80.343, 8213, 0.157}, {80.376, 4563, 0.157},
                                    {80.378, 11073, 0.157}, {80.614, 14010, 0.157}, {80.615, 2040, 0.157}, {81.150, 2874, 0.158},
                                    {81.486, 689, 0.159}, {81.651, 908, 0.160}, {81.679, 1050, 0.160}, {81.691, 1483, 0.160},
                                    {81.993, 801, 0.160}, {82.037, 583, 0.160}, {82.077, 799, 0.160}, {83.809, 668, 0.164},
                                    {83.811, 4177, 0.164}, {84.253, 2850, 0.165}, {84.497, 604, 0.166}, {84.500, 1387, 0.166},
                                    {84.629, 4188, 0.166}, {85.532, 6582, 0.168}, {85.811, 1627, 0.169}, {85.891, 1734, 0.169},
                                    {85.967, 9290, 0.169}, {85.994, 495, 0.169}, {86.311, 497, 0.170}, {86.693, 1140, 0.171},
                                    {86.829, 922, 0.171}, {86.831, 730, 0.171}, {87.541, 1559, 0.173}, {87.651, 2774, 0.173},
                                    {87.723, 1547, 0.173}, {87.724, 6607, 0.173}, {87.940, 6743, 0.174}, {87.942, 12537, 0.174},
                                    {88.367, 3106, 0.175}, {88.981, 1364, 0.176}, {88.983, 9477, 0.176}});
    labpatterns::CURVE slope;
    slope.base = 41.8, slope.slope = 24.772;
    const DRAWS d = SEARCHED(lines, true, slope, 1200u, 20, {80.614});
    EXPECT_LE(d.lost, d.cases / 10) << d.lost << " of " << d.cases << " times 80.614 lost";
}

TEST_F(AutoPeaks, AStrongLineWhoseRunKeptNoPeakIsFittedAloneThere) {
    // Quartz in doublet mode on a slope: 68.313 (7000 counts) stands 0.17 above 68.143
    // (6600), whose K-alpha-2 line lies almost on it, and 0.57 above 67.743 (11300). Its run
    // kept no peak, its fits gone to a neighbour or weeded, and 68.313 was lost in 5 of these
    // 20 draws. (Where 68.143 is lost, 68.313 stands in its K-alpha-2 place: no count of
    // false peaks here.)
    const auto lines = DRAWN_LINES({{20.859, 12802, 0.091}, {26.640, 754, 0.092}, {36.546, 768, 0.097}, {39.467, 1011, 0.099},
                                    {40.291, 8248, 0.100}, {42.452, 9490, 0.102}, {45.795, 3056, 0.104}, {50.140, 537, 0.108},
                                    {50.621, 2560, 0.109}, {54.874, 8479, 0.113}, {55.326, 3176, 0.114}, {57.233, 984, 0.116},
                                    {59.960, 2417, 0.120}, {64.034, 4895, 0.125}, {65.786, 955, 0.128}, {67.743, 11328, 0.130},
                                    {68.143, 6629, 0.131}, {68.313, 6992, 0.131}, {73.465, 1133, 0.140}, {75.660, 1946, 0.144},
                                    {77.671, 11597, 0.147}, {79.882, 6979, 0.152}, {80.043, 1053, 0.152}, {81.169, 3513, 0.154},
                                    {81.490, 9148, 0.155}, {83.836, 935, 0.160}, {84.953, 1285, 0.162}, {87.073, 6286, 0.167},
                                    {87.444, 469, 0.168}});
    labpatterns::CURVE slope;
    slope.base = 1539.0, slope.slope = -14.732;
    const DRAWS d = SEARCHED(lines, true, slope, 1300u, 20, {68.313});
    EXPECT_LE(d.lost, d.cases / 10) << d.lost << " of " << d.cases << " times 68.313 lost";
}

TEST_F(AutoPeaks, TwoLinesOfARunThatKeptNoPeakAreFittedAsTwoThere) {
    // A monoclinic phase in doublet mode on an amorphous hump: 35.474 (4400 counts) and
    // 35.625 (2800), 1.2 widths apart, share one run, which often kept no peak, and one line
    // fitted alone there comes out nearly three widths wide: 35.474 was lost in 11 of these
    // 20 draws. (Where one fit of both, as wide, stands in the run, it still is.)
    const auto lines = DRAWN_LINES({{13.701, 252, 0.118}, {18.895, 2238, 0.119}, {19.938, 2290, 0.119}, {20.180, 862, 0.119},
                                    {24.263, 1099, 0.120}, {26.664, 665, 0.122}, {27.603, 3777, 0.122}, {29.921, 257, 0.123},
                                    {30.257, 1634, 0.124}, {30.931, 487, 0.124}, {31.607, 2082, 0.124}, {35.042, 1464, 0.127},
                                    {35.474, 3217, 0.127}, {35.474, 1196, 0.127}, {35.623, 778, 0.127}, {35.627, 1982, 0.127},
                                    {37.647, 326, 0.129}, {38.329, 220, 0.130}, {39.018, 451, 0.130}, {40.514, 475, 0.132},
                                    {40.625, 3333, 0.132}, {40.626, 261, 0.132}, {41.023, 1080, 0.132}, {41.024, 269, 0.132},
                                    {41.935, 566, 0.133}, {42.446, 2910, 0.134}, {42.945, 460, 0.134}, {43.571, 682, 0.135},
                                    {44.452, 1296, 0.136}, {45.039, 122, 0.136}, {45.041, 337, 0.136}, {45.060, 254, 0.136},
                                    {46.133, 1824, 0.138}, {46.615, 1437, 0.138}, {47.995, 477, 0.140}, {48.923, 2346, 0.141},
                                    {49.591, 1288, 0.142}, {49.708, 2326, 0.142}, {49.710, 1336, 0.142}, {50.274, 886, 0.143},
                                    {50.275, 2423, 0.143}, {50.727, 448, 0.143}, {51.375, 176, 0.144}, {52.272, 186, 0.146},
                                    {53.320, 2768, 0.147}, {53.322, 244, 0.147}, {53.537, 214, 0.147}, {54.621, 180, 0.149},
                                    {54.926, 142, 0.149}, {54.927, 609, 0.149}, {55.432, 1881, 0.150}, {56.482, 588, 0.152},
                                    {56.493, 298, 0.152}, {56.677, 314, 0.152}, {56.680, 1059, 0.152}, {56.995, 179, 0.153},
                                    {57.692, 579, 0.154}, {58.105, 1295, 0.154}, {58.506, 1655, 0.155}, {59.000, 557, 0.156},
                                    {59.104, 1660, 0.156}, {59.725, 1141, 0.157}, {60.122, 183, 0.158}, {60.588, 198, 0.158},
                                    {60.590, 492, 0.158}, {60.690, 176, 0.159}, {61.480, 1161, 0.160}, {61.482, 274, 0.160},
                                    {61.678, 354, 0.160}, {62.060, 366, 0.161}, {62.169, 3408, 0.161}, {62.170, 273, 0.161},
                                    {62.577, 141, 0.162}, {62.929, 295, 0.163}, {63.049, 174, 0.163}, {63.417, 172, 0.163},
                                    {63.614, 482, 0.164}, {64.363, 2103, 0.165}, {64.459, 382, 0.165}, {64.461, 124, 0.165},
                                    {65.334, 208, 0.167}, {65.506, 185, 0.167}, {65.534, 615, 0.167}, {66.004, 3206, 0.168},
                                    {66.462, 314, 0.169}, {66.463, 3062, 0.169}, {66.821, 484, 0.170}, {67.189, 280, 0.171},
                                    {67.219, 193, 0.171}, {68.110, 1709, 0.173}, {68.312, 1149, 0.173}, {69.965, 478, 0.176},
                                    {70.530, 239, 0.178}, {70.857, 710, 0.178}, {70.859, 907, 0.178}, {70.861, 424, 0.178},
                                    {71.039, 2360, 0.179}, {71.042, 608, 0.179}, {71.772, 817, 0.180}, {71.856, 1460, 0.180},
                                    {71.958, 1676, 0.181}, {71.967, 117, 0.181}, {73.218, 432, 0.183}, {73.225, 1605, 0.184},
                                    {73.563, 231, 0.184}, {73.564, 874, 0.184}, {73.742, 241, 0.185}, {74.021, 773, 0.185},
                                    {74.042, 177, 0.185}, {74.042, 161, 0.185}, {75.076, 1960, 0.188}, {75.078, 1542, 0.188},
                                    {75.347, 906, 0.188}, {75.374, 2650, 0.188}, {75.387, 285, 0.189}, {75.436, 254, 0.189},
                                    {75.443, 819, 0.189}, {75.445, 407, 0.189}, {75.817, 157, 0.190}, {76.249, 140, 0.191},
                                    {76.250, 448, 0.191}, {76.427, 991, 0.191}, {77.329, 1710, 0.193}, {77.992, 518, 0.195},
                                    {77.994, 1124, 0.195}, {78.002, 197, 0.195}, {78.010, 246, 0.195}, {78.167, 260, 0.195},
                                    {78.171, 358, 0.195}, {78.604, 700, 0.196}, {78.605, 212, 0.196}, {78.907, 165, 0.197},
                                    {79.035, 1691, 0.198}, {79.385, 254, 0.198}, {79.910, 1626, 0.200}, {79.912, 572, 0.200},
                                    {79.931, 158, 0.200}, {80.341, 428, 0.201}, {80.343, 2109, 0.201}, {80.376, 3033, 0.201},
                                    {80.378, 105, 0.201}, {80.614, 234, 0.202}, {80.615, 2663, 0.202}, {81.150, 135, 0.203},
                                    {81.486, 314, 0.204}, {81.651, 1296, 0.204}, {81.679, 321, 0.205}, {81.691, 1342, 0.205},
                                    {81.993, 519, 0.205}, {82.037, 1940, 0.206}, {82.077, 380, 0.206}, {83.809, 290, 0.211},
                                    {83.811, 585, 0.211}, {84.253, 2705, 0.212}, {84.497, 412, 0.212}, {84.500, 1201, 0.213},
                                    {84.629, 705, 0.213}, {85.532, 265, 0.216}, {85.811, 990, 0.216}, {85.891, 133, 0.217},
                                    {85.967, 222, 0.217}, {85.994, 2728, 0.217}, {86.311, 2359, 0.218}, {86.693, 150, 0.219},
                                    {86.829, 1882, 0.219}, {86.831, 106, 0.219}, {87.541, 1119, 0.222}, {87.651, 567, 0.222},
                                    {87.723, 1743, 0.222}, {87.724, 195, 0.222}, {87.940, 1730, 0.223}, {87.942, 198, 0.223},
                                    {88.367, 350, 0.224}, {88.981, 732, 0.226}, {88.983, 261, 0.226}});
    labpatterns::CURVE hump;
    hump.base = 52.6, hump.hump = 10258.2, hump.hump_at = 26.96, hump.hump_fwhm = 13.20;
    const DRAWS d = SEARCHED(lines, true, hump, 500u, 20, {35.474});
    EXPECT_LE(d.lost, d.cases / 3) << d.lost << " of " << d.cases << " times 35.474 lost";
}

}  // namespace

TEST_F(AutoPeaks, NoLineIsMadeUpBeforeALinesKAlpha2Line) {
    // Diopside in doublet mode, noise-free, in steps of 0.01 degrees. A fit of two lines
    // took the dip before 83.81's K-alpha-2 line, which the line's tails fill and the
    // Gaussians do not, for a second line whose own K-alpha-2 line took in the flank of
    // 84.25 beyond the window: a peak 83.95 to 83.99, on no line, in each of these draws.
    PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    const labpatterns::CELL diopside = labpatterns::CELLS()[3];
    for (std::uint64_t seed : {13u, 49u, 122u, 139u, 201u, 231u}) {
        labpatterns::RNG rng{seed};
        const std::vector<labpatterns::LINE> lines = labpatterns::ALL_LINES_OF(diopside, rng);
        LOAD_PATTERN(labpatterns::PATTERN_OF(lines, true, nullptr, labpatterns::CURVE_OF(labpatterns::BACKGROUND::SLOPING), 0.01));
        AUTO_FIND_XRAY_PEAKS();
        const FALSE_PEAKS f = FALSE_PEAKS_OF(lines, true);
        EXPECT_TRUE(f.off_lines.empty()) << "seed " << seed << ": peak at " << f.off_lines.front();
    }
}

TEST_F(AutoPeaks, APairInAPatternOfFewLinesIsNotTakenForOneLine) {
    // Sixteen lines of 30 to 800 counts on a hump of 1600: above the threshold the hump
    // raised, the one clear line is two lines 0.7 widths apart fitted as one, and the others
    // stand on low ground below it. Measured by that fit's width, the fit of two of 27.683
    // (552 counts) and 27.883 (795), 1.6 widths apart, was too narrow for lines, and one peak
    // between them was kept: 62 and 54 of these 80 lines were lost in the two modes.
    const auto lines = DRAWN_LINES({{13.740, 47, 0.121}, {17.411, 46, 0.121}, {25.404, 50, 0.124}, {27.683, 552, 0.125},
                                    {27.883, 795, 0.125}, {32.844, 189, 0.128}, {38.257, 181, 0.133}, {44.605, 45, 0.139},
                                    {47.372, 82, 0.142}, {51.941, 63, 0.148}, {52.260, 243, 0.149}, {59.357, 31, 0.160},
                                    {68.805, 258, 0.178}, {69.003, 335, 0.178}, {77.838, 248, 0.199}, {77.983, 437, 0.199}});
    labpatterns::CURVE hump;
    hump.base = 132.1, hump.hump = 1612.1, hump.hump_at = 23.66, hump.hump_fwhm = 7.24;
    for (const bool doublet : {false, true}) {
        const DRAWS d = SEARCHED(lines, doublet, hump, 20000u, 40, {27.683, 27.883});
        EXPECT_LE(d.lost, d.cases / 20) << "doublet " << doublet << ": " << d.lost << " lost";
        EXPECT_EQ(d.false_peaks, 0) << "doublet " << doublet;
    }
}

TEST_F(AutoPeaks, StrongLinesAtCoarseStepsAreKept) {
    // A quartz pattern in steps of 0.05 degrees, its lines 0.07 to 0.13 wide, on a hump and
    // a rise that lift the background to 20,000 counts. The three points at a line's centre
    // span most of its width: the profile's mean over them is under half its top, and
    // 20.859 (36,405 counts) and 42.452 (18,891), held to half their height there, were
    // dropped in every draw.
    const auto lines = DRAWN_LINES({{20.859, 36405, 0.068}, {26.640, 2263, 0.069},  {36.546, 1274, 0.073},
                                    {39.467, 10516, 0.074}, {40.291, 1346, 0.075},  {42.452, 18891, 0.076},
                                    {45.795, 22015, 0.078}, {50.140, 24290, 0.081}, {50.621, 8990, 0.082},
                                    {54.874, 16044, 0.085}, {55.326, 7987, 0.085},  {57.233, 25509, 0.087},
                                    {59.960, 5302, 0.090},  {64.034, 4513, 0.094},  {65.786, 1973, 0.096},
                                    {67.743, 1175, 0.098},  {68.143, 3586, 0.098},  {68.313, 2220, 0.098},
                                    {73.465, 3367, 0.105},  {75.660, 21438, 0.108}, {77.671, 1307, 0.111},
                                    {79.882, 7166, 0.114},  {80.043, 5704, 0.114},  {81.169, 1474, 0.116},
                                    {81.490, 6834, 0.116},  {83.836, 19696, 0.120}, {84.953, 10085, 0.122},
                                    {87.073, 1638, 0.125},  {87.444, 5307, 0.126}});
    labpatterns::CURVE ground;
    ground.base = 454.8, ground.hump = 57130.5, ground.hump_at = 28.83, ground.hump_fwhm = 13.67;
    ground.rise = 13155.2, ground.rise_power = 3.36;
    for (const bool doublet : {false, true}) {
        const DRAWS d = SEARCHED(lines, doublet, ground, 30000u, 20, {20.859, 42.452}, 0.05);
        EXPECT_EQ(d.lost, 0) << "doublet " << doublet;
        EXPECT_EQ(d.false_peaks, 0) << "doublet " << doublet;
    }
}

TEST_F(AutoPeaks, NoThirdLineIsMadeUpOfTwoLinesTails) {
    // A calcite doublet pattern on a rise of 177,000 counts at 10 degrees that falls to 35
    // within 40 degrees. 72.890 (5770 counts) and 73.665 (7870) stand 0.78 degrees apart on
    // that low ground; their fit of two came out too wide, and the fit of three that splits
    // it placed a third line of about 300 counts between them, on nothing but their tails
    // (which the Gaussian lacks), and the import indexed it: c came out 0.07 angstrom off.
    // Such a line was kept in 5 of 300 noise draws, two of these 20.
    const auto lines = DRAWN_LINES({{21.193, 5678, 0.114},  {23.053, 6914, 0.115},  {29.399, 32521, 0.118},
                                    {31.435, 22494, 0.119}, {33.433, 5259, 0.120},  {35.968, 16370, 0.122},
                                    {39.408, 2319, 0.125},  {42.123, 23283, 0.127}, {42.550, 10628, 0.128},
                                    {43.157, 11285, 0.128}, {47.113, 25197, 0.133}, {47.505, 18435, 0.133},
                                    {48.503, 18758, 0.134}, {49.919, 2062, 0.136},  {56.561, 1337, 0.145},
                                    {56.905, 25943, 0.146}, {57.397, 1225, 0.146},  {60.666, 1719, 0.151},
                                    {60.996, 1865, 0.152},  {63.050, 2054, 0.155},  {64.658, 5315, 0.158},
                                    {66.963, 2522, 0.163},  {69.184, 3192, 0.167},  {72.890, 5770, 0.174},
                                    {73.665, 7870, 0.176},  {76.269, 21683, 0.182}, {78.424, 10572, 0.187},
                                    {80.228, 3199, 0.192},  {80.938, 11398, 0.193}, {83.766, 9454, 0.201},
                                    {84.802, 2858, 0.204},  {85.877, 2964, 0.207}});
    labpatterns::CURVE rise;
    rise.base = 35.3, rise.rise = 177117.6, rise.rise_length = 3.68;
    // (the made-up line stands on no line: a false peak)
    const DRAWS d = SEARCHED(lines, true, rise, 50085u, 20, {72.890, 73.665});
    EXPECT_EQ(d.false_peaks, 0);
    EXPECT_EQ(d.lost, 0);
}

TEST_F(AutoPeaks, ALineLocatedAloneStaysOffAStrongNeighboursFlank) {
    // A diopside doublet pattern on a low-angle rise (the rise set's draw 500568). 78.167
    // (466 counts, with 192 at 78.171) stands 0.8 widths above a blend of four lines of 5300
    // counts at 78.00; their fit of two placed it at 78.18, and fitted again alone beside the
    // stored fits, it slid 0.08 onto the blend's flank, which the Gaussian model leaves
    // behind, half its width away: kept there and indexed, it moved the cell's b by 0.008
    // angstrom.
    ASSERT_TRUE(SEARCHED_DRAW(labpatterns::SET::RISE, 500568u, 0.02).doublet);
    EXPECT_LT(std::fabs(OFF(78.167)), 0.02);
}

TEST_F(AutoPeaks, LinesOfOneFitOnARaisedBackgroundAreFittedAgainWithTheirNeighbours) {
    // A diopside pattern (singlet) on an amorphous hump (the hump set's draw 900245). 81.486
    // (8338 counts) stands 0.17-0.2 below 81.651, 81.679 and 81.691 (11,800 counts together);
    // one fit of two in a window cutting 81.486's flank took the three for one line and
    // raised its flat background to 4200 counts on ground of 50, and held 81.486 0.02 off
    // toward them; lines one fit placed were not fitted again with their neighbours. It was
    // more than 0.02 off in 8 of these 20 noise draws of the draw's lines (in the draw
    // itself the cell's a came out 0.004 angstrom off).
    const labpatterns::DRAW draw = labpatterns::DRAWN(labpatterns::SET::HUMP, 900245u);
    ASSERT_FALSE(draw.doublet);
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    const int off = DRAWS_OFF(labpatterns::PATTERN_OF(draw.lines, false, nullptr, draw.background), 81.486, 0.02, 900245u, 20);
    EXPECT_EQ(off, 0);
}

TEST_F(AutoPeaks, ALineOfAFitThatHasNoHeightAloneIsNoLine) {
    // A diopside doublet pattern on a slope (the slope set's draw 1200369). 61.480 (19,000
    // counts, its K-alpha-2 line at 61.64) stands 0.2 below 61.678 (1700) and 0.58 below
    // 62.060 (25,000). Its fit of two, widened to a window reaching 62.060's flank, put a
    // second line of 2400 counts at 61.76, where no line stands, on a background of 2400 over
    // ground of 330; fitted alone beside the other stored fits it had no height, yet it was
    // kept and indexed (a came out 0.002 angstrom off).
    ASSERT_TRUE(SEARCHED_DRAW(labpatterns::SET::SLOPE, 1200369u, 0.02).doublet);
    EXPECT_EQ(PEAKS_BETWEEN(61.72f, 61.80f), std::vector<float>{}) << "peaks on no line";
}

TEST_F(AutoPeaks, BackgroundUnderADenseClusterStaysOnTheGround) {
    // A diopside pattern (singlet) on an amorphous hump (the hump set's draw 1300598), its
    // lines above 83 degrees a width or two apart on ground of 28 counts. Between them the
    // background's parabolas rested on a few points and swung to 219 counts below zero at
    // 84.85; the points' height above it made a line there, 0.22 above 84.629, which a fit of
    // three took and which was indexed. The background over ten more noise draws, and the
    // search over the draw itself.
    const labpatterns::DRAW draw = labpatterns::DRAWN(labpatterns::SET::HUMP, 1300598u);
    ASSERT_FALSE(draw.doublet);
    const labpatterns::PATTERN clean = labpatterns::PATTERN_OF(draw.lines, false, nullptr, draw.background);
    const float ground = static_cast<float>(draw.background.at(86.0));
    int sunk = 0;
    for (std::uint64_t d = 1; d <= 10; ++d) {
        const labpatterns::PATTERN p = labpatterns::WITH_NOISE(clean, 1300598u + d);
        std::vector<float> found;
        ESTIMATE_XRAY_BACKGROUND(p.x.data(), p.y.data(), static_cast<int>(p.x.size()), 8.0f * 0.18f, found);
        for (std::size_t i = 0; i < p.x.size(); ++i) sunk += p.x[i] > 83.0f && found[i] < ground - 4.0f * std::sqrt(ground);
    }
    EXPECT_EQ(sunk, 0) << "points above 83 degrees whose background lies four times the noise below the ground";
    SEARCHED_DRAW(labpatterns::SET::HUMP, 1300598u, 0.02);
    EXPECT_EQ(PEAKS_BETWEEN(84.75f, 84.95f), std::vector<float>{}) << "peaks on no line";
}

TEST_F(AutoPeaks, AFitOfAKalpha2LineWithItsLineStandsOnlyOnTheGround) {
    // A quartz doublet pattern on a slope (the slope set's draw 1300158). 81.490's K-alpha-2
    // line (81.736) gave a run of its own whose fit came out far wider than a line on a
    // background sunk thousands of counts; fitted again as two with 81.490, its line moved to
    // 81.88, on no line, on a background 2000 counts below the ground of 240, and was kept
    // and indexed (a came out 0.009 angstrom off).
    ASSERT_TRUE(SEARCHED_DRAW(labpatterns::SET::SLOPE, 1300158u, 0.02).doublet);
    EXPECT_LT(std::fabs(OFF(81.48971)), 0.01);
    EXPECT_EQ(PEAKS_BETWEEN(81.80f, 81.95f), std::vector<float>{}) << "peaks on no line";
}

TEST_F(AutoPeaks, ALineFoundLateTakesItsKalpha2PeakAway) {
    // A calcite doublet pattern on a slope in steps of 0.01 (the slope set's draw 1700281).
    // The fits of 60.996 (4765 counts) failed, and its K-alpha-2 line (61.164) was fitted as
    // a line of its own; the weeding, which removes a K-alpha-2 peak beside its line, ran
    // before 60.996 was found again, and the K-alpha-2 peak was kept and indexed.
    ASSERT_TRUE(SEARCHED_DRAW(labpatterns::SET::SLOPE, 1700281u, 0.01).doublet);
    EXPECT_LT(std::fabs(OFF(60.99584)), 0.01);
    EXPECT_EQ(PEAKS_BETWEEN(61.12f, 61.20f), std::vector<float>{}) << "peaks on 60.996's K-alpha-2 line";
}

TEST_F(AutoPeaks, ARefitAtItsWindowsEdgeIsNoLine) {
    // Runs on a strong line's flank, in steps of 0.01: their first fits slid onto the line,
    // and the refit in the window pulled in to the run's first point found a "line" at that
    // edge, on the flank falling away from it, which was kept and indexed (a came out 0.014
    // angstrom off for rutile, 0.012 for halite).
    struct FLANK {
        labpatterns::SET set;
        std::uint64_t seed;
        double line;       // the strong line
        float from, to;    // where the flank's peak lay
    };
    for (const FLANK& f : {FLANK{labpatterns::SET::HUMP, 1700186u, 87.47743, 87.90f, 87.96f},      // rutile, doublet
                           FLANK{labpatterns::SET::SLOPE, 900294u, 83.98798, 84.25f, 84.32f}}) {   // halite, singlet
        SEARCHED_DRAW(f.set, f.seed, 0.01);
        EXPECT_LT(std::fabs(OFF(f.line)), 0.01) << f.seed;
        EXPECT_EQ(PEAKS_BETWEEN(f.from, f.to), std::vector<float>{}) << "peaks on " << static_cast<float>(f.line) << "'s flank";
    }
}

TEST_F(AutoPeaks, AKalpha2LineHasNoKalpha2LineOfItsOwn) {
    // Doublet patterns in steps of 0.02: the K-alpha-2 line of a line kept below was taken
    // for a line of its own, and the line above it, where that one's K-alpha-2 line would
    // fall, for its K-alpha-2 line, and lost. Quartz's 68.143 (1300 counts; the rise set's
    // draw 500419), fitted as two with 68.313, went for the K-alpha-2 line of the points at
    // 67.93, which are 67.743's K-alpha-2 line; 64.439 (5000 counts, 0.4 above a line of
    // 15,000; the doublet neighbours' draw 1200336) had a first fit that shrank to a spike on
    // its neighbour's K-alpha-2 line at 64.22 and took the run for that spike's.
    struct HIDDEN {
        labpatterns::SET set;
        std::uint64_t seed;
        double line;
    };
    for (const HIDDEN& h : {HIDDEN{labpatterns::SET::RISE, 500419u, 68.14298},
                            HIDDEN{labpatterns::SET::NEIGHBOURS_DOUBLET, 1200336u, 64.43936}}) {
        ASSERT_TRUE(SEARCHED_DRAW(h.set, h.seed, 0.02).doublet);
        EXPECT_LT(std::fabs(OFF(h.line)), 0.01) << h.seed;
    }
}

TEST_F(AutoPeaks, TwoLinesAboveAKeptLinesKalpha2LineAreFittedBesideIt) {
    // Quartz doublet patterns on a slope (the slope set's draws 500227, 1300046 and
    // 1300387): the window of 68.143 and 68.313 (6000 to 15,000 counts, 0.17 apart) began
    // beside 67.743's K-alpha-2 line at 67.93. The fit of two raised its background to hold
    // that line (or sank a line to a dip) and explained the window no better than one fit,
    // far too wide on a background sunk below zero or on 68.313 alone; 68.143 was lost.
    for (const std::uint64_t seed : {500227u, 1300046u, 1300387u}) {
        ASSERT_TRUE(SEARCHED_DRAW(labpatterns::SET::SLOPE, seed, 0.02).doublet);
        for (const double line : {67.74330, 68.14298, 68.31348}) EXPECT_LT(std::fabs(OFF(line)), 0.01) << seed << " " << static_cast<float>(line);
    }
}

TEST_F(AutoPeaks, ANarrowLineOnAHumpKeepsItsRunWhereTheNoiseDrawsAPointDown) {
    // A halite pattern (singlet) on an amorphous hump (the hump set's draw 900300), in steps
    // of 0.02: 31.702 (400 counts, six times the noise on a hump of 4200) spans four points;
    // the noise drew the second below half the threshold's margin, its stretch above the
    // background kept two points, too few for a run, and the line was lost.
    ASSERT_FALSE(SEARCHED_DRAW(labpatterns::SET::HUMP, 900300u, 0.02).doublet);
    EXPECT_LT(std::fabs(OFF(31.70235)), 0.01);
}

TEST_F(AutoPeaks, AProofOfTwoLinesHoldsForItsPairAlone) {
    // Doublet patterns on a slope in steps of 0.01. A line's K-alpha-2 line gave a short run
    // of its own, proven a line apart from the next line above by the valley between them;
    // once the line itself was proven apart from that next line too (fitted with it, or two
    // fits of one line merged), the proofs ran together, the K-alpha-2 peak passed for a
    // line apart from its own line, and it was kept and indexed.
    struct SHIELDED {
        std::uint64_t seed;
        double line, above;   // the line and the next line above, both found
        float from, to;       // around the line's K-alpha-2 position
    };
    for (const SHIELDED& c : {SHIELDED{1700953u, 67.74330, 68.31348, 67.90f, 67.97f},    // quartz
                              SHIELDED{1200526u, 66.00425, 66.46200, 66.15f, 66.21f}}) {   // diopside
        ASSERT_TRUE(SEARCHED_DRAW(labpatterns::SET::SLOPE, c.seed, 0.01).doublet);
        EXPECT_LT(std::fabs(OFF(c.line)), 0.01) << c.seed;
        EXPECT_LT(std::fabs(OFF(c.above)), 0.01) << c.seed;
        EXPECT_EQ(PEAKS_BETWEEN(c.from, c.to), std::vector<float>{}) << "peaks on " << static_cast<float>(c.line) << "'s K-alpha-2 line";
    }
}
