/*
 * Gives the probe build its log records, time stamps, kill points, denied folders and hidden
 * exports, each switched on by its own environment variable. Records are written at once and the
 * file closed again, so they outlast a kill; stamps stay in memory until TestWriteStamps and are
 * lost with the process.
 */
#ifdef MOLVANE_TEST_HOOKS
#include "support/test_hooks.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Appends "event detail\r\n" to the file the environment variable names.
static void AppendRecord(const char* variable, const char* event, const char* detail)
{
    char path[1024];
    DWORD n = GetEnvironmentVariableA(variable, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return;
    // Append access without general write access puts each write at the file's current end, so
    // processes sharing the log do not overwrite each other. A record is several writes, though,
    // so records of two processes can mix.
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

void TestRecord(const char* event, const char* detail) { AppendRecord("MOLVANE_TEST_LOG", event, detail); }

void TestRecordNumber(const char* event, unsigned long number)
{
    char text[16];
    wsprintfA(text, "%lu", number);
    TestRecord(event, text);
}

bool TestChangeDenied(const char* path)
{
    char folder[1024];
    DWORD n = GetEnvironmentVariableA("MOLVANE_DENIED_FOLDER", folder, sizeof folder);
    if (n == 0 || n >= sizeof folder || lstrlenA(path) < (int)n)
        return false;
    char head[1024];
    lstrcpynA(head, path, (int)n + 1);
    // The folder's name must end where the match ends: with C:\A denied, C:\A and C:\A\x match,
    // C:\AB does not.
    return lstrcmpiA(head, folder) == 0 && (path[n] == '\\' || path[n] == '\0');
}

void TestFaultPoint()
{
    static long remaining = -2;
    static long passed = 0;
    static int trace = -1;
    // -2 means the environment has not been read yet, -1 that no kill is wanted; a value of 0
    // kills nowhere either.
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
    // With 3 the count falls to 2, 1, 0 and the third point kills. TerminateProcess runs no
    // destructors or exit handlers, so the run stops as abruptly as a real kill.
    if (remaining > 0 && --remaining == 0)
        TerminateProcess(GetCurrentProcess(), 99);
}

bool TestHidesExport(const char* name)
{
    char names[512];
    DWORD n = GetEnvironmentVariableA("MOLVANE_HIDDEN_EXPORTS", names, sizeof names);
    if (n == 0 || n >= sizeof names)
        return false;
    int length = lstrlenA(name);
    for (const char* p = names; *p;) {
        const char* end = p;
        while (*end && *end != ',')
            ++end;
        // Comparing the length first keeps a name from matching the mere beginning of a longer one
        // in the list.
        if (end - p == length && memcmp(p, name, length) == 0)
            return true;
        p = *end ? end + 1 : end;
    }
    return false;
}

namespace {
struct Stamp {
    const char* step;
    LONGLONG ticks;
};
Stamp g_stamps[64];
int g_stampCount;
}  // namespace

void TestStamp(const char* step)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Once the store is full, further stamps are dropped without notice.
    if (g_stampCount < (int)(sizeof g_stamps / sizeof g_stamps[0]))
        g_stamps[g_stampCount++] = {step, now.QuadPart};
}

void TestWriteStamps()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int i = 0; i < g_stampCount; ++i) {
        // The counter is shared by every process, so the benchmark can set
        // these against its own clock.
        ULONGLONG t = (ULONGLONG)g_stamps[i].ticks;
        ULONGLONG f = (ULONGLONG)frequency.QuadPart;
        // Whole seconds and the rest are converted apart, because ticks times a million could
        // overflow 64 bits. At 10,000,000 ticks a second, 25,000,000 ticks give 2,000,000 +
        // 500,000 microseconds.
        ULONGLONG us = t / f * 1000000 + t % f * 1000000 / f;
        char digits[24];
        int n = sizeof digits - 1;
        digits[n] = '\0';
        do {
            digits[--n] = (char)('0' + us % 10);
            us /= 10;
        } while (us && n > 0);
        char event[96];
        wsprintfA(event, "Stamp %.80s", g_stamps[i].step);
        AppendRecord("MOLVANE_STAMP_LOG", event, digits + n);
    }
    g_stampCount = 0;
}
#endif
