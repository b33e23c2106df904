// The driver's dialogue driven by answer scripts, on files held in memory, and the real
// program run as a process on disk (native build).
#include "baseline-engine/KvShellDialogue.h"

#include "baseline-engine/KVNDLL32.h"
#include "baseline-engine/KvExchangeFiles.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace {

// File access on two maps. Reads come from files and saves go to written, so a saved file cannot
// be loaded again within the same run.
struct MEMORY_FILES {
    std::map<std::string, std::string> files;
    std::map<std::string, std::vector<std::string>> written;
    bool writes_fail = false;
    KV_FILE_ACCESS ACCESS() {
        // Both lambdas hold this, so the object must stay where it is for as long as the returned
        // access is used.
        return {[this](const std::string& name) -> std::optional<std::string> {
                    auto it = files.find(name);
                    if (it == files.end()) return std::nullopt;
                    return it->second;
                },
                [this](const std::string& name, const std::vector<std::string>& lines) {
                    if (writes_fail) return false;
                    // Keeps the lines without line ends; the disk version adds CR LF.
                    written[name] = lines;
                    return true;
                }};
    }
};

struct RUN_RESULT {
    int code;
    std::string out;
};

RUN_RESULT RUN(MEMORY_FILES& fs, const std::string& input, const std::vector<std::string>& args = {}) {
    // The whole script is present from the start, so a prompt without an answer meets the end of
    // input instead of waiting.
    std::istringstream in(input);
    std::ostringstream out;
    // The temporary access object lives until the call returns, which is as long as the driver's
    // reference to it is used.
    const int code = KVSHELL_MAIN(args, in, out, fs.ACCESS());
    return {code, out.str()};
}

// The answers file exactly as the main program writes it, CR LF and all.
const std::string ANSWERS_FILE =
    "edg\r\nkvOut.kov\r\nPeakProfile.txt\r\n15\r\n\r\ny\r\n\r\nsav\r\nkvIn.kov\r\n\r\nqui\r\n\r\n";

// The values 2, 3, 2 are the ones above half the height of 3, hence three points. The interval of
// 1 differs from the step of 2 that some spectra here use, which brings up the spacing notice.
const std::string TRIANGLE_SHAPE = "0 1\n0 0 1 2 3 2 1 0 0\n";   // FWHM 3 points

// kvOut.kov as the main program writes it: first x and step, then free-form values.
std::string KV_OUT_TEXT(float first_x, float step, const std::vector<float>& y) {
    // The two numbers are joined with nothing between them, so FREE_FORM_REAL has to supply the
    // separating blank itself.
    std::string s = FREE_FORM_REAL(first_x) + FREE_FORM_REAL(step) + "\r\n";
    for (float v : y) s += FREE_FORM_REAL(v) + "\r\n";
    return s;
}

