#include "raman-search/SearchMatchDialogWin.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "plot/MainRgnViewer.h"
#include "plot/PaintingWin.h"
#include "plot/SpecRgnArrays.h"
#include "raman-search/CreateLibraryFileWin.h"
#include "raman-search/DotProdSearch.h"
#include "resources/resource.h"
#include "shell/MainDialogWin.h"
#include "shell/FilePaths.h"
#include "shell/MainWindowToolBarWin.h"
#include "shell/TestHooks.h"
#include "shell/TextFiles.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/FileManagerDialogWin.h"
#include "spectra/SpecDataManagerWin.h"

namespace {

constexpr UINT LIST_HOVER_MS = 600000;   // resting on a row selects it only after ten minutes
constexpr DWORD STATUS_SHOWN_AFTER_MS = 60;

// The page as the library work sees it, from the program's start: without the page's
// window (page null) the controls are left alone, and messages still reach the user
// (the consistency exam runs from F8 whether the page was opened or not).
class WIN_RAMAN_PAGE final : public RAMAN_PAGE {
  public:
    HWND page = nullptr;
    void SET_STATUS_TEXT(const std::string& text) override {
        if (!page) return;
        HWND status = GetDlgItem(page, IDC_SEARCH_STATUS);
        SET_WINDOW_TEXT(status, text);
        UpdateWindow(status);   // long work follows without a message loop
        // Under Wine a drawing reaches the screen at the thread's next wait for messages, or
        // with a drawing 50 ms or more after the last such wait (seen: a status drawn just
        // before long work stayed off the screen all through it); so the text is drawn once
        // more after that.
        if (!TRIM(text).empty() && IsWindowVisible(status)) {
            Sleep(STATUS_SHOWN_AFTER_MS);
            RedrawWindow(status, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
    }
    void SET_SEARCH_BUTTON_TEXT(const std::string& text) override {
        if (page) SET_WINDOW_TEXT(GetDlgItem(page, IDC_SEARCH_BUTTON), text);
    }
    void ENABLE_SEARCH_BUTTON(bool enabled) override {
        if (page) EnableWindow(GetDlgItem(page, IDC_SEARCH_BUTTON), enabled);
    }
    void FILL_RESULT_LIST(int rows) override;
    bool ADD_SPECTRUM_FILE(const std::string& path) override {
        const int before = NUM_SPECTRA;
        WORK_FILE = path;
        READ_SPECDATA_FILE(4);
        return NUM_SPECTRA > before;
    }
    void SHOW_MESSAGE(const std::string& text, const std::string& title) override {
        SetCursor(WINDOW_HANDLES.HCURSOR_ARROW);   // the box waits for the user, not for us
        // whole, not cut to CALLMESSAGEBOX's 100 characters: the text names a folder path
        CALLMESSAGEBOX_WHOLE(TRIM_RIGHT(text), TRIM_RIGHT(title), MB_OK | MB_ICONINFORMATION);
        SetCursor(WINDOW_HANDLES.HCURSOR_WAIT);
    }
    void REMOVE_SPECTRUM(int slot) override {
        DELETE_SPECDATA_FILE(slot);
        REFRESH_AFTER_LIST_CHANGE();   // the last one gone: the window as at start
        ENABLE_MAINDLG_TAB();
        PREPARE_TOOLBAR(TOOLBAR_REFRESH);
    }
};
WIN_RAMAN_PAGE THE_PAGE;
[[maybe_unused]] const bool PAGE_REGISTERED = (SET_RAMAN_PAGE(&THE_PAGE), true);

void OPEN_WITH_SHELL(const std::string& address) {
    ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWMINIMIZED);
}
WEB_PAGE_OPENER WEB_OPENER = OPEN_WITH_SHELL;

HWND LIST_OF(HWND page) { return GetDlgItem(page, IDC_SEARCH_LIST); }

std::string CELL_TEXT(HWND list, int row, int column, int size) {
    std::string text(static_cast<std::size_t>(size), '\0');
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = size;
    const auto n = SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(n, 0, size)));
    return text.substr(0, text.find('\0'));
}

