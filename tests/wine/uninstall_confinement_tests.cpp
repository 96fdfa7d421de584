// wine-versions: win98 win10
// The uninstall deletes nothing outside its own folder: not through links
// inside it (real symbolic links of the host, made beside Wine), and not in
// the folder it was started from when its own folder cannot be used. The
// links are met with both checks: by where files really lie, and by the
// attributes alone, as Windows before Vista has it (links to folders only:
// such a Windows has no links to files). What the uninstall leaves of them
// is named in the manual-deletion message. COMSPEC names a recording
// stand-in, so the removal script never runs.
#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

using Files = std::map<std::string, std::string>;

void Put(const std::string& path, const std::string& content)
{
    wt::MakeDirs(path.substr(0, path.rfind('\\')));
    wt::WriteWholeFile(path, content);
}

const char* NameInShort(const char* path) { return strrchr(path, '\\') + 1; }

class LinksInside : public ::testing::TestWithParam<wt::LinkCheck> {
protected:
    void SetUp() override
    {
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder());
        for (auto& [name, content] : targetFiles)
            Put(wt::Join(targets, name), content);
        wt::MakeDirs(wt::Join(targets, "empty"));
        for (const char* name : {"after.txt", "sub\\after2.txt", "real\\r.txt", "molvane.fts"})
            Put(box.Path(name), name);
        std::string script = "set -e\nmkdir -p " + wt::ShellQuoted(host + "/sub") + "\nprintf host > " +
                             wt::ShellQuoted(host + "/h.txt") + "\nprintf deep > " +
                             wt::ShellQuoted(host + "/sub/s.txt") + "\n";
        for (auto& [name, target] : Links())
            script += "ln -s " + wt::ShellQuoted(target) + " " + Unix(name) + "\n";
        ASSERT_TRUE(wt::RunOnHost(script));
        targetsBefore = wt::FolderTree(targets);
        hostBefore = wt::FolderTree(wt::FromUnix(host));
        ASSERT_EQ("host", wt::ReadWholeFile(wt::FromUnix(host + "/h.txt")));
        ASSERT_EQ("v1", wt::ReadWholeFile(box.Path("data\\v1.txt")));
    }
    void TearDown() override
    {
        // Links go before the sandbox, so that removing it cannot reach
        // through them.
        std::string script = "rm -rf " + wt::ShellQuoted(host) + "\n";
        for (auto& [name, target] : Links())
            script += "rm -f " + Unix(name) + "\n";
        wt::RunOnHost(script);
    }
    bool FileLinks() const { return GetParam() == wt::LinkCheck::RealPath; }
    // Each link by its name in the installation folder, with its target.
    std::map<std::string, std::string> Links() const
    {
        std::map<std::string, std::string> links = {
            {"data", wt::UnixPath(wt::Join(targets, "dir"))},
            {"hollow", wt::UnixPath(wt::Join(targets, "empty"))},
            {"hostdata", host},
            // A link to a folder of the installation itself: what lies
            // below it is reached by its own name only.
            {"alias", wt::UnixPath(box.Path("real"))},
        };
        if (FileLinks()) {
            links["linked.txt"] = wt::UnixPath(wt::Join(targets, "file.txt"));
            links["molvane.gid"] = wt::UnixPath(wt::Join(targets, "gid.txt"));
        }
        return links;
    }
    // The links still there.
    std::vector<std::string> LinksLeft() const
    {
        std::vector<std::string> left;
        for (auto& [name, target] : Links())
            if (GetFileAttributesA(box.Path(name).c_str()) != INVALID_FILE_ATTRIBUTES)
                left.push_back(box.Path(name));
        return left;
    }
    wt::ScopedLinkCheck check{GetParam()};
    std::string Unix(const std::string& name) const { return wt::ShellQuoted(wt::UnixPath(box.Path(name))); }

    wt::Sandbox box{"install"};
    std::string targets = wt::Join(box.Root(), "targets");
    std::string host = wt::Env("MOLVANE_PREFIX_UNIX") + ".host";
    Files targetFiles = {{"dir\\v1.txt", "v1"}, {"dir\\deep\\d.txt", "d"}, {"file.txt", "file"}, {"gid.txt", "gid"}};
    Files targetsBefore, hostBefore;
};

