// wine-locales: zh_CN.UTF-8 en_US.UTF-8 ru_RU.UTF-8
// Self-removal through Wine's cmd under three pairs of ANSI and OEM code
// pages (936/936, 1252/437, 1251/866), with installation and temporary
// folders whose names hold what the batch language gives a meaning to and
// letters of the code page. Each row either removes the executable, its
// folder and the script without a word, or, where the folder cannot be
// carried, shows the manual-deletion message instead.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

enum class Outcome { Removed, Message };

struct Row {
    // The ANSI code page the row is for; 0 for every one.
    UINT codePage;
    // Names below the sandbox, in UTF-8.
    const char* install;
    const char* temp;
    // The names' bytes in the script (the OEM code page), written out; null
    // where the script names the folder by its short form.
    const char* installBytes;
    const char* tempBytes;
    Outcome outcome;
};

const Row Rows[] = {
    {0, "Tom & Jerry (1) ^x", "t!x", "Tom & Jerry (1) ^x", "t!x", Outcome::Removed},
    {0, "100% it's, a;b=c", "temp & (more)", "100%% it's, a;b=c", "temp & (more)", Outcome::Removed},
    {0, "[a]{b}~c@d#e!f", "t 100%", "[a]{b}~c@d#e!f", "t 100%%", Outcome::Removed},
    {0, "v2..0 final", "all a&(b)^!%',;=[]{}~@#", "v2..0 final", "all a&(b)^!%%',;=[]{}~@#", Outcome::Removed},
    // Two '%' on the interpreter's command line may enclose a variable.
    {0, "install", "t%OS%x", nullptr, nullptr, Outcome::Message},
    // The system drops the dot when the folder is named, so the script
    // could not even be written there.
    {0, "install", "dots..\\in", nullptr, nullptr, Outcome::Message},
    // No temporary folder.
    {0, "install", "missing", nullptr, nullptr, Outcome::Message},
    {1252, u8"Müller ß é", u8"Jürgen", "M\x81ller \xE1 \x82", "J\x81rgen", Outcome::Removed},
    // No form in 437: the short one.
    {1252, u8"Ørsted õ", u8"temp", nullptr, "temp", Outcome::Removed},
    {1251, u8"Жд Дмитрий", u8"Дмитрий", "\x86\xA4 \x84\xAC\xA8\xE2\xE0\xA8\xA9", "\x84\xAC\xA8\xE2\xE0\xA8\xA9",
     Outcome::Removed},
    // No form in 866: the short one.
    {1251, u8"Ђ ђ", u8"temp", nullptr, "temp", Outcome::Removed},
    {936, u8"中文 测试", u8"中文", "\xD6\xD0\xCE\xC4 \xB2\xE2\xCA\xD4", "\xD6\xD0\xCE\xC4", Outcome::Removed},
};

std::string Caption() { return wt::Acp(u8"卸载 Molvane"); }

std::string ManualDeletionText(const std::string& path)
{
    return wt::Acp(u8"卸载已经完成") + "\n" + wt::Acp(u8"你应该手动删除 ") + path;
}

std::string ExpectedScript(const std::string& exe, const std::string& folder, const std::string& script)
{
    std::string s = "\"" + exe + "\" /wait\r\n";
    for (int i = 0; i < 5; ++i)
        s += "del \"" + exe + "\"\r\nrd \"" + folder + "\"\r\nif not exist \"" + exe + "\" goto done\r\n";
    return s + ":done\r\nif exist \"" + exe + "\" \"" + exe + "\" /warning\r\ndel \"" + script + "\"";
}

std::string ShortPath(const std::string& path)
{
    char out[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), out, sizeof out);
    return n && n < sizeof out ? out : "";
}

// Everything below the sandbox except the installation folder, the script
// and the probe's log.
std::map<std::string, std::string> Outside(const wt::Sandbox& box, const std::string& install)
{
    std::map<std::string, std::string> tree = wt::FolderTree(box.Root());
    for (auto it = tree.begin(); it != tree.end();) {
        bool inside = it->first == install || it->first.rfind(install + "\\", 0) == 0 ||
                      it->first == "probe.log" || wt::Join(box.Root(), it->first) == box.Script();
        it = inside ? tree.erase(it) : std::next(it);
    }
    return tree;
}

// The uninstaller started, confirmed in the code page's letters.
void StartUninstall(const wt::Sandbox& box, wt::Child& child)
{
    box.WriteList("Molvane.exe\r\nxqvext.dll\r\n");
    ASSERT_TRUE(wt::Start(child, "\"" + box.Exe() + "\"", box.Root()));
    wt::AnswerConfirmation(child, IDYES, wt::Acp(u8"继续卸载 Molvane 吗？"), Caption());
}

class SelfRemoval : public ::testing::Test {
protected:
    static std::vector<HWND> Boxes() { return wt::WindowsWithCaption("#32770", Caption()); }
    // Waits for the script to end, watching for message boxes meanwhile.
    static bool WaitGoneWithoutBox(const std::string& path, bool* sawBox)
    {
        return wt::WaitUntil(30000, [&] {
            if (!Boxes().empty())
                *sawBox = true;
            return !wt::FileExists(path);
        });
    }
};

