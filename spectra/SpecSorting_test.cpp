/*
 * Tests the point lookups, the extreme values, the choice of the primary spectrum and the exchange
 * into slot 1 on small spectra made in memory. The fixture loads them through LOAD_SPECTRUM_BYTES,
 * the same call that the replacing steps use, so the slots are filled by the real reader. The
 * tests share the program's global store, which is why the fixture empties it around them.
 */
#include "spectra/SpecSorting.h"

#include "spectra/SpecDataManager.h"
#include "spectra/SpecDataSortingFncts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Helpers : public ::testing::Test {
  protected:
    // SPECDATA, NUM_SPECTRA and PRIMARY_SPEC outlive a test, so they are reset before it, whatever
    // ran earlier, and again after it.
    void SetUp() override { RESET(); }
    void TearDown() override { RESET(); }
    static void RESET() {
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = 0;
        PRIMARY_SPEC = 0;
        MAIN_RGN_WINDOW = {};
        PREFERENCES = {};
    }
    // Builds a text of "x y" lines and loads it into a further slot. y counts up from y0, so two
    // points with y0 = 10 get 10 and 11 and their values show which spectrum they came from. A
    // failed assertion here ends ADD but not the calling test.
    static void ADD(const std::string& name, const std::vector<float>& xs, float y0 = 0.0f) {
        std::string text;
        float y = y0;
        for (float x : xs) text += std::to_string(x) + " " + std::to_string(y++) + "\n";
        ASSERT_EQ(LOAD_SPECTRUM_BYTES(text, name + ".txt", false), SPEC_READ_STATUS::LOADED);
    }
    static std::vector<float> RAMP(int from, int to) {
        std::vector<float> v;
        for (int k = from; k <= to; ++k) v.push_back(static_cast<float>(k));
        return v;
    }
};

TEST_F(Helpers, IndexRangeInView) {
    int lo = 9, hi = 9;
    INT_BOUNDS_INFOCUS(lo, hi);   // nothing loaded
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 1);
    // A second spectrum in slot 1 shows that the primary slot is the one read: for 90..250 its two
    // points could not give the expected 1..101.
    ADD("other", {0.0f, 1000.0f});
    ADD("ramp", RAMP(100, 200));
    PRIMARY_SPEC = 2;
    const struct { float xmin, xmax; int lo, hi; } cases[] = {
        {150.5f, 160.2f, 52, 61},
        {90.0f, 250.0f, 1, 101},
        {210.0f, 300.0f, 1, 1},
        {0.0f, 99.9f, 1, 1},
        {150.0f, 160.0f, 51, 61},    // edges on points count as inside
        {100.3f, 120.0f, 1, 21},     // point 1 is nearer to the edge than point 2
        {100.5f, 120.0f, 1, 21},     // equal distances keep the lower index
        {100.7f, 120.0f, 2, 21},
        {150.2f, 150.8f, 52, 51},    // no point inside
    };
    // The ramp has x = 99 + index. For 150.5..160.2 the first point inside is 151 at index 52 and
    // the last is 160 at index 61; for 150.2..150.8 lo is 52 (151) and hi is 51 (150), which is
    // how an empty range shows.
    for (const auto& c : cases) {
        MAIN_RGN_WINDOW.XMIN = c.xmin;
        MAIN_RGN_WINDOW.XMAX = c.xmax;
        INT_BOUNDS_INFOCUS(lo, hi);
        EXPECT_EQ(lo, c.lo) << c.xmin << ".." << c.xmax;
        EXPECT_EQ(hi, c.hi) << c.xmin << ".." << c.xmax;
    }
    // Points 3 and 4 are both 0.5 below the upper edge; the strict comparison keeps the first,
    // index 3.
    ADD("dups", {1.0f, 2.0f, 3.0f, 3.0f});
    INT_BOUNDS_IN_WINDOW(0.0f, 3.5f, 3, lo, hi);
    EXPECT_EQ(hi, 3);
    PRIMARY_SPEC = 4;   // not loaded
    INT_BOUNDS_INFOCUS(lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 1);
}

TEST_F(Helpers, NearestPointAndElement) {
    ADD("s", {10.0f, 20.0f, 30.0f});
    const struct { float x; int slot, index; } cases[] = {
        {15.0f, 1, 1}, {25.0f, 1, 2}, {25.1f, 1, 3}, {-5.0f, 1, 1}, {99.0f, 1, 3}, {20.0f, 0, 1}, {20.0f, 2, 1},
    };
    // 15 and 25 lie midway between two points and give the lower index, 25.1 tips to point 3, and
    // slots 0 and 2 hold no spectrum and give 1.
    for (const auto& c : cases) EXPECT_EQ(GET_NEAR_INT(c.x, c.slot), c.index) << c.x << " " << c.slot;

    const float a[] = {5.0f, 7.0f, 7.0f};
    int index = 0;
    float distance = -1.0f;
    // The value 7 stands at positions 2 and 3: the first one is reported, counted from 1.
    GET_NEAREST_INT_VALUE(a, 3, 7.0f, index, distance);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(distance, 0.0f);
    // With a count of 1 the 7s are out of reach, so the distance is 7.5 - 5 = 2.5.
    GET_NEAREST_INT_VALUE(a, 1, 7.5f, index, distance);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(distance, 2.5f);
}

