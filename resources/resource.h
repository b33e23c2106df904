// Resource and command identifiers of the main program. The numbers are fixed: menus,
// accelerators, tool bar and dialogs refer to them, and tests send them as commands.
#pragma once

// ---- Commands of the menu bar, the popup menus, the accelerators and the tool bar ----
#define IDM_EXIT                30001
#define IDM_OPEN                30003
#define IDM_SAVE                30004
#define IDM_SAVE_AS             30005
#define IDM_PRINT               30006
#define IDM_PRINT_SETUP         30007
#define IDM_UNDO                30008
#define IDM_HELP_CONTENTS       30012
#define IDM_HELP_SEARCH         30013
#define IDM_HELP_ON_HELP        30014
#define IDM_ABOUT               30015
#define IDM_AUTO_BACKGROUND     30016
#define IDM_MODE_XRAY           30017
#define IDM_REVERSE_X           30018
#define IDM_OPEN_ANOTHER        30019
#define IDM_TRIM_LEFT           30028
#define IDM_TRIM_RIGHT          30029
#define IDM_ZOOM_FULL           30031
#define IDM_REDO                30032
#define IDM_MODE_FILE_MANAGER   30033
#define IDM_MODE_RAMAN_SEARCH   30034
#define IDM_AUTO_CRE            30035
#define IDM_SCROLL_RIGHT        30036
#define IDM_SCROLL_LEFT         30037
#define IDM_RECENT_FIRST        30039   // recent-file entries 1 to 10: 30039 to 30048
#define IDM_RECENT_LAST         30048
#define IDM_RECENT_SEPARATOR    30049
#define IDM_MODE_EDIT_SPECTRUM  30050
#define IDM_MODE_RAMAN_LIBRARY  30051   // tool bar only
#define IDM_CONSISTENCY_EXAM    30052   // F8 only
#define IDM_MAKE_INVISIBLE      30054
#define IDM_MAKE_PRIMARY        30055
#define IDM_ADJUST_SCALE        30056
#define IDM_EDIT_DATA_FILE      30057
#define IDM_DELETE_SPECTRUM     30058
#define IDM_SPECTRUM_NAME       30059
#define IDM_ADJUST_DATA_TYPE    30060
#define IDM_PREFERENCES         30062

// ---- Menus, bitmaps and tool bar -----------------------------------------------------
#define IDR_PLOT_MENU           109     // popup menu of the plot area
#define IDR_SPECTRUM_MENU       118     // popup menu of a spectrum band
#define IDB_TOOLBAR             103     // strip of 17 images of 16 by 16 pixels
#define IDC_TOOLBAR             103     // control id of the tool bar
#define IDC_STATUS_BAR          0

// ---- Dialog templates (each subsystem adds its template to Veldrimax.rc) -----------
#define IDD_XRAY_PAGE           101
#define IDD_XRAY_REFINE_PAGE    102
#define IDD_XRAY_PREF_PAGE      103
#define IDD_XRAY_PEAKED_PAGE    104
#define IDD_XRAY_IMPORT_PAGE    105
#define IDD_MAIN_PANEL          112
#define IDD_SEARCH_PAGE         113
#define IDD_SPECEDIT_PAGE       114
#define IDD_LOADING             116
#define IDD_SCALE               120
#define IDD_ADJUST_DATA_TYPE    122
#define IDD_PREFERENCES         124
#define IDD_PREF_XRAY_PAGE      125
#define IDD_FILE_MANAGER_PAGE   126

// ---- Loading window ------------------------------------------------------------------
#define IDC_LOADING_NAME        1059
#define IDC_LOADING_TEXT        1060

// ---- Controls of the other dialogs: each subsystem adds its block below --------------

// ---- Main panel and the File Manager page -------------------------------------------
#define IDC_PANEL_TAB           1046
#define IDC_FM_COUNT            1025    // number of loaded spectra
#define IDC_FM_GLIMPSE          1035
#define IDC_FM_ZOOM_OUT         1036
#define IDC_FM_VERT_SCALE       1084    // "Scale Zoom Box Vertically"
#define IDC_FM_LIST             1085
#define IDC_FM_DELETE           1086
#define IDC_FM_MAKE_PRIMARY     1087
#define IDC_FM_VISIBLE          1088
#define IDC_FM_STACK            1089
#define IDC_FM_PILE             1090

// About box ("AboutDlg"), Preferences (124, 125), Scale (120), Adjust Data Type (122)
#define IDC_ABOUT_TITLE         1001    // each static's text is also its version-block key
#define IDC_ABOUT_DESCRIPTION   1002
#define IDC_ABOUT_VERSION       1003
#define IDC_ABOUT_NOTICE        1004
#define IDC_ABOUT_RULE          501
#define IDC_ABOUT_REFERENCE     1035
#define IDC_ABOUT_INSTRUCTIONS  1043
#define IDC_PREF_TAB            1079
#define IDC_PREF_HKL_SPIN       1080
#define IDC_PREF_PEAK_SPIN      1081
#define IDC_PREF_HKL_SIZE       1082
#define IDC_PREF_PEAK_SIZE      1083
#define IDC_SCALE_SLIDER        1070
#define IDC_SCALE_DOWN          1043
#define IDC_SCALE_UP            1036
#define IDC_SCALE_TRUE          1068
#define IDC_SCALE_NORMALIZE     1069
#define IDC_DTYPE_RAMAN         1077
#define IDC_DTYPE_XRAY_ANGLE    1078
#define IDC_DTYPE_XRAY_ENERGY   1079

// ---- Controls of the panel pages and the X-ray pages: one header each, beside its .rc file
#include "SpecEditPage.h"
#include "SearchPage.h"
#include "XrayPage.h"
#include "XrayRefinePage.h"
#include "XrayPeakEdImportPages.h"
