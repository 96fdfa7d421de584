// The uninstall-list maker on a generated tree: order, names in code page
// 936, what it leaves out and adds, and the entries its check flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "listmaker.h"
#include "native/wt/error_tally_instance.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a newly built tree and may change it freely, since SetUp runs before each one and
// TearDown removes the tree.
class ListMakerTree : public testing::Test {
protected:
    void SetUp() override
    {
        root = fs::path(testing::TempDir()) / "listmaker_tree";
        // Clears what an interrupted run may have left; a stray file would turn up in the list.
        fs::remove_all(root);
        for (const char* file : {"Uninstall.exe", "Uninstall.lst", "Molvane.exe", "docs/readme.txt", "docs/a/one.txt",
                                 "docs/a/b/c/deep.txt", u8"文档/说明.txt"}) {
            fs::create_directories((root / fs::u8path(file)).parent_path());
            std::ofstream(root / fs::u8path(file)) << "x";
        }
        // The loop above only makes folders that hold a file, and an empty folder must be listed
        // too.
        fs::create_directories(root / "empty");
    }
    void TearDown() override { fs::remove_all(root); }

    std::vector<std::string> Lines(const std::string& list)
    {
        std::vector<std::string> out;
        std::istringstream in(list);
        // Drops the CR that getline leaves before the LF. The size test comes first because back()
        // on an empty line is undefined.
        for (std::string line; std::getline(in, line);)
            out.push_back(line.substr(0, line.size() - (line.size() && line.back() == '\r')));
        return out;
    }
    std::string Folder() { return root.u8string(); }

    fs::path root;
    listmaker::Options options;
};

TEST_F(ListMakerTree, ListsEveryFileAndFolderContentsFirstInCodePage936)
{
    std::string list;
    std::vector<listmaker::Finding> findings;
    ASSERT_TRUE(listmaker::MakeList(Folder(), options, &list, &findings));
    EXPECT_TRUE(findings.empty());
    std::vector<std::string> lines = Lines(list);
    std::vector<std::string> want = {"Molvane.exe", "docs", "docs\\a", "docs\\a\\b", "docs\\a\\b\\c",
                                     "docs\\a\\b\\c\\deep.txt", "docs\\a\\one.txt", "docs\\readme.txt", "empty",
                                     "\xCE\xC4\xB5\xB5", "\xCE\xC4\xB5\xB5\\\xCB\xB5\xC3\xF7.txt",
                                     // made by setup beside the executable
                                     "xqvnew.dat", "zipnew.dat"};
    // Order among siblings is left open, so the names are compared sorted, and the order that
    // matters is checked on the unsorted lines.
    std::vector<std::string> sortedLines = lines, sortedWant = want;
    std::sort(sortedLines.begin(), sortedLines.end());
    std::sort(sortedWant.begin(), sortedWant.end());
    EXPECT_EQ(sortedWant, sortedLines);
    // No later line may lie below an earlier one: "docs" before "docs\readme.txt" fails. The added
    // backslash keeps a folder from matching a sibling whose name merely starts the same.
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j)
            EXPECT_NE(0u, lines[j].rfind(lines[i] + "\\", 0)) << lines[i] << " before " << lines[j];
    EXPECT_TRUE(listmaker::CheckList(Folder(), list, options).empty());
}

TEST_F(ListMakerTree, RefusesNamesWithoutAnExactWindowsForm)
{
    // The first name has a character that code page 936 lacks. The others are valid on POSIX file
    // systems, but Windows takes a backslash as a separator, gives the colon a meaning of its own
    // and drops trailing dots and blanks.
    for (const char* name : {u8"smile\U0001F600.txt", "back\\slash.txt", "trailing. ", "colon:name"}) {
        std::ofstream(root / fs::u8path(name)) << "x";
        std::string list;
        std::vector<listmaker::Finding> findings;
        EXPECT_FALSE(listmaker::MakeList(Folder(), options, &list, &findings)) << name;
        ASSERT_FALSE(findings.empty()) << name;
        EXPECT_NE(std::string::npos, findings[0].message.find("no exact form")) << name;
        // Removed so that findings[0] in the next round concerns the next name.
        fs::remove(root / fs::u8path(name));
    }
}

