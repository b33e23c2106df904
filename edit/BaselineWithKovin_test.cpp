// The main program's exchange files with the background-removal driver.
#include "edit/BaselineWithKovin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "baseline-engine/KvShellDialogue.h"
#include "plot/PlotTestSupport.h"
#include "shell/TextFiles.h"

// The answers are compared as a whole list because their order counts: the driver takes them line
// by line from its input, so an empty string is an answer too and cannot be dropped.
TEST(KovinFiles, AnswersBatchAndSpectrumText) {
    const std::vector<std::string> answers = KVAUTO_LINES();
    EXPECT_EQ(answers, (std::vector<std::string>{"edg", "kvOut.kov", "PeakProfile.txt", "15", "", "y", "", "sav",
                                                 "kvIn.kov", "", "qui", ""}));
    // The two blanks at the end of the name go before the closing quote is added. The quotes are
    // needed because of the space in "Program Files", where the shell would otherwise end the
    // name.
    EXPECT_EQ(KVBATCH_LINE("C:\\Program Files\\Vx\\KovinSoft\\kvAuto.fill  "),
              "kvshell < \"C:\\Program Files\\Vx\\KovinSoft\\kvAuto.fill\"");
    // Command characters stay inside the quotes; "%" is doubled, a quote cannot end them.
    EXPECT_EQ(KVBATCH_LINE("C:\\a&b %PATH%\\x\".fill"), "kvshell < \"C:\\a&b %%PATH%%\\x.fill\"");

    RESET_PLOT_STATE();
    LOAD_SPECTRUM({100.0f, 100.5f, 101.0f}, {1.0f, -2.0f, 0.25f});
    // The first line holds the first x and the x step, here 100.5 - 100.0 = 0.5, and then comes
    // one intensity per line. The x values themselves are not written, and a negative intensity
    // keeps its sign.
    EXPECT_EQ(KVOUT_LINES(1), (std::vector<std::string>{"   100.0000      0.5000000    ", "   1.000000    ",
                                                        "  -2.000000    ", "  0.2500000    "}));
    // A single point has no neighbour to take a step from, so no lines come back at all, rather
    // than a header with a made-up step.
    RESET_PLOT_STATE();
    LOAD_SPECTRUM({100.0f}, {1.0f});
    EXPECT_TRUE(KVOUT_LINES(1).empty());
}

TEST(KovinFiles, ResultReadsWholeOrNotAtAll) {
    struct Case { const char* bytes; bool ok; std::vector<float> values; };
    // The header must hold two numbers, but neither is returned. Each later line gives its first
    // number, so "1 9 9" counts as 1, and the sign is dropped: -2.0 in the first case comes back
    // as 2.0.
    const Case cases[] = {
        {"100.000000 0.500000 \r\n1.5 \r\n-2.0 \r\n3.0 \r\n", true, {1.5f, 2.0f, 3.0f}},
        {"100 0.5\r\n1 9 9\r\n2\r\n3\r\n \r\n", true, {1.0f, 2.0f, 3.0f}},   // extra numbers and blank lines pass
        {"100 0.5\r\n1\r\n2\r\n3\r\n4\r\n", false, {}},                     // a value more: not this spectrum's
        {"100 0.5\r\n1\r\n2\r\n", false, {}},                                   // short: the driver still writing
        {"100 0.5\r\n1\r\nabc\r\n3\r\n", false, {}},
        {"100\r\n1\r\n2\r\n3\r\n", false, {}},                                  // header of one number
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // The 7 marks the vector as untouched. A refused text must leave it there, so a caller
        // never sees half of a result, while an accepted text must replace it and not append to
        // it.
        std::vector<float> v{7.0f};
        EXPECT_EQ(PARSE_KVIN(c.bytes, 3, v), c.ok) << c.bytes;
        EXPECT_EQ(v, c.ok ? c.values : std::vector<float>{7.0f}) << c.bytes;
    }
}

