// The plot in the real main window: painting, mouse zoom, strip drag, cross-hair,
// dragging a piled spectrum, printing. Spectra are put into the collection directly and
// handed to the plot the way opening a file does.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plot/CrossHairsWin.h"
#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/PrintingWin.h"
#include "plot/Region_FunctsWin.h"
#include "plot/SecRgnViewerWin.h"
#include "plot/SpecRgnArrays.h"
#include "plot/SpecRgnFunctsWin.h"
#include "shell/VeldrimaxWin.h"
#include "tests/WinTestSupport.h"

namespace fs = std::filesystem;

namespace {
// A bell curve on a baseline of 10. With height 900 the centre reaches 910, and 25 units to either
// side it has fallen to 10 + 900/e, about 341. The baseline keeps y above zero everywhere.
std::vector<float> PEAK(int n, float x0, float dx, float centre, float height) {
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float x = x0 + dx * static_cast<float>(i);
        const float d = (x - centre) / 25.0f;
        y[static_cast<std::size_t>(i)] = 10.0f + height * std::exp(-d * d);
    }
    return y;
}

void PUT(const std::vector<float>& x, const std::vector<float>& y, const std::string& name) {
    LOAD_BY_HAND(x, y, name, "C:\\spectra\\");
}

// The client area as 0x00RRGGBB pixels.
struct SHOT {
    // Rows are stored top first without padding, so pixel (x, y) is at y * w + x. AT does no range
    // check; a caller must stay inside the capture.
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t AT(int x, int y) const { return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]; }
    // Right and bottom are exclusive, and the box is first cut to the image, so a box reaching
    // over the edge counts only the pixels that exist.
    int COUNT(const PIXEL_BOX& b, std::uint32_t rgb) const {
        int n = 0;
        for (int y = std::max(b.top, 0); y < std::min(b.bottom, h); ++y)
            for (int x = std::max(b.left, 0); x < std::min(b.right, w); ++x) n += AT(x, y) == rgb ? 1 : 0;
        return n;
    }
    // Leaves a picture to look at when a count fails. The negative height declares the rows top
    // first, matching px, and 32-bit pixels need no row padding, so the buffer can be written in
    // one piece.
    void SAVE_BMP(const std::string& path) const {
        BITMAPFILEHEADER fh{};
        BITMAPINFOHEADER ih{};
        ih.biSize = sizeof ih; ih.biWidth = w; ih.biHeight = -h; ih.biPlanes = 1; ih.biBitCount = 32;
        const DWORD bytes = static_cast<DWORD>(px.size() * 4);
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof fh + sizeof ih;
        fh.bfSize = fh.bfOffBits + bytes;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
        out.write(reinterpret_cast<const char*>(&ih), sizeof ih);
        out.write(reinterpret_cast<const char*>(px.data()), bytes);
    }
};

// Copies what the window shows at this moment. A pending paint is not forced, so callers run
// UpdateWindow first where the picture has to be current.
SHOT CAPTURE(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    SHOT s;
    s.w = r.right;
    s.h = r.bottom;
    HDC wdc = GetDC(w);
    HDC mem = CreateCompatibleDC(wdc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = s.w;
    bi.bmiHeader.biHeight = -s.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(wdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, s.w, s.h, wdc, 0, 0, SRCCOPY);
    // GDI may batch its calls; without the flush the bits could be read before the copy has
    // reached them.
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    s.px.assign(p, p + static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h));
    // The fourth byte of a 32-bit pixel carries no colour and may hold anything, so it is cleared
    // to let AT and COUNT compare with RGBX values directly.
    for (auto& v : s.px) v &= 0x00FFFFFFu;
    // A bitmap cannot be deleted while it is selected into a DC. Its bits go with it, which is why
    // px was filled before this point.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(w, wdc);
    return s;
}

