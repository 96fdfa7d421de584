// wine-versions: win10 win98
// The file object and the error tally against Wine's real files, and the
// end of the process when the translation index cannot grow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/language_file.h"
#include "support/error_tally.h"
#include "support/file.h"
#include "support/platform.h"
#include "wine/wt/translation_file.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

// Checks the File object against real files on disk, then how ErrorTally settles on one code, then
// how the program ends when its translation index may not grow. The File tests share a fixture
// that lays down a fresh file of known bytes before each test and removes its folder afterwards;
// some open a second handle through Hold to play another program using the same file. The tally
// test works in memory alone. The growth tests start the probe executable as a child process,
// steer it through environment variables set before the start, and read its log once it has ended.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = wt::Acp(u8"C:\\文件 测试");
        wt::RemoveTree(folder);
        wt::MakeDirs(folder);
        path = wt::Join(folder, "data.bin");
        content = std::string(20000, 'a');
        // The letters repeat every 26 bytes, so a read from a wrong offset shows up in the bytes.
        // Offset 8192, where the second read below starts, holds 'c' (8192 % 26 = 2).
        for (size_t i = 0; i < content.size(); ++i)
            content[i] = (char)('a' + i % 26);
        ASSERT_TRUE(wt::WriteWholeFile(path, content));
    }
    void TearDown() override { wt::RemoveTree(folder); }
    // Opens the test file as another program would. The caller closes the handle; a clash with a
    // handle already open gives INVALID_HANDLE_VALUE.
    HANDLE Hold(DWORD access, DWORD share)
    {
        return CreateFileA(path.c_str(), access, share, NULL, OPEN_EXISTING, 0, NULL);
    }
    std::string folder, path, content;
};

TEST_F(FileTest, OpenFailuresTellAMissingFileFromOneThatCannotBeOpened)
{
    // One object goes through every attempt, so NotFound has to fall back from 1 to 0 on the later
    // failures, and a failed open must not spoil the next one.
    File f;
    EXPECT_FALSE(f.Open(wt::Join(folder, "missing.lng").c_str(), nullptr, true, false));
    EXPECT_EQ(1, f.NotFound());
    EXPECT_FALSE(f.IsOpen());
    EXPECT_STREQ("", f.Name());

    // A folder, a name too long for the object, a file held without sharing.
    std::string tooLong = wt::Join(folder, std::string(1100, 'n'));
    // The last name is refused only while the handle below is held; the same path opens once that
    // is closed.
    const char* refused[] = {folder.c_str(), tooLong.c_str(), path.c_str()};
    HANDLE held = Hold(GENERIC_READ, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    for (const char* name : refused) {
        EXPECT_FALSE(f.Open(name, nullptr, true, false)) << name;
        EXPECT_EQ(0, f.NotFound()) << name;
        EXPECT_FALSE(f.IsOpen());
    }
    CloseHandle(held);
    EXPECT_TRUE(f.Open(path.c_str(), nullptr, true, false));
    EXPECT_EQ(path, f.Name());
}

TEST_F(FileTest, SharingFollowsShareWriteAndUpdate)
{
    // Sharing is checked both ways: File must allow what the holder already does, and the holder
    // must allow what File asks for. The second row fails on the first rule, the fourth on the
    // second, although shareWrite is true there.
    const struct {
        DWORD heldAccess, heldShare;
        bool shareWrite, update, opens;
    } table[] = {
        // Another program writing to the file: only a shared-for-writing open works.
        {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true, false, true},
        {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false, false, false},
        // Another program that lets others read only: an update open fails.
        {GENERIC_READ, FILE_SHARE_READ, false, false, true},
        {GENERIC_READ, FILE_SHARE_READ, true, true, false},
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false, true, true},
    };
    for (auto& row : table) {
        HANDLE held = Hold(row.heldAccess, row.heldShare);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        // Declared inside the loop so that its handle is gone before the next row's Hold, which it
        // could otherwise refuse.
        File f;
        EXPECT_EQ(row.opens, f.Open(path.c_str(), nullptr, row.shareWrite, row.update))
            << row.heldAccess << " " << row.heldShare << " " << row.shareWrite << row.update;
        EXPECT_EQ(0, f.NotFound());
        CloseHandle(held);
    }
}

TEST_F(FileTest, WideNameIsUsedOnTheNtFamilyOnly)
{
    std::wstring wideExisting(path.size() + 1, L'\0');
    // A wide string never needs more units than the ANSI one has bytes, so the buffer is large
    // enough. The length -1 makes the count include the terminator, which the - 1 takes off again.
    wideExisting.resize(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wideExisting[0], (int)wideExisting.size()) - 1);
    std::wstring wideMissing = L"C:\\no such file.lng";
    std::string ansiMissing = "C:\\no such file.lng";
    bool nt = NtFamily();
    EXPECT_EQ(nt, wt::NtFamily());
    File f;
    // One of the two names exists and the other doesn't, so the result alone tells which was used.
    // The second open swaps them.
    EXPECT_EQ(!nt, f.Open(path.c_str(), (const WCHAR*)wideMissing.c_str(), true, false));
    EXPECT_EQ(nt ? 1 : 0, f.NotFound());
    File g;
    EXPECT_EQ(nt, g.Open(ansiMissing.c_str(), (const WCHAR*)wideExisting.c_str(), true, false));
    EXPECT_EQ(nt ? 0 : 1, g.NotFound());
    if (nt) {
        EXPECT_EQ(wideExisting, std::wstring((const wchar_t*)g.WideName()));
        EXPECT_EQ(ansiMissing, g.Name());
    }
    // An empty wide name means the ANSI name everywhere.
    File h;
    EXPECT_TRUE(h.Open(path.c_str(), (const WCHAR*)L"", true, false));
}

