// Plot regions on the screen: GDI helpers of the plot painters, the platform-region
// forms of the conversions and hit tests, framing, and the making of the five plot
// regions from the layout's frame rectangles.
#pragma once
#include "plot/Region_Functs.h"
#include "shell/VeldrimaxglobalsWin.h"

#include <cstdint>
#include <utility>

template <class H> class OwnedGdi {              // a pen, brush, font or region we created
    H h_;
  public:
    explicit OwnedGdi(H h = nullptr) : h_(h) {}
    ~OwnedGdi() { if (h_) DeleteObject(h_); }
    OwnedGdi(OwnedGdi&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    OwnedGdi& operator=(OwnedGdi&& o) noexcept { std::swap(h_, o.h_); return *this; }
    OwnedGdi(const OwnedGdi&) = delete;
    OwnedGdi& operator=(const OwnedGdi&) = delete;
    H get() const { return h_; }
};
using OwnedPen = OwnedGdi<HPEN>;
using OwnedBrush = OwnedGdi<HBRUSH>;
using OwnedFont = OwnedGdi<HFONT>;
using OwnedRgn = OwnedGdi<HRGN>;

class SelectGuard {                              // selects into a DC, puts the old object back
    HDC dc_;
    HGDIOBJ old_;
  public:
    SelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
    ~SelectGuard() { SelectObject(dc_, old_); }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;
};

class WindowDc {                                 // GetDC / ReleaseDC of a window
    HWND w_;
    HDC dc_;
  public:
    explicit WindowDc(HWND w) : w_(w), dc_(GetDC(w)) {}
    ~WindowDc() { if (dc_) { SelectClipRgn(dc_, nullptr); ReleaseDC(w_, dc_); } }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    operator HDC() const { return dc_; }
};

class RopGuard {                                 // a raster mode for the scope of a drawing
    HDC dc_;
    int old_;
  public:
    RopGuard(HDC dc, int rop) : dc_(dc), old_(SetROP2(dc, rop)) {}
    ~RopGuard() { SetROP2(dc_, old_); }
    RopGuard(const RopGuard&) = delete;
    RopGuard& operator=(const RopGuard&) = delete;
};

// Bounding box of a platform region; an empty box without a region.
PIXEL_BOX RGN_BOX(HRGN rgn);
// A platform region record as the core sees it (its box read afresh).
RGN_VIEW VIEW_OF(const PLOT_RGN& rgn);
// The plot regions' records: handle and world window (MAIN_RGN_WINDOW, SEC_RGN_WINDOW).
PLOT_RGN MAIN_PLOT_RGN();
PLOT_RGN SEC_PLOT_RGN();

void CONVERT_WORLD_TO_PIXELS(const PLOT_RGN& rgn, float x, float y, int& px, int& py);
void CONVERT_PIXELS_TO_WORLD(const PLOT_RGN& rgn, float& x, float& y, int px, int py, bool& ok);
void IS_IN_REGION(const PLOT_RGN& rgn, int mode, WORLD_POINT& world, PIXEL_POINT& pixel, bool& inside);
bool MOUSEINRGN(const PIXEL_POINT& p, HRGN rgn);
// Outline of a region with a brush; width for the vertical, height for the horizontal strokes.
void FRAME_RECT_RGN(HRGN rgn, int width, int height, HWND window, HBRUSH brush);
// Selects a copy of a region as the DC's clip region.
void CLIP_TO(HDC dc, HRGN rgn);
// Makes MAIN_FRAME_RGN and SEC_FRAME_RGN from the frame rectangles, MAIN_RGN and SEC_RGN
// 2 pixels inside them and GAP_RGN between them; the regions made before are released.
void SETUPPLOTTINGRGNS(const PIXEL_BOX& main_frame, const PIXEL_BOX& sec_frame);
// A colour value of the core as a GDI colour.
inline COLORREF AS_COLORREF(std::uint32_t c) { return static_cast<COLORREF>(c); }
