#include "plot/SpecRgnFunctsWin.h"

#include "plot/PaintingRoutines.h"

#include <string>
#include <vector>

void OPEN_NEW_SPECRGN(int slot) {
    if (slot < 1 || slot > NUM_SPECTRA || SLOT(slot) >= SPECDATA.PATH.size()) return;
    char buffer[MAX_PATH + 1] = "";
    const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    const std::string program(buffer, n);
    NEW_COPY_LAST_COMMAND = NEW_COPY_COMMAND_LINE(program, SPECDATA.PATH[SLOT(slot)]);
    // The program is named on its own as well, so nothing in the spectrum's path can
    // change which program runs.
    if (!NEW_COPY_STARTS) return;
    std::vector<char> line(NEW_COPY_LAST_COMMAND.begin(), NEW_COPY_LAST_COMMAND.end());
    line.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}
