/*
 * Hands out a band together with a platform region, kept per slot and created again only when the
 * band's box differs from the one it was made for.
 */
#include "plot/SpecRgnArraysWin.h"

#include "plot/Region_FunctsWin.h"

#include <vector>

namespace {
struct BAND_RGN {
    PIXEL_BOX box{};
    OwnedRgn rgn;
};
std::vector<BAND_RGN> BAND_RGNS;   // by slot; remade when the band's box has moved

bool SAME(const PIXEL_BOX& a, const PIXEL_BOX& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

void SHARERGN(PLOT_RGN& rec, int s) {
    RGN_VIEW v;
    // Carries the caller's window into the portable call.
    v.XMIN = rec.XMIN; v.XMAX = rec.XMAX; v.YMIN = rec.YMIN; v.YMAX = rec.YMAX;
    SHARERGN(v, s);
    if (s < 1 || s > NUM_SPECTRA || static_cast<std::size_t>(s) > SPEC_DISPLAY_ARRAYS.HRGN.size()) return;
    if (BAND_RGNS.size() < SPEC_DISPLAY_ARRAYS.HRGN.size()) BAND_RGNS.resize(SPEC_DISPLAY_ARRAYS.HRGN.size());
    BAND_RGN& b = BAND_RGNS[SLOT(s)];
    if (!b.rgn.get() || !SAME(b.box, v.BOX)) {
        b.box = v.BOX;
        b.rgn = OwnedRgn(CreateRectRgn(v.BOX.left, v.BOX.top, v.BOX.right, v.BOX.bottom));
    }
    // A borrowed handle: BAND_RGNS still owns it, so the caller must not delete it.
    rec.RGN = b.rgn.get();
    rec.XMIN = v.XMIN; rec.XMAX = v.XMAX; rec.YMIN = v.YMIN; rec.YMAX = v.YMAX;
}
