/*
 * Runs the refinement engine on synthetic and stored input texts and checks the cell, the zero
 * shift, the messages and the listing. Tests of the numbers call REFINE_TEXT in memory through
 * RUN_LISTING; tests of files use the RefineRun fixture, which gives REFINEMAIN a scratch folder
 * for its input and the listing written beside it. Synthetic texts are built from a known cell by
 * SPREAD and the file builders, so the expected result is that cell. REFINEMAIN also leaves its
 * zero shift and listing path in the globals REFINE_MACH_ERR and REFINE_OUT_PATH, which outlive a
 * run.
 */
#include "refine-engine/Refine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "refine-engine/RefineTestData.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"

namespace {

using namespace refine_test;
namespace fs = std::filesystem;

// A scratch folder of the test's own, removed afterwards.
class RefineRun : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        // The test's name in the path keeps tests of this fixture apart when they run at the same
        // time.
        dir = fs::temp_directory_path() /
              ("vx_refine_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An aborted earlier run may have left files that would pass for fresh output.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string PUT(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        // Binary mode keeps the line ends as given, and the temporary stream closes here, so the
        // file is complete when the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// Every n-th of the reflections up to max_tt: a set that spans the angles of a scan.
std::vector<HKL3> SPREAD(const CELL& cell, std::size_t n, double max_tt) {
    const auto all = INDICES(cell, 6, 1.540562, max_tt, 100000);
    std::vector<HKL3> out;
    // Index i * size / n strides through the angle-sorted list: 100 reflections and n = 40 give 0,
    // 2, 5, 7 and so on up to 97. With fewer than n reflections the indices repeat.
    for (std::size_t i = 0; i < n && i < all.size(); ++i) out.push_back(all[i * all.size() / n]);
    return out;
}

std::vector<std::string> RUN_LISTING(const std::string& text, REFINE_RESULT& r) {
    std::vector<std::string> listing;
    REFINE_TEXT(text, r, listing);
    return listing;
}

bool HAS_LINE(const std::vector<std::string>& lines, const std::string& start) {
    for (const auto& l : lines)
        if (l.rfind(start, 0) == 0) return true;
    return false;
}

TEST(RefineListingFields, FixedAndIntegerFields) {
    // A field too narrow for the full number first drops the zero before the point, then fills
    // with stars: 12.3456 with 8 decimals needs 11 characters, so width 9 gives nine stars. NaN is
    // right-aligned and needs three places, and a negative value that rounds to zero loses its
    // sign.
    const struct { double v; int w, d; const char* text; } cases[] = {
        {0.5, 3, 1, "0.5"},           {0.5, 2, 1, ".5"},          {-0.5, 3, 1, "-.5"},
        {0.1234, 5, 4, ".1234"},      {1.23456, 9, 6, " 1.234560"}, {28.0, 9, 0, "      28."},
        {12.3456, 9, 8, "*********"}, {NAN, 9, 4, "      NaN"},  {NAN, 2, 1, "**"},
        {12345.6, 7, 4, "*******"},   {-0.00004, 7, 4, " 0.0000"}, {0.00000026526, 13, 11, "0.00000026526"},
        {12.5, 13, 11, "*************"},
    };
    for (const auto& c : cases) EXPECT_EQ(LISTING_FIXED(c.v, c.w, c.d), c.text) << c.v;
    EXPECT_EQ(LISTING_INT(4, 3), "  4");
    EXPECT_EQ(LISTING_INT(-12, 3), "-12");
    EXPECT_EQ(LISTING_INT(1234, 3), "***");
}

TEST(RefineAccuracy, ExactReflectionsGiveTheCellAndNoZeroShift) {
    // The digit after Monoclinic picks the free angle: 1 gamma, 2 beta, 3 alpha. The triclinic
    // edges get twice the tolerance.
    const struct { const char* system; CELL cell; double edge_tol; } cases[] = {
        {"Cubic", {5.4309, 5.4309, 5.4309, 90, 90, 90}, 1e-5},
        {"Hexagonal", {4.9134, 4.9134, 5.4052, 90, 90, 120}, 1e-5},
        {"Monoclinic2", {8.56, 12.96, 7.21, 90, 116.1, 90}, 1e-5},
        {"Monoclinic1", {8.56, 12.96, 7.21, 90, 90, 106.1}, 1e-5},
        {"Monoclinic3", {6.1, 7.2, 8.3, 101.5, 90, 90}, 1e-5},
        {"Orthorhombic", {4.76, 10.22, 5.99, 90, 90, 90}, 1e-5},
        {"Tetragonal", {4.59, 4.59, 2.96, 90, 90, 90}, 1e-5},
        {"Rhombohedral", {5.0, 5.0, 5.0, 80, 80, 80}, 1e-5},
        {"Triclinic", {8.16, 12.87, 14.17, 93.6, 116.3, 89.6}, 2e-5},
    };
    for (const auto& c : cases) {
        const double expected[6] = {c.cell.a, c.cell.b, c.cell.c, c.cell.alpha, c.cell.beta, c.cell.gamma};
        const auto refl = SPREAD(c.cell, 40, 140);
        // TWO_THETA_FILE subtracts the offset, so a true 28.44 is written as 28.34 for 0.1 and the
        // engine must report +0.1, the amount to add to the observed angles.
        for (const double offset : {0.0, 0.1, -0.3}) {
            REFINE_RESULT r;
            RUN_LISTING(TWO_THETA_FILE("t", c.system, c.cell, refl, offset), r);
            ASSERT_TRUE(r.OK) << c.system << " " << r.MESSAGE;
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.CELL[i], expected[i], c.edge_tol) << c.system << " " << offset;
            for (int i = 3; i < 6; ++i) EXPECT_NEAR(r.CELL[i], expected[i], 2e-4) << c.system << " " << offset;
            // the parabola search settles a few 1e-5 degrees off on exact data
            EXPECT_NEAR(r.MACH_ERR, offset, 1e-4) << c.system;
        }
        // d-spacings: no search, and the cell exactly
        REFINE_RESULT d;
        // D_FILE writes no wavelength line, and d-spacings have no zero shift to refine, which is
        // why MACH_ERR must be exactly 0 below.
        RUN_LISTING(D_FILE("t", c.system, c.cell, refl), d);
        ASSERT_TRUE(d.OK) << c.system;
        EXPECT_EQ(d.MACH_ERR, 0.0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(d.CELL[i], expected[i], 2e-6 * expected[i]) << c.system;
        for (int i = 3; i < 6; ++i) EXPECT_NEAR(d.CELL[i], expected[i], 1e-4) << c.system;
    }
}

TEST(RefineAccuracy, TwoThetaUncertaintiesAndStartCellsOnlyAffectTheFirstRun) {
    const CELL cell{8.56, 12.96, 7.21, 90, 116.1, 90};
    const std::string plain = TWO_THETA_FILE("t", "Monoclinic2", cell, SPREAD(cell, 20, 120), 0.07, 4);
    std::string weighted, started = "t\r\n9.0 13.0 7.0 90 115 90\r\n";
    std::size_t line_start = 0;
    int line = 0;
    while (line_start < plain.size()) {
        const std::size_t end = plain.find("\r\n", line_start);
        std::string l = plain.substr(line_start, end - line_start);
        if (line >= 3) l += (line % 2) ? " 0.02" : " 0.005";
        weighted += l + "\r\n";
        if (line >= 1) started += plain.substr(line_start, end - line_start) + "\r\n";
        line_start = end + 2;
        ++line;
    }
    REFINE_RESULT a, b, c;
    RUN_LISTING(plain, a);
    RUN_LISTING(weighted, b);
    RUN_LISTING(started, c);
    ASSERT_TRUE(a.OK && b.OK && c.OK) << b.MESSAGE << c.MESSAGE;
    // Exact equality, not a tolerance: the reported results must come from a final run that uses
    // neither the uncertainties nor the start cell.
    EXPECT_EQ(a.CELL, b.CELL);
    EXPECT_EQ(a.CELL_ERR, b.CELL_ERR);
    EXPECT_EQ(a.MACH_ERR, b.MACH_ERR);
    EXPECT_EQ(a.CELL, c.CELL);
    EXPECT_EQ(a.MACH_ERR, c.MACH_ERR);
}

// The golden listings: every line but the banner, whose text is our own.
TEST_F(RefineRun, GoldenListings) {
    for (const char* name : {"quartz_d", "silicon_tt", "mono_tt", "tric_d"}) {
        const std::string src = std::string(VX_SOURCE_DIR) + "/refine-engine/testdata/" + name;
        const auto input = READ_FILE_BYTES(src + ".DAT");
        const auto golden = READ_FILE_BYTES(src + "Refine.golden");
        ASSERT_TRUE(input && golden) << name;
        // The input is copied to the scratch folder because the listing is written beside its
        // input, which would otherwise be the source tree.
        const std::string path = PUT(std::string(name) + ".DAT", *input);
        REFINE_RESULT r;
        EXPECT_TRUE(REFINEMAIN(path, r)) << name << r.MESSAGE;
        EXPECT_EQ(REFINE_OUT_PATH, (dir / (std::string(name) + "Refine.out")).string());
        const auto bytes = READ_FILE_BYTES(REFINE_OUT_PATH);
        ASSERT_TRUE(bytes);
        std::size_t lf = 0;
        for (std::size_t i = 0; i < bytes->size(); ++i)
            if ((*bytes)[i] == '\n') {
                ++lf;
                EXPECT_TRUE(i > 0 && (*bytes)[i - 1] == '\r') << name << " line " << lf;
            }
        std::vector<std::string> got = SPLIT_LINES(*bytes), want = SPLIT_LINES(*golden);
        // Stops here on a mismatch, since the loop below indexes both lists by one counter.
        ASSERT_EQ(got.size(), want.size()) << name;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (i != 2) {
                EXPECT_EQ(got[i], want[i]) << name << " line " << i + 1;
            }
    }
}

TEST_F(RefineRun, ListingNamesAndResultsBetweenRuns) {
    const CELL si{5.43102, 5.43102, 5.43102, 90, 90, 90};
    const auto refl = SPREAD(si, 10, 140);
    const std::string one = PUT("1_refine.DAT", TWO_THETA_FILE("one", "Cubic", si, refl, 0.12, 4));
    const std::string two = PUT("2_refine.DAT", D_FILE("two", "Cubic", si, refl, 5));
    REFINE_RESULT r;
    ASSERT_TRUE(REFINEMAIN(one + std::string(40, ' '), r));   // a blank-padded path field
    EXPECT_EQ(REFINE_OUT_PATH, (dir / "1_refineRefine.out").string());
    EXPECT_NEAR(REFINE_MACH_ERR, 0.12, 2e-4);
    const auto first = READ_FILE_BYTES(REFINE_OUT_PATH);

    ASSERT_TRUE(REFINEMAIN(two, r));
    EXPECT_EQ(REFINE_OUT_PATH, (dir / "2_refineRefine.out").string());
    // A d-spacing run sets the global to 0; the 0.12 of the run before must not linger.
    EXPECT_EQ(REFINE_MACH_ERR, 0.0);
    EXPECT_EQ(READ_FILE_BYTES((dir / "1_refineRefine.out").string()), first);   // untouched

    // a rejected file changes neither the zero shift nor the other listing
    REFINE_MACH_ERR = 0.5;
    const std::string bad = PUT("3_refine.DAT", "t\nTRICLINIC\n3.1 1 0 0\n");
    EXPECT_FALSE(REFINEMAIN(bad, r));
    EXPECT_FALSE(r.CELL_VALID);
    EXPECT_EQ(REFINE_MACH_ERR, 0.5);
    // The listing path moves on even for a rejected file, because the reason is written there.
    EXPECT_EQ(REFINE_OUT_PATH, (dir / "3_refineRefine.out").string());
    EXPECT_EQ(READ_FILE_BYTES((dir / "1_refineRefine.out").string()), first);

    // Just the extension of the file name is cut: the dot in the folder v1.2 or x.y must not count
    // as one.
    EXPECT_EQ(REFINE_LISTING_PATH("C:\\Apps\\v1.2\\12_refine.DAT"), "C:\\Apps\\v1.2\\12_refineRefine.out");
    EXPECT_EQ(REFINE_LISTING_PATH("/x.y/noext"), "/x.y/noextRefine.out");
}

// A listing that cannot be written (its name is taken by a folder, as on a full or
// read-only disk) takes nothing from the run: the refined cell and zero shift stay.
TEST_F(RefineRun, AnUnwritableListingKeepsTheRefinedCell) {
    const CELL si{5.43081, 5.43081, 5.43081, 90, 90, 90};
    const std::string input = PUT("1_refine.DAT", TWO_THETA_FILE("si", "Cubic", si, SPREAD(si, 10, 140), 0.05, 4));
    // A folder under the listing's name makes opening it for writing fail.
    fs::create_directories(dir / "1_refineRefine.out");
    REFINE_RESULT r;
    REFINE_MACH_ERR = 0.0;
    // Success is judged by the cell; the failed listing shows in LISTING_WRITTEN instead.
    EXPECT_TRUE(REFINEMAIN(input, r)) << r.MESSAGE;
    EXPECT_TRUE(r.OK);
    ASSERT_TRUE(r.CELL_VALID);
    EXPECT_FALSE(r.LISTING_WRITTEN);
    EXPECT_NEAR(r.CELL[0], 5.43081, 1e-4);
    EXPECT_NEAR(REFINE_MACH_ERR, 0.05, 2e-4);
    EXPECT_EQ(REFINE_OUT_PATH, (dir / "1_refineRefine.out").string());
    EXPECT_TRUE(fs::is_directory(dir / "1_refineRefine.out"));
    fs::remove(dir / "1_refineRefine.out");
    REFINE_RESULT again;
    ASSERT_TRUE(REFINEMAIN(input, again));
    EXPECT_TRUE(again.LISTING_WRITTEN);
    EXPECT_EQ(again.CELL, r.CELL);
}

TEST_F(RefineRun, FailedRunsLeaveNoStaleListing) {
    const std::string stale = "stale listing of an earlier run";
    // The second case has four reflections for three parameters but l = 0 throughout, so nothing
    // determines c* and the normal equations are singular. The third has a start cell with gamma
    // 0, whose metric has determinant 0. A null message leaves the wording unchecked.
    const struct { const char* what; std::string text; const char* message; } cases[] = {
        {"too many reflections", "t\nCUBIC\n" + [] { std::string s; for (int i = 0; i < 100; ++i) s += "3.1 1 0 0\n"; return s; }(),
         "Too many reflections, must not exceed   99"},
        {"singular normal equations", "t\nORTHORHOMBIC\n4.0 1 0 0\n3.0 0 1 0\n2.4 1 1 0\n2.0 2 0 0\n", nullptr},
        {"metric of the start cell", "t\n3 4 5 90 90 0\nTRICLINIC\n3.1 1 0 0\n", nullptr},
    };
    for (const auto& c : cases) {
        const std::string input = PUT("9_refine.DAT", c.text);
        // Planted before the run, so a failure that returned without rewriting the listing would
        // be caught.
        std::ofstream((dir / "9_refineRefine.out").string(), std::ios::binary) << stale;
        REFINE_RESULT r;
        REFINE_MACH_ERR = 0.25;
        EXPECT_FALSE(REFINEMAIN(input, r)) << c.what;
        EXPECT_FALSE(r.CELL_VALID) << c.what;
        EXPECT_EQ(REFINE_MACH_ERR, 0.25) << c.what;
        if (c.message) {
            EXPECT_EQ(r.MESSAGE, c.message);
        }
        const auto bytes = READ_FILE_BYTES((dir / "9_refineRefine.out").string());
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->find(stale), std::string::npos) << c.what;
        EXPECT_NE(bytes->find(r.MESSAGE.substr(0, 20)), std::string::npos) << c.what;
    }
    // a missing input file: no cell, a listing that says so
    REFINE_RESULT r;
    EXPECT_FALSE(REFINEMAIN((dir / "missing.DAT").string(), r));
    EXPECT_FALSE(r.CELL_VALID);
    EXPECT_TRUE(fs::exists(dir / "missingRefine.out"));
}

// Equivalent indices count once, and 2-theta input adds the zero shift to the parameters. The
// first quartz case has three lines but two distinct reflections, 1 0 0 and 1 0 1, against two
// hexagonal parameters plus the shift, three in all. Equality is refused as well: two reflections
// for two tetragonal parameters would fit exactly and say nothing about the error.
TEST(RefineRefusal, NoMoreDistinctReflectionsThanFreeParametersOrAWildZeroShiftGiveNoCell) {
    // Each of these once came back as a cell: fitted exactly by as many parameters as it
    // had distinct reflections (every error 0, or the zero shift soaking up the rest), or
    // with a zero shift of hundreds of degrees.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"quartz\r\nHexagonal\r\n1.540562\r\n20.8590 1 0 0\r\n26.6400 1 0 1\r\n26.6520 1 0 1\r\n",
         "2 distinct reflections cannot refine 3 free parameters (the Hexagonal cell and the zero shift)"},
        {"quartz\r\nHexagonal\r\n1.540562\r\n20.8590 1 0 0\r\n26.6400 1 0 1\r\n26.6460 0 1 1\r\n",   // 101 = 011
         "2 distinct reflections cannot refine 3 free parameters (the Hexagonal cell and the zero shift)"},
        {"t\nCubic\n1.540562\n28.4430 1 1 1\n",
         "1 distinct reflection cannot refine 2 free parameters (the Cubic cell and the zero shift)"},
        {"t\nCubic\n3.1355 1 1 1\n3.1360 1 1 1\n",   // d-spacings of one reflection: the edge alone
         "1 distinct reflection cannot refine 1 free parameter (the Cubic cell)"},
        {"t\nmonoclinic\n1.540562\n20.0 1 0 0\n21.0 0 1 0\n22.0 0 0 1\n23.0 1 1 0\n24.0 1 0 1\n",
         "5 distinct reflections cannot refine 5 free parameters (the Monoclinic2 cell and the zero shift)"},
        {"t\nTetragonal\n3.2470 1 1 0\n2.2960 2 0 0\n2.2960 0 2 0\n",   // d-spacings: no zero shift
         "2 distinct reflections cannot refine 2 free parameters (the Tetragonal cell)"},
        {"si\r\nCubic\r\n1.540562\r\n28.443 1 1 1\r\n47.303 2 2 0\r\n56.123 3 1 1\r\n69.131 3 3 1\r\n"
         "76.377 4 0 0\r\n",   // 400 and 331 swapped
         "The zero shift came out at -565.89 degrees, beyond 1 degree: the indexed peaks do not fit the cell"},
    };
    for (const auto& c : cases) {
        REFINE_RESULT r;
        const auto listing = RUN_LISTING(c.text, r);
        EXPECT_FALSE(r.OK) << c.text;
        EXPECT_FALSE(r.CELL_VALID) << c.text;
        EXPECT_EQ(r.MESSAGE, c.message) << c.text;
        EXPECT_TRUE(HAS_LINE(listing, std::string(" ") + c.message)) << c.text;   // the listing says so too
        EXPECT_FALSE(HAS_LINE(listing, " MACHINE ERROR")) << c.text;
    }
    // One distinct reflection more than the free parameters refines.
    REFINE_RESULT r;
    // Three reflections against two parameters, the edge and the zero shift. The angles carry
    // three decimals, so the cell is compared loosely.
    RUN_LISTING("si\r\nCubic\r\n1.540562\r\n28.443 1 1 1\r\n47.303 2 2 0\r\n56.123 3 1 1\r\n", r);
    EXPECT_TRUE(r.OK) << r.MESSAGE;
    EXPECT_NEAR(r.CELL[0], 5.431, 0.002);
    EXPECT_LT(std::fabs(r.MACH_ERR), 0.05);
}

