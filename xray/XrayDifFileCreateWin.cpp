/*
 * Has the refined file of the current pattern written, then opens it in Notepad.
 */
#include "xray/XrayDifFileCreateWin.h"

#include <string>

#include "shell/TextFiles.h"
#include "shell/WindowsFunctionsWin.h"
#include "spectra/SpecDataManagerWin.h"
#include "xray/XrayImportDialogRoutinesWin.h"
#include "xray/XrayDifFileCreate.h"

DWORD OPEN_CREATED_DIF_FILE() {
    std::string out;
    if (!WRITE_REFINED_PATTERN_FILE(out)) {
        // A filled path means the write itself failed; the other failures end without a message.
        if (!out.empty()) CALLMESSAGEBOX(TEXT_NAMING_FILE(TXT_REFINED_PATTERN_WRITE_FAILED, out), TTL_THEO_WRITE_FAILED);
        return 0;
    }
    return DISPLAY_FILE_IN_NOTEPAD(out);
}
