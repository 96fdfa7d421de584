#include "support/ole_session.h"

#include <windows.h>

#include "support/test_hooks.h"

static bool g_oleStarted;

void StartOle()
{
    if (g_oleStarted)
        return;
    // Its result is not needed: a failed start leaves the calls that need
    // OLE to fail on their own, as before.
    OleInitialize(NULL);
    g_oleStarted = true;
    TEST_STAMP("OleInitialize");
}

void EndOle()
{
    if (g_oleStarted)
        OleUninitialize();
    g_oleStarted = false;
}
