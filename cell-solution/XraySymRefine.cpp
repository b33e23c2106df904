// Crystal-system choice, the enough-to-refine test and the direct cell solution.
//
// A reflection h k l of a cell with reciprocal metric g11, g22, g33, g12, g13, g23 has
//   1/d^2 = g11 h^2 + g22 k^2 + g33 l^2 + 2 g12 hk + 2 g13 hl + 2 g23 kl.
// Each crystal system ties the six elements to p free coefficients, so p indexed
// reflections give a square p x p system (solved by explicit inversion), and more give
// the least-squares refinement. All arithmetic is 32-bit on purpose: the results are
// compared with cells users have seen before, to the last digit.
#include "cell-solution/XraySymRefine.h"

#include "shell/MatrixFncts.h"
#include "shell/TextFiles.h"

#include <cmath>
#include <vector>

namespace {

constexpr float RAD_TO_DEG = 57.2957763671875f;   // 180 / (32-bit pi), as the old cells were made

bool CELL_EQUAL(float x, float y) { return std::fabs(x - y) < 1.0e-6f; }   // NaN: never equal
bool IS_NINETY(float angle) { return CELL_EQUAL(angle, 90.0f); }

// Squares and products of indices; long long so that absurd indices cannot overflow
// (identical to 32-bit integer arithmetic for every index a pattern holds).
float ISQ(int x) { return static_cast<float>(static_cast<long long>(x) * x); }
float IPROD(int x, int y) { return static_cast<float>(static_cast<long long>(x) * y); }

std::string_view WITHOUT_LEADING_BLANKS(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

bool NAME_IS(std::string_view name, const char* wanted) { return TRIM_RIGHT(name) == wanted; }

std::vector<REFLECTION_ROW> INDEXED_ROWS(std::span<const REFLECTION_ROW> rows) {
    std::vector<REFLECTION_ROW> out;
    out.reserve(rows.size());
    for (const REFLECTION_ROW& r : rows)
        if (IS_INDEXED_PEAK(r)) out.push_back(r);
    return out;
}

// The crystal systems that have a design row. MONO_OTHER is a "Monoclinic..." name of none
// of the three settings: its row stays singular.
enum class ROW_KIND { TETRAGONAL, HEXAGONAL, RHOMBOHEDRAL, ORTHORHOMBIC, MONO1, MONO2, MONO3, MONO_OTHER,
                      TRICLINIC };

int ROW_PARAMS(ROW_KIND kind) {
    switch (kind) {
    case ROW_KIND::TETRAGONAL: case ROW_KIND::HEXAGONAL: case ROW_KIND::RHOMBOHEDRAL: return 2;
    case ROW_KIND::ORTHORHOMBIC: return 3;
    case ROW_KIND::TRICLINIC: return 6;
    default: return 4;
    }
}

// The triclinic row's cross terms: the enough-to-refine test takes 2kl 2hl 2hk, the direct
// solution 2hk 2hl 2kl (the order of its solved coefficients g12 g13 g23).
enum class CROSS_ORDER { KL_HL_HK, HK_HL_KL };

// Design row of one reflection: ROW_PARAMS(kind) columns.
void FILL_DESIGN_ROW(ROW_KIND kind, const REFLECTION_ROW& r, float* row, CROSS_ORDER order) {
    const int h = r.H, k = r.K, l = r.L;
    switch (kind) {
    case ROW_KIND::TETRAGONAL:
        row[0] = static_cast<float>(static_cast<long long>(h) * h + static_cast<long long>(k) * k);
        row[1] = ISQ(l);
        break;
    case ROW_KIND::HEXAGONAL:
        row[0] = static_cast<float>(static_cast<long long>(h) * h + static_cast<long long>(k) * k +
                                    static_cast<long long>(h) * k);
        row[1] = ISQ(l);
        break;
    case ROW_KIND::RHOMBOHEDRAL:
        row[0] = static_cast<float>(static_cast<long long>(h) * h + static_cast<long long>(k) * k +
                                    static_cast<long long>(l) * l);
        row[1] = 2.0f * static_cast<float>(static_cast<long long>(h) * k + static_cast<long long>(h) * l +
                                           static_cast<long long>(k) * l);
        break;
    case ROW_KIND::ORTHORHOMBIC:
        row[0] = ISQ(h); row[1] = ISQ(k); row[2] = ISQ(l);
        break;
    case ROW_KIND::MONO1: case ROW_KIND::MONO2: case ROW_KIND::MONO3: case ROW_KIND::MONO_OTHER:
        row[0] = ISQ(h); row[1] = ISQ(k); row[2] = ISQ(l);
        row[3] = kind == ROW_KIND::MONO1   ? 2.0f * IPROD(h, k)
                 : kind == ROW_KIND::MONO2 ? 2.0f * IPROD(h, l)
                 : kind == ROW_KIND::MONO3 ? 2.0f * IPROD(k, l)
                                           : 0.0f;
        break;
    case ROW_KIND::TRICLINIC: {
        const float hk = 2.0f * IPROD(h, k), hl = 2.0f * IPROD(h, l), kl = 2.0f * IPROD(k, l);
        row[0] = ISQ(h); row[1] = ISQ(k); row[2] = ISQ(l);
        row[3] = order == CROSS_ORDER::KL_HL_HK ? kl : hk;
        row[4] = hl;
        row[5] = order == CROSS_ORDER::KL_HL_HK ? hk : kl;
        break;
    }
    }
}

// A solved cell is kept only when it is a cell at all.
bool IS_VALID_CELL(const CELL6& c) {
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(c[static_cast<std::size_t>(i)])) return false;
    for (int i = 0; i < 3; ++i)
        if (!(c[static_cast<std::size_t>(i)] > 0.0f)) return false;
    for (int i = 3; i < 6; ++i) {
        const float ang = c[static_cast<std::size_t>(i)];
        if (!(ang > 0.0f && ang < 180.0f)) return false;
    }
    return true;
}

// Monoclinic finish: x, y the diagonal coefficients of the edges enclosing the free angle,
// z the third one, t the cross coefficient. Gives the two enclosing edges, the third edge
// and the free angle.
void MONOCLINIC_CELL(float x, float y, float z, float t, float& e1, float& e2, float& e3, float& ang) {
    const float q = x * y - t * t;
    e1 = std::sqrt(y / q);
    e2 = std::sqrt(x / q);
    e3 = std::sqrt(1.0f / z);
    const float s = std::sqrt(x * y);
    ang = 180.0f - RAD_TO_DEG * std::acos(t / s);
}

// Solves the p coefficients from the first p rows; false when the matrix does not invert.
bool SOLVE_COEFFICIENTS(ROW_KIND kind, const std::vector<REFLECTION_ROW>& rows, std::vector<float>& sol) {
    const int p = ROW_PARAMS(kind);
    const std::size_t pp = static_cast<std::size_t>(p) * static_cast<std::size_t>(p);
    std::vector<float> hmat(pp), hmati(pp), dmat(static_cast<std::size_t>(p)), row(6);
    for (int i = 1; i <= p; ++i) {
        const REFLECTION_ROW& r = rows[static_cast<std::size_t>(i - 1)];
        FILL_DESIGN_ROW(kind, r, row.data(), CROSS_ORDER::HK_HL_KL);
        for (int j = 1; j <= p; ++j) hmat[MATRIX_AT(i, j, p)] = row[static_cast<std::size_t>(j - 1)];
        dmat[static_cast<std::size_t>(i - 1)] = 1.0f / (r.D_SPACE * r.D_SPACE);
    }
    const bool inverted = INVERT_GAUSSJ(hmat.data(), hmati.data(), p);
    sol.assign(static_cast<std::size_t>(p), 0.0f);
    for (int i = 1; i <= p; ++i) {
        float s = 0.0f;
        for (int j = 1; j <= p; ++j) s += hmati[MATRIX_AT(i, j, p)] * dmat[static_cast<std::size_t>(j - 1)];
        sol[static_cast<std::size_t>(i - 1)] = s;
    }
    return inverted;
}

}   // namespace

