#include "shell/MainWindowArrangement.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <map>

#include "resources/resource.h"
#include "shell/MainWindowScrolling.h"
#include "shell/MainWindowToolBar.h"

namespace {
void EXPECT_BOX(const PIXEL_BOX& b, int l, int t, int r, int bo, const char* what) {
    EXPECT_EQ(b.left, l) << what;
    EXPECT_EQ(b.top, t) << what;
    EXPECT_EQ(b.right, r) << what;
    EXPECT_EQ(b.bottom, bo) << what;
}
}  // namespace

TEST(PlotLayout, StandardFramesOfA1000By600ClientArea) {
    PIXEL_BOX m, s;
    PLOT_FRAMES(1000, 600, false, 340, m, s);
    const PLOT_LAYOUT L = INNER_PLOT_REGIONS(m, s);
    EXPECT_BOX(L.MAIN_FRAME, 50, 36, 950, 420, "main frame");
    EXPECT_BOX(L.MAIN, 52, 38, 948, 418, "main");
    EXPECT_BOX(L.SEC_FRAME, 50, 452, 950, 554, "strip frame");
    EXPECT_BOX(L.SEC, 52, 454, 948, 552, "strip");
    EXPECT_BOX(L.GAP, 52, 420, 948, 452, "gap");
}

TEST(PlotLayout, DockedFramesLeaveRoomForThePanel) {
    PIXEL_BOX m, s;
    PLOT_FRAMES(1000, 600, true, 340, m, s);   // q = 1 - 350 / 1000
    EXPECT_BOX(m, 30, 36, 650, 420, "main frame");
    EXPECT_BOX(s, 30, 452, 650, 554, "strip frame");
}

TEST(PlotLayout, LowWindowCapsTheStripStart) {
    PIXEL_BOX m, s;
    PLOT_FRAMES(1000, 110, false, 0, m, s);        // 0.7 + 32/110 is above 0.99
    EXPECT_EQ(s.top, 109);                          // NINT(0.99 * 110) = NINT(108.9)
    PLOT_FRAMES(1000, 111, false, 0, m, s);        // s = 0.98829 in 32 bits
    EXPECT_EQ(s.top, 110);                          // NINT(109.70)
    PLOT_FRAMES(1000, 0, false, 0, m, s);           // a minimised window divides by nothing
    EXPECT_EQ(s.top, 0);
}

TEST(PlotLayout, RectangleRuleRoundsHalvesAwayFromZero) {
    EXPECT_BOX(SET_UP_RECT_RGN(10, 10, 0.25f, 0.75f, 0.05f, 0.95f, 1, 2, 3, 4), 4, 4, 6, 6, "halves");
}

TEST(PlotLayout, DockedPanelPlace) {
    // Main window at (100, 50)-(1108, 700), its client area from row 96 on, 600 high: the
    // panel's top is the main plot frame's, NINT(6.0) + 30 below the client top, whatever
    // the frame below the client area (4 pixels here, 14 in the second case).
    for (int bottom : {700, 710}) {
        const PIXEL_POINT p = DOCKED_PANEL_PLACE(PIXEL_BOX{100, 50, 1108, bottom}, 96, 600, 350);
        EXPECT_EQ(p.X, 1108 - 350 - 4);
        EXPECT_EQ(p.Y, 96 + 6 + 30) << bottom;
    }
    EXPECT_EQ(DOCKED_PANEL_PLACE(PIXEL_BOX{0, 0, 300, 400}, 20, 350, 400).X, 0);   // never left of the screen
}

TEST(Scrolling, ByAThirdAndStoppingAtTheDataLimits) {
    struct Case { int dir; float xmin, xmax, dmin, dmax; bool moved; float new_min, new_max; };
    const Case cases[] = {
        {1, 0.0f, 90.0f, 0.0f, 300.0f, true, 30.0f, 120.0f},       // a third of the width
        {1, 200.0f, 290.0f, 0.0f, 300.0f, true, 210.0f, 300.0f},   // only up to the end
        {1, 210.0f, 300.0f, 0.0f, 300.0f, false, 210.0f, 300.0f},  // already at the end
        {2, 30.0f, 120.0f, 0.0f, 300.0f, true, 0.0f, 90.0f},
        {2, 10.0f, 100.0f, 0.0f, 300.0f, true, 0.0f, 90.0f},
        {2, 0.0f, 90.0f, 0.0f, 300.0f, false, 0.0f, 90.0f},
        {1, -10.0f, 400.0f, 0.0f, 300.0f, false, -10.0f, 400.0f},  // wider than the data
        {2, -10.0f, 400.0f, 0.0f, 300.0f, false, -10.0f, 400.0f},
        {1, 250.0f, 320.0f, 0.0f, 300.0f, true, 230.0f, 300.0f},   // past the end: moved back
    };
    for (const Case& c : cases) {
        float lo = c.xmin, hi = c.xmax;
        EXPECT_EQ(SCROLL_X_WINDOW(c.dir, lo, hi, c.dmin, c.dmax), c.moved) << c.dir << " " << c.xmin;
        EXPECT_FLOAT_EQ(lo, c.new_min) << c.dir << " " << c.xmin;
        EXPECT_FLOAT_EQ(hi, c.new_max) << c.dir << " " << c.xmin;
    }
}

namespace {
std::map<int, bool> AS_MAP(const std::vector<COMMAND_STATE>& v) {
    std::map<int, bool> m;
    for (const COMMAND_STATE& s : v) {
        EXPECT_EQ(m.count(s.COMMAND), 0u) << "named twice: " << s.COMMAND;
        m[s.COMMAND] = s.ENABLED;
    }
    return m;
}
}  // namespace

