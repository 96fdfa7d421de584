#ifdef MOLVANE_TEST_HOOKS
#include "support/test_hooks.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

void TestRecord(const char* event, const char* detail)
{
    char path[1024];
    DWORD n = GetEnvironmentVariableA("MOLVANE_TEST_LOG", path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return;
    HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS, 0, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return;
    DWORD written;
    WriteFile(f, event, lstrlenA(event), &written, NULL);
    WriteFile(f, " ", 1, &written, NULL);
    if (detail)
        WriteFile(f, detail, lstrlenA(detail), &written, NULL);
    WriteFile(f, "\r\n", 2, &written, NULL);
    CloseHandle(f);
}

void TestRecordNumber(const char* event, unsigned long number)
{
    char text[16];
    wsprintfA(text, "%lu", number);
    TestRecord(event, text);
}

void TestFaultPoint()
{
    static long remaining = -2;
    static long passed = 0;
    static int trace = -1;
    if (remaining == -2) {
        char value[32];
        DWORD n = GetEnvironmentVariableA("MOLVANE_FAULT_AFTER", value, sizeof value);
        remaining = (n && n < sizeof value) ? atol(value) : -1;
        trace = GetEnvironmentVariableA("MOLVANE_FAULT_TRACE", value, sizeof value) != 0;
    }
    // The trace numbers every point an uninterrupted run passes, so that a
    // soak can choose where to kill.
    if (trace)
        TestRecordNumber("FaultPoint", (unsigned long)++passed);
    if (remaining > 0 && --remaining == 0)
        TerminateProcess(GetCurrentProcess(), 99);
}
#endif
