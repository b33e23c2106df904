/*
 * Fills the X-Ray page's tab control and peak list header by window messages, taking texts and
 * widths from the portable half. The caller's record is refilled for each insert.
 */
#include "xray/XrayDlgSetUpRoutinesWin.h"

#include <cstring>

#include "xray/XrayDlgSetUpRoutines.h"

void SET_UP_XRAY_TAB_CONTROL(HWND tab, TCITEMA& item) {
    for (int i = 0; i < 4; ++i) {
        const char* text = XRAY_TAB_TEXTS[static_cast<std::size_t>(i)];
        item.mask = TCIF_TEXT;
        // The structure wants a writable pointer, but an insert only reads the text.
        item.pszText = const_cast<char*>(text);
        item.cchTextMax = static_cast<int>(std::strlen(text)) + 1;
        SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

void SET_UP_XRAY_LISTVIEW_CONTROL(HWND list, LVCOLUMNA& column) {
    RECT client{};
    GetClientRect(list, &client);
    // Measured once, so a later resize of the list does not change the columns.
    const auto widths = PEAK_LIST_COLUMN_WIDTHS(client.right - client.left);
    for (int i = 0; i < 8; ++i) {
        const auto k = static_cast<std::size_t>(i);
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM | LVCF_ORDER;
        column.fmt = LVCFMT_LEFT;
        column.cx = widths[k];
        column.pszText = const_cast<char*>(PEAK_LIST_HEADERS[k]);
        column.cchTextMax = 15;
        column.iSubItem = i;
        column.iOrder = i;
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    // The first value is a mask: other extended styles stay as they are.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
}
