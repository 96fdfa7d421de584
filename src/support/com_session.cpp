#include "support/com_session.h"

#include <windows.h>

#include "support/dll_search.h"
#include "support/test_hooks.h"

namespace {
enum ComStarted { NoCom, ComForDialogs, ComWithoutWindow };
ComStarted g_started;
}  // namespace

void StartComForDialogs()
{
    if (g_started != NoCom)
        return;
    // Its result is not needed: a failed start leaves the calls that need
    // COM to fail on their own.
    OleInitialize(NULL);
    g_started = ComForDialogs;
    TEST_STAMP("OleInitialize");
}

void StartCom()
{
    if (g_started != NoCom)
        return;
    // Without a dialog the multithreaded apartment serves: the shell-link
    // object lives in any apartment, and COM hosts an object that needs a
    // single-threaded one in an apartment of its own. The single-threaded
    // apartment would keep a window of COM's, whose first window loads the
    // display driver. Windows 95 without DCOM has no CoInitializeEx; there
    // OleInitialize it is.
    typedef HRESULT(WINAPI * InitializeEx)(LPVOID, DWORD);
    HMODULE ole = LoadSystemLibrary("ole32.dll");
    InitializeEx initializeEx = ole ? (InitializeEx)(void (*)())GetProcAddress(ole, "CoInitializeEx") : NULL;
    if (initializeEx && SUCCEEDED(initializeEx(NULL, COINIT_MULTITHREADED))) {
        g_started = ComWithoutWindow;
        TEST_STAMP("CoInitializeEx");
        return;
    }
    StartComForDialogs();
}

void EndCom()
{
    if (g_started == ComForDialogs)
        OleUninitialize();
    else if (g_started == ComWithoutWindow)
        CoUninitialize();
    g_started = NoCom;
}
