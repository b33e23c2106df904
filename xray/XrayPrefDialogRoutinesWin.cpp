/*
 * Moves the X-ray options between the page's controls and the global records PREFERENCES and
 * SPECDATA. A "Set" button reaches xrayprefproc, which has the controls read into the options.
 * Where wavelengths, doublet or peak shape were set, the pattern positions may be recomputed, and
 * SET_UP_XRAY_PREF_BOX writes the options back to the page. That routine picks the energy or the
 * two-theta layout from the primary spectrum's data type, so the same two edit fields serve for
 * wavelengths or for Ed and the detector angle. Number parsing and range checks happen in the
 * routines called with the field texts.
 */
#include "xray/XrayPrefDialogRoutinesWin.h"

#include <commctrl.h>

#include <string>

#include "resources/resource.h"
#include "shell/WindowsFunctionsWin.h"
#include "xray/XrayPrefDialogRoutines.h"

namespace {
// Slider positions are hundredths of the tolerance: -85 stands for -0.85 and 60 for 0.6.
constexpr int TOL_SLIDER_MIN = -85, TOL_SLIDER_MAX = 60;
// The limit follows from Ed = 12.39842 / (2 sin(angle / 2)): the sine is at most 1, so Ed cannot
// fall below 12.39842 / 2 = 6.19921.
constexpr const char* TXT_NO_ANGLE_FOR_ED =
    "This Ed gives no detector angle (Ed must be above 6.19921). The angle was not changed.";
constexpr const char* TXT_ANGLE_OUT_OF_RANGE =
    "The detector angle must lie between 0 and 180 degrees. The angle was not changed.";
constexpr const char* TTL_NO_ANGLE_FOR_ED = "Detector Angle";

// The helpers below rest on this test: without a live page a write does nothing, a button reads as
// unchecked and a field as empty text.
bool PAGE_OK(HWND page) { return page != nullptr && IsWindow(page); }

bool CHECKED(HWND page, int id) { return PAGE_OK(page) && IsDlgButtonChecked(page, id) == BST_CHECKED; }
void CHECK(HWND page, int id, bool on) {
    if (PAGE_OK(page)) CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
}
void SHOW(HWND page, int id, bool on) {
    if (PAGE_OK(page)) ShowWindow(GetDlgItem(page, id), on ? SW_SHOW : SW_HIDE);
}
void ENABLE(HWND page, int id, bool on) {
    if (PAGE_OK(page)) EnableWindow(GetDlgItem(page, id), on);
}
void SET_FIELD(HWND page, int id, float value, int max_decimals) {
    if (PAGE_OK(page)) SET_WINDOW_TEXT(GetDlgItem(page, id), XRAY_FIELD_TEXT(value, max_decimals));
}
std::string FIELD(HWND page, int id) { return PAGE_OK(page) ? GET_WINDOW_TEXT(GetDlgItem(page, id)) : std::string(); }

bool SPECTRA_EXIST() { return NUM_SPECTRA >= 1 && !SPECDATA.DTYPE.empty(); }
// PRIMARY_SPEC counts from 1 and SLOT turns it into an index. A primary number outside the array
// counts as other data, so the two-theta layout is used.
bool ENERGY_DATA() {
    return PRIMARY_SPEC >= 1 && SLOT(PRIMARY_SPEC) < SPECDATA.DTYPE.size() &&
           SPECDATA.DTYPE[SLOT(PRIMARY_SPEC)] == DTYPE_XRAY_ENERGY;
}

// CheckDlgButton does not clear the other buttons of a group, so all three are written. An unknown
// shape leaves them as they are.
void SHOW_PEAK_SHAPE(HWND page) {
    const int shape = PREFERENCES.PEAK_SHAPE;
    if (shape != PEAK_SHAPE_GAUSS && shape != PEAK_SHAPE_LORENTZ && shape != PEAK_SHAPE_PSEUDO_VOIGT) return;
    CHECK(page, IDC_XPREF_GAUSS, shape == PEAK_SHAPE_GAUSS);
    CHECK(page, IDC_XPREF_LORENTZ, shape == PEAK_SHAPE_LORENTZ);
    CHECK(page, IDC_XPREF_PSEUDO_VOIGT, shape == PEAK_SHAPE_PSEUDO_VOIGT);
}

void INVALIDATE_MAIN_FRAME() {
    if (IsWindow(WINDOW_HANDLES.HWND_MAIN)) InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);
}

