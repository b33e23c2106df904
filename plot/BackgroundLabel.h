// Grid steps, grid line values and axis label texts of the main plot (and of the
// printed page). Portable core, all in 32-bit reals: the line count depends on it.
#pragma once
#include "shell/Veldrimaxglobals.h"

#include <string>
#include <vector>

// Grid step and start value for the range lo..hi (hi > lo).
void GET_DIST_STEP(float lo, float hi, float& step, float& start);
// The same on the x window (XMIN, XMAX) and on the y window (YMIN, YMAX) of a record.
void GET_DIST_STPH(const RGN_VIEW& rec, float& step, float& start);
void GET_DIST_STPV(const RGN_VIEW& rec, float& step, float& start);

struct GRID_LINE { float value; bool labelled; };
// Lines at every half step strictly inside lo..hi, found by repeated 32-bit addition of
// step/2 from start - step/2; every second line counted from the lowest carries a label.
std::vector<GRID_LINE> GRID_LINE_VALUES(float lo, float hi, float step, float start);
// Label of a grid value: fixed point with at most 3 decimals when step < 1, else the
// nearest whole number; no blanks around it.
std::string GRID_LABEL_TEXT(float value, float step);
// Centre column of a label `width` pixels wide meant to be centred on column px within
// the columns left..right (right exclusive): px itself when the label fits there, else
// shifted inward until its end touches the edge. False when the label is wider than the
// room: it is then left out rather than cut.
bool LABEL_CENTRE_INSIDE(int px, int width, int left, int right, int& centre);
