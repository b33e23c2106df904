#include "plot/SpecRgnArraysWin.h"
