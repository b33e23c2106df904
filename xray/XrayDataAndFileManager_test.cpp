/*
 * Tests the pattern store, the reading of pattern files, the import, the two orderings and
 * deletion, with expected values written out by hand. The fixture gives each test a fresh program
 * state and its own scratch folder, because the stores, counts and settings are globals that every
 * test shares. Most store tests import text through IMPORT_DIFF_BYTES or build patterns directly
 * with PUT_PATTERNS, then read the globals back through D() and X_RAY_PEAK_STORE. The step test
 * tags each pattern in both stores and, after every operation, checks that the tags still sit side
 * by side. Pattern numbers passed to the functions count from 1, while the arrays are indexed from
 * 0.
 */
#include "xray/XrayDataAndFileManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "shell/FilePaths.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"
#include "tests/CodePageNames.h"
#include "xray-peaks/XrayPeakDataManager.h"
#include "xray/XrayDialogBox.h"

namespace {

namespace fs = std::filesystem;

// An unreadable fixture comes back as an empty string, which the import refuses, so the
// ASSERT_TRUE around the import stops the test.
std::string FIXTURE(const char* name) {
    auto bytes = READ_FILE_BYTES(std::string(VX_SOURCE_DIR) + "/xray/testdata/" + name);
    return bytes ? *bytes : std::string();
}

// A fresh program state: an X-ray spectrum at Cu wavelengths in doublet mode, an empty
// peak store, no patterns, and a scratch program folder for the pattern copies.
class XrayStores : public ::testing::Test {
  protected:
    // The order matters at the end: the pattern count goes to 0 before the peak store is created,
    // since that store holds one column per counted pattern plus the no-pattern column. A count
    // left from an earlier test would give it columns without patterns.
    void SetUp() override {
        // The test's name is part of the folder name, so that two tests of this fixture do not
        // work in the same folder.
        folder_ = fs::temp_directory_path() /
                  ("vx_xray_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Joining an empty name to the path adds the trailing separator, so "TempFold" is made
        // inside the scratch folder and not beside it.
        PROGRAM_FOLDER = (folder_ / "").string();
        XRAY_PAGE = XRAY_PAGE_INTERFACE{};
        PREFERENCES = PREFERENCES_RECORD{};
        PREFERENCES.WAVELENGTH1 = 1.540562f;
        PREFERENCES.WAVELENGTH2 = 1.544390f;
        PREFERENCES.DOUBLET_MODE = 2;
        HKL_TOL = 1.0f;
        SPECDATA = SPECDATA_RECORD{};
        SPECDATA.DTYPE = {DTYPE_XRAY_ANGLE};
        SPECDATA.WAVE_INFO = {1.540562f};
        NUM_SPECTRA = PRIMARY_SPEC = 1;
        // The slot count is passed by reference, so even the freeing call needs a variable for it.
        int zero = 0;
        bool ok = false;
        NUM_DIFF_FILES = CURRENT_DIFF = 0;
        CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
        MANAGE_PEAK_INFO(PEAKS_CREATE);
    }
    void TearDown() override {
        // The overload with an error code does not throw on a file system error, so a leftover
        // folder cannot fail a test; SetUp removes it at the next run.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string TEMP(const std::string& name) const { return (folder_ / "TempFold" / name).string(); }
    fs::path folder_;
};

// The third of the four values is the position, the one the fit score compares with the
// reflections; the other three are fixed, as no test here depends on them.
void ADD_PEAK_AT(float x) { MANAGE_PEAK_INFO(PEAKS_ADD_DELETE, PEAK_ADD, 0, 0, {100.0f, 0.1f, x, 5.0f}); }

// Read-only view for the checks; tests that change the store write to DIFF_FILE_ARRAYS itself.
const DIFF_FILE_ARRAYS_RECORD& D() { return DIFF_FILE_ARRAYS; }

// ---- Import of the three-pattern fixture -----------------------------------------------------

TEST_F(XrayStores, ImportsHexagonalMonoclinicAndCubicPatterns) {
    // No peaks exist at this point, so the fit ordering leaves the patterns in file order and the
    // fixed indices below can be used.
    ASSERT_TRUE(IMPORT_DIFF_BYTES(FIXTURE("patterns.txt")));
    ASSERT_EQ(NUM_DIFF_FILES, 3);
    EXPECT_EQ(D().NAME[0], "Quartz");
    EXPECT_EQ(D().NAME[1], "Monoclinic test phase");
    EXPECT_EQ(D().NAME[2], "Halite");
    EXPECT_EQ(D().SYM_NAME[0], "Hexagonal");
    EXPECT_EQ(D().SYM_NAME[1], "Monoclinic2");
    EXPECT_EQ(D().SYM_NAME[2], "Cubic");
    EXPECT_EQ(D().NUMDATA[0], 6);
    EXPECT_EQ(D().NUMDATA[1], 5);   // "For reference" right after the last row ended the table
    EXPECT_EQ(D().NUMDATA[2], 4);
    // The slot count is that of the longest table, 6 for Quartz; the shorter patterns leave their
    // last slots unfilled, and NUMDATA tells how many count.
    EXPECT_EQ(D().NREFL, 6);
    const CELL_SIX mono = {5.1f, 6.2f, 7.3f, 90.0f, 104.5f, 90.0f};
    EXPECT_EQ(D().CELL_PARAMS[1][0], mono);
    // An import fills only the first of the two cells of a pattern; the second stays all zero.
    for (int f = 0; f < 3; ++f) EXPECT_EQ(D().CELL_PARAMS[static_cast<std::size_t>(f)][1], CELL_SIX{});
    // two-wavelength rows: the third real is the intensity
    EXPECT_EQ(D().INTENS[1][1], 100.0f);
    EXPECT_EQ(D().HKL[1][1], (std::array<int, 3>{0, 1, 1}));
    // d-spacings and 2-theta computed from the cell (independently computed in 64 bits)
    const struct { int f, j; float d, tt1, tt2; } refl[] = {
        {0, 0, 4.25738f, 20.8477f, 20.9001f}, {0, 1, 3.34456f, 26.6305f, 26.6978f},
        {0, 5, 2.12869f, 42.4285f, 42.5391f}, {1, 0, 7.06748f, 12.5141f, 12.5454f},
        {1, 1, 4.66076f, 19.0258f, 19.0735f}, {1, 4, 3.10000f, 28.7749f, 28.8479f},
        {2, 0, 3.25637f, 27.3655f, 27.4349f}, {2, 1, 2.82010f, 31.7024f, 31.7832f},
    };
    // A worked row: for Halite's second reflection 1.540562 / (2 x 2.82010) = 0.27314 is the sine
    // of 15.851 degrees, so 2-theta is 31.702; with 1.544390 it becomes 31.783. The tolerances
    // leave room for single precision.
    for (const auto& r : refl) {
        const auto f = static_cast<std::size_t>(r.f), j = static_cast<std::size_t>(r.j);
        EXPECT_NEAR(D().DSPACE[f][j], r.d, 2e-4f) << r.f << " " << r.j;
        EXPECT_NEAR(D().TTHETA[f][j][0], r.tt1, 2e-3f) << r.f << " " << r.j;
        EXPECT_NEAR(D().TTHETA[f][j][1], r.tt2, 2e-3f) << r.f << " " << r.j;
    }
    // colours 2, 3, 4; only the first pattern (no peaks: file order) selected and shown
    EXPECT_EQ(D().BRUSH, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(D().ACTIVE[0], (std::array<char, 2>{1, 1}));
    EXPECT_EQ(D().ACTIVE[1], (std::array<char, 2>{0, 0}));
    EXPECT_EQ(D().ACTIVE[2], (std::array<char, 2>{0, 0}));
    // the peak store follows: a column per pattern seeded from its cell, then no-pattern
    const auto& s = X_RAY_PEAK_STORE;
    // Three patterns and the no-pattern column, which stands last.
    EXPECT_EQ(s.NUM_PEAK_FILES, 4);
    EXPECT_EQ(s.CELL_PARMS[1][0], mono);
    EXPECT_EQ(s.SYM_NAME[2], "Cubic");
    for (const char* copy : {"Quartz.imp", "Monoclinic test phase.imp", "Halite.imp"})
        EXPECT_TRUE(fs::exists(TEMP(copy))) << copy;
    EXPECT_EQ(D().PATH[1], TEMP("Monoclinic test phase.imp"));
}

// A copy that cannot be written (its name is taken by a folder, as a full disk would refuse
// it) leaves that pattern without a copy and names the file for the caller's message.
TEST_F(XrayStores, UnwrittenPatternCopiesAreNamedForTheMessage) {
    ASSERT_TRUE(IMPORT_DIFF_BYTES(FIXTURE("patterns.txt")));
    EXPECT_TRUE(UNWRITTEN_PATTERN_COPIES.empty());
    // Empties both stores in the same order as SetUp, so that the second import starts from
    // nothing and Halite is again at index 2.
    int zero = 0;
    bool ok = false;
    NUM_DIFF_FILES = CURRENT_DIFF = 0;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    // The first import left a file "Halite.imp" here; while it exists, no folder of that name can
    // be made.
    fs::remove_all(folder_ / "TempFold");
    fs::create_directories(folder_ / "TempFold" / "Halite.imp");
    ASSERT_TRUE(IMPORT_DIFF_BYTES(FIXTURE("patterns.txt")));
    // The list speaks of the last import only: empty after the first one, one path after this one.
    // The import still succeeds, and Quartz keeps its copy.
    EXPECT_EQ(UNWRITTEN_PATTERN_COPIES, (std::vector<std::string>{TEMP("Halite.imp")}));
    EXPECT_TRUE(D().PATH[2].empty());
    EXPECT_EQ(D().PATH[0], TEMP("Quartz.imp"));
}

TEST_F(XrayStores, EnergyDispersiveSpectrumGivesReflectionEnergies) {
    // For an energy spectrum the wavelength entry holds the fixed detector angle, and the
    // positions come out as energies in keV.
    SPECDATA.DTYPE = {DTYPE_XRAY_ENERGY};
    SPECDATA.WAVE_INFO = {10.0f};   // detector 2-theta
    ASSERT_TRUE(IMPORT_DIFF_BYTES(FIXTURE("patterns.txt")));
    // Energy is 12.3984 / (2 d sin(theta)). For Quartz's first reflection d is 4.25738 and theta
    // is 5 degrees, half of the 10 set above: 12.3984 / (8.51476 x 0.087156) = 16.707.
    const struct { int f, j; float e; } refl[] = {{0, 0, 16.7070f}, {1, 4, 22.9445f}, {2, 1, 25.2218f}};
    for (const auto& r : refl) {
        const auto& tt = D().TTHETA[static_cast<std::size_t>(r.f)][static_cast<std::size_t>(r.j)];
        EXPECT_NEAR(tt[0], r.e, 2e-3f);
        // The fixture sets doublet mode, yet the second position equals the first here, because
        // the energy does not depend on the two wavelengths.
        EXPECT_EQ(tt[1], tt[0]);
    }
}

// With the mode at 1 the second wavelength, although still set, plays no part. The second position
// is filled all the same, so code that reads both finds a valid value.
TEST_F(XrayStores, SingletModeCopiesTheFirstPosition) {
    PREFERENCES.DOUBLET_MODE = 1;
    ASSERT_TRUE(IMPORT_DIFF_BYTES(FIXTURE("patterns.txt")));
    EXPECT_EQ(D().TTHETA[0][0][1], D().TTHETA[0][0][0]);
}

// ---- Pattern copies ----------------------------------------------------------------------------

TEST_F(XrayStores, CopiesKeepLinesWithCrLfAndPadTheLineThatEndsATable) {
    // Beta has no wavelength line of its own: its rows are read in the two-wavelength form
    // announced for Alpha, so that setting carries over from one pattern to the next. Without it
    // the slash rows would not parse and Beta's table would end at its first row.
    const std::string file =
        "\n"
        "  Alpha  \n"
        "   CELL PARAMETERS: 4 4 4 90 90 90\n"
        "   X-RAY WAVELENGTHS:  1.540562 1.544390\n"
        "     2-THETA   INTENSITY   D-SPACING  H K L\n"
        "   10.12/10.15 100/50 8.734 1 0 0   \n"
        "   20.1/20.2 50/25 4.4 2 0 0\n"
        "   -----/---\n"
        "   For reference\n"
        "Beta\n"
        "   CELL PARAMETERS: 5 5 5 90 90 90\n"
        "     2-THETA\n"
        "   30.0/30.1 10/5 3.0 1 1 1\n"
        "   31.0/31.1 10/5 2.9 2 1 1\n";
    ASSERT_TRUE(IMPORT_DIFF_BYTES(file));
    ASSERT_EQ(NUM_DIFF_FILES, 2);
    // The copy keeps leading blanks, drops trailing ones and the blank line before the title, and
    // turns the slashes of table lines into blanks. Only the line that ended the table, here the
    // dashes, is filled up to 256 characters; the line after it is written plainly again.
    const std::string alpha = "  Alpha\r\n"
                              "   CELL PARAMETERS: 4 4 4 90 90 90\r\n"
                              "   X-RAY WAVELENGTHS:  1.540562 1.544390\r\n"
                              "     2-THETA   INTENSITY   D-SPACING  H K L\r\n"
                              "   10.12 10.15 100 50 8.734 1 0 0\r\n"
                              "   20.1 20.2 50 25 4.4 2 0 0\r\n" +
                              PAD_FIELD("   ----- ---", 256) + "\r\n" +
                              "   For reference\r\n";
    EXPECT_EQ(READ_FILE_BYTES(TEMP("Alpha.imp")).value_or(""), alpha);
    // a table that runs to the end of the file adds nothing more
    const std::string beta = "Beta\r\n"
                             "   CELL PARAMETERS: 5 5 5 90 90 90\r\n"
                             "     2-THETA\r\n"
                             "   30.0 30.1 10 5 3.0 1 1 1\r\n"
                             "   31.0 31.1 10 5 2.9 2 1 1\r\n";
    EXPECT_EQ(READ_FILE_BYTES(TEMP("Beta.imp")).value_or(""), beta);
    EXPECT_EQ(D().DSPACE[0][0], 4.0f);   // recomputed from the cell, not the file's 8.734
    EXPECT_EQ(D().INTENS[0][0], 100.0f);
}

TEST(CopyFileName, TitlesNeverLeaveTheFolderAndNeverShareACopy) {
    // In the second case all six characters before "evil" become '_', since dots that follow a
    // replaced separator still count as leading. A device name is judged without letter case and
    // by the part before the first dot, so "com1.x" gets its '_' there and not at the end.
    const struct { const char* title; const char* name; } cases[] = {
        {"Quartz", "Quartz.imp"},
        {"..\\..\\evil", "______evil.imp"},
        {"a/b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i.imp"},
        {"...hidden", "___hidden.imp"},
        {"CON", "CON_.imp"},
        {"com1.x", "com1_.x.imp"},
        {"Tab\there", "Tab_here.imp"},
        {"Fe2O3 (hematite)", "Fe2O3 (hematite).imp"},
    };
    for (const auto& c : cases) EXPECT_EQ(COPY_FILE_NAME(c.title, "F/", {}), c.name) << c.title;
    // The names differ only in letter case, and a file system that ignores case would write one
    // copy over the other.
    EXPECT_EQ(COPY_FILE_NAME("Quartz", "F/", {"quartz.imp"}), "Quartz_2.imp");
    EXPECT_EQ(COPY_FILE_NAME("Quartz", "F/", {"Quartz.imp", "Quartz_2.imp"}), "Quartz_3.imp");
    // A folder of 200 characters leaves 55 for the name: 51 of the title's 100 letters and the 4
    // of ".imp". The shortening takes from the title, never from the extension.
    const std::string folder(200, 'f');
    const std::string longest = COPY_FILE_NAME(std::string(100, 'x'), folder, {});
    EXPECT_EQ(folder.size() + longest.size(), 255u);
    EXPECT_EQ(longest.substr(longest.size() - 4), ".imp");
}

// Titles in the system's code page keep their letters, those of two bytes ending in the
// byte of "\\" too (code page 932: 表面); a title differing from a copy's only in the case
// of letters beyond ASCII ("Кварц", "кварц") gets a copy of its own, since the file system
// takes the two for one file.
TEST(CopyFileName, TitlesKeepTheirLettersAndCaseNeverSharesACopy) {
    const auto names = NAMES_IN_CODE_PAGE();
    ASSERT_TRUE(names);
    // The title is the sample file name without its extension.
    const std::string title = names->SPECTRUM.substr(0, names->SPECTRUM.rfind('.'));
    EXPECT_EQ(COPY_FILE_NAME(title, "F/", {}), title + ".imp");
    // For a title of t bytes the folder takes 250 - t, which leaves t + 5 for the name and t + 1
    // for the title part. That is one whole title and a single byte, so a two-byte letter coming
    // next would be split and has to be dropped whole.
    const std::string cut = COPY_FILE_NAME(title + title + title, std::string(250 - title.size(), 'f'), {});
    // A name ending in half a letter would not survive the way to a native path and back
    // unchanged.
    EXPECT_EQ(PROGRAM_NAME(NATIVE_PATH(cut)), cut);   // whole letters, also where the room ends
#ifdef _WIN32
    // Run on Windows only, where the file system ignores case beyond ASCII too; a comparison that
    // folds only A to Z would give both titles the same file.
    const struct { const char8_t *upper, *lower; } pairs[] = {{u8"Кварц", u8"кварц"}, {u8"Épidote", u8"épidote"}, {u8"Łupek", u8"łupek"}};
    for (const auto& p : pairs) {
        const auto upper = PROGRAM_NAME(std::filesystem::path(p.upper)), lower = PROGRAM_NAME(std::filesystem::path(p.lower));
        // A code page seldom holds Cyrillic, French and Polish letters together, so pairs it
        // cannot express are left out.
        if (!upper || !lower) continue;   // letters of another code page
        EXPECT_EQ(COPY_FILE_NAME(*upper, "F/", {*lower + ".imp"}), *upper + "_2.imp");
    }
#endif
}

// The numbering has to work within one file, where the second T becomes "T_2", and across imports,
// where the third must avoid the names of patterns already in the store.
TEST_F(XrayStores, TwoPatternsWithOneTitleGetTheirOwnCopies) {
    const std::string one = "T\nCELL PARAMETERS: 4 4 4 90 90 90\nX-RAY WAVELENGTH: 1.5\n2-THETA\n"
                            "20 10 4 1 0 0\n30 10 3 1 1 0\nFor reference\n";
    const std::string two = "T\nCELL PARAMETERS: 5 5 5 90 90 90\nX-RAY WAVELENGTH: 1.5\n2-THETA\n"
                            "20 10 5 1 0 0\n30 10 3 1 1 0\nFor reference\n";
    ASSERT_TRUE(IMPORT_DIFF_BYTES(one + two));
    ASSERT_TRUE(IMPORT_DIFF_BYTES(one));
    ASSERT_EQ(NUM_DIFF_FILES, 3);
    EXPECT_EQ(D().PATH[0], TEMP("T.imp"));
    EXPECT_EQ(D().PATH[1], TEMP("T_2.imp"));
    EXPECT_EQ(D().PATH[2], TEMP("T_3.imp"));
    // The cell with 5 belongs to the second pattern, so this shows that each path leads to its own
    // pattern's text and not only that the names differ.
    EXPECT_NE(READ_FILE_BYTES(D().PATH[1])->find("CELL PARAMETERS: 5"), std::string::npos);
}

// ---- Reading: boundaries, rows and refusals ------------------------------------------------------

TEST(ReadDiffPatterns, PatternBoundariesRowsAndKeywords) {
    // Everything between a title and its first row: a complete cell line, one wavelength and the
    // line that opens the table. Cases without it leave out or spoil one of these lines.
    const std::string head = "CELL PARAMETERS: 4 4 4 90 90 90\nX-RAY WAVELENGTH: 1.5\n2-THETA\n";
    const struct {
        const char* what;
        std::string file;
        std::vector<int> rows;   // rows of each stored pattern
        // Counts the tables of dropped patterns too, so "no cell line" stores nothing and still
        // gives 1. A table that opens but keeps no row gives 0, which is distinct from -1 for a
        // file without a table.
        int largest;
    } cases[] = {
        {"empty file", "", {}, -1},
        {"no cell line", "A\nX-RAY WAVELENGTH: 1\n2-THETA\n1 2 3 1 0 0\n", {}, 1},
        {"reference right after the last row ends the pattern",
         "A\n" + head + "1 2 3 1 0 0\n2 2 3 2 0 0\nFor reference\nB\n" + head + "1 2 3 1 1 1\nFor reference\n",
         {2, 1}, 2},
        {"a short cell line drops its pattern, not the next one",
         "A\nCELL PARAMETERS: 4 4\nX-RAY WAVELENGTH: 1\n2-THETA\n1 2 3 1 0 0\nFor reference\nB\n" + head +
             "1 2 3 1 0 0\n2 2 3 2 0 0\n",
         {2}, 2},
        {"hkl with a decimal point ends the table", "A\n" + head + "1 2 3 1 0 0\n2 2 3 2.0 0 0\n3 2 3 3 0 0\n",
         {1}, 1},
        {"a seventh value and commas are fine", "A\n" + head + "1,2,3,1,0,0,99\n2 2 3 2 0 0 x\n", {2}, 2},
        {"a table before any wavelength line keeps no rows",
         "A\nCELL PARAMETERS: 4 4 4 90 90 90\n2-THETA\n1 2 3 1 0 0\n", {0}, 0},
        {"keywords are case-sensitive", "A\ncell parameters: 4 4 4 90 90 90\n", {}, -1},
        {"blank line ends the table", "A\n" + head + "1 2 3 1 0 0\n\n2 2 3 2 0 0\n", {1}, 1},
    };
    // A table, once ended, is not taken up again: in the decimal-point and blank-line cases a
    // well-formed row follows, yet only the row before the break is counted.
    for (const auto& c : cases) {
        const DIFF_FILE_READ r = READ_DIFF_PATTERNS(c.file);
        std::vector<int> rows;
        for (const auto& p : r.PATTERNS)
            if (KEPT_PATTERN(p)) rows.push_back(static_cast<int>(p.HKL.size()));
        // The counts stand in file order, so a row that slipped into a neighbouring pattern would
        // show here even if the total were right.
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(r.LARGEST_TABLE, c.largest) << c.what;
    }
}

// The mark depends on the closing "For reference" line, not on the rows: a table followed by its
// rule line but no reference is cut, and so is one that opened without a row. A pattern that never
// opened a table is not.
TEST(ReadDiffPatterns, AFileCutAfterATableBeganIsMarked) {
    const std::string head = "CELL PARAMETERS: 4 4 4 90 90 90\nX-RAY WAVELENGTH: 1.5\n2-THETA\n";
    const std::string rows = "20 1 4 1 0 0\n30 1 3 1 1 0\n";
    const struct {
        const char* what;
        std::string file;
        std::vector<char> cut;   // of each stored pattern
    } cases[] = {
        {"whole", "A\n" + head + rows + "====\nFor reference\nB\n" + head + rows + "For reference\n", {0, 0}},
        {"cut after the last whole row", "A\n" + head + rows + "For reference\nB\n" + head + rows, {0, 1}},
        {"cut inside a row", "A\n" + head + rows + "40 1 2.5", {1}},
        {"cut on the line under the table", "A\n" + head + rows + "====\n", {1}},
        {"cut before the table", "A\n" + head, {1}},
        {"no table at all", "A\nCELL PARAMETERS: 4 4 4 90 90 90\n", {0}},
    };
    for (const auto& c : cases) {
        std::vector<char> cut;
        for (const auto& p : READ_DIFF_PATTERNS(c.file).PATTERNS)
            if (KEPT_PATTERN(p)) cut.push_back(p.CUT ? 1 : 0);
        // In the second case only B is marked, so the mark belongs to the pattern that was open
        // when the file ended and not to the whole file.
        EXPECT_EQ(cut, c.cut) << c.what;
    }
    // The last line holds three numbers of the six a row needs, so it is no reflection and the
    // note counts 2.
    const DIFF_FILE_READ cut = READ_DIFF_PATTERNS("Quartz\n" + head + rows + "40 1 2.5");
    EXPECT_EQ(DIFF_FILE_CUT_TEXT(cut, 1),
              "The file ends inside the reflection table of Quartz: 1 pattern imported, Quartz with 2 reflections.");
    EXPECT_EQ(DIFF_FILE_CUT_TEXT(READ_DIFF_PATTERNS("A\n" + head + rows + "For reference\n"), 1), "");
    // a long title is shortened so that the note fits a message
    const std::string text = DIFF_FILE_CUT_TEXT(READ_DIFF_PATTERNS(std::string(200, 'Q') + "\n" + head + rows), 12);
    // The title gives way and the counts stay: the number of patterns comes before the name, which
    // may be shortened, and "patterns" is plural for 12.
    EXPECT_LE(text.size(), 100u);
    EXPECT_NE(text.find(": 12 patterns imported, QQQ"), std::string::npos);
}

TEST(ReadDiffPatterns, LongLinesAreCutAt256AndLeadingBlanksLeaveTheTitle) {
    // Blanks and word take 8 characters (3 + 4 + 1), so 248 of the 300 letters fit into the 256
    // that are read. The name loses the 3 leading blanks, while the copy line keeps them and is
    // 256 long.
    const std::string title = "   Long " + std::string(300, 'y');
    const DIFF_FILE_READ r = READ_DIFF_PATTERNS(title + "\nCELL PARAMETERS: 4 4 4 90 90 90\n");
    // One pattern, although there is no table: a title with a complete cell line is enough for the
    // reader. The import is stricter, as the next test shows.
    ASSERT_EQ(r.PATTERNS.size(), 1u);
    EXPECT_EQ(r.PATTERNS[0].NAME, "Long " + std::string(256 - 8, 'y'));
    EXPECT_EQ(r.PATTERNS[0].COPY_LINES[0].size(), 256u);
}

TEST_F(XrayStores, ScanRefusesFilesWithoutAUsableTable) {
    // The cell and the row are both valid; the file is refused because its largest table has one
    // row and the import asks for two.
    const std::string one_row = "A\nCELL PARAMETERS: 4 4 4 90 90 90\nX-RAY WAVELENGTH: 1.5\n2-THETA\n20 1 4 1 0 0\n";
    for (const std::string& bad : {std::string(), std::string("nothing here\n"), one_row}) {
        EXPECT_FALSE(IMPORT_DIFF_BYTES(bad));
        EXPECT_EQ(NUM_DIFF_FILES, 0);
        // The refusal comes before the store is grown, so no storage exists afterwards.
        EXPECT_FALSE(D().MADE);
    }
}

TEST_F(XrayStores, CancelledDialogAndMissingFileChangeNothing) {
    // Starts as true, so that the false below must have been written by the call.
    bool ok = true;
    OPEN_AND_READ_DIFF_FILE(ok);   // no dialog installed: cancelled
    EXPECT_FALSE(ok);
    // The dialog is a replaceable function that fills in the path and returns whether a file was
    // chosen. This one chooses a file that cannot be read, which must end like a cancelled dialog.
    XRAY_PAGE.CHOOSE_DIFFRACTION_FILE = [](std::string& path) {
        path = "/nonexistent/none.out";
        return true;
    };
    OPEN_AND_READ_DIFF_FILE(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(NUM_DIFF_FILES, 0);
    XRAY_PAGE.CHOOSE_DIFFRACTION_FILE = [](std::string& path) {
        path = std::string(VX_SOURCE_DIR) + "/examples/patterns.out";
        return true;
    };
    OPEN_AND_READ_DIFF_FILE(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(NUM_DIFF_FILES, 2);
}

TEST_F(XrayStores, FailedImportShrinksBackSoLaterImportsWork) {
    ASSERT_TRUE(IMPORT_DIFF_BYTES(FIXTURE("patterns.txt")));
    // The six zeros count as a complete cell line and the table has two rows, so this file passes
    // the scan and the store is grown to 4. The import fails only afterwards, when the zero cell
    // has no inverse metric, and has to take the growth back.
    const std::string zero_cell = "Z\nCELL PARAMETERS: 0 0 0 0 0 0\nX-RAY WAVELENGTH: 1.5\n2-THETA\n"
                                  "20 1 4 1 0 0\n30 1 3 1 1 0\n";
    EXPECT_FALSE(IMPORT_DIFF_BYTES(zero_cell));
    EXPECT_EQ(NUM_DIFF_FILES, 3);
    // Growth requires a store of exactly NUM_DIFF_FILES patterns. A fourth entry left behind would
    // make every later import fail, which the second import of the fixture checks.
    EXPECT_EQ(D().NAME.size(), 3u);
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAK_FILES, 4);
    EXPECT_EQ(D().NAME[2], "Halite");
    ASSERT_TRUE(IMPORT_DIFF_BYTES(FIXTURE("patterns.txt")));
    EXPECT_EQ(NUM_DIFF_FILES, 6);
    // a failed first import leaves no storage behind
    int zero = 0;
    bool ok = false;
    NUM_DIFF_FILES = 0;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(0, zero, DIFF_FREE, ok);
    MANAGE_PEAK_INFO(PEAKS_CREATE);
    // Here the growth started from an unmade store, so taking it back means freeing it, not
    // leaving an empty one.
    EXPECT_FALSE(IMPORT_DIFF_BYTES(zero_cell));
    EXPECT_FALSE(D().MADE);
}

TEST_F(XrayStores, ColoursRunFrom2To50AndWrap) {
    // 60 patterns are more than the 49 colours from 2 to 50. Index 48 gets 50, index 49 starts
    // again at 2, and index 59 gets 2 + 10 = 12.
    std::string file;
    for (int k = 0; k < 60; ++k)
        file.append("P").append(std::to_string(k)).append(
            "\nCELL PARAMETERS: 4 4 4 90 90 90\nX-RAY WAVELENGTH: 1.5\n2-THETA\n20 1 4 1 0 0\n30 1 3 1 1 0\n"
            "For reference\n");
    ASSERT_TRUE(IMPORT_DIFF_BYTES(file));
    ASSERT_EQ(NUM_DIFF_FILES, 60);
    EXPECT_EQ(D().BRUSH[0], 2);
    EXPECT_EQ(D().BRUSH[48], 50);
    EXPECT_EQ(D().BRUSH[49], 2);
    EXPECT_EQ(D().BRUSH[59], 12);
    // Shows that a later import goes on from the last pattern's colour and not from its position:
    // after 50 comes 2, whereas counting by position would give 13 at index 60.
    DIFF_FILE_ARRAYS.BRUSH[59] = 50;
    ASSERT_TRUE(IMPORT_DIFF_BYTES(FIXTURE("patterns.txt")));
    EXPECT_EQ(D().BRUSH[60], 2);
}

// ---- Ordering ------------------------------------------------------------------------------------

// Patterns with given first-wavelength positions; the title names the pattern.
void PUT_PATTERNS(const std::vector<std::pair<std::string, std::vector<float>>>& patterns) {
    // Four slots for each pattern; a position list given here must not be longer. The longest one
    // in use has three.
    int r = 4;
    bool ok = false;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(static_cast<int>(patterns.size()), r, DIFF_MAKE_ANEW, ok);
    auto& d = DIFF_FILE_ARRAYS;
    for (std::size_t f = 0; f < patterns.size(); ++f) {
        d.NAME[f] = patterns[f].first;
        d.NUMDATA[f] = static_cast<int>(patterns[f].second.size());
        d.BRUSH[f] = static_cast<int>(f) + 2;
        d.CELL_PARAMS[f][0][0] = static_cast<float>(f + 1);   // a tag that travels
        for (std::size_t j = 0; j < patterns[f].second.size(); ++j) {
            // Both wavelengths get the same position, so that scores can be worked out by hand
            // from one number.
            d.TTHETA[f][j] = {patterns[f].second[j], patterns[f].second[j]};
            d.HKL[f][j] = {static_cast<int>(f) + 1, static_cast<int>(j), 0};
            d.INTENS[f][j] = 10.0f;
        }
    }
    // The count is set after the store is made and before the peak store is created, which takes
    // its columns and their cells from the counted patterns. The creation also drops the peaks of
    // an earlier call, so one test can build several sets.
    NUM_DIFF_FILES = static_cast<int>(patterns.size());
    MANAGE_PEAK_INFO(PEAKS_CREATE);
}

// Joins the titles in store order, so a whole ordering is compared as one short string.
std::string ORDER() {
    std::string s;
    for (int f = 1; f <= NUM_DIFF_FILES; ++f) s += D().NAME[SLOT(f)];
    return s;
}

TEST_F(XrayStores, FitOrderingPutsTheBestMatchingNewPatternFirst) {
    // With peaks at 20 and 30, A scores 0.5 + 1 = 1.5, B 5 + 5 = 10 and O 50 + 40 = 90.
    PUT_PATTERNS({{"O", {70.0f}}, {"B", {25.0f}}, {"A", {20.5f, 29.0f, 40.0f}}});
    ADD_PEAK_AT(20.0f);
    ADD_PEAK_AT(30.0f);
    EXPECT_FLOAT_EQ(DIFF_FILE_SORT(3), 1.5f);
    EXPECT_FLOAT_EQ(DIFF_FILE_SORT(2), 10.0f);
    // Sorting from 2 leaves O in front although it fits worst: patterns before the starting
    // position, those held before an import, are not moved.
    SORT_DIFF_FILE_ORDER(2);
    EXPECT_EQ(ORDER(), "OAB");
    EXPECT_EQ(D().BRUSH, (std::vector<int>{2, 3, 4}));   // colours stay with the positions
    EXPECT_EQ(X_RAY_PEAK_STORE.CELL_PARMS[1][0][0], 3.0f);   // A's column went with A
    // ties: the lower position wins, exchanges may reorder the tied ones
    PUT_PATTERNS({{"P", {25.0f}}, {"Q", {25.0f}}, {"R", {20.0f}}});
    // P and Q both score 5 and R scores 0. R changes places with P, which puts P last; Q and P are
    // then tied, so nothing moves further and the order is RQP.
    ADD_PEAK_AT(20.0f);
    SORT_DIFF_FILE_ORDER(1);
    EXPECT_EQ(ORDER(), "RQP");
    // without peaks nothing moves
    PUT_PATTERNS({{"B", {25.0f}}, {"A", {20.0f}}});
    SORT_DIFF_FILE_ORDER(1);
    EXPECT_EQ(ORDER(), "BA");
}

TEST_F(XrayStores, ColumnOrderingByShownFlagAndByTitle) {
    PUT_PATTERNS({{"A", {1.0f}}, {"B", {1.0f}}, {"C", {1.0f}}, {"D", {1.0f}}});
    // Indices from 0: B and D are shown.
    for (int f : {1, 3}) DIFF_FILE_ARRAYS.ACTIVE[static_cast<std::size_t>(f)][1] = 1;
    // The ordering works by exchanges and is not stable. B changes places with A, giving BACD,
    // then D with A, giving BDCA, so C ends up before A.
    SORT_XRAY_IMP_STUFF(0);
    EXPECT_EQ(ORDER(), "BDCA");
    EXPECT_EQ(D().BRUSH, (std::vector<int>{3, 5, 4, 2}));   // colours go with their patterns
    // With the shown patterns already in front a second pass moves nothing.
    SORT_XRAY_IMP_STUFF(0);
    EXPECT_EQ(ORDER(), "BDCA");
    // In byte codes capitals come before small letters, which puts "albite" last. The shorter
    // "Calcite" is filled with blanks, and a blank (32) comes before '-' (45).
    PUT_PATTERNS({{"albite", {1.0f}}, {"Zircon", {1.0f}}, {"Calcite-2", {1.0f}}, {"Calcite", {1.0f}}});
    SORT_XRAY_IMP_STUFF(1);
    EXPECT_EQ(ORDER(), "CalciteCalcite-2Zirconalbite");
}

// ---- Both stores in step through growth, exchange and deletion -----------------------------------

// Every pattern carries a tag (its cell's a) into both stores: its peak-store column holds
// the tag as zero shift, 2-theta error and h of peak 1, holds peak 1 when the tag is even,
// and lists peak 2 as unassigned in it.
void TAG_PEAK_COLUMNS() {
    auto& s = X_RAY_PEAK_STORE;
    for (int f = 1; f <= NUM_DIFF_FILES; ++f) {
        const std::size_t c = SLOT(f);
        // Only new columns are tagged. Tagging old ones again would overwrite the very values that
        // show whether a column moved with its pattern.
        if (s.MACH_ERR[c] != 0.0f) continue;   // tagged before
        const float tag = D().CELL_PARAMS[c][0][0];
        s.MACH_ERR[c] = tag;
        s.TTH_ERR[c][0] = tag;
        s.HKL[c][0] = {static_cast<int>(tag), 0, 0};
        s.HOLD_HKL[c][0] = static_cast<int>(tag) % 2 == 0 ? HKL_HELD : 0;
        auto& row = s.UNASS_DIFF[1];
        // The row lists pattern numbers, with 0 for a free entry. It is as long as the number of
        // columns, so while f is missing and no number is doubled a free entry is left for it.
        if (std::find(row.begin(), row.end(), f) == row.end()) *std::find(row.begin(), row.end(), 0) = f;
    }
}

void EXPECT_STORES_IN_STEP(const std::string& step) {
    const auto& s = X_RAY_PEAK_STORE;
    // The sizes are asserted first, since the loop below indexes by them; a failed ASSERT leaves
    // this helper only, and the calling test goes on.
    ASSERT_EQ(s.NUM_PEAK_FILES, NUM_DIFF_FILES + 1) << step;
    ASSERT_EQ(static_cast<int>(s.UNASS_DIFF[1].size()), s.NUM_PEAK_FILES) << step;
    for (int f = 1; f <= NUM_DIFF_FILES; ++f) {
        const std::size_t c = SLOT(f);
        const float tag = D().CELL_PARAMS[c][0][0];
        // The pattern store's cell is the reference: each value in the peak store's column must
        // equal it or follow from it, so a column that stayed behind or moved alone is found by
        // name.
        EXPECT_EQ(s.CELL_PARMS[c][0][0], tag) << step << " pattern " << f;
        EXPECT_EQ(s.SYM_NAME[c], D().SYM_NAME[c]) << step;
        EXPECT_EQ(s.MACH_ERR[c], tag) << step << " pattern " << f;
        EXPECT_EQ(s.TTH_ERR[c][0], tag) << step;
        EXPECT_EQ(s.HKL[c][0][0], static_cast<int>(tag)) << step;
        EXPECT_EQ(IS_HELD(s.HOLD_HKL[c][0]), static_cast<int>(tag) % 2 == 0) << step;
    }
    // peak 2 is unassigned in every pattern and (as every peak) in the no-pattern column
    std::vector<int> listed;
    // The order of the entries does not matter, but their values do. They are pattern numbers and
    // must be renumbered: when pattern 2 of 3 goes, 1 2 3 4 has to become 1 2 3.
    for (int v : s.UNASS_DIFF[1])
        if (v != 0) listed.push_back(v);
    std::sort(listed.begin(), listed.end());
    std::vector<int> all;
    for (int f = 1; f <= s.NUM_PEAK_FILES; ++f) all.push_back(f);
    EXPECT_EQ(listed, all) << step;
    EXPECT_EQ(s.MACH_ERR.back(), -1.0f) << step;   // the no-pattern column keeps its contents
}

// The tag becomes the cell's a, which the import carries into both stores. Tags must be above 0,
// as a zero would look untagged, and differ from each other, or swapped columns would go
// unnoticed.
std::string CELL_FILE(const std::vector<int>& tags) {
    std::string file;
    for (int t : tags)
        file.append("P").append(std::to_string(t)).append("\nCELL PARAMETERS: ").append(std::to_string(t)).append(
            " 4 4 90 90 90\nX-RAY WAVELENGTH: 1.5\n2-THETA\n20 1 4 1 0 0\n30 1 3 1 1 0\nFor reference\n");
    return file;
}

TEST_F(XrayStores, GrowthExchangeAndDeletionKeepBothStoresInStep) {
    // Both peaks exist before any pattern does, so every column added later must be given entries
    // for them; the second is the one TAG_PEAK_COLUMNS lists as unassigned.
    ADD_PEAK_AT(21.0f);
    ADD_PEAK_AT(60.0f);
    // This column is the only one now, at index 0. It has to move to the end as patterns are added
    // in front of it, and -1 makes it recognisable there.
    X_RAY_PEAK_STORE.MACH_ERR[0] = -1.0f;   // the no-pattern column's own value
    // The letters stand for import, delete, exchange and sort. The first deletion of 5 meets only
    // four patterns and must change nothing; the last four deletions empty the store, and the
    // final import starts again from none, so 2 patterns remain.
    const struct { char op; std::vector<int> args; } steps[] = {
        {'i', {3, 4, 5}}, {'d', {2}}, {'i', {6, 7}}, {'x', {1, 4}}, {'s', {1}}, {'d', {5}},
        {'s', {0}},       {'d', {1}}, {'i', {8}},    {'d', {2}},    {'d', {1}}, {'d', {1}},
        {'d', {1}},       {'i', {9, 10}},
    };
    std::string done;
    for (const auto& st : steps) {
        // The steps so far, such as "idix", label a failure with the operation that led to it.
        done += st.op;
        if (st.op == 'i') {
            ASSERT_TRUE(IMPORT_DIFF_BYTES(CELL_FILE(st.args))) << done;
        }
        if (st.op == 'd') DELETE_DIFF_FILES(st.args[0]);
        if (st.op == 'x') EXCHANGE_DIFF_PATTERNS(st.args[0], st.args[1], true);
        if (st.op == 's') SORT_XRAY_IMP_STUFF(st.args[0]);
        // Tags the columns an import has just added; after the other operations all columns carry
        // tags already, and the check sees them where the operation left them.
        TAG_PEAK_COLUMNS();
        EXPECT_STORES_IN_STEP(done);
    }
    EXPECT_EQ(NUM_DIFF_FILES, 2);
}

// ---- Deleting ------------------------------------------------------------------------------------

TEST_F(XrayStores, DeletingHandsTheFlagsOnAndFreesTheLastPattern) {
    PUT_PATTERNS({{"A", {1.0f}}, {"B", {1.0f}}, {"C", {1.0f}}, {"D", {1.0f}}});
    // The first flag is selected, the second shown. The flags belong to the place in the list and
    // pass to the neighbour, while colour and data stay with their pattern.
    DIFF_FILE_ARRAYS.ACTIVE[1] = {1, 0};
    DIFF_FILE_ARRAYS.ACTIVE[2] = {0, 1};
    DIFF_FILE_ARRAYS.ACTIVE[3] = {0, 1};
    DELETE_DIFF_FILES(2);
    EXPECT_EQ(ORDER(), "ACD");
    EXPECT_EQ(D().ACTIVE[1], (std::array<char, 2>{1, 0}));   // C took B's flags: selected, not shown
    EXPECT_EQ(D().BRUSH[1], 4);                               // but kept its own colour
    // Deleting shortens the number of patterns, not the slots of each.
    EXPECT_EQ(D().NREFL, 4);
    // D is the last pattern, so its flags go to the one before it; C gives up the selected flag it
    // had just taken over.
    DELETE_DIFF_FILES(3);
    EXPECT_EQ(ORDER(), "AC");
    EXPECT_EQ(D().ACTIVE[1], (std::array<char, 2>{0, 1}));   // C took D's flags
    DELETE_DIFF_FILES(5);                                     // outside: nothing
    EXPECT_EQ(ORDER(), "AC");
    DELETE_DIFF_FILES(1);
    // The only pattern left: its deletion frees the pattern store, while the peak store keeps its
    // no-pattern column.
    DELETE_DIFF_FILES(1);
    EXPECT_EQ(NUM_DIFF_FILES, 0);
    EXPECT_FALSE(D().MADE);
    EXPECT_EQ(X_RAY_PEAK_STORE.NUM_PEAK_FILES, 1);
}

// ---- The store's shape ---------------------------------------------------------------------------

TEST_F(XrayStores, GrowthKeepsPatternsAndRaisesTheSlotCount) {
    int r = 3;
    bool ok = false;
    // Growing also works from nothing, because an unmade store matches the count of 0.
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(2, r, DIFF_GROW, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(D().NREFL, 3);
    DIFF_FILE_ARRAYS.NAME[0] = "kept";
    DIFF_FILE_ARRAYS.DSPACE[0][2] = 7.0f;
    // The caller raises the count, not the growth. Without this line the next call would find 2
    // patterns where 0 are counted and refuse.
    NUM_DIFF_FILES = 2;
    // Fewer slots than the store has: taking 2 literally would cut off the value in slot 3 set
    // above.
    r = 2;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(4, r, DIFF_GROW, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r, 3);   // raised to the slots held
    EXPECT_EQ(D().NAME[0], "kept");
    EXPECT_EQ(D().DSPACE[0][2], 7.0f);
    EXPECT_EQ(D().ACTIVE[3], (std::array<char, 2>{0, 0}));
    // a store holding more than the counted patterns is not grown
    ok = true;
    // The store holds 4 patterns while 2 are counted, so this growth to 6 is refused and the 4
    // stay.
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(6, r, DIFF_GROW, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(D().NAME.size(), 4u);
    ok = true;
    CREATE_AND_ALLOCATE_DIFF_ARRAYS(6, r, 4, ok);   // unknown action: nothing, ok untouched
    EXPECT_TRUE(ok);
}

}  // namespace
