/*
 * Turns the messages of the import page into changes of the pattern store and carries the result
 * back to the list control and the plot. xrayimpproc hands notifications and commands to small
 * handlers, which change the store, rewrite or rebuild the rows, settle the current pattern where
 * needed and mark the plot for repainting. Row r must stand for pattern r, so a sort or import is
 * followed by a rebuild and a deletion takes the same rows out of the list. The control's own
 * selection and the store's selected flags are separate: arrow keys, deletion and Save read the
 * first, the state column shows the second.
 */
#include "xray/XrayImportDialogRoutinesWin.h"

#include <commdlg.h>

#include <algorithm>
#include <array>
#include <vector>

#include "resources/resource.h"
#include "shell/FilePaths.h"
#include "shell/GuardedProcWin.h"
#include "shell/TextFiles.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/SpecDataFileExportWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "xray/CreatingTheoreticalSpec.h"
#include "xray/XrayDataAndFileManager.h"
#include "xray/XrayDialogBox.h"
#include "xray/XrayDifFileCreateWin.h"
#include "xray/XrayImportDialogRoutines.h"

namespace {

constexpr DWORD IMPORT_LIST_STYLES = LVS_EX_GRIDLINES | LVS_EX_TRACKSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
constexpr DWORD IMPORT_HOVER_TIME = 600000;      // ms: track select never picks a row by itself
constexpr const char* DIFF_DIALOG_TITLE = "Diffraction Data File";
// Pairs of label and mask, parted by bars; a further file type needs both halves, and the last
// pair is closed by a bar too.
constexpr const char* DIFF_DIALOG_FILTER =
    "Diffraction Data Files (*.out)|*.out|Text Data Files (*.txt)|*.txt|Other Data Files (*.dat)|*.dat|"
    "All Files (*.*)|*.*|";
constexpr int FIELD_TEXT_LIMIT = 99;             // characters of a dialog field that are read

// Marks the region as out of date and returns; the drawing follows with a later WM_PAINT, so
// callers may still change the store after this call in the same handler.
void REPAINT_PLOT() {
    if (WINDOW_HANDLES.HWND_MAIN) InvalidateRgn(WINDOW_HANDLES.HWND_MAIN, MAIN_FRAME_RGN, TRUE);
}

HWND IMPORT_LIST() { return WINDOW_HANDLES.HXRAY_IMPORT_LIST; }

// Here row and column count from 0, unlike the pattern numbers. The cast is needed because LVITEMA
// has no const text pointer; the message reads the text and the list keeps its own copy, so a
// temporary string may be passed.
void SET_ROW_TEXT(HWND list, int row, int column, const std::string& text) {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The list's own selection, one element per pattern row.
std::vector<char> LIST_SELECTION(HWND list) {
    // A negative count becomes 0 before the cast; as an unsigned size it would ask for a huge
    // vector.
    std::vector<char> selected(static_cast<std::size_t>(std::max(NUM_DIFF_FILES, 0)), 0);
    for (std::size_t r = 0; r < selected.size(); ++r)
        selected[r] = (SendMessageA(list, LVM_GETITEMSTATE, r, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    return selected;
}

// The 1-based row of a list notification; 0 when it hit no row.
int NOTIFIED_ROW(LPARAM lparam) {
    // The list reports item -1 for a click beside the rows, which becomes 0 and then fails
    // IS_PATTERN_ROW; item 0 becomes row 1.
    const auto* hit = reinterpret_cast<const NMITEMACTIVATE*>(lparam);
    return hit->iItem >= 0 ? hit->iItem + 1 : 0;
}

bool IS_PATTERN_ROW(int row) { return row >= 1 && row <= NUM_DIFF_FILES; }

// ---- notifications of the import list ------------------------------------------------------

void ON_COLUMN_CLICK(LPARAM lparam) {
    if (NUM_DIFF_FILES <= 0) return;
    // The store itself is sorted, by the clicked column counted from 0. The rebuild after it
    // restores the match of rows and patterns, and drops the selection.
    SORT_XRAY_IMP_STUFF(reinterpret_cast<const NMLISTVIEW*>(lparam)->iSubItem);
    LIST_XRAY_IMP_DIFFRACTION_FILES(IMPORT_LIST());
}

void ON_KEY_DOWN(LPARAM lparam) {
    if (NUM_DIFF_FILES <= 0) return;
    HANDLE_XRAY_IMP_KEYCHANGE_ITEM(IMPORT_LIST(), reinterpret_cast<const NMLVKEYDOWN*>(lparam));
    // Must follow the key handler: after a deletion the rows and NUM_DIFF_FILES agree again, and
    // each state is written to the row of its own pattern.
    UPDATE_XRAY_IMP_ITEM_STATES(IMPORT_LIST());
    // Runs for keys the handler ignores as well, so a current pattern of 0 is replaced by the
    // first shown one at the next key press.
    GET_CURRENT_DIF();
}

void ON_CLICK(LPARAM lparam) {
    const int row = NOTIFIED_ROW(lparam);
    if (!IS_PATTERN_ROW(row)) return;
    // A click changes selected flags but not which patterns are shown, so CURRENT_DIFF needs no
    // settling here, unlike after a double click.
    CLICK_IMPORT_ROW(row);
    UPDATE_XRAY_IMP_ITEM_STATES(IMPORT_LIST());
    REPAINT_PLOT();
}

void ON_DOUBLE_CLICK(LPARAM lparam) {
    const int row = NOTIFIED_ROW(lparam);
    if (!IS_PATTERN_ROW(row)) return;
    DOUBLE_CLICK_IMPORT_ROW(row);
    UPDATE_XRAY_IMP_ITEM_STATES(IMPORT_LIST());
    GET_CURRENT_DIF();
    REPAINT_PLOT();
}

void ON_RIGHT_CLICK(HWND page, LPARAM lparam) {
    // Stored before the menu opens because the chosen menu command arrives later as a WM_COMMAND,
    // which names no row; ON_OPEN_ORIGINAL then reads it from here.
    IMPORT_POPUP_ROW = NOTIFIED_ROW(lparam);
    if (IS_PATTERN_ROW(IMPORT_POPUP_ROW)) HANDLE_IMP_POPUP_MENU(1, page);
}

void ON_NOTIFY(HWND page, LPARAM lparam) {
    // Every notification structure starts with an NMHDR, so the code can be read first; it then
    // decides which larger structure the handler may cast to.
    switch (reinterpret_cast<const NMHDR*>(lparam)->code) {
    case LVN_COLUMNCLICK: ON_COLUMN_CLICK(lparam); break;
    case LVN_KEYDOWN: ON_KEY_DOWN(lparam); break;
    case NM_CLICK: ON_CLICK(lparam); break;
    case NM_DBLCLK: ON_DOUBLE_CLICK(lparam); break;
    case NM_RCLICK: ON_RIGHT_CLICK(page, lparam); break;
    default: break;
    }
}

// ---- commands ---------------------------------------------------------------------------------

void ON_IMPORT(HWND page) {
    bool ok = false;
    // A cancelled file dialog also ends with ok false and gives the same message. The return then
    // leaves the rows as they were.
    OPEN_AND_READ_DIFF_FILE(ok);
    if (!ok) {
        MessageBoxA(page, TXT_DIFF_READ_FAILED, TTL_DIFF_READ_FAILED, MB_OK);
        return;
    }
    GET_CURRENT_DIF();
    LIST_XRAY_IMP_DIFFRACTION_FILES(IMPORT_LIST());
    REPAINT_PLOT();
    // A note can accompany a successful import, for example when the file ends inside a table. It
    // comes after the refill, so the user already sees the imported patterns behind the box.
    if (!DIFF_IMPORT_NOTE.empty()) CALLMESSAGEBOX(DIFF_IMPORT_NOTE, TTL_DIFF_READ_FAILED, MB_OK | MB_ICONEXCLAMATION);
    // the patterns are imported, but the user must know that a copy is missing
    if (!UNWRITTEN_PATTERN_COPIES.empty())
        CALLMESSAGEBOX(TEXT_NAMING_FILE(TXT_COPY_WRITE_FAILED, UNWRITTEN_PATTERN_COPIES.front()), TTL_THEO_WRITE_FAILED);
}

void FOCUS_PEAK_LIST() {
    if (WINDOW_HANDLES.HXRAY_PEAK_LIST) SetFocus(WINDOW_HANDLES.HXRAY_PEAK_LIST);
}

void ON_OPEN_ORIGINAL() {
    const auto& d = DIFF_FILE_ARRAYS;
    // The remembered row can be 0 and the number of patterns can have changed since the menu was
    // opened, so the row is checked against the store again before indexing.
    if (!IS_PATTERN_ROW(IMPORT_POPUP_ROW) || !d.MADE || SLOT(IMPORT_POPUP_ROW) >= d.PATH.size()) return;
    DISPLAY_FILE_IN_NOTEPAD(d.PATH[SLOT(IMPORT_POPUP_ROW)]);
}

void ON_CREATE_SPECTRUM(HWND page) {
    // The page is a child window: the dialog is owned by its top-level window and keeps
    // the page itself, whose list names the pattern, as its creation value.
    HWND dialog = CreateDialogParamA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDD_THEO_SPECTRUM), page,
                                     GUARDED_DLGPROC<theodiffdlg_proc>, reinterpret_cast<LPARAM>(page));
    // Each command makes a further dialog and this handle names the newest one. Older dialogs stay
    // open and work without it, since they carry their page in DWLP_USER.
    WINDOW_HANDLES.HTHEO_SPECTRUM_DLG = dialog;
    if (dialog) ShowWindow(dialog, SW_SHOW);
}

void ON_COMMAND(HWND page, WPARAM wparam) {
    // Notifications with a nonzero code in the high word, such as a change in the tolerance field,
    // match no case. Menu commands have a high word of 0 and match like button clicks.
    switch (wparam) {   // the whole of wParam: a button's click carries notification 0
    case IDC_IMP_IMPORT: ON_IMPORT(page); break;
    case IDC_IMP_SEARCH:
        SEARCH_VORNE_BY_PEAKS();
        FOCUS_PEAK_LIST();
        break;
    case IDC_IMP_SELECTED_PEAKS: FOCUS_PEAK_LIST(); break;
    case IDM_IMP_OPEN_ORIGINAL: ON_OPEN_ORIGINAL(); break;
    case IDM_IMP_OPEN_ADJUSTED: OPEN_CREATED_DIF_FILE(); break;
    case IDM_IMP_CREATE_SPECTRUM: ON_CREATE_SPECTRUM(page); break;
    default: break;
    }
}

void INSERT_IMPORT_ROW(HWND list, int i) {
    // "Visible" is not considered, so the selected flags must be cleared before rows are inserted,
    // as LIST_XRAY_IMP_DIFFRACTION_FILES does.
    std::string state = DIFF_FILE_ARRAYS.ACTIVE[SLOT(i)][1] ? "Active" : "Not Active";
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_STATE;
    item.iItem = i - 1;
    item.pszText = state.data();
    item.stateMask = LVIS_SELECTED;
    item.state = 0;
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    SET_ROW_TEXT(list, i - 1, 1, IMPORT_TITLE_TEXT(i));
}

// ---- Theoretical Spectrum dialog ------------------------------------------------------------

float FIELD_VALUE(HWND dialog, int id, float fallback) {
    // Text that does not read as a number gives the fallback: an empty width field yields
    // THEO_DEFAULT_WIDTH.
    std::string text = GET_WINDOW_TEXT(GetDlgItem(dialog, id));
    if (text.size() > FIELD_TEXT_LIMIT) text.resize(FIELD_TEXT_LIMIT);
    return FIELD_REAL_OR(text, fallback);
}

}  // namespace

INT_PTR CALLBACK xrayimpproc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        WINDOW_HANDLES.HXRAY_IMPORT_PAGE = page;
        WINDOW_HANDLES.HXRAY_IMPORT_LIST = GetDlgItem(page, IDC_IMP_LIST);
        // Set only when empty, so a chooser installed before the page is created stays in use.
        if (!XRAY_PAGE.CHOOSE_DIFFRACTION_FILE) XRAY_PAGE.CHOOSE_DIFFRACTION_FILE = GET_DIFFRACTION_FILE_NAME;
        SET_UP_XRAY_IMP_LISTVIEW(page);
        return TRUE;
    case WM_NOTIFY: ON_NOTIFY(page, lparam); return TRUE;
    case WM_COMMAND: ON_COMMAND(page, wparam); return TRUE;
    case WM_DESTROY:
        // The comparison keeps a page that is destroyed late from wiping the handles of a newer
        // one.
        if (WINDOW_HANDLES.HXRAY_IMPORT_PAGE == page) {
            WINDOW_HANDLES.HXRAY_IMPORT_PAGE = nullptr;
            WINDOW_HANDLES.HXRAY_IMPORT_LIST = nullptr;
        }
        return FALSE;
    default: return FALSE;
    }
}

