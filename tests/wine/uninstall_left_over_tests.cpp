// What the list passes leave: a listed entry that could not be deleted is
// named in the manual-deletion message before the removal script starts; a
// listed folder that still holds the user's own files stays silently; and a
// list saved with a UTF-8 byte-order mark loses none of its entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

std::string ManualDeletionText(const std::string& path)
{
    return wt::Gbk(u8"卸载已经完成") + "\n" + wt::Gbk(u8"你应该手动删除 ") + path;
}

// Files held open without any sharing while the uninstall runs.
class Held {
public:
    explicit Held(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths)
            handles_.push_back(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    ~Held()
    {
        for (HANDLE h : handles_)
            CloseHandle(h);
    }
    bool Ok() const
    {
        for (HANDLE h : handles_)
            if (h == INVALID_HANDLE_VALUE)
                return false;
        return true;
    }

private:
    std::vector<HANDLE> handles_;
};

// One held file is named; several name the installation folder. Then the
// uninstall goes on and starts the removal script.
TEST(LeftOver, ListedFilesThatCannotBeDeletedAreNamed)
{
    const struct {
        std::vector<std::string> held;
        bool folderNamed;
    } cases[] = {
        {{"docs\\manual.txt"}, false},
        {{"docs\\manual.txt", "Molvane.exe"}, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.held.size());
        wt::Sandbox box("install");
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder());
        wt::MakeDirs(box.Path("docs"));
        wt::WriteWholeFile(box.Path("docs\\manual.txt"), "x");
        wt::WriteWholeFile(box.Path("readme.txt"), "x");
        box.WriteList("docs\\manual.txt\r\ndocs\r\nreadme.txt\r\nMolvane.exe\r\nxqvext.dll\r\n");
        std::vector<std::string> paths;
        for (const std::string& name : c.held)
            paths.push_back(box.Path(name));
        Held held(paths);
        ASSERT_TRUE(held.Ok());

        wt::Child child;
        box.Run(child, IDYES);
        HWND message = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
        ASSERT_TRUE(message != nullptr) << "no message";
        EXPECT_EQ(wt::UninstallCaption(), wt::Text(message));
        EXPECT_EQ(ManualDeletionText(c.folderNamed ? box.Folder() : box.Path(c.held[0])), wt::MessageBoxText(message));
        // Shown before the script is started.
        EXPECT_EQ("", box.RecordedCommand());
        PostMessageA(message, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(0u, child.Wait(20000));
        EXPECT_NE("", box.AwaitRecordedCommand());
        EXPECT_TRUE(wt::FileExists(box.Path(c.held[0])));
        EXPECT_FALSE(wt::FileExists(box.Path("readme.txt")));
        EXPECT_FALSE(wt::FileExists(box.Path("xqvext.dll")));
        EXPECT_FALSE(wt::FileExists(box.Path("Uninstall.lst")));
    }
}

// The uninstall run to its end without any message, the script started.
void UninstallSilently(const wt::Sandbox& box, const std::string& list)
{
    box.WriteList(list);
    wt::Child child;
    box.Run(child, IDYES);
    EXPECT_EQ(0u, child.Wait(20000));
    EXPECT_TRUE(wt::WindowsWithCaption("#32770", wt::UninstallCaption()).empty());
    EXPECT_NE("", box.AwaitRecordedCommand());
    EXPECT_FALSE(wt::FileExists(box.Path("Molvane.exe")));
    EXPECT_FALSE(wt::FileExists(box.Path("Uninstall.lst")));
}

// What stays on purpose is not reported: a listed folder holding a file of
// the user's, the running executable (by its name and by its short name)
// and the list itself when listed, and listed names that are not there.
TEST(LeftOver, WhatStaysOnPurposeIsSilent)
{
    wt::Sandbox box("install");
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder());
    wt::MakeDirs(box.Path("docs"));
    wt::WriteWholeFile(box.Path("docs\\manual.txt"), "x");
    wt::WriteWholeFile(box.Path("docs\\my notes.txt"), "mine");
    char shortExe[MAX_PATH] = "";
    ASSERT_NE(0u, GetShortPathNameA(box.Exe().c_str(), shortExe, sizeof shortExe));
    std::string shortName = shortExe;
    shortName = shortName.substr(shortName.rfind('\\') + 1);
    UninstallSilently(box, "docs\\manual.txt\r\ndocs\r\nUninstall.exe\r\n" + shortName +
                               "\r\nUninstall.lst\r\nnot there.txt\r\nMolvane.exe\r\n");
    EXPECT_EQ("mine", wt::ReadWholeFile(box.Path("docs\\my notes.txt")));
    EXPECT_FALSE(wt::FileExists(box.Path("docs\\manual.txt")));
    EXPECT_TRUE(wt::FileExists(box.Exe()));
}