// Red is in the high byte here, as in the captured pixels; the Windows RGB macro puts red in the
// low byte, so the two are not interchangeable. RGBX(30, 144, 255) is 0x1E90FF.
constexpr std::uint32_t RGBX(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// Runs each test against the real main window, starting from an empty collection and normal x
// direction. Tests load spectra, send mouse and key messages, then read the global view state, the
// status bar or a capture of the pixels.
class Plot : public AppTest {
  protected:
    Plot() : AppTest("vx_plot_") {}
    void SetUp() override {
        RESET_COLLECTION_AND_VIEW();
        SEC_RGN_STATE = SEC_RGN_STATE_RECORD{};
        PREFERENCES.X_DIRECTION = 1;
        // Lets the double-click test inspect the command line of a new copy without a second
        // program being started.
        NEW_COPY_STARTS = false;
        AppTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be asked for before going on.
        if (HasFatalFailure()) return;
        ASSERT_NE(MAIN_RGN, nullptr);
    }
    // All three share x 100..1100 in steps of 1, with peaks far enough apart that each stands
    // clear of the other two. The peaks are at one-based points 301, 601 and 851.
    void LOAD_THREE() {
        const auto x = RAMP(1001, 100.0f, 1.0f);
        PUT(x, PEAK(1001, 100.0f, 1.0f, 400.0f, 900.0f), "alpha");
        PUT(x, PEAK(1001, 100.0f, 1.0f, 700.0f, 500.0f), "beta");
        PUT(x, PEAK(1001, 100.0f, 1.0f, 950.0f, 700.0f), "gamma");
        PUMP();
    }
    // SendMessage returns only after the window has handled the message, so the state can be
    // checked on the next line. Coordinates are client pixels.
    void SEND(UINT msg, WPARAM w, int x, int y) { SendMessageA(main_, msg, w, MAKELPARAM(x, y)); }
    // Pixel of a point of a spectrum as the painter draws it.
    static PIXEL_POINT PIXEL_OF(int s, int k) {
        // Goes through the spectrum's own band, so it holds for piled and stacked display and
        // follows the current view. Both s and k count from 1; the result is stale once the view
        // or the band changes.
        RGN_VIEW band;
        SHARERGN(band, s);
        PIXEL_POINT p;
        CONVERT_WORLD_TO_PIXELS(band, SPECDATA.X[SLOT(s)][SLOT(k)], SPECDATA.Y[SLOT(s)][SLOT(k)], p.X, p.Y);
        return p;
    }
};
}  // namespace

TEST_F(Plot, EmptyPlotShowsTheProgramName) {
    InvalidateRect(main_, nullptr, TRUE);
    UpdateWindow(main_);
    const SHOT s = CAPTURE(main_);
    const PIXEL_BOX b = MAIN_RGN_BOX;
    const int cx = (b.left + b.right) / 2;
    const PIXEL_BOX text{cx - 200, b.bottom / 2, cx + 200, b.bottom / 2 + 80};
    EXPECT_GT(s.COUNT(text, RGBX(0, 0, 0)), 200);   // the big "Veldrimax"
    EXPECT_EQ(s.COUNT(b, RGBX(200, 200, 200)), 0);  // no grid without spectra
}