TEST_F(FileTest, ReadSeekTellAndClose)
{
    File never;
    // On an object that never opened a file, Seek and Close do nothing and still report success,
    // while Read after a Close gives -1.
    EXPECT_TRUE(never.Seek(100, FILE_BEGIN));
    EXPECT_TRUE(never.Close());

    File f;
    ASSERT_TRUE(f.Open(path.c_str(), nullptr, true, false));
    std::vector<char> buffer(65536);
    EXPECT_EQ(8192, f.Read(buffer.data(), 8192));
    EXPECT_EQ(content.substr(0, 8192), std::string(buffer.data(), 8192));
    EXPECT_EQ(8192, f.Tell());
    // A request past the end returns what is left, here 11808 bytes. At the end itself the result
    // is 0, which keeps it apart from the -1 of a closed file.
    EXPECT_EQ(20000 - 8192, f.Read(buffer.data(), 65536));
    EXPECT_EQ(0, f.Read(buffer.data(), 65536));
    EXPECT_EQ(0, f.ReadOnce(buffer.data(), 16));
    EXPECT_TRUE(f.Seek(19990, FILE_BEGIN));
    EXPECT_EQ(10, f.Read(buffer.data(), 100));
    EXPECT_EQ(content.substr(19990), std::string(buffer.data(), 10));
    // Positions beyond 4 GiB keep their high part.
    const int64_t beyond4G = (int64_t)5 << 30 | 7;
    EXPECT_TRUE(f.Seek(beyond4G, FILE_BEGIN));
    EXPECT_EQ(beyond4G, f.Tell());
    // A negative distance has to be carried into the high half too, or the move would go forward
    // by almost 4 GiB.
    EXPECT_TRUE(f.Seek(-7, FILE_CURRENT));
    EXPECT_EQ((int64_t)5 << 30, f.Tell());
    EXPECT_FALSE(f.Seek(-1, FILE_BEGIN));

    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(-1, f.Read(buffer.data(), 16));
}

TEST_F(FileTest, DestructionClosesTheHandle)
{
    {
        File f;
        ASSERT_TRUE(f.Open(path.c_str(), nullptr, false, false));
        // This refusal proves that File really holds the file, so the success after the block can
        // only come from the destructor.
        HANDLE exclusive = Hold(GENERIC_READ, 0);
        EXPECT_EQ(INVALID_HANDLE_VALUE, exclusive);
    }
    HANDLE exclusive = Hold(GENERIC_READ, 0);
    EXPECT_NE(INVALID_HANDLE_VALUE, exclusive);
    CloseHandle(exclusive);
}

TEST(ErrorTally, RecordErrorPrecedence)
{
    // Order matters. In these rows 1 and 255 never displace an earlier nonzero code, 2 displaces 1
    // but not 255 or 3, and 3, 4 and 0 replace what was there.
    const struct {
        std::vector<int> codes;
        int code;
    } table[] = {
        {{}, 0},          {{1}, 1},        {{255}, 255},    {{2, 1}, 2},     {{1, 2}, 2},
        {{255, 2}, 255},  {{1, 255}, 1},   {{3, 2}, 3},     {{3, 1}, 3},     {{3, 255}, 3},
        {{2, 3}, 3},      {{255, 3}, 3},   {{8, 4}, 4},     {{0, 1}, 1},     {{2, 0}, 0},
    };
    for (auto& row : table) {
        ErrorTally tally;
        for (int c : row.codes)
            tally.RecordError(c);
        EXPECT_EQ(row.code, tally.Code()) << ::testing::PrintToString(row.codes);
        // Each call counts, even one that records 0 or leaves the code as it was: {2, 0} counts 2.
        EXPECT_EQ((int)row.codes.size(), tally.Count());
    }
}

// The probe executable with a translation file; growth of the line index is
// refused through the probe build's knob.
class IndexGrowth : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = "C:\\index growth";
        wt::RemoveTree(folder);
        wt::MakeInstallFolder(folder, wt::Build::Probe);
        log = wt::Join(folder, "probe.log");
        ASSERT_TRUE(wt::WriteWholeFile(wt::Join(folder, "uninstall.lng"),
                                  wt::TranslationFile(wt::TranslationEntry(TranslationKind::Message, nullptr,
                                                                           wt::Gbk(u8"卸载 Molvane"), "Translated caption"))));
    }
    void TearDown() override { wt::RemoveTree(folder); }
    std::string folder, log;
};

TEST_F(IndexGrowth, RefusedGrowthEndsTheProcessAbnormallyBeforeAnythingElse)
{
    wt::ScopedEnv logEnv("MOLVANE_TEST_LOG", log);
    wt::ScopedEnv refuse("MOLVANE_REFUSE_GROWTH", "1");
    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + wt::Join(folder, "Uninstall.exe") + "\" /warning", folder));
    // Without the refusal, /warning brings up a box that waits for an answer. Here nobody answers
    // one, so the process has to end by itself.
    EXPECT_EQ(3u, child.Wait(15000));
    EXPECT_EQ("Language indexing\r\n", wt::ReadWholeFile(log));
}

TEST_F(IndexGrowth, WithoutTheKnobTheFileIsIndexedAndTheRunGoesOn)
{
    wt::ScopedEnv logEnv("MOLVANE_TEST_LOG", log);
    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + wt::Join(folder, "Uninstall.exe") + "\" /warning", folder));
    HWND box = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
    ASSERT_TRUE(box != NULL);
    EXPECT_EQ("Translated caption", wt::Text(box));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0u, child.Wait(10000));
    // Read only after the child has ended, when the log is complete. The 1 matches the single
    // entry written in SetUp.
    EXPECT_EQ("Language indexing\r\nLanguageIndexed 1\r\n", wt::ReadWholeFile(log));
}

}  // namespace