TEST(RefineZeroShift, DifferencesFollowTheirRowsAndImpossibleReflectionsShowNaN) {
    const CELL si{5.43102, 5.43102, 5.43102, 90, 90, 90};
    std::string text = TWO_THETA_FILE("t", "Cubic", si, {{1, 1, 1}, {2, 2, 0}, {3, 1, 1}, {4, 0, 0}, {3, 3, 1}}, 0.0, 4);
    // The sine of theta would be 1.5406 / 1.5361 = 1.003, so no calculated 2-theta exists, yet the
    // cell must still come out.
    text += "179.0000 7 1 0 2\r\n";   // d(calc) 0.768 is below half the wavelength
    REFINE_RESULT r;
    const auto listing = RUN_LISTING(text, r);
    ASSERT_TRUE(r.CELL_VALID) << r.MESSAGE;
    // One difference per input row, in input order: the NaN keeps its place at index 5, so entries
    // can still be paired with their peaks.
    ASSERT_EQ(r.TTH_DIFF.size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(std::isfinite(r.TTH_DIFF[static_cast<std::size_t>(i)])) << i;
    EXPECT_TRUE(std::isnan(r.TTH_DIFF[5]));
    bool found = false;
    // The row is found by its indices, three fields of width 3 from column 20; the length test
    // keeps the substr calls in range.
    for (const auto& l : listing)
        if (l.size() > 64 && l.substr(20, 9) == "  7  1  0") {
            found = true;
            EXPECT_EQ(l.substr(35, 9), "      NaN");
            EXPECT_EQ(l.substr(57, 7), "    NaN");
        }
    // Without this a listing lacking the row would pass unchecked.
    EXPECT_TRUE(found);
}

}  // namespace