TEST_F(Helpers, Extremes) {
    const float a[] = {3.0f, 1.0f, 4.0f, 1.0f, 4.0f};
    float mn = 0.0f, mx = 0.0f;
    int imn = 0, imx = 0;
    // Both extremes occur twice, 1 at positions 2 and 4 and 4 at positions 3 and 5; the first
    // position is expected for each.
    GET_MAX_AND_MIN_VALS(a, 5, mn, mx, imn, imx);
    EXPECT_EQ(mn, 1.0f);
    EXPECT_EQ(imn, 2);
    EXPECT_EQ(mx, 4.0f);
    EXPECT_EQ(imx, 3);
    GET_MAX_AND_MIN_VALS(a, 0, mn, mx, imn, imx);   // untouched
    EXPECT_EQ(imx, 3);
    EXPECT_EQ(MAX_VAL(a, 5), 4.0f);
    EXPECT_EQ(MIN_VAL(a, 5), 1.0f);
    EXPECT_EQ(MIN_VAL(a + 2, 1), 4.0f);
}

TEST_F(Helpers, MakePrimaryMovesNoData) {
    ADD("a", {1.0f});
    ADD("b", {2.0f});
    ADD("c", {3.0f});
    EXPECT_TRUE(CHOOSE_PRIMARY_SPEC(3));
    EXPECT_EQ(PRIMARY_SPEC, 3);
    EXPECT_EQ(SPECDATA.NAME[0], "a");
    // A refused slot must leave the earlier choice of 3 standing, not reset it.
    for (int bad : {-1, 0, 4}) {
        EXPECT_FALSE(CHOOSE_PRIMARY_SPEC(bad));
        EXPECT_EQ(PRIMARY_SPEC, 3);
    }
}

// The primary spectrum counts as changed when another spectrum is primary, whether by a
// choice, a delete that moves the next one into its slot, a replacing load or the last one
// going; a delete above it, an added spectrum or the same choice again change nothing.
TEST_F(Helpers, PrimarySpectrumChangeIsTheSpectrumNotTheSlot) {
    // The remembered serial is private to SpecSorting.cpp, so RESET cannot clear it. With nothing
    // loaded this call sets it to 0, and the answers below depend on this test alone.
    PRIMARY_SPECTRUM_CHANGED();   // whatever an earlier test left
    ADD("a", {1.0f});
    EXPECT_TRUE(PRIMARY_SPECTRUM_CHANGED());   // the first one loaded
    EXPECT_FALSE(PRIMARY_SPECTRUM_CHANGED());  // asked again: nothing new
    ADD("b", {2.0f});
    ADD("c", {3.0f});
    ADD("d", {4.0f});
    const struct { const char* step; void (*act)(); bool changed; const char* primary; } steps[] = {
        {"added", [] { ADD("e", {5.0f}); }, false, "a"},
        {"same slot chosen", [] { CHOOSE_PRIMARY_SPEC(1); }, false, "a"},
        {"slot 3 chosen", [] { CHOOSE_PRIMARY_SPEC(3); }, true, "c"},
        {"a slot above deleted", [] { DELETE_SPECDATA_FILE(5); }, false, "c"},
        {"a slot below deleted: c moves to 2, d now in 3", [] { DELETE_SPECDATA_FILE(1); }, true, "d"},
        {"the primary slot deleted, beyond the end", [] { DELETE_SPECDATA_FILE(3); }, true, "b"},
        {"replaced by a load", [] { ASSERT_EQ(LOAD_SPECTRUM_BYTES("1 2\n", "f.txt", true), SPEC_READ_STATUS::LOADED); }, true, "f"},
        {"the same file loaded again", [] { ASSERT_EQ(LOAD_SPECTRUM_BYTES("1 2\n", "f.txt", true), SPEC_READ_STATUS::LOADED); }, true, "f"},
    };
    // The steps build on one another and cannot be reordered. From a, b, c, d, e with slot 3
    // primary, deleting slot 5 leaves c there, deleting slot 1 gives b, c, d with d in slot 3, and
    // deleting slot 3 leaves b, c with b primary.
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(PRIMARY_SPECTRUM_CHANGED(), s.changed) << s.step;
        EXPECT_EQ(SPECDATA.NAME[SLOT(PRIMARY_SPEC)], s.primary) << s.step;
        // The question itself stores the new serial, so asking twice must give false the second
        // time.
        EXPECT_FALSE(PRIMARY_SPECTRUM_CHANGED()) << s.step;
    }
    DELETE_SPECDATA_FILE(1);   // the last one: none is primary now
    EXPECT_TRUE(PRIMARY_SPECTRUM_CHANGED());
    EXPECT_FALSE(PRIMARY_SPECTRUM_CHANGED());
}