// The new intensities give the primary spectrum's range over every point, the last one too.
TEST(KovinFiles, ResultRangeTakesEveryPoint) {
    RESET_PLOT_STATE();
    LOAD_SPECTRUM({100.0f, 101.0f, 102.0f, 103.0f}, {50.0f, 60.0f, 70.0f, 80.0f});
    ASSERT_TRUE(APPLY_KVIN_TO_PRIMARY({4.0f, 1.0f, 2.0f, 9.0f}));
    // The largest value, 9, is at the last point, so a range that stopped one point early would
    // end at 4 and fail here. The old range of 50 to 80 must be gone as well.
    EXPECT_EQ(SPECDATA.Y_EXTREMES[0], (std::array<float, 2>{1.0f, 9.0f}));
    EXPECT_FALSE(APPLY_KVIN_TO_PRIMARY({1.0f, 2.0f}));   // not one value per point
    // The refused call must not have written anything: the last point still has the 9 from the
    // accepted call.
    EXPECT_EQ(SPECDATA.Y[0][3], 9.0f);
}

TEST(KovinFiles, PeakShapeIsCheckedAsTheDriverReadsIt) {
    // An empty problem text means the shape is accepted. The cases fix the reading order: first x,
    // step, then at least three values, with commas or blanks between them. The step may stand on
    // the second line, and the rest of that line is then passed over, but a word in its place on
    // the first line is an error.
    const struct {
        const char* bytes;
        const char* problem;
    } cases[] = {
        {"0 1\r\n0 0 1 2 3 2 1 0 0\r\n", ""},
        {"0\r\n1 ignored\r\n0.5\r\n1\r\n0.5\r\n", ""},   // the step on line 2
        {"0,1\r\n1,2,1\r\n", ""},
        {"", "it is empty"},
        {"\r\n", "its first line holds no first x"},
        {"0 1\r\n", "it holds fewer than 3 values"},
        {"0 1\r\n7\r\n", "it holds fewer than 3 values"},
        {"0\r\n", "it holds no x step"},
        {"0 step\r\n1 2 3\r\n", "it holds no x step"},
        {"0 1\r\n1 nan 3\r\n", "it holds a value that is not a number"},
    };
    for (const auto& c : cases) EXPECT_EQ(PEAK_SHAPE_PROBLEM(c.bytes), c.problem) << c.bytes;
}

// Values are worked out in double and rounded to float only when stored, so a "straight" line made
// here carries the small rounding errors of a real spectrum. The plain function pointer takes only
// lambdas without captures.
std::vector<float> CURVE(int n, double (*f)(double)) {
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = static_cast<float>(f(static_cast<double>(i)));
    return y;
}

