// The X-ray preferences page on the real X-Ray page, driven with messages: an Ed value that
// gives no detector angle, or a typed angle outside 0 to 180 degrees, is refused with a message.
#include "xray/XrayPrefDialogRoutinesWin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "resources/XrayPage.h"
#include "resources/resource.h"
#include "spectra/SpecDataManagerWin.h"
#include "tests/WinTestSupport.h"
#include "xray/XrayPrefDialogRoutines.h"

namespace {

// The panel open on the X-Ray page with the energy-dispersive example as the primary spectrum.
class XrayPrefPage : public AppTest {
  protected:
    XrayPrefPage() : AppTest("vx_xraypref_") {}
    void SetUp() override {
        PREFERENCES = PREFERENCES_RECORD{};
        MODE_FLAGS = MODE_FLAGS_RECORD{};
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        std::string path = std::string(VX_SOURCE_DIR) + "/examples/garnet_edx.txt";
        std::replace(path.begin(), path.end(), '/', '\\');
        WORK_FILE = "Z:" + path;
        READ_SPECDATA_FILE(3);
        PUMP();
        ASSERT_EQ(NUM_SPECTRA, 1);
        COMMAND(IDM_MODE_XRAY);
        PUMP();
        ASSERT_TRUE(IsWindow(PREF()));
        SET_UP_XRAY_PREF_BOX(PREF());   // as opening a spectrum file does
    }
    static HWND PREF() { return WINDOW_HANDLES.HXRAY_PREF_PAGE; }
    static void PRESS(int id) {
        SendMessageA(GetDlgItem(PREF(), id), BM_CLICK, 0, 0);
        PUMP();
    }
};

TEST_F(XrayPrefPage, EdWithoutADetectorAngleIsRefusedAndTheOldAngleStays) {
    const float angle = SPECDATA.WAVE_INFO[SLOT(PRIMARY_SPEC)];
    ASSERT_GT(angle, 0.0f);
    PRESS(IDC_XPREF_ED);
    ASSERT_EQ(IsDlgButtonChecked(PREF(), IDC_XPREF_ED), static_cast<UINT>(BST_CHECKED));
    ANSWER_QUESTIONS();
    for (const char* ed : {"5", "-6.1"}) {
        SetDlgItemTextA(PREF(), IDC_XPREF_WAVE1, ed);
        PRESS(IDC_XPREF_SET_WAVE);
        EXPECT_EQ(SPECDATA.WAVE_INFO[SLOT(PRIMARY_SPEC)], angle) << ed;
    }
    ASSERT_EQ(QUESTIONS.size(), 2u);   // one message each time
    EXPECT_EQ(QUESTIONS[0].title, "Detector Angle");
    EXPECT_EQ(QUESTIONS[0].text, "This Ed gives no detector angle (Ed must be above 6.19921). The angle was not changed.");

    // an Ed that gives an angle is taken without a word
    SetDlgItemTextA(PREF(), IDC_XPREF_WAVE1, "62");
    PRESS(IDC_XPREF_SET_WAVE);
    EXPECT_NEAR(SPECDATA.WAVE_INFO[SLOT(PRIMARY_SPEC)], 11.4768f, 2e-3f);
    EXPECT_EQ(QUESTIONS.size(), 2u);
}

TEST_F(XrayPrefPage, ATypedAngleOutsideZeroTo180IsRefusedAndTheOldAngleStays) {
    PRESS(IDC_XPREF_2T);
    ASSERT_EQ(IsDlgButtonChecked(PREF(), IDC_XPREF_2T), static_cast<UINT>(BST_CHECKED));
    SetDlgItemTextA(PREF(), IDC_XPREF_WAVE2, "12");
    PRESS(IDC_XPREF_SET_WAVE);
    ASSERT_EQ(SPECDATA.WAVE_INFO[SLOT(PRIMARY_SPEC)], 12.0f);
    ANSWER_QUESTIONS();
    for (const char* angle : {"-10", "200", "1e30"}) {
        SetDlgItemTextA(PREF(), IDC_XPREF_WAVE2, angle);
        PRESS(IDC_XPREF_SET_WAVE);
        EXPECT_EQ(SPECDATA.WAVE_INFO[SLOT(PRIMARY_SPEC)], 12.0f) << angle;
    }
    ASSERT_EQ(QUESTIONS.size(), 3u);   // one message each time
    for (const auto& q : QUESTIONS) {
        EXPECT_EQ(q.title, "Detector Angle");
        EXPECT_EQ(q.text, "The detector angle must lie between 0 and 180 degrees. The angle was not changed.");
    }
}

}  // namespace