// The search moves on by one character after a hit, so overlapping occurrences count too.
std::size_t COUNT(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

// True when the parts occur in text in this order.
bool IN_ORDER(const std::string& text, const std::vector<std::string>& parts) {
    std::size_t p = 0;
    for (const auto& part : parts) {
        p = text.find(part, p);
        if (p == std::string::npos) return false;
        // Goes on behind the last hit, so a part listed twice must occur twice; other text in
        // between is allowed.
        p += part.size();
    }
    return true;
}

std::vector<float> VALUES_OF(const std::vector<std::string>& lines) {
    std::vector<float> v;
    // Starts at 1 to skip the header line, so this suits files saved as type 1. An empty list of
    // lines gives no values.
    for (std::size_t i = 1; i < lines.size(); ++i) v.push_back(static_cast<float>(KV_TOKEN_VALUE(lines[i])));
    return v;
}

// A level of 1 with a single 9 at index 5: the lower edge is 1 throughout, so the corrected
// spectrum is 8 at index 5 and 0 elsewhere.
const std::vector<float> SPIKE = {1, 1, 1, 1, 1, 9, 1, 1, 1, 1, 1};

// Follows the full answer script: a fit with the starting sensitivity of 5, one with 15, an empty
// answer to stop, then subtract, save and quit. The FWHM line must appear twice, once for each
// fit.
TEST(KvShellDialogue, ScriptedRunRemovesTheEdgeBaseline) {
    MEMORY_FILES fs;
    fs.files["kvOut.kov"] = KV_OUT_TEXT(100.0f, 2.0f, SPIKE);
    fs.files["PeakProfile.txt"] = TRIANGLE_SHAPE;
    const RUN_RESULT r = RUN(fs, ANSWERS_FILE);
    EXPECT_EQ(r.code, KV_EXIT_QUIT);
    EXPECT_TRUE(IN_ORDER(r.out, {"Choose an operation: ", "Enter name of spectrum (Try SPEC8): ",
                                 "Enter name of peakshape (Try PEAK8): ", "Peakshape file has different abscissa spacing.\n",
                                 "\nEntering KVREDG with nbsens = 5.  Wait for setup...\n",
                                 "The FWHM of the peakshape is 3 \n", "\nCurrent baseline sensitivity, NBSENS = 5\n",
                                 "Enter new value for NBSENS [Quit]: ", "The FWHM of the peakshape is 3 \n",
                                 "\nCurrent baseline sensitivity, NBSENS = 15\n", "Enter new value for NBSENS [Quit]: ",
                                 "Subtract baseline from spectrum? Y/N [N] ", "Baseline-corrected spectrum may be saved.\n",
                                 "\nPress ENTER to return to menu.\n", "Choose an operation: ", "Under what name?\n",
                                 "\nPress ENTER to return to menu.\n", "Choose an operation: ", "Exiting KVSHELL \n"}))
        << r.out;
    // One menu each for edg, sav and qui.
    EXPECT_EQ(COUNT(r.out, "Choose an operation: "), 3u);
    ASSERT_EQ(fs.written.count("kvIn.kov"), 1u);
    const auto& lines = fs.written["kvIn.kov"];
    // The header and 11 values.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "100.000000 2.000000 ");
    const std::vector<float> got = VALUES_OF(lines);
    for (std::size_t j = 0; j < SPIKE.size(); ++j) {
        EXPECT_NEAR(got[j], j == 5 ? 8.0f : 0.0f, 1e-6f) << j;
        // Either sign of zero is accepted, because a tiny negative remainder prints as
        // "-0.000000".
        EXPECT_TRUE(lines[j + 1] == "0.000000 " || lines[j + 1] == "-0.000000 " || lines[j + 1] == "8.000000 ")
            << lines[j + 1];
    }
}

// The corrected spectrum as the library gives it for nbsens cycles, in the saved layout.
std::vector<std::string> CORRECTED_LINES(const std::string& spectrum_text, const std::string& shape_text,
                                         int32_t nbsens) {
    // The values are taken from the text and not from the original floats, so any rounding in the
    // file affects this result and the driver's alike.
    KV_SPECTRUM_TEXT s, p;
    EXPECT_EQ(PARSE_KV_FILE(spectrum_text, KV_FILE_Y_HEADER, 32768, s), KV_PARSE::OK);
    EXPECT_EQ(PARSE_KV_FILE(shape_text, KV_FILE_Y_HEADER, 32768, p), KV_PARSE::OK);
    // Inclusive last index, as the library takes it.
    const int32_t n = static_cast<int32_t>(s.y.size()) - 1;
    std::vector<float> base(s.y.size()), res(s.y.size()), scratch(s.y.size());
    int32_t fwhm = 0;
    // One call is enough to match a run with several cycles, because the driver starts every fit
    // from the spectrum as loaded.
    EXPECT_EQ(kvredg(s.y.data(), n, p.y.data(), static_cast<int32_t>(p.y.size()) - 1, base.data(), res.data(),
                     scratch.data(), nbsens, &fwhm),
              0);
    // Subtracts in place, in the same way as the driver, so the saved text can be compared
    // exactly.
    kvasub(s.y.data(), base.data(), s.y.data(), 0, n);
    return KV_FILE_LINES(s.x.data(), s.y.data(), n + 1, s.first_x, s.x_interval, KV_FILE_Y_HEADER);
}

// A Raman-like spectrum: sloping fluorescence, a broad hump and narrow bands.
std::vector<float> RAMAN_LIKE(int count) {
    std::vector<float> y;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i);
        // The hump adds 300 at point 400 and half of that 150 points away.
        float v = 200.0f + 0.05f * t + 300.0f / (1.0f + ((t - 400.0f) / 150.0f) * ((t - 400.0f) / 150.0f));
        // Each band is 500 high at its centre and 250 three points to either side, far narrower
        // than the hump, so a baseline can follow the hump and pass under the bands.
        for (float c : {120.0f, 333.0f, 640.0f}) v += 500.0f / (1.0f + ((t - c) / 3.0f) * ((t - c) / 3.0f));
        y.push_back(v);
    }
    return y;
}

