// The program's shared state: every record here is known under this one name in every
// subsystem. Portable records only (no handles); records that hold Win32 handles live
// in shell/VeldrimaxglobalsWin.h. Each record names the subsystem that changes it.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

// Slots, points and list positions handed between subsystems count from 1.
constexpr std::size_t SLOT(int k) { return static_cast<std::size_t>(k - 1); }
// Removes slot k from each of a record's parallel arrays (every one must hold it).
template <class... ARRAYS>
void ERASE_SLOT(int k, ARRAYS&... arrays) {
    (arrays.erase(arrays.begin() + static_cast<std::ptrdiff_t>(SLOT(k))), ...);
}

// ---- Spectrum collection (spectra/) ---------------------------------------------------
enum : int { DTYPE_UNTYPED = 0, DTYPE_RAMAN = 1, DTYPE_XRAY_ANGLE = 2, DTYPE_XRAY_ENERGY = 3 };

struct SPECDATA_RECORD {                        // parallel arrays, one element per slot
    std::vector<std::string> NAME, PATH;         // file name without folder/extension; full path
    std::vector<std::vector<float>> X, Y;        // points of each slot
    std::vector<std::array<float, 2>> Y_EXTREMES;   // minimum and maximum of Y
    std::vector<float> STACK_BUFF, SCALE_FACT, ABS_SCALE, WAVE_INFO;
    std::vector<int> NUMDATA, DTYPE;
    std::vector<char> ACTIVE;                    // visible; not vector<bool>: elements need addresses
    std::vector<unsigned> SERIAL;                // identity of the spectrum held: new for each one stored
};
inline SPECDATA_RECORD SPECDATA;
inline int NUM_SPECTRA = 0;
inline int MAX_SPECTRA = 10;                     // capacities of SPECDATA
inline int MAX_POINTS = 10000;
inline unsigned LAST_SPEC_SERIAL = 0;           // the serial given to the spectrum stored last
inline int PRIMARY_SPEC = 0;                     // slot of the primary spectrum (0: none)
inline std::string WORK_FILE;                    // file to be opened or saved next
// Called by the collection when spectra have left it (deleted, or the last one gone), so
// that what another subsystem keeps for each spectrum can go: the undo store sets it when
// it is prepared, and drops the records of spectra no longer loaded.
inline void (*ON_SPECTRA_REMOVED)() = nullptr;

struct HEADER_TEXTS_RECORD {                     // header keys of the last spectrum file read
    std::string NAMES, ZIRVOID, LOCALITY, CHEMISTRY;
};
inline HEADER_TEXTS_RECORD HEADER_TEXTS;

// ---- Main view (plot/) -----------------------------------------------------------------
struct VIEW_WINDOW { float XMIN = 0.0f, XMAX = 0.0f, YMIN = 0.0f, YMAX = 0.0f; };
constexpr int MAX_ZOOM_DEPTH = 20;

// Client pixels of the main window (x right, y down); a box's right and bottom lie one
// past its last column and row.
struct PIXEL_POINT { int X = 0, Y = 0; };
struct PIXEL_BOX { int left = 0, top = 0, right = 0, bottom = 0; };
// A plot region as the portable core sees it: the bounding box of its platform region
// and the world window it shows (XMIN at the left edge, at the right one when x runs to
// the left; YMIN at the bottom).
struct RGN_VIEW : VIEW_WINDOW {
    PIXEL_BOX BOX;
};

struct MAIN_VIEW_STATE_RECORD {
    // The x direction is the preference PREFERENCES.X_DIRECTION (one copy only).
    bool STACK_MODE = false;                     // piled display at every start
    bool VERT_AUTOSCALE = true;
    bool ZOOMED_OUT = true;
    float DATA_XMIN = 0.0f, DATA_XMAX = 0.0f;
    float PILE_YMIN = 0.0f, PILE_YMAX = 9999.0f, STACK_YMIN = 0.0f, STACK_YMAX = 9999.0f;
    std::array<VIEW_WINDOW, MAX_ZOOM_DEPTH> ZOOM_RGN{};   // level k at ZOOM_RGN[k - 1]
    int ZOOM_DEPTH = 0;
    int SPEC_UNDER_MOUSE = -1;
    int SPEC_RGN_HIT = 0;                        // slot of the band last hit in the stacked display
    bool MOUSE_ON_SPEC = false;
    bool CROSSHAIR_ON = false;
    float CROSS_X = 0.0f;
    int CROSS_SPEC = 0, CROSS_POINT = 0;
};
inline MAIN_VIEW_STATE_RECORD MAIN_VIEW_STATE;

// World windows of the plot regions (their handles are in VeldrimaxglobalsWin.h) and
// the boxes of MAIN_RGN and SEC_RGN, kept with the handles whenever the layout makes them.
inline VIEW_WINDOW MAIN_RGN_WINDOW, SEC_RGN_WINDOW;
inline PIXEL_BOX MAIN_RGN_BOX, SEC_RGN_BOX;
inline RGN_VIEW MAIN_VIEW() { return RGN_VIEW{MAIN_RGN_WINDOW, MAIN_RGN_BOX}; }
inline RGN_VIEW STRIP_VIEW() { return RGN_VIEW{SEC_RGN_WINDOW, SEC_RGN_BOX}; }

