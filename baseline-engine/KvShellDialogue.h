// The console driver kvshell: its menu-and-prompt dialogue on a text stream, the name
// prompts and the exchange-file reads and writes. The program itself (kvshell.cpp) only
// hands it the command line, standard input and output and the disk.
#pragma once
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// How the driver reaches files, so tests and the fuzzer can run it on memory.
struct KV_FILE_ACCESS {
    // The bytes of a file; nullopt when it cannot be opened.
    std::function<std::optional<std::string>(const std::string& name)> read;
    // Writes lines ended by CR LF, replacing the file whole; false when it cannot be done.
    std::function<bool(const std::string& name, const std::vector<std::string>& lines)> write;
};
KV_FILE_ACCESS KV_DISK_FILES();

// Exit codes of kvshell.
enum : int {
    KV_EXIT_QUIT = 0,          // a quit word: STO, QUI or BYE
    KV_EXIT_BAD_SIZE = 1,      // the array-size argument is below 1 or has no digits
    KV_EXIT_END_OF_INPUT = 2,  // standard input ended before a quit word
    KV_EXIT_SAVE_FAILED = 3,   // SAV could not write its file
    KV_EXIT_NO_MEMORY = 4,     // an array could not be allocated
};

constexpr int KV_DEFAULT_ARRAY_SIZE = 32768;

// The array size from the arguments after the program name: the leading decimal integer
// of the first one (32768 without arguments); values beyond 32 bits saturate.
int KV_ARRAY_SIZE(const std::vector<std::string>& args);

// The leading decimal integer of an answer (blanks, optional sign, digits), 0 when it has
// none; saturated to 32 bits.
int KV_LEADING_INT(const std::string& text);

// Runs the whole driver: arguments after the program name, answers on in, everything
// printed on out. Returns the exit code.
int KVSHELL_MAIN(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 const KV_FILE_ACCESS& files);