// The buttons must be read first: the set-up at the end rewrites them from PREFERENCES and would
// undo the user's choice. It also enables or disables the second wavelength field to match the new
// doublet mode.
void ON_PEAK_OPTIONS_SET(HWND page) {
    ADJUST_PEAK_OPTIONS(page);
    if (DIFF_FILE_ARRAYS.MADE && CURRENT_DIFF >= 1 && CURRENT_DIFF <= NUM_DIFF_FILES) {
        RECOMPUTE_PATTERN_POSITIONS(CURRENT_DIFF);   // the second positions follow the doublet
        INVALIDATE_MAIN_FRAME();
    }
    SET_UP_XRAY_PREF_BOX(page);
}
}  // namespace

INT_PTR CALLBACK xrayprefproc(HWND page, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SET_UP_XRAY_PREF_BOX(page);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wparam), code = HIWORD(wparam);
    switch (id) {
    case IDC_XPREF_SET_WAVE: DEAL_WITH_XRAYSETWAVE(page); return TRUE;
    case IDC_XPREF_SET_PEAK: ON_PEAK_OPTIONS_SET(page); return TRUE;
    case IDC_XPREF_SET_HKL: SET_REFINE_PEAK_OPTIONS(page); return TRUE;
    default: break;
    }
    if (code != EN_SETFOCUS) return FALSE;
    if (id == IDC_XPREF_WAVE1) {   // a typed wavelength follows: the next Set takes it
        // GET_INPUT_XRAY_WAVELENGTHS looks at these buttons before the text, so a checked one
        // would hide the typed value. WAVE_CHOICE itself stays until "Set".
        CHECK(page, IDC_XPREF_CU, false);
        CHECK(page, IDC_XPREF_MO, false);
    }
    return TRUE;
}

void SET_UP_XRAY_PREF_BOX(HWND page) {
    if (!SPECTRA_EXIST()) return;
    if (ENERGY_DATA()) {
        PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
        SET_UP_WAVEENERGYGR_FOR_ENERGY(page);
        SET_UP_PEAKPREF_FOR_ENERGY(page);
    } else {
        // The null page keeps a fallback to the copper pair from touching controls here; the calls
        // below show the result. The nested set-up ends at once because the fallback leaves the
        // choice at Cu, for which nothing is read again.
        GET_INPUT_XRAY_WAVELENGTHS(2, nullptr);
        SET_UP_WAVEENERGYGR_FOR_TT(page);
        SET_UP_PEAKPREF_FOR_TT(page);
    }
    SET_UP_XRAY_PEAK_TOL(page);
    SET_FIELD(page, IDC_XPREF_HKL_TOL, HKL_TOL, 1);
}

