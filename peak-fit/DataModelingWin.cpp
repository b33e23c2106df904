/*
 * Routes the fit's messages to CALLMESSAGEBOX; only Yes to a question returns true, so an
 * acknowledged error box yields false.
 */
#include "peak-fit/DataModelingWin.h"

#include "peak-fit/DataModeling.h"
#include "shell/WindowsFunctionsWin.h"

void INSTALL_FIT_MESSAGE_BOXES() {
    SET_FIT_MESSAGE_HANDLER([](FIT_MESSAGE kind, const std::string& text, const std::string& title) {
        if (kind == FIT_MESSAGE::QUESTION_YES_NO) return CALLMESSAGEBOX(text, title, MB_YESNO) == IDYES;
        CALLMESSAGEBOX(text, title, MB_OK);
        return false;
    });
}
