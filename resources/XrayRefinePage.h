// Control identifiers of the refinement page (dialog 102).
#pragma once