TEST_F(Plot, PiledAndStackedPaintsShowSpectraGridStripAndFrames) {
    // Entries are zero-based fractions of 255, so index 1 belongs to slot 2. These values give
    // exactly the pixel colours counted below.
    RAND_BRUSH[1] = {30.0f / 255.0f, 144.0f / 255.0f, 1.0f};
    RAND_BRUSH[2] = {0.0f, 1.0f, 0.0f};
    LOAD_THREE();
    UpdateWindow(main_);
    SHOT s = CAPTURE(main_);
    s.SAVE_BMP(EXE_FOLDER() + "plot_piled.bmp");
    const PIXEL_BOX b = MAIN_RGN_BOX;
    EXPECT_GT(s.COUNT(b, RGBX(30, 144, 255)), 300);   // slot 2 in colour entry 2
    EXPECT_GT(s.COUNT(b, RGBX(0, 255, 0)), 300);      // slot 3 in colour entry 3
    EXPECT_GT(s.COUNT(b, RGBX(0, 0, 0)), 300);        // the primary in black
    EXPECT_GT(s.COUNT(b, RGBX(200, 200, 200)), 100);  // the grid
    EXPECT_GT(s.COUNT(SEC_RGN_BOX, RGBX(0, 0, 0)), 100);   // the primary in the strip
    const PIXEL_BOX frame = RGN_BOX(MAIN_FRAME_RGN), strip = RGN_BOX(SEC_FRAME_RGN);
    EXPECT_EQ(s.AT(frame.left, (frame.top + frame.bottom) / 2), RGBX(0, 0, 0));
    EXPECT_EQ(s.AT(strip.left, (strip.top + strip.bottom) / 2), RGBX(255, 0, 0));
    // The peak of slot 2 sits where its band puts it, in its colour.
    const PIXEL_POINT top2 = PIXEL_OF(2, 601);
    EXPECT_GT(s.COUNT({top2.X - 2, top2.Y - 2, top2.X + 3, top2.Y + 3}, RGBX(30, 144, 255)), 0);

    MAIN_VIEW_STATE.STACK_MODE = true;   // as the File Manager's stack switch does
    // The stacked layout has y limits of its own; they are put into the view before the refresh,
    // which lays out the bands and records the view in the zoom history.
    MAIN_RGN_WINDOW.YMIN = MAIN_VIEW_STATE.STACK_YMIN;
    MAIN_RGN_WINDOW.YMAX = MAIN_VIEW_STATE.STACK_YMAX;
    AFTERUPDATESP(REPAINT_ALL);
    UpdateWindow(main_);
    s = CAPTURE(main_);
    s.SAVE_BMP(EXE_FOLDER() + "plot_stacked.bmp");
    EXPECT_EQ(s.COUNT(b, RGBX(30, 144, 255)), 0);   // stacked: all black
    for (int k = 1; k <= 3; ++k) {
        PIXEL_BOX band = SPEC_DISPLAY_ARRAYS.HRGN[SLOT(k)];
        // A band may be wider than the plot box. Cutting it to the box keeps the count to what is
        // drawn inside the plot.
        band.left = std::max(band.left, b.left);
        band.right = std::min(band.right, b.right);
        EXPECT_GT(s.COUNT(band, RGBX(0, 0, 0)), 150) << k;
    }
    // Pixel rows grow downwards, so a smaller bottom than the other band's top means lying wholly
    // above it.
    EXPECT_LT(SPEC_DISPLAY_ARRAYS.HRGN[2].bottom, SPEC_DISPLAY_ARRAYS.HRGN[1].top);   // slot 3 on top
}

