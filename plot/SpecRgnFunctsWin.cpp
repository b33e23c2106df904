#include "plot/SpecRgnFunctsWin.h"

#include "plot/PaintingRoutines.h"
#include "shell/FilePaths.h"
#include "shell/TextFiles.h"
#include "shell/WindowsFunctionsWin.h"

#include <filesystem>
#include <string>

void OPEN_NEW_SPECRGN(int slot) {
    if (slot < 1 || slot > NUM_SPECTRA || SLOT(slot) >= SPECDATA.PATH.size()) return;
    // Started by the system's own name of the program's file, which any folder can have:
    // the ANSI name is a best fit where the code page lacks a letter ("Łódź" under 1252
    // gives "Lódz"), the name of no file. The command line names the program as the code
    // page can; the new copy passes over that word.
    const std::filesystem::path program = OWN_PROGRAM_PATH();
    std::string shown;
    const std::string name = OWN_PROGRAM_FILE(&shown).value_or(shown);
    const std::string& spectrum = SPECDATA.PATH[SLOT(slot)];
    NEW_COPY_LAST_COMMAND = NEW_COPY_COMMAND_LINE(name, spectrum);
    // The program is named on its own as well, so nothing in the spectrum's path can
    // change which program runs.
    if (!NEW_COPY_STARTS) return;
    std::wstring line = NATIVE_PATH(NEW_COPY_LAST_COMMAND).native();   // the line in the system's letters
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    if (!program.empty() &&
        CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return;
    }
    const DWORD error = GetLastError();
    CALLMESSAGEBOX(SENTENCE_NAMING_FILE(TXT_NEW_COPY_FAILED, spectrum, " (system error " + std::to_string(error) + ")."),
                   TTL_NEW_COPY_FAILED);
}
