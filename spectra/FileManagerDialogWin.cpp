/*
 * Keeps the File Manager page in step with the spectra collection, row k - 1 of its list standing
 * for slot k. Buttons, keys and double clicks reach the dialog procedure, whose handlers read the
 * selected rows, change SPECDATA or the view state, and then refresh the page and the plot. Most
 * changes rebuild the whole list, but deleting by key removes the rows one at a time, in step with
 * the slots. The list and button refreshes do nothing unless the panel is open and the page's
 * window exists.
 */
#include "spectra/FileManagerDialogWin.h"

#include <commctrl.h>

#include <string>

#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/SpecRgnArrays.h"
#include "plot/ZoomOrganizerWin.h"
#include "resources/resource.h"
#include "shell/TextFiles.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "spectra/SpecDataSortingFnctsWin.h"
#include "spectra/SpecSortingWin.h"

namespace {
HWND LIST() { return GetDlgItem(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_LIST); }
// The open flag alone is not enough: the stored handle must also still name a living window.
bool PANEL_EXISTS() { return MODE_FLAGS.PANEL_OPEN == PANEL_OPEN_VALUE && IsWindow(WINDOW_HANDLES.HFILEMANAGER_PAGE); }

bool ROW_SELECTED(HWND list, int row) {
    return (SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// LVM_SETITEMTEXT takes the row from wparam and only the column and text from the item. The cast
// is there because pszText is not const; the control does not write through it here.
void SET_ROW_TEXT(HWND list, int row, int column, const std::string& text) {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The primary is tested first, so its row reads "Primary" whatever its ACTIVE flag says.
const char* STATE_TEXT(int slot) {
    if (slot == PRIMARY_SPEC) return "Primary";
    return SPECDATA.ACTIVE[SLOT(slot)] ? "Visible" : "Invisible";
}

void INVALIDATE_MAIN_AND_GAP() {
    InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);
    InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, GAP_RGN, TRUE);
}

void ON_SHOW() {
    // This looks at the mode being left, so it must come before PANEL_MODE is overwritten.
    if (MODE_FLAGS.PANEL_MODE == PANEL_MODE_MANCRE && (MODE_FLAGS.MANCRE_LEFT_SET || MODE_FLAGS.MANCRE_RIGHT_SET))
        InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);   // the manual zone preview goes
    MODE_FLAGS.PANEL_MODE = PANEL_MODE_FILE_MANAGER;
}

// Deletes the first selected row only, while the Delete and Backspace keys delete all selected
// rows.
void ON_DELETE_BUTTON(HWND page) {
    int s = -1;
    GET_LV_ITEM(page, IDC_FM_LIST, s);
    if (s == -1) return;
    DELETE_SPECDATA_FILE(s);
    REFRESH_AFTER_LIST_CHANGE();
}

void ON_MAKE_PRIMARY_BUTTON(HWND page) {
    int s = -1;
    GET_LV_ITEM(page, IDC_FM_LIST, s);
    if (s != -1) MAKE_PRIMARY(s);
}

void ON_STACK_MODE() {
    // Without this return, a second press would replace the present Y range with the stored stack
    // range.
    if (MAIN_VIEW_STATE.STACK_MODE) return;
    MAIN_VIEW_STATE.STACK_MODE = true;
    MAIN_RGN_WINDOW.YMIN = MAIN_VIEW_STATE.STACK_YMIN;
    MAIN_RGN_WINDOW.YMAX = MAIN_VIEW_STATE.STACK_YMAX;
    AFTERUPDATESP(1);
}

void ON_PILE_MODE() {
    if (!MAIN_VIEW_STATE.STACK_MODE) return;
    MAIN_VIEW_STATE.STACK_MODE = false;
    GET_GLIMPSE(1);
}

void ON_COMMAND(HWND page, int id) {
    switch (id) {
    case IDC_FM_DELETE: ON_DELETE_BUTTON(page); break;
    case IDC_FM_MAKE_PRIMARY: ON_MAKE_PRIMARY_BUTTON(page); break;
    case IDC_FM_VISIBLE: ADJUST_VISIBLE_FILEMANAGER(page); break;
    case IDC_FM_VERT_SCALE: ADJUST_SSCROLL(); break;
    case IDC_FM_GLIMPSE: GET_GLIMPSE(2); break;
    case IDC_FM_ZOOM_OUT: ZOOM_OUT(); break;
    case IDC_FM_STACK: ON_STACK_MODE(); break;
    case IDC_FM_PILE: ON_PILE_MODE(); break;
    default: break;
    }
}

void ON_NOTIFY(HWND page, const NMHDR* header) {
    if (header->code == LVN_KEYDOWN) HANDLE_FILEMANAGER_KEYDOWN(page, header);
    else if (header->code == NM_DBLCLK) ADJUST_VISIBLE_FILEMANAGER(page);
}
}  // namespace

