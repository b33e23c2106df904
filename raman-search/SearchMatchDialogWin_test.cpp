// The Raman Library page on the real main window and panel: searching the primary
// spectrum, the rows and their orders, the details, adding and removing a hit, the popup
// menu and its commands, driven with messages.
#include "raman-search/SearchMatchDialogWin.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "raman-search/CreateLibraryFile.h"
#include "raman-search/DotProdSearch.h"
#include "raman-search/RamanSelfSearch.h"
#include "raman-search/RamanTestSupport.h"
#include "raman-search/SearchMatchDialog.h"
#include "resources/resource.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/WindowsFunctionsWin.h"
#include "shell/Veldrimax.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"

namespace fs = std::filesystem;

namespace {
// A Raman spectrum of Lorentzian bands (position, height) on a flat floor, 100..1200 cm-1.
std::vector<std::string> BANDS(std::initializer_list<std::pair<float, float>> bands) {
    std::vector<std::string> lines;
    for (int k = 0; k <= 1100; ++k) {
        const float x = 100.0f + static_cast<float>(k);
        float y = 10.0f;
        for (const auto& [c, h] : bands) y += h * 25.0f / ((x - c) * (x - c) + 25.0f);
        lines.push_back(FREE_FORM_REAL(x) + FREE_FORM_REAL(y));
    }
    return lines;
}

void REFERENCE(const std::string& file, const std::string& names, const std::string& id,
               const std::string& chemistry, std::initializer_list<std::pair<float, float>> bands) {
    std::vector<std::string> lines = {"##NAMES=" + names, "##ZIRVOID=" + id, "##LOCALITY=Minas Gerais, Brazil",
                                      "##CHEMISTRY=" + chemistry};
    const auto data = BANDS(bands);
    lines.insert(lines.end(), data.begin(), data.end());
    ASSERT_TRUE(WRITE_TEXT_LINES(RAMAN_LIB_FOLDER + file, lines));
}

std::vector<std::string> OPENED;   // web addresses handed to the system
void RECORD_ADDRESS(const std::string& address) { OPENED.push_back(address); }

std::string TEXT_OF(HWND w) { return GET_WINDOW_TEXT(w); }

class RamanPage : public AppTest {
  protected:
    RamanPage() : AppTest("vx_ramanpage_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        FORGET_LIBRARY_ENTRIES();
        OPENED.clear();
        SET_WEB_PAGE_OPENER(RECORD_ADDRESS);
        AppTest::SetUp();
        if (main_) SetWindowPos(main_, nullptr, 0, 0, 1200, 760, SWP_NOZORDER);
        PUMP();
    }
    void TearDown() override {
        AppTest::TearDown();
        SET_WEB_PAGE_OPENER(nullptr);
        FORGET_LIBRARY_ENTRIES();
    }
    // Four reference spectra; the sample is quartz with a little calcite.
    void MAKE_LIBRARY_AND_SAMPLE(bool compile = false) {
        REFERENCE("Quartz__R000020_532.txt", "Quartz", "R000020", "SiO2", {{464.0f, 1000.0f}, {206.0f, 300.0f}});
        REFERENCE("Calcite__R000010_785.txt", "Calcite", "R000010", "Ca^2+^CO3", {{1086.0f, 1000.0f}, {282.0f, 400.0f}});
        REFERENCE("Albite__R000030_532.txt", "Albite", "R000030", "NaAlSi3O8", {{479.0f, 1000.0f}, {508.0f, 800.0f}});
        REFERENCE("Zircon__R000005_785.txt", "Zircon", "R000005", "ZrSiO4", {{1008.0f, 1000.0f}, {356.0f, 500.0f}});
        const auto sample = BANDS({{464.0f, 1000.0f}, {206.0f, 300.0f}, {1086.0f, 150.0f}});
        ASSERT_TRUE(WRITE_TEXT_LINES(folder_ + "sample.txt", sample));
        WORK_FILE = folder_ + "sample.txt";
        READ_SPECDATA_FILE(3);
        ASSERT_EQ(NUM_SPECTRA, 1);
        if (compile) CREATE_SEARCH_LIB(LIB_COMPILE);
    }
    void COMMAND(int id) {
        SendMessageA(main_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PUMP();
    }
    HWND PAGE() const { return WINDOW_HANDLES.HSEARCH_PAGE; }
    HWND LIST() const { return GetDlgItem(PAGE(), IDC_SEARCH_LIST); }
    int ROWS() const { return static_cast<int>(SendMessageA(LIST(), LVM_GETITEMCOUNT, 0, 0)); }
    std::string CELL(int row, int column) const {
        char text[300] = "";
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(LIST(), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    std::vector<std::string> COLUMN(int column) const {
        std::vector<std::string> v;
        for (int r = 0; r < ROWS(); ++r) v.push_back(CELL(r, column));
        return v;
    }
    // A list notification about a row, as the list control sends it to the page.
    void NOTIFY_ROW(UINT code, int row) {
        NMITEMACTIVATE n{};
        n.hdr = {LIST(), IDC_SEARCH_LIST, code};
        n.iItem = row;
        SendMessageA(PAGE(), WM_NOTIFY, IDC_SEARCH_LIST, reinterpret_cast<LPARAM>(&n));
        PUMP();
    }
    void COLUMN_CLICK(int column) {
        NMLISTVIEW n{};
        n.hdr = {LIST(), IDC_SEARCH_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
        n.iItem = -1;
        n.iSubItem = column;
        SendMessageA(PAGE(), WM_NOTIFY, IDC_SEARCH_LIST, reinterpret_cast<LPARAM>(&n));
        PUMP();
    }
    void LETTER(char key) {
        NMLVKEYDOWN n{};
        n.hdr = {LIST(), IDC_SEARCH_LIST, static_cast<UINT>(LVN_KEYDOWN)};
        n.wVKey = static_cast<WORD>(key);
        SendMessageA(PAGE(), WM_NOTIFY, IDC_SEARCH_LIST, reinterpret_cast<LPARAM>(&n));
        PUMP();
    }
    void PAGE_COMMAND(int id) {
        SendMessageA(PAGE(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        PUMP();
    }
    std::string DETAILS() const { return TEXT_OF(GetDlgItem(PAGE(), IDC_SEARCH_DETAILS)); }
};

int MATCH_OF(const std::string& cell) { return cell.rfind("--", 0) == 0 ? 0 : std::atoi(cell.c_str()); }
}  // namespace

TEST_F(RamanPage, RamanSearchCommandListsTheHitsByFallingMatch) {
    MAKE_LIBRARY_AND_SAMPLE();
    COMMAND(IDM_MODE_RAMAN_SEARCH);   // compiles the missing library, then searches
    ASSERT_TRUE(IsWindowVisible(PAGE()));
    EXPECT_EQ(MODE_FLAGS.PANEL_MODE, PANEL_MODE_RAMAN_LIST);
    EXPECT_TRUE(fs::exists(RAMAN_LIB_FOLDER + SLOW_FILE_NAME));
    ASSERT_EQ(ROWS(), 4);
    EXPECT_EQ(TEXT_OF(GetDlgItem(PAGE(), IDC_SEARCH_BUTTON)), "Search");
    EXPECT_EQ(CELL(0, 1), "Quartz  (532nm)");
    EXPECT_EQ(CELL(0, 2), "R000020");
    EXPECT_EQ(CELL(0, 0).size(), 15u);   // right-justified in 12, three blanks after
    // a list that speaks UTF-16 asks with a room of its own: the cell comes cut to it, never empty
    wchar_t wide[8] = L"x";
    NMLVDISPINFOW ask{};
    ask.hdr = {LIST(), IDC_SEARCH_LIST, static_cast<UINT>(LVN_GETDISPINFOW)};
    ask.item.mask = LVIF_TEXT;
    ask.item.iSubItem = 1;
    ask.item.pszText = wide;
    ask.item.cchTextMax = 8;
    SendMessageA(PAGE(), WM_NOTIFY, IDC_SEARCH_LIST, reinterpret_cast<LPARAM>(&ask));
    EXPECT_STREQ(wide, L"Quartz ");
    int previous = 1000;
    for (const auto& cell : COLUMN(0)) {
        EXPECT_LE(MATCH_OF(cell), previous) << cell;
        previous = MATCH_OF(cell);
    }
    EXPECT_GT(MATCH_OF(CELL(0, 0)), 90);
    EXPECT_LT(MATCH_OF(CELL(1, 0)), MATCH_OF(CELL(0, 0)));
    // the list's header texts and the row look of a filled list
    HWND header = reinterpret_cast<HWND>(SendMessageA(LIST(), LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3);
    const auto ex = static_cast<DWORD>(SendMessageA(LIST(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(ex, static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_TRACKSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT));
    EXPECT_TRUE(DETAILS().rfind("Number of files in search library: ", 0) == 0) << DETAILS();
    // shown again (another tab and back): the hits keep their order by match
    const auto ids = COLUMN(2);
    ShowWindow(PAGE(), SW_HIDE);
    ShowWindow(PAGE(), SW_SHOW);
    PUMP();
    EXPECT_EQ(COLUMN(2), ids);
}

TEST_F(RamanPage, ColumnClicksReorderAndTheSelectedEntryStaysSelected) {
    MAKE_LIBRARY_AND_SAMPLE(true);
    COMMAND(IDM_MODE_RAMAN_LIBRARY);   // lists the library without searching
    ASSERT_EQ(ROWS(), 4);
    for (const auto& cell : COLUMN(0)) EXPECT_EQ(cell, "--             ");
    PAGE_COMMAND(IDC_SEARCH_BUTTON);
    ASSERT_EQ(ROWS(), 4);
    EXPECT_EQ(TEXT_OF(GetDlgItem(PAGE(), IDC_SEARCH_STATUS)), " ");
    const auto by_match = COLUMN(2);
    EXPECT_EQ(by_match[0], "R000020");

    // choose the Calcite row: its details show
    int calcite = -1;
    for (int r = 0; r < ROWS(); ++r)
        if (CELL(r, 2) == "R000010") calcite = r;
    ASSERT_GE(calcite, 0);
    LVITEMA sel{};
    sel.stateMask = sel.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(LIST(), LVM_SETITEMSTATE, static_cast<WPARAM>(calcite), reinterpret_cast<LPARAM>(&sel));
    PUMP();
    EXPECT_EQ(SEARCH_LIST_ROW, calcite);
    EXPECT_EQ(DETAILS(), "R000010\rCalcite\rCaCO3\rMinas Gerais, Brazil");

    COLUMN_CLICK(2);   // "ZIRVO ID:": rising ids
    EXPECT_EQ(COLUMN(2), (std::vector<std::string>{"R000005", "R000010", "R000020", "R000030"}));
    EXPECT_EQ(SEARCH_LIST_ROW, 1);   // Calcite, now in row 1
    EXPECT_EQ(SendMessageA(LIST(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_EQ(DETAILS(), "R000010\rCalcite\rCaCO3\rMinas Gerais, Brazil");

    COLUMN_CLICK(1);   // "Spectrum Name:": library order, the order of the name list
    std::vector<std::string> names;
    ASSERT_TRUE(READ_TEXT_LINES(RAMAN_LIB_FOLDER + NAME_LIST_FILE_NAME, names));
    ASSERT_EQ(names.size(), 4u);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(CELL(r, 1).substr(0, 4), names[static_cast<std::size_t>(r)].substr(0, 4)) << r;

    COLUMN_CLICK(0);   // back to the match order, without a new search
    EXPECT_EQ(COLUMN(2), by_match);
    EXPECT_EQ(CELL(SEARCH_LIST_ROW, 2), "R000010");
}

TEST_F(RamanPage, DoubleClickAddsTheHitAndAgainRemovesIt) {
    MAKE_LIBRARY_AND_SAMPLE();
    COMMAND(IDM_MODE_RAMAN_SEARCH);
    ASSERT_EQ(CELL(0, 2), "R000020");
    NOTIFY_ROW(NM_DBLCLK, 0);
    ASSERT_EQ(NUM_SPECTRA, 2);
    EXPECT_EQ(SPECDATA.NAME[SLOT(2)], "Quartz__R000020_532");
    EXPECT_EQ(CELL(0, 1), "<) Quartz  (532nm)");
    EXPECT_EQ(SEARCH_LIST_ROW, 0);
    EXPECT_EQ(SendMessageA(GetDlgItem(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_LIST), LVM_GETITEMCOUNT, 0, 0), 2);

    PAGE_COMMAND(IDM_SEARCH_VIEW);   // the popup's "View..." acts on the current row: removes it
    EXPECT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(CELL(0, 1), "Quartz  (532nm)");
    EXPECT_EQ(SendMessageA(GetDlgItem(WINDOW_HANDLES.HFILEMANAGER_PAGE, IDC_FM_LIST), LVM_GETITEMCOUNT, 0, 0), 1);

    NOTIFY_ROW(NM_DBLCLK, -1);   // off the rows: nothing changes
    EXPECT_EQ(NUM_SPECTRA, 1);
    EXPECT_EQ(CELL(0, 1), "Quartz  (532nm)");

    // a missing reference file is rebuilt from the combined library and added
    ASSERT_TRUE(fs::remove(RAMAN_LIB_FOLDER + "Quartz__R000020_532.txt"));
    ASSERT_TRUE(WRITE_TEXT_LINES(RAMAN_LIB_FOLDER + COMBINED_LIBRARY_NAME,
                                 {"##", "Quartz__R000020_532.txt", "400 5", "401 9", "402 4", "=="}));
    NOTIFY_ROW(NM_DBLCLK, 0);
    EXPECT_EQ(NUM_SPECTRA, 2);
    EXPECT_TRUE(fs::exists(RAMAN_LIB_FOLDER + "Quartz__R000020_532.txt"));
    EXPECT_EQ(CELL(0, 1), "<) Quartz  (532nm)");

    // the sample deleted, the hit is the last spectrum: removing it leaves the window as at start
    DELETE_SPECDATA_FILE(1);
    ASSERT_EQ(NUM_SPECTRA, 1);
    PAGE_COMMAND(IDM_SEARCH_VIEW);
    EXPECT_EQ(NUM_SPECTRA, 0);
    char title[64] = "";
    GetWindowTextA(WINDOW_HANDLES.HWND_MAIN, title, sizeof title);
    EXPECT_STREQ(title, MAIN_TITLE);
}

TEST_F(RamanPage, PopupMenuAndTheWebPageOfAnEntry) {
    MAKE_LIBRARY_AND_SAMPLE();
    COMMAND(IDM_MODE_RAMAN_SEARCH);
    // the menu resource: one popup with the two commands
    HMENU menu = LoadMenuA(WINDOW_HANDLES.HINSTANCE_MAIN, MAKEINTRESOURCEA(IDR_SEARCH_MENU));
    ASSERT_NE(menu, nullptr);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_EQ(GetMenuItemCount(popup), 2);
    char text[64] = "";
    GetMenuStringA(popup, IDM_SEARCH_VIEW, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "View...");
    GetMenuStringA(popup, IDM_SEARCH_OPEN_SITE, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Open ZIRVO Database....");
    DestroyMenu(menu);

    // a right click on a row shows the menu; it is closed from another thread
    {
        WindowWatcher menu("#32768", nullptr, [](HWND m) {
            EndMenu();
            PostMessageA(m, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        NOTIFY_ROW(NM_RCLICK, 2);   // the menu holds up the click until it is closed
        menu.WAIT();
        EXPECT_TRUE(menu.seen());
    }
    EXPECT_EQ(SEARCH_LIST_ROW, 2);

    NOTIFY_ROW(NM_CLICK, 0);
    PAGE_COMMAND(IDM_SEARCH_OPEN_SITE);
    ASSERT_EQ(OPENED.size(), 1u);
    EXPECT_EQ(OPENED[0], std::string(REFERENCE_SITE) + "/R000020");

    // an id that is no database id (a damaged name-info file) never reaches the system
    SEARCH_RESULTS.MIZIRVO_ID[SLOT(ENTRY_OF_ROW(0))] = "a&calc";
    ASSERT_EQ(CELL(0, 2), "a&calc ");
    PAGE_COMMAND(IDM_SEARCH_OPEN_SITE);
    NOTIFY_ROW(NM_CLICK, -1);
    PAGE_COMMAND(IDM_SEARCH_OPEN_SITE);
    EXPECT_EQ(OPENED.size(), 1u);
}

TEST_F(RamanPage, LetterKeysFindTheNextMineralAndShowItsDetails) {
    MAKE_LIBRARY_AND_SAMPLE(true);
    COMMAND(IDM_MODE_RAMAN_LIBRARY);
    COLUMN_CLICK(2);   // ids: Zircon, Calcite, Quartz, Albite
    ASSERT_EQ(COLUMN(2), (std::vector<std::string>{"R000005", "R000010", "R000020", "R000030"}));
    LETTER('Q');
    EXPECT_EQ(SEARCH_LIST_ROW, 2);
    EXPECT_EQ(DETAILS(), "R000020\rQuartz\rSiO2\rMinas Gerais, Brazil");
    LETTER('A');
    EXPECT_EQ(SEARCH_LIST_ROW, 3);
    LETTER('Z');   // wraps round to the first row
    EXPECT_EQ(SEARCH_LIST_ROW, 0);
    EXPECT_EQ(SendMessageA(LIST(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
    LETTER('X');   // no name with that letter: the row stays
    EXPECT_EQ(SEARCH_LIST_ROW, 0);
}

TEST_F(RamanPage, AnEmptyLibraryAsksToBeCompiled) {
    COMMAND(IDM_MODE_RAMAN_LIBRARY);
    ASSERT_TRUE(IsWindowVisible(PAGE()));
    EXPECT_EQ(ROWS(), 0);
    EXPECT_EQ(TEXT_OF(GetDlgItem(PAGE(), IDC_SEARCH_BUTTON)), "Compile");
    EXPECT_EQ(TEXT_OF(GetDlgItem(PAGE(), IDC_SEARCH_STATUS)), TXT_LIBRARY_NEEDS_COMPILING);
    EXPECT_EQ(DETAILS(), "Number of files in search library:            0");
    // with references in the folder the button compiles and lists them
    REFERENCE("Quartz__R000020_532.txt", "Quartz", "R000020", "SiO2", {{464.0f, 1000.0f}});
    PAGE_COMMAND(IDC_SEARCH_BUTTON);
    EXPECT_EQ(ROWS(), 1);
    EXPECT_EQ(TEXT_OF(GetDlgItem(PAGE(), IDC_SEARCH_BUTTON)), "Search");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(PAGE(), IDC_SEARCH_BUTTON)));
}

TEST_F(RamanPage, EmptyFolderSaysWhereReferencesGoThenTheExamplesCompileAndFindCalcite) {
    // the example calcite spectrum as the primary spectrum, the library folder empty
    WORK_FILE = std::string(VX_SOURCE_DIR) + "/examples/calcite_raman.zirvo";
    READ_SPECDATA_FILE(3);
    ASSERT_EQ(NUM_SPECTRA, 1);
    COMMAND(IDM_MODE_RAMAN_LIBRARY);
    ASSERT_TRUE(IsWindowVisible(PAGE()));
    EXPECT_EQ(TEXT_OF(GetDlgItem(PAGE(), IDC_SEARCH_BUTTON)), "Compile");
    ANSWER_QUESTIONS();
    PAGE_COMMAND(IDC_SEARCH_BUTTON);
    ASSERT_EQ(QUESTIONS.size(), 1u);   // one message, naming the folder
    EXPECT_EQ(QUESTIONS[0].title, TTL_RAMAN_LIBRARY);
    EXPECT_NE(QUESTIONS[0].text.find(TRIM_RIGHT(RAMAN_LIB_FOLDER)), std::string::npos) << QUESTIONS[0].text;
    EXPECT_EQ(LIBRARY_FOLDER_NAMES(), std::vector<std::string>{LOCK_FILE_NAME});   // no library file
    EXPECT_EQ(TEXT_OF(GetDlgItem(PAGE(), IDC_SEARCH_BUTTON)), "Compile");
    EXPECT_EQ(ROWS(), 0);
    // the example references added: Compile compiles, searches and lists calcite first
    for (const auto& e : fs::directory_iterator(std::string(VX_SOURCE_DIR) + "/examples/RamanLib"))
        fs::copy_file(e.path(), fs::path(RAMAN_LIB_FOLDER) / e.path().filename());
    QUESTIONS.clear();
    PAGE_COMMAND(IDC_SEARCH_BUTTON);
    EXPECT_TRUE(QUESTIONS.empty());
    ASSERT_EQ(ROWS(), 8);
    EXPECT_EQ(CELL(0, 1), "Calcite  (532nm)");
    EXPECT_GT(MATCH_OF(CELL(0, 0)), MATCH_OF(CELL(1, 0)));
    EXPECT_EQ(TEXT_OF(GetDlgItem(PAGE(), IDC_SEARCH_BUTTON)), "Search");
    EXPECT_EQ(TEXT_OF(GetDlgItem(PAGE(), IDC_SEARCH_STATUS)), " ");
    // a search of the compiled library: the same first hit, the status line blank again
    PAGE_COMMAND(IDC_SEARCH_BUTTON);
    EXPECT_EQ(CELL(0, 1), "Calcite  (532nm)");
    EXPECT_EQ(TEXT_OF(GetDlgItem(PAGE(), IDC_SEARCH_STATUS)), " ");
}

TEST_F(RamanPage, RamanSearchCommandThatCompilesLeavesTheStatusLineBlank) {
    MAKE_LIBRARY_AND_SAMPLE();
    COMMAND(IDM_MODE_RAMAN_SEARCH);   // compiles the missing library, then searches
    ASSERT_TRUE(IsWindowVisible(PAGE()));
    EXPECT_EQ(CELL(0, 1), "Quartz  (532nm)");
    EXPECT_EQ(TEXT_OF(GetDlgItem(PAGE(), IDC_SEARCH_STATUS)), " ");
}

TEST_F(RamanPage, ConsistencyExamSaysWhereItsReportsAreOrWhichOneCouldNotBeWritten) {
    // F8 with the Raman page never opened: the end of the exam is still told
    MAKE_LIBRARY_AND_SAMPLE(true);
    ASSERT_TRUE(fs::exists(RAMAN_LIB_FOLDER + SLOW_FILE_NAME));
    ANSWER_QUESTIONS({IDYES});
    COMMAND(IDM_CONSISTENCY_EXAM);
    ASSERT_EQ(QUESTIONS.size(), 2u);
    EXPECT_EQ(QUESTIONS[0].title, TTL_CONSISTENCY_ASK);
    EXPECT_EQ(QUESTIONS[1].title, TTL_CONSISTENCY_EXAM);
    EXPECT_EQ(QUESTIONS[1].text, EXAM_FINISHED_TEXT(SEARCH_RECORDS_FOLDER));
    const std::string all = SEARCH_RECORDS_FOLDER + REPORT_ALL_FILES;
    const auto before = READ_FILE_BYTES(all);
    ASSERT_TRUE(before && !before->empty());
    // a folder in the place of a report: that report is named, the others stay as they were
    const std::string blocked = SEARCH_RECORDS_FOLDER + REPORT_NO_NAME;
    fs::remove(blocked);
    fs::create_directories(blocked);
    WRITE_TEXT_LINES(SEARCH_RECORDS_FOLDER + REPORT_HI_MATCH, {"from an earlier run"});
    ANSWER_QUESTIONS({IDYES});
    COMMAND(IDM_CONSISTENCY_EXAM);
    ASSERT_EQ(QUESTIONS.size(), 2u);
    EXPECT_EQ(QUESTIONS[1].title, TTL_CONSISTENCY_EXAM);
    EXAM_OUTCOME blocked_outcome;
    blocked_outcome.NOT_WRITTEN = blocked;
    blocked_outcome.NEW_REPORTS = {REPORT_ALL_FILES};
    EXPECT_EQ(QUESTIONS[1].text, EXAM_OUTCOME_TEXT(blocked_outcome, SEARCH_RECORDS_FOLDER));
    EXPECT_EQ(READ_FILE_BYTES(SEARCH_RECORDS_FOLDER + REPORT_HI_MATCH).value_or(""), "from an earlier run\r\n");
    EXPECT_TRUE(fs::is_directory(blocked));
    fs::remove_all(blocked);
}

TEST_F(RamanPage, CompileNamesTheFilesItLeftOut) {
    MAKE_LIBRARY_AND_SAMPLE();
    ASSERT_TRUE(WRITE_TEXT_LINES(RAMAN_LIB_FOLDER + "Broken__R000099_532.txt", {"##NAMES=Broken", "900 1", "800 2", "700 3"}));
    COMMAND(IDM_MODE_RAMAN_LIBRARY);
    ASSERT_TRUE(IsWindowVisible(PAGE()));
    ANSWER_QUESTIONS();
    PAGE_COMMAND(IDC_SEARCH_BUTTON);   // "Compile"
    ASSERT_EQ(QUESTIONS.size(), 1u);
    EXPECT_EQ(QUESTIONS[0].title, TTL_RAMAN_LIBRARY);
    EXPECT_EQ(QUESTIONS[0].text, SKIPPED_REFERENCES_TEXT({"Broken__R000099_532.txt"}));
    EXPECT_EQ(ROWS(), 4);   // the four good references are listed
}