// A list that an editor saved with a byte-order mark: the first entry is
// deleted like every other.
TEST(LeftOver, ByteOrderMarkIsSkipped)
{
    wt::Sandbox box("install");
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder());
    wt::WriteWholeFile(box.Path("first.txt"), "x");
    UninstallSilently(box, "\xEF\xBB\xBF" "first.txt\r\nMolvane.exe\r\n");
    EXPECT_FALSE(wt::FileExists(box.Path("first.txt")));
}

// The uninstall run to the manual-deletion message, which must name the
// installation folder; the message is answered.
void UninstallNamingTheFolder(const wt::Sandbox& box)
{
    wt::Child child;
    box.Run(child, IDYES);
    HWND message = wt::MessageOrEnd(child);
    ASSERT_NE(nullptr, message) << "what the list stood for went unnamed";
    EXPECT_EQ(wt::ManualDeletionText(box.Folder()), wt::MessageBoxText(message));
    PostMessageA(message, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0u, child.Wait(20000));
}

// Lists as editors save them: with carriage returns alone, every entry is
// deleted; a line holding a NUL byte names nothing, in a list saved in the
// ANSI code page or in UTF-16, so what it stood for is named by the
// installation folder, and the other entries still go.
TEST(LeftOver, CarriageReturnListsAreReadAndDamagedLinesNamed)
{
    {
        wt::Sandbox box("install");
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder());
        wt::WriteWholeFile(box.Path("first.txt"), "x");
        wt::WriteWholeFile(box.Path("second.txt"), "x");
        UninstallSilently(box, "first.txt\rsecond.txt\rMolvane.exe\r");
        EXPECT_FALSE(wt::FileExists(box.Path("first.txt")));
        EXPECT_FALSE(wt::FileExists(box.Path("second.txt")));
    }
    // The same list as saved in the ANSI code page and in UTF-16, which is
    // read as such (the encodings' own suite): its NUL is damage in either.
    const std::string ansi("readme.txt\0\r\nother.txt\r\nMolvane.exe\r\n", 37);
    std::string utf16 = "\xFF\xFE";
    for (char c : ansi)
        utf16 += std::string(1, c) + '\0';
    for (const std::string& list : {ansi, utf16}) {
        SCOPED_TRACE(list.size());
        wt::Sandbox box("install");
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder());
        wt::WriteWholeFile(box.Path("readme.txt"), "x");
        wt::WriteWholeFile(box.Path("other.txt"), "x");
        box.WriteList(list);
        UninstallNamingTheFolder(box);
        EXPECT_TRUE(wt::FileExists(box.Path("readme.txt")));
        EXPECT_FALSE(wt::FileExists(box.Path("other.txt")));
        EXPECT_FALSE(wt::FileExists(box.Path("Molvane.exe")));
    }
}

}  // namespace