// Per-slot bands of the spectra (plot/SpecRgnArrays). A band is a rectangle of the main
// window (HRGN, kept here as its pixel box; the Win32 half makes the platform region
// from it) with the world window MIN_HORZ..MAX_HORZ (x) and MIN_VERT..MAX_VERT
// (intensity) that it shows. INMS and INMP are the band's y range in world y of the
// main view in stack and in pile mode ([0] low, [1] high).
struct SPEC_DISPLAY_ARRAYS_RECORD {
    bool MADE = false;
    int MAX_SPEC_RGNS = 0;
    std::vector<PIXEL_BOX> HRGN;
    std::vector<float> MIN_HORZ, MAX_HORZ, MIN_VERT, MAX_VERT;
    std::vector<std::array<float, 2>> INMS, INMP;
};
inline SPEC_DISPLAY_ARRAYS_RECORD SPEC_DISPLAY_ARRAYS;

// ---- Preferences (shell/, file "VX.ini") --------------------------------------------
struct PREFERENCES_RECORD {                      // the sixteen values, in file order
    bool PREF_REPLACE_ON_OPEN = true;
    int X_DIRECTION = 1;                         // 1: x grows to the right, 2: to the left
    bool SCALE_ON_ZOOM = true;
    bool SCALE_TO_PRIMARY = true;
    bool KEEP_ALL_IN_VIEW = false;
    int PREF_6 = 1;
    int PREF_7 = 20;
    float WAVELENGTH1 = 0.0f;                    // K-alpha-1, angstrom; 0 until chosen
    float WAVELENGTH2 = 0.0f;                    // K-alpha-2
    int WAVE_CHOICE = 1;
    int HKL_PEN_SIZE = 1;
    int PEAK_PEN_SIZE = 2;
    int DOUBLET_MODE = 2;
    int PEAK_SHAPE = 100;
    bool PEAK_ACCEPT_ASK = true;
    bool PANEL_DOCKED = true;
};
inline PREFERENCES_RECORD PREFERENCES;

// ---- Colour table (shell/) ---------------------------------------------------------
struct RGB_FRACTIONS { float R = 0.0f, G = 0.0f, B = 0.0f; };
inline std::array<RGB_FRACTIONS, 50> RAND_BRUSH{};   // entry k at RAND_BRUSH[k - 1]

// ---- Modes of the main panel (shell/) -------------------------------------------------
enum : int {
    PANEL_MODE_FILE_MANAGER = 1000, PANEL_MODE_SPECEDIT = 1, PANEL_MODE_RAMAN_SEARCH = 69,
    PANEL_MODE_RAMAN_LIST = 70, PANEL_MODE_XRAY = 99, PANEL_MODE_MANCRE = 3, PANEL_MODE_AUTOCRE = 0,
    PANEL_OPEN_VALUE = 9999,
};
struct MODE_FLAGS_RECORD {
    int PANEL_MODE = 0;
    int PANEL_OPEN = 0;                          // 9999 while the panel exists
    bool SCALE_DLG_OPEN = false;
    bool MANCRE_LEFT_SET = false, MANCRE_RIGHT_SET = false;
    bool STARTUP_FILE = false;                   // a start-up file waits for the first paint
};
inline MODE_FLAGS_RECORD MODE_FLAGS;

// ---- Spectrum editing (edit/) ---------------------------------------------------------
// Manual cosmic-ray zone: the world x of the left and right marks (flags in MODE_FLAGS),
// the replacement curve y = c1 u^2 + c2 u + c3 of the last fit in u = x - MANCRE_CENTRE
// (centred, so that 32-bit coefficients still meet the marked points at large x), and the
// noise amplitude that the SpecEdit page sets.
inline std::array<float, 2> MANCRE_ZONE{0.0f, 0.0f};
inline std::array<float, 3> MANCRE_COEF{0.0f, 0.0f, 0.0f};
inline float MANCRE_CENTRE = 0.0f;
inline float MANCRE_NOISE = 0.0f;

// ---- X-ray options shared by xray/, xray-peaks/ and refine-tab/ --------------------
enum : int { PEAK_SHAPE_GAUSS = 100, PEAK_SHAPE_LORENTZ = 1000, PEAK_SHAPE_PSEUDO_VOIGT = 10000 };
enum : int { DOUBLET_SINGLET = 1, DOUBLET_KALPHA = 2 };
inline float HKL_TOL = 1.0f;
inline float PEAK_SEARCH_TOL = 0.0f;

