// Error propagation from the least squares' inverse normal matrix to the direct cell
// edges and angles and to the cell volume.
#include <cmath>

#include "refine-engine/Refine.h"

namespace {

constexpr double SQRT3 = 1.7320508075688772;
constexpr double MIN_VARIANCE = 1.0e-12;   // variances at or below it give an error of 0

// The angles of these systems are fixed, so ERRPROP needs only the derivatives of the edges by the
// squared reciprocal edges.
bool LINEAR_ONLY(XTL_SYSTEM xtl) {
    return xtl == XTL_SYSTEM::CUBIC || xtl == XTL_SYSTEM::TETRAGONAL || xtl == XTL_SYSTEM::ORTHORHOMBIC ||
           xtl == XTL_SYSTEM::HEXAGONAL;
}

// The free parameter's 3 x 3 block and its fourth, oblique-angle parameter into term t.
void RECAST_MONOCLINIC(const MAT6& v, int t, MAT6& ss) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) ss[i][j] = v[i][j];
        ss[i][t] = v[i][3];
        ss[t][i] = v[3][i];
    }
    ss[t][t] = v[3][3];
}

}  // namespace

// Spreads the covariance v of the fitted parameters over the six cell terms that ERRPROP works
// with. Terms tied by symmetry receive copies of one entry, which makes them fully correlated;
// terms fixed by symmetry get 0. Only the triclinic branch looks at npar, the others rely on the
// parameter order of their system.
void RECAST(XTL_SYSTEM xtl, int npar, const MAT6& v, MAT6& ss) {
    if (xtl == XTL_SYSTEM::TRICLINIC) {
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) ss[i][j] = i < npar && j < npar ? v[i][j] : 0.0;
        return;
    }
    // The cases below write only their free terms, so values left in ss from another system must
    // go first.
    for (auto& row : ss) row.fill(0.0);
    switch (xtl) {
    // The second argument is the place of the oblique angle among the six terms: 5 for gamma, 4
    // for beta, 3 for alpha.
    case XTL_SYSTEM::MONOCLINIC1: RECAST_MONOCLINIC(v, 5, ss); break;
    case XTL_SYSTEM::MONOCLINIC2: RECAST_MONOCLINIC(v, 4, ss); break;
    case XTL_SYSTEM::MONOCLINIC3: RECAST_MONOCLINIC(v, 3, ss); break;
    case XTL_SYSTEM::ORTHORHOMBIC:
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) ss[i][j] = v[i][j];
        break;
    case XTL_SYSTEM::TETRAGONAL:
    case XTL_SYSTEM::HEXAGONAL:
        // Parameter 0 serves both a and b and parameter 1 serves c, so the covariance of a with b
        // equals their variance v[0][0].
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) ss[i][j] = v[0][0];
        ss[0][2] = ss[1][2] = v[0][1];
        ss[2][0] = ss[2][1] = v[1][0];
        ss[2][2] = v[1][1];
        break;
    case XTL_SYSTEM::RHOMBOHEDRAL:
        // Parameter 0 is the common edge and parameter 1 the common angle; four 3 x 3 blocks are
        // filled, each with a single value.
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                ss[i][j] = v[0][0];
                ss[i][j + 3] = v[0][1];
                ss[j + 3][i] = v[1][0];
                ss[i + 3][j + 3] = v[1][1];
            }
        }
        break;
    case XTL_SYSTEM::CUBIC:
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) ss[i][j] = v[0][0];
        break;
    default: break;
    }
}

// Computes s = sigsq * j * ss * transpose(j) for the first n terms, with sa holding ss *
// transpose(j). The covariances in s are kept because VOLERR needs them.
void CELLERR(int n, double sigsq, const MAT6& j, const MAT6& ss, MAT6& s, VEC6& error) {
    MAT6 sa{};
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k) sum += ss[r][k] * j[c][k];
            sa[r][c] = sum;
        }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k) sum += j[r][k] * sa[k][c];
            s[r][c] = sigsq * sum;
        }
    for (int i = 0; i < n; ++i) {
        const double var = s[i][i];
        // The cosine of 90 degrees is not exactly 0 in floating point, so a fixed angle can end
        // with a minute variance, which becomes 0 here. NaN fails the comparison and is tested
        // separately, so that it reaches error instead of passing for 0.
        error[i] = (var > MIN_VARIANCE || std::isnan(var)) ? std::sqrt(var) : 0.0;
    }
}

// Cell angles come in degrees, but ss, s and error count angles in radians. For the LINEAR_ONLY
// systems ss refers to the squared reciprocal edges, otherwise to the reciprocal edges and angles.
void ERRPROP(XTL_SYSTEM xtl, const MAT6& ss, double sigsq, const VEC6& cell, const VEC6& rcell,
             VEC6& error, MAT6& s) {
    const double as = rcell[0], bs = rcell[1], cs = rcell[2];
    const double cas = std::cos(rcell[3] * REFINE_RAD), cbs = std::cos(rcell[4] * REFINE_RAD),
                 cgs = std::cos(rcell[5] * REFINE_RAD);
    const double sas = std::sqrt(1.0 - cas * cas), sbs = std::sqrt(1.0 - cbs * cbs), sgs = std::sqrt(1.0 - cgs * cgs);
    const double a = cell[0], b = cell[1], c = cell[2];
    const double ca = std::cos(cell[3] * REFINE_RAD), cb = std::cos(cell[4] * REFINE_RAD),
                 cg = std::cos(cell[5] * REFINE_RAD);
    const double sa = std::sin(cell[3] * REFINE_RAD), sb = std::sin(cell[4] * REFINE_RAD),
                 sg = std::sin(cell[5] * REFINE_RAD);
    MAT6 j{};
    if (LINEAR_ONLY(xtl)) {
        // With g = as * as and a = 1 / sqrt(g), da/dg is -1 / (2 as^3), or -32 for as = 0.25. The
        // hexagonal a = 2 / (sqrt(3) as) turns the 2 into sqrt(3), while c keeps the 2. Rows 3 to
        // 5 stay 0, and so do the angle errors.
        const double e = xtl == XTL_SYSTEM::HEXAGONAL ? SQRT3 : 2.0;
        j[0][0] = -1.0 / (e * as * as * as);
        j[1][1] = -1.0 / (e * bs * bs * bs);
        j[2][2] = -1.0 / (2.0 * cs * cs * cs);
    } else {
        // Rows are the direct edges and angles, columns the reciprocal edges and the cosines of
        // the reciprocal angles. Direct angles do not depend on the reciprocal edges, hence the
        // zeros in the last three rows.
        j[0] = {-a / as, 0.0, 0.0, -a * b * c * bs * cs * cb * cg, -a * a * c * as * cs * cb, -a * a * b * as * bs * cg};
        j[1] = {0.0, -b / bs, 0.0, -b * b * c * bs * cs * ca, -a * b * c * as * cs * ca * cg, -a * b * b * as * bs * cg};
        j[2] = {0.0, 0.0, -c / cs, -b * c * c * bs * cs * ca, -a * c * c * as * cs * cb, -a * b * c * as * bs * ca * cb};
        j[3] = {0.0, 0.0, 0.0, 1.0 / (sbs * sgs * sa), cg / (sbs * sgs * sb), cb / (sbs * sgs * sg)};
        j[4] = {0.0, 0.0, 0.0, cg / (sas * sgs * sa), 1.0 / (sas * sgs * sb), ca / (sas * sgs * sg)};
        j[5] = {0.0, 0.0, 0.0, cb / (sas * sbs * sa), ca / (sas * sbs * sb), 1.0 / (sas * sbs * sg)};
        // derivatives by the cosines into derivatives by the angles (per radian)
        const double f[3] = {-std::sin(rcell[3] * REFINE_RAD), -std::sin(rcell[4] * REFINE_RAD),
                             -std::sin(rcell[5] * REFINE_RAD)};
        for (auto& row : j)
            for (int k = 0; k < 3; ++k) row[3 + k] *= f[k];
    }
    CELLERR(6, sigsq, j, ss, s, error);
}

// Takes s as ERRPROP leaves it, angles in radians, and a non-zero volume belonging to cell. The
// angle derivatives come from differentiating the squared volume and dividing by 2 * volume.
double VOLERR(const MAT6& s, const VEC6& cell, double volume) {
    const double rad = 3.141592653589793 / 180.0;
    const double a = cell[0], b = cell[1], c = cell[2];
    const double ca = std::cos(cell[3] * rad), cb = std::cos(cell[4] * rad), cg = std::cos(cell[5] * rad);
    const double sa = std::sin(cell[3] * rad), sb = std::sin(cell[4] * rad), sg = std::sin(cell[5] * rad);
    const double x = a * a * b * b * c * c;
    const double grad[6] = {
        volume / a,
        volume / b,
        volume / c,
        x * (2.0 * sa * ca - 2.0 * sa * cb * cg) / (2.0 * volume),
        x * (2.0 * sb * cb - 2.0 * sb * ca * cg) / (2.0 * volume),
        x * (2.0 * sg * cg - 2.0 * sg * ca * cb) / (2.0 * volume),
    };
    // Covariances count: in a cubic cell of edge 4 the three edge gradients are 16, and full
    // correlation gives 48 sigma(a), where independent edges would give about 27.7 sigma(a).
    double sum = 0.0;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k) sum += grad[i] * s[i][k] * grad[k];
    return std::sqrt(sum);
}
