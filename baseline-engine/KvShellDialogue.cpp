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

KV_FILE_ACCESS KV_DISK_FILES() {
    return {[](const std::string& name) { return READ_FILE_BYTES(name); },
            [](const std::string& name, const std::vector<std::string>& lines) { return WRITE_TEXT_LINES(name, lines); }};
}

int KV_LEADING_INT(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > std::numeric_limits<int>::max()) v = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    }
    if (negative) v = -v;
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int KV_ARRAY_SIZE(const std::vector<std::string>& args) {
    return args.empty() ? KV_DEFAULT_ARRAY_SIZE : KV_LEADING_INT(args[0]);
}

namespace {

// Limits of the answers: menu words, file names and everything else.
constexpr std::size_t MENU_ANSWER = 3, NAME_ANSWER = 43, GENERAL_ANSWER = 83, REMEMBERED_NAME = 40;
enum : int { KIND_SPECTRUM = 1, KIND_REFERENCE = 2, KIND_PEAKSHAPE = 4 };

struct END_OF_INPUT {};

struct FREE_MEMORY {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using KV_ARRAY = std::unique_ptr<T[], FREE_MEMORY>;

// One loaded spectrum or peak shape.
struct KV_LOADED {
    int count = 0, first = 0, last = 0;
    double first_x = 1.0, x_interval = 1.0;
};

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

class KV_SHELL {
  public:
    KV_SHELL(std::istream& in, std::ostream& out, const KV_FILE_ACCESS& files, int n)
        : in_(in), out_(out), files_(files), n_(n) {}

    int RUN();

  private:
    std::istream& in_;
    std::ostream& out_;
    const KV_FILE_ACCESS& files_;
    const int n_;

    KV_ARRAY<float> datmat_, ydata_, data_, trans_, yout_, shape_, w1_, w2_, w3_, w4_, sigpks_;
    KV_ARRAY<int32_t> locpks_, ibase_;
    KV_ARRAY<char> iwork_, work_;

    KV_LOADED spectrum_, peakshape_;
    int file_type_ = KV_FILE_Y_HEADER;
    std::string remembered_[5];   // by kind; kinds 1 and 4 remember a name
    std::string message_;
    int32_t fwhm_ = 0;

