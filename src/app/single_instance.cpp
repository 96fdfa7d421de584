#include "app/single_instance.h"

#include <windows.h>

#include "support/platform.h"
#include "support/product_names.h"
#include "support/test_hooks.h"
#include "support/text.h"

static bool ObjectName(char* name, size_t capacity, const char* base)
{
    // The NT family from Windows 2000 on has namespaces; "Local\" keeps the
    // claim within the logon session. Older systems know one namespace.
    return CopyText(name, capacity, NtMajorVersion() >= 5 ? "Local\\" : "") && AppendText(name, capacity, base);
}

// The owner record holds the running instance's process id, so that a
// second one can find its windows.
static void RecordOwner()
{
    char name[64];
    if (!ObjectName(name, sizeof name, ClaimOwnerName))
        return;
    // Left open, like the mutex: the object lives as long as this process.
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(DWORD), name);
    if (!mapping)
        return;
    DWORD* pid = (DWORD*)MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(DWORD));
    if (pid) {
        *pid = GetCurrentProcessId();
        UnmapViewOfFile(pid);
    }
}

static DWORD OwnerProcess()
{
    char name[64];
    if (!ObjectName(name, sizeof name, ClaimOwnerName))
        return 0;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (!mapping)
        return 0;
    DWORD owner = 0;
    const DWORD* pid = (const DWORD*)MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(DWORD));
    if (pid) {
        owner = *pid;
        UnmapViewOfFile(pid);
    }
    CloseHandle(mapping);
    return owner;
}

struct WindowSearch {
    DWORD pid;
    HWND found;
};

// The window the user can act on: visible and enabled (a dialog that has
// a modal one open over it is disabled). The windows searched are top-level
// ones, so their own style bits say so.
static BOOL CALLBACK FindOwnerWindow(HWND window, LPARAM parameter)
{
    WindowSearch* search = (WindowSearch*)parameter;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid || (GetWindowLongA(window, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE)
        return TRUE;
    search->found = window;
    return FALSE;
}

bool BringClaimHolderToFront()
{
    WindowSearch search = {OwnerProcess(), NULL};
    if (search.pid == 0 || search.pid == GetCurrentProcessId())
        return false;
    EnumWindows(FindOwnerWindow, (LPARAM)&search);
    if (!search.found)
        return false;
    if (GetWindowLongA(search.found, GWL_STYLE) & WS_MINIMIZE)
        ShowWindow(search.found, SW_RESTORE);
    SetForegroundWindow(search.found);
    return true;
}

bool ClaimSingleInstance(unsigned long waitMs)
{
    char name[64];
    if (!ObjectName(name, sizeof name, ClaimMutexName))
        return true;
    // The claim is the mutex owned, not merely open: a process that only
    // holds a handle to it holds nobody back, and the claim of a process
    // that ended (abandoned) passes to the next. Never released or closed:
    // it ends when the process does, killed or not (README.md: What a
    // killed run leaves).
    HANDLE mutex = CreateMutexA(NULL, FALSE, name);
    // A mutex that cannot be made at all holds nobody back.
    if (!mutex)
        return true;
    DWORD waited = WaitForSingleObject(mutex, 0);
    if (waited == WAIT_TIMEOUT && waitMs) {
        TEST_RECORD("SingleInstance", "waits");
        waited = WaitForSingleObject(mutex, waitMs);
    }
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        TEST_RECORD("SingleInstance", "another instance runs");
        return false;
    }
    RecordOwner();
    return true;
}
