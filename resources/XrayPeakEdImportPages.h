// Control identifiers of the peak editor page (dialog 104), import page (dialog 105) and Theoretical Spectrum dialog (117).
#pragma once

// ---- Peak editor page (104) ----------------------------------------------------------
#define IDC_PE_H                1078
#define IDC_PE_K                1082
#define IDC_PE_L                1084
#define IDC_PE_OK               1080
#define IDC_PE_ACCEPT           1037
#define IDC_PE_REJECT           1044    // "Don't Accept"
#define IDC_PE_LOCATION         1050
#define IDC_PE_INTENSITY        1052
#define IDC_PE_WIDTH            1054
#define IDC_PE_DSPACING         1055
#define IDC_PE_BACKGROUND       1056
#define IDC_PE_CONSTRAIN        1086    // "Constrain hkl Values"
#define IDC_PE_ASSOCIATE        1035    // "Associate Current Diffraction File"

// ---- Import page (105) and its popup menu -------------------------------------------
#define IDC_IMP_LIST            1040
#define IDC_IMP_SEARCH          1009
#define IDC_IMP_IMPORT          1014    // "Import DIF File"
#define IDC_IMP_TOLERANCE       1047
#define IDC_IMP_ALL_PEAKS       1067
#define IDC_IMP_SELECTED_PEAKS  1068
#define IDR_IMPORT_MENU         113
#define IDM_IMP_OPEN_ORIGINAL   30038
#define IDM_IMP_OPEN_ADJUSTED   30040
#define IDM_IMP_CREATE_SPECTRUM 30046

// ---- Theoretical Spectrum dialog (117); "Save" is IDOK, "Cancel" IDCANCEL --------------
#define IDD_THEO_SPECTRUM       117
#define IDC_THEO_WIDTH          1047
#define IDC_THEO_LOWER          1049
#define IDC_THEO_UPPER          1050
