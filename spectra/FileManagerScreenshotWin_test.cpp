// The picture of the main window with three spectra loaded and the File Manager page
// docked beside the plot, written to opening_screenshot.bmp for people to look at. It is
// read from the screen, so this program runs alone (no other test's window covers it),
// and the picture is taken once two grabs in a row agree.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"

namespace {
// True when `upper` lies above `lower` in the order of the top-level windows.
bool ABOVE(HWND upper, HWND lower) {
    for (HWND w = GetWindow(lower, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
        if (w == upper) return true;
    return false;
}

class FileManagerScreenshot : public AppTest {
  protected:
    FileManagerScreenshot() : AppTest("vx_shot_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        MAIN_VIEW_STATE = MAIN_VIEW_STATE_RECORD{};
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        MODE_FLAGS.STARTUP_FILE = false;   // the test's own arguments name no spectrum
        SetWindowPos(main_, nullptr, 0, 0, 1200, 760, SWP_NOZORDER);
        PUMP();
    }
};
}  // namespace

TEST_F(FileManagerScreenshot, ThreeSpectraWithTheFileManagerDocked) {
    const std::pair<const char*, int> files[] = {{"quartz_raman.zirvo", 3}, {"calcite_raman.zirvo", 4},
                                                 {"mixture_raman.txt", 4}};
    for (const auto& [name, mode] : files) {
        WORK_FILE = EXAMPLE(name);
        READ_SPECDATA_FILE(mode);
    }
    PREFERENCES.PANEL_DOCKED = true;
    COMMAND(IDM_MODE_FILE_MANAGER);
    PUMP();
    HWND page = WINDOW_HANDLES.HFILEMANAGER_PAGE;
    ASSERT_EQ(SendMessageA(GetDlgItem(page, IDC_FM_LIST), LVM_GETITEMCOUNT, 0, 0), 3);
    // The page lies over its panel, or the panel's empty tab area is all one sees.
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_EQ(GetParent(page), WINDOW_HANDLES.HPANEL);   // a child window, drawn over the tab area
    EXPECT_TRUE(ABOVE(page, WINDOW_HANDLES.HPANEL_TAB));

    RECT r{};
    GetWindowRect(main_, &r);
    std::vector<unsigned char> pixels, previous;
    for (int i = 0; i < 50 && (pixels.empty() || pixels != previous); ++i) {
        RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PUMP_FOR(100);
        previous = std::move(pixels);
        pixels = GRAB_SCREEN(r);
    }
    EXPECT_EQ(pixels, previous);
    EXPECT_TRUE(SAVE_SCREEN_BMP(r, "opening_screenshot.bmp"));
}
