#include "xray/XrayPrefDialogRoutines.h"

#include <algorithm>
#include <cmath>

#include "shell/PreferencesDialog.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"

namespace {
constexpr float HC_KEV_ANGSTROM = 12.39842f;
constexpr float DEGREES_PER_RADIAN = 57.29578f;
constexpr std::size_t WAVE_TEXT_CHARS = 249;

void COPPER_FALLBACK(bool both_texts) {
    WAVE_BUFF1 = TRIM(FREE_FORM_TEXT(CU_KALPHA1));
    if (both_texts) WAVE_BUFF2 = TRIM(FREE_FORM_TEXT(CU_KALPHA2));
    PREFERENCES.WAVE_CHOICE = WAVE_CHOICE_CU;
    LOAD_CHOSEN_WAVELENGTHS();
}

// An X-ray wavelength a diffractometer uses, the range the preferences file is held to.
bool USABLE_WAVELENGTH(float w) { return w >= MIN_XRAY_WAVELENGTH && w <= MAX_XRAY_WAVELENGTH; }

// Reads the wavelengths from the buffers; true when they are usable (read, in range).
bool READ_BUFFERED_WAVELENGTHS() {
    float w1 = 0.0f, w2 = 0.0f;
    const bool read1 = READ_TYPED_REAL(WAVE_BUFF1, WAVE_TEXT_CHARS, w1);
    if (read1) PREFERENCES.WAVELENGTH1 = w1;
    if (PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA) {
        const bool read2 = read1 && READ_TYPED_REAL(WAVE_BUFF2, WAVE_TEXT_CHARS, w2);
        if (read2) PREFERENCES.WAVELENGTH2 = w2;
        return read1 && read2 && USABLE_WAVELENGTH(w1) && USABLE_WAVELENGTH(w2);
    }
    return read1 && USABLE_WAVELENGTH(w1);
}
}  // namespace

bool READ_TYPED_REAL(std::string_view text, std::size_t max_chars, float& value) {
    const auto parts = SPLIT_FREE_FORM(text.substr(0, std::min(text.size(), max_chars)));
    if (parts.empty()) return false;
    const auto v = PARSE_REAL(parts.front());
    if (!v) return false;
    value = *v;
    return true;
}

std::string XRAY_FIELD_TEXT(float value, int max_decimals) { return TRIM(FLOAT_TEXT(value, max_decimals)); }

void LOAD_CHOSEN_WAVELENGTHS() {
    if (PREFERENCES.WAVE_CHOICE == WAVE_CHOICE_CU) {
        PREFERENCES.WAVELENGTH1 = CU_KALPHA1;
        PREFERENCES.WAVELENGTH2 = CU_KALPHA2;
    } else if (PREFERENCES.WAVE_CHOICE == WAVE_CHOICE_MO) {
        PREFERENCES.WAVELENGTH1 = MO_KALPHA1;
        PREFERENCES.WAVELENGTH2 = MO_KALPHA2;
    }
}

bool TAKE_TYPED_WAVELENGTHS(std::string_view text1, std::string_view text2) {
    WAVE_BUFF1 = TRIM(text1.substr(0, std::min(text1.size(), WAVE_TEXT_CHARS)));
    float w1 = 0.0f;
    const bool read1 = READ_TYPED_REAL(WAVE_BUFF1, WAVE_TEXT_CHARS, w1);
    if (read1 && PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA)
        WAVE_BUFF2 = TRIM(text2.substr(0, std::min(text2.size(), WAVE_TEXT_CHARS)));
    if (READ_BUFFERED_WAVELENGTHS()) return false;
    COPPER_FALLBACK(PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA);
    return true;
}

