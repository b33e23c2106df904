// Puts the spectrum records back as they were when a command that changes them is left
// by an exception. The edits work in place (a cut moves points, an undo step writes the
// state read back, an open replaces slot 1) and more of the command follows the change
// (its undo record, the view): memory that runs out halfway must not leave half-changed
// arrays behind. The copy is taken when the command starts; swapping it back cannot fail.
#pragma once
#include <array>
#include <exception>
#include <utility>
#include <vector>

#include "shell/Veldrimaxglobals.h"

// One slot's points, count and intensity range, and which spectrum is primary (a cut
// makes the cut spectrum primary for its undo record). A slot that is not in the
// collection (0 included) is not kept.
class SpectrumSlotRollback {
  public:
    explicit SpectrumSlotRollback(int slot) : exceptions_(std::uncaught_exceptions()), primary_(PRIMARY_SPEC) {
        const auto& S = SPECDATA;
        const std::size_t k = SLOT(slot);
        if (slot < 1 || slot > NUM_SPECTRA || k >= S.X.size() || k >= S.Y.size() || k >= S.NUMDATA.size() ||
            k >= S.Y_EXTREMES.size())
            return;
        x_ = S.X[k];
        y_ = S.Y[k];
        numdata_ = S.NUMDATA[k];
        extremes_ = S.Y_EXTREMES[k];
        slot_ = slot;
    }
    ~SpectrumSlotRollback() {
        if (slot_ == 0 || std::uncaught_exceptions() <= exceptions_) return;
        auto& S = SPECDATA;
        PRIMARY_SPEC = primary_;
        const std::size_t k = SLOT(slot_);
        if (k >= S.X.size() || k >= S.Y.size() || k >= S.NUMDATA.size() || k >= S.Y_EXTREMES.size()) return;
        S.X[k].swap(x_);
        S.Y[k].swap(y_);
        S.NUMDATA[k] = numdata_;
        S.Y_EXTREMES[k] = extremes_;
    }
    SpectrumSlotRollback(const SpectrumSlotRollback&) = delete;
    SpectrumSlotRollback& operator=(const SpectrumSlotRollback&) = delete;

  private:
    int exceptions_, primary_;
    int slot_ = 0;
    std::vector<float> x_, y_;
    int numdata_ = 0;
    std::array<float, 2> extremes_{};
};

// The whole collection with its counts, capacities and the last file's header texts. The
// serial counter stays where it got: a serial handed out names its spectrum for good.
class CollectionRollback {
  public:
    CollectionRollback()
        : exceptions_(std::uncaught_exceptions()), data_(SPECDATA), headers_(HEADER_TEXTS),
          num_spectra_(NUM_SPECTRA), primary_(PRIMARY_SPEC), max_spectra_(MAX_SPECTRA), max_points_(MAX_POINTS) {}
    ~CollectionRollback() {
        if (std::uncaught_exceptions() <= exceptions_) return;
        std::swap(SPECDATA, data_);
        std::swap(HEADER_TEXTS, headers_);
        NUM_SPECTRA = num_spectra_;
        PRIMARY_SPEC = primary_;
        MAX_SPECTRA = max_spectra_;
        MAX_POINTS = max_points_;
    }
    CollectionRollback(const CollectionRollback&) = delete;
    CollectionRollback& operator=(const CollectionRollback&) = delete;

  private:
    int exceptions_;
    SPECDATA_RECORD data_;
    HEADER_TEXTS_RECORD headers_;
    int num_spectra_, primary_, max_spectra_, max_points_;
};
