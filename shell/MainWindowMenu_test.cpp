/*
 * Checks the rules behind the two popup menus as plain data, without a window. Each menu test
 * passes in a state, turns the resulting command list into a map through STATES and looks up
 * single commands. A command absent from the map is one the rules leave alone, which differs from
 * one listed as disabled.
 */
#include "shell/MainWindowMenu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "resources/resource.h"

namespace {
// A command listed twice fails the test without stopping it, and the later entry wins. Callers
// read with at(), which throws for a command that was not listed, so a missing one fails too.
std::map<int, bool> STATES(const std::vector<COMMAND_STATE>& v) {
    std::map<int, bool> m;
    for (const COMMAND_STATE& s : v) {
        EXPECT_EQ(m.count(s.COMMAND), 0u) << "named twice: " << s.COMMAND;
        m[s.COMMAND] = s.ENABLED;
    }
    return m;
}
}  // namespace

TEST(PopupMenus, PlotMenuFollowsSpectraCrossHairZoomAndUndo) {
    // Starts as true so that the false expected below must come from the call.
    bool another = true;
    // Nothing loaded: no Open Another, background and CRE greyed, Zoom Full left alone;
    // undo is asked even then.
    auto m = STATES(PLOT_MENU_STATES({0, false, false, true, false}, another));
    EXPECT_FALSE(another);
    EXPECT_FALSE(m.at(IDM_AUTO_BACKGROUND));
    EXPECT_FALSE(m.at(IDM_AUTO_CRE));
    EXPECT_EQ(m.count(IDM_ZOOM_FULL), 0u);
    EXPECT_TRUE(m.at(IDM_UNDO));
    EXPECT_FALSE(m.at(IDM_REDO));
    EXPECT_FALSE(m.at(IDM_TRIM_LEFT));
    for (int c : {IDM_OPEN, IDM_REVERSE_X}) EXPECT_EQ(m.count(c), 0u) << c;   // always enabled

    // Loaded, full view, cross-hair shown.
    m = STATES(PLOT_MENU_STATES({2, true, true, false, true}, another));
    EXPECT_TRUE(another);
    EXPECT_FALSE(m.at(IDM_ZOOM_FULL));
    for (int c : {IDM_TRIM_LEFT, IDM_TRIM_RIGHT, IDM_AUTO_BACKGROUND, IDM_AUTO_CRE, IDM_REDO}) EXPECT_TRUE(m.at(c)) << c;
    EXPECT_FALSE(m.at(IDM_UNDO));
    // Zoomed in, no cross-hair.
    m = STATES(PLOT_MENU_STATES({2, false, false, false, false}, another));
    EXPECT_TRUE(m.at(IDM_ZOOM_FULL));
    EXPECT_FALSE(m.at(IDM_TRIM_LEFT));
    EXPECT_FALSE(m.at(IDM_TRIM_RIGHT));
}

TEST(PopupMenus, SpectrumMenuByTheSpectrumUnderTheMouse) {
    std::vector<COMMAND_STATE> v;
    for (int slot : {-1, 0, 4}) EXPECT_FALSE(SPECTRUM_MENU_STATES({slot, 3, 1, false}, v)) << slot;   // not shown
    EXPECT_TRUE(v.empty());

    ASSERT_TRUE(SPECTRUM_MENU_STATES({2, 3, 2, false}, v));   // on the primary spectrum
    auto m = STATES(v);
    EXPECT_FALSE(m.at(IDM_SPECTRUM_NAME));
    EXPECT_FALSE(m.at(IDM_MAKE_INVISIBLE));
    EXPECT_FALSE(m.at(IDM_MAKE_PRIMARY));
    for (int c : {IDM_ADJUST_SCALE, IDM_DELETE_SPECTRUM, IDM_EDIT_DATA_FILE, IDM_ADJUST_DATA_TYPE})
        EXPECT_TRUE(m.at(c)) << c;

    // v still holds the first call's commands: if this call appended to them, STATES would report
    // duplicates.
    ASSERT_TRUE(SPECTRUM_MENU_STATES({3, 3, 2, true}, v));    // another one, a Scale dialog open
    m = STATES(v);
    EXPECT_TRUE(m.at(IDM_MAKE_INVISIBLE));
    EXPECT_TRUE(m.at(IDM_MAKE_PRIMARY));
    EXPECT_FALSE(m.at(IDM_ADJUST_SCALE));
}

TEST(PopupMenus, NameLabelLosesTrailingBlanksAndStopsAt256) {
    EXPECT_EQ(SPECTRUM_MENU_NAME_LABEL("quartz_raman    "), "Name: quartz_raman");
    EXPECT_EQ(SPECTRUM_MENU_NAME_LABEL("  lead"), "Name:   lead");
    // The prefix takes 6 characters, so 250 of the 256 letters remain and the cut falls at the
    // end.
    const std::string label = SPECTRUM_MENU_NAME_LABEL(std::string(256, 'q'));
    EXPECT_EQ(label.size(), 256u);
    EXPECT_EQ(label.substr(0, 7), "Name: q");
}
