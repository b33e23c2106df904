// Control identifiers of the X-Ray page (dialog 101) and the X-ray preferences page (dialog 103).
#pragma once

