// The process-wide error tally of a program other than Uninstall.exe.
#include "support/error_tally.h"

ErrorTally& TheErrorTally()
{
    static ErrorTally tally;
    return tally;
}
