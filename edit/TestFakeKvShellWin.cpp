// A test program: a stand-in for the background-removal driver in tests, copied into a scratch
// "KovinSoft\" as kvshell.exe, it does what the one word in "fake.mode" in its current
// folder says, so that every way a driver can fail is shown to the program. It takes the
// names of its input and result from the answers on its standard input (lines 2 and 9),
// as the driver does:
//   exit1    end with exit code 1, writing nothing
//   none     end with 0 without writing kvIn.kov
//   short    write a kvIn.kov of two values and end with 0
//   zeros    write a kvIn.kov of one zero per point and end with 0, as the driver does
//            when its peak shape fails it
//   garbage  write a kvIn.kov of words, one line per point, and end with 0
//   sleep    write "fake.started" and wait ten minutes (the program must end it)
//   handles  write into "fake.handles" where its standard output and error go ("console",
//            "nul" for a character device that is no console, "pipe", "disk" or "other"
//            each) and whether it has a console window, and end with 0 without a result
#include <windows.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main() {
    std::ifstream mode_file("fake.mode");
    std::string mode;
    mode_file >> mode;
    std::vector<std::string> answers;
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        answers.push_back(line);
    }
    const std::string out_name = answers.size() > 1 ? answers[1] : "kvOut.kov";
    const std::string in_name = answers.size() > 8 ? answers[8] : "kvIn.kov";
    if (mode == "exit1") return 1;
    if (mode == "short") {
        std::ofstream(in_name, std::ios::binary) << "100.0 1.0\r\n5.0\r\n6.0\r\n";
    } else if (mode == "garbage" || mode == "zeros") {
        std::ifstream in(out_name, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(in_name, std::ios::binary);
        bool head = true;
        for (char c : text) {
            if (c != '\n') continue;
            out << (head ? "100.0 1.0\r\n" : mode == "zeros" ? "0.000000 \r\n" : "counts\r\n");
            head = false;
        }
    } else if (mode == "handles") {
        std::ofstream out("fake.handles", std::ios::binary);
        for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
            HANDLE h = GetStdHandle(which);
            DWORD console_mode = 0;
            const DWORD type = GetFileType(h);
            if (GetConsoleMode(h, &console_mode)) out << "console ";
            else if (type == FILE_TYPE_CHAR) out << "nul ";
            else if (type == FILE_TYPE_PIPE) out << "pipe ";
            else if (type == FILE_TYPE_DISK) out << "disk ";
            else out << "other ";
        }
        out << (GetConsoleWindow() ? "window" : "no-window");
    } else if (mode == "sleep") {
        std::ofstream("fake.started") << "started";
        Sleep(600000);
    }
    return 0;
}