TEST_F(Plot, RubberBandZoomSetsTheViewAndPushesTheHistory) {
    LOAD_THREE();
    const PIXEL_BOX b = MAIN_RGN_BOX;
    const int depth = MAIN_VIEW_STATE.ZOOM_DEPTH;
    // A quarter and a half of the width, x 350 to 600 in the full view, which holds the first
    // peak. The box is nearly full height, so it is sure to contain data.
    const int x1 = b.left + (b.right - b.left) / 4, x2 = b.left + (b.right - b.left) / 2;
    SEND(WM_LBUTTONDOWN, MK_LBUTTON, x1, b.top + 5);
    SEND(WM_MOUSEMOVE, MK_LBUTTON, x1 + 10, b.top + 50);
    SEND(WM_MOUSEMOVE, MK_LBUTTON, x2, b.bottom - 5);
    SEND(WM_LBUTTONUP, 0, x2 + 40, b.bottom - 5);   // its own position is not read
    PUMP();
    // Data units per pixel in the full view of 1000 units. The upper edge is expected from x2, the
    // last move, and not from x2 + 40, where the button was released.
    const float w = 1000.0f / static_cast<float>(b.right - b.left);
    EXPECT_NEAR(MAIN_RGN_WINDOW.XMIN, 100.0f + w * static_cast<float>(x1 - b.left), 0.01f);
    EXPECT_NEAR(MAIN_RGN_WINDOW.XMAX, 100.0f + w * static_cast<float>(x2 - b.left), 0.01f);
    EXPECT_FALSE(MAIN_VIEW_STATE.ZOOMED_OUT);
    EXPECT_EQ(MAIN_VIEW_STATE.ZOOM_DEPTH, depth + 1);
    // An empty box (top left corner, above every line) steps back to the full view.
    SEND(WM_LBUTTONDOWN, MK_LBUTTON, b.left + 5, b.top + 3);
    // The drag is 25 pixels wide, enough to be evaluated. The view before was 1000 wide; laid
    // around the current centre, about 475, it would span -25..975 and is pushed inside the data
    // to 100..1100.
    SEND(WM_MOUSEMOVE, MK_LBUTTON, b.left + 20, b.top + 4);
    SEND(WM_MOUSEMOVE, MK_LBUTTON, b.left + 30, b.top + 6);
    SEND(WM_LBUTTONUP, 0, 0, 0);
    PUMP();
    EXPECT_EQ(MAIN_RGN_WINDOW.XMIN, 100.0f);
    EXPECT_EQ(MAIN_RGN_WINDOW.XMAX, 1100.0f);
}

TEST_F(Plot, StripDragSetsTheMainViewsXRange) {
    LOAD_THREE();
    const PIXEL_BOX s = SEC_RGN_BOX;
    const int y = (s.top + s.bottom) / 2;
    // The strip spans all the data, so its half and three-quarter points are x 600 and 850. Both
    // ends lie on one row, which a strip drag accepts, unlike a drag in the main plot.
    const int x1 = s.left + (s.right - s.left) / 2, x2 = s.left + 3 * (s.right - s.left) / 4;
    SEND(WM_LBUTTONDOWN, MK_LBUTTON, x1, y);
    SEND(WM_MOUSEMOVE, MK_LBUTTON, x1 + 5, y);
    SEND(WM_MOUSEMOVE, MK_LBUTTON, x2, y);
    SEND(WM_LBUTTONUP, 0, x2, y);
    PUMP();
    const float w = 1000.0f / static_cast<float>(s.right - s.left);
    EXPECT_NEAR(MAIN_RGN_WINDOW.XMIN, 100.0f + w * static_cast<float>(x1 - s.left), 0.01f);
    EXPECT_NEAR(MAIN_RGN_WINDOW.XMAX, 100.0f + w * static_cast<float>(x2 - s.left), 0.01f);
    // The strip shows the new view: a grey zone above or below it and the blue bars.
    UpdateWindow(main_);
    const SHOT shot = CAPTURE(main_);
    EXPECT_GT(shot.COUNT(s, RGBX(0, 0, 220)), 10);
}

