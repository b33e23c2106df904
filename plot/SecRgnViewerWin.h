// The overview strip's highlight of the main view and its double clicks.
#pragma once
#include "plot/SecRgnViewer.h"
#include "shell/VeldrimaxglobalsWin.h"

// The strip's column over the main view's x range, full strip height (double-click test).
inline HRGN VIEW_ZONE_RGN = nullptr;

// VIEW_ZONE from the window given and the highlight redrawn at once.
void ADJUSTZRGN(float XMIN, float XMAX, float YMIN, float YMAX);
// Removes the highlight last drawn and draws it for the current VIEW_ZONE.
void HIGHLIGHT_ZONE(int action);
enum : int { DBLCLICK_IN_ZONE = 1, DBLCLICK_IN_STRIP = 2, DBLCLICK_FORGET = 3 };
// 1 inside the highlighted column: fitted view and back; 2 elsewhere in the strip: the
// whole primary spectrum; 3 forget the saved view.
void DBLCLICKINRGN(int mode);
