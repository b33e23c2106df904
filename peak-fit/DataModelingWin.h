// Win32 half of the profile fit: its error box and "Keep Going?" question as message boxes
// owned by the main window.
#pragma once

// Hands the fit a handler that shows its messages through CALLMESSAGEBOX (OK for the
// error, Yes/No for the question, Yes meaning go on). Called once at start-up.
void INSTALL_FIT_MESSAGE_BOXES();
