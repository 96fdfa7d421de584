// The release executable as the Windows loader meets it, read from the file
// itself: a randomised base and no-execute kept with the relocations they
// need, no unwind tables, only the DLLs every mode needs loaded with the
// process, and its size budget.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <set>

#include "wine/wt/pe_image.h"
#include "wine/wt/wine_test.h"

namespace {

class ExecutableImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        image = wt::ReadPeImage(wt::Join(wt::ReleaseDir(), "Uninstall.exe"));
        ASSERT_TRUE(image.valid);
    }
    bool HasSection(const std::string& prefix) const
    {
        for (const wt::PeSection& s : image.sections)
            if (s.name.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    wt::PeImage image;
};

TEST_F(ExecutableImage, KeepsAddressSpaceRandomisation)
{
    EXPECT_TRUE(image.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
}

TEST_F(ExecutableImage, KeepsNoExecute) { EXPECT_TRUE(image.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT); }

TEST_F(ExecutableImage, KeepsTheRelocationsARandomisedBaseNeeds)
{
    EXPECT_FALSE(image.fileCharacteristics & IMAGE_FILE_RELOCS_STRIPPED);
    EXPECT_GT(image.relocationBytes, 0u);
    EXPECT_TRUE(HasSection(".reloc"));
}

TEST_F(ExecutableImage, CarriesNoUnwindTables) { EXPECT_FALSE(HasSection(".eh_fram")); }

// The windows, the shell and COM serve some modes only: user32, gdi32, ole32
// and shell32 are loaded at their first call, not with the process.
TEST_F(ExecutableImage, ImportsOnlyTheDllsEveryModeNeeds)
{
    const std::set<std::string> expected = {"kernel32.dll", "advapi32.dll", "msvcrt.dll"};
    EXPECT_EQ(expected, std::set<std::string>(image.imports.begin(), image.imports.end()));
}

TEST_F(ExecutableImage, FitsItsSizeBudget) { EXPECT_LE(image.fileSize, 40u * 1024u); }

std::set<std::string> LoadedModules(DWORD pid)
{
    std::set<std::string> names;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE)
        return names;
    MODULEENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL ok = Module32First(snapshot, &entry); ok; ok = Module32Next(snapshot, &entry)) {
        CharLowerA(entry.szModule);
        names.insert(entry.szModule);
    }
    CloseHandle(snapshot);
    return names;
}

// "/wait" sleeps two seconds after start-up: long enough to look at the
// modules of a process whose start-up is over.
TEST(ServiceMode, LoadsNoWindowingComOrShellDll)
{
    std::string folder = wt::MakeInstallFolder("C:\\ImageTest", wt::Build::Release);
    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + wt::Join(folder, "Uninstall.exe") + "\" /wait", folder));
    std::set<std::string> modules;
    for (int i = 0; i < 100 && child.Wait(0) == STILL_ACTIVE && !modules.count("advapi32.dll"); ++i) {
        Sleep(10);
        modules = LoadedModules(child.pi.dwProcessId);
    }
    // The imports are in: start-up is past the loader, and its few steps
    // before the two seconds' sleep take far less than this.
    ASSERT_TRUE(modules.count("advapi32.dll"));
    Sleep(200);
    modules = LoadedModules(child.pi.dwProcessId);
    ASSERT_EQ(STILL_ACTIVE, child.Wait(0));
    EXPECT_FALSE(modules.count("user32.dll"));
    EXPECT_FALSE(modules.count("gdi32.dll"));
    EXPECT_FALSE(modules.count("ole32.dll"));
    EXPECT_FALSE(modules.count("shell32.dll"));
    EXPECT_FALSE(modules.count("riched32.dll"));
    EXPECT_EQ(0u, child.Wait(10000));
}

}  // namespace