// All zeros are the driver's right answer for a spectrum with nothing above its lower
// edge, and a failed run's zero baseline for any other.
TEST(KovinFiles, AllZerosAreTakenOnlyForASpectrumThatIsItsOwnLowerEdge) {
    // The cases set a tolerance from both sides. The falling line of decimals is straight only up
    // to float rounding and must pass, while 0.01 added to 692 at point 321, about 1.4 parts in
    // 100000, must be noticed.
    const struct {
        const char* what;
        std::vector<float> y;
        bool own;
    } cases[] = {
        {"flat", {5.0f, 5.0f, 5.0f}, true},
        {"two points", {3.0f, 90.0f}, true},
        {"a straight line", CURVE(500, [](double i) { return 50.0 + 2.0 * i; }), true},
        {"a falling line of decimals", CURVE(4000, [](double i) { return 1234.567 - 0.0123 * i; }), true},
        {"a line through zero", CURVE(300, [](double i) { return -150.0 + i; }), true},
        {"a parabola opening upward", CURVE(300, [](double i) { return 20.0 + (i - 150.0) * (i - 150.0) / 100.0; }), true},
        {"lines meeting in a V", CURVE(101, [](double i) { return 100.0 + 3.0 * std::abs(i - 40.0); }), true},
        {"a band on a line", CURVE(300, [](double i) { return 200.0 + 0.5 * i + (std::abs(i - 150.0) < 5.0 ? 300.0 : 0.0); }), false},
        {"a parabola opening downward", CURVE(300, [](double i) { return 500.0 - (i - 150.0) * (i - 150.0) / 100.0; }), false},
        {"lines meeting in a peak", CURVE(101, [](double i) { return 100.0 - 3.0 * std::abs(i - 40.0); }), false},
        {"a line with one point raised by a hundred-thousandth",
         CURVE(500, [](double i) { return 50.0 + 2.0 * i + (i == 321.0 ? 0.01 : 0.0); }), false},
        // finer than the driver's six decimals, so it answers all zeros: refused all the same
        {"a band of a millionth", CURVE(50, [](double i) { return 0.001 + (i == 25.0 ? 1e-7 : 0.0); }), false},
        {"not a number", {1.0f, std::nanf(""), 3.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OWN_LOWER_EDGE(c.y), c.own);
        // An all-zero result has to be judged by the spectrum alone, so the answer must equal that
        // of OWN_LOWER_EDGE.
        std::vector<float> result(c.y.size(), 0.0f);
        EXPECT_EQ(KVIN_MAKES_SENSE(c.y, result), c.own);
        // One value other than zero is enough to show that the result is not a zero baseline, and
        // it is then accepted for every spectrum in the table, even the one with a value that is
        // not a number.
        result[result.size() / 2] = 1.0f;
        EXPECT_TRUE(KVIN_MAKES_SENSE(c.y, result));
    }
    // The lengths must agree: two values for three points are refused although none of them is
    // zero.
    EXPECT_FALSE(KVIN_MAKES_SENSE({5, 6, 7}, {1, 1}));
}

// The real driver's answer is never refused: over random spectra (straight lines, upward
// and downward bends, V and peak shapes, steps, Raman bands on sloping and curved
// backgrounds, with and without counting noise, in whole counts or not; 2 to 4000 points,
// intensities of 1 to 10^5 counts), each time it answers all zeros the spectrum is its
// own lower edge.
TEST(KovinFiles, TheDriversOwnAnswerIsNeverRefused) {
    const std::optional<std::string> shape = READ_FILE_BYTES(std::string(VX_SOURCE_DIR) + "/baseline-engine/PeakProfile.txt");
    ASSERT_TRUE(shape);
    // The file map below is keyed by these names, so they are put back to their defaults in case
    // an earlier test changed them.
    KOVIN_GLOBALS = KOVIN_GLOBALS_RECORD{};
    // The fixed seed repeats the same spectra on each run with the same standard library. Adding
    // or removing a draw anywhere in the loop shifts the spectra that follow.
    std::mt19937 draw(90210);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int all_zero = 0;
    for (int k = 0; k < 360; ++k) {
        // Every fourth spectrum is short, 2 to 31 points, where edge effects weigh most. These
        // have an even k, so they carry no noise.
        const int n = 2 + static_cast<int>(u(draw) * (k % 4 == 0 ? 30.0 : 4000.0));
        // Length, rounding, noise and shape follow k modulo 4, 3, 2 and 7. The pattern repeats
        // after 84 steps, so 360 spectra take in each combination that can occur at least four
        // times.
        const bool counts = k % 3 == 0, noisy = k % 2 == 1;
        auto whole = [counts](double v) { return counts ? std::round(v) : v; };
        const double level = whole(std::pow(10.0, 5.0 * u(draw))), slope = whole((u(draw) - 0.5) * 20.0);
        const double bend = whole(std::pow(10.0, 2.0 * u(draw)) * (u(draw) < 0.5 ? -1.0 : 1.0));
        const double at = whole(u(draw) * n), width = 1.0 + 10.0 * u(draw);
        const int kind = k % 7;
        std::vector<float> y(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // The band is a fifth of the level high at its centre and falls to half of that at a
            // distance of width points, which lies between 1 and 11.
            const double band = level * 0.2 / (1.0 + (i - at) * (i - at) / (width * width));
            double v = level + slope * i;
            // Kinds 1 and 5 divide by n * n, which keeps the curved part within about the size of
            // bend. Kind 6 does not, so it grows with the square of the distance and gives far
            // steeper curves. Kind 0 stays a straight line.
            switch (kind) {
            case 1: v += bend * (i - at) * (i - at) / (n * n); break;
            case 2: v += bend * std::abs(i - at); break;
            case 3: v += i > at ? bend : 0.0; break;
            case 4: v += band; break;
            case 5: v += bend * (i - at) * (i - at) / (n * n) + band; break;
            case 6: v += bend * (i - at) * (i - at); break;
            default: break;
            }
            // The noise grows with the square root of the intensity: at 10000 it is at most 50
            // either way. It comes before the rounding so that spectra in whole counts stay whole.
            if (noisy) v += std::sqrt(std::abs(v)) * (u(draw) - 0.5);
            y[static_cast<std::size_t>(i)] = static_cast<float>(whole(v));
        }
        RESET_PLOT_STATE();
        LOAD_SPECTRUM(CURVE(n, [](double i) { return 100.0 + i; }), y);
        // The driver runs inside the test on this map instead of the disk. It is made anew for
        // each spectrum, so a result from the round before cannot be taken for this one.
        std::map<std::string, std::string> files{{KOVIN_GLOBALS.PEAKSHAPE_NAME, *shape}};
        for (const std::string& line : KVOUT_LINES(1)) files[KOVIN_GLOBALS.OUT_NAME] += line + "\r\n";
        KV_FILE_ACCESS disk;
        disk.read = [&files](const std::string& name) -> std::optional<std::string> {
            const auto it = files.find(name);
            return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        // A write replaces the whole text, as a file opened anew would. Without the clear, a
        // second write to a name would append to the first.
        disk.write = [&files](const std::string& name, const std::vector<std::string>& lines) {
            std::string& text = files[name];
            text.clear();
            for (const std::string& line : lines) text += line + "\r\n";
            return true;
        };
        // A string stream does not translate line ends, so the driver gets the carriage returns as
        // well.
        std::string answers;
        for (const std::string& line : KVAUTO_LINES()) answers += line + "\r\n";
        std::istringstream in(answers);
        std::ostringstream out;
        ASSERT_EQ(KVSHELL_MAIN({}, in, out, disk), 0) << k;
        std::vector<float> values;
        // If the driver wrote no result, the lookup makes an empty text, which PARSE_KVIN refuses,
        // so the test stops here with the number of the draw.
        ASSERT_TRUE(PARSE_KVIN(files[KOVIN_GLOBALS.IN_NAME], n, values)) << k;
        EXPECT_TRUE(KVIN_MAKES_SENSE(y, values)) << "draw " << k << ": " << n << " points, shape " << kind;
        all_zero += std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; });
    }
    // Only an all-zero answer can be refused on account of the spectrum, so without one the loop
    // above would prove nothing.
    EXPECT_GT(all_zero, 0);   // the draws hold spectra that are all baseline
}

