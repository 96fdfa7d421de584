#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "native/wt/lead_bytes.h"
#include "uninstall/removal_text.h"

namespace {

std::string Script(bool nt, const char* exe, const char* folder, const char* script, bool* ok = nullptr)
{
    std::vector<char> buffer(RemovalScriptCapacity);
    size_t length = 12345;
    bool done = ComposeRemovalScript(buffer.data(), buffer.size(), nt, LeadBytes(), exe, folder, script, &length);
    if (ok)
        *ok = done;
    EXPECT_EQ(std::string(buffer.data()).size(), length);
    return std::string(buffer.data(), length);
}

std::string Retry(const std::string& exe, const std::string& folder)
{
    return "del \"" + exe + "\"\r\nrd \"" + folder + "\"\r\nif not exist \"" + exe + "\" goto done\r\n";
}

std::string Expected(bool nt, const std::string& exe, const std::string& folder, const std::string& script)
{
    std::string s = (nt ? "" : "start /wait ") + ("\"" + exe + "\" /wait\r\n");
    for (int i = 0; i < 5; ++i)
        s += Retry(exe, folder);
    return s + ":done\r\nif exist \"" + exe + "\" \"" + exe + "\" /warning\r\ndel \"" + script + "\"";
}

class RemovalScript : public ::testing::Test {
protected:
    void SetUp() override { wt::UseCodePage936(); }
};

TEST_F(RemovalScript, BytesOfEachFamily)
{
    const char* exe = "C:\\Program Files\\Molvane\\Uninstall.exe";
    const char* folder = "C:\\Program Files\\Molvane";
    const char* script = "C:\\TEMP\\Uninstall_Xqv.Bat";
    for (bool nt : {true, false})
        EXPECT_EQ(Expected(nt, exe, folder, script), Script(nt, exe, folder, script)) << nt;
    // Spelled out once, so the format itself is pinned and not only its
    // reconstruction above.
    EXPECT_EQ(0u, Script(false, exe, folder, script).find("start /wait \"C:\\Program Files\\Molvane\\Uninstall.exe\" "
                                                          "/wait\r\ndel \"C:\\Program Files\\Molvane\\Uninstall.exe\""
                                                          "\r\nrd \"C:\\Program Files\\Molvane\"\r\nif not exist "));
    std::string nt = Script(true, exe, folder, script);
    EXPECT_EQ('"', nt.front());
    EXPECT_EQ("del \"C:\\TEMP\\Uninstall_Xqv.Bat\"", nt.substr(nt.rfind("\r\n") + 2));
}

TEST_F(RemovalScript, DriveRootFolderIsNamedAsItIs)
{
    EXPECT_EQ(Expected(true, "D:\\Uninstall.exe", "D:\\", "C:\\T\\Uninstall_Xqv.Bat"),
              Script(true, "D:\\Uninstall.exe", "D:\\", "C:\\T\\Uninstall_Xqv.Bat"));
}

TEST_F(RemovalScript, PercentIsDoubledAndDoubleByteTextKept)
{
    // "测试" in code page 936, then a character whose trail byte is '\'.
    std::string folder = "C:\\\xB2\xE2\xCA\xD4 100% \x95\x5C %PATH%";
    std::string exe = folder + "\\Uninstall.exe";
    std::string doubled = "C:\\\xB2\xE2\xCA\xD4 100%% \x95\x5C %%PATH%%";
    EXPECT_EQ(Expected(true, doubled + "\\Uninstall.exe", doubled, "C:\\T%%\\Uninstall_Xqv.Bat"),
              Script(true, exe.c_str(), folder.c_str(), "C:\\T%\\Uninstall_Xqv.Bat"));
}

// Every character with a meaning to the batch language that a folder name
// may hold, one folder each: the script names it as it is, '%' doubled.
TEST_F(RemovalScript, QuotingCarriesEveryCharacterANameMayHold)
{
    const struct {
        const char* name;
        const char* written;
    } cases[] = {
        {"a b", "a b"},       {"x&y", "x&y"},     {"p(q)r", "p(q)r"}, {"c^d", "c^d"},     {"w!x", "w!x"},
        {"100%", "100%%"},    {"it's", "it's"},   {"a,b", "a,b"},     {"a;b", "a;b"},     {"a=b", "a=b"},
        {"[a]", "[a]"},       {"{b}", "{b}"},     {"~t", "~t"},       {"@x", "@x"},       {"#1", "#1"},
        {"v2..x", "v2..x"},   {"%OS%", "%%OS%%"}, {"^%!", "^%%!"},    {"blank ", "blank "}, {"...x", "...x"},
        {"all a&(b)^!%',;=[]{}~@#", "all a&(b)^!%%',;=[]{}~@#"},
    };
    for (auto& c : cases) {
        std::string folder = std::string("C:\\t\\") + c.name + "\\in";
        std::string exe = folder + "\\Uninstall.exe";
        std::string script = std::string("C:\\t\\") + c.name + "\\Uninstall_Xqv.Bat";
        std::string w = std::string("C:\\t\\") + c.written;
        EXPECT_EQ(PathRefusal::None, ScriptPathRefusal(folder.c_str(), LeadBytes())) << c.name;
        EXPECT_EQ(Expected(true, w + "\\in\\Uninstall.exe", w + "\\in", w + "\\Uninstall_Xqv.Bat"),
                  Script(true, exe.c_str(), folder.c_str(), script.c_str()))
            << c.name;
    }
}

// What no quoting can carry, and why.
TEST_F(RemovalScript, PathsBatchQuotingCannotCarryAreRefused)
{
    const struct {
        const char* path;
        PathRefusal why;
        // Also refused when further components follow it.
        bool inner = true;
    } cases[] = {
        {"C:\\a\"b", PathRefusal::Quote},
        {"C:\\a\r\ndel x", PathRefusal::ControlCharacter},
        {"C:\\a\nb", PathRefusal::ControlCharacter},
        {"C:\\a\tb", PathRefusal::ControlCharacter},
        {"C:\\a\x1A", PathRefusal::ControlCharacter},
        {"C:\\*", PathRefusal::Wildcard},
        {"C:\\a?", PathRefusal::Wildcard},
        {"C:\\a<b", PathRefusal::Redirection},
        {"C:\\a>b", PathRefusal::Redirection},
        {"C:\\a|b", PathRefusal::Redirection},
        // The system's path parsing drops a component's trailing dot and the
        // last component's trailing blanks: the text would name another file.
        {"C:\\v2.\\in", PathRefusal::TrailingDotOrBlank},
        {"C:\\v2..\\in", PathRefusal::TrailingDotOrBlank},
        {"C:\\a\\in.", PathRefusal::TrailingDotOrBlank},
        {"C:\\a\\in ", PathRefusal::TrailingDotOrBlank, false},
        {"C:\\a\\.\\in", PathRefusal::TrailingDotOrBlank},
        {"C:\\a\\..\\in", PathRefusal::TrailingDotOrBlank},
        // Found behind a trailing dot all the same.
        {"C:\\v2.\\a\"b", PathRefusal::Quote},
        // A lead byte at the end would take the closing quote for its trail.
        {"C:\\a\\in\xB1", PathRefusal::SplitCharacter, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.why, ScriptPathRefusal(c.path, LeadBytes())) << c.path;
        std::string folder = c.path;
        std::string exe = folder + "\\Uninstall.exe";
        for (int which = 0; which < 3; ++which) {
            std::string e = which == 0 ? exe : "C:\\i\\Uninstall.exe";
            std::string f = which == 1 ? folder : "C:\\i";
            std::string s = which == 2 ? folder + "\\Uninstall_Xqv.Bat" : "C:\\T\\Uninstall_Xqv.Bat";
            bool ok = true;
            bool refused = c.inner || which == 1;
            EXPECT_EQ(refused, Script(true, e.c_str(), f.c_str(), s.c_str(), &ok).empty()) << c.path << " " << which;
            EXPECT_EQ(!refused, ok);
        }
    }
    for (const char* carried : {"C:\\", "C:\\a b\\x", "C:\\a.b\\c", "C:\\x\\Uninstall.exe"})
        EXPECT_EQ(PathRefusal::None, ScriptPathRefusal(carried, LeadBytes())) << carried;
}

// The paths arrive in the interpreter's code page and go out byte for byte:
// letters of 437 and 866, and 936 characters stepped as characters.
TEST_F(RemovalScript, CodePageBytesGoOutUnchanged)
{
    LeadByteTable single{};
    LeadByteTable cp936 = LeadBytes();
    const struct {
        const LeadByteTable* codePage;
        const char* folder;
    } cases[] = {
        {&single, "C:\\M\x81ller \xE1\x82"},       // "Müller ßé" in 437
        {&single, "C:\\\x86\xA4 \xFF\xE0"},        // "Жд", a no-break blank and "р" in 866
        {&cp936, "C:\\\xD6\xD0\xCE\xC4 \x95\x5C"},  // "中文" and a character ending in 0x5C
        {&cp936, "C:\\\xD6\xD0.\\x"},              // a dot behind a character of two bytes
    };
    for (auto& c : cases) {
        std::string folder = c.folder, exe = folder + "\\Uninstall.exe";
        std::string script = folder + "\\Uninstall_Xqv.Bat";
        std::vector<char> buffer(RemovalScriptCapacity);
        size_t length = 0;
        bool ok = ComposeRemovalScript(buffer.data(), buffer.size(), true, *c.codePage, exe.c_str(), folder.c_str(),
                                       script.c_str(), &length);
        if (folder.find(".\\") != std::string::npos) {
            EXPECT_FALSE(ok) << c.folder;
            continue;
        }
        ASSERT_TRUE(ok) << c.folder;
        EXPECT_EQ(Expected(true, exe, folder, script), std::string(buffer.data(), length));
    }
}

TEST_F(RemovalScript, TextThatDoesNotFitIsRefusedWhole)
{
    std::string exe = "C:\\i\\Uninstall.exe", folder = "C:\\i", script = "C:\\T\\Uninstall_Xqv.Bat";
    std::string whole = Expected(true, exe, folder, script);
    for (size_t capacity : {whole.size(), whole.size() / 2, (size_t)1}) {
        std::vector<char> buffer(capacity, 'x');
        size_t length = 99;
        EXPECT_FALSE(ComposeRemovalScript(buffer.data(), capacity, true, LeadBytes(), exe.c_str(), folder.c_str(),
                                          script.c_str(), &length));
        EXPECT_EQ('\0', buffer[0]);
        EXPECT_EQ(0u, length);
    }
    std::vector<char> exact(whole.size() + 1);
    EXPECT_TRUE(ComposeRemovalScript(exact.data(), exact.size(), true, LeadBytes(), exe.c_str(), folder.c_str(),
                                     script.c_str(), nullptr));
    EXPECT_EQ(whole, exact.data());
    // The longest paths, every byte a '%', still fit the fixed capacity.
    std::string longest(PathCapacity - 1, '%');
    bool ok = false;
    EXPECT_EQ(19 * (2 * (PathCapacity - 1) + 2) + (Expected(true, "", "", "").size() - 19 * 2),
              Script(true, longest.c_str(), longest.c_str(), longest.c_str(), &ok).size());
    EXPECT_TRUE(ok);
}

std::string Command(bool nt, const char* interpreter, const char* script, size_t capacity = InterpreterCommandCapacity,
                    bool* ok = nullptr)
{
    std::vector<char> buffer(capacity, 'x');
    bool done = ComposeInterpreterCommand(buffer.data(), capacity, nt, interpreter, script);
    if (ok)
        *ok = done;
    return buffer.data();
}

TEST_F(RemovalScript, InterpreterCommandLine)
{
    const char* cmd = "C:\\windows\\system32\\cmd.exe";
    const char* script = "C:\\Tom & Jerry\\Temp\\Uninstall_Xqv.Bat";
    EXPECT_EQ("\"C:\\windows\\system32\\cmd.exe\" /d /v:off /c \"\"C:\\Tom & Jerry\\Temp\\Uninstall_Xqv.Bat\"\"",
              Command(true, cmd, script));
    EXPECT_EQ("\"C:\\COMMAND.COM\" /c \"C:\\WINDOWS\\TEMP\\Uninstall_Xqv.Bat\"",
              Command(false, "C:\\COMMAND.COM", "C:\\WINDOWS\\TEMP\\Uninstall_Xqv.Bat"));
    // A '!' stays text with delayed expansion off; a '%' alone is not
    // expanded; the command line is ANSI, double-byte characters included.
    EXPECT_EQ("\"C:\\cmd.exe\" /d /v:off /c \"\"C:\\t!x 100% \xD6\xD0\x95\x5C\\Uninstall_Xqv.Bat\"\"",
              Command(true, "C:\\cmd.exe", "C:\\t!x 100% \xD6\xD0\x95\x5C\\Uninstall_Xqv.Bat"));
}

// The interpreter's own path may end a component in a dot, but a quote or a
// cut character behind that must still be refused.
TEST_F(RemovalScript, InterpreterPathWithADotIsStillCheckedToItsEnd)
{
    const char* script = "C:\\T\\Uninstall_Xqv.Bat";
    bool ok = true;
    EXPECT_EQ("\"C:\\x.\\cmd.exe\" /d /v:off /c \"\"C:\\T\\Uninstall_Xqv.Bat\"\"", Command(true, "C:\\x.\\cmd.exe", script));
    EXPECT_EQ("", Command(true, "C:\\x.\\\"cmd.exe", script, InterpreterCommandCapacity, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ("", Command(true, "C:\\x.\\cmd\xB1", script, InterpreterCommandCapacity, &ok));
    EXPECT_FALSE(ok);
}

TEST_F(RemovalScript, InterpreterCommandLineRefusedNotTruncated)
{
    std::string longest(PathCapacity - 1, 'a');
    bool ok = false;
    std::string full = Command(true, longest.c_str(), longest.c_str(), InterpreterCommandCapacity, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(2 * (PathCapacity - 1) + 20, full.size());
    EXPECT_EQ("", Command(true, longest.c_str(), longest.c_str(), full.size(), &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(full, Command(true, longest.c_str(), longest.c_str(), full.size() + 1, &ok));
    EXPECT_TRUE(ok);
    const struct {
        const char* script;
        PathRefusal why;
    } refused[] = {
        // Two '%' may enclose a variable that the interpreter expands on
        // its command line, and inside quotes nothing escapes them.
        {"C:\\%OS%\\Uninstall_Xqv.Bat", PathRefusal::PercentPair},
        {"C:\\1%\\2%\\Uninstall_Xqv.Bat", PathRefusal::PercentPair},
        {"C:\\a\"\\x.bat", PathRefusal::Quote},
        {"C:\\a.\\x.bat", PathRefusal::TrailingDotOrBlank},
    };
    for (auto& c : refused) {
        EXPECT_EQ(c.why, CommandPathRefusal(c.script)) << c.script;
        for (bool nt : {true, false}) {
            EXPECT_EQ("", Command(nt, "C:\\cmd.exe", c.script, InterpreterCommandCapacity, &ok)) << c.script;
            EXPECT_FALSE(ok);
        }
    }
    EXPECT_EQ("", Command(false, "C:\\a\"b\\cmd.exe", "C:\\x.bat", InterpreterCommandCapacity, &ok));
    EXPECT_FALSE(ok);
}

}  // namespace

namespace {

// The 95 family's interpreter reads 127 bytes of a line: the warning line,
// "if exist" with the executable's path quoted twice, is the longest, 2·L+23
// bytes for a path of L bytes; "rd" and the last "del" take the folder and
// the script. A script with a longer line is refused whole; the NT family's
// interpreter reads any of them.
TEST_F(RemovalScript, The95FamilysLinesStayWithinWhatItsInterpreterReads)
{
    const struct {
        size_t exeLength, folderLength, scriptLength;
        bool win95Done;
    } cases[] = {
        {52, 30, 30, true},    // the warning line: 127 bytes
        {53, 30, 30, false},   // 129 bytes
        {52, 122, 30, true},   // rd "F": 127 bytes
        {52, 123, 30, false},  // 128 bytes
        {52, 30, 121, true},   // del "S": 127 bytes
        {52, 30, 122, false},  // 128 bytes
        {200, 200, 200, false},
    };
    for (const auto& c : cases) {
        std::string exe = "C:\\" + std::string(c.exeLength - 3, 'e');
        std::string folder = "C:\\" + std::string(c.folderLength - 3, 'f');
        std::string script = "C:\\" + std::string(c.scriptLength - 3, 's');
        SCOPED_TRACE(std::to_string(c.exeLength) + " " + std::to_string(c.folderLength) + " " +
                     std::to_string(c.scriptLength));
        bool ok = false;
        EXPECT_EQ(Expected(true, exe, folder, script), Script(true, exe.c_str(), folder.c_str(), script.c_str(), &ok));
        EXPECT_TRUE(ok);
        std::string text = Script(false, exe.c_str(), folder.c_str(), script.c_str(), &ok);
        EXPECT_EQ(c.win95Done, ok);
        EXPECT_EQ(c.win95Done ? Expected(false, exe, folder, script) : "", text);
        size_t longest = 0;
        for (size_t at = 0, end; at < text.size(); at = end + 2) {
            end = std::min(text.find("\r\n", at), text.size());
            longest = std::max(longest, end - at);
        }
        EXPECT_EQ(c.win95Done ? 127u : 0u, longest);
    }
}

}  // namespace
