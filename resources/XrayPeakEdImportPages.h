// Control identifiers of the peak editor page (dialog 104), import page (dialog 105) and Theoretical Spectrum dialog (117).
#pragma once

