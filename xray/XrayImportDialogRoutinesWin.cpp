// The page's controls come with the X-ray pages; until then it is only made and destroyed
// with the X-Ray page.
#include "xray/XrayImportDialogRoutinesWin.h"

INT_PTR CALLBACK xrayimpproc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }
