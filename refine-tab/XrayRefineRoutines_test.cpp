/*
 * Checks the refinement helpers against hand-worked numbers: value(error) texts, reflection
 * positions from a cell, d-spacings from positions, the engine's input file and the single-peak
 * fit. The numeric tests call the helpers directly with data of their own, while the writer tests
 * run in a fixture that points PROGRAM_FOLDER at a temporary folder and puts it back afterwards.
 * One writer test passes its file on to the engine and ties each returned difference to its peak
 * through INDEXED_PEAK_ROWS. The peak-fit test reads its data from the global spectrum store and
 * preferences, so it fills both before the first call.
 */
#include "refine-tab/XrayRefineRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "refine-engine/Refine.h"
#include "refine-engine/RefineTestData.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

namespace {

TEST(CreateRoundError, WorkedTable) {
    const struct { float value, error; const char* text; } cases[] = {
        {5.43214f, 0.00031f, "5.4321(3)"},   {90.1234f, 0.05f, "90.12(5)"},
        {7.1234f, 0.0096f, "7.12(1)"},       {0.0543f, 0.0002f, "0.0543(2)"},
        {12.34f, 0.3f, "12.3(3)"},           {12.3f, 0.95f, "12.3(10)"},
        {1234.56f, 2.3f, "1235(2)"},         {1234.56f, 25.0f, "1230(30)"},
        {1234.5678f, 0.00003f, "1234.568(3)"}, {90.0f, 0.0f, "90"},
        {3.0f, 5.0f, "ERROR"},               {0.34f, 0.3f, "ERROR"},
        // the further edge cases: both zero, carry to the next power of ten, whole-number
        // errors, an error equal to the value, bad numbers
        {0.0f, 0.0f, "0"},                   {123.4f, 9.5f, "123(10)"},
        {95.3f, 1.7f, "95(2)"},              {5.4321f, 0.0f, "5.4321"},
        {2.5f, 2.5f, "ERROR"},               {-5.0f, 1.0f, "ERROR"},
        {5.0f, -0.1f, "ERROR"},              {NAN, 0.1f, "ERROR"},
        {5.0f, NAN, "ERROR"},                {INFINITY, 0.0f, "ERROR"},
        {60.0f, 0.0f, "60"},                 {100.0f, 10.0f, "100(10)"},
    };
    for (const auto& c : cases) {
        const std::string out = CREATE_ROUND_ERROR(c.value, c.error);
        // The width is checked before the text because callers get a fixed field of 20 characters;
        // the expected text is then padded to the same width, so the blanks are compared too.
        ASSERT_EQ(out.size(), 20u) << c.text;
        std::string expected = c.text;
        expected.resize(20, ' ');
        EXPECT_EQ(out, expected) << c.value << " " << c.error;
    }
}

TEST(CreateRoundError, LongTextIsCutAtTwentyCharacters) {
    // an error far below the printed digits: the value text ends at its last digit
    const std::string out = CREATE_ROUND_ERROR(1234567.0f, 1.0e-20f);
    EXPECT_EQ(out.size(), 20u);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test:
    // the digits after the point are left open.
    EXPECT_EQ(out.rfind("1234567.", 0), 0u) << out;
}

// Input and output columns of one call. They start empty, so a test that does not fill d and tt
// also checks that the call grows them to the number of reflections.
struct Reflections {
    std::vector<std::array<int, 3>> hkl;
    std::vector<float> d;
    std::vector<std::array<float, 2>> tt;
};

D_AND_TT_SETTINGS Copper(int mode = 2) {
    D_AND_TT_SETTINGS s;
    s.wavelength1 = 1.540562f;
    s.wavelength2 = 1.544390f;
    s.doublet_mode = mode;
    s.dtype = DTYPE_XRAY_ANGLE;
    return s;
}

// For the cubic cell d = 5 / sqrt(1+1+1) = 2.886751, and 2 asin(1.540562 / (2 x 2.886751)) =
// 30.952 degrees. For the hexagonal cell d of 1 0 0 is 4.9134 x sqrt(3)/2 = 4.255129.
TEST(CaluateDAndTT, WorkedValues) {
    const struct { std::array<float, 6> cell; std::array<int, 3> hkl; float d, tt1, tt2; } cases[] = {
        {{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, {1, 1, 1}, 2.886751f, 30.952f, 31.031f},
        {{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, {2, 0, 0}, 2.500000f, 35.891f, 35.983f},
        {{4.9134f, 4.9134f, 5.4052f, 90.0f, 90.0f, 120.0f}, {1, 0, 0}, 4.255129f, 20.859f, 20.911f},
        {{4.9134f, 4.9134f, 5.4052f, 90.0f, 90.0f, 120.0f}, {1, 0, 1}, 3.343425f, 26.640f, 26.707f},
    };
    for (const float shift : {0.0f, 0.05f}) {
        for (const auto& c : cases) {
            Reflections r;
            r.hkl = {c.hkl};
            ASSERT_TRUE(CALUATE_D_AND_TT(c.cell, shift, r.hkl, Copper(), r.d, r.tt));
            EXPECT_NEAR(r.d[0], c.d, 2e-6f * c.d);
            // The shift is subtracted from the calculated angle, so 0.05 turns 30.952 into 30.902.
            // The tolerance has to cover the table's rounding to three decimals, up to 0.0005.
            EXPECT_NEAR(r.tt[0][0], c.tt1 - shift, 6e-4f);
            EXPECT_NEAR(r.tt[0][1], c.tt2 - shift, 6e-4f);
        }
    }
}

TEST(CaluateDAndTT, ModesAndEnergyData) {
    const std::array<float, 6> cubic{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
    Reflections r;
    r.hkl = {{1, 1, 1}, {2, 0, 0}};
    ASSERT_TRUE(CALUATE_D_AND_TT(cubic, 0.1f, r.hkl, Copper(1), r.d, r.tt));
    for (const auto& t : r.tt) EXPECT_EQ(t[0], t[1]);               // singlet: the shifted angle twice
    EXPECT_NEAR(r.tt[0][0], 30.852f, 6e-4f);

    // The negative values cannot come from the angle formula, so finding them again proves that
    // slot 2 was not written, while slot 1 may change.
    r.tt = {{1.0f, -7.0f}, {2.0f, -8.0f}};                          // other mode: slot 2 untouched
    ASSERT_TRUE(CALUATE_D_AND_TT(cubic, 0.0f, r.hkl, Copper(5), r.d, r.tt));
    EXPECT_EQ(r.tt[0][1], -7.0f);
    EXPECT_EQ(r.tt[1][1], -8.0f);

    // Energy data ignores the doublet mode and fills both slots alike. With the detector at 10
    // degrees, E = 12.39842 / (2 sin(5) x 2.886751) = 24.639 keV; a shift applied by mistake would
    // give 24.339.
    D_AND_TT_SETTINGS ed = Copper(2);
    ed.dtype = DTYPE_XRAY_ENERGY;
    ed.detector_angle = 10.0f;
    ASSERT_TRUE(CALUATE_D_AND_TT(cubic, 0.3f, r.hkl, ed, r.d, r.tt));  // no zero shift for energies
    EXPECT_NEAR(r.tt[0][0], 24.639f, 6e-4f);
    EXPECT_EQ(r.tt[0][0], r.tt[0][1]);
    EXPECT_NEAR(r.d[0], 2.886751f, 6e-6f);
}

TEST(CaluateDAndTT, FailuresKeepPreviousValuesAndImpossibleReflectionsAreNaN) {
    Reflections r;
    r.hkl = {{1, 1, 1}};
    r.d = {9.0f};
    r.tt = {{8.0f, 7.0f}};
    EXPECT_FALSE(CALUATE_D_AND_TT({0, 0, 0, 0, 0, 0}, 0.0f, r.hkl, Copper(), r.d, r.tt));
    // With gamma 0 the a and b axes are parallel, so the cell has no volume and its metric has no
    // inverse, although all three lengths are valid.
    EXPECT_FALSE(CALUATE_D_AND_TT({3, 4, 5, 90, 90, 0}, 0.0f, r.hkl, Copper(), r.d, r.tt));   // flat cell
    EXPECT_EQ(r.d[0], 9.0f);
    EXPECT_EQ(r.tt[0][0], 8.0f);
    EXPECT_EQ(r.tt[0][1], 7.0f);

    // An empty reflection list is a success with nothing to do, not a failure.
    Reflections none;
    EXPECT_TRUE(CALUATE_D_AND_TT({5, 5, 5, 90, 90, 90}, 0.0f, none.hkl, Copper(), none.d, none.tt));
    EXPECT_TRUE(none.d.empty());

    // 0 0 0 has no d-spacing; 5 5 5 of a 2 A cell lies beyond 2-theta 180 at copper
    Reflections odd;
    // For 5 5 5, d = 2 / sqrt(75) = 0.2309, a valid spacing, but 1.540562 / (2 x 0.2309) is about
    // 3.34 and has no arcsine. So d stays finite while both angles are NaN; 1 0 0 shows that its
    // neighbours are not affected.
    odd.hkl = {{0, 0, 0}, {5, 5, 5}, {1, 0, 0}};
    ASSERT_TRUE(CALUATE_D_AND_TT({2, 2, 2, 90, 90, 90}, 0.0f, odd.hkl, Copper(), odd.d, odd.tt));
    EXPECT_TRUE(std::isnan(odd.d[0]));
    EXPECT_TRUE(std::isnan(odd.tt[0][0]) && std::isnan(odd.tt[0][1]));
    EXPECT_TRUE(std::isfinite(odd.d[1]));
    EXPECT_TRUE(std::isnan(odd.tt[1][0]) && std::isnan(odd.tt[1][1]));
    EXPECT_TRUE(std::isfinite(odd.tt[2][0]));

    D_AND_TT_SETTINGS ed = Copper();
    ed.dtype = DTYPE_XRAY_ENERGY;
    ed.detector_angle = 0.0f;
    ASSERT_TRUE(CALUATE_D_AND_TT({2, 2, 2, 90, 90, 90}, 0.0f, odd.hkl, ed, odd.d, odd.tt));
    // This slot held a finite angle after the previous call, so NaN here shows that the old
    // position is overwritten and not left standing.
    EXPECT_TRUE(std::isnan(odd.tt[2][0]));
}

// The inverse of the position calculation: feeding back the angles and the energy must return the
// d-spacings they came from.
TEST(DSpacingRule, AngleAndEnergyData) {
    // positions of a cubic cell a = 5 computed above: d of 111 and 200
    const struct { float x; float d; } angle[] = {{30.952f, 2.886751f}, {35.891f, 2.5f}};
    for (const auto& c : angle) {
        float d = 0.0f;
        ASSERT_TRUE(D_SPACING_OF_POSITION(c.x, DTYPE_XRAY_ANGLE, 1.540562f, d));
        // The input angle is rounded by up to 0.0005 degrees, which moves d of 1 1 1 by about
        // 0.00005, so the tolerance cannot be much tighter than this.
        EXPECT_NEAR(d, c.d, 1e-4f);
    }
    float d = 0.0f;
    // The third argument changes meaning with the data type: here 10 is the detector angle in
    // degrees, not a wavelength.
    ASSERT_TRUE(D_SPACING_OF_POSITION(24.639f, DTYPE_XRAY_ENERGY, 10.0f, d));
    EXPECT_NEAR(d, 2.886751f, 1e-4f);

    // the denominator never goes below 1e-6
    ASSERT_TRUE(D_FROM_TWO_THETA(0.0f, 1.5f, d));
    EXPECT_FLOAT_EQ(d, 1.5e6f);
    ASSERT_TRUE(D_FROM_ENERGY(-3.0f, 10.0f, d));
    EXPECT_FLOAT_EQ(d, 12.39842e6f);

    // no wavelength or detector angle: d stays as it was
    d = 7.0f;
    EXPECT_FALSE(D_FROM_TWO_THETA(30.0f, 0.0f, d));
    EXPECT_FALSE(D_FROM_TWO_THETA(30.0f, NAN, d));
    EXPECT_FALSE(D_FROM_ENERGY(20.0f, -1.0f, d));
    EXPECT_FALSE(D_SPACING_OF_POSITION(20.0f, DTYPE_XRAY_ENERGY, 0.0f, d));
    EXPECT_EQ(d, 7.0f);
}

// ---- the refinement input writer ------------------------------------------------------

namespace fs = std::filesystem;

// Gives each test an empty folder named after it, so files of one test cannot be mistaken for
// another's.
class RefineInputWriter : public ::testing::Test {
  protected:
    fs::path dir;
    std::string saved_folder;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vx_writer_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left; PreconditionsTouchNoFile needs an
        // empty folder to prove anything.
        fs::remove_all(dir);
        fs::create_directories(dir);
        saved_folder = PROGRAM_FOLDER;
        // Joining with an empty name adds the trailing separator. The path is built by putting the
        // column number straight after PROGRAM_FOLDER, so without it the file would land beside
        // the folder.
        PROGRAM_FOLDER = (dir / "").string();
    }
    void TearDown() override {
        PROGRAM_FOLDER = saved_folder;
        std::error_code ec;
        // The error_code form reports a failed removal through ec instead of throwing, so cleanup
        // trouble does not fail a test.
        fs::remove_all(dir, ec);
    }
};

// The default exclusion list holds one empty entry per column of SOURCE, which means the peak is
// used everywhere.
REFINE_PEAK PEAK(float loc, float d, std::array<int, 3> hkl, std::vector<int> unass = {0, 0, 0}) {
    REFINE_PEAK p;
    p.PEAK_LOC = loc;
    p.D_SPACE = d;
    p.HKL = hkl;
    p.UNASS_DIFF = std::move(unass);
    return p;
}

// The peaks are deliberately not sorted by position, and title and system name carry outer blanks,
// so the expected lines show that store order is kept and the blanks are trimmed.
REFINE_INPUT_SOURCE SOURCE() {
    REFINE_INPUT_SOURCE s;
    s.TITLE = "  Silicon 640c ";
    s.SYM_NAME = "  Cubic          ";
    s.DTYPE = DTYPE_XRAY_ANGLE;
    s.NUM_PEAK_FILES = 3;
    s.PEAKS = {
        PEAK(47.30218f, 1.920155f, {2, 2, 0}),
        PEAK(28.44123f, 3.135602f, {1, 1, 1}),
        PEAK(56.12f, 1.6375f, {3, 1, 1}, {0, 2, 0}),    // excluded from column 2
        PEAK(69.13f, 1.3578f, {0, 0, 0}),               // no hkl
        PEAK(9.99996f, 8.8f, {-1, 0, 12}),
    };
    return s;
}

// The first wavelength is the weighted mean (2 x 1.540562 + 1.544390) / 3 = 1.541838. The position
// 9.99996 rounds to 10.0000 at four decimals, and the peak at 69.13 is dropped for its 0 0 0.
TEST_F(RefineInputWriter, AngleDataLines) {
    const std::vector<std::string> expected = {
        "Silicon 640c",
        "Cubic",
        "1.541838 1.540562 1.544390",
        "47.3022    2   2   0   2",
        "28.4412    1   1   1   2",
        "56.1200    3   1   1   2",
        "10.0000   -1   0  12   2",
    };
    std::string path;
    ASSERT_TRUE(CREATE_REFINE_OUTPUT(path, 1, SOURCE()));
    EXPECT_EQ(path, (dir / "1_refine.DAT").string());
    std::vector<std::string> lines;
    ASSERT_TRUE(READ_TEXT_LINES(path, lines));
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(INDEXED_PEAK_ROWS(SOURCE(), 1), (std::vector<int>{0, 1, 2, 4}));
    // column 2: the excluded peak is left out, so are peaks without hkl
    EXPECT_EQ(INDEXED_PEAK_ROWS(SOURCE(), 2), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(REFINE_INPUT_LINES(SOURCE(), 2).size(), 6u);
}

// Energy data writes d-spacings in place of positions and has no wavelength line. An empty title
// still takes its line, which keeps the crystal system on the second one.
TEST_F(RefineInputWriter, EnergyDataAndReplacingAnOldFile) {
    REFINE_INPUT_SOURCE s = SOURCE();
    s.DTYPE = DTYPE_XRAY_ENERGY;
    s.TITLE = "";
    const std::string old = (dir / "3_refine.DAT").string();
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the writer runs. It is longer than the new file, so a writer that did not truncate
    // would leave x's at the end.
    std::ofstream(old, std::ios::binary) << std::string(500, 'x');
    std::string path = "unchanged";
    ASSERT_TRUE(CREATE_REFINE_OUTPUT(path, 3, s));
    EXPECT_EQ(path, old);
    // Read as raw bytes so that the CR LF line ends are compared as well.
    EXPECT_EQ(*READ_FILE_BYTES(old), "\r\nCubic\r\n1.9202    2   2   0\r\n3.1356    1   1   1\r\n"
                                     "1.6375    3   1   1\r\n8.8000   -1   0  12\r\n");
}

TEST_F(RefineInputWriter, PreconditionsTouchNoFile) {
    std::string path = "unchanged";
    REFINE_INPUT_SOURCE empty = SOURCE();
    empty.PEAKS.clear();
    EXPECT_FALSE(CREATE_REFINE_OUTPUT(path, 1, empty));
    // Columns 0 and 4 are the nearest values outside the valid range 1 to 3.
    EXPECT_FALSE(CREATE_REFINE_OUTPUT(path, 0, SOURCE()));
    EXPECT_FALSE(CREATE_REFINE_OUTPUT(path, 4, SOURCE()));
    PROGRAM_FOLDER.clear();   // the program folder unknown: not the current folder either
    EXPECT_FALSE(CREATE_REFINE_OUTPUT(path, 1, SOURCE()));
    EXPECT_EQ(path, "unchanged");
    EXPECT_TRUE(fs::is_empty(dir));
    PROGRAM_FOLDER = (dir / "").string();
    REFINE_INPUT_SOURCE twelve = SOURCE();
    twelve.NUM_PEAK_FILES = 13;
    ASSERT_TRUE(CREATE_REFINE_OUTPUT(path, 12, twelve));
    EXPECT_EQ(path, (dir / "12_refine.DAT").string());
}

// Peaks of a known monoclinic cell through the writer and the engine: the cell comes back,
// and every 2-theta difference belongs to the peak it was written for.
TEST_F(RefineInputWriter, RoundTripThroughTheEngine) {
    using namespace refine_test;
    const CELL cell{8.56, 12.96, 7.21, 90, 116.1, 90};
    const auto all = INDICES(cell, 5, 1.540562, 130, 100000);
    REFINE_INPUT_SOURCE s;
    s.TITLE = "Round trip";
    s.SYM_NAME = "Monoclinic2";
    s.NUM_PEAK_FILES = 2;
    for (std::size_t i = 0; i < 30; ++i) {
        // Takes 30 reflections evenly spread over the list, so the cell is fitted to low and high
        // angles alike; with 300 entries it would take every tenth.
        const HKL3 r = all[i * all.size() / 30];
        const double d = D_OF(cell, r);
        // Only the position is lowered by 0.04, the d-spacing stays exact. The engine should
        // therefore find a zero shift of +0.04 for angle data and none for energy data.
        s.PEAKS.push_back(PEAK(static_cast<float>(TWO_THETA_OF(d, 1.540562) - 0.04), static_cast<float>(d),
                               {r.h, r.k, r.l}, {0, 0}));
    }
    s.PEAKS[3].UNASS_DIFF = {1, 0};                     // excluded, and its position is wrong
    s.PEAKS[3].PEAK_LOC += 1.0f;
    s.PEAKS.insert(s.PEAKS.begin() + 7, PEAK(33.0f, 2.7f, {0, 0, 0}, {0, 0}));   // not indexed

    for (const int dtype : {DTYPE_XRAY_ANGLE, DTYPE_XRAY_ENERGY}) {
        s.DTYPE = dtype;
        std::string path;
        ASSERT_TRUE(CREATE_REFINE_OUTPUT(path, 1, s));
        REFINE_RESULT r;
        ASSERT_TRUE(REFINEMAIN(path, r)) << r.MESSAGE;
        EXPECT_NEAR(r.CELL[0], 8.56f, 2e-4f);
        EXPECT_NEAR(r.CELL[1], 12.96f, 3e-4f);
        EXPECT_NEAR(r.CELL[2], 7.21f, 2e-4f);
        EXPECT_NEAR(r.CELL[4], 116.1f, 2e-3f);
        // Compared exactly, unlike the refined parameters, because alpha is fixed at 90 in this
        // monoclinic cell.
        EXPECT_EQ(r.CELL[3], 90.0f);
        const std::vector<int> rows = INDEXED_PEAK_ROWS(s, 1);
        // 31 peaks less the excluded and the unindexed one.
        ASSERT_EQ(rows.size(), 29u);
        if (dtype == DTYPE_XRAY_ANGLE) {
            EXPECT_NEAR(r.MACH_ERR, 0.04, 2e-3);
            // Must hold before the loop, which uses the same k for both lists.
            ASSERT_EQ(r.TTH_DIFF.size(), rows.size());
            for (std::size_t k = 0; k < rows.size(); ++k) {
                // observed + zero shift + difference is the calculated 2-theta of that peak's hkl
                const REFINE_PEAK& p = s.PEAKS[static_cast<std::size_t>(rows[k])];
                const double calc = TWO_THETA_OF(D_OF(cell, {p.HKL[0], p.HKL[1], p.HKL[2]}), 1.540562);
                EXPECT_NEAR(static_cast<double>(p.PEAK_LOC) + r.MACH_ERR + static_cast<double>(r.TTH_DIFF[k]), calc, 2e-3) << "line " << k;
                EXPECT_LT(std::fabs(r.TTH_DIFF[k]), 2e-3f) << "line " << k;
            }
        } else {
            EXPECT_EQ(r.MACH_ERR, 0.0);
        }
    }
}

}  // namespace

namespace {

TEST(GetPeakInfo, FitsAWindowOfElevenPointsOrMoreAndStaysInside) {
    // Starting from fresh records keeps settings and spectra of other tests out of the fit.
    PREFERENCES = PREFERENCES_RECORD{};
    PREFERENCES.DOUBLET_MODE = 1;
    // With the question switched off the fit starts from the highest point, not from the
    // cross-hair.
    PREFERENCES.PEAK_ACCEPT_ASK = false;
    std::vector<float> x, y;
    for (int k = 0; k < 41; ++k) {
        // The samples run from 29.60 to 30.40 in steps of 0.02, so the true centre 30.01 falls
        // midway between two of them. The highest point alone is off by 0.01, and only a working
        // refinement meets the position tolerance.
        const float xv = 29.6f + 0.02f * static_cast<float>(k);
        const float u = (xv - 30.01f) / 0.07f;
        x.push_back(xv);
        y.push_back(12.0f + 500.0f * std::exp(-u * u));
    }
    SPECDATA = SPECDATA_RECORD{};
    SPECDATA.NAME = {"p"};
    SPECDATA.X = {x};
    SPECDATA.Y = {y};
    SPECDATA.NUMDATA = {41};
    NUM_SPECTRA = PRIMARY_SPEC = 1;
    std::array<float, 4> peak{7, 7, 7, 7};
    bool ok = false;
    GET_PEAK_INFO(peak, ok, 1, 10);   // ten points: no fit
    EXPECT_FALSE(ok);
    EXPECT_EQ(peak, (std::array<float, 4>{7, 7, 7, 7}));
    // The window has 46 points, enough for a fit, so the refusal comes from its end lying past
    // point 41.
    GET_PEAK_INFO(peak, ok, 5, 50);   // beyond the data
    EXPECT_FALSE(ok);
    GET_PEAK_INFO(peak, ok, 1, 41);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(peak[0], 500.0f, 0.5f);
    // The width enters the curve only squared, so a fit may end on either sign.
    EXPECT_NEAR(std::fabs(peak[1]), 0.07f, 1e-4f);
    EXPECT_NEAR(peak[2], 30.01f, 1e-4f);
    EXPECT_NEAR(peak[3], 12.0f, 0.05f);
}

}  // namespace
