/*
 * Runs the modeless Scale dialog: scale_dlg_proc looks up the spectrum's present slot for each
 * action and hands it to a handler together with the shared slider range. The handlers keep the
 * stored factor, the slider with its two step buttons, and the plot in agreement. The spectrum is
 * remembered by serial, because its slot can change while the dialog is open, and a timer closes
 * the dialog once no slot is found.
 */
#include "spectra/SpecDataScaleDialogWin.h"

#include <commctrl.h>

#include "resources/resource.h"
#include "shell/TextFiles.h"
#include "spectra/SpecDataManager.h"
#include "spectra/SpecDataScaleDialog.h"

namespace {
constexpr UINT_PTR FOLLOW_TIMER = 1;
unsigned SCALE_DLG_SERIAL = 0;   // the spectrum the dialog was opened on, wherever it moves

bool SLOT_OK(int slot) { return SPECDATA_MADE() && slot >= 1 && slot <= NUM_SPECTRA; }

void REPAINT_PLOT() { InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE); }

int SLIDER_POS(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageA(dialog, IDC_SCALE_SLIDER, TBM_GETPOS, 0, 0));
}

void ENABLE_STEPS(HWND dialog, bool down, bool up) {
    EnableWindow(GetDlgItem(dialog, IDC_SCALE_DOWN), down);
    EnableWindow(GetDlgItem(dialog, IDC_SCALE_UP), up);
}

// Does no check of its own: callers must have passed SLOT_OK first.
void SET_FACTOR(int slot, float factor) { SPECDATA.SCALE_FACT[SLOT(slot)] = factor; }
}  // namespace

int SCALE_DLG_SPEC() { return MODE_FLAGS.SCALE_DLG_OPEN ? SLOT_OF_SERIAL(SCALE_DLG_SERIAL) : 0; }

// Brings the whole dialog in line with the stored factor without changing that factor. The range
// can grow here, and the caller's min and max keep the new ends.
void SET_UP_SCALE_DLG(HWND dialog, int slot, int& min, int& max) {
    if (!SLOT_OK(slot)) return;
    SetWindowTextA(dialog, ("Scale: " + TRIM_RIGHT(SPECDATA.NAME[SLOT(slot)])).c_str());
    const int p = SCALE_POSITION(SPECDATA.SCALE_FACT[SLOT(slot)]);
    WIDEN_SCALE_RANGE(p, min, max);
    SendDlgItemMessageA(dialog, IDC_SCALE_SLIDER, TBM_SETRANGEMIN, FALSE, min);
    SendDlgItemMessageA(dialog, IDC_SCALE_SLIDER, TBM_SETRANGEMAX, FALSE, max);
    // The slider places its thumb anew only when its position changes: a new range with
    // the position as it was (0, the first time, for scale 1) would leave the thumb drawn
    // where the old range put it, and a later step would leave that one behind.
    SendDlgItemMessageA(dialog, IDC_SCALE_SLIDER, TBM_SETPOS, FALSE, p == max ? min : max);
    // Only this last message asks for a redraw, so the detour to the far end is not painted.
    SendDlgItemMessageA(dialog, IDC_SCALE_SLIDER, TBM_SETPOS, TRUE, p);
    // Both directions are open because the widening has just left at least 30 steps on each side.
    ENABLE_STEPS(dialog, true, true);
}

// The slider has already moved its own thumb, so the position is only read here and turned into
// the factor.
void DEAL_WITH_SCALE_SLIDE(HWND dialog, int slot, int& min, int& max) {
    if (!SLOT_OK(slot)) return;
    const int p = SLIDER_POS(dialog);
    SET_FACTOR(slot, SCALE_FACTOR_AT(p));
    ENABLE_STEPS(dialog, p != min, p != max);
    REPAINT_PLOT();
}

// One step down (1) or up (2). The new factor comes from the new position, not from the old
// factor: 1000 sits at position 173, and a step up gives e^(174/25), about 1053.6. The range does
// not widen here, so stepping stops at its ends.
void ON_SCALE_MOVE(int direction, HWND dialog, int slot, int& min, int& max) {
    if (!SLOT_OK(slot) || (direction != 1 && direction != 2)) return;
    const int p = SLIDER_POS(dialog);
    if ((direction == 1 && p <= min) || (direction == 2 && p >= max)) return;
    const int q = direction == 1 ? std::max(p - 1, min) : std::min(p + 1, max);
    SendDlgItemMessageA(dialog, IDC_SCALE_SLIDER, TBM_SETPOS, TRUE, q);
    ENABLE_STEPS(dialog, q != min, q != max);
    SET_FACTOR(slot, SCALE_FACTOR_AT(q));
    REPAINT_PLOT();
}