// The rebuild reinserts each row unselected, so no selection survives this call.
void REFRESH_AFTER_LIST_CHANGE() {
    HANDLE_FILEMANAGER_LISTVIEW();
    SET_UP_FILEMANAGER_BUTTONS();
    RESET_YVALS();
    RESETSTACK();
    AFTERUPDATESP(1);
    SHOW_EMPTY_COLLECTION();
    FOLLOW_PRIMARY_SPECTRUM();
}

INT_PTR CALLBACK filemanager_dialog_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        // The handle is stored first because the button and list refreshes find the page through
        // it. The columns are then added before the rows that fill them.
        WINDOW_HANDLES.HFILEMANAGER_PAGE = page;
        SET_UP_FILEMANAGER_BUTTONS();
        SET_UP_FILEMANAGER_LISTVIEW(page);
        HANDLE_FILEMANAGER_LISTVIEW();
        return TRUE;
    case WM_SHOWWINDOW:
        if (wparam) ON_SHOW();
        return FALSE;
    case WM_NOTIFY: ON_NOTIFY(page, reinterpret_cast<const NMHDR*>(lparam)); return TRUE;
    case WM_COMMAND: ON_COMMAND(page, LOWORD(wparam)); return TRUE;
    default: return FALSE;
    }
}

void SET_UP_FILEMANAGER_LISTVIEW(HWND page) {
    HWND list = GetDlgItem(page, IDC_FM_LIST);
    RECT r{};
    GetClientRect(list, &r);
    const int w = r.right - r.left;
    // Integer division rounds both widths down, so together they never exceed the client width:
    // 203 pixels give 40 and 162.
    ADD_LIST_COLUMNS(list, {{"Visibility:", w / 5}, {"File Name:", (4 * w) / 5}});
}

void HANDLE_FILEMANAGER_LISTVIEW() {
    if (!PANEL_EXISTS()) return;
    HWND list = LIST();
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    const auto n = static_cast<std::size_t>(NUM_SPECTRA < 0 ? 0 : NUM_SPECTRA);
    // The rows are already cleared, so an empty collection, or name and flag arrays shorter than
    // the count, leaves an empty list.
    if (NUM_SPECTRA < 1 || SPECDATA.NAME.size() < n || SPECDATA.ACTIVE.size() < n) return;
    for (int i = 1; i <= NUM_SPECTRA; ++i) {
        std::string state = STATE_TEXT(i);
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_STATE;
        item.iItem = i - 1;
        item.pszText = state.data();
        item.stateMask = LVIS_SELECTED;
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        SET_ROW_TEXT(list, i - 1, 0, state);
        SET_ROW_TEXT(list, i - 1, 1, TRIM(SPECDATA.NAME[SLOT(i)]));
    }
    const DWORD styles = LVS_EX_GRIDLINES | LVS_EX_TRACKSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
    // The same bits serve as mask and value, so other extended styles keep their setting.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles);
}

