/*
 * Turns the primary spectrum into text lines and writes them to a file, with each outcome given as
 * a status that the caller can turn into a message. The writer checks the data, then the cleaned
 * path and its folder, and only then builds the lines. The helpers for names and the Notepad
 * command work on text alone.
 */
#include "spectra/SpecDataFileExport.h"

#include "shell/FilePaths.h"
#include "shell/StatFncts.h"
#include "shell/TextFiles.h"
#include "shell/Veldrimaxglobals.h"
#include "spectra/SpecDataManager.h"

std::vector<std::string> SPECTRUM_FILE_LINES(int slot) {
    std::vector<std::string> lines;
    if (!SPECDATA_MADE() || slot < 1 || slot > MAX_SPECTRA) return lines;
    const auto i = SLOT(slot);
    const int n = SPECDATA.NUMDATA[i];
    lines.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        lines.push_back(FREE_FORM_REAL(SPECDATA.X[i][static_cast<std::size_t>(k)]) + "," +
                        FREE_FORM_REAL(SPECDATA.Y[i][static_cast<std::size_t>(k)]));
    return lines;
}

SAVE_STATUS WRITE_SPECTRUM_FILE(const std::string& given) {
    if (!SPECDATA_MADE() || PRIMARY_SPEC < 1 || PRIMARY_SPEC > NUM_SPECTRA) return SAVE_STATUS::NO_DATA;
    const std::string path = CLEAN_PATH(given);
    if (path.empty()) return SAVE_STATUS::BAD_NAME;
    const std::string folder = SPLIT_PROGRAM_NAME(path).FOLDER;
    // An empty folder part is let through: a bare file name is relative to the current folder.
    if (IS_FOLDER(path) || (!folder.empty() && !IS_FOLDER(folder))) return SAVE_STATUS::BAD_NAME;
    return WRITE_TEXT_LINES(path, SPECTRUM_FILE_LINES(PRIMARY_SPEC)) ? SAVE_STATUS::WRITTEN : SAVE_STATUS::WRITE_FAILED;
}

const char* SAVE_STATUS_TEXT(SAVE_STATUS status) {
    switch (status) {
    case SAVE_STATUS::NO_DATA: return TXT_SAVE_NO_DATA;
    case SAVE_STATUS::BAD_NAME: return TXT_SAVE_BAD_NAME;
    case SAVE_STATUS::WRITE_FAILED: return TXT_SAVE_WRITE_FAILED;
    case SAVE_STATUS::WRITTEN: break;
    }
    return nullptr;
}

std::string STRIP_DEFAULT_EXTENSION(std::string_view name) {
    std::string s = CLEAN_PATH(name);
    // "spec.*.*" loses four characters; a bare "*.*" has none before it and becomes empty.
    if (s.size() >= 3 && s.ends_with("*.*")) s.erase(s.size() >= 4 ? s.size() - 4 : 0);
    return s;
}

std::string FOLDER_OF(std::string_view path) { return SPLIT_PROGRAM_NAME(path).FOLDER; }

std::string NOTEPAD_COMMAND_LINE(std::string_view path) {
    const std::string p = TRIM(path);
    if (p.empty()) return {};
    // Without the cast, a signed char above 127 would be negative and accented names would be
    // refused.
    for (const char c : p)
        if (c == '"' || static_cast<unsigned char>(c) < 32) return {};
    return "NOTEPAD \"" + p + "\"";
}
