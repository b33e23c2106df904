// Names for the tests of file names in the system's code page: a program folder, a data
// folder, a spectrum and a library reference whose names hold letters outside Latin-1
// (or, under code page 1252, the letters of bytes 0x80-0x9F), taken from the first set the
// running code page holds: Japanese (932; each name holds letters whose second byte is
// that of "\": ソ, 表, 能), Cyrillic (1251), Polish (1250), Western European (1252). The
// Japanese set comes first: code page 932 holds the Cyrillic letters too. Natively names
// are bytes and the Japanese set comes as UTF-8.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "shell/FilePaths.h"

struct CODE_PAGE_NAMES {
    std::string SET;        // "932", "1251", "1250" or "1252": which set was taken
    std::string PROGRAM;    // a folder for the program
    std::string DATA;       // a data folder
    std::string SPECTRUM;   // a spectrum file name
    std::string REFERENCE;  // a library reference file name, "Mineral__ID_wavelength.txt"
};

// The names as program names; nullopt when no set fits the code page.
inline std::optional<CODE_PAGE_NAMES> NAMES_IN_CODE_PAGE() {
    struct SET {
        const char* id;
        const char8_t *program, *data, *spectrum, *reference;
    };
    static const SET sets[] = {
        {"932", u8"ソフト表示", u8"能力データ", u8"表面.zirvo", u8"石英表ソ__R050123_532.txt"},
        {"1251", u8"Программа Veldrimax", u8"Данные",
         u8"кальцит.zirvo", u8"Гюбнерит__R050123_532.txt"},
        {"1250", u8"Veldrimax – Łódź", u8"Pomiary źródłowe", u8"kalcyt żółty.zirvo",
         u8"Hübneryt Łódź__R050123_532.txt"},
        {"1252", u8"Veldrimax – €", u8"Daten – € é", u8"Kalzit – €.zirvo",
         u8"Hübnerite – €__R050123_532.txt"},
    };
    for (const SET& s : sets) {
        auto program = PROGRAM_NAME(std::filesystem::path(s.program));
        auto data = PROGRAM_NAME(std::filesystem::path(s.data));
        auto spectrum = PROGRAM_NAME(std::filesystem::path(s.spectrum));
        auto reference = PROGRAM_NAME(std::filesystem::path(s.reference));
        if (program && data && spectrum && reference) return CODE_PAGE_NAMES{s.id, *program, *data, *spectrum, *reference};
    }
    return std::nullopt;
}
