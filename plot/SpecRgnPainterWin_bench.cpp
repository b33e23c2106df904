// Paint time of 20 visible spectra of 100,000 points each in a plot 1,000 pixels wide,
// drawn into a memory DC, and the number of line segments handed to GDI. Prints figures;
// not part of the test run.
#include <windows.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "plot/MainRgnViewer.h"
#include "plot/Region_FunctsWin.h"
#include "plot/SpecRgnArrays.h"
#include "plot/SpecRgnPainterWin.h"

// Loads synthetic spectra, times full paints into a memory bitmap, then times the polyline
// building alone, so that the difference shows what GDI costs.
int main() {
    constexpr int SPECTRA = 20, POINTS = 100000;
    SETUPPLOTTINGRGNS(PIXEL_BOX{0, 0, 1004, 604}, PIXEL_BOX{0, 650, 1004, 750});   // plot 1,000 wide
    HOLD_SPECRGN_ARRAYS(SPECRGN_MAKE);
    for (int s = 1; s <= SPECTRA; ++s) {
        std::vector<float> x(POINTS), y(POINTS);
        for (int i = 0; i < POINTS; ++i) {
            // x runs from 100 to about 1100, which puts some 100 points in each pixel column.
            x[static_cast<std::size_t>(i)] = 100.0f + 0.01f * static_cast<float>(i);
            const float t = static_cast<float>(i) * 0.001f + static_cast<float>(s);
            // The three terms stay within -70..76, inside the extremes of -80 and 80 stored below.
            // The i % 7 term makes neighbouring points jump, so the columns have height to reduce.
            y[static_cast<std::size_t>(i)] = 50.0f * std::sin(t) + 20.0f * std::sin(37.0f * t) + static_cast<float>(i % 7);
        }
        SPECDATA.NAME.push_back("s"); SPECDATA.PATH.push_back("s");
        SPECDATA.X.push_back(x); SPECDATA.Y.push_back(y);
        SPECDATA.Y_EXTREMES.push_back({-80.0f, 80.0f});
        SPECDATA.NUMDATA.push_back(POINTS);
        SPECDATA.ACTIVE.push_back(1);
        // Raised only after the slot's arrays are filled, since the calls below work on the loaded
        // slots.
        ++NUM_SPECTRA;
        if (s == 1) { PRIMARY_SPEC = 1; MAINRGNRESET(); }
        HOLD_SPECRGN_ARRAYS(SPECRGN_ADD);
    }
    for (std::size_t k = 0; k < RAND_BRUSH.size(); ++k) RAND_BRUSH[k] = {0.2f, 0.4f, 0.6f};

    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would yield
    // another one.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 1004, 604);
    SelectObject(mem, bmp);
    SelectClipRgn(mem, MAIN_FRAME_RGN);
    const PIXEL_BOX box = RGN_BOX(MAIN_FRAME_RGN);
    // Lets the static buffers in DRAW_SPEC_POLYLINE grow before the clock starts.
    long long segments = PAINT_SPECRGNS_ON(mem, box);   // warm-up
    constexpr int RUNS = 20;
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < RUNS; ++r) segments = PAINT_SPECRGNS_ON(mem, box);
    // GDI may batch calls, so the queue is emptied before the time is read.
    GdiFlush();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / RUNS;
    // The share of building the polylines alone (no GDI).
    const auto t1 = std::chrono::steady_clock::now();
    POLYLINE_SET lines;
    // Repeats the work of one paint RUNS times without drawing, so build_ms compares directly with
    // ms.
    for (int r = 0; r < RUNS; ++r)
        for (int s = 1; s <= SPECTRA; ++s) {
            RGN_VIEW band;
            SHARERGN(band, s);
            lines.CLEAR();
            BUILD_SPEC_POLYLINE(band, box, SPECDATA.X[SLOT(s)].data(), SPECDATA.Y[SLOT(s)].data(), POINTS, lines);
        }
    const double build_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count() / RUNS;
    std::printf("of which building the polylines: %.2f ms\n", build_ms);
    // The last figure is the unreduced count: 20 * 99,999 = 1,999,980 lines.
    std::printf("spectra %d x %d points, plot 1000 px: %.2f ms per full paint, %lld line segments to GDI "
                "(%.1f per spectrum per pixel column; one per point would be %d)\n",
                SPECTRA, POINTS, ms, segments, static_cast<double>(segments) / (SPECTRA * 1000.0),
                SPECTRA * (POINTS - 1));
    // The bitmap is still selected into the memory DC, so the DC goes first; otherwise the bitmap
    // could not be deleted.
    DeleteDC(mem);
    DeleteObject(bmp);
    ReleaseDC(nullptr, screen);
    return 0;
}