    std::string READ_LINE();
    std::string READ_ANSWER(std::size_t keep);
    bool ALLOCATE_ARRAYS();
    void PRINT_MENU();
    int load_ascii_file(const std::string& name, float* x, float* y, KV_LOADED& file);
    int ask_spectrum_file(float* x, float* y, int kind, KV_LOADED& file);
    int save_ascii_file(const std::string& name, const float* x, const float* y, const KV_LOADED& file);
    void RUN_EDG();
    bool RUN_SAV();
    void RUN_SET();
};

// One whole line of standard input, so a long answer never spills onto later prompts;
// ends the dialogue at the end of input.
std::string KV_SHELL::READ_LINE() {
    std::string line;
    if (!std::getline(in_, line)) throw END_OF_INPUT{};
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string KV_SHELL::READ_ANSWER(std::size_t keep) {
    std::string line = READ_LINE();
    if (line.size() > keep) line.resize(keep);
    return line;
}

bool KV_SHELL::ALLOCATE_ARRAYS() {
    const std::size_t n = static_cast<std::size_t>(n_);
    auto get = [&](auto& array, const char* name, std::size_t count) {
        using T = typename std::remove_reference_t<decltype(array)>::element_type;
        array.reset(static_cast<T*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(T))));
        if (array) return true;
        out_ << "Insufficient memory available for " << name << ".  Hit any key.";
        out_.flush();
        try {
            READ_LINE();
        } catch (const END_OF_INPUT&) {
        }
        return false;
    };
    if (!get(datmat_, "datmat", 4080)) return false;
    kvaset(datmat_.get(), 0.0, 0, 4079);
    return get(ydata_, "ydata", n) && get(data_, "data", n) && get(trans_, "trans", n) && get(yout_, "yout", n) &&
           get(shape_, "shape", n) && get(w1_, "w1", n) && get(w2_, "w2", n) && get(w3_, "w3", n) &&
           get(w4_, "w4", n) && get(locpks_, "locpks", n / 4) && get(sigpks_, "sigpks", n) &&
           get(ibase_, "ibase", n) && get(iwork_, "iwork", 9600) && get(work_, "work", 11200);
}

void KV_SHELL::PRINT_MENU() {
    for (const char* text : MENU_TEXTS) {
        std::string s = text;
        if (auto p = s.find("%ld"); p != std::string::npos) s.replace(p, 3, std::to_string(file_type_));
        out_ << s;
    }
    out_.flush();
}

// The first 40 characters of a name, as messages show it.
std::string SHOWN(const std::string& name) { return name.substr(0, REMEMBERED_NAME); }

int KV_SHELL::load_ascii_file(const std::string& name, float* x, float* y, KV_LOADED& file) {
    const std::optional<std::string> bytes = files_.read(name);
    if (!bytes) {
        out_ << SHOWN(name) << " does not exist. Check spelling." << " \n";
        return 1;
    }
    KV_SPECTRUM_TEXT text;
    switch (PARSE_KV_FILE(*bytes, file_type_, n_, text)) {
    case KV_PARSE::OK:
        break;
    case KV_PARSE::NO_DATA:
        out_ << SHOWN(name) << " has no data.  Check contents." << " \n";
        return 2;
    case KV_PARSE::TOO_MANY:
        // Refused whole: a cut spectrum would come back shorter than the one handed over.
        out_ << SHOWN(name) << " holds more than " << n_ << " values.  Check contents." << " \n";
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

int KV_SHELL::ask_spectrum_file(float* x, float* y, int kind, KV_LOADED& file) {
    const std::string name = READ_LINE();
    if (name.size() > NAME_ANSWER) {
        // Cutting it would open or later save a different file than the one named.
        out_ << "File names may have at most " << NAME_ANSWER << " characters." << " \n";
        return 1;
    }
    if (name.empty()) {
        if (kind == KIND_REFERENCE) return 0;
        if (remembered_[kind].empty()) return 1;
        out_ << "Using " << remembered_[kind] << " \n";
        return 0;
    }
    if (const int r = load_ascii_file(name, x, y, file); r != 0) return r;
    if (kind == KIND_SPECTRUM || kind == KIND_PEAKSHAPE) {
        remembered_[kind] = SHOWN(name);
        file.first = 0;
        file.last = file.count - 1;
    }
    return 0;
}

int KV_SHELL::save_ascii_file(const std::string& name, const float* x, const float* y, const KV_LOADED& file) {
    const std::vector<std::string> lines =
        KV_FILE_LINES(x, y, file.count, file.first_x, file.x_interval, file_type_);
    if (name.empty() || name.size() > NAME_ANSWER || !files_.write(name, lines)) {
        out_ << "Cannot open file: " << name << " \n";
        return 1;
    }
    return 0;
}

void KV_SHELL::RUN_EDG() {
    do out_ << "Enter name of spectrum (Try SPEC8): " << std::flush;
    while (ask_spectrum_file(data_.get(), ydata_.get(), KIND_SPECTRUM, spectrum_) != 0);
    do out_ << "Enter name of peakshape (Try PEAK8): " << std::flush;
    while (ask_spectrum_file(w1_.get(), shape_.get(), KIND_PEAKSHAPE, peakshape_) != 0);
    if (spectrum_.x_interval != peakshape_.x_interval) out_ << "Peakshape file has different abscissa spacing.\n";

    int nbsens = 5;
    out_ << "\nEntering KVREDG with nbsens = " << nbsens << ".  Wait for setup...\n" << std::flush;
    while (nbsens > 0) {
        // Every call starts from the spectrum as loaded: kvredg never writes ydata.
        const int32_t r = kvredg(ydata_.get(), spectrum_.last, shape_.get(), peakshape_.last, yout_.get(), w1_.get(),
                                 w2_.get(), nbsens, &fwhm_);
        if (r != 0) {
            out_ << "Error " << r << " in kvredg.\n";
            char buffer[KVN_MESSAGE_BYTES];
            kvrerr(r, buffer);
            message_ = buffer;
            out_ << message_ << "\n";
            break;
        }
        out_ << "The FWHM of the peakshape is " << fwhm_ << " \n";
        out_ << "\nCurrent baseline sensitivity, NBSENS = " << nbsens << "\n";
        out_ << "Enter new value for NBSENS [Quit]: " << std::flush;
        nbsens = KV_LEADING_INT(READ_ANSWER(GENERAL_ANSWER));
    }

    out_ << "Subtract baseline from spectrum? Y/N [N] " << std::flush;
    const std::string answer = READ_ANSWER(GENERAL_ANSWER);
    if (!answer.empty() && (answer[0] == 'Y' || answer[0] == 'y')) {
        kvasub(ydata_.get(), yout_.get(), ydata_.get(), 0, spectrum_.last);
        kvacop(ydata_.get(), yout_.get(), 0, spectrum_.last);
        out_ << "Baseline-corrected spectrum may be saved.\n";
    } else {
        out_ << "Baseline may be saved to a file.\n";
    }
}

// False when the file could not be written: the driver then ends.
bool KV_SHELL::RUN_SAV() {
    out_ << "Under what name?\n" << std::flush;
    const std::string name = READ_LINE();
    if (spectrum_.count == 0) {
        // Nothing loaded yet: a file of no values would only look like a result.
        out_ << "No spectrum has been loaded; nothing was saved.\n";
        return true;
    }
    return save_ascii_file(name, data_.get(), yout_.get(), spectrum_) == 0;
}

void KV_SHELL::RUN_SET() {
    for (;;) {
        out_ << "Reads 3 types of ASCII data files.\n"
             << " Type -1 = ASCII_XY file.\n"
             << " Type  0 = ASCII_Y file without header line.\n"
             << " Type  1 = ASCII_Y file with 1 header line.\n"
             << " (Type 1 expects to find 1st x-value, x-interval, in header line.)\n"
             << "Select ASCII file type: " << std::flush;
        const int type = KV_LEADING_INT(READ_ANSWER(GENERAL_ANSWER));
        if (type >= -1 && type <= 1) {
            file_type_ = type;
            return;
        }
    }
}

int KV_SHELL::RUN() {
    if (!ALLOCATE_ARRAYS()) return KV_EXIT_NO_MEMORY;
    try {
        for (;;) {
            message_ = "Error; reexamine procedure or type of input.";
            PRINT_MENU();
            std::string answer = READ_ANSWER(MENU_ANSWER);
            for (char& c : answer)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            out_ << "\n";
            std::string word;
            for (const char* w : MENU_WORDS)
                if (answer == w) {
                    word = w;
                    break;
                }
            if (word == "STO" || word == "QUI" || word == "BYE") {
                message_ = "Exiting KVSHELL";
                out_ << message_ << " \n" << std::flush;
                return KV_EXIT_QUIT;
            }
            if (word == "EDG") {
                RUN_EDG();
            } else if (word == "SAV") {
                if (!RUN_SAV()) {
                    out_ << std::flush;
                    return KV_EXIT_SAVE_FAILED;
                }
            } else if (word == "SET") {
                RUN_SET();
            } else if (!word.empty()) {
                out_ << word << " is not available in this KVSHELL.\n";
            }
            out_ << "\nPress ENTER to return to menu.\n" << std::flush;
            READ_LINE();
        }
    } catch (const END_OF_INPUT&) {
        out_ << "\nEnd of input before a quit word.\n" << std::flush;
        return KV_EXIT_END_OF_INPUT;
    }
}

}  // namespace

int KVSHELL_MAIN(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 const KV_FILE_ACCESS& files) {
    const int n = KV_ARRAY_SIZE(args);
    if (n < 1) return KV_EXIT_BAD_SIZE;
    KV_SHELL shell(in, out, files, n);
    return shell.RUN();
}
