// No test makes a thread, or queues a call, in a process of the program
// under test: Wine makes such a thread from a signal handler that may have
// interrupted the program in malloc, and then the program and the test hang
// without a time-out (tests/wine/wt/inside_view.cpp). The tests reach
// into the program's processes through the reader's hook alone, which runs
// in a window's own thread as it takes a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "native/wt/source_scan.h"

namespace {

namespace fs = std::filesystem;

const char* const ThreadMakingCalls[] = {"CreateRemoteThread", "NtCreateThreadEx", "NtCreateThread",
                                         "RtlCreateUserThread", "QueueUserAPC",    "NtQueueApcThread",
                                         "SetThreadContext",   "NtSetContextThread"};
const char* const Hooks[] = {"SetWindowsHookEx"};
const char ReaderFile[] = "wine/wt/inside_view.cpp";

TEST(ProgramProcesses, NoTestMakesAThreadInThemAndOnlyTheReaderHooksThem)
{
    fs::path tests = fs::path(MOLVANE_SOURCE_DIR) / "tests";
    std::vector<std::string> threads, hooksElsewhere, readerHooks;
    for (const fs::path& file : wt::source_scan::SourcesBelow(tests)) {
        std::string name = file.generic_string();
        std::string code = wt::source_scan::CodeOnly(wt::source_scan::Read(tests / file));
        for (const std::string& call : wt::source_scan::CallsIn(name, code, ThreadMakingCalls))
            threads.push_back(call);
        for (const std::string& call : wt::source_scan::CallsIn(name, code, Hooks))
            (name == ReaderFile ? readerHooks : hooksElsewhere).push_back(call);
    }
    EXPECT_TRUE(threads.empty()) << "calls that make a thread in another process:\n"
                                 << wt::source_scan::Listed(threads);
    EXPECT_TRUE(hooksElsewhere.empty()) << "hooks set outside " << ReaderFile << ":\n"
                                        << wt::source_scan::Listed(hooksElsewhere);
    // The scan sees the reader's own hook, so a scan that sees nothing
    // cannot pass for a clean one.
    EXPECT_EQ(1u, readerHooks.size());
}

}  // namespace