// Reads the profile from the source tree, so these tests fail when that file is changed in a way
// that matters. A missing file is reported as a failure and the caller goes on with an empty text.
std::string SHIPPED_PEAK_PROFILE() {
    auto bytes = READ_FILE_BYTES(std::string(VX_SOURCE_DIR) + "/baseline-engine/PeakProfile.txt");
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or("");
}

TEST(KvShellDialogue, ScriptedRunSavesTheSecondBaselineSubtracted) {
    MEMORY_FILES fs;
    // The step of 1 equals the interval of the shipped profile, so the spacing notice must not
    // appear.
    fs.files["kvOut.kov"] = KV_OUT_TEXT(150.0f, 1.0f, RAMAN_LIKE(1000));
    fs.files["PeakProfile.txt"] = SHIPPED_PEAK_PROFILE();
    const RUN_RESULT r = RUN(fs, ANSWERS_FILE);
    EXPECT_EQ(r.code, KV_EXIT_QUIT);
    EXPECT_EQ(COUNT(r.out, "Peakshape file has different abscissa spacing."), 0u);
    // The driver fits with 5 and then with 15; the saved file must match the second alone.
    const auto want15 = CORRECTED_LINES(fs.files["kvOut.kov"], fs.files["PeakProfile.txt"], 15);
    EXPECT_EQ(fs.written["kvIn.kov"], want15);
    // The test tells the sensitivities apart.
    EXPECT_NE(want15, CORRECTED_LINES(fs.files["kvOut.kov"], fs.files["PeakProfile.txt"], 5));
    // The narrow bands stand on a flat ground afterwards.
    const std::vector<float> v = VALUES_OF(fs.written["kvIn.kov"]);
    // Stops the test here on a wrong size, since the fixed indexes below would run past the end.
    ASSERT_EQ(v.size(), 1000u);
    EXPECT_GT(v[333], 450.0f);
    // These points lie at least 83 points from the nearest band centre, where the band tails have
    // dropped below 1.
    for (int j : {20, 250, 500, 800, 980}) EXPECT_NEAR(v[static_cast<std::size_t>(j)], 0.0f, 15.0f) << j;
}

TEST(KvShellDialogue, MenuIsPrintedInFullWithTheFileType) {
    MEMORY_FILES fs;
    // Quitting at the first menu leaves nothing in the output but the menu and the farewell, so
    // the text can be compared whole.
    const RUN_RESULT r = RUN(fs, "bye\n");
    EXPECT_EQ(r.code, KV_EXIT_QUIT);
    const std::string menu =
        "\nKOVIN LIBRARY for Spectral Analysis   ->   There is only one best way!\n"
        "      Maximum Likelihood (ML), Maximum Entropy (ME), and Bayesian processing.\n"
        "ESM = EntropySMooth. Smooths Normal (thermal/gaussian) noise. ME/Bayesian\n"
        "PSM = PoissonSMooth. Smooths Poisson (counting) noise. ML.\n"
        "NSM = NormalSMooth. Smooths Normal noise. ML.\n"
        "DIV = KovinDIVide. Smooths transmission spectra. ML\n"
        "ASH = KovinASHarp. Enhances resolution. ML\n"
        "DEC = KovinDeconvolve. Maximum Entropy Deconvolution. ME/Bayesian\n"
        "LUC = Lucy. Classic ML deconvolution.\n"
        "STR = Strip. Linearized ME deconvolution.\n"
        "EIG = Eigenfunction Deconvolution. Maximum Likelihood\n"
        "DIF = KovinDifferentiate. Derivatives 0th-nth. Bayesian\n"
        "PIC = KovinPICk. Finds peak positions for FIT. ML/Bayesian\n"
        "FIT = KovinFIT. Fits model peaks to data. ML\n"
        "BAS = KovinBASe. Finds baseline. ME/Bayesian\n"
        "QBA = KovinQuickBAse. Finds baseline.\n"
        "EDG = KovinEdge. Fits baseline to lower edge of data.\n"
        "NOI = KovinNOIse. Finds noise spectrum. ML\n"
        "GEN = GENerates synthetic peakshape\n"
        "XPK = eXtracts a peak from background\n"
        "SET = SET ASCII read/write file type. Current type = 1\n"
        "SAV = SAVe result, QUI = Quit.\n"
        "Choose an operation: ";
    // The line end before the farewell is the one printed after every menu answer; a quit word
    // skips the pause.
    EXPECT_EQ(r.out, menu + "\nExiting KVSHELL \n");
}

