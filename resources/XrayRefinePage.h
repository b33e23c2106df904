// Control identifiers of the refinement page (dialog 102).
#pragma once

#define IDC_XRR_REFINE              1006   // "Refine"
#define IDC_XRR_RETUNE              1011   // "Retune Cell"
#define IDC_XRR_NEXT_PATTERN        1030   // ">" next shown pattern
#define IDC_XRR_PREV_PATTERN        1032   // "<" previous shown pattern
#define IDC_XRR_EARLIER_RESULT      1035   // "<" earlier refinement result
#define IDC_XRR_LATER_RESULT        1036   // ">" later refinement result
#define IDC_XRR_OUTPUT_FILE         1039
#define IDC_XRR_INPUT_FILE          1040
#define IDC_XRR_LABEL_A             1049
#define IDC_XRR_LABEL_B             1051
#define IDC_XRR_LABEL_C             1053
#define IDC_XRR_LABEL_ALPHA         1055
#define IDC_XRR_LABEL_BETA          1057
#define IDC_XRR_LABEL_GAMMA         1059
#define IDC_XRR_SYMMETRY_LABEL      1060
#define IDC_XRR_WAVELENGTH_LABEL    1061
#define IDC_XRR_AUTO_FIND           1062   // "Auto Find/Fit Peaks"
#define IDC_XRR_CELL_A              1064   // value(error) texts of the cell
#define IDC_XRR_CELL_B              1066
#define IDC_XRR_CELL_C              1068
#define IDC_XRR_CELL_ALPHA          1070
#define IDC_XRR_CELL_BETA           1072
#define IDC_XRR_CELL_GAMMA          1074
#define IDC_XRR_TITLE               1076   // title of the current pattern
#define IDC_XRR_CRYSTAL_SYSTEM      1079   // crystal-system selector
#define IDC_XRR_FIT_PEAKS           1088   // "Fit Peak(s)"
#define IDC_XRR_MULTIPLET           1091   // multiplet selector: not on the page
