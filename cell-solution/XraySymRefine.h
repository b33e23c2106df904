// Crystal-system choice and direct cell solution. Portable core (no windows.h).
//
// A cell is six 32-bit reals a, b, c (angstrom), alpha, beta, gamma (degrees), the order
// of a pattern's CELL_PARAMS and of a phase's CELL_PARMS. Crystal-system names are the
// nine texts below; every test on a name is case-sensitive and ignores trailing blanks.
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

using CELL6 = std::array<float, 6>;

inline constexpr const char* SYM_CUBIC = "Cubic";
inline constexpr const char* SYM_RHOMBOHEDRAL = "Rhombohedral";
inline constexpr const char* SYM_TETRAGONAL = "Tetragonal";
inline constexpr const char* SYM_HEXAGONAL = "Hexagonal";
inline constexpr const char* SYM_ORTHORHOMBIC = "Orthorhombic";
inline constexpr const char* SYM_MONOCLINIC1 = "Monoclinic1";   // gamma free (between a and b)
inline constexpr const char* SYM_MONOCLINIC2 = "Monoclinic2";   // beta free (between a and c)
inline constexpr const char* SYM_MONOCLINIC3 = "Monoclinic3";   // alpha free (between b and c)
inline constexpr const char* SYM_TRICLINIC = "Triclinic";
inline constexpr std::size_t SYM_NAME_WIDTH = 15;                // width of the stored name fields

// The nine names in the order the refinement page lists them.
inline constexpr std::array<const char*, 9> SYM_NAMES = {
    SYM_CUBIC, SYM_RHOMBOHEDRAL, SYM_TETRAGONAL, SYM_HEXAGONAL, SYM_ORTHORHOMBIC,
    SYM_MONOCLINIC1, SYM_MONOCLINIC2, SYM_MONOCLINIC3, SYM_TRICLINIC};

// Free cell parameters of a system named exactly (trailing blanks ignored): 1, 2, 3, 4 or
// 6; 0 for any text that is none of the nine names.
int SYM_FREE_PARAMS(std::string_view sym_name);

// Chooses the crystal system of a cell by equality of its edges and angles (two values
// are equal when |x - y|, taken in 32 bits, is below 1e-6; NaN is never equal). Every
// cell, also zeros or NaN, gets one of the nine names; name receives it unpadded.
void AUTO_CHOOSE_SYM(std::string& name, const CELL6& cell);

// AUTO_CHOOSE_SYM for patterns first..last (counted from 1) of parallel name and cell
// lists. Nothing happens when last < first; patterns outside the lists are skipped.
void GET_SYMMETRY_NAMES(std::span<std::string> names, std::span<const CELL6> cells, int first,
                        int last);

// One peak as the cell solution sees it in one pattern (phase column): its hkl there, its
// observed d-spacing (angstrom), and whether it is excluded from that pattern.
struct REFLECTION_ROW {
    int H = 0, K = 0, L = 0;
    float D_SPACE = 0.0f;
    bool EXCLUDED = false;
};

// THE rule for an indexed peak, shared by the enough-to-refine test, the direct solution
// and the least-squares refinement: not excluded in that pattern and hkl not 0 0 0.
bool IS_INDEXED_PEAK(bool excluded, int h, int k, int l);
inline bool IS_INDEXED_PEAK(const REFLECTION_ROW& row) {
    return IS_INDEXED_PEAK(row.EXCLUDED, row.H, row.K, row.L);
}

// Whether the indexed peaks of rows determine the free parameters of the named system:
//   0  no refinement (unknown name, too few indexed peaks, or their hkl leave the
//      parameters undetermined: the normal matrix does not invert);
//   1  exactly as many indexed peaks as free parameters: solve directly;
//   2  more: refine by least squares.
// Leading blanks of the name are ignored. Rows that are not indexed are passed over.
int ENOUGH_TO_REFINE(std::string_view sym_name, std::span<const REFLECTION_ROW> rows);

// Solves the cell of the named system directly from its first p indexed peaks (p the
// system's free parameters) and writes all six values of cell. Does nothing and returns
// true for an unknown name or fewer than p indexed peaks. Returns false, leaving cell as
// it was, when the data give no cell: a value that is not finite, an edge that is not
// positive, an angle outside (0, 180) degrees, or a matrix that does not invert.
bool REFINE_EXACT_SOL(std::string_view sym_name, CELL6& cell, std::span<const REFLECTION_ROW> rows);
