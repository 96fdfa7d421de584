// wine-versions: win10 win98
// The entry point, the platform utilities and message lookup, in-process and
// through the real executable.
#include <gtest/gtest.h>

#include <string>

#include "lang/ext_resource.h"
#include "lang/messages.h"
#include "support/platform.h"
#include "support/text.h"
#include "wine/wt/same_rows.h"
#include "wine/wt/wine_test.h"

namespace {

// Compares the platform functions with what the test harness knows of the running Windows, then
// checks message lookup in this process, and last runs the uninstaller as a child. The message
// tests share one global resource object: each loads it with a fresh handle to the release
// executable, and it must be released before that handle is freed. The child runs start from a new
// installation folder and are judged from outside, by exit code, elapsed time, registry snapshots
// and the text of the box.
bool ExpectNt() { return wt::NtFamily(); }

// Every question about the running Windows is answered from one query.
TEST(Platform, VersionQuestionsFollowTheSystemAndAskOnce)
{
    unsigned first = NtMajorVersion();
    // Repeated calls give a cached answer the chance to differ from the first, and give the query
    // counter below the chance to pass 1.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(first, NtMajorVersion());
        EXPECT_EQ(ExpectNt(), NtFamily());
        EXPECT_EQ(wt::NewFilesFromTemplateFiles(), MeOr2000OnWard()) << wt::RunningWindows().name;
    }
    if (ExpectNt())
        EXPECT_GE(first, 5u);
    else
        EXPECT_EQ(0u, first);
    EXPECT_EQ(1u, NtVersionQueries());
}

TEST(Platform, LeadByteTableIsFilledBeforeMain)
{
    // Wine runs the tests with code page 936.
    ASSERT_EQ(936u, GetACP());
    const LeadByteTable& t = LeadBytes();
    EXPECT_EQ(1, t.multiByte);
    EXPECT_EQ(1, t.isLead[0x81]);
    EXPECT_EQ(1, t.isLead[0xFE]);
    EXPECT_EQ(0, t.isLead[0x80]);
    // A backslash can be the second byte of a character in code page 936 but never the first, so a
    // search for path separators has to step over whole characters.
    EXPECT_EQ(0, t.isLead['\\']);
}

TEST(Platform, CompareNoCase)
{
    // The results are exactly -1, 0 and 1; a version returning the difference of two letters would
    // fail here.
    EXPECT_EQ(0, CompareNoCase("ComboBox", "COMBOBOX"));
    EXPECT_EQ(-1, CompareNoCase("Button", "COMBOBOX"));
    EXPECT_EQ(1, CompareNoCase("Static", "COMBOBOX"));
}

// The program's own string table, loaded from the release executable.
class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mapped as data: its resources can be read, but none of its code runs.
        own = LoadLibraryExA(wt::Join(wt::ReleaseDir(), "Uninstall.exe").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(own != NULL);
    }
    void TearDown() override
    {
        // Release puts ResourceInstance back to own, so it has to come while that handle is still
        // valid. The next test calls Load before it looks up a message.
        TheExtResource().Release();
        FreeLibrary(own);
    }
    std::string ModuleFolder(const char* name)
    {
        return wt::Join(wt::FromUnix(wt::Env("MOLVANE_FIXTURE_DIR")), name) + "\\";
    }
    HMODULE own = NULL;
};

TEST_F(Messages, OwnTableHoldsTheShippedTexts)
{
    TheExtResource().Load(own, "C:\\no such folder\\");
    EXPECT_FALSE(TheExtResource().IsLoaded());
    EXPECT_EQ(own, ResourceInstance);
    const struct {
        unsigned id;
        const char* text;
    } table[] = {
        {5101, u8"Molvane 压缩专家"}, {5102, u8"Molvane 帮助"},       {5103, u8"控制台 XQV 手册"},
        {5104, u8"卸载 Molvane"},     {5105, u8"卸载已经完成"},       {5106, u8"你应该手动删除 %s"},
        {5107, u8"继续卸载 Molvane 吗？"}, {5108, u8"无法打开列表文件 %s"}, {5109, u8"Molvane 档案文件"},
        {5110, u8"Molvane ZIP 档案文件"}, {5111, u8"XQV 恢复卷"},
        {5112, u8"另一个 Molvane 安装或卸载程序正在运行。"}, {5113, u8"无法显示 Molvane 安装对话框。"},
        {5114, u8"Molvane 文件夹名称含有本系统代码页所没有的字符。请将它移到其他文件夹。"},
        {5115, u8"Molvane"},
    };
    std::vector<int> ids;
    for (auto& row : table)
        ids.push_back((int)row.id);
    // Compares the ids in both directions' worth of rows: a text added to the executable without a
    // row here fails, as does a row without a text.
    ASSERT_TRUE(wt::SameRows("messages", ids, wt::StringTableIds(own)));
    for (auto& row : table)
        EXPECT_EQ(wt::Gbk(row.text), LoadMessage(row.id)) << row.id;
    // An id found nowhere gives an empty string, not a null pointer.
    EXPECT_STREQ("", LoadMessage(5100));
}

