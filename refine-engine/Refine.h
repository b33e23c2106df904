// The cell refinement engine: least-squares refinement of a unit cell of any crystal
// system from a text file of indexed reflections, with the 2-theta zero-shift search,
// error propagation to the direct cell and volume, and the listing. Portable core.
//
// Usage (the refinement tab):
//   REFINE_RESULT r;
//   REFINEMAIN(input_path, r);       // writes the listing, REFINE_OUT_PATH, REFINE_MACH_ERR
//   if (r.CELL_VALID) { store r.CELL / r.CELL_ERR in CELL_PARMS of the pattern column;
//                       store each finite r.TTH_DIFF[k] in TTH_ERR of the k-th indexed peak }
//   if (!r.OK) show r.MESSAGE
//
// All engine arithmetic is 64-bit; indices and arrays count from 0 here (reflection i
// of the file is element i - 1; cell parameter a is element 0).
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

constexpr int REFINE_MAX_REFL = 99;   // reflections a file may hold
constexpr int REFINE_MAX_PAR = 6;     // cell parameters
constexpr double REFINE_RAD = 0.017453292519943295;   // radians per degree

using VEC6 = std::array<double, 6>;
using MAT6 = std::array<std::array<double, 6>, 6>;   // [row][column]
using MAT3 = std::array<std::array<double, 3>, 3>;

// ---- crystal systems, constraints and the metric ---------------------------------------
enum class XTL_SYSTEM {
    NONE, TRICLINIC, MONOCLINIC1, MONOCLINIC2, MONOCLINIC3, ORTHORHOMBIC, TETRAGONAL, HEXAGONAL,
    RHOMBOHEDRAL, CUBIC
};
// The system of a 12-character upper-case keyword (trailing blanks ignored); NONE for any
// other text.
XTL_SYSTEM XTL_OF_KEYWORD(std::string_view xtlsys);
// The system as the refinement page writes it ("Hexagonal", not the keyword's
// "HEXAGONAL"), for the messages the user reads; "unknown" for NONE.
const char* SYSTEM_NAME(XTL_SYSTEM xtl);
// Number of free parameters of the keyword's system; npar is left as it was for an
// unknown keyword.
void XTL(std::string_view xtlsys, int& npar);
int NPAR_OF(XTL_SYSTEM xtl);          // 0 for NONE
// Expands the free parameters p1..pNPAR (first elements of p) into the six metric terms
// g11, g22, g33, g12, g13, g23. An unknown system leaves p unchanged.
void CLGEOM(XTL_SYSTEM xtl, VEC6& p);
// Metric of a cell (edges, then angles in degrees): a direct cell gives G, a reciprocal
// cell gives G*.
void MKMETRIC(const VEC6& cell, MAT3& g);
// Inverse and determinant of a 3 x 3 metric. False, and ginv untouched, when
// |det| < 1e-20 (a determinant that is not a number passes and gives NaN elements).
bool INV3D(const MAT3& g, MAT3& ginv, double& det);

// ---- the input file ---------------------------------------------------------------------
struct MILLER { int H = 0, K = 0, L = 0; };

struct REFINE_INPUT {                      // what the reader fills
    std::string REFINE_TITLE;              // the title line, 80 columns
    std::string XTLSYS;                    // keyword, upper case, 12 columns
    XTL_SYSTEM XTL = XTL_SYSTEM::NONE;
    int REFL_KIND = 1;                     // 1: d-spacings, 2: 2-theta
    int NWAVE = 0;
    std::array<double, 3> WAVES{};
    int START_CELL = 0;                    // 1: RCELL holds the start cell (cosine form)
    VEC6 RCELL{};
    bool D_SPACING_INPUT = true;
    int MAX_DECIMALS = 0;
    int NREF = 0;
    std::vector<MILLER> HKL;               // per reflection
    std::vector<double> DO, QO, SQW, TTHETA, WAVE;
    std::vector<int> WAVEID;
};

// Reads the refinement input text. On success fills in and appends the head of the listing
// to listing. False on rejection; message then says why where the reader has a text for
// it (for example "Too many reflections, must not exceed   99"), and listing holds what
// was written before the rejection.
bool DATAIN(std::string_view text, REFINE_INPUT& in, std::vector<std::string>& listing,
            std::string& message);

// ---- least squares -----------------------------------------------------------------------
// Rows of a design matrix (99 at most, n <= 6 columns used).
using DESIGN = std::vector<VEC6>;

// Crout LU decomposition with scaled partial pivoting of the leading n x n block of a.
// singular comes back true for a row of zeros, a column without a usable pivot, or a
// pivot so small against its row (below 1e-12 of the row's largest element) that the
// matrix is numerically singular; a is then not a usable factorisation.
void LUDCMP(MAT6& a, std::array<int, 6>& indx, int n, double& parity, bool& singular);
void LUBKSB(const MAT6& a, const std::array<int, 6>& indx, int n, VEC6& b);
// Inverse of the leading n x n block of a (a is consumed). False when singular; y is then
// the identity and must not be used as an inverse.
bool MINVSE(MAT6& a, MAT6& y, int n);
// Least-squares solution of c x = q over the first m rows and n columns: the solution and
// the inverse normal matrix (C'C)^-1. False when the normal matrix is singular.
bool MAKEDP(const DESIGN& c, const std::vector<double>& q, int m, int n, VEC6& solution, MAT6& inverse);

