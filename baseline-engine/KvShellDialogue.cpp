/*
 * Runs a menu dialogue on a pair of text streams: each round prints the menu, reads an answer,
 * carries out the operation and waits for one more line. EDG loads a spectrum and a peak shape
 * into arrays held in one driver record, fits a baseline, and leaves either that baseline or the
 * corrected spectrum in yout. SAV later writes yout, so the two are linked by the record's arrays,
 * point counts and file type. The arrays are allocated once, before the first menu, with room for
 * the array size taken from the arguments. When input runs out during the dialogue, an exception
 * unwinds from whichever prompt was waiting and becomes an exit code.
 */
#include "baseline-engine/KvShellDialogue.h"

#include "baseline-engine/KVNDLL32.h"
#include "baseline-engine/KvExchangeFiles.h"
#include "shell/TextFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>

// The lambdas capture nothing, so the returned pair can be copied and kept freely.
KV_FILE_ACCESS KV_DISK_FILES() {
    return {[](const std::string& name) { return READ_FILE_BYTES(name); },
            [](const std::string& name, const std::vector<std::string>& lines) { return WRITE_TEXT_LINES(name, lines); }};
}

int KV_LEADING_INT(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // The digits must follow the sign directly: "- 5" stops at the blank and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Capping at 2147483648 after each digit keeps v * 10 + 9 far inside 64 bits however long
        // the number is. The cap lies one above the largest int so that "-99999999999" can still
        // reach -2147483648 when negated; the clamp below brings the positive case back to
        // 2147483647.
        if (v > std::numeric_limits<int>::max()) v = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    }
    if (negative) v = -v;
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int KV_ARRAY_SIZE(const std::vector<std::string>& args) {
    // Zero and negative sizes pass through unchanged; KVSHELL_MAIN turns them away.
    return args.empty() ? KV_DEFAULT_ARRAY_SIZE : KV_LEADING_INT(args[0]);
}

namespace {

// Limits of the answers: menu words, file names and everything else.
constexpr std::size_t MENU_ANSWER = 3, NAME_ANSWER = 43, GENERAL_ANSWER = 83, REMEMBERED_NAME = 40;
// The kinds index the remembered names directly, so that array needs more entries than the highest
// kind, 4.
enum : int { KIND_SPECTRUM = 1, KIND_REFERENCE = 2, KIND_PEAKSHAPE = 4 };

// Thrown by READ_LINE so that prompts nested in loops need no end-of-input checks of their own.
struct END_OF_INPUT {};

// The arrays come from calloc, so they have to be released with free and not with delete[].
struct FREE_MEMORY {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using KV_ARRAY = std::unique_ptr<T[], FREE_MEMORY>;

// One loaded spectrum or peak shape.
struct KV_LOADED {
    // last is an inclusive index, count - 1, as the library calls expect it: 11 values give last =
    // 10.
    int count = 0, first = 0, last = 0;
    double first_x = 1.0, x_interval = 1.0;
};

// The pieces are printed one after another with nothing between them, so a piece without a line
// end is completed by the next one. The %ld is never given to printf; PRINT_MENU replaces it with
// the current file type.
const char* const MENU_TEXTS[] = {
    "\nKOVIN LIBRARY for Spectral Analysis   ->   ",
    "There is only one best way!\n",
    "      Maximum Likelihood (ML), Maximum Entropy (ME),",
    " and Bayesian processing.\n",
    "ESM = EntropySMooth. Smooths Normal (thermal/gaussian)",
    " noise. ME/Bayesian\n",
    "PSM = PoissonSMooth. Smooths Poisson (counting) noise. ML.\n",
    "NSM = NormalSMooth. Smooths Normal noise. ML.\n",
    "DIV = KovinDIVide. Smooths transmission spectra. ML\n",
    "ASH = KovinASHarp. Enhances resolution. ML\n",
    "DEC = KovinDeconvolve. Maximum Entropy Deconvolution. ME/Bayesian\n",
    "LUC = Lucy. Classic ML deconvolution.\n",
    "STR = Strip. Linearized ME deconvolution.\n",
    "EIG = Eigenfunction Deconvolution. Maximum Likelihood\n",
    "DIF = KovinDifferentiate. Derivatives 0th-nth. Bayesian\n",
    "PIC = KovinPICk. Finds peak positions for FIT. ML/Bayesian\n",
    "FIT = KovinFIT. Fits model peaks to data. ML\n",
    "BAS = KovinBASe. Finds baseline. ME/Bayesian\n",
    "QBA = KovinQuickBAse. Finds baseline.\n",
    "EDG = KovinEdge. Fits baseline to lower edge of data.\n",
    "NOI = KovinNOIse. Finds noise spectrum. ML\n",
    "GEN = GENerates synthetic peakshape\n",
    "XPK = eXtracts a peak from background\n",
    "SET = SET ASCII read/write file type. Current type = %ld\n",
    "SAV = SAVe result, QUI = Quit.\n",
    "Choose an operation: ",
};

// In the order they are tried.
const char* const MENU_WORDS[] = {"PHS", "ESM", "PSM", "NSM", "DIV", "ASH", "DEC", "EIG", "LUC",
                                  "STR", "DIF", "PIC", "LOO", "FIT", "BAS", "QBA", "EDG", "CUT",
                                  "NOI", "GEN", "XPK", "MER", "SAV", "SET", "STO", "QUI", "BYE"};

// Everything the driver keeps from one operation to the next.
struct KV_DRIVER {
    // Streams and file access are held by reference and must outlive the driver.
    std::istream& in;
    std::ostream& out;
    const KV_FILE_ACCESS& files;
    const int n;   // array size

