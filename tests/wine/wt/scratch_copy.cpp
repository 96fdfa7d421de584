/*
 * Runs the current test a second time from a copied executable in a folder named after the test.
 * The original process starts the copy with a marker in its environment and judges it by exit code
 * and printed summary. The copy finds that marker and goes on into the test body, which keeps it
 * from starting a further copy.
 */
#include "wine/wt/scratch_copy.h"

#include <gtest/gtest.h>

#include "wine/wt/wine_test.h"

namespace wt {

static const char CopyMarker[] = "MOLVANE_SCRATCH_COPY";

bool InScratchCopy() { return !Env(CopyMarker).empty(); }

static std::string CurrentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

std::string ScratchFolder()
{
    // Parameterised names hold slashes that would nest folders: Suite/Case.Name/0 becomes
    // Suite_Case.Name_0.
    std::string name = CurrentTestName();
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    return "C:\\scratch\\" + name;
}

ScratchRun RunInScratchCopy(const std::vector<std::pair<std::string, std::string>>& environment, DWORD timeoutMs)
{
    std::string folder = ScratchFolder();
    MakeDirs(folder);
    std::string self = TestBinaryPath();
    std::string copy = Join(folder, self.substr(self.find_last_of('\\') + 1));
    if (!FileExists(copy) && !CopyOne(self, copy))
        return ScratchRun{(DWORD)-1, "cannot copy " + self + " to " + copy};
    Environment all = environment;
    all.emplace_back(CopyMarker, "1");
    ChildRun run = RunTestBinary(copy, CurrentTestName(), folder, all, timeoutMs);
    return ScratchRun{run.exitCode, run.output};
}

bool RanInScratchCopy()
{
    if (InScratchCopy())
        return false;
    ScratchRun run = RunInScratchCopy();
    RemoveTree(ScratchFolder());
    // A skipped test exits with 0 too, so the summary line decides. GTEST_SKIP returns without a
    // value, hence the void lambda.
    if (run.exitCode == 0 && run.output.find("[  SKIPPED ] 1 test") != std::string::npos) {
        // Marks the original skipped too, with the copy's reason.
        [&run] { GTEST_SKIP() << run.output; }();
        return true;
    }
    // A filter that matched nothing would pass as well.
    EXPECT_TRUE(run.exitCode == 0 && run.output.find("[  PASSED  ] 1 test") != std::string::npos)
        << "the copy in " << ScratchFolder() << " ended with " << run.exitCode << ":\n" << run.output;
    return true;
}

}  // namespace wt
