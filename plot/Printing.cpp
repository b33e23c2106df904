/*
 * Places a plot, its frame and its labels on a page as fractions of the printable area, and words
 * the messages for a failed print step or dialog.
 */
#include "plot/Printing.h"

#include "plot/Region_Functs.h"

#include <cstdio>

PRINT_PAGE_LAYOUT PRINT_LAYOUT(int W, int H) {
    PRINT_PAGE_LAYOUT p;
    const float w = static_cast<float>(W), h = static_cast<float>(H);
    p.frame = PIXEL_BOX{NEAREST_INT(0.1f * w), NEAREST_INT(0.1f * h), NEAREST_INT(0.9f * w), NEAREST_INT(0.9f * h)};
    // The inset scales with the page: a width of 3000 gives a frame from 300 to 2700 and a plot
    // from 310 to 2690.
    const int dx = NEAREST_INT(w / 300.0f), dy = NEAREST_INT(h / 300.0f);
    p.plot = PIXEL_BOX{p.frame.left + dx, p.frame.top + dy, p.frame.right - dx, p.frame.bottom - dy};
    p.labels = PIXEL_BOX{0, p.frame.bottom, W, H};
    p.font_height = NEAREST_INT(h / 100.0f);
    p.font_width = NEAREST_INT(w / 160.0f);
    return p;
}

std::string PRINT_FAILURE_TEXT(PRINT_STEP step, const std::string& printer) {
    const char* what = "";
    switch (step) {
    case PRINT_STEP::NONE: return {};
    case PRINT_STEP::OPEN: what = "the printer could not be opened"; break;
    case PRINT_STEP::START_DOC: what = "the document could not be started"; break;
    case PRINT_STEP::START_PAGE: what = "the page could not be started"; break;
    case PRINT_STEP::END_PAGE: what = "the page could not be finished"; break;
    case PRINT_STEP::END_DOC: what = "the document could not be finished"; break;
    }
    const std::string head = "Printing on \"", tail = std::string("\" failed: ") + what + ".";
    // The longest reason, for END_DOC, makes a tail of 45 characters; with the head's 13 that
    // leaves 42 for the name. Longer wording must keep this unsigned subtraction from going below
    // zero.
    const std::size_t room = 100 - head.size() - tail.size();
    return head + printer.substr(0, room) + tail;
}

std::string PRINT_DIALOG_FAILURE_TEXT(bool setup, unsigned long error) {
    char code[16] = "";
    // Uppercase hexadecimal without a prefix, so 4101 appears as 1005.
    std::snprintf(code, sizeof code, "%lX", error);
    return std::string(setup ? "The Print Setup dialog" : "The Print dialog") + " failed (error " + code +
           "): nothing was " + (setup ? "changed." : "printed.");
}
