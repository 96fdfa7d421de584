/*
 * Checks two texts: the batch script that runs an uninstaller and then deletes it, and the command
 * line that hands this script to the interpreter. Script() and Command() call the composers with
 * buffers of their own and return the result as a string, while Expected() builds the wanted
 * script separately from Retry() blocks. The tests compare whole texts, then turn to paths that
 * must be refused and buffers one byte too small. The fixture sets the code page before each test,
 * because some paths hold double-byte characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/lead_bytes.h"
#include "uninstall/removal_text.h"

namespace {

std::string Script(bool nt, const char* exe, const char* folder, const char* script, bool* ok = nullptr)
{
    std::vector<char> buffer(RemovalScriptCapacity);
    // A value no script here has, so a composer that left length unset would fail the comparison
    // below, on refusal as well.
    size_t length = 12345;
    bool done = ComposeRemovalScript(buffer.data(), buffer.size(), nt, exe, folder, script, &length);
    if (ok)
        *ok = done;
    EXPECT_EQ(std::string(buffer.data()).size(), length);
    return std::string(buffer.data(), length);
}

std::string Retry(const std::string& exe, const std::string& folder)
{
    return "del \"" + exe + "\"\r\nrd \"" + folder + "\"\r\nif not exist \"" + exe + "\" goto done\r\n";
}

// The paths are given as the script must spell them, with each '%' already doubled, since nothing
// is escaped here.
std::string Expected(bool nt, const std::string& exe, const std::string& folder, const std::string& script)
{
    std::string s = (nt ? "" : "start /wait ") + ("\"" + exe + "\" /wait\r\n");
    // Five tries at most: a round that finds the program gone jumps to done. If it is still there
    // after the last, it is started with /warning; then the script deletes itself.
    for (int i = 0; i < 5; ++i)
        s += Retry(exe, folder);
    return s + ":done\r\nif exist \"" + exe + "\" \"" + exe + "\" /warning\r\ndel \"" + script + "\"";
}

class RemovalScript : public ::testing::Test {
protected:
    void SetUp() override { UseCodePage936(); }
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
    // The folder's three '%' and the one in the script's own path come out doubled, while the
    // trail byte 0x5C stays with its lead byte 0x95.
    EXPECT_EQ(Expected(true, doubled + "\\Uninstall.exe", doubled, "C:\\T%%\\Uninstall_Xqv.Bat"),
              Script(true, exe.c_str(), folder.c_str(), "C:\\T%\\Uninstall_Xqv.Bat"));
}

TEST_F(RemovalScript, PathsBatchQuotingCannotCarryAreRefused)
{
    const char* refused[] = {
        "C:\\a\"b", "C:\\a\r\ndel x", "C:\\a\nb", "C:\\a\tb", "C:\\a\x1A", "C:\\wow!",
        "C:\\*",    "C:\\a?",          "C:\\a<b", "C:\\a>b", "C:\\a|b",
    };
    for (const char* bad : refused) {
        std::string folder = bad;
        std::string exe = folder + "\\Uninstall.exe";
        // Puts the bad path in one place at a time, as program, folder or script, with good paths
        // in the other two, so that each place is shown to be checked.
        for (int which = 0; which < 3; ++which) {
            std::string e = which == 0 ? exe : "C:\\i\\Uninstall.exe";
            std::string f = which == 1 ? folder : "C:\\i";
            std::string s = which == 2 ? folder + "\\Uninstall_Xqv.Bat" : "C:\\T\\Uninstall_Xqv.Bat";
            bool ok = true;
            EXPECT_EQ("", Script(true, e.c_str(), f.c_str(), s.c_str(), &ok)) << bad << " " << which;
            EXPECT_FALSE(ok);
        }
        EXPECT_FALSE(BatchQuotable(bad, true)) << bad;
    }
    // What quoting carries: blanks, '&', parentheses, '^', ';', ',', '='.
    EXPECT_TRUE(BatchQuotable("C:\\Tom & Jerry (x) ^a;b,c=d\\Uninstall.exe", false));
    EXPECT_TRUE(BatchQuotable("C:\\100%", true));
    // The flag says whether a '%' is allowed: the script can double it, the command line further
    // down cannot.
    EXPECT_FALSE(BatchQuotable("C:\\100%", false));
}

TEST_F(RemovalScript, TextThatDoesNotFitIsRefusedWhole)
{
    std::string exe = "C:\\i\\Uninstall.exe", folder = "C:\\i", script = "C:\\T\\Uninstall_Xqv.Bat";
    std::string whole = Expected(true, exe, folder, script);
    // The first capacity has room for the text but not for its terminator; the last holds a
    // terminator and nothing else. The fill of 'x' shows that a refusal empties the buffer itself.
    for (size_t capacity : {whole.size(), whole.size() / 2, (size_t)1}) {
        std::vector<char> buffer(capacity, 'x');
        size_t length = 99;
        EXPECT_FALSE(ComposeRemovalScript(buffer.data(), capacity, true, exe.c_str(), folder.c_str(), script.c_str(),
                                          &length));
        EXPECT_EQ('\0', buffer[0]);
        EXPECT_EQ(0u, length);
    }
    std::vector<char> exact(whole.size() + 1);
    EXPECT_TRUE(ComposeRemovalScript(exact.data(), exact.size(), true, exe.c_str(), folder.c_str(), script.c_str(),
                                     nullptr));
    EXPECT_EQ(whole, exact.data());
    // The longest paths, every byte a '%', still fit the fixed capacity.
    std::string longest(PathCapacity - 1, '%');
    bool ok = false;
    // The script names a path 19 times: once to start the program, three times in each of the five
    // rounds, and three times after done. Each takes its doubled length and two quotes; the rest
    // is the fixed text, which is the script of empty paths less its 19 pairs of quotes.
    EXPECT_EQ(19 * (2 * (PathCapacity - 1) + 2) + (Expected(true, "", "", "").size() - 19 * 2),
              Script(true, longest.c_str(), longest.c_str(), longest.c_str(), &ok).size());
    EXPECT_TRUE(ok);
}

std::string Command(bool nt, const char* interpreter, const char* script, size_t capacity = InterpreterCommandCapacity,
                    bool* ok = nullptr)
{
    // The fill leaves no terminator in the buffer, so the composer must write one even when it
    // refuses.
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
    // On the NT family cmd takes off the outer pair of quotes after /c, and the inner pair still
    // holds the path with its blanks and '&' together.
    EXPECT_EQ("\"C:\\windows\\system32\\cmd.exe\" /c \"\"C:\\Tom & Jerry\\Temp\\Uninstall_Xqv.Bat\"\"",
              Command(true, cmd, script));
    EXPECT_EQ("\"C:\\COMMAND.COM\" /c \"C:\\WINDOWS\\TEMP\\Uninstall_Xqv.Bat\"",
              Command(false, "C:\\COMMAND.COM", "C:\\WINDOWS\\TEMP\\Uninstall_Xqv.Bat"));
    // COMSPEC unset: the command line names no program, as it is.
    EXPECT_EQ("\"\" /c \"\"C:\\T\\Uninstall_Xqv.Bat\"\"", Command(true, "", "C:\\T\\Uninstall_Xqv.Bat"));
}

TEST_F(RemovalScript, InterpreterCommandLineRefusedNotTruncated)
{
    std::string longest(PathCapacity - 1, 'a');
    bool ok = false;
    std::string full = Command(true, longest.c_str(), longest.c_str(), InterpreterCommandCapacity, &ok);
    EXPECT_TRUE(ok);
    // The ten are two quotes round the interpreter, the four characters of " /c " and four quotes
    // round the script.
    EXPECT_EQ(2 * (PathCapacity - 1) + 10, full.size());
    EXPECT_EQ("", Command(true, longest.c_str(), longest.c_str(), full.size(), &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(full, Command(true, longest.c_str(), longest.c_str(), full.size() + 1, &ok));
    EXPECT_TRUE(ok);
    // On the command line a '%' cannot be escaped inside quotes.
    for (const char* script : {"C:\\100%\\Uninstall_Xqv.Bat", "C:\\%OS%\\Uninstall_Xqv.Bat", "C:\\a!\\x.bat",
                               "C:\\a\"\\x.bat"}) {
        EXPECT_EQ("", Command(true, "C:\\cmd.exe", script, InterpreterCommandCapacity, &ok)) << script;
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ("", Command(false, "C:\\a\"b\\cmd.exe", "C:\\x.bat", InterpreterCommandCapacity, &ok));
    EXPECT_FALSE(ok);
}

}  // namespace