TEST_F(ListMakerTree, CheckFlagsWhatTheUninstallerSkipsOrCannotFind)
{
    std::string list;
    std::vector<listmaker::Finding> ignored;
    ASSERT_TRUE(listmaker::MakeList(Folder(), options, &list, &ignored));
    // Each entry is added to a good list on its own. 1100 bytes pass the 2047-byte line limit but
    // not the 1023-byte path limit, while 2100 break the line limit itself. The last two rows
    // expect a finding that is not an error.
    struct {
        std::string entry;
        const char* finding;
        bool error;
    } cases[] = {
        {"..\\outside.txt", "outside the installation folder", true},
        {"\\Windows\\win.ini", "outside the installation folder", true},
        {"C:\\boot.ini", "outside the installation folder", true},
        {"docs\\..\\..\\x.txt", "outside the installation folder", true},
        {"docs\\. .\\x.txt", "outside the installation folder", true},
        {"Molvane.exe:stream", "outside the installation folder", true},
        {std::string(1100, 'a'), "exceeds the uninstaller's 1023-byte paths", true},
        {std::string(2100, 'b'), "longer than 2047 bytes", true},
        {"missing.txt", "does not exist", true},
        {std::string("docs\\") + std::string(240, 'c'), "longer than the 259 characters", false},
        {"Uninstall.exe", "removed by the uninstaller itself", false},
    };
    for (const auto& c : cases) {
        std::string hostile = list + c.entry + "\r\n";
        // Lines are counted from 1 and the entry is the last one, so its line number equals the
        // line count.
        int line = (int)Lines(hostile).size();
        std::vector<listmaker::Finding> found = listmaker::CheckList(Folder(), hostile, options);
        // One entry may have several findings, a long name that also does not exist for example,
        // so the expected one may stand anywhere among them.
        bool seen = std::any_of(found.begin(), found.end(), [&](const listmaker::Finding& f) {
            return f.line == line && f.error == c.error && f.message.find(c.finding) != std::string::npos;
        });
        EXPECT_TRUE(seen) << c.entry.substr(0, 40) << (found.empty() ? "" : ": " + found[0].message);
    }

    // Folders first costs passes; what is left out keeps its folders.
    std::vector<listmaker::Finding> found = listmaker::CheckList(Folder(), "docs\r\ndocs\\readme.txt\r\n", options);
    auto has = [&](const char* text, int line, bool error) {
        return std::any_of(found.begin(), found.end(), [&](const listmaker::Finding& f) {
            return f.line == line && f.error == error && f.message.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(has("listed before its contents", 1, false));
    EXPECT_TRUE(has("not listed: docs\\a\\one.txt", 0, true));
    EXPECT_FALSE(has("not listed: Uninstall.exe", 0, true));
}

TEST_F(ListMakerTree, CommandLineWritesTheListAndItsCheckPasses)
{
    std::ostringstream out, err;
    EXPECT_EQ(0, listmaker::Run({Folder()}, out, err)) << out.str() << err.str();
    EXPECT_TRUE(fs::exists(root / "Uninstall.lst"));
    // SetUp already left an Uninstall.lst holding only "x", so it is this check that shows a real
    // list took its place.
    EXPECT_EQ(0, listmaker::Run({"check", Folder()}, out, err)) << out.str();
    // The temporary stream closes at the end of the statement, so the added line is on disk before
    // the next check reads it.
    std::ofstream(root / "Uninstall.lst", std::ios::app) << "..\\evil.txt\r\n";
    EXPECT_EQ(1, listmaker::Run({"check", Folder()}, out, err));
    EXPECT_NE(std::string::npos, out.str().find("skipped by the uninstaller: ..\\evil.txt"));
}

}  // namespace
