// The Scale dialog as the user sees it: the slider's thumb is drawn where the slider's
// position puts it from the first time the dialog opens in a run, and a click on ">"
// moves it there without leaving a second thumb behind. The test reads the screen and
// clicks with the real mouse, so it runs alone; it runs in Wine's virtual desktop and on
// a desktop of its own under a window manager.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/VeldrimaxWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"

namespace {

// The columns of the slider (in its client coordinates) in which a thumb is drawn on the
// screen: columns with a pixel other than the dialog face above or below the channel.
// The channel's own rows and the slider's outermost pixels (where a focus frame goes) are
// left out.
std::vector<int> THUMB_COLUMNS(HWND slider) {
    RECT client{}, channel{};
    GetClientRect(slider, &client);
    SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    RECT screen = client;
    MapWindowPoints(slider, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    const auto px = GRAB_SCREEN(screen);
    const int w = client.right, h = client.bottom;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    std::vector<int> columns;
    for (int x = 2; x < w - 2; ++x)
        for (int y = 2; y < h - 2; ++y) {
            if (y >= channel.top - 1 && y <= channel.bottom) continue;
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
            if (RGB(px[i + 2], px[i + 1], px[i]) != face) {
                columns.push_back(x);
                break;
            }
        }
    return columns;
}

// Where the slider's position puts the thumb's centre: along the channel, in proportion.
int EXPECTED_CENTRE(HWND slider) {
    RECT channel{};
    SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const auto min = SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), max = SendMessageA(slider, TBM_GETRANGEMAX, 0, 0);
    const auto pos = SendMessageA(slider, TBM_GETPOS, 0, 0);
    return static_cast<int>(channel.left + (channel.right - channel.left) * (pos - min) / (max - min));
}

// One thumb on the screen, in one run of columns, around where the position puts it.
bool ONE_THUMB_IN_PLACE(HWND slider) {
    const std::vector<int> c = THUMB_COLUMNS(slider);
    if (c.empty() || c.back() - c.front() + 1 != static_cast<int>(c.size())) return false;
    const int centre = EXPECTED_CENTRE(slider);
    return c.front() <= centre && centre <= c.back() && c.back() - c.front() < 30;
}

std::string DESCRIBE(HWND slider) {
    std::string s = "thumb columns:";
    for (int x : THUMB_COLUMNS(slider)) s += " " + std::to_string(x);
    return s + "; the position puts its centre at " + std::to_string(EXPECTED_CENTRE(slider));
}

class ScaleOnScreen : public AppTest {
  protected:
    ScaleOnScreen() : AppTest("vx_scale_screen_") {}
    void SetUp() override {
        RESET_COLLECTION_AND_VIEW();
        AppTest::SetUp();
    }
};

}  // namespace

TEST_F(ScaleOnScreen, TheSliderShowsOneThumbWhereItsPositionPutsIt) {
    LOAD_BY_HAND({1.0f, 2.0f, 3.0f}, {0.0f, 1000.0f, 10.0f}, "calcite", folder_);
    MAIN_VIEW_STATE.SPEC_UNDER_MOUSE = 1;
    COMMAND(IDM_ADJUST_SCALE);
    PUMP();
    const HWND dialog = FIND_OWN_WINDOW(nullptr, "Scale: calcite");
    ASSERT_NE(dialog, nullptr);
    const HWND slider = GetDlgItem(dialog, IDC_SCALE_SLIDER);
    ASSERT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 0);   // scale 1, in the middle of -50..50
    EXPECT_TRUE(PUMP_UNTIL([&] { return ONE_THUMB_IN_PLACE(slider); })) << "first open: " << DESCRIBE(slider);

    RECT up{};
    GetWindowRect(GetDlgItem(dialog, IDC_SCALE_UP), &up);
    ASSERT_TRUE(SEND_INPUT_TAKEN(CLICK_EVENTS({(up.left + up.right) / 2, (up.top + up.bottom) / 2})));
    EXPECT_TRUE(PUMP_UNTIL([&] { return SendMessageA(slider, TBM_GETPOS, 0, 0) == 1 && ONE_THUMB_IN_PLACE(slider); }))
        << "after \">\": " << DESCRIBE(slider);
}