void SET_UP_WAVEENERGYGR_FOR_TT(HWND page) {
    GET_INPUT_XRAY_WAVELENGTHS(2, nullptr);
    SHOW(page, IDC_XPREF_CU, true);
    SHOW(page, IDC_XPREF_MO, true);
    SHOW(page, IDC_XPREF_ED, false);
    SHOW(page, IDC_XPREF_2T, false);
    switch (PREFERENCES.WAVE_CHOICE) {
    case WAVE_CHOICE_CU:
    case WAVE_CHOICE_MO:
        CHECK(page, IDC_XPREF_CU, PREFERENCES.WAVE_CHOICE == WAVE_CHOICE_CU);
        CHECK(page, IDC_XPREF_MO, PREFERENCES.WAVE_CHOICE == WAVE_CHOICE_MO);
        // Must precede the field writes below, which show the wavelengths loaded here.
        LOAD_CHOSEN_WAVELENGTHS();
        break;
    case WAVE_CHOICE_TYPED:
        CHECK(page, IDC_XPREF_CU, false);
        CHECK(page, IDC_XPREF_MO, false);
        break;
    default: break;
    }
    // Another doublet mode leaves both fields alone, and singlet leaves the second one's old text
    // standing.
    if (PREFERENCES.DOUBLET_MODE == DOUBLET_SINGLET || PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA)
        SET_FIELD(page, IDC_XPREF_WAVE1, PREFERENCES.WAVELENGTH1, -1);
    if (PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA) SET_FIELD(page, IDC_XPREF_WAVE2, PREFERENCES.WAVELENGTH2, -1);
}

void SET_UP_PEAKPREF_FOR_TT(HWND page) {
    // Undoes the disabling done by SET_UP_PEAKPREF_FOR_ENERGY when the data type changes.
    ENABLE(page, IDC_XPREF_DOUBLET, true);
    if (PREFERENCES.DOUBLET_MODE == DOUBLET_SINGLET || PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA) {
        const bool doublet = PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA;
        CHECK(page, IDC_XPREF_SINGLET, !doublet);
        CHECK(page, IDC_XPREF_DOUBLET, doublet);
        ENABLE(page, IDC_XPREF_WAVE2, doublet);
    }
    SHOW_PEAK_SHAPE(page);
}

void SET_UP_WAVEENERGYGR_FOR_ENERGY(HWND page) {
    SHOW(page, IDC_XPREF_CU, false);
    SHOW(page, IDC_XPREF_MO, false);
    SHOW(page, IDC_XPREF_ED, true);
    SHOW(page, IDC_XPREF_2T, true);
    CHECK(page, IDC_XPREF_2T, true);
    // This field holds the detector angle here. The two-theta layout disables it for a singlet, so
    // it has to be enabled again.
    ENABLE(page, IDC_XPREF_WAVE2, true);
    if (PRIMARY_SPEC >= 1 && SLOT(PRIMARY_SPEC) < SPECDATA.WAVE_INFO.size() &&
        SPECDATA.WAVE_INFO[SLOT(PRIMARY_SPEC)] > 0.0f)
        SET_FIELD(page, IDC_XPREF_WAVE2, SPECDATA.WAVE_INFO[SLOT(PRIMARY_SPEC)], -1);
    // With "Ed" unchecked the next "Set" takes the angle field, not the first one.
    CHECK(page, IDC_XPREF_ED, false);
}

void SET_UP_PEAKPREF_FOR_ENERGY(HWND page) {
    CHECK(page, IDC_XPREF_SINGLET, true);
    CHECK(page, IDC_XPREF_DOUBLET, false);
    ENABLE(page, IDC_XPREF_DOUBLET, false);
    SHOW_PEAK_SHAPE(page);
}

void SET_UP_XRAY_PEAK_TOL(HWND page) {
    if (!PAGE_OK(page)) return;
    HWND slider = GetDlgItem(page, IDC_XPREF_TOL_SLIDER);
    // The range goes first because the trackbar limits a position to its current range: under the
    // default 0 to 100, a position of -85 would end at 0. A tolerance of 1.5 gives position 100
    // and shows at 60.
    SendMessageA(slider, TBM_SETRANGEMIN, TRUE, TOL_SLIDER_MIN);
    SendMessageA(slider, TBM_SETRANGEMAX, TRUE, TOL_SLIDER_MAX);
    SendMessageA(slider, TBM_SETPOS, TRUE, XRAY_TOL_POSITION(PEAK_SEARCH_TOL));
}