TEST(KvShellDialogue, OnlyTheFirstThreeLettersChooseTheOperation) {
    // " edg" fails because the blank uses up one of the three characters kept.
    const struct { const char* answer; bool edg; } cases[] = {
        {"EDG", true}, {"edg", true}, {"Edge", true}, {"eDgXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", true},
        {"ed", false}, {"", false},   {" edg", false}};
    for (const auto& c : cases) {
        MEMORY_FILES fs;
        // After an EDG answer the two remaining lines go to the spectrum prompt and the input runs
        // out there, so the exit code is checked just for the answers that choose nothing.
        const RUN_RESULT r = RUN(fs, std::string(c.answer) + "\n\nquit\n");
        EXPECT_EQ(COUNT(r.out, "Enter name of spectrum") > 0, c.edg) << c.answer;
        if (!c.edg) {
            EXPECT_EQ(r.code, KV_EXIT_QUIT) << c.answer;   // the pause took the empty line
            EXPECT_EQ(COUNT(r.out, "\nPress ENTER to return to menu.\n"), 1u) << c.answer;
        }
    }
}

TEST(KvShellDialogue, OtherMenuWordsPauseAndReturnToTheMenu) {
    MEMORY_FILES fs;
    // PHS is recognised although the menu text does not list it. Each word is followed by an empty
    // line for the pause.
    const RUN_RESULT r = RUN(fs, "esm\n\nphs\n\nsto\n");
    EXPECT_EQ(r.code, KV_EXIT_QUIT);
    EXPECT_EQ(COUNT(r.out, "Choose an operation: "), 3u);
    EXPECT_EQ(COUNT(r.out, "\nPress ENTER to return to menu.\n"), 2u);
}

// Runs EDG on the spike spectrum with the given sensitivity and subtract answers, then
// saves; returns the output and the saved values.
struct EDG_RUN {
    RUN_RESULT r;
    std::vector<float> saved;
};
// nbsens_answers carries its own line ends and must finish with an answer that stops the cycles;
// otherwise the subtract answer would be read as a sensitivity. subtract comes without a line end.
EDG_RUN RUN_EDG(const std::string& nbsens_answers, const std::string& subtract) {
    MEMORY_FILES fs;
    fs.files["s.kov"] = KV_OUT_TEXT(0.0f, 1.0f, SPIKE);
    fs.files["p.txt"] = TRIANGLE_SHAPE;
    EDG_RUN e;
    e.r = RUN(fs, "edg\ns.kov\np.txt\n" + nbsens_answers + subtract + "\n\nsav\nout.kov\n\nqui\n");
    // When nothing was saved, the lookup creates an empty entry and the values come back empty.
    e.saved = VALUES_OF(fs.written["out.kov"]);
    return e;
}

TEST(KvShellDialogue, SensitivityAnswersThatAreNotPositiveEndTheCycles) {
    for (const char* answer : {"", "0", "-3", "abc", " "}) {
        EDG_RUN e = RUN_EDG(std::string(answer) + "\n", "y");
        EXPECT_EQ(e.r.code, KV_EXIT_QUIT) << answer;
        // The fit with 5 comes before the question, so even an immediate stop shows one
        // sensitivity line.
        EXPECT_EQ(COUNT(e.r.out, "Current baseline sensitivity"), 1u) << answer;
    }
    // "7xyz" is read as 7, and the empty line ends the cycles.
    EDG_RUN e = RUN_EDG("2\n7xyz\n\n", "y");
    EXPECT_TRUE(IN_ORDER(e.r.out, {"NBSENS = 5\n", "NBSENS = 2\n", "NBSENS = 7\n", "Subtract"}));
}

