// Control identifiers of the Raman Library page (dialog 113) and its popup menu.
#pragma once

#define IDR_SEARCH_MENU         114     // popup menu of the result list (a menu, not dialog 114)
#define IDM_SEARCH_VIEW         30043   // "View...": add or remove the row's spectrum
#define IDM_SEARCH_OPEN_SITE    30044   // the row's entry on the reference database's site

#define IDC_SEARCH_LIST         1058    // result list: match, name, database id
#define IDC_SEARCH_BUTTON       1038    // "Search" ("Compile" while the library has no entries)
#define IDC_SEARCH_STATUS       1064    // status line
#define IDC_SEARCH_DETAILS      1117    // mineral details of the focused row
