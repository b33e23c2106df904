// kvshell: the console driver of the background-removal engine. Started by the main
// program through "kvBatch.bat" with its answers file as standard input; see
// KvShellDialogue.h for the dialogue and the exit codes.
#include "baseline-engine/KvShellDialogue.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const int code = KVSHELL_MAIN(args, std::cin, std::cout, KV_DISK_FILES());
    std::cout.flush();
    return code;
}