TEST_F(Messages, NinthCallReusesTheFirstBuffer)
{
    TheExtResource().Load(own, "C:\\no such folder\\");
    // Eight different texts, each kept as it was returned.
    const char* results[8];
    std::string texts[8];
    for (int i = 0; i < 8; ++i) {
        results[i] = LoadMessage(5101 + i);
        // results keeps the returned pointer and texts a copy of the characters, so a buffer
        // overwritten later shows as a difference between the two.
        texts[i] = results[i];
    }
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
            ASSERT_NE(texts[i], texts[j]) << 5101 + i << " and " << 5101 + j;
    // All eight are intact after seven further calls.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(texts[i], results[i]) << 5101 + i;
    // The ninth call takes the first buffer and leaves the other seven alone.
    const char* ninth = LoadMessage(5109);
    // Both sides are plain pointers, so this compares addresses; the next line compares the text.
    // A caller may therefore rely on a result only until eight further calls have been made.
    EXPECT_EQ(results[0], ninth);
    EXPECT_EQ(wt::Gbk(u8"Molvane 档案文件"), ninth);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(texts[i], results[i]) << 5101 + i;
}

TEST_F(Messages, ModuleLackingAMessageFallsBackToTheOwnTable)
{
    // The fallback is made message by message: 5107 and 5111 still come from the module, on either
    // side of the one it lacks.
    TheExtResource().Load(own, ModuleFolder("lack5108").c_str());
    ASSERT_TRUE(TheExtResource().IsLoaded());
    EXPECT_NE(own, ResourceInstance);
    EXPECT_STREQ("Module 5101", LoadMessage(5101));
    EXPECT_STREQ("Module 5107", LoadMessage(5107));
    EXPECT_EQ(wt::Gbk(u8"无法打开列表文件 %s"), LoadMessage(5108));
    EXPECT_STREQ("Module 5111", LoadMessage(5111));
}

TEST_F(Messages, LoadTwiceFreesTheFirstModuleAndReleaseTwiceIsHarmless)
{
    std::string dll = ModuleFolder("lack5108") + "xqvlng.dll";
    TheExtResource().Load(own, ModuleFolder("lack5108").c_str());
    TheExtResource().Load(own, ModuleFolder("lack5108").c_str());
    // Without this check the null handle after Release would prove nothing, as the module might
    // never have been loaded.
    ASSERT_TRUE(GetModuleHandleA(dll.c_str()) != NULL);
    TheExtResource().Release();
    // One Release unloads it: the second Load did not leave it loaded twice.
    EXPECT_TRUE(GetModuleHandleA(dll.c_str()) == NULL);
    EXPECT_EQ(own, ResourceInstance);
    TheExtResource().Release();
    EXPECT_EQ(own, ResourceInstance);
    EXPECT_FALSE(TheExtResource().IsLoaded());
    EXPECT_EQ(wt::Gbk(u8"卸载 Molvane"), LoadMessage(5104));
}

// The real executable.
class Executable : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = wt::Acp(u8"C:\\测试 安装");
        wt::RemoveTree(folder);
        wt::MakeInstallFolder(folder, wt::Build::Release);
        exe = wt::Join(folder, "Uninstall.exe");
    }
    void TearDown() override { wt::RemoveTree(folder); }
    // The folder name holds a space, so the path needs quotes to stay one argument.
    std::string Quoted() { return "\"" + exe + "\""; }
    std::string folder, exe;
};