TEST_F(SelfRemoval, EveryRowOfTheCodePage)
{
    UINT acp = GetACP();
    ASSERT_TRUE((acp == 936 && GetOEMCP() == 936) || (acp == 1252 && GetOEMCP() == 437) ||
                (acp == 1251 && GetOEMCP() == 866))
        << acp << "/" << GetOEMCP();
    int rows = 0;
    for (const Row& row : Rows) {
        if (row.codePage != 0 && row.codePage != acp)
            continue;
        ++rows;
        std::string install = wt::Acp(row.install), temp = wt::Acp(row.temp);
        SCOPED_TRACE(install + " | " + temp);
        wt::Sandbox box(install, temp);
        std::string root = box.Root();
        if (temp == "missing") {
            RemoveDirectoryA(wt::Join(root, temp).c_str());
        } else if (temp.find("..\\") != std::string::npos) {
            std::string outer = wt::Join(root, temp.substr(0, temp.find('\\') + 1));
            ASSERT_TRUE(CreateDirectoryA(outer.c_str(), nullptr));
            ASSERT_TRUE(CreateDirectoryA(wt::Join(root, temp).c_str(), nullptr));
        }
        std::string folder = wt::Join(root, install);
        std::string exe = wt::Join(folder, "Uninstall.exe");
        wt::MakeInstallFolder(folder);
        wt::WriteWholeFile(wt::Join(root, "beside.txt"), "stays");
        std::map<std::string, std::string> before = Outside(box, install);

        wt::Child child;
        StartUninstall(box, child);
        if (row.outcome == Outcome::Message) {
            HWND message = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
            ASSERT_TRUE(message != nullptr);
            EXPECT_EQ(Caption(), wt::Text(message));
            EXPECT_EQ(ManualDeletionText(exe), wt::MessageBoxText(message));
            PostMessageA(message, WM_COMMAND, IDOK, 0);
            EXPECT_EQ((DWORD)ExitNoScript, child.Wait(20000));
            EXPECT_TRUE(wt::FileExists(exe));
            EXPECT_FALSE(wt::FileExists(wt::Join(folder, "Molvane.exe")));
            EXPECT_FALSE(wt::FileExists(box.Script()));
            EXPECT_TRUE(Boxes().empty());
        } else {
            ASSERT_EQ(0u, child.Wait(20000));
            // Read while the /wait run holds the script back.
            std::string script = wt::ReadWholeFile(box.Script());
            std::string prefix = "C:\\uninstall sandbox\\";
            std::string exeForm = ShortPath(exe), folderForm = ShortPath(folder);
            if (row.installBytes) {
                folderForm = prefix + row.installBytes;
                exeForm = folderForm + "\\Uninstall.exe";
            } else {
                EXPECT_NE(folder, folderForm);
            }
            EXPECT_EQ(ExpectedScript(exeForm, folderForm, prefix + row.tempBytes + "\\Uninstall_Xqv.Bat"), script);
            bool sawBox = false;
            EXPECT_TRUE(WaitGoneWithoutBox(box.Script(), &sawBox));
            EXPECT_TRUE(wt::WaitUntil(10000, [&] { return !wt::FileExists(folder); }));
            EXPECT_FALSE(wt::FileExists(exe));
            EXPECT_FALSE(sawBox);
            EXPECT_EQ("", wt::DiffMaps(before, Outside(box, install)));
        }
        if (temp.find("..\\") != std::string::npos) {
            std::string real = "\\\\?\\" + wt::Join(root, "dots.");
            RemoveDirectoryA((real + "\\in").c_str());
            RemoveDirectoryA(real.c_str());
        }
    }
    EXPECT_GE(rows, 8);
}

// An executable held open through all five tries: one message names it by
// its long name, also where the script runs it by its short one; then the
// script deletes itself.
TEST_F(SelfRemoval, LockedExecutableIsNamedOnce)
{
    std::vector<std::string> names;
    if (GetACP() == 1252)
        names = {wt::Acp(u8"Müller"), wt::Acp(u8"Ørsted")};
    else if (GetACP() == 1251)
        names = {wt::Acp(u8"Жд"), wt::Acp(u8"Ђ")};
    else
        names = {wt::Acp(u8"中文")};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        wt::Sandbox box(name);
        wt::MakeInstallFolder(box.Folder());
        HANDLE held =
            CreateFileA(box.Exe().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        wt::Child child;
        StartUninstall(box, child);
        EXPECT_EQ(0u, child.Wait(20000));

        std::vector<HWND> boxes;
        ASSERT_TRUE(wt::WaitUntil(30000, [&] { return !(boxes = Boxes()).empty(); }));
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(ManualDeletionText(box.Exe()), wt::MessageBoxText(boxes[0]));
        PostMessageA(boxes[0], WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(wt::WaitGone(boxes[0]));
        bool sawAgain = false;
        EXPECT_TRUE(WaitGoneWithoutBox(box.Script(), &sawAgain));
        Sleep(1000);
        EXPECT_FALSE(sawAgain || !Boxes().empty());
        EXPECT_TRUE(wt::FileExists(box.Exe()));
        CloseHandle(held);
    }
}

}  // namespace
