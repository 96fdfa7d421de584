// Linked into every Wine suite: a test still running after five minutes is
// taken for hung, and so is the suite's own start, or what follows a test,
// when it takes as long. The suite then says which test (or which stretch
// between tests) it was and which windows were up, and ends with 1, long
// before the test runner's own time-out, which would end it without a word.
// The longest suite takes about two minutes on two cores, its longest test
// far less.
// A test that faults (an index past its table, say) is named at once and
// ends the suite with 1 too. Left to Wine, the fault would start the
// debugger, which holds every thread of the suite, the watch's included,
// until it is done; when the debugger waits for a person, that is forever.
// For the harness's own test of the watch (tests/harness): a limit in
// seconds in MOLVANE_TEST_TIME_LIMIT_S, and MOLVANE_HARNESS_HANG=1 adds a
// test that never ends and one that reads past the end of its table.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <new>
#include <string>
#include <vector>

namespace {

DWORD TimeLimitMs()
{
    char seconds[16] = "";
    DWORD n = GetEnvironmentVariableA("MOLVANE_TEST_TIME_LIMIT_S", seconds, sizeof seconds);
    DWORD limit = n > 0 && n < sizeof seconds ? (DWORD)strtoul(seconds, nullptr, 10) : 0;
    return (limit ? limit : 300) * 1000;
}

// What runs now: a test's full name, or the stretch before the first test
// or after one. Fixed storage, and nothing the watch does allocates: a hung
// or faulting thread may hold the heap's lock.
CRITICAL_SECTION lock;
char running[600];
DWORD startedAt;

void Enter(const char* first, const char* suite = "", const char* test = "")
{
    EnterCriticalSection(&lock);
    if (lstrlenA(first) + lstrlenA(suite) + 1 + lstrlenA(test) < (int)sizeof running)
        wsprintfA(running, "%s%s%s%s", first, suite, *test ? "." : "", test);
    else
        lstrcpyA(running, "a test whose name is too long to show");
    startedAt = GetTickCount();
    LeaveCriticalSection(&lock);
}

void Say(const char* text)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, (DWORD)lstrlenA(text), &written, nullptr);
}

// GetWindowTextA reads another process's caption without a message, so a
// hung window cannot hang the report.
BOOL CALLBACK SayWindow(HWND window, LPARAM)
{
    if (!IsWindowVisible(window))
        return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[64] = "", caption[256] = "", line[400];
    GetClassNameA(window, cls, sizeof cls);
    GetWindowTextA(window, caption, sizeof caption);
    wsprintfA(line, "  window of process %lu: class %s, caption \"%s\"\n", pid, cls, caption);
    Say(line);
    return TRUE;
}

DWORD WINAPI EndSoon(LPVOID)
{
    Sleep(10000);
    TerminateProcess(GetCurrentProcess(), 1);
    return 0;
}

// Reports what ran and the windows up, then ends the suite with 1. The
// output the suite had buffered goes first, unless the stuck thread holds
// its lock: the suite ends within ten seconds either way. Not ExitProcess:
// the stuck thread may hold a lock that the exit would wait for.
void EndSuite(const char* report)
{
    CloseHandle(CreateThread(nullptr, 0, EndSoon, nullptr, 0, nullptr));
    fflush(stdout);
    Say(report);
    Say("; the windows up:\n");
    EnumWindows(SayWindow, 0);
    TerminateProcess(GetCurrentProcess(), 1);
}

DWORD WINAPI Watch(LPVOID)
{
    const DWORD limit = TimeLimitMs();
    char name[sizeof running], report[sizeof running + 100];
    for (;;) {
        Sleep(1000);
        EnterCriticalSection(&lock);
        lstrcpyA(name, running);
        DWORD took = GetTickCount() - startedAt;
        LeaveCriticalSection(&lock);
        if (took < limit)
            continue;
        wsprintfA(report, "\n[  HUNG    ] %s still runs after %lu s", name, took / 1000);
        EndSuite(report);
    }
}

// Runs on the faulting thread; the name is read without the lock, which
// the faulting thread may hold.
LONG WINAPI SayFault(EXCEPTION_POINTERS* fault)
{
    const EXCEPTION_RECORD* record = fault->ExceptionRecord;
    char report[sizeof running + 160];
    wsprintfA(report, "\n[  FAULT   ] %s: exception 0x%08lX at %p", running, record->ExceptionCode,
              record->ExceptionAddress);
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2)
        wsprintfA(report + lstrlenA(report), " (%s address %p)",
                  record->ExceptionInformation[0] == 0 ? "reading" : "writing", (void*)record->ExceptionInformation[1]);
    EndSuite(report);
    return EXCEPTION_EXECUTE_HANDLER;
}

class HungTestWatch : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override { Enter("", test.test_suite_name(), test.name()); }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        Enter("the suite after ", test.test_suite_name(), test.name());
    }
};

// From the program's start, before any test or environment runs.
bool StartWatch()
{
    InitializeCriticalSection(&lock);
    Enter("the suite's start");
    SetUnhandledExceptionFilter(SayFault);
    ::testing::UnitTest::GetInstance()->listeners().Append(new HungTestWatch);
    CloseHandle(CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr));
    return true;
}
const bool WatchStarted = StartWatch();

class NeverEnds : public ::testing::Test {
    void TestBody() override { Sleep(INFINITE); }
};

// The slip the watch is there for: a loop bounded by the program's count
// of rows over a table of the tests' own that has one row fewer. The rows
// end where readable memory ends, so that the read past them faults every
// time rather than whenever the memory after them happens not to be mapped.
class IndexesPastItsTable : public ::testing::Test {
    void TestBody() override
    {
        using Row = std::vector<std::string>;
        const int rows = 12, programRows = rows + 1;
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        // Two pages reserved, the first made readable.
        char* pages = (char*)VirtualAlloc(nullptr, 2 * system.dwPageSize, MEM_RESERVE, PAGE_NOACCESS);
        ASSERT_TRUE(pages != nullptr);
        ASSERT_TRUE(VirtualAlloc(pages, system.dwPageSize, MEM_COMMIT, PAGE_READWRITE) != nullptr);
        Row* table = (Row*)(pages + system.dwPageSize) - rows;
        for (int i = 0; i < rows; ++i)
            new (&table[i]) Row{".x" + std::to_string(i)};
        size_t extensions = 0;
        for (int type = 0; type < programRows; ++type)
            for (const std::string& e : table[type])
                extensions += e.size();
        ADD_FAILURE() << "read past the table without a fault (" << extensions << " bytes)";
    }
};

bool RegisterHarnessTests()
{
    char hang[4] = "";
    if (GetEnvironmentVariableA("MOLVANE_HARNESS_HANG", hang, sizeof hang) != 1 || hang[0] != '1')
        return false;
    ::testing::RegisterTest("HungTestWatch", "NeverEnds", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new NeverEnds; });
    ::testing::RegisterTest("HungTestWatch", "IndexesPastItsTable", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new IndexesPastItsTable; });
    return true;
}
const bool HarnessTestsRegistered = RegisterHarnessTests();

}  // namespace
