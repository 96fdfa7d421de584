#include "support/error_tally.h"

#include <stdlib.h>

void ErrorTally::RecordError(int errorCode)
{
    if (errorCode == 1 || errorCode == 255) {
        if (code == 0)
            code = errorCode;
    } else if (errorCode == 2) {
        if (code == 0 || code == 1)
            code = 2;
    } else {
        code = errorCode;
    }
    ++count;
}

void ErrorTally::RaiseFatal(int errorCode)
{
    RecordError(errorCode);
    // Status 3 is the runtime's status for abnormal termination. _Exit runs
    // no destructor and no exit handler, and unlike abort() or an uncaught
    // exception it puts up no runtime message box that would hold an
    // unattended setup.
    _Exit(3);
}

#ifdef MOLVANE_TEST_HOOKS
bool TestGrowthRefused() { return getenv("MOLVANE_REFUSE_GROWTH") != nullptr; }
#endif