void DEAL_WITH_XRAYSETWAVE(HWND page) {
    if (!SPECTRA_EXIST()) return;
    if (ENERGY_DATA()) {
        DEAL_WITH_SET_ED_TT(page);
        return;
    }
    GET_INPUT_XRAY_WAVELENGTHS(1, page);
    RECOMPUTE_PATTERN_POSITIONS();
    INVALIDATE_MAIN_FRAME();   // the hkl lines move; the peaks' d-spacings and hkl stay
}

void GET_INPUT_XRAY_WAVELENGTHS(int mode, HWND page) {
    if (mode == 2) {
        if (REREAD_TYPED_WAVELENGTHS()) SET_UP_XRAY_PREF_BOX(page);
        return;
    }
    if (mode != 1) return;
    if (CHECKED(page, IDC_XPREF_CU) || CHECKED(page, IDC_XPREF_MO)) {
        // Cu wins if both are checked. The choice has to be stored before the set-up, which loads
        // the wavelengths that belong to it.
        PREFERENCES.WAVE_CHOICE = CHECKED(page, IDC_XPREF_CU) ? WAVE_CHOICE_CU : WAVE_CHOICE_MO;
        SET_UP_XRAY_PREF_BOX(page);
        return;
    }
    if (TAKE_TYPED_WAVELENGTHS(FIELD(page, IDC_XPREF_WAVE1), FIELD(page, IDC_XPREF_WAVE2)))
        SET_UP_XRAY_PREF_BOX(page);   // shows the copper pair that replaced the typed values
    PREFERENCES.WAVE_CHOICE = WAVE_CHOICE_TYPED;
}

void DEAL_WITH_SET_ED_TT(HWND page) {
    // With "Ed" checked the first text counts, otherwise the second. A stored or unchanged angle
    // passes without a message.
    switch (SET_DETECTOR_ANGLE(CHECKED(page, IDC_XPREF_ED), FIELD(page, IDC_XPREF_WAVE1), FIELD(page, IDC_XPREF_WAVE2))) {
    case DETECTOR_ANGLE_SET::NO_ANGLE_FOR_ED:
        CALLMESSAGEBOX(TXT_NO_ANGLE_FOR_ED, TTL_NO_ANGLE_FOR_ED, MB_OK | MB_ICONEXCLAMATION);
        break;
    case DETECTOR_ANGLE_SET::ANGLE_OUT_OF_RANGE:
        CALLMESSAGEBOX(TXT_ANGLE_OUT_OF_RANGE, TTL_NO_ANGLE_FOR_ED, MB_OK | MB_ICONEXCLAMATION);
        break;
    default: break;
    }
}

// An option changes only where a button of its group is checked, so without a page both keep their
// values.
void ADJUST_PEAK_OPTIONS(HWND page) {
    if (CHECKED(page, IDC_XPREF_SINGLET)) PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    if (CHECKED(page, IDC_XPREF_DOUBLET)) PREFERENCES.DOUBLET_MODE = DOUBLET_KALPHA;
    if (CHECKED(page, IDC_XPREF_GAUSS)) PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_GAUSS;
    if (CHECKED(page, IDC_XPREF_LORENTZ)) PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_LORENTZ;
    if (CHECKED(page, IDC_XPREF_PSEUDO_VOIGT)) PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_PSEUDO_VOIGT;
}

// Without a page the text is empty, which sets the tolerance to 1.0.
void SET_REFINE_PEAK_OPTIONS(HWND page) { SET_HKL_TOLERANCE(FIELD(page, IDC_XPREF_HKL_TOL)); }

int XRAY_PEAK_TOL_POSITION(HWND page) {
    // This value is not held to the slider's range: a tolerance of 1.5 gives 100 here.
    if (!PAGE_OK(page)) return XRAY_TOL_POSITION(PEAK_SEARCH_TOL);
    return static_cast<int>(SendMessageA(GetDlgItem(page, IDC_XPREF_TOL_SLIDER), TBM_GETPOS, 0, 0));
}
