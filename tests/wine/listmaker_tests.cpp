// The list maker's Windows build on a real installation folder: the list it
// writes lets the uninstaller remove a deep tree in two passes, the second
// deleting nothing, and its check flags hostile entries.
#include <gtest/gtest.h>

#include "wine/wt/dialog_driver.h"
#include "wine/wt/wine_test.h"

namespace {

// Turns the tools folder from its Unix form into a Windows path and quotes the result, so that
// callers append their arguments after a space.
std::string ListMaker()
{
    return "\"" + wt::Join(wt::FromUnix(wt::Env("MOLVANE_TOOLS_DIR")), "listmaker.exe") + "\"";
}

// A line counts once its CRLF is found: "a\r\nb" gives just "a", and an empty list gives no lines.
std::vector<std::string> ListLines(const std::string& list)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(list.substr(start, end - start));
    return out;
}

// Files and folders several levels deep, with read-only, hidden and
// Chinese-named ones among them.
std::vector<std::string> MakeTree(const std::string& folder)
{
    std::vector<std::string> files = {"license.txt", "docs\\readme.txt", "docs\\a\\one.txt", "docs\\a\\b\\two.txt",
                                      "docs\\a\\b\\c\\three.txt", "docs\\a\\b\\c\\d\\deep.txt",
                                      wt::Gbk(u8"文档\\说明.txt"), wt::Gbk(u8"文档\\子目录\\更多.txt"),
                                      "hidden\\kept.dat"};
    // The part of the path before the last backslash is made first, so a file can be written
    // however deep it lies and whatever the order of the names.
    for (const std::string& f : files) {
        std::string path = wt::Join(folder, f);
        wt::MakeDirs(path.substr(0, path.rfind('\\')));
        wt::WriteWholeFile(path, "x");
    }
    // The attributes come after the writing, because a read-only file could not be opened for
    // writing again.
    SetFileAttributesA(wt::Join(folder, "docs\\a\\one.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(wt::Join(folder, "hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    return files;
}

// The probe build is installed here because the test reads the passes from its log; the list maker
// both writes the list and must accept it before the uninstaller uses it.
TEST(ListMaker, ItsListRemovesADeepTreeInTwoPasses)
{
    std::string folder = wt::MakeInstallFolder("C:\\Lm\\Molvane", wt::Build::Probe);
    MakeTree(folder);
    ASSERT_EQ(0u, wt::Run(ListMaker() + " \"" + folder + "\""));
    ASSERT_EQ(0u, wt::Run(ListMaker() + " check \"" + folder + "\""));
    std::vector<std::string> entries = ListLines(wt::ReadWholeFile(wt::Join(folder, "Uninstall.lst")));
    // Everything but the executable and the list, and the two templates
    // that setup would make beside the executable.
    std::vector<std::string> absent;
    // Whatever the list names but the disk lacks is collected in list order, and the comparison
    // below is ordered too.
    for (const std::string& e : entries)
        if (!wt::FileExists(wt::Join(folder, e)))
            absent.push_back(e);
    EXPECT_EQ((std::vector<std::string>{"xqvnew.dat", "zipnew.dat"}), absent);

    // The log is renewed before the program starts, so that the passes read later belong to this
    // run.
    std::string log = wt::FreshTestLog("C:\\Lm\\passes.log");
    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + wt::Join(folder, "Uninstall.exe") + "\"", folder));
    HWND box = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
    ASSERT_TRUE(box != nullptr);
    // Posting the button's command answers the question as a click on Yes would, without waiting
    // for the uninstall to finish.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    EXPECT_EQ(0u, child.Wait(30000));

    std::vector<std::string> passes = wt::LogDetails(log, "ListPass");
    // One figure a pass: with 20 entries of which 2 are absent, the log must hold "18" and then
    // "0". A folder left over because its contents went too late would show up as a smaller first
    // figure.
    EXPECT_EQ((std::vector<std::string>{std::to_string(entries.size() - absent.size()), "0"}), passes);
    printf("list maker's tree: %zu entries, %zu passes (%s then %s deleted)\n", entries.size(), passes.size(),
           passes.size() > 0 ? passes[0].c_str() : "-", passes.size() > 1 ? passes[1].c_str() : "-");
    for (const std::string& e : entries)
        EXPECT_FALSE(wt::FileExists(wt::Join(folder, e))) << e;
}

TEST(ListMaker, CheckFlagsHostileEntries)
{
    std::string folder = wt::MakeInstallFolder("C:\\Lm\\Checked", wt::Build::Release);
    MakeTree(folder);
    ASSERT_EQ(0u, wt::Run(ListMaker() + " \"" + folder + "\""));
    std::string list = wt::ReadWholeFile(wt::Join(folder, "Uninstall.lst"));
    // Parent steps, a rooted path, a drive, a climb out through a subfolder, a stream, a component
    // of dots and spaces, and a missing file. The absent templates pass the check in the test
    // above, so a missing file is flagged by its name, not merely for being absent.
    for (const char* hostile : {"..\\outside.txt", "\\Windows\\win.ini", "C:\\boot.ini", "docs\\..\\..\\x",
                                "license.txt:stream", "docs\\. .\\x", "not-there.txt"}) {
        // Each bad entry is added to the unchanged list, so every run meets one of them alone and
        // a wrong exit code points to that entry.
        ASSERT_TRUE(wt::WriteWholeFile(wt::Join(folder, "Uninstall.lst"), list + hostile + "\r\n"));
        EXPECT_EQ(1u, wt::Run(ListMaker() + " check \"" + folder + "\"")) << hostile;
    }
}

}  // namespace