void SET_UP_XRAY_IMP_LISTVIEW(HWND page) {
    HWND list = GetDlgItem(page, IDC_IMP_LIST);
    RECT r{};
    GetClientRect(list, &r);
    const int w = r.right - r.left;
    // Both divisions round down, so the columns never add up to more than the client width: 403
    // gives 100 and 302.
    ADD_LIST_COLUMNS(list, {{"Active:", w / 4}, {"File Name:", (3 * w) / 4}});
    CheckDlgButton(page, IDC_IMP_ALL_PEAKS, BST_CHECKED);
    SetDlgItemTextA(page, IDC_IMP_TOLERANCE, ".2");
}

void LIST_XRAY_IMP_DIFFRACTION_FILES(HWND list) {
    // Emptying comes before the check, so a store without patterns leaves an empty list and not
    // the old rows.
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    if (NUM_DIFF_FILES <= 0 || !DIFF_FILE_ARRAYS.MADE) return;
    CLEAR_IMPORT_SELECTION();
    for (int i = 1; i <= NUM_DIFF_FILES; ++i) INSERT_IMPORT_ROW(list, i);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, IMPORT_LIST_STYLES, IMPORT_LIST_STYLES);
    SendMessageA(list, LVM_SETHOVERTIME, 0, IMPORT_HOVER_TIME);
}

