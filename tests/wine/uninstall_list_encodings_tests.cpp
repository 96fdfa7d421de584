// wine-versions: win10 win98
// wine-locales: en_US.UTF-8 zh_CN.UTF-8
// Lists as editors save them, through the real uninstall: UTF-16 in either
// byte order with its byte-order mark, and UTF-8 with a mark or without.
// Every listed name is deleted where the ANSI code page holds it exactly;
// one it cannot hold stays, and on the NT family, which can tell that it is
// there, the installation folder is named for it. A listed name that is not
// there is passed over without a word, in any reading. Files are made and
// looked at through the wide calls, so that the names are the true ones.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

std::wstring Wide(const std::string& text, UINT codePage = CP_UTF8) { return wt::Widen(text, codePage); }

std::string Utf8(const std::wstring& w) { return wt::Narrow(w); }

// Whether the ANSI code page holds a name exactly.
bool AnsiHolds(const std::wstring& w)
{
    char narrow[1024];
    WCHAR back[1024];
    BOOL defaulted = FALSE;
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, narrow, sizeof narrow, NULL, &defaulted);
    MultiByteToWideChar(CP_ACP, 0, narrow, -1, back, 1024);
    return !defaulted && w == back;
}

std::wstring InFolder(const wt::Sandbox& box, const std::wstring& name) { return Wide(box.Folder()) + L"\\" + name; }

void MakeFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << Utf8(path);
    CloseHandle(file);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

enum class Encoding { Utf16Le, Utf16Be, Utf8Marked, Utf8 };

std::string Encode(const std::wstring& text, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return Utf8(text);
    if (encoding == Encoding::Utf8Marked)
        return "\xEF\xBB\xBF" + Utf8(text);
    bool big = encoding == Encoding::Utf16Be;
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        char low = (char)(c & 0xFF), high = (char)(c >> 8);
        bytes += big ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Runs the uninstall to its end; true when it named the installation folder
// in the manual-deletion message (which is then answered), false when it
// showed nothing.
bool UninstallNamesTheFolder(const wt::Sandbox& box)
{
    wt::Child child;
    EXPECT_TRUE(wt::Start(child, "\"" + box.Exe() + "\"", box.Root()));
    wt::AnswerConfirmation(child, IDYES, wt::Acp(u8"继续卸载 Molvane 吗？"), wt::Acp(u8"卸载 Molvane"));
    HWND message = wt::MessageOrEnd(child);
    if (message) {
        EXPECT_EQ(wt::Acp(u8"卸载已经完成") + "\n" + wt::Acp(u8"你应该手动删除 ") + box.Folder(),
                  wt::MessageBoxText(message));
        PostMessageA(message, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(0u, child.Wait(20000));
    EXPECT_NE("", box.AwaitRecordedCommand());
    return message != nullptr;
}

// The names beyond ASCII in the test: Chinese, Latin with a macron and
// Cyrillic. Code page 936 holds all three, 1252 none of them.
const char* const Names[] = {u8"说明.txt", u8"Molvāne.txt", u8"Программа.txt"};

TEST(ListEncodings, EachListedNameIsDeletedOrTheFolderNamed)
{
    const struct {
        Encoding encoding;
        const wchar_t* lineEnd;
    } cases[] = {
        {Encoding::Utf16Le, L"\r\n"},
        {Encoding::Utf16Be, L"\r"},
        {Encoding::Utf8Marked, L"\r\n"},
        {Encoding::Utf8, L"\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE((int)c.encoding);
        wt::Sandbox box("install");
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder());
        MakeFile(InFolder(box, L"plain.txt"));
        std::wstring list = std::wstring(L"plain.txt") + c.lineEnd;
        bool anyHeldNot = false;
        for (const char* name : Names) {
            MakeFile(InFolder(box, Wide(name)));
            list += Wide(name) + c.lineEnd;
            anyHeldNot = anyHeldNot || !AnsiHolds(Wide(name));
        }
        // Listed, and not there: nothing to say about it.
        list += Wide(u8"不在这里.txt") + c.lineEnd + L"Molvane.exe" + c.lineEnd;
        box.WriteList(Encode(list, c.encoding));

        bool named = UninstallNamesTheFolder(box);
        EXPECT_EQ(anyHeldNot && wt::NtFamily(), named);
        EXPECT_FALSE(Exists(InFolder(box, L"plain.txt")));
        EXPECT_FALSE(Exists(InFolder(box, L"Molvane.exe")));
        EXPECT_FALSE(Exists(InFolder(box, L"Uninstall.lst")));
        for (const char* name : Names)
            EXPECT_EQ(!AnsiHolds(Wide(name)), Exists(InFolder(box, Wide(name)))) << name;
    }
}

// The list is written in the ANSI code page, so in a list without a mark of
// its own an entry is taken as ANSI where that names something, and as
// UTF-8 only where it does not. A UTF-16 list says what it is: its names
// are never read as ANSI bytes.
TEST(ListEncodings, AnAnsiReadingThatNamesAFileComesFirstExceptInUtf16)
{
    const std::wstring name = Wide(u8"é.txt");
    const std::wstring ansiReading = Wide(Utf8(name), CP_ACP);
    ASSERT_NE(name, ansiReading);
    ASSERT_TRUE(AnsiHolds(name) && AnsiHolds(ansiReading));
    for (Encoding encoding : {Encoding::Utf8, Encoding::Utf16Le}) {
        SCOPED_TRACE((int)encoding);
        wt::Sandbox box("install");
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder());
        MakeFile(InFolder(box, name));
        MakeFile(InFolder(box, ansiReading));
        box.WriteList(Encode(name + L"\r\nMolvane.exe\r\n", encoding));
        EXPECT_FALSE(UninstallNamesTheFolder(box));
        bool utf16 = encoding == Encoding::Utf16Le;
        EXPECT_EQ(!utf16, Exists(InFolder(box, name)));
        EXPECT_EQ(utf16, Exists(InFolder(box, ansiReading)));
    }
}

}  // namespace
