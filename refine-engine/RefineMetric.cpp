// Crystal systems, their constraints on the reciprocal metric, and the 3 x 3 metric.
#include <cmath>

#include "cell-solution/XraySymRefine.h"
#include "refine-engine/Refine.h"
#include "shell/TextFiles.h"

namespace {
// Each system's keyword in the input file and its name on the refinement page.
const struct {
    const char* keyword;
    const char* name;
    XTL_SYSTEM xtl;
} SYSTEMS[] = {
    {"TRICLINIC", SYM_TRICLINIC, XTL_SYSTEM::TRICLINIC},          {"MONOCLINIC1", SYM_MONOCLINIC1, XTL_SYSTEM::MONOCLINIC1},
    {"MONOCLINIC2", SYM_MONOCLINIC2, XTL_SYSTEM::MONOCLINIC2},    {"MONOCLINIC3", SYM_MONOCLINIC3, XTL_SYSTEM::MONOCLINIC3},
    {"ORTHORHOMBIC", SYM_ORTHORHOMBIC, XTL_SYSTEM::ORTHORHOMBIC}, {"TETRAGONAL", SYM_TETRAGONAL, XTL_SYSTEM::TETRAGONAL},
    {"HEXAGONAL", SYM_HEXAGONAL, XTL_SYSTEM::HEXAGONAL},          {"RHOMBOHEDRAL", SYM_RHOMBOHEDRAL, XTL_SYSTEM::RHOMBOHEDRAL},
    {"CUBIC", SYM_CUBIC, XTL_SYSTEM::CUBIC},
};
}  // namespace

// Trailing blanks are trimmed and the rest must match a keyword exactly, capitals included: "CUBIC
// " is found, "Cubic" and "CUBICAL" give NONE.
XTL_SYSTEM XTL_OF_KEYWORD(std::string_view xtlsys) {
    const std::string k = TRIM_RIGHT(xtlsys);
    for (const auto& t : SYSTEMS)
        if (k == t.keyword) return t.xtl;
    return XTL_SYSTEM::NONE;
}

const char* SYSTEM_NAME(XTL_SYSTEM xtl) {
    for (const auto& t : SYSTEMS)
        if (t.xtl == xtl) return t.name;
    return "unknown";
}

// The count covers the cell alone, not the zero shift, and must equal the number of leading
// elements of p that CLGEOM uses for the same system.
int NPAR_OF(XTL_SYSTEM xtl) {
    switch (xtl) {
    case XTL_SYSTEM::TRICLINIC: return 6;
    case XTL_SYSTEM::MONOCLINIC1:
    case XTL_SYSTEM::MONOCLINIC2:
    case XTL_SYSTEM::MONOCLINIC3: return 4;
    case XTL_SYSTEM::ORTHORHOMBIC: return 3;
    case XTL_SYSTEM::TETRAGONAL:
    case XTL_SYSTEM::HEXAGONAL:
    case XTL_SYSTEM::RHOMBOHEDRAL: return 2;
    case XTL_SYSTEM::CUBIC: return 1;
    case XTL_SYSTEM::NONE: break;
    }
    return 0;
}

void XTL(std::string_view xtlsys, int& npar) {
    const int n = NPAR_OF(XTL_OF_KEYWORD(xtlsys));
    // A count of 0 means an unknown keyword; npar then keeps the caller's value.
    if (n > 0) npar = n;
}

// Expands the leading free parameters in place to the elements 11, 22, 33, 12, 13, 23 of the
// reciprocal metric. Call it once per parameter set: a second call takes expanded elements for
// parameters, so tetragonal {0.04, 0.01} becomes {0.04, 0.04, 0.01} and then {0.04, 0.04, 0.04}.
void CLGEOM(XTL_SYSTEM xtl, VEC6& p) {
    // every free parameter is read before its element is overwritten
    const double p1 = p[0], p2 = p[1], p3 = p[2], p4 = p[3];
    switch (xtl) {
    case XTL_SYSTEM::TRICLINIC: return;
    case XTL_SYSTEM::MONOCLINIC1: p = {p1, p2, p3, p4, 0.0, 0.0}; return;
    case XTL_SYSTEM::MONOCLINIC2: p = {p1, p2, p3, 0.0, p4, 0.0}; return;
    case XTL_SYSTEM::MONOCLINIC3: p = {p1, p2, p3, 0.0, 0.0, p4}; return;
    case XTL_SYSTEM::ORTHORHOMBIC: p = {p1, p2, p3, 0.0, 0.0, 0.0}; return;
    case XTL_SYSTEM::TETRAGONAL: p = {p1, p1, p2, 0.0, 0.0, 0.0}; return;
    // gamma* is 60 degrees, so element 12 is a* times a* times cos 60: p1 = 0.04 gives 0.02.
    case XTL_SYSTEM::HEXAGONAL: p = {p1, p1, p2, 0.5 * p1, 0.0, 0.0}; return;
    case XTL_SYSTEM::RHOMBOHEDRAL: p = {p1, p1, p1, p2, p2, p2}; return;
    case XTL_SYSTEM::CUBIC: p = {p1, p1, p1, 0.0, 0.0, 0.0}; return;
    case XTL_SYSTEM::NONE: return;
    }
}

// Angles are in degrees, and the cell order alpha, beta, gamma runs against the off-diagonal
// order: gamma (cell[5]) belongs to element 12, alpha (cell[3]) to element 23.
void MKMETRIC(const VEC6& cell, MAT3& g) {
    const double a = cell[0], b = cell[1], c = cell[2];
    g[0][0] = a * a;
    g[1][1] = b * b;
    g[2][2] = c * c;
    g[0][1] = g[1][0] = a * b * std::cos(cell[5] * REFINE_RAD);
    g[0][2] = g[2][0] = a * c * std::cos(cell[4] * REFINE_RAD);
    g[1][2] = g[2][1] = b * c * std::cos(cell[3] * REFINE_RAD);
}

bool INV3D(const MAT3& g, MAT3& ginv, double& det) {
    det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
          g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    // det is set even on this path, while ginv keeps its old contents.
    if (std::fabs(det) < 1.0e-20) return false;
    // The inverse is the transposed cofactor matrix over det. g is read until the last of these
    // lines, so ginv must be a different matrix.
    ginv[0][0] = (g[1][1] * g[2][2] - g[1][2] * g[2][1]) / det;
    ginv[0][1] = (g[0][2] * g[2][1] - g[0][1] * g[2][2]) / det;
    ginv[0][2] = (g[0][1] * g[1][2] - g[0][2] * g[1][1]) / det;
    ginv[1][0] = (g[1][2] * g[2][0] - g[1][0] * g[2][2]) / det;
    ginv[1][1] = (g[0][0] * g[2][2] - g[0][2] * g[2][0]) / det;
    ginv[1][2] = (g[0][2] * g[1][0] - g[0][0] * g[1][2]) / det;
    ginv[2][0] = (g[1][0] * g[2][1] - g[1][1] * g[2][0]) / det;
    ginv[2][1] = (g[0][1] * g[2][0] - g[0][0] * g[2][1]) / det;
    ginv[2][2] = (g[0][0] * g[1][1] - g[0][1] * g[1][0]) / det;
    return true;
}