void UPDATE_XRAY_IMP_ITEM_STATES(HWND list) {
    for (int i = 1; i <= NUM_DIFF_FILES; ++i) SET_ROW_TEXT(list, i - 1, 0, IMPORT_STATE_TEXT(i));
}

void HANDLE_XRAY_IMP_KEYCHANGE_ITEM(HWND list, const NMLVKEYDOWN* key) {
    switch (key->wVKey) {
    case VK_UP:
    case VK_DOWN:
        // The key notification arrives before the control acts on the key, so LIST_SELECTION still
        // gives the rows selected before the move.
        MOVE_IMPORT_SELECTION(LIST_SELECTION(list), key->wVKey == VK_UP);
        REPAINT_PLOT();
        return;
    case VK_BACK:
    case VK_DELETE: {
        std::vector<int> positions;
        const int select = DELETE_SELECTED_PATTERNS(LIST_SELECTION(list), positions);
        // The positions already allow for earlier deletions and must be used in their order. With
        // rows 2 and 3 of four selected they are 2 and 2: index 1 is deleted twice, and the old
        // fourth row ends up as row 2.
        for (int p : positions) SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(p - 1), 0);
        if (select > 0) {
            LVITEMA item{};
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(select - 1), reinterpret_cast<LPARAM>(&item));
        }
        REPAINT_PLOT();
        return;
    }
    default: return;
    }
}

