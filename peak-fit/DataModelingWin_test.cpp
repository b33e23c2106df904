// The fit's messages as real message boxes, answered by a helper thread as a user would.
#include "peak-fit/DataModelingWin.h"

#include "peak-fit/DataModeling.h"
#include "shell/Veldrimaxglobals.h"
#include "tests/WinTestSupport.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

int FLIP_CALLS = 0;
// Ignores its parameter, so no step can settle the fit. Against data of 1 with sigma 1, even
// evaluations give a chi-square near 1e6 - eval (1000000, then 999998), a drop well above the
// tolerance; odd ones give 3e8 and are rejected. Alternating the two keeps the damping bounded.
void NEVER_SETTLES(float& y, std::span<float> dyda, float, std::span<const float>, int) {
    // Integer division gives three successive calls one evaluation number, so the data must have
    // exactly three points.
    const int eval = FLIP_CALLS++ / 3;
    y = eval % 2 != 0 ? 1.0f - 1.0e4f : 1.0f - std::sqrt((1.0e6f - static_cast<float>(eval)) / 3.0f);
    // A nonzero slope keeps the 1x1 curvature matrix invertible, so the run reaches the cap
    // instead of the error box.
    dyda[0] = 1.0f;
}

TEST(FitMessageBoxes, ErrorBoxAndKeepGoingQuestion) {
    INSTALL_FIT_MESSAGE_BOXES();
    PREFERENCES.PEAK_SHAPE = PEAK_SHAPE_PSEUDO_VOIGT;   // no profile: the first inversion fails
    PREFERENCES.DOUBLET_MODE = DOUBLET_SINGLET;
    std::vector<float> x(21), y(21, 5.0f), sd(21, 1.0f);
    for (int i = 0; i < 21; ++i) x[static_cast<std::size_t>(i)] = 39.8f + 0.02f * static_cast<float>(i);
    float p[4] = {100.0f, 0.1f, 40.0f, 5.0f};
    const std::vector<std::string> titles{"Keep Going?", "Error"};
    // Must exist before the fit runs, since a message box blocks the calling thread until it is
    // answered.
    BoxAnswerer error_box(titles, {IDOK});
    LEVMARQ_FIT(1, x, y, sd, 1e-6f, p, 4, COMMON_PEAK_FIT_FUNCS, true);
    EXPECT_FALSE(LEVMARQ_FIT(2, x, y, sd, 1e-6f, p, 4, COMMON_PEAK_FIT_FUNCS, true));
    error_box.WAIT();
    auto seen = error_box.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Error");
    EXPECT_EQ(seen[0].text, "Unable To Converge To Solution. Please Resize Your Window And Retry.");

    // Yes goes on to twice the cap, No ends the fit as a failure.
    const std::vector<float> x3 = {1.0f, 2.0f, 3.0f}, y3 = {1.0f, 1.0f, 1.0f}, sd3 = {1.0f, 1.0f, 1.0f};
    float q[1] = {0.0f};
    BoxAnswerer questions(titles, {IDYES, IDNO});
    LEVMARQ_FIT(1, x3, y3, sd3, 1e-6f, q, 1, NEVER_SETTLES, true);
    EXPECT_FALSE(LEVMARQ_FIT(2, x3, y3, sd3, 1e-6f, q, 1, NEVER_SETTLES, true));
    questions.WAIT();
    seen = questions.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "Keep Going?");
    EXPECT_EQ(seen[0].text, "No convergence after 30000 iterations. Keep Going?");
    EXPECT_EQ(seen[1].text, "No convergence after 60000 iterations. Keep Going?");
    // The count carries on after Yes: 30000 passes, then 30000 more up to the doubled cap.
    EXPECT_EQ(FIT_STATE().PASSES, 60000);
    SET_FIT_MESSAGE_HANDLER(nullptr);
}

}   // namespace