TEST_F(Executable, WaitSleepsTwoSeconds)
{
    DWORD start = GetTickCount();
    EXPECT_EQ(0u, wt::Run(Quoted() + " /wait", folder));
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x6D0 is
    // 2000.
    EXPECT_GE(GetTickCount() - start, 2000u);
}

// "/s" alone is the silent uninstall: in a folder without its list it
// changes nothing and ends with 3 at once, with no question and no message
// (which would wait for an answer).
TEST_F(Executable, SilentSwitchAloneIsTheQuietUninstall)
{
    wt::RegSnapshot user = wt::Snapshot(HKEY_CURRENT_USER, "Software");
    wt::RegSnapshot machine = wt::Snapshot(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion");
    wt::RegSnapshot classes = wt::Snapshot(HKEY_CLASSES_ROOT, "");
    // Taken after the snapshots, so their time doesn't count. The limit below is under the 2000 ms
    // of /wait, so a run that slept would fail.
    DWORD start = GetTickCount();
    EXPECT_EQ(3u, wt::Run(Quoted() + " /S", folder));
    EXPECT_LT(GetTickCount() - start, 1900u);
    EXPECT_EQ("", wt::Diff(user, wt::Snapshot(HKEY_CURRENT_USER, "Software")));
    EXPECT_EQ("", wt::Diff(machine, wt::Snapshot(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion")));
    EXPECT_EQ("", wt::Diff(classes, wt::Snapshot(HKEY_CLASSES_ROOT, "")));
    EXPECT_TRUE(wt::FileExists(exe));
    EXPECT_FALSE(wt::FileExists(wt::Join(folder, "xqvnew.dat")));
}

// Runs /warning, checks the box and answers it; returns its text.
std::string WarningBox(const std::string& commandLine, const std::string& folder, const std::string& shot,
                       std::string* caption)
{
    wt::Child child;
    EXPECT_TRUE(wt::Start(child, commandLine, folder));
    HWND box = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
    EXPECT_TRUE(box != NULL);
    // An ASSERT returns without a value and can't be used in a function that returns a string, so
    // the missing box is handled by hand.
    if (!box)
        return std::string();
    *caption = wt::Text(box);
    std::string text = wt::MessageBoxText(box);
    if (!shot.empty())
        wt::Screenshot(box, shot);
    // An information box with nothing but OK.
    EXPECT_TRUE(GetDlgItem(box, IDOK) != NULL);
    EXPECT_TRUE(GetDlgItem(box, IDCANCEL) == NULL);
    EXPECT_TRUE(GetDlgItem(box, IDYES) == NULL);
    // The caption, text and buttons have to be read before this, as the answer closes the box.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0u, child.Wait(10000));
    return text;
}

TEST_F(Executable, WarningNamesTheExecutable)
{
    std::string caption;
    // The Wine version in the name keeps the pictures of different runs apart.
    std::string shot = "warning_message_" + wt::Env("MOLVANE_WINE_VERSION");
    std::string text = WarningBox(Quoted() + " /warning", folder, shot, &caption);
    EXPECT_EQ(wt::Gbk(u8"卸载 Molvane"), caption);
    EXPECT_EQ(wt::Gbk(u8"卸载已经完成") + "\n" + wt::Gbk(u8"你应该手动删除 ") + exe, text);
}

TEST_F(Executable, TranslatedTemplateShowsThePathOnceAndTheRestAsText)
{
    std::string module = wt::Join(wt::FromUnix(wt::Env("MOLVANE_FIXTURE_DIR")), "percent\\xqvlng.dll");
    ASSERT_TRUE(wt::CopyOne(module, wt::Join(folder, "xqvlng.dll")));
    std::string caption;
    // The capitals also check that the switch is recognized in either case.
    std::string text = WarningBox(Quoted() + " /WARNING", folder, "", &caption);
    EXPECT_EQ("Uninstall Molvane", caption);
    // Only the first %s becomes the path. The later %s, %n and %d stay as written and %% stays
    // doubled, which a printf-style pass over the template would not leave so.
    EXPECT_EQ("Uninstall is complete\n" + exe + " %s %n %d%%", text);
}

}  // namespace