void HANDLE_IMP_POPUP_MENU(int mode, HWND owner) {
    if (mode != 1) return;
    POINT at{0, 0};
    // Takes the owner's client corner (0, 0) to screen coordinates, which TrackPopupMenu expects.
    ClientToScreen(owner, &at);
    HMENU menu = LoadMenuA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDR_IMPORT_MENU));
    if (!menu) return;
    // Returns when the menu has closed, so the menu can be destroyed right after. With flags 0 the
    // chosen command goes to the owner as a message and is not returned here.
    TrackPopupMenu(GetSubMenu(menu, 0), 0, at.x, at.y, 0, owner, nullptr);
    DestroyMenu(menu);
}

// Gathers the query from the peak store, the primary spectrum and the page's fields. It starts
// nothing, so the text can be examined without launching a browser.
std::string VORNE_COMMAND_FOR_PAGE() {
    const auto& s = X_RAY_PEAK_STORE;
    if (!s.MADE || s.NUM_PEAKS <= 0) return {};
    const std::size_t p = SLOT(PRIMARY_SPEC);
    if (PRIMARY_SPEC < 1 || PRIMARY_SPEC > NUM_SPECTRA || p >= SPECDATA.DTYPE.size() || p >= SPECDATA.WAVE_INFO.size())
        return {};   // no primary spectrum: no wavelength to ask with
    HWND page = WINDOW_HANDLES.HXRAY_IMPORT_PAGE;
    const std::string tolerance =
        VORNE_TOLERANCE_TEXT(page ? GET_WINDOW_TEXT(GetDlgItem(page, IDC_IMP_TOLERANCE)) : std::string());
    std::vector<float> positions;
    // Without a page there is no choice to read, so all peaks are taken.
    const bool all = !page || IsDlgButtonChecked(page, IDC_IMP_ALL_PEAKS) == BST_CHECKED;
    HWND list = WINDOW_HANDLES.HXRAY_PEAK_LIST;
    if (!all && list) {
        for (int r = 1; r <= s.NUM_PEAKS; ++r)
            if (SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(r - 1), LVIS_SELECTED) & LVIS_SELECTED)
                positions.push_back(s.PEAK_LOCS[SLOT(r)]);
    }
    if (positions.empty())   // "All Peaks", or no row selected
        positions.assign(s.PEAK_LOCS.begin(), s.PEAK_LOCS.begin() + s.NUM_PEAKS);
    // Energy data send half of the spectrum's WAVE_INFO, so 12 becomes 6; other data send the
    // preferred wavelength and ignore WAVE_INFO.
    const bool energy = SPECDATA.DTYPE[p] == DTYPE_XRAY_ENERGY;
    const float option = energy ? 0.5f * SPECDATA.WAVE_INFO[p] : PREFERENCES.WAVELENGTH1;
    return VORNE_SEARCH_COMMAND(positions, option, energy, tolerance);
}

