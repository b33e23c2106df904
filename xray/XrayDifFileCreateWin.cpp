#include "xray/XrayDifFileCreateWin.h"

#include <string>

#include "spectra/SpecDataManagerWin.h"
#include "xray/XrayDifFileCreate.h"

DWORD OPEN_CREATED_DIF_FILE() {
    std::string out;
    if (!WRITE_REFINED_PATTERN_FILE(out)) return 0;
    return DISPLAY_FILE_IN_NOTEPAD(out);
}
