// Control identifiers of the Raman Library page (dialog 113) and its popup menu.
#pragma once

