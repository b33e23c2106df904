/*
 * Prints the main plot on a single page and runs the Print and Print Setup dialogs.
 * PRINTOUTMAINSCREEN picks a printer, obtains a device context and hands over to PRINT_PAGE, which
 * draws labels, curves and frame inside one document. PRINT_DLG is shared by all steps: its two
 * device blocks carry printer and settings from one call to the next, while its hDC lasts for one
 * call only. SETUP_CHOSEN decides whether a print keeps those blocks or fetches the default
 * printer's again. Failures end in a message box; cancelling either dialog is silent.
 */
#include "plot/PrintingWin.h"

#include <cderr.h>
#include <commdlg.h>

#include "plot/BackgroundLabelWin.h"
#include "plot/MainRgnViewer.h"
#include "plot/Region_FunctsWin.h"
#include "plot/SpecRgnArrays.h"
#include "plot/SpecRgnPainter.h"
#include "plot/SpecRgnPainterWin.h"
#include "shell/TestHooks.h"
#include "shell/WindowsFunctionsWin.h"

#include <vector>

namespace {
PRINTDLGA PRINT_DLG{};   // kept from one call to the next, with its device blocks
bool SETUP_CHOSEN = false;   // Print Setup was left with OK: its printer and settings stand

// The same hook switches the call and its error code, so a dialog played by a test is never paired
// with an error of the real one.
BOOL PRINT_DIALOG(PRINTDLGA& dlg) { return PRINT_DIALOG_HOOK ? PRINT_DIALOG_HOOK(&dlg) : PrintDlgA(&dlg); }
// Why the last dialog call returned false: 0 is Cancel.
DWORD PRINT_DIALOG_ERROR() { return PRINT_DIALOG_HOOK ? PRINT_DIALOG_ERROR_HOOK : CommDlgExtendedError(); }

// The printer of the device blocks, for the messages.
std::string PRINTER_NAME() {
    std::string name;
    if (!PRINT_DLG.hDevNames) return name;
    if (auto* names = static_cast<DEVNAMES*>(GlobalLock(PRINT_DLG.hDevNames))) {
        // DEVNAMES offsets count characters from the start of the block, and in the ANSI form a
        // character is one byte. The name is copied because the pointer holds only while the block
        // is locked.
        name = reinterpret_cast<const char*>(names) + names->wDeviceOffset;
        GlobalUnlock(PRINT_DLG.hDevNames);
    }
    return name;
}

void TELL_PRINT_FAILURE(const std::string& text) { CALLMESSAGEBOX(text, TTL_NO_PRINTER, MB_OK | MB_ICONEXCLAMATION); }

// The dialog leaves its blocks to the caller to free. The handles are nulled because PRINT_DLG
// outlives the call: a stale one would be freed twice or handed to the next dialog.
void FREE_DEVICE_BLOCKS() {
    if (PRINT_DLG.hDevMode) GlobalFree(PRINT_DLG.hDevMode);
    if (PRINT_DLG.hDevNames) GlobalFree(PRINT_DLG.hDevNames);
    PRINT_DLG.hDevMode = nullptr;
    PRINT_DLG.hDevNames = nullptr;
}

// The default printer's device context without a dialog (tests only).
HDC DEFAULT_PRINTER_DC() {
    if (!PRINT_DLG.hDevNames) return nullptr;
    auto* names = static_cast<DEVNAMES*>(GlobalLock(PRINT_DLG.hDevNames));
    auto* mode = PRINT_DLG.hDevMode ? static_cast<DEVMODEA*>(GlobalLock(PRINT_DLG.hDevMode)) : nullptr;
    HDC dc = nullptr;
    if (names) {
        const char* base = reinterpret_cast<const char*>(names);
        // Both names lie inside the locked block, so it is unlocked only after the context is
        // made. Without a DEVMODE the driver's own defaults apply.
        dc = CreateDCA(base + names->wDriverOffset, base + names->wDeviceOffset, nullptr, mode);
        GlobalUnlock(PRINT_DLG.hDevNames);
    }
    if (mode) GlobalUnlock(PRINT_DLG.hDevMode);
    return dc;
}

RGN_VIEW PAGE_VIEW(const PLOT_RGN& r) {
    RGN_VIEW v;
    v.BOX = RGN_BOX(r.RGN);
    v.XMIN = r.XMIN; v.XMAX = r.XMAX; v.YMIN = r.YMIN; v.YMAX = r.YMAX;
    return v;
}

void PRINT_PAGE() {
    HDC dc = PRINT_DLG.hDC;
    const int W = GetDeviceCaps(dc, HORZRES), H = GetDeviceCaps(dc, VERTRES);
    const PRINT_PAGE_LAYOUT page = PRINT_LAYOUT(W, H);
    const VIEW_WINDOW view = MAIN_RGN_WINDOW;
    OwnedRgn plot(CreateRectRgn(page.plot.left, page.plot.top, page.plot.right, page.plot.bottom));
    OwnedRgn frame(CreateRectRgn(page.frame.left, page.frame.top, page.frame.right, page.frame.bottom));
    OwnedRgn labels(CreateRectRgn(page.labels.left, page.labels.top, page.labels.right, page.labels.bottom));
    // These records only borrow the handles that plot, frame and labels own until the function
    // returns, which is why they are cleared before the end.
    PRINT_RGNS[0] = PLOT_RGN{plot.get(), view.XMIN, view.XMAX, view.YMIN, view.YMAX};
    PRINT_RGNS[1] = PLOT_RGN{frame.get(), 0.0f, 0.0f, 0.0f, 0.0f};
    PRINT_RGNS[2] = PLOT_RGN{labels.get(), 0.0f, 0.0f, 0.0f, 0.0f};

    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "Veldrimax Output";
    // Null sends the job to the printer's own port; a path sends it into that file.
    doc.lpszOutput = PRINT_OUTPUT_HOOK.empty() ? nullptr : PRINT_OUTPUT_HOOK.c_str();
    // Holds the step that failed, which also picks the way out: after START_DOC there is no
    // document to close, after a page failure the job is aborted, and only a job without failure
    // reaches EndDoc.
    PRINT_STEP failed = PRINT_STEP::NONE;
    if (StartDocA(dc, &doc) <= 0) {
        failed = PRINT_STEP::START_DOC;
    } else if (StartPage(dc) <= 0) {
        failed = PRINT_STEP::START_PAGE;
    } else {
        PRINT_GRID_LABEL(dc, PRINT_RGNS[0], labels.get(), view.YMAX, view.YMIN, view.XMAX, view.XMIN);
        PRINT_SPECRGNS(dc, PRINT_RGNS[0], frame.get());
        OwnedBrush black(CreateSolidBrush(RGB(0, 0, 0)));
        // Drawn after the curves, so the border covers the line ends that run into it.
        FrameRgn(dc, frame.get(), black.get(), 2, 2);
        if (EndPage(dc) <= 0) failed = PRINT_STEP::END_PAGE;
    }
    if (failed == PRINT_STEP::START_PAGE || failed == PRINT_STEP::END_PAGE) AbortDoc(dc);   // no half job
    else if (failed == PRINT_STEP::NONE && EndDoc(dc) <= 0) failed = PRINT_STEP::END_DOC;
    for (auto& r : PRINT_RGNS) r = PLOT_RGN{};
    if (failed != PRINT_STEP::NONE) TELL_PRINT_FAILURE(PRINT_FAILURE_TEXT(failed, PRINTER_NAME()));
}
}  // namespace