TEST(KovinFiles, EachCopyHasItsOwnExchangeFiles) {
    // The names are global, so they are kept here and put back at the end. The checks between are
    // EXPECT, which carry on after a failure and so still reach that last line.
    const KOVIN_GLOBALS_RECORD keep = KOVIN_GLOBALS;
    NAME_EXCHANGE_FILES(4242);
    const std::vector<std::string> answers = KVAUTO_LINES();
    EXPECT_EQ(answers[1], "kvOut.4242.kov");
    EXPECT_EQ(answers[8], "kvIn.4242.kov");
    EXPECT_EQ(KOVIN_GLOBALS.ANSWERS_NAME, "kvAuto.4242.fill");
    EXPECT_EQ(KOVIN_GLOBALS.BATCH_NAME, "kvBatch.4242.bat");
    // This is the largest 32-bit id. Its ten digits give the longest names.
    NAME_EXCHANGE_FILES(4294967295ul);
    EXPECT_LE(KOVIN_GLOBALS.OUT_NAME.size(), 40u);   // the driver remembers 40 characters of a name
    unsigned long id = 0;
    for (const char* name : {"kvOut.4242.kov", "kvIn.4242.kov", "kvAuto.4242.fill", "kvBatch.4242.bat"}) {
        // Cleared for each name, so that an id left over from the name before cannot pass for this
        // one.
        id = 0;
        EXPECT_TRUE(EXCHANGE_FILE_COPY(name, id)) << name;
        EXPECT_EQ(id, 4242u) << name;
    }
    // The largest id must survive the way into a name and back. One more, 4294967296, is refused
    // below, as is a kvAuto name that ends in ".kov", since the ending has to suit the stem.
    EXPECT_TRUE(EXCHANGE_FILE_COPY(KOVIN_GLOBALS.IN_NAME, id));
    EXPECT_EQ(id, 4294967295ul);
    // names of no copy of this program: copies from another machine, a backup tool's
    for (const char* name : {"kvOut.kov", "kvIn..kov", "kvIn.12a.kov", "kvAuto.12.kov", "PeakProfile.txt",
                             "kvOut.99999999999.kov", "kvOut.9999999999.kov", "kvIn.4294967296.kov"})
        EXPECT_FALSE(EXCHANGE_FILE_COPY(name, id)) << name;
    KOVIN_GLOBALS = keep;
}