TEST_P(LinksInside, NothingIsDeletedThroughThem)
{
    box.WriteList("data\\v1.txt\r\ndata\\deep\\d.txt\r\ndata\\deep\r\ndata\r\nhollow\r\n"
                  "hostdata\\h.txt\r\nhostdata\\sub\\s.txt\r\nhostdata\\sub\r\nhostdata\r\n"
                  "linked.txt\r\nalias\\r.txt\r\nalias\r\n"
                  "after.txt\r\nsub\\after2.txt\r\nsub\r\nreal\\r.txt\r\nreal\r\n");
    wt::Child child;
    box.Run(child, IDYES);
    // What is left of the links is named: one by its path, more by the
    // installation folder; nothing of what lies behind them.
    HWND message = wt::MessageOrEnd(child);
    std::vector<std::string> left = LinksLeft();
    if (left.empty()) {
        EXPECT_TRUE(message == nullptr) << wt::MessageBoxText(message);
    } else {
        ASSERT_TRUE(message != nullptr) << "no message, " << left.size() << " links left";
        EXPECT_EQ(wt::ManualDeletionText(left.size() == 1 ? left[0] : box.Folder()), wt::MessageBoxText(message));
        PostMessageA(message, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(0u, child.Wait(20000));

    // What the links lead to is whole.
    EXPECT_EQ(targetsBefore, wt::FolderTree(targets));
    EXPECT_TRUE(wt::FileExists(wt::Join(targets, "empty")));
    EXPECT_EQ(hostBefore, wt::FolderTree(wt::FromUnix(host)));
    EXPECT_EQ("host", wt::ReadWholeFile(wt::FromUnix(host + "/h.txt")));
    EXPECT_EQ("gid", wt::ReadWholeFile(wt::Join(targets, "gid.txt")));
    EXPECT_EQ("file", wt::ReadWholeFile(wt::Join(targets, "file.txt")));
    // The links themselves are gone or still lead there.
    wt::ExpectGoneOrLeadingTo(box.Path("data"), wt::Join(targets, "dir"));
    wt::ExpectGoneOrLeadingTo(box.Path("hollow"), wt::Join(targets, "empty"));
    wt::ExpectGoneOrLeadingTo(box.Path("hostdata"), wt::FromUnix(host));
    if (FileLinks()) {
        wt::ExpectGoneOrLeadingTo(box.Path("linked.txt"), wt::Join(targets, "file.txt"));
        wt::ExpectGoneOrLeadingTo(box.Path("molvane.gid"), wt::Join(targets, "gid.txt"));
    }
    // The ordinary entries listed after them are deleted, and so is the
    // folder that a link inside pointed at, by its own name.
    for (const char* name : {"after.txt", "sub\\after2.txt", "sub", "real\\r.txt", "real", "molvane.fts",
                             "Uninstall.lst"})
        EXPECT_FALSE(wt::FileExists(box.Path(name))) << name;
    EXPECT_NE("", box.AwaitRecordedCommand());
}

// The checks let through what lies inside by another spelling of its name:
// short names, other case, a folder named twice.
TEST(EntriesInside, ShortNamesAndOtherCaseAreDeleted)
{
    wt::Sandbox box("install");
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder());
    for (const char* name : {"Long Folder Name\\Long File Name.txt", "Long Folder Name\\Inner Folder\\x.txt",
                             "Mixed\\Case.txt", "plain\\file.txt"})
        Put(box.Path(name), name);
    char longFolder[MAX_PATH], inner[MAX_PATH], file[MAX_PATH], folder[MAX_PATH];
    ASSERT_NE(0u, GetShortPathNameA(box.Folder().c_str(), folder, MAX_PATH));
    ASSERT_NE(0u, GetShortPathNameA(box.Path("Long Folder Name").c_str(), longFolder, MAX_PATH));
    ASSERT_NE(0u, GetShortPathNameA(box.Path("Long Folder Name\\Long File Name.txt").c_str(), file, MAX_PATH));
    ASSERT_NE(0u, GetShortPathNameA(box.Path("Long Folder Name\\Inner Folder").c_str(), inner, MAX_PATH));
    auto relative = [&](const char* shortPath) { return std::string(shortPath).substr(strlen(folder) + 1); };
    ASSERT_NE("Long File Name.txt", std::string(NameInShort(file)));
    box.WriteList(relative(file) + "\r\n" + relative(inner) + "\\x.txt\r\n" + relative(inner) + "\r\n" +
                  "MIXED\\case.TXT\r\nmixed\r\nplain\\\\.\\file.txt\r\nPLAIN/\r\n" + relative(longFolder) + "\r\n");
    wt::Child child;
    box.Run(child, IDYES);
    EXPECT_EQ(0u, child.Wait(20000));
    for (const char* name : {"Long Folder Name", "Mixed", "plain"})
        EXPECT_FALSE(wt::FileExists(box.Path(name))) << name;
    EXPECT_EQ("8 0 ", wt::ListPasses(box.ProbeLog()));
    EXPECT_NE("", box.AwaitRecordedCommand());
}

// Double-byte names, in the folder's name and in the entries, one with a
// trail byte that equals the backslash: compared as the code page has them.
TEST(EntriesInside, DoubleByteNamesAreDeleted)
{
    wt::Sandbox box(wt::Gbk(u8"安装目录"));
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder());
    std::string folder = wt::Gbk(u8"数据"), file = folder + "\\\x95\x5C.txt";
    wt::MakeDirs(box.Path(folder));
    wt::WriteWholeFile(box.Path(file), "data");
    ASSERT_EQ("data", wt::ReadWholeFile(box.Path(file)));
    box.WriteList(folder + "\r\n" + file + "\r\n");
    wt::Child child;
    box.Run(child, IDYES);
    EXPECT_EQ(0u, child.Wait(20000));
    EXPECT_FALSE(wt::FileExists(box.Path(folder)));
    EXPECT_EQ("1 1 0 ", wt::ListPasses(box.ProbeLog()));
    EXPECT_NE("", box.AwaitRecordedCommand());
}

