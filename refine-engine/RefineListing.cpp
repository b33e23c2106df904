// The observed-calculated table, the cell statistics and the fields of the listing.
#include <cmath>

#include "refine-engine/Refine.h"
#include "refine-tab/XrayRefineRoutines.h"
#include "shell/StatFncts.h"

// Right-aligned fixed-point field. Text that does not fit becomes a row of stars, so a column
// never shows a shortened number. NaN and infinity are handled first, as words; infinity uses its
// short form if the long one is too wide, so width 7 gives "Inf" after four blanks.
std::string LISTING_FIXED(double value, int width, int decimals) {
    const std::size_t w = static_cast<std::size_t>(width < 0 ? 0 : width);
    auto right = [&](const std::string& t) { return t.size() <= w ? std::string(w - t.size(), ' ') + t : std::string(w, '*'); };
    if (std::isnan(value)) return right("NaN");
    if (std::isinf(value)) {
        const std::string t = value < 0.0 ? "-Infinity" : "Infinity";
        return t.size() <= w ? right(t) : right(value < 0.0 ? "-Inf" : "Inf");
    }
    std::string s = FORMAT_FIXED64(value, width, decimals);
    // A star marks a number that did not fit. The retry has one column more and gives it back by
    // dropping the zero: 0.5 with one decimal in width 2 becomes ".5", and -0.5 in width 3 becomes
    // "-.5". If the wider text does not begin with such a zero, the stars stand.
    if (s.find('*') == std::string::npos) return s;
    // a zero before the point stands only where the field has room for it
    const std::string wider = FORMAT_FIXED64(value, width + 1, decimals);
    if (wider.rfind("0.", 0) == 0) return wider.substr(1);
    if (wider.rfind("-0.", 0) == 0) return '-' + wider.substr(2);
    return s;
}

// The sign takes a column too: -12 just fills a width of 3, while -100 gives three stars.
std::string LISTING_INT(long long value, int width) {
    const std::string t = std::to_string(value);
    const std::size_t w = static_cast<std::size_t>(width < 0 ? 0 : width);
    return t.size() <= w ? std::string(w - t.size(), ' ') + t : std::string(w, '*');
}

namespace {

std::string TABLE_HEAD_D() { return std::string(14, ' ') + "d     h  k  l       d(calc.)     d(diff.)"; }

// The wave column takes the place of blanks in the heading, so the columns after it match the rows
// CALCVAL writes with or without it.
void WRITE_TABLE_HEAD_2THETA(int nwave, std::vector<std::string>& listing) {
    listing.push_back(std::string(9, ' ') + "OBSERVED" + std::string(25, ' ') + "CALCULATED          DIFFERENCE");
    if (nwave <= 1)
        listing.push_back(std::string(4, ' ') + "2theta" + std::string(6, ' ') + "d" + std::string(5, ' ') + "h  k  l" +
                          std::string(9, ' ') + "2theta       d      2theta       d");
    else
        listing.push_back(std::string(4, ' ') + "2theta      d" + std::string(5, ' ') + "h  k  l  Wave#  2theta" +
                          std::string(7, ' ') + "d      2theta       d");
}

std::string HKL_FIELDS(const MILLER& m) { return LISTING_INT(m.H, 3) + LISTING_INT(m.K, 3) + LISTING_INT(m.L, 3); }

// An 80-column line with the three labels and value(error) texts of a cell block.
std::string CELL_LINE(const char* const labels[3], const int label_cols[3], const std::string texts[3]) {
    // Columns are counted from 1, both here and in label_cols, hence the - 1 below.
    static const int text_cols[3] = {8, 34, 61};
    std::string line(80, ' ');
    for (int i = 0; i < 3; ++i) {
        const std::string label = labels[i];
        line.replace(static_cast<std::size_t>(label_cols[i] - 1), label.size(), label);
        // Replaces 20 characters by the whole text, so each text must be 20 long; any other length
        // would move the fields after it and change the line's width.
        line.replace(static_cast<std::size_t>(text_cols[i] - 1), 20, texts[i]);
    }
    return line;
}

}  // namespace