void SET_UP_FILEMANAGER_BUTTONS() {
    if (!PANEL_EXISTS()) return;
    HWND page = WINDOW_HANDLES.HFILEMANAGER_PAGE;
    const bool vert = MAIN_VIEW_STATE.VERT_AUTOSCALE;
    CheckDlgButton(page, IDC_FM_VERT_SCALE, vert ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(page, IDC_FM_GLIMPSE), !vert);
    CheckDlgButton(page, IDC_FM_STACK, MAIN_VIEW_STATE.STACK_MODE ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, IDC_FM_PILE, MAIN_VIEW_STATE.STACK_MODE ? BST_UNCHECKED : BST_CHECKED);
    EnableWindow(GetDlgItem(page, IDC_FM_ZOOM_OUT), !MAIN_VIEW_STATE.ZOOMED_OUT);
    SetDlgItemTextA(page, IDC_FM_COUNT, std::to_string(NUM_SPECTRA).c_str());
}

// Gives the first selected row as a position counted from 1, ready for use as a slot, or -1 when
// nothing is selected. With the second and fourth rows selected it gives 2.
void GET_LV_ITEM(HWND dialog, int id, int& position) {
    position = -1;
    HWND list = GetDlgItem(dialog, id);
    const int n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int k = 1; k <= n; ++k) {
        if (ROW_SELECTED(list, k - 1)) {
            position = k;
            return;
        }
    }
}

void HANDLE_FILEMANAGER_KEYDOWN(HWND page, const NMHDR* notification) {
    // The cast holds only for LVN_KEYDOWN, whose structure begins with the NMHDR; ON_NOTIFY checks
    // the code before calling.
    const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(notification);
    switch (key->wVKey) {
    case VK_RETURN: ADJUST_VISIBLE_FILEMANAGER(page); break;
    case VK_BACK:
    case VK_DELETE: ORGANIZE_DELETE_SPECDATA_FILE(page); break;
    default: break;
    }
}

void ADJUST_VISIBLE_FILEMANAGER(HWND page) {
    HWND list = GetDlgItem(page, IDC_FM_LIST);
    for (int i = 1; i <= NUM_SPECTRA && SLOT(i) < SPECDATA.ACTIVE.size(); ++i)
        if (ROW_SELECTED(list, i - 1) && i != PRIMARY_SPEC) SPECDATA.ACTIVE[SLOT(i)] = !SPECDATA.ACTIVE[SLOT(i)];
    // The rebuild drops the selection, so it must follow the loop that reads it.
    HANDLE_FILEMANAGER_LISTVIEW();
    SET_UP_FILEMANAGER_BUTTONS();
    INVALIDATE_MAIN_AND_GAP();
}

// Deletes all selected spectra in one pass, with i walking the original positions and deleted
// correcting for the rows already gone. With slots 2 and 3 of four selected, i = 2 deletes slot 2,
// and i = 3 again finds its spectrum in slot 2. At i = 4 row 1 is tested, which now holds the
// former fourth spectrum.
void ORGANIZE_DELETE_SPECDATA_FILE(HWND page) {
    HWND list = GetDlgItem(page, IDC_FM_LIST);
    // The starting count is kept because i runs over the positions as they were before the first
    // deletion.
    const int n = NUM_SPECTRA;
    int deleted = 0, last = 0;
    for (int i = 1; i <= n; ++i) {
        if (!ROW_SELECTED(list, i - 1 - deleted)) continue;
        const int s = i - deleted;   // the spectrum's present slot
        DELETE_SPECDATA_FILE(s);
        last = s;
        // The row goes together with its spectrum, or the next ROW_SELECTED test would read the
        // wrong row.
        SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(s - 1), 0);
        if (s == 1) {
            MAKE_SPECDATA_PRIMARY(1);   // the next spectrum takes over the reference role
            InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, SEC_FRAME_RGN, TRUE);
        }
        ++deleted;
    }
    SET_UP_FILEMANAGER_BUTTONS();
    const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    if (rows > 0 && deleted > 0) {
        // Selects the row that moved into the last deleted place, or the new last row when the end
        // was deleted, so the key can be pressed again. Deleting the fourth of four gives last = 4
        // and rows = 3, hence row 2.
        const int row = (last < rows ? last : rows) - 1;
        LVITEMA item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    INVALIDATE_MAIN_AND_GAP();
    SHOW_EMPTY_COLLECTION();
    FOLLOW_PRIMARY_SPECTRUM();
}