TEST(KvShellDialogue, SubtractOnlyOnAnAnswerStartingWithY) {
    const struct { const char* answer; bool subtract; } cases[] = {
        {"Y", true}, {"y", true}, {"yes", true}, {"", false}, {"n", false}, {" y", false}, {"x", false}};
    for (const auto& c : cases) {
        EDG_RUN e = RUN_EDG("\n", c.answer);
        // Guards the fixed indexes used below.
        ASSERT_EQ(e.saved.size(), SPIKE.size()) << c.answer;
        // Corrected: 8 on the spike and 0 elsewhere; baseline: 1 everywhere.
        EXPECT_NEAR(e.saved[5], c.subtract ? 8.0f : 1.0f, 1e-6f) << c.answer;
        EXPECT_NEAR(e.saved[0], c.subtract ? 0.0f : 1.0f, 1e-6f) << c.answer;
        EXPECT_EQ(COUNT(e.r.out, "Baseline-corrected spectrum may be saved.\n"), c.subtract ? 1u : 0u);
        EXPECT_EQ(COUNT(e.r.out, "Baseline may be saved to a file.\n"), c.subtract ? 0u : 1u);
    }
}

TEST(KvShellDialogue, SinglePointSpectrumReportsTheLibraryErrorOnce) {
    MEMORY_FILES fs;
    // One value makes the last index 0, which the library rejects with -19.
    fs.files["one.kov"] = "5 1\n42\n";
    fs.files["p.txt"] = TRIANGLE_SHAPE;
    // The script has no sensitivity answer: the error skips that question, and "n" already answers
    // the subtract prompt.
    const RUN_RESULT r = RUN(fs, "edg\none.kov\np.txt\nn\n\nqui\n");
    EXPECT_EQ(r.code, KV_EXIT_QUIT);
    EXPECT_TRUE(IN_ORDER(r.out, {"Wait for setup...\n", "Error -19 in kvredg.\nOne or more input array size(s) = 0.\n",
                                 "Subtract baseline from spectrum? Y/N [N] "}))
        << r.out;
    EXPECT_EQ(COUNT(r.out, "Error -19"), 1u);
    EXPECT_EQ(COUNT(r.out, "Enter new value for NBSENS"), 0u);
}

TEST(KvShellDialogue, FilePromptsAskAgainAndRememberNames) {
    MEMORY_FILES fs;
    fs.files["s.kov"] = KV_OUT_TEXT(0.0f, 1.0f, SPIKE);
    fs.files["p.txt"] = TRIANGLE_SHAPE;
    // A first x without an interval counts as a file without data.
    fs.files["hdr.kov"] = "100\n";
    // One character more than the longest name accepted.
    const std::string long_name(44, 'a');
    const RUN_RESULT r =
        RUN(fs, "edg\n\nmissing.kov\nhdr.kov\n" + long_name + "\ns.kov\np.txt\n\nn\n\nedg\n\n\n\ny\n\nqui\n");
    EXPECT_EQ(r.code, KV_EXIT_QUIT);
    // Five prompts in the first run: the empty answer with nothing to reuse, the missing file, the
    // one without data, the overlong name and s.kov. The second run adds one, because there the
    // empty answer finds a remembered name.
    EXPECT_EQ(COUNT(r.out, "Enter name of spectrum (Try SPEC8): "), 6u) << r.out;
    EXPECT_TRUE(IN_ORDER(r.out, {"missing.kov does not exist. Check spelling. \n", "hdr.kov has no data.  Check contents. \n",
                                 "at most 43 characters", "Using s.kov \n", "Using p.txt \n"}))
        << r.out;
}

TEST(KvShellDialogue, RememberedNameKeepsFortyCharacters) {
    MEMORY_FILES fs;
    // 42 characters are within the limit of 43, so the file loads under its full name while the
    // later message shows the first 40, ending in ".k".
    const std::string name42 = std::string(38, 'n') + ".kov";
    fs.files[name42] = KV_OUT_TEXT(0.0f, 1.0f, SPIKE);
    fs.files["p.txt"] = TRIANGLE_SHAPE;
    const RUN_RESULT r = RUN(fs, "edg\n" + name42 + "\np.txt\n\nn\n\nedg\n\n\n\nn\n\nqui\n");
    EXPECT_EQ(r.code, KV_EXIT_QUIT);
    EXPECT_EQ(COUNT(r.out, "Using " + name42.substr(0, 40) + " \n"), 1u) << r.out;
}