// Runs after the refinement: it evaluates the final reciprocal cell once more, which sets QC, DC
// and SIGSQ, writes one table row per reflection, then derives the direct cell. On false the table
// is already in the listing but CELL has not been set. STATS relies on the SIGSQ and CELL left
// here.
bool CALCVAL(const REFINE_INPUT& in, REFINE_ARRAYS& r, int npar, double mach_err, bool listing_on,
             std::vector<std::string>& listing) {
    // Angles get the decimals of the input, at most 7, and d values two more. Data given as d use
    // the fixed format with 4 decimals instead.
    const int n = in.REFL_KIND == 1 ? 4 : std::min(in.MAX_DECIMALS, 7);
    const int m = n + 2;
    std::vector<double> deltq;
    QCALC(in.HKL, r.SQW, in.NREF, npar, r.DC, r.RCELL, r.QO, deltq, r.SIGSQ, r.QC);

    if (listing_on) {
        if (in.REFL_KIND == 1) listing.push_back(TABLE_HEAD_D());
        else WRITE_TABLE_HEAD_2THETA(in.NWAVE, listing);
    }
    // NaN stands for no difference. It remains for data given as d, with the listing off, and
    // where the difference is not finite.
    r.TTH_DIFF.assign(static_cast<std::size_t>(in.NREF), std::nanf(""));
    for (std::size_t i = 0; i < static_cast<std::size_t>(in.NREF); ++i) {
        const double dd = r.DO[i] - r.DC[i];
        if (in.REFL_KIND == 1) {
            if (listing_on)
                listing.push_back(std::string(8, ' ') + LISTING_FIXED(r.DO[i], 9, 4) + " " + HKL_FIELDS(in.HKL[i]) +
                                  std::string(5, ' ') + LISTING_FIXED(r.DC[i], 9, 4) + std::string(6, ' ') +
                                  LISTING_FIXED(dd, 7, 4));
            continue;
        }
        // Bragg's law solved for the angle. If the wavelength exceeds twice the calculated d, the
        // sine passes 1 and asin gives NaN: 1.54 against 2 * 0.7 is 1.1. The table then shows NaN.
        double t = 2.0 * std::asin(in.WAVE[i] / (2.0 * r.DC[i])) / REFINE_RAD;
        // Taken before mach_err is removed, since r.TTHETA is on the corrected scale, while the
        // printed observed angle comes from in.TTHETA.
        const double dtt = t - r.TTHETA[i];
        t -= mach_err;   // back on the scale of the 2-theta as read
        if (!listing_on) continue;
        // Both forms are six characters wide, so the calculated columns line up in either table.
        const std::string wave = in.NWAVE <= 1 ? std::string(6, ' ')
                                               : std::string(4, ' ') + LISTING_INT(in.WAVEID[i], 1) + " ";
        listing.push_back(' ' + LISTING_FIXED(in.TTHETA[i], 9, n) + LISTING_FIXED(r.DO[i], 9, m) + " " +
                          HKL_FIELDS(in.HKL[i]) + wave + LISTING_FIXED(t, 9, n) + " " + LISTING_FIXED(r.DC[i], 9, m) +
                          std::string(3, ' ') + LISTING_FIXED(dtt, 7, n) + LISTING_FIXED(dd, 10, m));
        if (std::isfinite(dtt)) r.TTH_DIFF[i] = static_cast<float>(dtt);
    }

    MAT3 gs{}, g{};
    double det = 0.0;
    // The inverse of the reciprocal metric is the direct metric: its diagonal holds the squared
    // edges, and each other element is two edges times the cosine between them.
    MKMETRIC(r.RCELL, gs);
    if (!INV3D(gs, g, det)) return false;
    VEC6& c = r.CELL;
    c[0] = std::sqrt(g[0][0]);
    c[1] = std::sqrt(g[1][1]);
    c[2] = std::sqrt(g[2][2]);
    c[3] = std::acos(g[1][2] / (c[1] * c[2])) / REFINE_RAD;
    c[4] = std::acos(g[0][2] / (c[0] * c[2])) / REFINE_RAD;
    c[5] = std::acos(g[0][1] / (c[0] * c[1])) / REFINE_RAD;
    return true;
}

// Turns the inverse normal matrix into errors of the direct cell and its volume. CALCVAL must have
// run before, for SIGSQ and CELL. The stored values are filled whether or not the listing is on.
void STATS(const REFINE_INPUT& in, REFINE_ARRAYS& r, int npar, bool listing_on, std::vector<std::string>& listing) {
    if (listing_on) {
        listing.emplace_back();
        listing.push_back(" rmse = " + LISTING_FIXED(std::sqrt(r.SIGSQ), 13, 11));
    }
    MAT6 ss{}, s{};
    VEC6 error{};
    // ERRPROP works from the recast matrix, and the s it fills is needed again by VOLERR below, so
    // this order is fixed.
    RECAST(in.XTL, npar, r.CTCINV, ss);
    ERRPROP(in.XTL, ss, r.SIGSQ, r.CELL, r.RCELL, error, s);
    const double deg = 3.141592653589793 / 180.0;
    // Only the angle errors go from radians to degrees; s is passed on to VOLERR unconverted.
    for (int i = 3; i < 6; ++i) error[static_cast<std::size_t>(i)] /= deg;

    std::string texts[6];
    for (std::size_t i = 0; i < 6; ++i) {
        r.CELL_VALUE[i] = static_cast<float>(r.CELL[i]);
        r.CELL_ERROR[i] = static_cast<float>(error[i]);
        // The text is made from the stored single-precision values, so the listing agrees with
        // what the caller reads from the arrays.
        texts[i] = CREATE_ROUND_ERROR(r.CELL_VALUE[i], r.CELL_ERROR[i]);
    }
    static const char* const edge_labels[3] = {"A =", "B =", "C ="};
    static const int edge_cols[3] = {5, 31, 58};
    static const char* const angle_labels[3] = {"Alpha =", "Beta =", "Gamma ="};
    static const int angle_cols[3] = {1, 28, 54};
    if (listing_on) {
        listing.emplace_back();
        listing.push_back(' ' + CELL_LINE(edge_labels, edge_cols, texts));
        listing.push_back(' ' + CELL_LINE(angle_labels, angle_cols, texts + 3));
        listing.emplace_back();
    }

    const VEC6& c = r.CELL;
    const double ca = std::cos(c[3] * deg), cb = std::cos(c[4] * deg), cg = std::cos(c[5] * deg);
    // General triclinic volume. With three right angles the root is 1 and the edges simply
    // multiply; with one angle of 120 degrees and two right ones it is the root of 0.75, about
    // 0.866.
    const double volume = c[0] * c[1] * c[2] * std::sqrt(1.0 + 2.0 * ca * cb * cg - ca * ca - cb * cb - cg * cg);
    r.VOLUME = static_cast<float>(volume);
    r.VOLUME_ERROR = static_cast<float>(VOLERR(s, c, volume));
    if (listing_on) {
        std::string line(80, ' ');
        line.replace(0, 10, " Volume = ");
        line.replace(10, 20, CREATE_ROUND_ERROR(r.VOLUME, r.VOLUME_ERROR));
        listing.push_back(line);
        listing.emplace_back();
    }
}
