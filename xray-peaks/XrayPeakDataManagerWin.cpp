/*
 * Shows the peak store on the X-Ray page, copying each peak's texts from PEAK_LIST_ROW into a list
 * row, and centres the main view on a chosen peak. List rows follow store order, so the list must
 * be refilled after peaks are added, deleted or sorted.
 */
#include "xray-peaks/XrayPeakDataManagerWin.h"

#include <commctrl.h>

#include "plot/ZoomOrganizerWin.h"
#include "xray-peaks/XrayPeakDataManager.h"

namespace {
constexpr DWORD PEAK_LIST_STYLE = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT | LVS_EX_UNDERLINEHOT;
}

void UPDATE_REFINE_PEAK_LISTVIEW() {
    const auto& s = X_RAY_PEAK_STORE;
    HWND list = WINDOW_HANDLES.HXRAY_PEAK_LIST;
    if (!s.MADE || !IsWindow(list)) return;
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    // Tested after the clearing, so a store without peaks still leaves an empty list.
    if (s.NUM_PEAKS <= 0) return;
    for (int p = 1; p <= s.NUM_PEAKS; ++p) {
        const auto cells = PEAK_LIST_ROW(p);
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_STATE;
        item.iItem = p - 1;
        item.stateMask = LVIS_SELECTED;
        item.state = 0;
        item.pszText = const_cast<char*>(cells[0].c_str());
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        for (int c = 1; c < 8; ++c) {
            const std::string& text = cells[static_cast<std::size_t>(c)];
            // The inserted row's subitems start out blank, so empty texts need no message.
            if (text.empty()) continue;
            LVITEMA cell{};
            cell.mask = LVIF_TEXT;
            cell.iItem = p - 1;
            cell.iSubItem = c;
            cell.pszText = const_cast<char*>(text.c_str());
            SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&cell));
        }
    }
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, PEAK_LIST_STYLE, PEAK_LIST_STYLE);
}

void GO_TO_XRAY_PEAK(int i) {
    const auto& s = X_RAY_PEAK_STORE;
    if (!s.MADE || i < 1 || i > s.NUM_PEAKS) return;
    // Width 0.3 gives 1.2 either side; width 0.1 gives 0.4, which is raised to 0.5.
    float half = 4.0f * s.PEAK_WID[SLOT(i)];
    if (!(half > 0.5f)) half = 0.5f;   // a negative, zero or NaN width too
    const float x = s.PEAK_LOCS[SLOT(i)];
    MAIN_RGN_WINDOW.XMIN = x - half;
    MAIN_RGN_WINDOW.XMAX = x + half;
    GET_GLIMPSE(2);
}