TEST(KvShellDialogue, LongAnswerLinesDoNotShiftTheScript) {
    MEMORY_FILES fs;
    fs.files["kvOut.kov"] = KV_OUT_TEXT(100.0f, 2.0f, SPIKE);
    fs.files["PeakProfile.txt"] = TRIANGLE_SHAPE;
    // Longer than the limit of either kind of answer, so a remainder left in the stream would be
    // taken by the next prompts.
    const std::string junk(300, 'q');
    // A menu answer, a sensitivity and a subtract answer far beyond their buffers.
    const RUN_RESULT r = RUN(fs, "edg" + junk + "\nkvOut.kov\nPeakProfile.txt\n15" + junk + "\n\ny" + junk + "\n" + junk +
                                     "\nsav\nkvIn.kov\n\nqui\n");
    EXPECT_EQ(r.code, KV_EXIT_QUIT) << r.out;
    // The leading 15 still counts although letters follow it directly.
    EXPECT_EQ(COUNT(r.out, "NBSENS = 15\n"), 1u);
    ASSERT_EQ(fs.written.count("kvIn.kov"), 1u);
    EXPECT_NEAR(VALUES_OF(fs.written["kvIn.kov"])[5], 8.0f, 1e-6f);
}

TEST(KvShellDialogue, EndOfInputEndsTheDriver) {
    MEMORY_FILES fs;
    fs.files["kvOut.kov"] = KV_OUT_TEXT(100.0f, 2.0f, SPIKE);
    fs.files["PeakProfile.txt"] = TRIANGLE_SHAPE;
    // The scripts stop at different prompts: the menu, the file names, the sensitivity, the pause,
    // the save name and the type question. "2" is refused by SET, which then asks again and finds
    // no more input.
    for (const char* input : {"", "edg\n", "edg\nmissing.kov\n", "edg\nkvOut.kov\nPeakProfile.txt\n",
                              "edg\nkvOut.kov\nPeakProfile.txt\n\ny\n", "sav\n", "set\n2\n", "nothing\n"}) {
        const RUN_RESULT r = RUN(fs, input);
        EXPECT_EQ(r.code, KV_EXIT_END_OF_INPUT) << input;
        EXPECT_EQ(COUNT(r.out, "End of input before a quit word."), 1u) << input;
    }
    // All the runs share one set of files, so this covers the script that stops at the save name
    // as well.
    EXPECT_TRUE(fs.written.empty());
}

TEST(KvShellDialogue, FailedSaveEndsWithAnErrorCode) {
    MEMORY_FILES fs;
    fs.files["kvOut.kov"] = KV_OUT_TEXT(100.0f, 2.0f, SPIKE);
    fs.files["PeakProfile.txt"] = TRIANGLE_SHAPE;
    fs.writes_fail = true;
    const RUN_RESULT r = RUN(fs, ANSWERS_FILE);
    EXPECT_EQ(r.code, KV_EXIT_SAVE_FAILED);
    EXPECT_EQ(COUNT(r.out, "Cannot open file: kvIn.kov \n"), 1u);
    // A failed save must not pass for a normal quit.
    EXPECT_EQ(COUNT(r.out, "Exiting KVSHELL"), 0u);
    // Nothing after the failure: no pause, no menu.
    EXPECT_EQ(r.out.substr(r.out.size() - 28), "Cannot open file: kvIn.kov \n");

    // Writing works again from here on; the empty name alone makes the save fail.
    fs.writes_fail = false;
    const RUN_RESULT empty = RUN(fs, "edg\nkvOut.kov\nPeakProfile.txt\n\ny\n\nsav\n\n");
    EXPECT_EQ(empty.code, KV_EXIT_SAVE_FAILED);
    EXPECT_TRUE(fs.written.empty());
}

TEST(KvShellDialogue, SaveBeforeAnySpectrumWritesNothing) {
    MEMORY_FILES fs;
    // kvIn.kov is taken as the name and the empty line as the pause. Were the name left unread,
    // the script would fall out of step and miss the quit word.
    const RUN_RESULT r = RUN(fs, "sav\nkvIn.kov\n\nqui\n");
    EXPECT_EQ(r.code, KV_EXIT_QUIT);
    EXPECT_TRUE(fs.written.empty());
    EXPECT_EQ(COUNT(r.out, "nothing was saved"), 1u);
}

