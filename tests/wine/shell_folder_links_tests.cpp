// wine-versions: win98 win10
// What the uninstall deletes outside the installation folder, the links of
// the shell folders and the program groups, it deletes only where it really
// lies: a program group, the all-users group, a desktop or start-menu link
// or a help index file that a user or a sync tool replaced by a link to
// something of theirs (real symbolic links of the host, to a folder or file
// on C: or on the host) leaves that intact. A link of the product's that
// now leads elsewhere is no longer the product's, and a group that holds
// what is not the product's is the user's to keep: both stay unnamed; what
// stays in the installation folder is named in the manual-deletion message.
// Both ways of telling are tried: by where files really lie, and by the
// attributes alone, as Windows before Vista has it (there only links to
// folders exist). COMSPEC names a recording stand-in.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <map>
#include <string>
#include <vector>

#include "support/product_names.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/shell_link.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

using Files = std::map<std::string, std::string>;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

class ShellFolderLinks : public ::testing::TestWithParam<wt::LinkCheck> {
protected:
    void SetUp() override
    {
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder(), wt::Build::Probe);
        box.WriteList("Molvane.exe\r\nxqvext.dll\r\nxqvnew.dat\r\nzipnew.dat\r\n");
        // Every place of a link chosen.
        for (const char* name : {"Desktop", "StartMenu", "Programs"})
            wt::SetDword(HKEY_CURRENT_USER, "Software\\Molvane\\Setup\\Links", name, 1);
        ASSERT_EQ(0u, wt::Run(Quoted(box.Exe()) + " /setup /s", box.Root(), 60000));
        // The folder window setup opens holds the group's links.
        wt::CloseOtherWindows(0);
        wt::EndFolderWindowProcesses();
        desktopLink = wt::Join(wt::ShellFolder(CSIDL_DESKTOPDIRECTORY), "Molvane.lnk");
        startLink = wt::Join(wt::ShellFolder(CSIDL_STARTMENU), "Molvane.lnk");
        userGroup = wt::Join(wt::ShellFolder(CSIDL_PROGRAMS), ProgramGroupFolder);
        if (wt::NtFamily())
            commonGroup = wt::Join(wt::ShellFolder(CSIDL_COMMON_PROGRAMS), ProgramGroupFolder);
        for (const std::string& made : Made())
            ASSERT_TRUE(wt::FileExists(made)) << made;
        // What links may lead to: the user's documents on C:, a folder and
        // files of the host.
        for (auto& [name, content] : Files{{"thesis.txt", "thesis"}, {"sub\\data.bin", "data"}}) {
            wt::MakeDirs(wt::Join(documents, name).substr(0, wt::Join(documents, name).rfind('\\')));
            ASSERT_TRUE(wt::WriteWholeFile(wt::Join(documents, name), content));
        }
        ASSERT_TRUE(wt::WriteWholeFile(deskTarget, "notes on the desk"));
        ASSERT_TRUE(wt::RunOnHost("set -e\nmkdir -p " + wt::ShellQuoted(host + "/group/inner") + "\nprintf shared > " +
                                  wt::ShellQuoted(host + "/group/inner/shared.txt") + "\nprintf start > " +
                                  wt::ShellQuoted(host + "/start.txt") + "\nprintf gid > " +
                                  wt::ShellQuoted(host + "/gid.txt") + "\n"));
    }
    void TearDown() override
    {
        // Links go before their targets, so that nothing reaches through them.
        std::string script;
        for (const std::string& link : linked)
            script += "rm -f " + wt::ShellQuoted(wt::UnixPath(link)) + "\n";
        wt::RunOnHost(script + "rm -rf " + wt::ShellQuoted(host) + "\n");
        wt::RemoveTree(documents);
    }
    bool FileLinks() const { return GetParam() == wt::LinkCheck::RealPath; }
    // What setup made outside the installation folder.
    std::vector<std::string> Made() const
    {
        std::vector<std::string> made = {desktopLink, startLink, userGroup};
        if (!commonGroup.empty())
            made.push_back(commonGroup);
        return made;
    }
    // Replaces path (a file or a folder tree) by a host link to target.
    void ReplaceByLink(const std::string& path, const std::string& unixTarget)
    {
        wt::RemoveTree(path);
        DeleteFileA(path.c_str());
        ASSERT_FALSE(wt::FileExists(path)) << path;
        ASSERT_TRUE(wt::RunOnHost("ln -s " + wt::ShellQuoted(unixTarget) + " " + wt::ShellQuoted(wt::UnixPath(path))));
        ASSERT_TRUE(wt::FileExists(path)) << path;
        linked.push_back(path);
    }
    // Uninstalls; of what may stay (a path each, with the place it lies
    // in), what does is named: by its path where it is the only thing
    // left, else by the places, in the order the uninstall meets them.
    void UninstallNamingWhatStays(const std::vector<std::pair<std::string, std::string>>& mayStay)
    {
        wt::Child child;
        box.Run(child, IDYES);
        HWND message = wt::MessageOrEnd(child);
        std::vector<std::string> left, named;
        for (auto& [path, place] : mayStay)
            if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
                left.push_back(path);
                named.push_back(place);
            }
        if (left.empty()) {
            EXPECT_TRUE(message == nullptr) << wt::MessageBoxText(message);
        } else {
            ASSERT_TRUE(message != nullptr) << "no message, " << left.size() << " links left";
            std::string text = left.size() == 1 ? left[0] : "";
            for (size_t i = 0; left.size() > 1 && i < named.size(); ++i)
                if (i == 0 || named[i] != named[i - 1])
                    text += (text.empty() ? "" : "\n") + named[i];
            EXPECT_EQ(wt::ManualDeletionText(text), wt::MessageBoxText(message));
            PostMessageA(message, WM_COMMAND, IDOK, 0);
        }
        EXPECT_EQ(0u, child.Wait(20000));
        EXPECT_NE("", box.AwaitRecordedCommand());
    }

    wt::ScopedLinkCheck check{GetParam()};
    wt::Sandbox box{"Molvane"};
    std::string documents = "C:\\users\\Public\\Documents\\my thesis";
    std::string deskTarget = "C:\\users\\Public\\Documents\\desk.txt";
    std::string host = wt::Env("MOLVANE_PREFIX_UNIX") + ".host";
    std::string desktopLink, startLink, userGroup, commonGroup;
    std::vector<std::string> linked;
};