    // EDG keeps the spectrum's x in data and its y in ydata; yout holds what SAV will write. w1
    // first receives the x values of the peak shape and is then handed to kvredg, so nothing may
    // rely on those x values afterwards.
    KV_ARRAY<float> datmat{}, ydata{}, data{}, trans{}, yout{}, shape{}, w1{}, w2{}, w3{}, w4{}, sigpks{};
    KV_ARRAY<int32_t> locpks{}, ibase{};
    KV_ARRAY<char> iwork{}, work{};

    KV_LOADED spectrum{}, peakshape{};
    // Shared by loading and saving: a SET between the two makes SAV write another layout than the
    // one read.
    int file_type = KV_FILE_Y_HEADER;
    std::string remembered[5]{};   // by kind; kinds 1 and 4 remember a name
    std::string message{};
    int32_t fwhm = 0;
};

// One whole line of standard input, so a long answer never spills onto later prompts;
// ends the dialogue at the end of input.
std::string READ_LINE(KV_DRIVER& kv) {
    std::string line;
    // A last line without a line end still counts as an answer; getline fails only when nothing is
    // left to read.
    if (!std::getline(kv.in, line)) throw END_OF_INPUT{};
    // Scripts may end their lines in CR LF. A CR left in place would become part of a file name
    // and make an empty answer look non-empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Cuts after the whole line is consumed, so "Edge" with keep = 3 gives "Edg" and the rest is gone.
// File names go through READ_LINE instead, so that one that is too long can be refused rather than
// shortened.
std::string READ_ANSWER(KV_DRIVER& kv, std::size_t keep) {
    std::string line = READ_LINE(kv);
    if (line.size() > keep) line.resize(keep);
    return line;
}

bool ALLOCATE_ARRAYS(KV_DRIVER& kv) {
    const std::size_t n = static_cast<std::size_t>(kv.n);
    auto get = [&](auto& array, const char* name, std::size_t count) {
        using T = typename std::remove_reference_t<decltype(array)>::element_type;
        // Asks for at least one element, because calloc may return null for zero bytes and that
        // would look like a failure; n / 4 is 0 for array sizes below 4.
        array.reset(static_cast<T*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(T))));
        if (array) return true;
        kv.out << "Insufficient memory available for " << name << ".  Hit any key.";
        kv.out.flush();
        // This runs outside the try block of RUN_DRIVER, so the end of input has to be caught
        // here; the result stays "no memory" either way.
        try {
            READ_LINE(kv);
        } catch (const END_OF_INPUT&) {
        }
        return false;
    };
    if (!get(kv.datmat, "datmat", 4080)) return false;
    kvaset(kv.datmat.get(), 0.0, 0, 4079);
    // The && chain stops at the first failure, so one message is printed; arrays already obtained
    // are freed with the driver.
    return get(kv.ydata, "ydata", n) && get(kv.data, "data", n) && get(kv.trans, "trans", n) && get(kv.yout, "yout", n) &&
           get(kv.shape, "shape", n) && get(kv.w1, "w1", n) && get(kv.w2, "w2", n) && get(kv.w3, "w3", n) &&
           get(kv.w4, "w4", n) && get(kv.locpks, "locpks", n / 4) && get(kv.sigpks, "sigpks", n) &&
           get(kv.ibase, "ibase", n) && get(kv.iwork, "iwork", 9600) && get(kv.work, "work", 11200);
}

void PRINT_MENU(KV_DRIVER& kv) {
    for (const char* text : MENU_TEXTS) {
        std::string s = text;
        if (auto p = s.find("%ld"); p != std::string::npos) s.replace(p, 3, std::to_string(kv.file_type));
        kv.out << s;
    }
    kv.out.flush();
}

// The first 40 characters of a name, as messages show it.
std::string SHOWN(const std::string& name) { return name.substr(0, REMEMBERED_NAME); }

// Fills x, y and file only after the whole text has parsed, so a failed attempt leaves the earlier
// spectrum usable. The caller must provide room for kv.n values in both arrays, which is the limit
// given to the parser.
int load_ascii_file(KV_DRIVER& kv, const std::string& name, float* x, float* y, KV_LOADED& file) {
    const std::optional<std::string> bytes = kv.files.read(name);
    if (!bytes) {
        kv.out << SHOWN(name) << " does not exist. Check spelling." << " \n";
        return 1;
    }
    KV_SPECTRUM_TEXT text;
    switch (PARSE_KV_FILE(*bytes, kv.file_type, kv.n, text)) {
    case KV_PARSE::OK:
        break;
    case KV_PARSE::NO_DATA:
        kv.out << SHOWN(name) << " has no data.  Check contents." << " \n";
        return 2;
    case KV_PARSE::TOO_MANY:
        // Refused whole: a cut spectrum would come back shorter than the one handed over.
        kv.out << SHOWN(name) << " holds more than " << kv.n << " values.  Check contents." << " \n";
        return 2;
    }
    const int count = static_cast<int>(text.y.size());
    std::copy(text.x.begin(), text.x.end(), x);
    std::copy(text.y.begin(), text.y.end(), y);
    file.count = count;
    file.first_x = text.first_x;
    file.x_interval = text.x_interval;
    return 0;
}

// Returns 0 when the arrays are ready for use; any other value makes the caller prompt again. An
// empty answer reuses what is already in memory and does not read the file again.
int ask_spectrum_file(KV_DRIVER& kv, float* x, float* y, int kind, KV_LOADED& file) {
    const std::string name = READ_LINE(kv);
    if (name.size() > NAME_ANSWER) {
        // Cutting it would open or later save a different file than the one named.
        kv.out << "File names may have at most " << NAME_ANSWER << " characters." << " \n";
        return 1;
    }
    if (name.empty()) {
        if (kind == KIND_REFERENCE) return 0;
        // There is nothing to reuse before the first successful load, so the prompt is repeated.
        if (kv.remembered[kind].empty()) return 1;
        kv.out << "Using " << kv.remembered[kind] << " \n";
        return 0;
    }
    if (const int r = load_ascii_file(kv, name, x, y, file); r != 0) return r;
    if (kind == KIND_SPECTRUM || kind == KIND_PEAKSHAPE) {
        // Set only after a successful load, so a mistyped name never replaces the last good one.
        // It is cut to 40 characters and serves messages, not opening files.
        kv.remembered[kind] = SHOWN(name);
        file.first = 0;
        file.last = file.count - 1;
    }
    return 0;
}

int save_ascii_file(KV_DRIVER& kv, const std::string& name, const float* x, const float* y, const KV_LOADED& file) {
    const std::vector<std::string> lines =
        KV_FILE_LINES(x, y, file.count, file.first_x, file.x_interval, kv.file_type);
    // An empty name, one over 43 characters and a failed write all end in the same message and
    // result.
    if (name.empty() || name.size() > NAME_ANSWER || !kv.files.write(name, lines)) {
        kv.out << "Cannot open file: " << name << " \n";
        return 1;
    }
    return 0;
}

void RUN_EDG(KV_DRIVER& kv) {
    // The do body is the prompt alone, so every refused answer prints it again.
    do kv.out << "Enter name of spectrum (Try SPEC8): " << std::flush;
    while (ask_spectrum_file(kv, kv.data.get(), kv.ydata.get(), KIND_SPECTRUM, kv.spectrum) != 0);
    do kv.out << "Enter name of peakshape (Try PEAK8): " << std::flush;
    while (ask_spectrum_file(kv, kv.w1.get(), kv.shape.get(), KIND_PEAKSHAPE, kv.peakshape) != 0);
    // Only a notice: the fit goes on, and neither spacing is passed to kvredg.
    if (kv.spectrum.x_interval != kv.peakshape.x_interval) kv.out << "Peakshape file has different abscissa spacing.\n";

    int nbsens = 5;
    kv.out << "\nEntering KVREDG with nbsens = " << nbsens << ".  Wait for setup...\n" << std::flush;
    // Each pass fits first and asks afterwards, so the first fit always uses 5. With the answers
    // "15" and "" yout ends up holding the baseline for 15, because the empty answer reads as 0
    // and stops the loop before another fit.
    while (nbsens > 0) {
        // Every call starts from the spectrum as loaded: kvredg never writes ydata.
        const int32_t r = kvredg(kv.ydata.get(), kv.spectrum.last, kv.shape.get(), kv.peakshape.last, kv.yout.get(), kv.w1.get(),
                                 kv.w2.get(), nbsens, &kv.fwhm);
        if (r != 0) {
            kv.out << "Error " << r << " in kvredg.\n";
            char buffer[KVN_MESSAGE_BYTES];
            kvrerr(r, buffer);
            kv.message = buffer;
            kv.out << kv.message << "\n";
            // Leaves the loop but not the operation: the subtract question below is still asked,
            // which an answer script has to allow for.
            break;
        }
        kv.out << "The FWHM of the peakshape is " << kv.fwhm << " \n";
        kv.out << "\nCurrent baseline sensitivity, NBSENS = " << nbsens << "\n";
        kv.out << "Enter new value for NBSENS [Quit]: " << std::flush;
        nbsens = KV_LEADING_INT(READ_ANSWER(kv, GENERAL_ANSWER));
    }

    kv.out << "Subtract baseline from spectrum? Y/N [N] " << std::flush;
    const std::string answer = READ_ANSWER(kv, GENERAL_ANSWER);
    // Blanks in front are not skipped here, so " y" counts as no.
    if (!answer.empty() && (answer[0] == 'Y' || answer[0] == 'y')) {
        // The difference is formed in ydata and then copied over the baseline in yout, since yout
        // is what SAV writes: a point of 9 over a baseline of 1 is saved as 8. Without the
        // subtraction yout keeps the baseline itself.
        kvasub(kv.ydata.get(), kv.yout.get(), kv.ydata.get(), 0, kv.spectrum.last);
        kvacop(kv.ydata.get(), kv.yout.get(), 0, kv.spectrum.last);
        kv.out << "Baseline-corrected spectrum may be saved.\n";
    } else {
        kv.out << "Baseline may be saved to a file.\n";
    }
}

// False when the file could not be written: the driver then ends.
bool RUN_SAV(KV_DRIVER& kv) {
    kv.out << "Under what name?\n" << std::flush;
    // The name is read before the check below, so a script's name line is used up even when
    // nothing gets saved and cannot be taken for the pause.
    const std::string name = READ_LINE(kv);
    if (kv.spectrum.count == 0) {
        // Nothing loaded yet: a file of no values would only look like a result.
        kv.out << "No spectrum has been loaded; nothing was saved.\n";
        return true;
    }
    return save_ascii_file(kv, name, kv.data.get(), kv.yout.get(), kv.spectrum) == 0;
}

void RUN_SET(KV_DRIVER& kv) {
    for (;;) {
        kv.out << "Reads 3 types of ASCII data files.\n"
             << " Type -1 = ASCII_XY file.\n"
             << " Type  0 = ASCII_Y file without header line.\n"
             << " Type  1 = ASCII_Y file with 1 header line.\n"
             << " (Type 1 expects to find 1st x-value, x-interval, in header line.)\n"
             << "Select ASCII file type: " << std::flush;
        // An empty answer or one without digits reads as 0 and therefore selects type 0; a number
        // outside -1 to 1 brings the question back.
        const int type = KV_LEADING_INT(READ_ANSWER(kv, GENERAL_ANSWER));
        if (type >= -1 && type <= 1) {
            kv.file_type = type;
            return;
        }
    }
}

int RUN_DRIVER(KV_DRIVER& kv) {
    if (!ALLOCATE_ARRAYS(kv)) return KV_EXIT_NO_MEMORY;
    try {
        for (;;) {
            kv.message = "Error; reexamine procedure or type of input.";
            PRINT_MENU(kv);
            // Three characters are kept, so "quit" matches QUI.
            std::string answer = READ_ANSWER(kv, MENU_ANSWER);
            for (char& c : answer)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            kv.out << "\n";
            // Stays empty for an unknown answer, which then gets no message, just the pause.
            std::string word;
            for (const char* w : MENU_WORDS)
                if (answer == w) {
                    word = w;
                    break;
                }
            if (word == "STO" || word == "QUI" || word == "BYE") {
                kv.message = "Exiting KVSHELL";
                kv.out << kv.message << " \n" << std::flush;
                return KV_EXIT_QUIT;
            }
            if (word == "EDG") {
                RUN_EDG(kv);
            } else if (word == "SAV") {
                // A failed save ends the run at once, without the pause or another menu.
                if (!RUN_SAV(kv)) {
                    kv.out << std::flush;
                    return KV_EXIT_SAVE_FAILED;
                }
            } else if (word == "SET") {
                RUN_SET(kv);
            } else if (!word.empty()) {
                kv.out << word << " is not available in this KVSHELL.\n";
            }
            kv.out << "\nPress ENTER to return to menu.\n" << std::flush;
            // The pause takes one whole line, so a script needs an extra line after the answers of
            // each operation.
            READ_LINE(kv);
        }
    } catch (const END_OF_INPUT&) {
        kv.out << "\nEnd of input before a quit word.\n" << std::flush;
        return KV_EXIT_END_OF_INPUT;
    }
}

}  // namespace

int KVSHELL_MAIN(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 const KV_FILE_ACCESS& files) {
    const int n = KV_ARRAY_SIZE(args);
    // Decided before anything is allocated or printed.
    if (n < 1) return KV_EXIT_BAD_SIZE;
    KV_DRIVER kv{in, out, files, n};
    return RUN_DRIVER(kv);
}