TEST(KvShellDialogue, SetChoosesTheFileTypeForReadsAndWrites) {
    MEMORY_FILES fs;
    // Five points in pairs, with the 9 in the middle above a level of 1.
    fs.files["xy.txt"] = "10 1\n11 1\n12 9\n13 1\n14 1\n";
    fs.files["p.txt"] = "0 1 0 0 1 2 3 2 1 0 0\n";   // in type -1 the pairs (0,1) ...: a shape of 5 points
    // 2 and -5 are refused and -1 is taken. The second set gets an empty answer, which reads as 0.
    const RUN_RESULT r = RUN(fs, "set\n2\n-5\n-1\n\nedg\nxy.txt\np.txt\n\nn\n\nsav\nb.txt\n\nset\n\n\nqui\n");
    EXPECT_EQ(r.code, KV_EXIT_QUIT);
    // Three questions in the first set and one in the second.
    EXPECT_EQ(COUNT(r.out, "Select ASCII file type: "), 4u);
    EXPECT_TRUE(IN_ORDER(r.out, {"Current type = 1\n", "Current type = -1\n", "Current type = -1\n", "Current type = 0\n"}));
    const auto& lines = fs.written["b.txt"];
    // Five lines for five points: pair files have no header.
    ASSERT_EQ(lines.size(), 5u);
    // The baseline was kept, so the first point is saved with its level of 1.
    EXPECT_EQ(lines[0].substr(0, 12), "10.000000  1");
}