// What Wine shows of a host's symbolic link, which the uninstall's checks
// are built on: a link to a folder is a directory and a reparse point, a
// link to a file shows as the file.
TEST_P(LinksInside, AttributesOfHostLinks)
{
    EXPECT_EQ((DWORD)(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
              GetFileAttributesA(box.Path("data").c_str()));
    EXPECT_EQ((DWORD)(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
              GetFileAttributesA(box.Path("hostdata").c_str()));
    if (FileLinks())
        EXPECT_EQ(0u, GetFileAttributesA(box.Path("linked.txt").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

INSTANTIATE_TEST_SUITE_P(Checks, LinksInside, ::testing::Values(wt::LinkCheck::RealPath, wt::LinkCheck::AttributesOnly),
                         wt::LinkCheckName);

// A folder of the user's that the uninstall is started from, holding what
// an uninstall run there would delete, and integration to keep.
class StartedElsewhere : public ::testing::Test {
protected:
    void Install(const std::string& name)
    {
        box.reset(new wt::Sandbox(name));
        box->RecordInterpreter();
        elsewhere = wt::Join(box->Root(), "elsewhere");
        Fill(elsewhere);
        wt::SetString(HKEY_CURRENT_USER, "Software\\Molvane\\Setup", "Marker", "kept");
    }
    static void Fill(const std::string& folder)
    {
        wt::MakeDirs(wt::Join(folder, "victim dir"));
        wt::WriteWholeFile(wt::Join(folder, "Uninstall.lst"), "victim.txt\r\nvictim dir\r\nMolvane.exe\r\n");
        for (const char* name : {"victim.txt", "molvane.gid", "molvane.fts", "Molvane.exe"})
            wt::WriteWholeFile(wt::Join(folder, name), "the user's");
    }
    // Waits until the uninstall ends or shows its list error, which must
    // name list; true when the error was shown and answered.
    bool EndOrListError(wt::Child& child, const std::string& list)
    {
        HWND error = nullptr;
        wt::WaitUntil(20000, [&] {
            std::vector<HWND> boxes = wt::WindowsWithCaption("#32770", wt::UninstallCaption());
            error = boxes.empty() ? nullptr : boxes.front();
            return error != nullptr || child.Wait(0) != STILL_ACTIVE;
        });
        if (!error)
            return false;
        EXPECT_EQ(wt::Gbk(u8"无法打开列表文件 ") + list, wt::MessageBoxText(error));
        EXPECT_TRUE(GetDlgItem(error, IDOK) != nullptr);
        PostMessageA(error, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(wt::WaitGone(error));
        return true;
    }
    void ExpectIntegrationKept()
    {
        EXPECT_EQ("kept", wt::ReadString(HKEY_CURRENT_USER, "Software\\Molvane\\Setup", "Marker"));
        EXPECT_EQ("", box->RecordedCommand());
    }
    std::unique_ptr<wt::Sandbox> box;
    std::string elsewhere;
};

TEST_F(StartedElsewhere, FolderNameEndingInABlank)
{
    Install("Molvane ");
    // Windows cannot make such a folder; the host can. Its twin without the
    // blank is what a name cut short would lead to.
    ASSERT_TRUE(wt::RunOnHost("mkdir -p " + wt::ShellQuoted(wt::UnixPath(box->Folder()))));
    std::string twin = wt::Join(box->Root(), "Molvane");
    wt::MakeInstallFolder(box->Folder());
    wt::WriteWholeFile(box->Path("inside.txt"), "mine");
    box->WriteList("inside.txt\r\n");
    Fill(twin);
    Files before = wt::FolderTree(elsewhere), twinBefore = wt::FolderTree(twin);
    ASSERT_EQ("mine", wt::ReadWholeFile(box->Path("inside.txt")));

    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + box->Exe() + "\"", elsewhere));
    wt::AnswerConfirmation(child, IDYES);
    bool refused = EndOrListError(child, box->Path("Uninstall.lst"));
    EXPECT_EQ(refused ? (DWORD)ExitNoList : 0u, child.Wait(20000));
    RecordProperty("outcome", refused ? "list error" : "uninstalled");

    EXPECT_EQ("", wt::DiffMaps(before, wt::FolderTree(elsewhere)));
    EXPECT_EQ("", wt::DiffMaps(twinBefore, wt::FolderTree(twin)));
    if (refused) {
        EXPECT_EQ("mine", wt::ReadWholeFile(box->Path("inside.txt")));
        ExpectIntegrationKept();
    } else {
        EXPECT_FALSE(wt::FileExists(box->Path("inside.txt")));
        EXPECT_FALSE(wt::FileExists(box->Path("Uninstall.lst")));
        EXPECT_NE("", box->AwaitRecordedCommand());
    }
}

TEST_F(StartedElsewhere, FolderRemovedWhileAsking)
{
    Install("install");
    wt::MakeInstallFolder(box->Folder());
    box->WriteList("Molvane.exe\r\n");
    Files before = wt::FolderTree(elsewhere);

    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + box->Exe() + "\"", elsewhere));
    HWND question = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
    ASSERT_TRUE(question != nullptr);
    // Removed behind the running program's back, as only the host can.
    ASSERT_TRUE(wt::RunOnHost("rm -rf " + wt::ShellQuoted(wt::UnixPath(box->Folder()))));
    ASSERT_FALSE(wt::FileExists(box->Folder()));
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_TRUE(wt::WaitGone(question));
    EXPECT_TRUE(EndOrListError(child, box->Path("Uninstall.lst")));
    EXPECT_EQ((DWORD)ExitNoList, child.Wait(20000));

    EXPECT_EQ("", wt::DiffMaps(before, wt::FolderTree(elsewhere)));
    ExpectIntegrationKept();
}

}  // namespace