void SEARCH_VORNE_BY_PEAKS() {
    const std::string command = VORNE_COMMAND_FOR_PAGE();
    START_SYSTEM_PROGRAM("cmd.exe", command, SW_SHOWMINIMIZED);
}

bool GET_DIFFRACTION_FILE_NAME(std::string& path) {
    std::string file = TRIM(path);
    // The dialog works on a copy and starts in the folder of the previous path; cancelling leaves
    // the caller's path untouched.
    FILE_DIALOG_REQUEST request;
    request.FILTER = DIFF_DIALOG_FILTER;
    request.TITLE = DIFF_DIALOG_TITLE;
    request.FOLDER = SPLIT_PROGRAM_NAME(file).FOLDER;
    if (!FILE_DIALOG(request, file)) return false;
    path = file;
    return true;
}

INT_PTR CALLBACK theodiffdlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        // Keeps the import page for the time of Save, when its list is asked for the selected row.
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        SetDlgItemTextA(dialog, IDC_THEO_WIDTH, ".02");
        SetDlgItemTextA(dialog, IDC_THEO_LOWER, "5.");
        SetDlgItemTextA(dialog, IDC_THEO_UPPER, "90.");
        return TRUE;
    case WM_COMMAND:
        if (wparam == IDOK) {
            // Save must come before DestroyWindow because it reads the fields. The dialog closes
            // whatever the outcome, also when no row is selected or the file name is cancelled.
            DEAL_WITH_SAVE_THEO_DIFF(reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, DWLP_USER)), dialog);
            DestroyWindow(dialog);
        } else if (wparam == IDCANCEL) {
            DestroyWindow(dialog);
        }
        return FALSE;
    case WM_DESTROY:
        if (WINDOW_HANDLES.HTHEO_SPECTRUM_DLG == dialog) WINDOW_HANDLES.HTHEO_SPECTRUM_DLG = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

void DEAL_WITH_SAVE_THEO_DIFF(HWND owner, HWND dialog) {
    const float width = FIELD_VALUE(dialog, IDC_THEO_WIDTH, THEO_DEFAULT_WIDTH);
    THEO_RANGE[0] = FIELD_VALUE(dialog, IDC_THEO_LOWER, THEO_DEFAULT_LOWER);
    THEO_RANGE[1] = FIELD_VALUE(dialog, IDC_THEO_UPPER, THEO_DEFAULT_UPPER);
    // the pattern of the first selected row at the moment of Save
    HWND list = GetDlgItem(owner, IDC_IMP_LIST);
    // Searching from -1 includes the first row; the result counts from 0 and is -1 when nothing is
    // selected. Index 2 therefore means pattern 3.
    const LRESULT k = list ? SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) : -1;
    const int f = static_cast<int>(k) + 1;
    if (k < 0 || f < 1 || f > NUM_DIFF_FILES) return;
    // Computes before the file name is asked for; the second call, with THEO_WRITE and the same
    // range, step and width, writes the file. A cancelled name leaves THEO_FILE_NAME as it was.
    CREATE_THEORETICAL_WITH_DIFF(THEO_COMPUTE, THEO_RANGE, THEO_STEP, width, f, THEO_FILE_NAME);
    std::string name = THEO_FILE_NAME;
    if (!GET_SAVEAS_FILENAME(name)) return;
    THEO_FILE_NAME = name;
    if (NUM_PROFILE_PTS < 2 || PROFILE.empty()) return;   // nothing to write: no message either
    if (!CREATE_THEORETICAL_WITH_DIFF(THEO_WRITE, THEO_RANGE, THEO_STEP, width, f, THEO_FILE_NAME)) {
        CALLMESSAGEBOX(TEXT_NAMING_FILE(TXT_THEO_WRITE_FAILED, TRIM_RIGHT(THEO_FILE_NAME)), TTL_THEO_WRITE_FAILED);
        return;
    }
    // WORK_FILE must name the new file before READ_SPECDATA_FILE runs, and this point is reached
    // only after a successful write.
    WORK_FILE = TRIM_RIGHT(THEO_FILE_NAME);
    READ_SPECDATA_FILE(4);
}
