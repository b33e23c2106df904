// Scrolling the main view sideways by a third of its width. Portable core.
#pragma once

// Moves the x window (xmin, xmax) one third of its width towards larger x (direction 1)
// or smaller x (direction 2), stopping at the data limits. True when the window moved;
// false, with the window as it was, when it already reaches the limit in that direction,
// or when the moved window would leave the data range or be inverted (a view wider than
// the data). Other directions only check that the window lies within the data.
bool SCROLL_X_WINDOW(int direction, float& xmin, float& xmax, float data_xmin, float data_xmax);
