// Linked into every Wine suite: a test still running after five minutes is
// taken for hung. The suite then says which test it was and which windows
// were up, and ends with 1, long before the test runner's own time-out,
// which would end it without a word. The longest suite takes about two
// minutes on two cores, its longest test far less.
// For the harness's own test of the watch (tests/harness): a limit in
// seconds in MOLVANE_TEST_TIME_LIMIT_S, and MOLVANE_HARNESS_HANG=1 adds a
// test that never ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

DWORD TimeLimitMs()
{
    char seconds[16] = "";
    DWORD n = GetEnvironmentVariableA("MOLVANE_TEST_TIME_LIMIT_S", seconds, sizeof seconds);
    DWORD limit = n > 0 && n < sizeof seconds ? (DWORD)strtoul(seconds, nullptr, 10) : 0;
    return (limit ? limit : 300) * 1000;
}

CRITICAL_SECTION lock;
std::string running;  // the test's full name, "" between tests
DWORD startedAt;

void Say(const std::string& text)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), (DWORD)text.size(), &written, nullptr);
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

DWORD WINAPI Watch(LPVOID)
{
    const DWORD limit = TimeLimitMs();
    for (;;) {
        Sleep(1000);
        EnterCriticalSection(&lock);
        std::string name = running;
        DWORD took = GetTickCount() - startedAt;
        LeaveCriticalSection(&lock);
        if (name.empty() || took < limit)
            continue;
        fflush(stdout);
        Say("\n[  HUNG    ] " + name + " still runs after " + std::to_string(took / 1000) +
            " s; the windows up:\n");
        EnumWindows(SayWindow, 0);
        // Not ExitProcess: the hung thread may hold a lock that the exit
        // would wait for.
        TerminateProcess(GetCurrentProcess(), 1);
    }
}

class HungTestWatch : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        EnterCriticalSection(&lock);
        running = std::string(test.test_suite_name()) + "." + test.name();
        startedAt = GetTickCount();
        LeaveCriticalSection(&lock);
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        EnterCriticalSection(&lock);
        running.clear();
        LeaveCriticalSection(&lock);
    }
};

class HungTestWatchSetUp : public ::testing::Environment {
    void SetUp() override
    {
        InitializeCriticalSection(&lock);
        ::testing::UnitTest::GetInstance()->listeners().Append(new HungTestWatch);
        CloseHandle(CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr));
    }
};

const ::testing::Environment* const Registered = ::testing::AddGlobalTestEnvironment(new HungTestWatchSetUp);

class NeverEnds : public ::testing::Test {
    void TestBody() override { Sleep(INFINITE); }
};

bool RegisterNeverEnds()
{
    char hang[4] = "";
    if (GetEnvironmentVariableA("MOLVANE_HARNESS_HANG", hang, sizeof hang) != 1 || hang[0] != '1')
        return false;
    ::testing::RegisterTest("HungTestWatch", "NeverEnds", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new NeverEnds; });
    return true;
}
const bool NeverEndsRegistered = RegisterNeverEnds();

}  // namespace