// Gives a row the selected and focused states (the list then reports the change).
void SELECT_ROW(HWND list, int row) {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void WITH_WAIT_CURSOR(void (*work)(int, HWND), int row, HWND page) {
    SetCursor(WINDOW_HANDLES.HCURSOR_WAIT);
    work(row, page);
    SetCursor(WINDOW_HANDLES.HCURSOR_ARROW);
}

void ON_SEARCH(HWND page) {
    SetCursor(WINDOW_HANDLES.HCURSOR_WAIT);
    SEARCH_LIST_ROW = -1;
    DISPLAY_MINERAL_DETAILS(-1, page);
    SEARCH_SORT_MODE = SORT_BY_MATCH;
    SET_WINDOW_TEXT(GetDlgItem(page, IDC_SEARCH_STATUS), TXT_SEARCHING_AREA);
    UpdateWindow(GetDlgItem(page, IDC_SEARCH_STATUS));
    CREATE_SEARCH_LIB(LIB_SEARCH);
    SetCursor(WINDOW_HANDLES.HCURSOR_ARROW);
    SET_WINDOW_TEXT(GetDlgItem(page, IDC_SEARCH_STATUS), " ");
}

void ON_SHOWN(HWND page) {
    if (MODE_FLAGS.PANEL_MODE == PANEL_MODE_MANCRE && (MODE_FLAGS.MANCRE_LEFT_SET || MODE_FLAGS.MANCRE_RIGHT_SET))
        InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);   // the preview goes with its mode
    MODE_FLAGS.PANEL_MODE = PANEL_MODE_RAMAN_LIST;
    CREATE_SEARCH_LIB(LIB_RELIST);
    // The relisting puts the match order back to library order; a list that is to be
    // read by match (after a search) gets that order again from the percentages.
    if (SEARCH_SORT_MODE == SORT_BY_MATCH && NUM_LIB_ENTRIES > 0) {
        SORT_PERCENTS();
        RELIST_LIBRARY();
    }
    SEARCH_LIST_ROW = -99;
    DISPLAY_MINERAL_DETAILS(-99, page);
}

// A new order of the same entries: the entry that was selected stays selected, in its
// new row, so that its details and the popup commands still belong to it.
void ON_COLUMN_CLICK(HWND page, int column) {
    HWND list = LIST_OF(page);
    const int selected = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    const int entry = ENTRY_OF_ROW(selected);
    SEARCH_SORT_MODE = column;
    RELIST_LIBRARY();
    SEARCH_LIST_ROW = -1;
    if (entry < 1) return;
    for (int r = 0; r < NUM_LIB_ENTRIES; ++r) {
        if (ENTRY_OF_ROW(r) != entry) continue;
        SELECT_ROW(list, r);   // the change notice sets SEARCH_LIST_ROW and the details
        SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(r), FALSE);
        return;
    }
}

void ON_LETTER_KEY(HWND page, int key) {
    HWND list = LIST_OF(page);
    const int old = SEARCH_LIST_ROW;
    SEARCH_LIST_ROW = GET_MINERAL_ROW(key, old);
    const int row = SEARCH_LIST_ROW;
    if (row < 0) return;   // no current row and no name with that letter: the list stays
    SELECT_ROW(list, row);
    // keep the new row where the old one stood on the screen
    const auto spacing = static_cast<DWORD>(SendMessageA(list, LVM_GETITEMSPACING, TRUE, 0));
    const int step = static_cast<int>(HIWORD(spacing));
    SendMessageA(list, LVM_SCROLL, 0, static_cast<LPARAM>((row - std::max(old, 0)) * step));
    SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// The text of one cell that the list asks for (a screenful of rows at a time).
std::string CELL_OF_ROW(int row, int column) {
    RAMAN_PAGE::ROW cells = RESULT_ROW(row);
    return std::move(column == 0 ? cells.MATCH : column == 1 ? cells.NAME : cells.ID);
}

void GIVE_CELL_TEXT(NMLVDISPINFOA* info) {
    if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax < 1) return;
    const std::string text = CELL_OF_ROW(info->item.iItem, info->item.iSubItem);
    lstrcpynA(info->item.pszText, text.c_str(), info->item.cchTextMax);
}

void GIVE_CELL_TEXT(NMLVDISPINFOW* info) {
    if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax < 1) return;
    const std::string text = CELL_OF_ROW(info->item.iItem, info->item.iSubItem);
    // converted whole, then cut to the room: a conversion into too small a room gives nothing
    lstrcpynW(info->item.pszText, WIDE_TEXT(text).c_str(), info->item.cchTextMax);
}

