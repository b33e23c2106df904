#include "plot/MainRgnViewerWin.h"
