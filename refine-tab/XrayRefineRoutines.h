// Crystallographic helpers of the refinement tab (portable half): d-spacings and
// expected positions of reflections from a cell, d-spacing of a measured position,
// value(error) texts, and the writer of the refinement engine's input file.
//
// The diffraction file store calls CALUATE_D_AND_TT per pattern f with its HKL list,
// DSPACE and TTHETA columns, the cell, the column's zero shift and the settings taken from
// WAVELENGTH1/2, DOUBLET_MODE and DTYPE/WAVE_INFO of the primary spectrum.
#pragma once
#include <array>
#include <string>
#include <vector>

// ---- d-spacing of a measured position -------------------------------------------------
// Angle data: d = wavelength / (2 sin(2theta/2)), 2theta in degrees. False, and d left as
// it was, when the wavelength is not positive (NaN included).
bool D_FROM_TWO_THETA(float two_theta, float wavelength, float& d);
// Energy-dispersive data: d = 12.39842 / (2 sin(theta) E), E in keV, theta half the
// detector angle (degrees). False, and d left as it was, when the detector angle is not
// positive. In both rules the denominator is never taken below 1e-6.
bool D_FROM_ENERGY(float energy_kev, float detector_two_theta, float& d);
// The rule that fits the data type (DTYPE_XRAY_ENERGY: energy, anything else: angle);
// wave_info is the wavelength for angle data and the detector 2-theta for energy data.
bool D_SPACING_OF_POSITION(float x, int dtype, float wave_info, float& d);

// ---- d-spacings and expected positions of reflections from a cell -------------------
struct D_AND_TT_SETTINGS {
    float wavelength1 = 1.540562f;   // K-alpha-1, angstrom
    float wavelength2 = 1.544390f;   // K-alpha-2, angstrom
    int doublet_mode = 2;            // 1 singlet (slot 2 copies slot 1), 2 doublet, other: slot 2 untouched
    int dtype = 2;                   // DTYPE of the primary spectrum; 3 selects the energy formula
    float detector_angle = 0.0f;     // detector 2-theta of energy-dispersive data, degrees
};
// For every reflection j of hkl: dspace[j] = 1/sqrt(hkl G* hkl) from the cell (a, b, c in
// angstrom, alpha, beta, gamma in degrees), and ttheta[j] = the expected 2-theta (degrees)
// at each wavelength less zero_shift, or the energy in keV in both slots for energy data.
// dspace and ttheta are grown to the number of reflections when shorter; nothing else of
// them changes. A reflection that has no real position (0 0 0, an arcsine beyond 1, a cell
// whose metric is not positive definite, a detector angle of 0) gets NaN there: callers
// test with std::isfinite and leave such a reflection out.
// Returns false, and writes nothing, when the cell's metric cannot be inverted.
bool CALUATE_D_AND_TT(const std::array<float, 6>& cell, float zero_shift,
                      const std::vector<std::array<int, 3>>& hkl, const D_AND_TT_SETTINGS& settings,
                      std::vector<float>& dspace, std::vector<std::array<float, 2>>& ttheta);

// ---- value(error) text ----------------------------------------------------------------
// The value with its error rounded to one significant digit in brackets, as 5.4321(3),
// left-adjusted in exactly 20 characters (cut or blank-padded). An error of 0 gives the
// value alone; "ERROR" when the error is negative, exceeds the value (once its half unit
// is added), or either is not a finite number.
std::string CREATE_ROUND_ERROR(float value, float error);

// ---- the refinement input file ----------------------------------------------------------
// One peak of the X-ray peak store as the writer sees it, for one pattern column.
struct REFINE_PEAK {
    float PEAK_LOC = 0.0f;             // position: 2-theta in degrees (or keV)
    float D_SPACE = 0.0f;              // d-spacing, angstrom
    std::array<int, 3> HKL{};          // h, k, l in the pattern column
    std::vector<int> UNASS_DIFF;       // the columns in which the peak is not used; 0: empty entry
};
struct REFINE_INPUT_SOURCE {
    std::string TITLE;                 // NAME of the primary spectrum
    int DTYPE = 2;                     // DTYPE of the primary spectrum; 3: energy-dispersive
    std::string SYM_NAME;              // crystal-system name of the pattern column
    float WAVELENGTH1 = 1.540562f, WAVELENGTH2 = 1.544390f;
    int NUM_PEAK_FILES = 1;            // columns of the peak store
    std::vector<REFINE_PEAK> PEAKS;    // in store order
};

// The one rule for a peak that takes part in a refinement of a column: the column is in
// none of its exclusion entries and its h, k, l there are not all 0.
bool IS_PEAK_INDEXED(const std::array<int, 3>& hkl, const std::vector<int>& unass_diff, int column);
// The peaks (indices into PEAKS, from 0) behind the reflection lines of the input file, in
// line order: reflection line k of a refinement belongs to peak rows[k].
std::vector<int> INDEXED_PEAK_ROWS(const REFINE_INPUT_SOURCE& source, int column);
// The lines of the input file: title, crystal system, for angle data the wavelength line,
// then one line per indexed peak.
std::vector<std::string> REFINE_INPUT_LINES(const REFINE_INPUT_SOURCE& source, int column);
// Path of a column's input file in the program folder: <folder><column>_refine.DAT.
std::string REFINE_INPUT_PATH(int column);
// Writes the input file of the column (replacing an old one whole) and sets input_path.
// False, with no file touched and input_path unchanged, when there are no peaks, the
// column lies outside 1..NUM_PEAK_FILES or the program folder is unknown; false too when
// the file cannot be written.
bool CREATE_REFINE_OUTPUT(std::string& input_path, int column, const REFINE_INPUT_SOURCE& source);

// ---- Single-peak fit --------------------------------------------------------------------
// Fits one peak profile (PEAK_SHAPE, DOUBLET_MODE of the preferences) on a constant
// background to points first..last (from 1) of the primary spectrum. peak is intensity,
// width, position, background: estimated from the data (the highest point, or the point
// nearest the cross-hair while PEAK_ACCEPT_ASK is set and the cross-hair lies inside the
// window; the lowest point as background; the width from the first point on the left
// below 0.55 of the height), then refined by Levenberg-Marquardt. ok in: the fit may show
// its messages; ok out: a converged fit whose position lies within the window's x range.
// Fewer than 11 points, or a window outside the data: ok false and peak unchanged.
void GET_PEAK_INFO(std::array<float, 4>& peak, bool& ok, int first, int last);
// The same, telling also whether the fit converged, wherever it ended: a converged fit
// with ok false has its position outside the window.
void GET_PEAK_INFO(std::array<float, 4>& peak, bool& ok, int first, int last, bool& converged);