void PRINT_GRID_LABEL(HDC dc, const PLOT_RGN& rgn, HRGN label_rgn, float ymax, float ymin, float xmax, float xmin) {
    // Written as a negation so that NaN limits are refused too, not just empty or reversed ones.
    if (NUM_SPECTRA == 0 || !(xmax > xmin)) return;
    RGN_VIEW rec = PAGE_VIEW(rgn);
    // The box comes from the region but the world limits from the arguments, which are passed with
    // each maximum before its minimum.
    rec.XMIN = xmin; rec.XMAX = xmax; rec.YMIN = ymin; rec.YMAX = ymax;
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    OwnedPen tick(CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
    const PRINT_PAGE_LAYOUT page = PRINT_LAYOUT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    OwnedFont font(MAKE_PLOT_FONT(page.font_height, page.font_width, 400));
    float step = 0.0f, start = 0.0f;
    GET_DIST_STPH(rec, step, start);
    for (const GRID_LINE& line : GRID_LINE_VALUES(xmin, xmax, step, start)) {
        if (!line.labelled) continue;
        int px = 0, py = 0;
        // Only the column is used for the label; ymin merely supplies a y value for the
        // conversion.
        CONVERT_WORLD_TO_PIXELS(rec, line.value, ymin, px, py);
        GRID_LABEL(dc, label_rgn, line.value, step, px, font.get(), tick.get());
    }
}

void PRINT_SPECRGNS(HDC dc, const PLOT_RGN& page_plot, HRGN page_frame) {
    if (NUM_SPECTRA < 1 || !COLLECTION_READY()) return;
    // Lines may run to points outside the visible window; the clip cuts them at the page frame.
    SelectClipRgn(dc, page_frame);
    const RGN_VIEW page = PAGE_VIEW(page_plot);
    const RGN_VIEW main = MAIN_VIEW();
    for (const PAINT_STEP& step : SPEC_PAINT_ORDER()) {
        const int s = step.slot;
        if (!SLOT_HAS_DATA(s)) continue;
        const COLORREF colour = step.colour == 0 ? RGB(0, 0, 0) : AS_COLORREF(RAND_BRUSH_COLOUR(step.colour));
        OwnedPen pen(CreatePen(PS_SOLID, 2, colour));
        // Declared after the pen, so it is destroyed first: the old pen is back in the context
        // before this one is deleted.
        SelectGuard use(dc, pen.get());
        RGN_VIEW band;
        SHARERGN(band, s);
        const auto& X = SPECDATA.X[SLOT(s)];
        const auto& Y = SPECDATA.Y[SLOT(s)];
        const int n = SPECDATA.NUMDATA[SLOT(s)];
        std::vector<PIXEL_POINT> pts(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            int sx = 0, sy = 0, qx = 0, qy = 0;
            float wx = 0.0f, wy = 0.0f;
            bool ok = true;
            // The point goes to its screen pixel in the slot's band, back to a world value of the
            // main window, and from there to the page, so the slot's placement on screen carries
            // over. With a main box 1000 pixels wide and a page plot from 363 to 3145, screen
            // column 500 is half way and lands on 363 + 1391 = 1754. Detail is that of the screen:
            // one screen column spans about 2.8 page pixels.
            CONVERT_WORLD_TO_PIXELS(band, X[SLOT(i + 1)], Y[SLOT(i + 1)], sx, sy);
            CONVERT_PIXELS_TO_WORLD(main, wx, wy, sx, sy, ok);
            CONVERT_WORLD_TO_PIXELS(page, wx, wy, qx, qy);
            pts[SLOT(i + 1)] = PIXEL_POINT{qx, qy};
        }
        POLYLINE_SET lines;
        BUILD_PIXEL_POLYLINE(pts, lines);
        if (lines.COUNTS.empty()) continue;
        std::vector<POINT> gdi(lines.PTS.size());
        for (std::size_t i = 0; i < gdi.size(); ++i) gdi[i] = POINT{lines.PTS[i].X, lines.PTS[i].Y};
        // Each count takes that many consecutive points: 3 and 2 draw points 0 to 2 and points 3
        // to 4 as two separate lines.
        std::vector<DWORD> counts(lines.COUNTS.begin(), lines.COUNTS.end());
        PolyPolyline(dc, gdi.data(), counts.data(), static_cast<DWORD>(counts.size()));
    }
    SelectClipRgn(dc, nullptr);
}

void PRINTOUTMAINSCREEN(int mode) {
    if (mode == 1) {
        PRINT_DLG.lStructSize = sizeof(PRINTDLGA);
        PRINT_DLG.hwndOwner = WINDOW_HANDLES.HWND_MAIN;
        if (!SETUP_CHOSEN) {   // the default printer, in landscape
            // Freed before the struct is cleared, since the handles are kept nowhere else.
            // PD_RETURNDEFAULT also requires both handles to be null on entry.
            FREE_DEVICE_BLOCKS();
            PRINT_DLG = PRINTDLGA{};
            PRINT_DLG.lStructSize = sizeof(PRINTDLGA);
            PRINT_DLG.hwndOwner = WINDOW_HANDLES.HWND_MAIN;
            PRINT_DLG.Flags = PD_RETURNDEFAULT;
            if (!PRINT_DIALOG(PRINT_DLG)) {   // no default printer: there is none to print on
                const DWORD error = PRINT_DIALOG_ERROR();
                // This call shows no dialog, so error 0 cannot mean Cancel here and counts as
                // having no printer.
                if (error == 0 || error == PDERR_NODEFAULTPRN || error == PDERR_NODEVICES)
                    CALLMESSAGEBOX(TXT_NO_PRINTER, TTL_NO_PRINTER);
                else
                    TELL_PRINT_FAILURE(PRINT_DIALOG_FAILURE_TEXT(false, error));
                return;
            }
            if (PRINT_DLG.hDevMode) {
                if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(PRINT_DLG.hDevMode))) {
                    dm->dmOrientation = DMORIENT_LANDSCAPE;
                    // The driver heeds dmOrientation only when this bit is set.
                    dm->dmFields |= DM_ORIENTATION;
                    GlobalUnlock(PRINT_DLG.hDevMode);
                }
            }
        }
        // Cleared so that the test below sees only a context made by this call.
        PRINT_DLG.hDC = nullptr;
        if (PRINT_OUTPUT_HOOK.empty()) {
            // Replaces PD_RETURNDEFAULT, which would suppress the dialog. A printer picked in it
            // serves later prints only if SETUP_CHOSEN is set; otherwise the next print starts
            // from the default printer again.
            PRINT_DLG.Flags = PD_RETURNDC;
            if (!PRINT_DIALOG(PRINT_DLG)) {   // Cancel, or a failure that is told
                if (const DWORD error = PRINT_DIALOG_ERROR(); error != 0)
                    TELL_PRINT_FAILURE(PRINT_DIALOG_FAILURE_TEXT(false, error));
                return;
            }
        } else {
            PRINT_DLG.hDC = DEFAULT_PRINTER_DC();
        }
        if (!PRINT_DLG.hDC) {
            TELL_PRINT_FAILURE(PRINT_FAILURE_TEXT(PRINT_STEP::OPEN, PRINTER_NAME()));
            return;
        }
        PRINT_PAGE();
        DeleteDC(PRINT_DLG.hDC);
        PRINT_DLG.hDC = nullptr;
    } else if (mode == 2) {
        PRINT_DLG.lStructSize = sizeof(PRINTDLGA);
        PRINT_DLG.hwndOwner = WINDOW_HANDLES.HWND_MAIN;
        PRINT_DLG.Flags = PD_PRINTSETUP | PD_RETURNDC;
        PRINT_DLG.hDC = nullptr;
        // The printer and settings chosen here are the next print's; Cancel keeps the old.
        if (PRINT_DIALOG(PRINT_DLG)) SETUP_CHOSEN = true;
        else if (const DWORD error = PRINT_DIALOG_ERROR(); error != 0)
            TELL_PRINT_FAILURE(PRINT_DIALOG_FAILURE_TEXT(true, error));
        // Setup draws nothing, so the context is released at once; the choice itself lives in the
        // device blocks.
        if (PRINT_DLG.hDC) {
            DeleteDC(PRINT_DLG.hDC);
            PRINT_DLG.hDC = nullptr;
        }
    }
}

void FORGET_PRINT_SETUP() {
    FREE_DEVICE_BLOCKS();
    PRINT_DLG = PRINTDLGA{};
    SETUP_CHOSEN = false;
}
