// Page geometry of a printed plot. Portable core.
#pragma once
#include <string>

#include "shell/Veldrimaxglobals.h"

struct PRINT_PAGE_LAYOUT {
    PIXEL_BOX frame, plot, labels;   // frame at 10 % and 90 %; plot inside it; labels below
    int font_height = 0, font_width = 0;
};
// For a printable area of W by H pixels.
PRINT_PAGE_LAYOUT PRINT_LAYOUT(int W, int H);

// The step of a print job that failed: the printer could not be opened, or the document or
// page call that returned an error.
enum class PRINT_STEP { NONE, OPEN, START_DOC, START_PAGE, END_PAGE, END_DOC };
// The message for a failed step on the named printer (at most 100 characters, the name
// shortened to fit); empty for NONE.
std::string PRINT_FAILURE_TEXT(PRINT_STEP step, const std::string& printer);
// The message for a Print (setup false) or Print Setup dialog that failed with the
// common-dialog error code error (not 0, which is Cancel).
std::string PRINT_DIALOG_FAILURE_TEXT(bool setup, unsigned long error);