TEST_F(Plot, CrossHairByDoubleClickAndArrowKeys) {
    LOAD_THREE();
    const PIXEL_BOX b = MAIN_RGN_BOX;
    const int x = (b.left + b.right) / 2;
    SEND(WM_LBUTTONDBLCLK, MK_LBUTTON, x, (b.top + b.bottom) / 2);
    ASSERT_TRUE(MAIN_VIEW_STATE.CROSSHAIR_ON);
    EXPECT_EQ(MAIN_VIEW_STATE.CROSS_SPEC, 1);   // piled: the primary spectrum
    // The point found depends on the window's width, so it is read back and everything after is
    // checked relative to it.
    const int k = MAIN_VIEW_STATE.CROSS_POINT;
    auto text_of = [](int point) {
        // Points count from 1 and x starts at 100, so point 1 reads 100.000 and point 301 reads
        // 400.000.
        return "(Crosshairs) X: " + std::to_string(99 + point) + ".000   Y: ";
    };
    // rfind from position 0 succeeds only if the text starts with the pattern; the y value after
    // it is left open.
    EXPECT_EQ(STATUS(3).rfind(text_of(k), 0), 0u) << STATUS(3);
    const SHOT s = CAPTURE(main_);
    const PIXEL_POINT c = PIXEL_OF(1, k);
    EXPECT_GT(s.COUNT({c.X - 8, c.Y - 1, c.X + 8, c.Y + 2}, RGBX(255, 0, 0)), 8);   // the red cross
    SEND(WM_KEYDOWN, VK_RIGHT, 0, 0);
    EXPECT_EQ(MAIN_VIEW_STATE.CROSS_POINT, k + 1);
    EXPECT_EQ(STATUS(3).rfind(text_of(k + 1), 0), 0u) << STATUS(3);
    // From k + 1, Down and Left together go back two points to k - 1, so Down also moves along the
    // spectrum.
    SEND(WM_KEYDOWN, VK_DOWN, 0, 0);
    SEND(WM_KEYDOWN, VK_LEFT, 0, 0);
    EXPECT_EQ(MAIN_VIEW_STATE.CROSS_POINT, k - 1);
    // A double click in the strip removes it and blanks the readout.
    SEND(WM_LBUTTONDBLCLK, MK_LBUTTON, SEC_RGN_BOX.left + 3, SEC_RGN_BOX.top + 3);
    EXPECT_FALSE(MAIN_VIEW_STATE.CROSSHAIR_ON);
    EXPECT_EQ(STATUS(3).find("Crosshairs"), std::string::npos);
}

TEST_F(Plot, MouseReadoutAndDraggingAPiledSpectrum) {
    LOAD_THREE();
    const PIXEL_POINT top2 = PIXEL_OF(2, 601);   // the peak of slot 2, clear of the others
    SEND(WM_MOUSEMOVE, 0, top2.X, top2.Y);
    EXPECT_EQ(STATUS(2).rfind("(Mouse) X: ", 0), 0u);
    EXPECT_NE(STATUS(2).find("   Y:"), std::string::npos);
    // These stop the test if hovering did not pick slot 2, because the drag below relies on that
    // choice.
    ASSERT_TRUE(MAIN_VIEW_STATE.MOUSE_ON_SPEC);
    ASSERT_EQ(MAIN_VIEW_STATE.SPEC_UNDER_MOUSE, 2);
    const float low_before = SPEC_DISPLAY_ARRAYS.INMP[1][0];
    SEND(WM_LBUTTONDOWN, MK_LBUTTON, top2.X, top2.Y);
    SEND(WM_MOUSEMOVE, MK_LBUTTON, top2.X, top2.Y - 20);
    SEND(WM_MOUSEMOVE, MK_LBUTTON, top2.X, top2.Y - 40);
    // Released where the drag began, yet the spectrum must stay raised: the moves count, not the
    // release.
    SEND(WM_LBUTTONUP, 0, top2.X, top2.Y);
    PUMP();
    // Data units per pixel row. The last move is 40 rows up; asking for more than 30 leaves room
    // for rows lost while the drag starts.
    const float row = (MAIN_RGN_WINDOW.YMAX - MAIN_RGN_WINDOW.YMIN) / static_cast<float>(MAIN_RGN_BOX.bottom - MAIN_RGN_BOX.top);
    EXPECT_GT(SPEC_DISPLAY_ARRAYS.INMP[1][0], low_before + 30.0f * row);
    EXPECT_EQ(SPEC_DISPLAY_ARRAYS.INMP[0][0], 0.0f);   // the others stay
    // The piled y range has to take in the raised spectrum's top.
    EXPECT_GE(MAIN_VIEW_STATE.PILE_YMAX, SPEC_DISPLAY_ARRAYS.INMP[1][1]);
}

