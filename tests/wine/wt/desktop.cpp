#include "wine/wt/desktop.h"

#include <windows.h>

namespace wt {

// Wine 8 closes a desktop once "only the owner of its window is left": when
// a thread leaves the desktop and the threads still using it are as many as
// the threads of that owner, the desktop's explorer. But a thread of the
// explorer that ends has already left the users when its process's threads
// are counted, so the count also matches when an explorer thread ends while
// exactly one thread of another process is on the desktop. That is a test
// process between two steps: a single thread, its children gone, and the
// explorer ending an idle worker some time after the last shell
// notification. The explorer then quits and takes the desktop's X window
// with it, while the test process keeps the closed desktop and hands it to
// every program it starts afterwards: their first window fails in
// X_CreateWindow with BadWindow on that X window, and no dialog can be made
// for the rest of the run. A second thread of the test process, which does
// nothing but stay, means two threads of another process use the desktop
// whenever one of the explorer's ends, so the count never matches until the
// test process ends.
static DWORD WINAPI StayOnDesktop(LPVOID)
{
    Sleep(INFINITE);
    return 0;
}

void KeepDesktopOpen()
{
    static HANDLE keeper;
    // A thread uses the desktop of its process from its start; the process
    // has one since user32 was loaded, as it always is in these programs.
    if (!keeper && GetThreadDesktop(GetCurrentThreadId()))
        keeper = CreateThread(NULL, 0, StayOnDesktop, NULL, 0, NULL);
}

}  // namespace wt