bool REREAD_TYPED_WAVELENGTHS() {
    if (PREFERENCES.WAVE_CHOICE != WAVE_CHOICE_TYPED) return false;
    // The typed texts are not saved: a run that starts with typed wavelengths from the
    // preferences takes them as its texts rather than replacing them with the copper pair.
    if (WAVE_BUFF1.empty() && WAVE_BUFF2.empty() && PREFERENCES.WAVELENGTH1 != 0.0f) {
        WAVE_BUFF1 = TRIM(FREE_FORM_TEXT(PREFERENCES.WAVELENGTH1));
        if (PREFERENCES.WAVELENGTH2 != 0.0f) WAVE_BUFF2 = TRIM(FREE_FORM_TEXT(PREFERENCES.WAVELENGTH2));
    }
    if (READ_BUFFERED_WAVELENGTHS()) return false;
    COPPER_FALLBACK(PREFERENCES.DOUBLET_MODE == DOUBLET_KALPHA);
    return true;
}

bool CALCULATE_TT_FROM_ED(float ed, float& angle) {
    const float s = HC_KEV_ANGSTROM / (2.0f * ed);
    const float a = 2.0f * std::asin(s) * DEGREES_PER_RADIAN;
    if (std::isnan(a)) return false;
    angle = a;
    return true;
}

DETECTOR_ANGLE_SET SET_DETECTOR_ANGLE(bool ed_selected, std::string_view ed_text, std::string_view angle_text) {
    using enum DETECTOR_ANGLE_SET;
    if (PRIMARY_SPEC < 1 || SLOT(PRIMARY_SPEC) >= SPECDATA.WAVE_INFO.size()) return UNCHANGED;
    float& info = SPECDATA.WAVE_INFO[SLOT(PRIMARY_SPEC)];
    float angle = 0.0f;
    // Only an angle strictly between 0 and 180 degrees gives d-spacings: anything else
    // would leave the peaks with the old angle's and new ones with none. The old angle stays.
    const auto in_range = [](float a) { return a > 0.0f && a < 180.0f; };
    if (ed_selected) {
        float ed = 0.0f;
        if (!READ_TYPED_REAL(ed_text, 99, ed) || ed == 0.0f) return UNCHANGED;
        if (!CALCULATE_TT_FROM_ED(ed, angle) || !in_range(angle)) return NO_ANGLE_FOR_ED;
    } else {
        if (!READ_TYPED_REAL(angle_text, 99, angle) || angle == 0.0f || angle == info) return UNCHANGED;
        if (!in_range(angle)) return ANGLE_OUT_OF_RANGE;
    }
    info = angle;
    const auto& s = X_RAY_PEAK_STORE;
    if (s.MADE && s.NUM_PEAKS > 0) {
        for (int i = 1; i <= s.NUM_PEAKS; ++i) GET_D_SPACE(i);
        if (XRAY_PAGE.UPDATE_PEAK_LIST) XRAY_PAGE.UPDATE_PEAK_LIST();
    }
    return STORED;
}

void RECOMPUTE_PATTERN_POSITIONS(int f) {
    const auto& s = X_RAY_PEAK_STORE;
    if (!DIFF_FILE_ARRAYS.MADE || !s.MADE) return;
    const int first = f > 0 ? f : 1, last = f > 0 ? f : NUM_DIFF_FILES;
    for (int k = first; k <= last; ++k) {
        if (k < 1 || k > NUM_DIFF_FILES || k > s.NUM_PEAK_FILES) continue;
        bool ok = false;   // a cell without an inverse metric leaves the pattern as it was
        CALUATE_D_AND_TT(k, s.CELL_PARMS[SLOT(k)][0], s.MACH_ERR[SLOT(k)], ok);
    }
}

void SET_HKL_TOLERANCE(std::string_view text) {
    float tol = 0.0f;
    HKL_TOL = READ_TYPED_REAL(text, 49, tol) ? tol : 1.0f;
    if (!X_RAY_PEAK_STORE.MADE || CURRENT_DIFF < 1 || CURRENT_DIFF > NUM_DIFF_FILES) return;
    REASSIGN_CURRENT_HKL();   // the held peaks keep their hkl; then re-sort and refill
}

int XRAY_TOL_POSITION(float tol) {
    const float p = 100.0f * tol;
    if (std::isnan(p)) return 0;
    return static_cast<int>(std::lround(std::clamp(p, -100.0f, 100.0f)));
}
