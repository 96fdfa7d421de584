// wine-versions: win10 winxp
// wine-locales: en_US.UTF-8 zh_CN.UTF-8
// The program in an installation folder whose name the ANSI code page
// cannot hold exactly: one with characters the page lacks, and one whose
// best fit is the name of another installation's folder. The setup and the
// uninstall change nothing then, say so, and end with 5; the other
// installation stays as it was. A name the page holds is integrated as it
// is, read back through the wide calls. Folders, copies and runs go
// through the wide calls here, so that the names are the true ones.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

std::wstring Wide(const std::string& text, UINT codePage = CP_UTF8) { return wt::Widen(text, codePage); }

std::string Utf8(const std::wstring& w) { return wt::Narrow(w); }

// The name the ANSI form of a name stands for: the name itself where the
// code page holds it, another one where a character went by a best fit or
// a default.
std::wstring AnsiNamed(const std::wstring& w)
{
    char narrow[1024];
    WCHAR back[1024];
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, narrow, sizeof narrow, NULL, NULL);
    MultiByteToWideChar(CP_ACP, 0, narrow, -1, back, 1024);
    return back;
}

void MakeFolders(const std::wstring& path)
{
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), NULL);
    CreateDirectoryW(path.c_str(), NULL);
}

void Install(const std::wstring& folder)
{
    MakeFolders(folder);
    std::wstring from = Wide(wt::ReleaseDir()) + L"\\";
    for (const wchar_t* name : {L"Uninstall.exe", L"Molvane.exe", L"xqvext.dll"})
        ASSERT_TRUE(CopyFileW((from + name).c_str(), (folder + L"\\" + name).c_str(), FALSE)) << Utf8(folder);
    std::string list = "Molvane.exe\r\nxqvext.dll\r\n";
    HANDLE file = CreateFileW((folder + L"\\Uninstall.lst").c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written;
    WriteFile(file, list.data(), (DWORD)list.size(), &written, NULL);
    CloseHandle(file);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct Started {
    PROCESS_INFORMATION pi{};
    ~Started()
    {
        if (!pi.hProcess)
            return;
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(pi.hProcess, 99);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    DWORD Wait(DWORD ms)
    {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0)
            GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
};

bool Start(Started& run, const std::wstring& folder, const wchar_t* switches)
{
    std::wstring command = L"\"" + folder + L"\\Uninstall.exe\"" + switches;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    return CreateProcessW(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, folder.c_str(), &startup, &run.pi);
}

DWORD RunIn(const std::wstring& folder, const wchar_t* switches)
{
    Started run;
    return Start(run, folder, switches) ? run.Wait(60000) : (DWORD)-1;
}

// What a setup or an uninstall may change: below HKEY_CLASSES_ROOT the
// extensions, the product's types and shell extension and the handler
// keys it writes into (the rest of it, the large class and interface
// trees, is left out, for time); the machine's Windows keys and the
// product's own.
struct Machine {
    std::map<std::string, wt::RegSnapshot> trees;
};
Machine Now()
{
    std::vector<std::pair<HKEY, std::string>> roots = {
        {HKEY_CLASSES_ROOT, "*"},
        {HKEY_CLASSES_ROOT, "Folder"},
        {HKEY_CLASSES_ROOT, "Drive"},
        {HKEY_CLASSES_ROOT, "Directory"},
        {HKEY_CLASSES_ROOT, "exefile"},
        {HKEY_CLASSES_ROOT, "CLSID\\{5C1E7A42-3B9D-4F60-A2C8-71D4E09B6F35}"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion"},
        {HKEY_LOCAL_MACHINE, "Software\\Molvane"},
        {HKEY_CURRENT_USER, "Software\\Molvane"},
    };
    WCHAR name[256];
    for (DWORD i = 0, n = 256; RegEnumKeyExW(HKEY_CLASSES_ROOT, i, name, &n, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
         ++i, n = 256)
        if (name[0] == L'.' || _wcsnicmp(name, L"Molvane", 7) == 0)
            roots.push_back({HKEY_CLASSES_ROOT, Utf8(name)});
    Machine m;
    for (auto& [root, path] : roots)
        m.trees[std::to_string((ULONG_PTR)root) + path] = wt::ExactSnapshot(root, path);
    return m;
}
std::string Diff(const Machine& before, const Machine& after)
{
    std::string diff;
    for (auto& [path, tree] : after.trees) {
        auto was = before.trees.find(path);
        diff += was == before.trees.end() ? "new: " + path + "\n" : wt::Diff(was->second, tree);
    }
    return diff;
}

// The program's own text of the message; without its language module,
// which it loads from its folder only by an exact name, it shows that text
// as the run's code page holds it.
const char UnusableFolderText[] =
    u8"Molvane 文件夹名称含有本系统代码页所没有的字符。请将它移到其他文件夹。";

// Folders whose names the run's code page may lack a character of: Cyrillic
// (in 936, not in 1252), a macron (in 936 by its pinyin, not in 1252) and a
// double acute (in neither). Each lies beside the folder its best fit names.
const char* const Names[] = {u8"C:\\Программы\\Molvane", u8"C:\\Program Files\\Molvāne", u8"C:\\Program Files\\Molvőne"};

class OwnPath : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        folder = Wide(GetParam());
        twin = AnsiNamed(folder);
        exact = twin == folder;
    }
    std::wstring folder, twin;
    bool exact = false;
};

// Refused: the setup, silent and with its dialog, and the uninstall change
// nothing, in this installation or in the one its best fit names; with a
// user, a message says why.
TEST_P(OwnPath, ANameTheCodePageLacksIsRefusedAndTouchesNoOtherInstallation)
{
    if (exact)
        GTEST_SKIP() << "the run's code page holds " << GetParam();
    Install(folder);
    // The installation the best fit names, set up as usual.
    bool twinInstalled = twin.find(L'?') == std::wstring::npos;
    if (twinInstalled) {
        Install(twin);
        ASSERT_EQ(0u, RunIn(twin, L" /setup /s")) << Utf8(twin);
    }
    Machine before = Now();
    EXPECT_EQ(5u, RunIn(folder, L" /setup /s"));
    EXPECT_EQ("", Diff(before, Now()));
    for (const wchar_t* switches : {L"", L" /setup"}) {
        Started run;
        ASSERT_TRUE(Start(run, folder, switches));
        HWND box = wt::WaitForWindow(run.pi.dwProcessId, "#32770");
        ASSERT_TRUE(box != NULL) << "no message for \"" << Utf8(switches) << "\"";
        EXPECT_EQ(wt::Acp(UnusableFolderText), wt::MessageBoxText(box));
        wt::Screenshot(box, std::string("own-path-refused") + (switches[0] ? "-setup" : "-uninstall"));
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(5u, run.Wait(10000));
    }
    EXPECT_EQ("", Diff(before, Now()));
    for (const wchar_t* name : {L"\\Uninstall.exe", L"\\Molvane.exe", L"\\xqvext.dll", L"\\Uninstall.lst"}) {
        EXPECT_TRUE(Exists(folder + name)) << Utf8(name);
        if (twinInstalled)
            EXPECT_TRUE(Exists(twin + name)) << Utf8(twin + name);
    }
}

// Held exactly by the code page: integrated as it is, the open command and
// the uninstall entry naming the true folder.
TEST_P(OwnPath, ANameTheCodePageHoldsIsIntegratedAsItIs)
{
    if (!exact)
        GTEST_SKIP() << "the run's code page lacks a character of " << GetParam();
    Install(folder);
    ASSERT_EQ(0u, RunIn(folder, L" /setup /s"));
    wt::RegValue command, entry;
    ASSERT_TRUE(wt::ExactRead(HKEY_CLASSES_ROOT, "Molvane\\shell\\open\\command", "", &command));
    EXPECT_EQ(wt::StoredSz("\"" + Utf8(folder) + "\\Molvane.exe\" \"%1\"").data, command.data);
    ASSERT_TRUE(wt::ExactRead(HKEY_LOCAL_MACHINE,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane archiver",
                              "UninstallString", &entry));
    EXPECT_EQ(wt::StoredSz("\"" + Utf8(folder) + "\\Uninstall.exe\"").data, entry.data);
}

INSTANTIATE_TEST_SUITE_P(Folders, OwnPath, ::testing::ValuesIn(Names));

// A folder of the case's name, and the one its best fit names where that is
// a name at all (a default character is none), both made.
struct Twins {
    std::wstring name, bestFit;
    bool exact, twinMade;
    explicit Twins(const std::wstring& path)
        : name(path), bestFit(AnsiNamed(path)), exact(bestFit == path),
          twinMade(bestFit.find(L'?') == std::wstring::npos)
    {
        MakeFolders(name);
        if (!exact && twinMade)
            MakeFolders(bestFit);
    }
};

// The uninstall of the installation, its question answered Yes as the
// program's own texts ask it on the run's code page.
void UninstallAnsweringYes(wt::Child& child, const std::wstring& install)
{
    ASSERT_TRUE(wt::Start(child, "\"" + Utf8(install) + "\\Uninstall.exe\"", "C:\\"));
    wt::AnswerConfirmation(child, IDYES, wt::Acp(u8"继续卸载 Molvane 吗？"), wt::Acp(u8"卸载 Molvane"));
}

void SetShellFolder(const char* name, const std::wstring& path)
{
    for (const wchar_t* key : {L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"}) {
        HKEY k;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, NULL, 0, KEY_SET_VALUE, NULL, &k, NULL));
        RegSetValueExW(k, Wide(name).c_str(), 0, REG_SZ, (const BYTE*)path.c_str(),
                       (DWORD)(path.size() + 1) * sizeof(WCHAR));
        RegCloseKey(k);
    }
}

// A desktop whose name the code page cannot hold exactly: the setup makes
// no link at the place its best fit names, which may be another user's
// folder, and the uninstall deletes nothing there. Where the page holds the
// name the link is made there and removed.
TEST_P(OwnPath, ADesktopIsUsedOnlyByItsExactName)
{
    Twins folders(Wide(GetParam()) + L" desktop");
    const std::wstring install = L"C:\\Program Files\\Molvane desktop test";
    Install(install);
    // What lies at the best fit's place: a link of the same name, someone's.
    const std::string someones = "not the product's link";
    if (!folders.exact && folders.twinMade) {
        HANDLE file = CreateFileW((folders.bestFit + L"\\Molvane.lnk").c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written;
        WriteFile(file, someones.data(), (DWORD)someones.size(), &written, NULL);
        CloseHandle(file);
    }
    SetShellFolder("Desktop", folders.name);
    ASSERT_TRUE(wt::SetDword(HKEY_CURRENT_USER, "Software\\Molvane\\Setup\\Links", "Desktop", 1));
    ASSERT_EQ(0u, RunIn(install, L" /setup /s"));
    EXPECT_EQ(folders.exact, Exists(folders.name + L"\\Molvane.lnk"));

    wt::Child child;
    UninstallAnsweringYes(child, install);
    EXPECT_EQ(0u, child.Wait(30000));
    wt::Sandbox::FinishRemovalScripts();
    EXPECT_FALSE(Exists(folders.name + L"\\Molvane.lnk"));
    if (!folders.exact && folders.twinMade) {
        HANDLE file = CreateFileW((folders.bestFit + L"\\Molvane.lnk").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                                  OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << "the link at the best fit's place is gone";
        char bytes[64] = "";
        DWORD got = 0;
        ReadFile(file, bytes, sizeof bytes, &got, NULL);
        CloseHandle(file);
        EXPECT_EQ(someones, std::string(bytes, got));
    }
}

// A temporary folder whose name the code page cannot hold exactly: the
// removal script is not written where its best fit leads, which may be
// another user's folder; the uninstall says what is left to delete instead.
// Where the page holds the name the script is written there and runs.
TEST_P(OwnPath, TheRemovalScriptGoesOnlyToTheExactTemporaryFolder)
{
    Twins folders(Wide(GetParam()) + L" temp");
    const std::wstring install = L"C:\\Program Files\\Molvane temp test";
    Install(install);
    WCHAR oldTmp[1024] = L"", oldTemp[1024] = L"";
    GetEnvironmentVariableW(L"TMP", oldTmp, 1024);
    GetEnvironmentVariableW(L"TEMP", oldTemp, 1024);
    SetEnvironmentVariableW(L"TMP", folders.name.c_str());
    SetEnvironmentVariableW(L"TEMP", folders.name.c_str());
    wt::Child child;
    UninstallAnsweringYes(child, install);
    SetEnvironmentVariableW(L"TMP", oldTmp);
    SetEnvironmentVariableW(L"TEMP", oldTemp);
    if (folders.exact) {
        EXPECT_EQ(0u, child.Wait(30000));
        wt::Sandbox::FinishRemovalScripts();
        EXPECT_FALSE(Exists(install)) << "the removal script did not run";
        return;
    }
    HWND message = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
    ASSERT_TRUE(message != NULL) << "no word of what is left";
    EXPECT_EQ(wt::Acp(u8"卸载已经完成") + "\n" + wt::Acp(u8"你应该手动删除 ") + Utf8(install) + "\\Uninstall.exe",
              wt::MessageBoxText(message));
    PostMessageA(message, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(4u, child.Wait(30000));
    if (folders.twinMade)
        EXPECT_FALSE(Exists(folders.bestFit + L"\\Uninstall_Xqv.Bat"));
    EXPECT_TRUE(Exists(install + L"\\Uninstall.exe"));
}

}  // namespace
