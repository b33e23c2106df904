// The Raman library driver as the Win32 program calls it. CREATE_SEARCH_LIB and its modes
// are portable (CreateLibraryFile.h); the Raman Library page reaches the library work
// through the RAMAN_PAGE interface of SearchMatchDialog.h.
#pragma once
#include "raman-search/CreateLibraryFile.h"
#include "raman-search/SearchMatchDialog.h"
