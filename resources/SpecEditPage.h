// Control identifiers of the SpecEdit page (dialog 114).
#pragma once

#define IDC_SE_AUTO_CRE         1050    // "Auto Remove CRE"
#define IDC_SE_MANUAL_CRE       1051    // "Manual Remove CRE"
#define IDC_SE_NOISE_LEVEL      1053    // up-down "Noise Level:"
#define IDC_SE_SLOPE_ADJUST     1054    // up-down "Slope Adjust:"
#define IDC_SE_APPLY            1035
#define IDC_SE_CLEAR            1036