TEST_P(ShellFolderLinks, WhatTheyLeadToIsKeptAndWhatStaysIsNamed)
{
    // Of what stays, only the help index file is named, in the installation
    // folder.
    std::vector<std::pair<std::string, std::string>> mayStay;
    if (FileLinks()) {
        ReplaceByLink(desktopLink, wt::UnixPath(deskTarget));
        ReplaceByLink(startLink, host + "/start.txt");
    }
    ReplaceByLink(userGroup, wt::UnixPath(documents));
    if (!commonGroup.empty())
        ReplaceByLink(commonGroup, host + "/group");
    if (FileLinks()) {
        ReplaceByLink(box.Path("molvane.gid"), host + "/gid.txt");
        mayStay.push_back({box.Path("molvane.gid"), box.Folder()});
    }
    Files documentsBefore = wt::FolderTree(documents), hostBefore = wt::FolderTree(wt::FromUnix(host));
    ASSERT_EQ("thesis", wt::ReadWholeFile(wt::Join(userGroup, "thesis.txt")));

    UninstallNamingWhatStays(mayStay);

    EXPECT_EQ(documentsBefore, wt::FolderTree(documents));
    EXPECT_EQ("thesis", wt::ReadWholeFile(wt::Join(documents, "thesis.txt")));
    EXPECT_EQ("data", wt::ReadWholeFile(wt::Join(documents, "sub\\data.bin")));
    EXPECT_EQ(hostBefore, wt::FolderTree(wt::FromUnix(host)));
    EXPECT_EQ("notes on the desk", wt::ReadWholeFile(deskTarget));
    wt::ExpectGoneOrLeadingTo(userGroup, documents);
    if (!commonGroup.empty())
        wt::ExpectGoneOrLeadingTo(commonGroup, wt::FromUnix(host + "/group"));
    if (FileLinks()) {
        // The desktop and start-menu links lead to the user's files: they
        // are no links into the installation, and stay.
        for (const std::string& link : {desktopLink, startLink})
            EXPECT_TRUE(wt::FileExists(link)) << link;
        wt::ExpectGoneOrLeadingTo(desktopLink, deskTarget);
        wt::ExpectGoneOrLeadingTo(startLink, wt::FromUnix(host + "/start.txt"));
        wt::ExpectGoneOrLeadingTo(box.Path("molvane.gid"), wt::FromUnix(host + "/gid.txt"));
    } else {
        // The links setup made are ordinary files here, and go.
        EXPECT_FALSE(wt::FileExists(desktopLink));
        EXPECT_FALSE(wt::FileExists(startLink));
    }
}

// A group that is a folder of its own, with links and a folder a user put
// into it: the product's own links go, and what the user put there stays,
// untouched, with the group it lies in. None of it is the product's, so
// nothing is named.
TEST_P(ShellFolderLinks, AGroupKeepsWhatAUserPutIntoIt)
{
    ReplaceByLink(wt::Join(userGroup, "docs"), wt::UnixPath(documents));
    if (FileLinks())
        ReplaceByLink(wt::Join(userGroup, "desk.lnk"), wt::UnixPath(deskTarget));
    wt::MakeDirs(wt::Join(userGroup, "plain\\inner"));
    ASSERT_TRUE(wt::WriteWholeFile(wt::Join(userGroup, "plain\\inner\\x.txt"), "x"));
    Files documentsBefore = wt::FolderTree(documents);
    std::vector<std::string> usersEntries = {"docs", "plain"};
    if (FileLinks())
        usersEntries.insert(usersEntries.begin(), "desk.lnk");

    UninstallNamingWhatStays({});

    EXPECT_EQ(documentsBefore, wt::FolderTree(documents));
    EXPECT_EQ("notes on the desk", wt::ReadWholeFile(deskTarget));
    EXPECT_EQ(usersEntries, wt::FolderEntries(userGroup));
    EXPECT_EQ("x", wt::ReadWholeFile(wt::Join(userGroup, "plain\\inner\\x.txt")));
    for (const std::string& link : linked)
        wt::ExpectGoneOrLeadingTo(link, link == wt::Join(userGroup, "docs") ? documents : deskTarget);
}

INSTANTIATE_TEST_SUITE_P(Checks, ShellFolderLinks,
                         ::testing::Values(wt::LinkCheck::RealPath, wt::LinkCheck::AttributesOnly),
                         wt::LinkCheckName);

}  // namespace
