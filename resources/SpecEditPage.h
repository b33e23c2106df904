// Control identifiers of the SpecEdit page (dialog 114).
#pragma once