int SYM_FREE_PARAMS(std::string_view sym_name) {
    static constexpr int params[] = {1, 2, 2, 2, 3, 4, 4, 4, 6};
    for (std::size_t i = 0; i < SYM_NAMES.size(); ++i)
        if (NAME_IS(sym_name, SYM_NAMES[i])) return params[i];
    return 0;
}

void AUTO_CHOOSE_SYM(std::string& name, const CELL6& cell) {
    const float a = cell[0], b = cell[1], c = cell[2];
    const float alpha = cell[3], beta = cell[4], gamma = cell[5];
    if (CELL_EQUAL(a, b)) {
        if (CELL_EQUAL(a, c))
            name = IS_NINETY(alpha) ? SYM_CUBIC : SYM_RHOMBOHEDRAL;
        else
            name = IS_NINETY(gamma) ? SYM_TETRAGONAL : SYM_HEXAGONAL;
    } else if (IS_NINETY(alpha)) {
        if (IS_NINETY(beta))
            name = IS_NINETY(gamma) ? SYM_ORTHORHOMBIC : SYM_MONOCLINIC1;
        else
            name = SYM_MONOCLINIC2;
    } else {
        name = IS_NINETY(beta) ? SYM_MONOCLINIC3 : SYM_TRICLINIC;
    }
}

