// Saving the primary spectrum (Win32 half).
#pragma once
#include <string>

#include "shell/VeldrimaxglobalsWin.h"
#include "spectra/SpecDataFileExport.h"   // the writer, its lines and the messages

// The name chosen in the last Save As.
inline std::string OUTPUTFILENAME;

// 1 Save As (file dialog), 2 Save (the primary spectrum's own file); others nothing.
void ORGANIZE_SAVEFILE(int mode);
// The save dialog titled "Spectrum Data File"; true with the chosen path in name.
bool GET_SAVEAS_FILENAME(std::string& name);
// Writes the primary spectrum to path, reporting its own failures; an existing file is
// replaced whole or, when writing fails, left as it was.
void SAVEOUTPUTFILE(const std::string& path);
