// The page's controls come with the X-ray pages; until then it is only made and destroyed
// with the X-Ray page.
#include "refine-tab/XrayRefineDialogRoutinesWin.h"

INT_PTR CALLBACK xrayrefineproc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }
