// Least squares of the refinement: the linear estimate over the free metric terms, the
// weighted Gauss-Newton refinement over reciprocal edges and angles, and the 6 x 6 LU
// inversion they share.
#include <algorithm>
#include <cmath>

#include "refine-engine/Refine.h"

namespace {

// A pivot this small against its row's largest element leaves no significant digit of
// the solution: the normal matrix is singular in all but rounding.
constexpr double NEAR_SINGULAR = 1.0e-12;
// Tested against each shift after the angle shifts are in degrees, so this one absolute bound
// serves reciprocal edges and angles alike.
constexpr double SHIFT_THRESHOLD = 1.0e-12;
constexpr int CYCLE_LIMIT = 100;   // a cycle starts while the counter has not passed it

// True for the systems whose LINEAR_ROW has a cross term in a column of its own, which means a
// free angle. For the others NONLIN keeps the linear estimate and never reads the weights.
bool ITERATES(XTL_SYSTEM xtl) {
    return xtl == XTL_SYSTEM::TRICLINIC || xtl == XTL_SYSTEM::MONOCLINIC1 || xtl == XTL_SYSTEM::MONOCLINIC2 ||
           xtl == XTL_SYSTEM::MONOCLINIC3 || xtl == XTL_SYSTEM::RHOMBOHEDRAL;
}

}  // namespace

// Crout decomposition in place: U ends up on and above the diagonal, the multipliers of L below
// it, with L's unit diagonal implied. Rows are exchanged and indx records how, so LUBKSB needs
// both. singular is only ever set to true; the caller clears it beforehand. After a singular
// return a is partly overwritten.
void LUDCMP(MAT6& a, std::array<int, 6>& indx, int n, double& parity, bool& singular) {
    VEC6 scale{};
    parity = 1.0;
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j)
            if (std::fabs(a[i][j]) > big) big = std::fabs(a[i][j]);
        // Comparisons with NaN are false, so a row of nothing but NaN leaves big at 0, while an
        // infinite element is caught by isfinite.
        if (big == 0.0 || !std::isfinite(big)) {   // a row of zeros (or of NaN) has no pivot
            singular = true;
            return;
        }
        // Pivots are compared relative to their row's largest element, so multiplying a whole row
        // by a constant does not change which one is chosen.
        scale[i] = 1.0 / big;
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        // Stays -1 if every candidate in the column is NaN, which the test below reports as
        // singular.
        int imax = -1;
        for (int i = j; i < n; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double figure = scale[i] * std::fabs(sum);
            if (figure >= big) {   // of equal figures the later row wins; NaN never does
                big = figure;
                imax = i;
            }
        }
        // Rows {1, 2} and {2, 4}: both figures in column 0 are 0.5, the later row moves up, the
        // multiplier is 0.5, and the second pivot becomes 2 - 0.5 * 4 = 0, so the matrix is
        // singular.
        if (imax < 0 || !(big >= NEAR_SINGULAR)) {
            singular = true;
            return;
        }
        if (j != imax) {
            std::swap(a[imax], a[j]);
            parity = -parity;
            // Only one direction is copied: row j is finished, so its scale is not read again.
            scale[imax] = scale[j];
        }
        indx[j] = imax;
        if (a[j][j] == 0.0) a[j][j] = 1.0e-20;
        // The division waits until the pivot is chosen, because the figures above compare
        // undivided candidates. The last column has nothing below its pivot.
        if (j != n - 1) {
            const double dum = 1.0 / a[j][j];
            for (int i = j + 1; i < n; ++i) a[i][j] *= dum;
        }
    }
}

// Solves for one right-hand side, which is replaced by the solution. a, indx and n must come from
// the same successful LUDCMP call; a is not changed, so it can serve many right-hand sides.
void LUBKSB(const MAT6& a, const std::array<int, 6>& indx, int n, VEC6& b) {
    // Index of the first nonzero element met in b. Until then the forward sums would only add
    // zeros, which saves work on the unit columns MINVSE passes in.
    int ii = -1;
    for (int i = 0; i < n; ++i) {
        const int ip = indx[i];
        double sum = b[ip];
        // Undoes the row exchanges one at a time: the element belonging to row i is taken out, and
        // the one it displaces waits at ip for its own turn.
        b[ip] = b[i];
        if (ii >= 0) {
            for (int j = ii; j < i; ++j) sum -= a[i][j] * b[j];
        } else if (sum != 0.0) {
            ii = i;
        }
        b[i] = sum;
    }
    // Back substitution runs upwards, since row i needs the solved values below it. Only here is
    // the diagonal divided out.
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < n; ++j) sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

// Solves for one unit column at a time. a is overwritten by its factors, so a caller that still
// needs the matrix passes a copy. On failure y holds the identity, not an inverse.
bool MINVSE(MAT6& a, MAT6& y, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) y[i][j] = i == j ? 1.0 : 0.0;
    std::array<int, 6> indx{};
    double parity = 1.0;
    bool singular = false;
    LUDCMP(a, indx, n, parity, singular);
    if (singular) return false;
    for (int j = 0; j < n; ++j) {
        VEC6 col{};
        for (int i = 0; i < n; ++i) col[i] = y[i][j];
        LUBKSB(a, indx, n, col);
        for (int i = 0; i < n; ++i) y[i][j] = col[i];
    }
    return true;
}

// Solves the normal equations C'C p = C'q over m rows and n parameters. It knows nothing of
// weights: for a weighted fit the caller first multiplies each row and its q by the root of the
// weight. solution and inverse are written on success only, and only in their leading n places.
bool MAKEDP(const DESIGN& c, const std::vector<double>& q, int m, int n, VEC6& solution, MAT6& inverse) {
    MAT6 ctc{};
    VEC6 ctq{};
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
            double sum = 0.0;
            for (int i = 0; i < m; ++i) sum += c[static_cast<std::size_t>(i)][j] * c[static_cast<std::size_t>(i)][k];
            ctc[j][k] = sum;
        }
    }
    for (int k = 0; k < n; ++k) {
        double sum = 0.0;
        for (int i = 0; i < m; ++i) sum += c[static_cast<std::size_t>(i)][k] * q[static_cast<std::size_t>(i)];
        ctq[k] = sum;
    }
    // Working in a copy leaves the caller's matrix as it was if the inversion fails.
    MAT6 inv = inverse;
    if (!MINVSE(ctc, inv, n)) return false;
    for (int j = 0; j < n; ++j) {
        double sum = 0.0;
        for (int k = 0; k < n; ++k) sum += inv[j][k] * ctq[k];
        solution[j] = sum;
    }
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) inverse[j][k] = inv[j][k];
    return true;
}

// Coefficients of the free metric terms in Q for one reflection. Cross terms carry a factor 2
// because the symmetric metric holds each twice. Column order is shared with CLGEOM, and for the
// fourth monoclinic column DCALC and NONLIN follow the same choice of angle, so these change
// together. False for NONE, with row untouched.
bool LINEAR_ROW(XTL_SYSTEM xtl, const MILLER& m, VEC6& row) {
    const double h = m.H, k = m.K, l = m.L;
    const double hh = h * h, kk = k * k, ll = l * l, hk = 2.0 * h * k, hl = 2.0 * h * l, kl = 2.0 * k * l;
    switch (xtl) {
    case XTL_SYSTEM::TRICLINIC: row = {hh, kk, ll, hk, hl, kl}; return true;
    case XTL_SYSTEM::MONOCLINIC1: row = {hh, kk, ll, hk, 0.0, 0.0}; return true;
    case XTL_SYSTEM::MONOCLINIC2: row = {hh, kk, ll, hl, 0.0, 0.0}; return true;
    case XTL_SYSTEM::MONOCLINIC3: row = {hh, kk, ll, kl, 0.0, 0.0}; return true;
    case XTL_SYSTEM::ORTHORHOMBIC: row = {hh, kk, ll, 0.0, 0.0, 0.0}; return true;
    case XTL_SYSTEM::TETRAGONAL: row = {hh + kk, ll, 0.0, 0.0, 0.0, 0.0}; return true;
    // With a reciprocal angle of 60 degrees the cross term 2hk cos 60 reduces to hk, so it joins
    // the first column.
    case XTL_SYSTEM::HEXAGONAL: row = {hh + kk + h * k, ll, 0.0, 0.0, 0.0, 0.0}; return true;
    case XTL_SYSTEM::RHOMBOHEDRAL: row = {hh + kk + ll, hk + hl + kl, 0.0, 0.0, 0.0, 0.0}; return true;
    case XTL_SYSTEM::CUBIC: row = {hh + kk + ll, 0.0, 0.0, 0.0, 0.0, 0.0}; return true;
    case XTL_SYSTEM::NONE: break;
    }
    return false;
}

// Counts reflections that give the fit different equations. In the cubic system (3,0,0) and
// (2,2,1) both give 9 and count once; a sign change of all three indices never adds a row. The
// result is 0 for a system without a linear form.
int DISTINCT_REFLECTIONS(XTL_SYSTEM xtl, const std::vector<MILLER>& hkl, int nref) {
    std::vector<VEC6> rows;
    for (int i = 0; i < nref && static_cast<std::size_t>(i) < hkl.size(); ++i) {
        VEC6 row{};
        if (!LINEAR_ROW(xtl, hkl[static_cast<std::size_t>(i)], row)) return 0;
        if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
    }
    return static_cast<int>(rows.size());
}

// Unweighted starting values for NONLIN. On return rcell holds three reciprocal edges followed by
// three cosines, not angles; NONLIN turns them into degrees. ctcinv refers to the metric terms at
// this stage.
bool ESTIMATE(XTL_SYSTEM xtl, const std::vector<MILLER>& hkl, const std::vector<double>& qo, int nref,
              int npar, VEC6& rcell, MAT6& ctcinv) {
    DESIGN c(static_cast<std::size_t>(nref));
    for (int i = 0; i < nref; ++i)
        if (!LINEAR_ROW(xtl, hkl[static_cast<std::size_t>(i)], c[static_cast<std::size_t>(i)])) return false;
    VEC6 p{};
    if (!MAKEDP(c, qo, nref, npar, p, ctcinv)) return false;
    // The fit fills only the first npar places of p, while the lines below read all six metric
    // terms.
    CLGEOM(xtl, p);
    rcell[0] = std::sqrt(p[0]);
    rcell[1] = std::sqrt(p[1]);
    rcell[2] = std::sqrt(p[2]);
    // Each cross term is a product of two edges and a cosine, so dividing by the edges leaves the
    // cosine. p runs hk, hl, kl, the reverse of the angle order.
    rcell[3] = p[5] / (rcell[1] * rcell[2]);
    rcell[4] = p[4] / (rcell[0] * rcell[2]);
    rcell[5] = p[3] / (rcell[0] * rcell[1]);
    return true;
}

// Evaluates the cell, with its angles in degrees, against the observed Q = 1/d^2. deltq comes back
// unweighted, observed minus calculated. sqw is the root of the weight, so a value of 2 makes a
// reflection count fourfold in sigsq.
void QCALC(const std::vector<MILLER>& hkl, const std::vector<double>& sqw, int nref, int npar,
           std::vector<double>& dc, const VEC6& rcell, const std::vector<double>& qo,
           std::vector<double>& deltq, double& sigsq, std::vector<double>& qc) {
    MAT3 g{};
    MKMETRIC(rcell, g);
    const std::size_t n = static_cast<std::size_t>(nref);
    qc.assign(n, 0.0);
    dc.assign(n, 0.0);
    deltq.assign(n, 0.0);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v[3] = {static_cast<double>(hkl[i].H), static_cast<double>(hkl[i].K),
                             static_cast<double>(hkl[i].L)};
        double q = 0.0;
        for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 3; ++s) q += v[r] * g[r][s] * v[s];
        qc[i] = q;
        dc[i] = std::sqrt(1.0 / q);
        deltq[i] = qo[i] - q;
        const double w = sqw[i] * deltq[i];
        sum += w * w;
    }
    sigsq = sum / static_cast<double>(nref - npar);   // NREF = NPAR gives +inf or NaN, by design
}

// Derivatives of Q with respect to the reciprocal edges and angles, one row per reflection. rcell
// must hold degrees, but the angle columns are per radian, which is why NONLIN converts those
// shifts.
void DCALC(XTL_SYSTEM xtl, const std::vector<MILLER>& hkl, int nref, const VEC6& rcell, DESIGN& d) {
    const double as = rcell[0], bs = rcell[1], cs = rcell[2];
    const double al = rcell[3] * REFINE_RAD, be = rcell[4] * REFINE_RAD, ga = rcell[5] * REFINE_RAD;
    const double ca = std::cos(al), cb = std::cos(be), cg = std::cos(ga);
    const double sa = std::sin(al), sb = std::sin(be), sg = std::sin(ga);
    d.assign(static_cast<std::size_t>(nref), VEC6{});
    for (std::size_t i = 0; i < static_cast<std::size_t>(nref); ++i) {
        const double h = hkl[i].H, k = hkl[i].K, l = hkl[i].L;
        const double da = 2.0 * as * h * h + 2.0 * bs * h * k * cg + 2.0 * cs * h * l * cb;
        const double db = 2.0 * bs * k * k + 2.0 * as * h * k * cg + 2.0 * cs * k * l * ca;
        const double dcs = 2.0 * cs * l * l + 2.0 * as * h * l * cb + 2.0 * bs * k * l * ca;
        const double dal = -2.0 * bs * cs * k * l * sa;
        const double dbe = -2.0 * as * cs * h * l * sb;
        const double dga = -2.0 * as * bs * h * k * sg;
        VEC6& row = d[i];
        switch (xtl) {
        case XTL_SYSTEM::TRICLINIC: row = {da, db, dcs, dal, dbe, dga}; break;
        case XTL_SYSTEM::MONOCLINIC1: row = {da, db, dcs, dga, 0.0, 0.0}; break;
        case XTL_SYSTEM::MONOCLINIC2: row = {da, db, dcs, dbe, 0.0, 0.0}; break;
        case XTL_SYSTEM::MONOCLINIC3: row = {da, db, dcs, dal, 0.0, 0.0}; break;
        // The edges are one parameter and the angles another, so by the chain rule their
        // derivatives add up.
        case XTL_SYSTEM::RHOMBOHEDRAL: row = {da + db + dcs, dal + dbe + dga, 0.0, 0.0, 0.0, 0.0}; break;
        default: row = {da, db, dcs, dal, dbe, dga}; break;
        }
    }
}

