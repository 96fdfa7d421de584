// The release executable as the Windows loader meets it, read from the file
// itself: a randomised base and no-execute kept with the relocations they
// need, no unwind tables, only the DLLs every mode needs loaded with the
// process, its size budget, its icons and its manifest.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>
#include <tlhelp32.h>

#include <set>
#include <string>
#include <vector>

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

// 44 KiB: the ownership record and what it needs came to about 4.5 KiB.
TEST_F(ExecutableImage, FitsItsSizeBudget) { EXPECT_LE(image.fileSize, 44u * 1024u); }

// The release executable's resources, as the loader and the shell read them.
class ExecutableResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        exe = wt::Join(wt::ReleaseDir(), "Uninstall.exe");
        module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(module != nullptr);
    }
    void TearDown() override
    {
        if (module)
            FreeLibrary(module);
    }
    std::string exe;
    HMODULE module = nullptr;
};

BOOL CALLBACK NoteName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names)
{
    ((std::vector<std::string>*)names)->push_back(IS_INTRESOURCE(name) ? "#" + std::to_string((ULONG_PTR)name) : name);
    return TRUE;
}

// The pixels and the mask of an icon, as 32-bit rows.
std::string IconBits(HICON icon)
{
    ICONINFO info;
    if (!icon || !GetIconInfo(icon, &info))
        return "";
    std::string bits;
    HDC dc = GetDC(nullptr);
    for (HBITMAP bitmap : {info.hbmColor, info.hbmMask}) {
        BITMAP b;
        if (!bitmap || !GetObjectA(bitmap, sizeof b, &b))
            continue;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = b.bmWidth;
        bi.bmiHeader.biHeight = b.bmHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        std::string rows((size_t)b.bmWidth * b.bmHeight * 4, '\0');
        GetDIBits(dc, bitmap, 0, (UINT)b.bmHeight, &rows[0], &bi, DIB_RGB_COLORS);
        bits += rows;
        DeleteObject(bitmap);
    }
    ReleaseDC(nullptr, dc);
    return bits;
}

// DELICON is first in the resource directory, so it is the icon the shell
// shows for the file; XQVICON, the dialogs' icon, follows.
TEST_F(ExecutableResources, DelIconIsTheFilesOwnIconAndXqvIconTheOther)
{
    std::vector<std::string> groups;
    EnumResourceNamesA(module, (LPCSTR)RT_GROUP_ICON, NoteName, (LONG_PTR)&groups);
    EXPECT_EQ((std::vector<std::string>{"DELICON", "XQVICON"}), groups);

    int size = GetSystemMetrics(SM_CXICON);
    HICON shell = ExtractIconA(GetModuleHandleA(nullptr), exe.c_str(), 0);
    HICON del = (HICON)LoadImageA(module, "DELICON", IMAGE_ICON, size, size, 0);
    HICON xqv = (HICON)LoadImageA(module, "XQVICON", IMAGE_ICON, size, size, 0);
    ASSERT_TRUE(shell && del && xqv);
    std::string shown = IconBits(shell);
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(shown == IconBits(del)) << "the shell shows another icon than DELICON";
    EXPECT_FALSE(shown == IconBits(xqv)) << "DELICON and XQVICON cannot be told apart";
    DestroyIcon(shell);
    DestroyIcon(del);
    DestroyIcon(xqv);
}

// The manifest asks for version 6 of the common controls for x86, and the
// loader, given it, takes comctl32.dll from that assembly.
TEST_F(ExecutableResources, ManifestRequestsCommonControlsSixForX86)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), (LPCSTR)RT_MANIFEST);
    ASSERT_TRUE(found != nullptr) << "no manifest";
    const char* bytes = (const char*)LockResource(LoadResource(module, found));
    ASSERT_TRUE(bytes != nullptr);
    std::string manifest(bytes, SizeofResource(module, found));
    size_t dependency = manifest.find("<dependentAssembly>");
    ASSERT_NE(std::string::npos, dependency) << manifest;
    std::string identity = manifest.substr(dependency, manifest.find("</dependentAssembly>", dependency) - dependency);
    for (const char* attribute : {"type=\"win32\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                                  "processorArchitecture=\"x86\"", "publicKeyToken=\"6595b64144ccf1df\""})
        EXPECT_NE(std::string::npos, identity.find(attribute)) << attribute << " in " << identity;

    ACTCTXA context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = exe.c_str();
    context.lpResourceName = MAKEINTRESOURCEA(1);
    HANDLE made = CreateActCtxA(&context);
    ASSERT_NE(INVALID_HANDLE_VALUE, made) << "the loader refuses the manifest: " << GetLastError();
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(made, &cookie));
    HMODULE controls = LoadLibraryA("comctl32.dll");
    char path[MAX_PATH] = "";
    if (controls)
        GetModuleFileNameA(controls, path, sizeof path);
    CharLowerA(path);
    // (Wine's DllGetVersion says 5 in either assembly, so the folder tells.)
    EXPECT_NE(nullptr, strstr(path, "\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.0."))
        << "comctl32.dll came from " << path;
    if (controls)
        FreeLibrary(controls);
    DeactivateActCtx(0, cookie);
    ReleaseActCtx(made);
}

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
