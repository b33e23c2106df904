#include "plot/PaintingWin.h"

#include "edit/MANCREpainterWin.h"

#include "plot/BackgroundLabelWin.h"
#include "plot/CrossHairsWin.h"
#include "plot/Region_FunctsWin.h"
#include "plot/ScrollErrorDataPainterWin.h"
#include "plot/SecRgnViewer.h"
#include "plot/SecRgnViewerWin.h"
#include "plot/SpecRgnArrays.h"
#include "plot/SpecRgnPainterWin.h"
#include "plot/ZoomOrganizer.h"
#include "refine-tab/XrayRefineDialogRoutinesWin.h"
#include "shell/MainWindowStatusBarWin.h"
#include "xray-peaks/XrayPainterWin.h"

namespace {
// The last spectrum is gone: the plot goes back to how the program starts, with no
// cross-hair, zone, zoom history or readout of data that no longer exists.
void SHOW_NO_SPECTRA() {
    auto& v = MAIN_VIEW_STATE;
    CROSSHAIR_OFF();
    v.SPEC_UNDER_MOUSE = -1;
    v.SPEC_RGN_HIT = 0;
    v.MOUSE_ON_SPEC = false;
    v.ZOOMED_OUT = true;
    MAIN_RGN_WINDOW = SEC_RGN_WINDOW = VIEW_WINDOW{};
    SEC_RGN_STATE = SEC_RGN_STATE_RECORD{};
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    GET_ZOOM_RGN(ZOOM_CLEAR, a, b, c, d);
    CLEAR_SB_READOUTS();
    REPAINTRGNS(REPAINT_ALL);
}
}  // namespace

void AFTERUPDATESP(int mode) {
    if (NUM_SPECTRA < 1) {
        SHOW_NO_SPECTRA();
        return;
    }
    ADJUST_SPECRGNS();
    SEC_SCREEN_SETUP();
    VIEW_WINDOW w = MAIN_RGN_WINDOW;
    ADJUSTZRGN(w.XMIN, w.XMAX, w.YMIN, w.YMAX);
    GET_ZOOM_RGN(ZOOM_RECORD, w.XMIN, w.XMAX, w.YMIN, w.YMAX);
    CROSSHAIR_FOLLOW_DATA();
    REPAINTRGNS(mode);
}

void REPAINTRGNS(int mode) {
    HWND main = WINDOW_HANDLES.HWND_MAIN;
    if (!main) return;
    if (mode == REPAINT_ALL) {
        InvalidateRect(main, nullptr, TRUE);
    } else if (mode == REPAINT_MAIN) {
        if (GAP_RGN) InvalidateRgn(main, GAP_RGN, TRUE);
        if (MAIN_FRAME_RGN) InvalidateRgn(main, MAIN_FRAME_RGN, TRUE);
    } else if (mode == REPAINT_STRIP) {
        if (SEC_FRAME_RGN) InvalidateRgn(main, SEC_FRAME_RGN, TRUE);
    }
}

void ORGANIZE_PAINTING() {
    const VIEW_WINDOW w = MAIN_RGN_WINDOW;
    BACKGROUND_GRID_LABEL(MAIN_RGN, GAP_RGN, w.YMAX, w.YMIN, w.XMAX, w.XMIN);
    PAINT_SPECRGNS();
    HIGHLIGHT_ZONE(1);
    PAINT_MAIN_SCROLLERRORDATA();
    CROSSHAIR_REPAINT();
    // While the main panel is open, the X-ray peaks, their ticks, the hkl lines, a
    // pending single-peak fit and (in manual cosmic-ray mode) the removal preview are
    // drawn here by their own subsystems, before the frames.
    if (MODE_FLAGS.PANEL_OPEN == PANEL_OPEN_VALUE) {
        DRAW_ALL_XRAY_PEAKS();
        DRAW_ALL_XRAY_PEAK_TICKS();
        DRAW_HKL_LINES();
        DEAL_WITH_FIT_PEAK(3);   // a pending single-peak fit
    }
    if (MODE_FLAGS.PANEL_OPEN == PANEL_OPEN_VALUE && MODE_FLAGS.PANEL_MODE == PANEL_MODE_MANCRE) PAINTMANCRE();
    COLOR_FRAMES();
}

void COLOR_FRAMES() {
    HWND main = WINDOW_HANDLES.HWND_MAIN;
    {
        OwnedBrush black(CreateSolidBrush(RGB(0, 0, 0)));
        FRAME_RECT_RGN(MAIN_FRAME_RGN, 1, 1, main, black.get());
    }
    OwnedBrush red(CreateSolidBrush(RGB(255, 0, 0)));
    FRAME_RECT_RGN(SEC_FRAME_RGN, 1, 1, main, red.get());
}
