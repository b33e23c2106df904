#include "spectra/SpecDataRollback.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "spectra/SpecDataManager.h"

namespace {

class Rollback : public ::testing::Test {
  protected:
    void SetUp() override {
        ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE);
        NUM_SPECTRA = 0;
        for (int s = 0; s < 2; ++s) {   // two spectra of 50 points in arrays of 10 x 10000
            SPEC_FILE_CONTENT c;
            for (int i = 0; i < 50; ++i) {
                c.x.push_back(100.0f + static_cast<float>(i));
                c.y.push_back(static_cast<float>((i * 37 + s * 11) % 23) + 0.25f);
            }
            ALLOCATE_SPECDATA_ARRAYS(SPECDATA_MAKE_ROOM, NUM_SPECTRA + 1, 50);
            ASSERT_TRUE(STORE_SPECTRUM_IN_SLOT(NUM_SPECTRA + 1, c, "sample" + std::to_string(s) + ".txt"));
            NUM_SPECTRA += 1;
        }
        PRIMARY_SPEC = 2;
    }
    void TearDown() override { ALLOCATE_SPECDATA_ARRAYS(SPECDATA_RELEASE); }
};

// What an edit does halfway: points moved, the count changed, a value written.
void HALF_EDIT(int slot) {
    auto& S = SPECDATA;
    const std::size_t k = SLOT(slot);
    std::copy(S.X[k].begin() + 10, S.X[k].begin() + 50, S.X[k].begin());
    S.Y[k][3] = 9999.0f;
    S.NUMDATA[k] = 40;
    S.Y_EXTREMES[k] = {-1.0f, 9999.0f};
}

}  // namespace

// A throw puts the slot back byte for byte; a command that ends normally keeps its change.
TEST_F(Rollback, SlotComesBackOnlyWhenAnExceptionLeavesTheScope) {
    const SPECDATA_RECORD before = SPECDATA;
    try {
        const SpectrumSlotRollback keep(2);
        HALF_EDIT(2);
        PRIMARY_SPEC = 1;
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(SPECDATA.X, before.X);
    EXPECT_EQ(SPECDATA.Y, before.Y);
    EXPECT_EQ(SPECDATA.NUMDATA, before.NUMDATA);
    EXPECT_EQ(SPECDATA.Y_EXTREMES, before.Y_EXTREMES);
    EXPECT_EQ(PRIMARY_SPEC, 2);
    {
        const SpectrumSlotRollback keep(2);
        HALF_EDIT(2);
    }
    EXPECT_EQ(SPECDATA.NUMDATA[1], 40);
    EXPECT_EQ(SPECDATA.Y[1][3], 9999.0f);
    EXPECT_EQ(SPECDATA.X[0], before.X[0]);   // the other slot was never touched
}

// A scope that runs while another exception unwinds (a clean-up) rolls back only its own
// exception, and a slot outside the collection is not kept.
TEST_F(Rollback, CountsOnlyItsOwnExceptionsAndIgnoresSlotsOutsideTheCollection) {
    struct CLEAN_UP {
        ~CLEAN_UP() {
            const SpectrumSlotRollback keep(1);
            HALF_EDIT(1);   // finishes normally during the unwinding: kept
        }
    };
    try {
        CLEAN_UP c;
        throw std::runtime_error("outer");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(SPECDATA.NUMDATA[0], 40);
    for (int slot : {0, 3, -1}) {
        try {
            const SpectrumSlotRollback keep(slot);
            throw std::bad_alloc();
        } catch (const std::bad_alloc&) {
        }
    }
    EXPECT_EQ(NUM_SPECTRA, 2);
}

// A replacing open that fails after it has grown the arrays and overwritten slot 1 leaves
// the collection, its counts and capacities as they were.
TEST_F(Rollback, CollectionComesBackAfterAFailedReplacingLoad) {
    const SPECDATA_RECORD before = SPECDATA;
    const HEADER_TEXTS_RECORD headers = HEADER_TEXTS;
    try {
        const CollectionRollback keep;
        std::string text = "##NAMES=Other\n";
        for (int i = 0; i < 12000; ++i) text += std::to_string(i) + ",1\n";
        ASSERT_EQ(LOAD_SPECTRUM_BYTES(text, "other.txt", true), SPEC_READ_STATUS::LOADED);
        ASSERT_EQ(NUM_SPECTRA, 1);
        ASSERT_GT(MAX_POINTS, 10000);
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(NUM_SPECTRA, 2);
    EXPECT_EQ(PRIMARY_SPEC, 2);
    EXPECT_EQ(MAX_POINTS, 10000);
    EXPECT_EQ(MAX_SPECTRA, 10);
    EXPECT_EQ(SPECDATA.X, before.X);
    EXPECT_EQ(SPECDATA.Y, before.Y);
    EXPECT_EQ(SPECDATA.NAME, before.NAME);
    EXPECT_EQ(SPECDATA.SERIAL, before.SERIAL);
    EXPECT_EQ(SPECDATA.NUMDATA, before.NUMDATA);
    EXPECT_EQ(HEADER_TEXTS.NAMES, headers.NAMES);
}