TEST(KvShellDialogue, ArraySizeArgument) {
    // Just the first argument counts, and its leading digits are enough. Numbers beyond 32 bits
    // stop at the nearest limit instead of wrapping round.
    const struct { std::vector<std::string> args; int size; } cases[] = {
        {{}, 32768}, {{"100"}, 100},  {{"0"}, 0},       {{"-5"}, -5},   {{"abc"}, 0},
        {{"12abc", "9"}, 12}, {{"+7"}, 7}, {{"99999999999"}, 2147483647}, {{"-99999999999"}, -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(KV_ARRAY_SIZE(c.args), c.size) << (c.args.empty() ? "" : c.args[0]);

    MEMORY_FILES fs;
    for (const char* bad : {"0", "-1", "word"}) {
        const RUN_RESULT r = RUN(fs, "qui\n", {bad});
        EXPECT_EQ(r.code, KV_EXIT_BAD_SIZE) << bad;
        // Not even the menu may appear, since the size is checked first.
        EXPECT_EQ(r.out, "") << bad;
    }
    // A spectrum larger than the arrays is refused whole; one that fits is taken.
    fs.files["six.kov"] = "0 1\n1 2 3 4 5 6\n";
    fs.files["five.kov"] = "0 1\n1 2 3 4 5\n";
    fs.files["p.txt"] = "0 1\n0 1 0\n";
    // With room for 5 values, six.kov brings the spectrum prompt back and five.kov, which fills
    // the arrays exactly, is accepted.
    const RUN_RESULT r = RUN(fs, "edg\nsix.kov\nfive.kov\np.txt\n\nn\n\nqui\n", {"5"});
    EXPECT_EQ(r.code, KV_EXIT_QUIT);
    EXPECT_EQ(COUNT(r.out, "six.kov holds more than 5 values.  Check contents. \n"), 1u) << r.out;
    // The refused file must not have started a fit.
    EXPECT_EQ(COUNT(r.out, "Current baseline sensitivity"), 1u);
}

#if !defined(_WIN32)
// The real program in a folder of its own, as the main program starts it.
class KvShellProcess : public ::testing::Test {
  protected:
    std::filesystem::path dir_;
    void SetUp() override {
        // Process id and test name keep runs that happen at the same time out of each other's
        // folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("kvshell_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left behind.
        std::filesystem::remove_all(dir_);
        // The blanks in the folder name check that a quoted path works for the redirected answers.
        std::filesystem::create_directories(dir_ / "answers with blanks");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void PUT(const std::string& name, const std::string& bytes) { ASSERT_TRUE(WRITE_FILE_BYTES((dir_ / name).string(), bytes)); }
    int RUN_PROCESS(const std::string& args) {
        // Changes into the folder first, because the answers give bare file names that the program
        // opens relative to where it runs. Standard output and error both go to console.txt, which
        // each run replaces.
        const std::string cmd = "cd '" + dir_.string() + "' && '" + KVSHELL_EXE + "' " + args +
                                " < 'answers with blanks/kvAuto.fill' > console.txt 2>&1";
        const int status = std::system(cmd.c_str());
        // system returns a wait status, not the exit code itself; -1 stands for a process that did
        // not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(KvShellProcess, ScriptedRunWritesKvInByteForByte) {
    const std::string kv_out = KV_OUT_TEXT(150.0f, 1.0f, RAMAN_LIKE(2000));
    PUT("kvOut.kov", kv_out);
    PUT("PeakProfile.txt", SHIPPED_PEAK_PROFILE());
    PUT("answers with blanks/kvAuto.fill", ANSWERS_FILE);
    EXPECT_EQ(RUN_PROCESS(""), 0);
    std::string want;
    // The lines are compared with CR LF added, as the program puts them on disk.
    for (const auto& line : CORRECTED_LINES(kv_out, SHIPPED_PEAK_PROFILE(), 15)) want += line + "\r\n";
    EXPECT_EQ(READ_FILE_BYTES((dir_ / "kvIn.kov").string()).value_or("missing"), want);
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {   // no temporary file left
        const std::string name = entry.path().filename().string();
        // Any other name that begins with kvIn.kov would be a remainder of the write.
        EXPECT_FALSE(name.rfind("kvIn.kov", 0) == 0 && name != "kvIn.kov") << name;
    }
}

TEST_F(KvShellProcess, ExitCodes) {
    PUT("kvOut.kov", KV_OUT_TEXT(100.0f, 2.0f, SPIKE));
    PUT("PeakProfile.txt", TRIANGLE_SHAPE);
    PUT("answers with blanks/kvAuto.fill", ANSWERS_FILE);
    for (const char* bad : {"0", "-1", "word"}) EXPECT_EQ(RUN_PROCESS(bad), 1) << bad;
    // Shows the output of the last of the three runs.
    EXPECT_EQ(READ_FILE_BYTES((dir_ / "console.txt").string()).value_or("x"), "");
    // The default size given explicitly has to work like no argument.
    EXPECT_EQ(RUN_PROCESS("32768"), 0);
    // The answers stop before the quit word.
    PUT("answers with blanks/kvAuto.fill", "edg\r\nkvOut.kov\r\n");
    // The input runs out at the peak shape prompt.
    EXPECT_EQ(RUN_PROCESS(""), 2);
    // kvIn.kov cannot be created: its name is taken by a folder.
    std::filesystem::remove(dir_ / "kvIn.kov");
    // The successful run above left kvIn.kov as a plain file, so it has to be removed before a
    // folder can take the name.
    std::filesystem::create_directories(dir_ / "kvIn.kov");
    PUT("answers with blanks/kvAuto.fill", ANSWERS_FILE);
    EXPECT_EQ(RUN_PROCESS(""), 3);
}
#endif

}  // namespace

namespace {
TEST(KvShellDialogue, ShippedPeakProfileSetsAWindowOf25Points) {
    KV_SPECTRUM_TEXT p;
    ASSERT_EQ(PARSE_KV_FILE(SHIPPED_PEAK_PROFILE(), KV_FILE_Y_HEADER, 32768, p), KV_PARSE::OK);
    // The same interval as the step of the Raman-like spectra above, which is why they run without
    // the spacing notice.
    EXPECT_EQ(p.x_interval, 1.0);
    EXPECT_EQ(p.y.size(), 151u);
    int32_t centre = 0, peak = 0, fwhm = 0, width = 0;
    double height = 0.0;
    // The range 0 to 150 is inclusive and covers all 151 points, so the peak at index 75 sits
    // exactly in the middle.
    kvparm(p.y.data(), &centre, &peak, &height, &fwhm, &width, 0, 150, 1);
    EXPECT_EQ(fwhm, 25);
    EXPECT_EQ(peak, 75);
    EXPECT_EQ(centre, 75);
}
}  // namespace