// ---- Diffraction file store (xray/) -----------------------------------------------------
// The imported reference patterns. Pattern f (1 to NUM_DIFF_FILES) is element SLOT(f) of
// every per-pattern member; reflection slot j is element SLOT(j) of the pattern's
// per-reflection vectors, which all hold NREFL slots (slots past NUMDATA carry nothing).
// Only xray/XrayDataAndFileManager changes the shape. The wavelengths are the preferences
// PREFERENCES.WAVELENGTH1/2 (one copy only).
using CELL_SIX = std::array<float, 6>;           // a, b, c (angstrom), alpha, beta, gamma (degrees)
struct DIFF_FILE_ARRAYS_RECORD {
    bool MADE = false;                           // the eleven members have storage
    int NREFL = 0;                               // reflection slots per pattern
    std::vector<std::string> NAME;               // title from the pattern file
    std::vector<std::string> PATH;               // its copy in "TempFold\" (empty: none made)
    std::vector<std::string> SYM_NAME;           // crystal system (at most 15 characters)
    std::vector<int> NUMDATA;                    // reflections in use
    std::vector<int> BRUSH;                      // colour index into RAND_BRUSH
    std::vector<std::vector<std::array<int, 3>>> HKL;       // [pattern][slot]: h, k, l
    std::vector<std::vector<float>> DSPACE, INTENS;         // [pattern][slot]
    std::vector<std::vector<std::array<float, 2>>> TTHETA;  // [pattern][slot][wavelength]
    std::vector<std::array<CELL_SIX, 2>> CELL_PARAMS;       // [pattern][0 as read, 1 cleared]
    std::vector<std::array<char, 2>> ACTIVE;     // [pattern][0 selected, 1 shown]
};
inline DIFF_FILE_ARRAYS_RECORD DIFF_FILE_ARRAYS;
inline int NUM_DIFF_FILES = 0;                   // patterns in use
inline int CURRENT_DIFF = 0;                     // current pattern, 0 for none; readers test the range

// ---- X-ray peak store (xray-peaks/) ------------------------------------------------------
// The measured peaks of the primary spectrum and, per pattern column, their hkl,
// exclusions, holds and 2-theta errors with the column's refined cell. Column j (1 to
// NUM_PEAK_FILES) is element SLOT(j); the last column belongs to no pattern. Peak rows are
// MAX_PEAKS long, rows past NUM_PEAKS hold no peak. Only MANAGE_PEAK_INFO changes the shape.
constexpr float NO_TTH_ERR = -9999.0f;
constexpr int HKL_HELD = -1;                     // a true flag: all bits set, read from bit 0
struct X_RAY_PEAK_STORE_RECORD {
    bool MADE = false;                           // the twelve arrays exist
    std::vector<float> PEAK_LOCS, PEAK_INTS, PEAK_WID, PEAK_BG, D_SPACE;   // [peak]
    std::vector<std::vector<float>> TTH_ERR;     // [column][peak], NO_TTH_ERR for none
    std::vector<std::vector<std::array<int, 3>>> HKL;   // [column][peak]: h, k, l (0 0 0 none)
    std::vector<std::vector<int>> HOLD_HKL;      // [column][peak]: HKL_HELD or 0
    std::vector<std::vector<int>> UNASS_DIFF;    // [peak][slot]: columns not assigned, 0 free
    std::vector<std::array<CELL_SIX, 2>> CELL_PARMS;   // [column][0 value, 1 error]
    std::vector<float> MACH_ERR;                 // [column] zero shift, degrees
    std::vector<std::string> SYM_NAME;           // [column] crystal system used by the refinement
    int NUM_PEAKS = 0;
    int MAX_PEAKS = 500;
    int NUM_PEAK_FILES = 1;                      // pattern columns, the no-pattern one included
};
inline X_RAY_PEAK_STORE_RECORD X_RAY_PEAK_STORE;
inline bool IS_HELD(int flag) { return (flag & 1) != 0; }

// ---- Raman search results (raman-search/): SEARCH_RESULTS goes here --------------------
struct SEARCH_RESULTS_RECORD {                 // one element per library entry (entry k at k - 1)
    std::vector<float> MI_PERCENTS;              // match percentage shown
    std::vector<int> MI_SORTINDEXPERCENTS;       // entry numbers by falling percentage
    std::vector<int> MI_SORTINDEXID;             // entry numbers by rising database id
    std::vector<int> MI_SORTINDEX;               // library order: element k holds k
    std::vector<std::string> MI_FILENAMES;       // reference file name (255 characters)
    std::vector<std::string> CHEMISTRIES, LOCALITIES;   // 255 characters each
    std::vector<std::string> MINAMES;            // mineral names (150 characters)
    std::vector<std::string> MIZIRVO_ID;         // database id, 7 characters as read
    std::vector<std::string> MI_WAVE;            // laser wavelength, 3 characters
};
inline SEARCH_RESULTS_RECORD SEARCH_RESULTS;     // made once per run by raman-search/

// ---- Refinement engine results (refine-engine/) ----------------------------------------
inline double REFINE_MACH_ERR = 0.0;             // zero shift of the last run (64-bit)
inline std::string REFINE_OUT_PATH;              // listing of the last run

// The folder of the running program, with a trailing separator; set at start-up
// (tests set it to a scratch folder). Paths beside the program are built from it.
inline std::string PROGRAM_FOLDER;
