// Fuzzes the kvshell dialogue with random standard input on files held in memory. The
// first byte chooses a small array size; the input itself is also readable as the file
// "f", so the answers can load it as a spectrum or peak shape.
#include "baseline-engine/KvShellDialogue.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Four or more digits in a row could ask for millions of baseline cycles: a long run,
    // not a fault.
    int run = 0;
    for (char c : input) {
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run >= 4) return 0;
    }
    std::map<std::string, std::string> files = {
        {"kvOut.kov", "100 2\r\n1\r\n1\r\n2\r\n9\r\n3\r\n1\r\n1\r\n1\r\n4\r\n1\r\n"},
        {"PeakProfile.txt", "0 1\r\n0 0 1 2 3 2 1 0 0\r\n"},
        {"f", input},
    };
    KV_FILE_ACCESS access{[&](const std::string& name) -> std::optional<std::string> {
                              auto it = files.find(name);
                              if (it == files.end()) return std::nullopt;
                              return it->second;
                          },
                          [&](const std::string& name, const std::vector<std::string>& lines) {
                              if (name.find('!') != std::string::npos) return false;   // a failing disk
                              std::string bytes;
                              for (const auto& l : lines) bytes += l + "\r\n";
                              files[name] = bytes;
                              return true;
                          }};
    std::istringstream in(input);
    std::ostringstream out;
    const int code = KVSHELL_MAIN({std::to_string(1 + data[0] % 64)}, in, out, access);
    if (code != KV_EXIT_QUIT && code != KV_EXIT_END_OF_INPUT && code != KV_EXIT_SAVE_FAILED) __builtin_trap();
    return 0;
}