void GET_SYMMETRY_NAMES(std::span<std::string> names, std::span<const CELL6> cells, int first, int last) {
    for (int f = first; f <= last; ++f) {
        if (f < 1) continue;
        const auto k = static_cast<std::size_t>(f - 1);
        if (k >= names.size() || k >= cells.size()) break;
        AUTO_CHOOSE_SYM(names[k], cells[k]);
    }
}

bool IS_INDEXED_PEAK(bool excluded, int h, int k, int l) {
    return !excluded && (h != 0 || k != 0 || l != 0);
}

int ENOUGH_TO_REFINE(std::string_view sym_name, std::span<const REFLECTION_ROW> rows) {
    const std::string_view str = WITHOUT_LEADING_BLANKS(sym_name);
    const std::vector<REFLECTION_ROW> indexed = INDEXED_ROWS(rows);
    const int n = static_cast<int>(indexed.size());
    if (n <= 0) return 0;

    ROW_KIND kind;
    if (NAME_IS(str, SYM_CUBIC)) {
        return n == 1 ? 1 : 2;   // every indexed row has a nonzero index
    } else if (NAME_IS(str, SYM_TETRAGONAL)) {
        kind = ROW_KIND::TETRAGONAL;
    } else if (NAME_IS(str, SYM_HEXAGONAL)) {
        kind = ROW_KIND::HEXAGONAL;
    } else if (NAME_IS(str, SYM_RHOMBOHEDRAL)) {
        kind = ROW_KIND::RHOMBOHEDRAL;
    } else if (NAME_IS(str, SYM_ORTHORHOMBIC)) {
        kind = ROW_KIND::ORTHORHOMBIC;
    } else if (str.substr(0, 10) == "Monoclinic") {
        kind = NAME_IS(str, SYM_MONOCLINIC1)   ? ROW_KIND::MONO1
               : NAME_IS(str, SYM_MONOCLINIC2) ? ROW_KIND::MONO2
               : NAME_IS(str, SYM_MONOCLINIC3) ? ROW_KIND::MONO3
                                               : ROW_KIND::MONO_OTHER;
    } else if (NAME_IS(str, SYM_TRICLINIC)) {
        kind = ROW_KIND::TRICLINIC;
    } else {
        return 0;
    }
    const int p = ROW_PARAMS(kind);
    if (n < p) return 0;

    // Design matrix, column-major n x p; then the normal matrix D'D summed in row order.
    const auto un = static_cast<std::size_t>(n);
    const auto up = static_cast<std::size_t>(p);
    std::vector<float> design(un * up, 0.0f);
    float row[6] = {};
    for (std::size_t i = 0; i < un; ++i) {
        FILL_DESIGN_ROW(kind, indexed[i], row, CROSS_ORDER::KL_HL_HK);
        for (std::size_t j = 0; j < up; ++j) design[j * un + i] = row[j];
    }
    std::vector<float> normal(up * up), inverse(up * up);
    for (int j = 1; j <= p; ++j)
        for (int k = 1; k <= p; ++k) {
            float s = 0.0f;
            for (std::size_t i = 0; i < un; ++i)
                s += design[static_cast<std::size_t>(j - 1) * un + i] * design[static_cast<std::size_t>(k - 1) * un + i];
            normal[MATRIX_AT(j, k, p)] = s;
        }
    if (!INVERT_GAUSSJ(normal.data(), inverse.data(), p)) return 0;
    return n == p ? 1 : 2;
}