void ON_SCALETRUE(HWND dialog, int slot, int& min, int& max) {
    if (!SLOT_OK(slot)) return;
    SET_FACTOR(slot, 1.0f);
    // Runs after the factor is stored, because it reads the factor back to place the thumb at 0.
    SET_UP_SCALE_DLG(dialog, slot, min, max);
    REPAINT_PLOT();
}

// Slot 1 is the reference. A flat spectrum (or a flat slot 1) has no finite factor: its
// factor is left as it was.
void ON_SCALENORM(HWND dialog, int slot, int& min, int& max) {
    if (!SLOT_OK(slot)) return;
    const auto& S = SPECDATA;
    const auto& ref = S.Y_EXTREMES[0];
    const auto& own = S.Y_EXTREMES[SLOT(slot)];
    float factor = 0.0f;
    // Slot 1's current factor goes into the result, so the match is to its height as displayed
    // now. When no factor is found the dialog is still set up again from the old one.
    if (slot != 1 && NORMALIZED_SCALE(S.SCALE_FACT[0], ref[0], ref[1], own[0], own[1], factor)) SET_FACTOR(slot, factor);
    SET_UP_SCALE_DLG(dialog, slot, min, max);
    REPAINT_PLOT();
}

INT_PTR CALLBACK scale_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: {
        const int slot = MAIN_VIEW_STATE.SPEC_UNDER_MOUSE;
        // SLOT_OK comes first so that SLOT and the array are used only with a slot in range.
        SCALE_DLG_SERIAL = SLOT_OK(slot) && SLOT(slot) < SPECDATA.SERIAL.size() ? SPECDATA.SERIAL[SLOT(slot)] : 0;
        MODE_FLAGS.SCALE_DLG_OPEN = true;
        SET_UP_SCALE_DLG(dialog, slot, SCALE_SLIDER_MIN, SCALE_SLIDER_MAX);
        SetTimer(dialog, FOLLOW_TIMER, SPECTRUM_FOLLOW_MS, nullptr);
        // Returning 0 here tells the system not to set the default keyboard focus.
        return 0;
    }
    case WM_TIMER:
        if (wparam == FOLLOW_TIMER && SCALE_DLG_SPEC() == 0) DestroyWindow(dialog);
        return 0;
    case WM_COMMAND: {
        if (wparam == IDCANCEL) {
            DestroyWindow(dialog);
            return 0;
        }
        // Looked up anew for each command, since the spectrum may have moved to another slot since
        // the last one.
        const int slot = SCALE_DLG_SPEC();
        if (slot == 0) {   // its spectrum was deleted or the collection replaced
            DestroyWindow(dialog);
            return 0;
        }
        // The whole word: button clicks only (notification code 0).
        switch (wparam) {
        case IDC_SCALE_DOWN: ON_SCALE_MOVE(1, dialog, slot, SCALE_SLIDER_MIN, SCALE_SLIDER_MAX); break;
        case IDC_SCALE_UP: ON_SCALE_MOVE(2, dialog, slot, SCALE_SLIDER_MIN, SCALE_SLIDER_MAX); break;
        case IDC_SCALE_TRUE: ON_SCALETRUE(dialog, slot, SCALE_SLIDER_MIN, SCALE_SLIDER_MAX); break;
        case IDC_SCALE_NORMALIZE: ON_SCALENORM(dialog, slot, SCALE_SLIDER_MIN, SCALE_SLIDER_MAX); break;
        default: break;
        }
        return 0;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        // Sent when the mouse lets go of the slider, so a drag changes the factor and repaints the
        // plot once, at its end.
        if (header->idFrom == IDC_SCALE_SLIDER && header->code == static_cast<UINT>(NM_RELEASEDCAPTURE)) {
            const int slot = SCALE_DLG_SPEC();
            if (slot == 0) DestroyWindow(dialog);
            else DEAL_WITH_SCALE_SLIDE(dialog, slot, SCALE_SLIDER_MIN, SCALE_SLIDER_MAX);
        }
        return 0;
    }
    // Every way of closing ends here, so the timer and the open state are cleared in one place.
    // The slider range is left alone and carries over to the next opening.
    case WM_DESTROY:
        KillTimer(dialog, FOLLOW_TIMER);
        MODE_FLAGS.SCALE_DLG_OPEN = false;
        SCALE_DLG_SERIAL = 0;
        return 0;
    default: return 0;
    }
}