// Gauss-Newton from the values ESTIMATE left. False means a singular normal matrix; rcell then
// keeps the shifts of earlier cycles. iterations is -1 both for systems that do not iterate and
// when the cycles run out, though the result is true.
bool NONLIN(XTL_SYSTEM xtl, const std::vector<MILLER>& hkl, const std::vector<double>& sqw, int nref,
            int npar, VEC6& rcell, const std::vector<double>& qo, MAT6& ctcinv, int& iterations) {
    iterations = -1;
    // Expects cosines, so it may run only once per ESTIMATE: a second call on the same rcell would
    // take the arc cosine of degrees.
    for (int j = 3; j < 6; ++j) rcell[j] = std::acos(rcell[j]) / REFINE_RAD;
    if (!ITERATES(xtl)) return true;

    std::vector<double> dc, deltq, qc;
    double sigsq = 0.0;
    DESIGN d;
    MAT6 dinvold{};
    int counter = 0;
    while (counter <= CYCLE_LIMIT) {
        ++counter;
        QCALC(hkl, sqw, nref, npar, dc, rcell, qo, deltq, sigsq, qc);
        DCALC(xtl, hkl, nref, rcell, d);
        for (std::size_t i = 0; i < static_cast<std::size_t>(nref); ++i) {
            // Rows and residuals both get the root weight, so the products in MAKEDP form D'WD and
            // D'W dQ with W = sqw^2.
            for (int j = 0; j < npar; ++j) d[i][j] *= sqw[i];
            deltq[i] *= sqw[i];
        }
        VEC6 dp{};
        if (!MAKEDP(d, deltq, nref, npar, dp, ctcinv)) return false;
        switch (xtl) {   // angle shifts from radians into degrees
        case XTL_SYSTEM::TRICLINIC: for (int j = 3; j < 6; ++j) dp[j] /= REFINE_RAD; break;
        case XTL_SYSTEM::RHOMBOHEDRAL: dp[1] /= REFINE_RAD; break;
        default: dp[3] /= REFINE_RAD; break;
        }
        bool moved = false;
        for (int j = 0; j < npar; ++j)
            if (std::fabs(dp[j]) > SHIFT_THRESHOLD) moved = true;   // NaN is never large
        if (!moved) {
            // The cycle that finds nothing to move is not counted. Shifts in cycles 1 and 2 and
            // none in cycle 3 give 2; a perfect estimate gives 0.
            --counter;
            iterations = counter;
            // MAKEDP has just replaced ctcinv, so the inverse of the last cycle that moved is put
            // back. With a count of 0 no such cycle exists and dinvold is still zero, so the
            // current inverse stays.
            if (counter >= 1) {
                for (int r = 0; r < npar; ++r)
                    for (int c = 0; c < npar; ++c) ctcinv[r][c] = dinvold[r][c];
            }
            return true;
        }
        for (int r = 0; r < npar; ++r)
            for (int c = 0; c < npar; ++c) dinvold[r][c] = ctcinv[r][c];
        // Only free parameters move; fixed angles keep the value the estimate gave them. Adding
        // one shift to all three tied values keeps them exactly equal.
        switch (xtl) {
        case XTL_SYSTEM::TRICLINIC: for (int j = 0; j < 6; ++j) rcell[j] += dp[j]; break;
        case XTL_SYSTEM::MONOCLINIC1: for (int j = 0; j < 3; ++j) rcell[j] += dp[j]; rcell[5] += dp[3]; break;
        case XTL_SYSTEM::MONOCLINIC2: for (int j = 0; j < 3; ++j) rcell[j] += dp[j]; rcell[4] += dp[3]; break;
        case XTL_SYSTEM::MONOCLINIC3: for (int j = 0; j < 3; ++j) rcell[j] += dp[j]; rcell[3] += dp[3]; break;
        case XTL_SYSTEM::RHOMBOHEDRAL:
            for (int j = 0; j < 3; ++j) rcell[j] += dp[0];
            for (int j = 3; j < 6; ++j) rcell[j] += dp[1];
            break;
        default: break;
        }
    }
    return true;   // 101 cycles, each of which moved the parameters: no iteration count
}