bool REFINE_EXACT_SOL(std::string_view sym_name, CELL6& cell, std::span<const REFLECTION_ROW> rows) {
    const std::vector<REFLECTION_ROW> indexed = INDEXED_ROWS(rows);
    const int n = static_cast<int>(indexed.size());
    CELL6 out = cell;

    if (NAME_IS(sym_name, SYM_CUBIC)) {
        if (n < 1) return true;
        const REFLECTION_ROW& r = indexed[0];
        const float a = r.D_SPACE * std::sqrt(ISQ(r.H) + ISQ(r.K) + ISQ(r.L));
        out = {a, a, a, 90.0f, 90.0f, 90.0f};
    } else {
        ROW_KIND kind;
        if (NAME_IS(sym_name, SYM_RHOMBOHEDRAL)) kind = ROW_KIND::RHOMBOHEDRAL;
        else if (NAME_IS(sym_name, SYM_TETRAGONAL)) kind = ROW_KIND::TETRAGONAL;
        else if (NAME_IS(sym_name, SYM_HEXAGONAL)) kind = ROW_KIND::HEXAGONAL;
        else if (NAME_IS(sym_name, SYM_ORTHORHOMBIC)) kind = ROW_KIND::ORTHORHOMBIC;
        else if (NAME_IS(sym_name, SYM_MONOCLINIC1)) kind = ROW_KIND::MONO1;
        else if (NAME_IS(sym_name, SYM_MONOCLINIC2)) kind = ROW_KIND::MONO2;
        else if (NAME_IS(sym_name, SYM_MONOCLINIC3)) kind = ROW_KIND::MONO3;
        else if (NAME_IS(sym_name, SYM_TRICLINIC)) kind = ROW_KIND::TRICLINIC;
        else return true;   // not one of the nine names: nothing to solve
        if (n < ROW_PARAMS(kind)) return true;

        std::vector<float> sol;
        if (!SOLVE_COEFFICIENTS(kind, indexed, sol)) return false;

        float gstar[9], gdir[9];
        switch (kind) {
        case ROW_KIND::RHOMBOHEDRAL: {
            for (float& g : gstar) g = sol[1];
            for (int i = 1; i <= 3; ++i) gstar[MATRIX_AT(i, i, 3)] = sol[0];
            if (!INVERT_GAUSSJ(gstar, gdir, 3)) return false;
            const float a = std::sqrt(gdir[MATRIX_AT(1, 1, 3)]);
            const float alpha = std::acos(gdir[MATRIX_AT(1, 2, 3)] / (a * a)) * RAD_TO_DEG;
            out = {a, a, a, alpha, alpha, alpha};
            break;
        }
        case ROW_KIND::TETRAGONAL: {
            const float a = std::sqrt(1.0f / sol[0]);
            out = {a, a, std::sqrt(1.0f / sol[1]), 90.0f, 90.0f, 90.0f};
            break;
        }
        case ROW_KIND::HEXAGONAL: {
            const float a = std::sqrt(4.0f / (3.0f * sol[0]));
            out = {a, a, std::sqrt(1.0f / sol[1]), 90.0f, 90.0f, 120.0f};
            break;
        }
        case ROW_KIND::ORTHORHOMBIC:
            out = {std::sqrt(1.0f / sol[0]), std::sqrt(1.0f / sol[1]), std::sqrt(1.0f / sol[2]),
                   90.0f, 90.0f, 90.0f};
            break;
        case ROW_KIND::MONO1:   // gamma between a and b
            MONOCLINIC_CELL(sol[0], sol[1], sol[2], sol[3], out[0], out[1], out[2], out[5]);
            out[3] = out[4] = 90.0f;
            break;
        case ROW_KIND::MONO2:   // beta between a and c
            MONOCLINIC_CELL(sol[0], sol[2], sol[1], sol[3], out[0], out[2], out[1], out[4]);
            out[3] = out[5] = 90.0f;
            break;
        case ROW_KIND::MONO3:   // alpha between b and c
            MONOCLINIC_CELL(sol[1], sol[2], sol[0], sol[3], out[1], out[2], out[0], out[3]);
            out[4] = out[5] = 90.0f;
            break;
        case ROW_KIND::TRICLINIC: {
            gstar[MATRIX_AT(1, 1, 3)] = sol[0];
            gstar[MATRIX_AT(2, 2, 3)] = sol[1];
            gstar[MATRIX_AT(3, 3, 3)] = sol[2];
            gstar[MATRIX_AT(1, 2, 3)] = gstar[MATRIX_AT(2, 1, 3)] = sol[3];
            gstar[MATRIX_AT(1, 3, 3)] = gstar[MATRIX_AT(3, 1, 3)] = sol[4];
            gstar[MATRIX_AT(2, 3, 3)] = gstar[MATRIX_AT(3, 2, 3)] = sol[5];
            if (!INVERT_GAUSSJ(gstar, gdir, 3)) return false;
            const float a = std::sqrt(gdir[MATRIX_AT(1, 1, 3)]);
            const float b = std::sqrt(gdir[MATRIX_AT(2, 2, 3)]);
            const float c = std::sqrt(gdir[MATRIX_AT(3, 3, 3)]);
            out = {a, b, c,
                   RAD_TO_DEG * std::acos(gdir[MATRIX_AT(2, 3, 3)] / (b * c)),
                   RAD_TO_DEG * std::acos(gdir[MATRIX_AT(1, 3, 3)] / (a * c)),
                   RAD_TO_DEG * std::acos(gdir[MATRIX_AT(1, 2, 3)] / (a * b))};
            break;
        }
        case ROW_KIND::MONO_OTHER: return true;   // never chosen above
        }
    }
    // Inconsistent d-spacings give NaN, infinite or impossible values: keep the old cell.
    if (!IS_VALID_CELL(out)) return false;
    cell = out;
    return true;
}