BOOL ON_NOTIFY(HWND page, NMHDR* note) {
    if (note->idFrom != IDC_SEARCH_LIST) return FALSE;
    HWND list = note->hwndFrom;
    switch (note->code) {
    case LVN_GETDISPINFOA: GIVE_CELL_TEXT(reinterpret_cast<NMLVDISPINFOA*>(note)); return TRUE;
    case LVN_GETDISPINFOW: GIVE_CELL_TEXT(reinterpret_cast<NMLVDISPINFOW*>(note)); return TRUE;
    case LVN_ITEMCHANGED:
        SEARCH_LIST_ROW = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        if (SEARCH_LIST_ROW >= 0) DISPLAY_MINERAL_DETAILS(SEARCH_LIST_ROW, page);
        return FALSE;
    case LVN_KEYDOWN: {
        const int key = reinterpret_cast<const NMLVKEYDOWN*>(note)->wVKey;
        if (key >= 'A' && key <= 'Z') ON_LETTER_KEY(page, key);
        return FALSE;
    }
    case NM_DBLCLK: {
        const int row = reinterpret_cast<const NMITEMACTIVATE*>(note)->iItem;
        WITH_WAIT_CURSOR(ON_SEARCHDBLCLK, row, page);
        SEARCH_LIST_ROW = row;
        return TRUE;
    }
    case NM_RCLICK:
        SEARCH_LIST_ROW = reinterpret_cast<const NMITEMACTIVATE*>(note)->iItem;
        if (SEARCH_LIST_ROW >= 0) HANDLE_SEARCH_POPUP_MENU(1, page);
        return TRUE;
    case NM_CLICK: SEARCH_LIST_ROW = reinterpret_cast<const NMITEMACTIVATE*>(note)->iItem; return TRUE;
    case LVN_COLUMNCLICK: ON_COLUMN_CLICK(page, reinterpret_cast<const NMLISTVIEW*>(note)->iSubItem); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// The list holds no texts of its own (owner data): it asks for the cells of the rows it
// shows, so a search of thousands of entries makes only a screenful of row texts.
void WIN_RAMAN_PAGE::FILL_RESULT_LIST(int rows) {
    if (!page) return;
    HWND list = LIST_OF(page);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    // the rows are new: no row is current and no row's details are shown
    SEARCH_LIST_ROW = -1;
    SEARCH_SHOWN_ROW = -99;
    SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), 0);
    if (rows > 0) {
        SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                     LVS_EX_GRIDLINES | LVS_EX_TRACKSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
        SendMessageA(list, LVM_SETHOVERTIME, 0, LIST_HOVER_MS);
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void SET_WEB_PAGE_OPENER(WEB_PAGE_OPENER opener) { WEB_OPENER = opener ? opener : OPEN_WITH_SHELL; }

void SET_UP_SEARCHMATCH_LISTVIEW_CONTROL(HWND page) {
    HWND list = LIST_OF(page);
    RECT client{};
    GetClientRect(list, &client);
    const int w = client.right - client.left;
    ADD_LIST_COLUMNS(list, {{"% Match:", w / 4}, {"Spectrum Name:", w / 2}, {"ZIRVO ID:", w / 4}});
}

void DISPLAY_MINERAL_DETAILS(int row, HWND page) {
    HWND details = GetDlgItem(page, IDC_SEARCH_DETAILS);
    if (row == -1 || row == -99) {
        SET_WINDOW_TEXT(details, MINERAL_DETAILS_TEXT(row));
        SEARCH_SHOWN_ROW = -99;
        return;
    }
    if (row == SEARCH_SHOWN_ROW || row < 0 || row >= NUM_LIB_ENTRIES) return;
    const std::string text = MINERAL_DETAILS_TEXT(row);
    if (text.empty()) return;   // no entry behind the row
    SET_WINDOW_TEXT(details, text);
    SEARCH_SHOWN_ROW = row;
}

void HANDLE_SEARCH_POPUP_MENU(int mode, HWND page) {
    if (mode != 1) return;
    HMENU menu = LoadMenuA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDR_SEARCH_MENU));
    if (!menu) return;
    POINT at{0, 0};
    ClientToScreen(page, &at);
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, page, nullptr);
    DestroyMenu(menu);
}

void ON_OPENSITE(int row, HWND page) {
    if (row < 0) return;
    // the address is built from a database id only: no other text of the row can reach it
    const std::string address = REFERENCE_ENTRY_ADDRESS(CELL_TEXT(LIST_OF(page), row, 2, 8));
    if (!address.empty()) WEB_OPENER(address);
}

void ON_SEARCHDBLCLK(int row, HWND page) {
    const auto text = OPEN_LIBRARY_HIT(row, RAMAN_LIB_FOLDER);
    InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, GAP_RGN, TRUE);
    InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);
    if (text && IsWindow(page)) {
        SET_RESULT_NAME(row, TRIM(*text));
        SendMessageA(LIST_OF(page), LVM_REDRAWITEMS, static_cast<WPARAM>(row), static_cast<LPARAM>(row));
    }
}

INT_PTR CALLBACK search_match_dlg_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        THE_PAGE.page = page;
        SET_RAMAN_PAGE(&THE_PAGE);
        SET_UP_SEARCHMATCH_LISTVIEW_CONTROL(page);
        SET_WINDOW_TEXT(GetDlgItem(page, IDC_SEARCH_STATUS), " ");
        SEARCH_SHOWN_ROW = -99;
        // a panel opened by "Raman Search" searches at once: its hits are listed by match
        SEARCH_SORT_MODE = MODE_FLAGS.PANEL_MODE == PANEL_MODE_RAMAN_SEARCH ? SORT_BY_MATCH : SORT_BY_LIBRARY;
        return TRUE;
    case WM_SHOWWINDOW:
        if (wparam & 1) ON_SHOWN(page);
        return FALSE;
    case WM_COMMAND:
        switch (wparam) {
        case IDC_SEARCH_BUTTON: ON_SEARCH(page); return TRUE;
        case IDM_SEARCH_VIEW: WITH_WAIT_CURSOR(ON_SEARCHDBLCLK, SEARCH_LIST_ROW, page); return TRUE;
        case IDM_SEARCH_OPEN_SITE: WITH_WAIT_CURSOR(ON_OPENSITE, SEARCH_LIST_ROW, page); return TRUE;
        default: return FALSE;
        }
    case WM_NOTIFY: return ON_NOTIFY(page, reinterpret_cast<NMHDR*>(lparam));
    case WM_DESTROY:
        if (THE_PAGE.page == page) THE_PAGE.page = nullptr;
        return FALSE;
    default: return FALSE;
    }
}
