// The X-ray overlays on the real main window: strokes carried out on a device context
// with their pens and clip, and the painters inside the paint sequence with patterns and
// peaks loaded.
#include "xray-peaks/XrayPainterWin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "plot/Region_FunctsWin.h"
#include "resources/resource.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"

namespace {

// A white bitmap of w by h pixels selected into a memory DC.
class WhiteBitmap {
  public:
    WhiteBitmap(int w, int h) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bmp_ = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, bmp_);
        RECT r{0, 0, w, h};
        FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~WhiteBitmap() {
        SelectObject(dc_, old_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }
    WhiteBitmap(const WhiteBitmap&) = delete;
    WhiteBitmap& operator=(const WhiteBitmap&) = delete;
    HDC dc() const { return dc_; }
    COLORREF at(int x, int y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }

  private:
    HDC dc_ = nullptr;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

PAINT_STROKE LINE(std::uint8_t r, std::uint8_t g, std::uint8_t b, int x, int y1, int y2, int width = 1) {
    PAINT_STROKE s;
    s.WIDTH = width;
    s.R = r;
    s.G = g;
    s.B = b;
    s.MOVES = {{false, x, y1}, {true, x, y2}};
    return s;
}

}  // namespace

TEST(XrayPainterWin, StrokesDrawWithTheirPensInsideTheClipOnly) {
    WhiteBitmap bmp(200, 100);
    OwnedRgn clip(CreateRectRgn(0, 0, 100, 100));
    PAINT_STROKES(bmp.dc(), clip.get(),
                  {LINE(10, 10, 10, 50, 90, 10, 3), LINE(255, 0, 0, 50, 90, 10), LINE(0, 255, 0, 150, 90, 10)});
    EXPECT_EQ(bmp.at(50, 50), RGB(255, 0, 0));    // the later, narrower pen on top
    EXPECT_EQ(bmp.at(51, 50), RGB(10, 10, 10));   // the outline beside it
    EXPECT_EQ(bmp.at(50, 95), RGB(255, 255, 255));
    EXPECT_EQ(bmp.at(150, 50), RGB(255, 255, 255));   // outside the clip
    // the clip is gone afterwards
    PAINT_STROKES(bmp.dc(), nullptr, {LINE(0, 0, 255, 150, 90, 10)});
    EXPECT_EQ(bmp.at(150, 50), RGB(0, 0, 255));
}

class XrayOverlays : public AppTest {
  protected:
    XrayOverlays() : AppTest("vx_xraypaint_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        SetWindowPos(main_, nullptr, 0, 0, 1100, 700, SWP_NOZORDER);
        PREFERENCES.WAVELENGTH1 = 1.540562f;   // copper pair, doublet mode
        PREFERENCES.WAVELENGTH2 = 1.544390f;
        PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
        std::string path = std::string(VX_SOURCE_DIR) + "/examples/quartz_xray.zirvo";
        std::replace(path.begin(), path.end(), '/', '\\');
        WORK_FILE = "Z:" + path;
        READ_SPECDATA_FILE(3);
        ASSERT_EQ(NUM_SPECTRA, 1);
        COMMAND(IDM_MODE_XRAY);
        PUMP();
        ASSERT_EQ(MODE_FLAGS.PANEL_OPEN, PANEL_OPEN_VALUE);
        // one pattern, active and current, with two reflections in the data
        auto& D = DIFF_FILE_ARRAYS;
        D = DIFF_FILE_ARRAYS_RECORD{};
        D.MADE = true;
        D.NREFL = 2;
        D.NAME = {"Quartz"};
        D.PATH = {""};
        D.SYM_NAME = {"Hexagonal"};
        D.NUMDATA = {2};
        D.BRUSH = {7};
        D.HKL = {{{{1, 0, 1}}, {{1, 1, 2}}}};
        D.DSPACE = {{3.34f, 1.82f}};
        D.INTENS = {{100.0f, 40.0f}};
        D.TTHETA = {{{26.64f, 26.71f}, {50.14f, 50.27f}}};
        D.CELL_PARAMS = {{}};
        D.ACTIVE = {{1, 1}};
        NUM_DIFF_FILES = 1;
        CURRENT_DIFF = 1;
        auto& S = X_RAY_PEAK_STORE;
        S.MADE = true;
        S.PEAK_LOCS = {26.64f};
        S.PEAK_INTS = {8000.0f};
        S.PEAK_WID = {0.1f};
        S.PEAK_BG = {100.0f};
        S.D_SPACE = {3.34f};
        S.NUM_PEAKS = 1;
    }
    void TearDown() override {
        DIFF_FILE_ARRAYS = DIFF_FILE_ARRAYS_RECORD{};
        NUM_DIFF_FILES = 0;
        CURRENT_DIFF = 0;
        X_RAY_PEAK_STORE.NUM_PEAKS = 0;
        AppTest::TearDown();
    }
};

TEST_F(XrayOverlays, PatternLinesAndPeaksAreDrawnOverThePrimarySpectrum) {
    // the paint sequence runs every painter while the panel is open
    InvalidateRect(main_, nullptr, TRUE);
    UpdateWindow(main_);
    PUMP();

    RECT client{};
    GetClientRect(main_, &client);
    WhiteBitmap bmp(client.right, client.bottom);
    const auto lines = HKL_LINE_STROKES();
    ASSERT_EQ(lines.size(), 3u);   // outline, red, dashed second wavelength
    PAINT_STROKES(bmp.dc(), nullptr, lines);
    const auto& red = lines[1].MOVES;
    EXPECT_LT(red[1].Y, red[0].Y);   // drawn upwards from the band's base
    EXPECT_EQ(bmp.at(red[0].X, red[1].Y + 2), RGB(255, 0, 0));
    EXPECT_EQ(bmp.at(red[0].X - 20, red[1].Y + 2), RGB(255, 255, 255));

    const auto curves = PEAK_CURVE_STROKES({8000.0f, 0.1f, 26.64f, 100.0f});
    ASSERT_EQ(curves.size(), 3u);   // doublet: red, green, blue sum
    const auto& sum = curves[2].MOVES;
    const auto drawn = std::find_if(sum.begin() + 1, sum.end(), [](const PEN_MOVE& m) { return m.DRAW; });
    ASSERT_NE(drawn, sum.end());
    WhiteBitmap bmp2(client.right, client.bottom);
    PAINT_STROKES(bmp2.dc(), nullptr, curves);
    const PEN_MOVE& from = *(drawn - 1);
    EXPECT_EQ(bmp2.at(from.X, from.Y), RGB(0, 0, 255));

    EXPECT_EQ(PEAK_TICK_STROKES(X_RAY_PEAK_STORE.PEAK_LOCS.data(), 1).size(), 1u);
    // straight calls outside the paint message draw and give their device context back
    DRAW_HKL_LINES();
    DRAW_ALL_XRAY_PEAKS();
    DRAW_ALL_XRAY_PEAK_TICKS();
    DRAW_PEAKS({8000.0f, 0.1f, 26.64f, 100.0f});
    PUMP();
    EXPECT_TRUE(IsWindow(main_));
}

// The K-alpha-2 lines stay dashed with a pen size of 3 (width 2), where a cosmetic pen
// would draw them solid.
TEST_F(XrayOverlays, SecondWavelengthLinesStayDashedAtEveryPenSize) {
    RECT client{};
    GetClientRect(main_, &client);
    for (int size : {1, 2, 3, 5}) {
        PREFERENCES.HKL_PEN_SIZE = size;
        const auto lines = HKL_LINE_STROKES();
        ASSERT_EQ(lines.size(), 3u) << size;
        const PAINT_STROKE& second = lines[2];
        ASSERT_EQ(second.STYLE, STROKE_DASH) << size;
        if (second.WIDTH > 1) {
            OwnedPen pen(CREATE_STROKE_PEN(second));
            ASSERT_EQ(GetObjectType(pen.get()), static_cast<DWORD>(OBJ_EXTPEN)) << size;
            EXTLOGPEN shape{};
            ASSERT_GT(GetObjectA(pen.get(), sizeof shape, &shape), 0) << size;
            EXPECT_EQ(shape.elpPenStyle & PS_TYPE_MASK, static_cast<DWORD>(PS_GEOMETRIC)) << size;
            EXPECT_EQ(shape.elpPenStyle & PS_STYLE_MASK, static_cast<DWORD>(PS_DASH)) << size;
            EXPECT_EQ(shape.elpWidth, static_cast<DWORD>(second.WIDTH)) << size;
        }
        // on the screen: along the line, coloured runs with white gaps between them
        WhiteBitmap bmp(client.right, client.bottom);
        PAINT_STROKES(bmp.dc(), nullptr, {second});
        const PEN_MOVE& from = second.MOVES[0];
        const PEN_MOVE& to = second.MOVES[1];
        ASSERT_EQ(from.X, to.X);
        ASSERT_GT(std::abs(from.Y - to.Y), 40) << size;
        int gaps = 0, inked = 0;
        bool was_inked = false;
        for (int y = std::min(from.Y, to.Y) + 1; y < std::max(from.Y, to.Y); ++y) {
            const bool ink = bmp.at(from.X, y) != RGB(255, 255, 255);
            inked += ink ? 1 : 0;
            if (was_inked && !ink) ++gaps;
            was_inked = ink;
        }
        EXPECT_GE(gaps, 2) << "pen size " << size;
        EXPECT_GT(inked, 10) << "pen size " << size;
    }
}