TEST_F(Helpers, ExchangeIntoSlotOneTradesEverythingButWavelengthAndVisibility) {
    ADD("a", {1.0f, 2.0f}, 10.0f);
    ADD("b", {3.0f}, 20.0f);
    ADD("c", {4.0f, 5.0f, 6.0f}, 30.0f);
    auto& S = SPECDATA;
    S.WAVE_INFO[0] = 532.0f;
    S.WAVE_INFO[2] = 785.0f;
    S.DTYPE[0] = 1;
    S.DTYPE[2] = 2;
    S.ACTIVE[0] = 0;
    S.ACTIVE[2] = 0;
    S.STACK_BUFF[0] = 1.0f;
    S.STACK_BUFF[2] = 7.0f;
    S.SCALE_FACT[2] = 2.5f;
    // Loading sets this value, so it is read before the exchange instead of being written out as a
    // number.
    const float abs3 = S.ABS_SCALE[2];
    PRIMARY_SPEC = 2;
    ASSERT_TRUE(EXCHANGE_INTO_SLOT_1(3));
    // The exchange moves data between slots and leaves the primary slot number alone.
    EXPECT_EQ(PRIMARY_SPEC, 2);
    EXPECT_EQ(S.NAME[0], "c");
    EXPECT_EQ(S.NAME[2], "a");
    EXPECT_EQ(S.PATH[0], "c.txt");
    EXPECT_EQ(S.NUMDATA[0], 3);
    EXPECT_EQ(S.NUMDATA[2], 2);
    EXPECT_EQ(S.X[0][2], 6.0f);
    // The second point of "a", loaded with y from 10, so 10 + 1.
    EXPECT_EQ(S.Y[2][1], 11.0f);
    EXPECT_EQ(S.DTYPE[0], 2);
    EXPECT_EQ(S.DTYPE[2], 1);
    EXPECT_EQ(S.SCALE_FACT[0], 2.5f);
    EXPECT_EQ(S.SCALE_FACT[2], 1.0f);
    EXPECT_EQ(S.ABS_SCALE[0], abs3);
    // The largest y of "c", whose three points run 30, 31, 32: the stored extremes travel with the
    // data.
    EXPECT_EQ(S.Y_EXTREMES[0][1], 32.0f);
    EXPECT_EQ(S.STACK_BUFF[0], 7.0f);
    EXPECT_EQ(S.STACK_BUFF[2], 1.0f);
    // Wavelengths stay with their slots, while DTYPE above went along with the spectrum.
    EXPECT_EQ(S.WAVE_INFO[0], 532.0f);
    EXPECT_EQ(S.WAVE_INFO[2], 785.0f);
    // Both slots were hidden before; slot 1 is switched on and slot 3 stays hidden.
    EXPECT_EQ(S.ACTIVE[0], 1);
    EXPECT_EQ(S.ACTIVE[2], 0);
    EXPECT_FALSE(EXCHANGE_INTO_SLOT_1(4));
    EXPECT_FALSE(EXCHANGE_INTO_SLOT_1(0));
    S.ACTIVE[0] = 0;
    ASSERT_TRUE(EXCHANGE_INTO_SLOT_1(1));   // slot 1 itself: only made visible
    EXPECT_EQ(S.NAME[0], "c");
    EXPECT_EQ(S.ACTIVE[0], 1);
}

TEST_F(Helpers, NegativeStackOffsetOfSlotOneIsShiftedAway) {
    ADD("a", {1.0f});
    ADD("b", {1.0f});
    auto& S = SPECDATA;
    S.STACK_BUFF[0] = -2.0f;
    S.ABS_SCALE[0] = 1.5f;
    S.STACK_BUFF[1] = 4.0f;
    S.ABS_SCALE[1] = 3.0f;
    NEGATIVE_PRIMARY_STACK();
    // Slot 1 goes from -2 to 0. The 5 expected for slot 2 agrees with 4 + 2 * 1.5 / 3, the shift
    // carried over by the ratio of the two ABS_SCALE values.
    EXPECT_EQ(S.STACK_BUFF[0], 0.0f);
    EXPECT_EQ(S.STACK_BUFF[1], 5.0f);
    NEGATIVE_PRIMARY_STACK();   // 0 and above: nothing changes
    EXPECT_EQ(S.STACK_BUFF[1], 5.0f);
}

}  // namespace
