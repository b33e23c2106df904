// Control identifiers of the X-Ray page (dialog 101) and the X-ray preferences page (dialog 103).
#pragma once

// X-Ray page (101)
#define IDC_XP_TAB              1034
#define IDC_XP_PEAK_LIST        1045
#define IDC_XP_SAVE_PROJECT     1083

// X-ray preferences page (103)
#define IDC_XPREF_SET_WAVE      1008    // wavelength group's "Set"
#define IDC_XPREF_SET_PEAK      1010    // peak options' "Set"
#define IDC_XPREF_SET_HKL       1011    // hkl tolerance's "Set"
#define IDC_XPREF_HKL_TOL       1049
#define IDC_XPREF_TOL_SLIDER    1063    // "Auto Peak Search Tolerance:"
#define IDC_XPREF_CU            1065
#define IDC_XPREF_MO            1067
#define IDC_XPREF_WAVE1         1071    // K-alpha-1 wavelength, or Ed for energy data
#define IDC_XPREF_SINGLET       1073
#define IDC_XPREF_WAVE_GROUP    1074
#define IDC_XPREF_DOUBLET       1075
#define IDC_XPREF_ED            1076
#define IDC_XPREF_WAVE2         1077    // K-alpha-2 wavelength, or the detector angle
#define IDC_XPREF_2T            1078
#define IDC_XPREF_GAUSS         1081
#define IDC_XPREF_LORENTZ       1085
#define IDC_XPREF_PSEUDO_VOIGT  1087