TEST_F(Plot, StackedDoubleClickBuildsAQuotedCommandLine) {
    LOAD_THREE();
    // Blanks in both folder and file name would split the argument if it were not quoted.
    SPECDATA.PATH[1] = "C:\\my spectra\\beta run.txt";
    MAIN_VIEW_STATE.STACK_MODE = true;
    AFTERUPDATESP(REPAINT_ALL);
    PUMP();
    const PIXEL_BOX band = SPEC_DISPLAY_ARRAYS.HRGN[1];
    // Hovering selects the band. The double click afterwards lands in the strip, outside it, so
    // the spectrum opened comes from the stored hit and not from the click position.
    SEND(WM_MOUSEMOVE, 0, (MAIN_RGN_BOX.left + MAIN_RGN_BOX.right) / 2, (band.top + band.bottom) / 2);
    EXPECT_EQ(MAIN_VIEW_STATE.SPEC_RGN_HIT, 2);
    NEW_COPY_LAST_COMMAND.clear();
    SEND(WM_LBUTTONDBLCLK, MK_LBUTTON, SEC_RGN_BOX.left + 3, SEC_RGN_BOX.top + 3);
    ASSERT_FALSE(NEW_COPY_LAST_COMMAND.empty());
    const std::string tail = " \"C:\\my spectra\\beta run.txt\"";
    ASSERT_GT(NEW_COPY_LAST_COMMAND.size(), tail.size());
    EXPECT_EQ(NEW_COPY_LAST_COMMAND.substr(NEW_COPY_LAST_COMMAND.size() - tail.size()), tail);
    // The character before the tail closes the quoted program path; the size check above keeps
    // this index in range.
    EXPECT_EQ(NEW_COPY_LAST_COMMAND[NEW_COPY_LAST_COMMAND.size() - tail.size() - 1], '"');
    EXPECT_EQ(NEW_COPY_LAST_COMMAND.front(), '"');
}

TEST_F(Plot, PrintsTheViewToAFileOnTheDefaultPrinter) {
    LOAD_THREE();
    PRINTDLGA probe{};
    probe.lStructSize = sizeof probe;
    // With this flag PrintDlg shows nothing and only reports the default printer. The two memory
    // handles it returns belong to the caller.
    probe.Flags = PD_RETURNDEFAULT;
    if (!PrintDlgA(&probe)) GTEST_SKIP() << "no printer in this Wine prefix";
    if (probe.hDevMode) GlobalFree(probe.hDevMode);
    if (probe.hDevNames) GlobalFree(probe.hDevNames);
    const std::string out = folder_ + "page.ps";
    PRINT_OUTPUT_HOOK = out;
    ANSWER_QUESTIONS();   // a failure message is recorded, not left waiting for a hand
    PRINTOUTMAINSCREEN(1);
    PRINT_OUTPUT_HOOK.clear();
    EXPECT_TRUE(QUESTIONS.empty()) << QUESTIONS.front().text;
    std::error_code ec;
    EXPECT_GT(fs::file_size(out, ec), 1000u) << ec.message();

    // Through the Print dialog: Cancel prints nothing. Every dialog the main window owns is
    // cancelled until the command returns: under load the system can show a box of its
    // own before the Print dialog, which would otherwise wait for a hand.
    std::atomic<bool> done{false};
    // The print command blocks this thread, so a second one has to answer the dialog. It posts
    // rather than sends, so it never waits for the dialog's reply, and it polls because the dialog
    // appears at an unknown moment.
    std::thread canceller([&] {
        while (!done) {   // the dialog holds up the print command until it is answered
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (HWND dlg = FIND_OWN_WINDOW("#32770", nullptr, main_)) PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
        }
    });
    PRINTOUTMAINSCREEN(1);
    // Set only after the command has returned. The join must come before the test ends, since the
    // thread uses this flag by reference.
    done = true;
    canceller.join();
}