namespace {

// Whether a path of any length names something, asked through the wide
// calls, which take long paths.
bool ExistsLong(const std::string& path)
{
    std::wstring wide = L"\\\\?\\";
    for (char c : path)
        wide += (wchar_t)(unsigned char)c;
    return GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Entries whose full paths reach and pass the 260 characters that the ANSI
// calls take, in a 240-character installation folder: each is deleted, or
// it is named (by its path when it is the only one left, else by the
// folder it lies in).
TEST(LeftOver, EntriesOfLongPathsAreDeletedOrNamed)
{
    const std::string root = "C:\\uninstall sandbox";
    std::string name = "long install folder ";
    name += std::string(240 - root.size() - 1 - name.size(), 'x');
    wt::Sandbox box(name);
    ASSERT_EQ(240u, box.Folder().size());
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder());
    std::string list = "Molvane.exe\r\n", script = "set -e\n";
    std::vector<std::string> entries;
    for (size_t length = 255; length <= 262; ++length) {
        std::string entry = "e" + std::to_string(length) + "_";
        entry += std::string(length - box.Folder().size() - 1 - entry.size(), 'y');
        ASSERT_EQ(length, box.Path(entry).size());
        entries.push_back(entry);
        list += entry + "\r\n";
        script += "printf data > " + wt::ShellQuoted(wt::UnixPath(box.Path(entry))) + "\n";
    }
    // Made on the host: the ANSI calls cannot make the longer ones.
    ASSERT_TRUE(wt::RunOnHost(script));
    box.WriteList(list);

    wt::Child child;
    box.Run(child, IDYES);
    HWND message = wt::MessageOrEnd(child);
    std::string text = message ? wt::MessageBoxText(message) : "";
    if (message)
        PostMessageA(message, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0u, child.Wait(20000));
    size_t left = 0;
    for (const std::string& entry : entries) {
        bool stays = ExistsLong(box.Path(entry));
        RecordProperty(entry.substr(0, 5), stays ? "named" : "deleted");
        left += stays;
    }
    for (const std::string& entry : entries)
        if (ExistsLong(box.Path(entry)))
            EXPECT_EQ(wt::ManualDeletionText(left == 1 ? box.Path(entry) : box.Folder()), text) << entry;
    EXPECT_FALSE(wt::FileExists(box.Path("Molvane.exe")));
    EXPECT_NE("", box.AwaitRecordedCommand());
}

// An entry longer than any path the program joins is never looked at, so
// it cannot be deleted; what it names may be there, and the message names
// the folder it lies in.
TEST(LeftOver, AnEntryTooLongToJoinIsNamedByItsFolder)
{
    // Wine's SHFileOperation, which removes the box, does not stay inside a
    // tree whose paths pass MAX_PATH (once it emptied the current folder
    // instead), so the deep entry's folders go on the host, before the box
    // is made and before it is removed.
    struct DeepFolders {
        std::string unixPath;
        explicit DeepFolders(std::string path) : unixPath(std::move(path)) { Remove(); }
        ~DeepFolders() { Remove(); }
        void Remove() const { EXPECT_TRUE(wt::RunOnHost("rm -rf " + wt::ShellQuoted(unixPath))); }
    };
    std::string entry = "deep";
    for (int level = 0; level < 4; ++level)
        entry += "\\" + std::string(250, 'z');
    entry += "\\f";
    const std::string folder = "C:\\uninstall sandbox\\deep entry";
    DeepFolders early(wt::UnixPath(wt::Join(folder, "deep")));
    wt::Sandbox box("deep entry");
    DeepFolders late(early.unixPath);
    ASSERT_EQ(folder, box.Folder());
    ASSERT_GT(box.Path(entry).size(), 1024u);
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder());
    std::string path = wt::ShellQuoted(wt::UnixPath(box.Path(entry)));
    ASSERT_TRUE(wt::RunOnHost("set -e\nmkdir -p \"$(dirname " + path + ")\"\nprintf data > " + path + "\n"));
    box.WriteList("Molvane.exe\r\n" + entry + "\r\n");

    wt::Child child;
    box.Run(child, IDYES);
    HWND message = wt::MessageOrEnd(child);
    ASSERT_NE(nullptr, message);
    EXPECT_EQ(wt::ManualDeletionText(box.Folder()), wt::MessageBoxText(message));
    PostMessageA(message, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0u, child.Wait(20000));
    EXPECT_TRUE(ExistsLong(box.Path(entry)));
}

}  // namespace
