// The process-wide error tally for a native test program; the product
// defines its own with its other process-wide objects.
#pragma once
#include "support/error_tally.h"

ErrorTally& TheErrorTally()
{
    static ErrorTally tally;
    return tally;
}