struct REFINE_ARRAYS {                     // the arrays of one refinement
    std::vector<double> DO, QO, SQW, TTHETA;   // per reflection
    VEC6 RCELL{};                          // cosine form before NONLIN, degree form after
    MAT6 CTCINV{};
    std::vector<double> QC, DC, DELTQ;
    double SIGSQ = 0.0;
    VEC6 CELL{};                           // direct cell from CALCVAL
    int ITERATIONS = -1;                   // cycles that moved the parameters; -1: none listed
    // results of STATS, rounded to 32 bits as the program stores them
    std::array<float, 6> CELL_VALUE{}, CELL_ERROR{};
    float VOLUME = 0.0f, VOLUME_ERROR = 0.0f;
    std::vector<float> TTH_DIFF;           // calc - obs 2-theta per reflection; NaN: none
};

// The row of a reflection in the linear estimate: the terms of the system's free
// parameters in Q = 1/d^2. False for an unknown system.
bool LINEAR_ROW(XTL_SYSTEM xtl, const MILLER& m, VEC6& row);
// How many of the first nref reflections differ in what they tell about the cell: two
// with the same row (hkl and -h-k-l; 100 and 010 of a tetragonal or hexagonal cell; one
// line indexed twice) count once. 0 for an unknown system.
int DISTINCT_REFLECTIONS(XTL_SYSTEM xtl, const std::vector<MILLER>& hkl, int nref);
bool ESTIMATE(XTL_SYSTEM xtl, const std::vector<MILLER>& hkl, const std::vector<double>& qo, int nref,
              int npar, VEC6& rcell, MAT6& ctcinv);
// Turns RCELL's cosines into degrees, then refines the systems with a free angle.
// iterations: the count of cycles that moved the parameters on convergence, -1 when the
// system does not iterate or the cycle limit was reached. False when a normal matrix
// is singular.
bool NONLIN(XTL_SYSTEM xtl, const std::vector<MILLER>& hkl, const std::vector<double>& sqw, int nref,
            int npar, VEC6& rcell, const std::vector<double>& qo, MAT6& ctcinv, int& iterations);
void QCALC(const std::vector<MILLER>& hkl, const std::vector<double>& sqw, int nref, int npar,
           std::vector<double>& dc, const VEC6& rcell, const std::vector<double>& qo,
           std::vector<double>& deltq, double& sigsq, std::vector<double>& qc);
void DCALC(XTL_SYSTEM xtl, const std::vector<MILLER>& hkl, int nref, const VEC6& rcell, DESIGN& d);

// ---- error propagation --------------------------------------------------------------------
void RECAST(XTL_SYSTEM xtl, int npar, const MAT6& dtdinv, MAT6& ss);
void ERRPROP(XTL_SYSTEM xtl, const MAT6& ss, double sigsq, const VEC6& cell, const VEC6& rcell,
             VEC6& error, MAT6& s);
void CELLERR(int n, double sigsq, const MAT6& j, const MAT6& ss, MAT6& s, VEC6& error);
double VOLERR(const MAT6& s, const VEC6& cell, double volume);

// ---- table, statistics and the run ----------------------------------------------------------
// Fixed-point listing field: NaN right-aligned, a leading 0 dropped when only that makes
// the value fit, asterisks when it does not fit.
std::string LISTING_FIXED(double value, int width, int decimals);
std::string LISTING_INT(long long value, int width);

// Observed-calculated table (written only while listing_on), 2-theta differences and the
// direct cell. False when the refined reciprocal metric cannot be inverted.
bool CALCVAL(const REFINE_INPUT& in, REFINE_ARRAYS& r, int npar, double mach_err, bool listing_on,
             std::vector<std::string>& listing);
// rmse, cell errors, volume and their lines (written only while listing_on).
void STATS(const REFINE_INPUT& in, REFINE_ARRAYS& r, int npar, bool listing_on,
           std::vector<std::string>& listing);

struct REFINE_RESULT {
    bool OK = false;                       // the run finished with its zero-shift correction
    std::string MESSAGE;                   // why not, for the caller to show
    bool CELL_VALID = false;               // CELL and CELL_ERR hold a refined cell
    std::array<float, 6> CELL{}, CELL_ERR{};    // a, b, c (angstrom), alpha, beta, gamma (degrees)
    float VOLUME = 0.0f, VOLUME_ERR = 0.0f;
    double MACH_ERR = 0.0;                 // zero shift added to every observed 2-theta
    int ITERATIONS = -1;                   // cycles of the listed refinement; -1 for the linear systems
                                           // and for a free-angle refinement that did not converge
    std::vector<float> TTH_DIFF;           // per reflection line, calc - obs; NaN: leave as it was
    bool LISTING_WRITTEN = false;          // the listing (REFINE_OUT_PATH) holds this run
};

// The whole run on the text of an input file: result and the listing's lines.
bool REFINE_TEXT(std::string_view text, REFINE_RESULT& result, std::vector<std::string>& listing);
// Listing path of an input path: same folder, the base name followed by "Refine.out".
std::string REFINE_LISTING_PATH(std::string_view input_path);
// Reads the input file, refines, writes the listing beside it (always: a failed run leaves
// a listing of this run, never an earlier one) and sets REFINE_OUT_PATH and, when the run
// got past the reader, REFINE_MACH_ERR. A listing that cannot be written costs no result:
// the cell stays, LISTING_WRITTEN tells. Returns result.OK.
bool REFINEMAIN(std::string_view input_path, REFINE_RESULT& result);