TEST(CommandStates, ToolBarInEveryProgramState) {
    const int modes[] = {IDM_MODE_FILE_MANAGER, IDM_MODE_EDIT_SPECTRUM, IDM_MODE_RAMAN_LIBRARY, IDM_MODE_XRAY};
    // Nothing loaded, panel closed: of the changed buttons only Raman Library is usable.
    auto m = AS_MAP(TOOLBAR_STATES({0, 0, true, false, false}));
    EXPECT_EQ(m.count(IDM_OPEN), 0u);
    EXPECT_EQ(m.count(IDM_SCROLL_LEFT), 0u);   // scroll buttons keep their state
    for (auto [c, on] : m) EXPECT_EQ(on, c == IDM_MODE_RAMAN_LIBRARY) << c;
    m = AS_MAP(TOOLBAR_STATES({0, PANEL_OPEN_VALUE, false, false, false}));
    EXPECT_FALSE(m.at(IDM_MODE_RAMAN_LIBRARY));

    // Loaded, full view, panel closed.
    m = AS_MAP(TOOLBAR_STATES({2, 0, false, false, false}));
    for (int c : {IDM_OPEN_ANOTHER, IDM_SAVE, IDM_PRINT, IDM_AUTO_BACKGROUND, IDM_REVERSE_X, IDM_AUTO_CRE})
        EXPECT_TRUE(m.at(c)) << c;
    EXPECT_FALSE(m.at(IDM_SCROLL_LEFT));
    EXPECT_FALSE(m.at(IDM_SCROLL_RIGHT));
    for (int c : modes) EXPECT_TRUE(m.at(c)) << c;
    // Zoomed in, panel open.
    m = AS_MAP(TOOLBAR_STATES({2, PANEL_OPEN_VALUE, true, false, false}));
    EXPECT_TRUE(m.at(IDM_SCROLL_LEFT));
    EXPECT_TRUE(m.at(IDM_SCROLL_RIGHT));
    for (int c : modes) EXPECT_FALSE(m.at(c)) << c;
    // A panel state that is neither closed nor open changes no mode button.
    m = AS_MAP(TOOLBAR_STATES({2, 5, true, false, false}));
    for (int c : modes) EXPECT_EQ(m.count(c), 0u) << c;
}

TEST(CommandStates, ViewShowsPartEvenWhenTouchingOneEnd) {
    EXPECT_FALSE(VIEW_SHOWS_PART(0.0f, 100.0f, 0.0f, 100.0f));
    EXPECT_TRUE(VIEW_SHOWS_PART(0.0f, 60.0f, 0.0f, 100.0f));
    EXPECT_TRUE(VIEW_SHOWS_PART(40.0f, 100.0f, 0.0f, 100.0f));
    EXPECT_FALSE(VIEW_SHOWS_PART(-5.0f, 105.0f, 0.0f, 100.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(VIEW_SHOWS_PART(nan, nan, 0.0f, 100.0f));
}

TEST(CommandStates, MenuBarInEveryProgramState) {
    bool another = true;
    auto m = AS_MAP(MENU_BAR_STATES({0, 0, false, true, true}, another));
    EXPECT_FALSE(another);
    EXPECT_TRUE(m.at(IDM_PRINT_SETUP));
    for (int c : {IDM_SAVE, IDM_SAVE_AS, IDM_PRINT, IDM_UNDO, IDM_REDO, IDM_MODE_RAMAN_SEARCH, IDM_MODE_XRAY,
                  IDM_MODE_EDIT_SPECTRUM, IDM_MODE_FILE_MANAGER})
        EXPECT_FALSE(m.at(c)) << c;
    for (int c : {IDM_OPEN, IDM_EXIT, IDM_PREFERENCES, IDM_ABOUT}) EXPECT_EQ(m.count(c), 0u) << c;

    m = AS_MAP(MENU_BAR_STATES({1, 0, false, true, false}, another));
    EXPECT_TRUE(another);
    for (int c : {IDM_SAVE, IDM_SAVE_AS, IDM_PRINT, IDM_PRINT_SETUP, IDM_UNDO, IDM_MODE_XRAY}) EXPECT_TRUE(m.at(c)) << c;
    EXPECT_FALSE(m.at(IDM_REDO));
    m = AS_MAP(MENU_BAR_STATES({1, PANEL_OPEN_VALUE, false, false, true}, another));
    EXPECT_FALSE(m.at(IDM_UNDO));
    EXPECT_TRUE(m.at(IDM_REDO));
    for (int c : {IDM_MODE_RAMAN_SEARCH, IDM_MODE_XRAY, IDM_MODE_EDIT_SPECTRUM, IDM_MODE_FILE_MANAGER})
        EXPECT_FALSE(m.at(c)) << c;
}

TEST(MainWindowArrangement, DockedPanelHeightStaysAboveTheStatusBar) {
    const struct {
        int natural, top, bottom, minimum, height;
    } cases[] = {
        {575, 80, 900, 60, 575},   // room enough: its own height
        {575, 80, 655, 60, 575},   // exactly
        {575, 80, 576, 60, 496},   // the default window: down to the status bar's top
        {575, 80, 120, 60, 60},    // a very low window: caption and button still there
        {50, 80, 60, 60, 50},      // never taller than its own height
    };
    for (const auto& c : cases)
        EXPECT_EQ(DOCKED_PANEL_HEIGHT(c.natural, c.top, c.bottom, c.minimum), c.height)
            << c.natural << " " << c.top << ".." << c.bottom;
}