TEST(KovinFiles, EveryFailureHasItsOwnMessageThatFitsTheBox) {
    // The list is kept by hand, so a new failure is tested only once it is added here. DONE and
    // NO_SPECTRUM are left out because their text is empty, as checked below.
    const KOVIN_RESULT failures[] = {KOVIN_RESULT::DRIVER_MISSING, KOVIN_RESULT::LIBRARY_MISSING,
                                     KOVIN_RESULT::PEAK_SHAPE_MISSING, KOVIN_RESULT::PEAK_SHAPE_BAD,
                                     KOVIN_RESULT::TOO_FEW_POINTS, KOVIN_RESULT::TOO_MANY_POINTS,
                                     KOVIN_RESULT::SENSELESS_RESULT,
                                     KOVIN_RESULT::FILES_NOT_WRITTEN, KOVIN_RESULT::NOT_STARTED,
                                     KOVIN_RESULT::TIMED_OUT, KOVIN_RESULT::EXIT_CODE,
                                     KOVIN_RESULT::NO_RESULT, KOVIN_RESULT::BAD_RESULT};
    std::vector<std::string> texts;
    for (KOVIN_RESULT r : failures) {
        // The fault text, the id and the numbers are chosen long, so that the limit of 100
        // characters is tried on long messages.
        KOVIN_GLOBALS.PEAK_SHAPE_FAULT = "it holds a value that is not a number";
        NAME_EXCHANGE_FILES(4294967295ul);
        const std::string t = KOVIN_FAILURE_TEXT(r, 4294967295ul, 17.0f, 2147483647L);
        EXPECT_FALSE(t.empty());
        EXPECT_LE(t.size(), 100u) << t;
        // Each text is looked for among the earlier ones, so two failures that share a message are
        // caught at the second.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), t), 0) << t;
        texts.push_back(t);
    }
    EXPECT_EQ(KOVIN_FAILURE_TEXT(KOVIN_RESULT::EXIT_CODE, 1), "The background removal driver failed (exit code 1).");
    EXPECT_EQ(KOVIN_FAILURE_TEXT(KOVIN_RESULT::TIMED_OUT, 0, 17.0f),
              "The background removal driver did not finish within 17 seconds and was stopped.");
    EXPECT_EQ(KOVIN_FAILURE_TEXT(KOVIN_RESULT::DONE), "");
    EXPECT_EQ(KOVIN_FAILURE_TEXT(KOVIN_RESULT::NO_SPECTRUM), "");
    KOVIN_GLOBALS = KOVIN_GLOBALS_RECORD{};
}
