// wine-versions: win98 winme win2k win10
// The edges of giving every previous owner back, one row each: a setup that
// associates every type with shell integration, then the uninstall, both
// run in this process as the program runs them, against the real registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine/wt/integration_steps.h"
#include "wine/wt/scratch_copy.h"
#include "wine/wt/wine_test.h"
#include "uninstall/uninstall.h"

namespace {

using Keys = wt::RegSnapshot;

const HKEY Classes = HKEY_CLASSES_ROOT;
const char UninstallEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane archiver";

Keys Owned() { return wt::ReadClassesKeys(wt::OwnedKeys()); }

void Clear()
{
    wt::ClearOwnedKeys();
    wt::DeleteTree(HKEY_LOCAL_MACHINE, UninstallEntry);
}

void Put(HKEY root, const std::string& path, const std::string& name, DWORD type, const std::string& bytes)
{
    ASSERT_TRUE(wt::NarrowPut(root, path, name, type, bytes)) << path << " [" << name << "]";
}

void PutSz(const std::string& path, const std::string& name, const std::string& text)
{
    Put(Classes, path, name, REG_SZ, text + '\0');
}

std::string Expect(bool ok, const std::string& what) { return ok ? "" : what + "\n"; }

std::string Value(HKEY root, const std::string& key, const std::string& name, DWORD* type = nullptr)
{
    wt::RegValue v{};
    if (!wt::ReadValue(root, key, name, &v))
        return "<missing>";
    if (type)
        *type = v.type;
    return v.data;
}

std::string Sz(const std::string& text) { return text + '\0'; }

std::string Record(const std::string& ext) { return "Software\\Molvane\\Setup\\" + ext; }

std::string Identical(const Keys& before) { return wt::Diff(before, Owned()); }

const std::string Long16000(16000, 'L');
// Larger than a value the program takes whole, as a text or as bytes.
const std::string TooLarge(ValueDataCapacity + 1, 'T');

struct Row {
    const char* what;
    void (*before)();
    // Between the setup and the uninstall; returns what is wrong then.
    std::string (*held)(const Keys& before);
    // After the uninstall.
    std::string (*after)(const Keys& before);
};

const Row Rows[] = {
    {"a record of the older layout is given back as it always was",
     [] {
         PutSz(".zip", "", "Molvane.ZIP");
         PutSz(".zip\\ShellNew", "FileName", "C:\\old\\zipnew.dat");
         wt::SetDword(HKEY_CURRENT_USER, Record(".zip"), "Exist", 1);
         wt::SetString(HKEY_CURRENT_USER, Record(".zip"), "Type", "Old.Zip");
         wt::SetString(HKEY_CURRENT_USER, Record(".zip"), "Content", "application/x-old");
         wt::SetString(HKEY_CURRENT_USER, Record(".zip"), "ShellNew", "C:\\Templates\\old.zip");
         PutSz(".xqv", "", "Molvane");
         wt::SetDword(HKEY_CURRENT_USER, Record(".xqv"), "Exist", 1);
         wt::SetString(HKEY_CURRENT_USER, Record(".xqv"), "Type", "Old.Xqv");
         wt::SetString(HKEY_CURRENT_USER, Record(".xqv"), "Content", "");
         wt::SetString(HKEY_CURRENT_USER, Record(".xqv"), "ShellNew", "*");
         for (int i = 0; i < 30; ++i)
             PutSz(wt::VolumeExtension(i), "", "Molvane");
     },
     [](const Keys&) {
         return Expect(Value(HKEY_CURRENT_USER, Record(".zip"), "Type") == Sz("Old.Zip") &&
                           Value(HKEY_CURRENT_USER, Record(".zip"), "Layout") == "<missing>",
                       "the older record was taken again");
     },
     [](const Keys&) {
         DWORD type = 0;
         std::string faults;
         faults += Expect(Value(Classes, ".zip", "", &type) == Sz("Old.Zip") && type == REG_SZ, ".zip default");
         faults += Expect(Value(Classes, ".zip", "Content Type") == Sz("application/x-old"), ".zip content type");
         faults += Expect(Value(Classes, ".zip\\ShellNew", "FileName") == Sz("C:\\Templates\\old.zip"),
                          ".zip FileName");
         faults += Expect(Value(Classes, ".xqv", "") == Sz("Old.Xqv"), ".xqv default");
         faults += Expect(Value(Classes, ".xqv\\ShellNew", "NullFile") == Sz(""), ".xqv NullFile");
         for (int i = 0; i < 100; ++i)
             faults += Expect(i < 30 ? Value(Classes, wt::VolumeExtension(i), "") == Sz("Old.Xqv")
                                     : !wt::KeyExists(Classes, wt::VolumeExtension(i)),
                              wt::VolumeExtension(i));
         return faults;
     }},
    {"a key with a value too large for the buffer is left alone",
     [] {
         PutSz(".cab", "", TooLarge);
         PutSz(".zip", "", "Other.Zip");
         Put(Classes, ".zip\\ShellNew", "Data", REG_BINARY, TooLarge);
         PutSz(".xqv", "", "Other.Xqv");
         PutSz(".x04", "", "Other.Volume");
         PutSz(".x04", "Content Type", TooLarge);
         PutSz(".rev", "", "Other.Rev");
         Put(Classes, ".rev", "Content Type", REG_MULTI_SZ, TooLarge + '\0' + '\0');
     },
     [](const Keys& before) {
         std::string faults;
         Keys now = Owned();
         for (const char* key : {".cab", ".zip", ".zip\\shellnew", ".x04", ".rev"})
             faults += Expect(now[key] == before.at(key), std::string(key) + " was touched");
         for (const char* ext : {".cab", ".zip", ".x04", ".rev"})
             faults += Expect(Value(HKEY_CURRENT_USER, Record(ext), "Exist") == "<missing>",
                              std::string(ext) + " was recorded");
         faults += Expect(Value(Classes, ".xqv", "") == Sz("Molvane") && Value(Classes, ".x05", "") == Sz("Molvane"),
                          "the rest of the native type is not held");
         return faults;
     },
     Identical},
    {"a ShellNew key with 50 values of every type comes back whole",
     [] {
         PutSz(".zip", "", "Other.Zip");
         const DWORD types[] = {REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ};
         for (int i = 0; i < 50; ++i)
             Put(Classes, ".zip\\ShellNew", "Value" + std::to_string(i), types[i % 5],
                 i % 5 == 3 ? std::string("\x01\x02\x03\x04", 4) : "text " + std::to_string(i) + '\0' + '\0');
         PutSz(".xqv\\ShellNew", "Command", "other.exe /new");
     },
     nullptr, Identical},
    {"a default value of each registry type comes back with its type and bytes",
     [] {
         Put(Classes, ".cab", "", REG_EXPAND_SZ, Sz("%SystemRoot%\\cab.exe"));
         Put(Classes, ".arj", "", REG_BINARY, std::string("\x00\xff\x10", 3));
         Put(Classes, ".lzh", "", REG_DWORD, std::string("\x2a\x00\x00\x00", 4));
         Put(Classes, ".lha", "", REG_MULTI_SZ, std::string("One\0Two\0\0", 9));
         Put(Classes, ".ace", "", REG_NONE, "");
         Put(Classes, ".tar", "", REG_BINARY, "");
         PutSz(".gz", "", "");
         PutSz(".tgz", "Content Type", "application/x-no-default");
         Put(Classes, ".bz2", "Content Type", REG_MULTI_SZ, std::string("a/b\0c/d\0\0", 9));
         PutSz(".tbz2", "Content Type", std::string(600, 'c'));
         PutSz(".xqv", "", "Other.Xqv");
         Put(Classes, ".xqv\\ShellNew", "FileName", REG_EXPAND_SZ, Sz("%TEMP%\\new.xqv"));
         // Windows 95, 98 and ME cannot hold a REG_SZ without its terminator.
         if (wt::NtFamily())
             Put(Classes, ".uue", "", REG_SZ, "Unterminated");
     },
     nullptr, Identical},
    {"a 16,000-character default value is recorded whole and comes back",
     [] {
         PutSz(".jar", "", Long16000);
         PutSz(".jar", "Content Type", Long16000);
     },
     [](const Keys&) {
         return Expect(Value(HKEY_CURRENT_USER, Record(".jar") + "\\Previous", "") == Sz(Long16000),
                       "the record does not hold it whole");
     },
     Identical},
    {"volume keys that did not exist go, one another program held comes back",
     [] {
         PutSz(".xqv", "", "Other.Xqv");
         PutSz(".xqv", "Content Type", "application/x-other");
         PutSz(".x05", "", "OldVolume");
         PutSz(".x05", "Content Type", "application/x-old-volume");
         PutSz(".x05\\shell\\open\\command", "", "old.exe \"%1\"");
     },
     [](const Keys&) {
         return Expect(Value(Classes, ".x05", "") == Sz("Molvane") && Value(Classes, ".x00", "") == Sz("Molvane"),
                       "the volumes are not held");
     },
     Identical},
    {"a previous owner that takes its keys back keeps them",
     [] {
         PutSz(".zip", "", "Other.Zip");
         PutSz(".rev", "", "Other.Rev");
         PutSz(".xqv", "", "Other.Xqv");
     },
     [](const Keys&) {
         PutSz(".zip", "", "Other.Zip");
         PutSz(".zip", "Content Type", "application/x-taken-back");
         PutSz(".rev", "", "Other.Rev.2");
         PutSz(".x05", "", "Other.Volume");
         PutSz(".xqv", "", "Other.Xqv.2");
         return std::string();
     },
     [](const Keys&) {
         std::string faults;
         faults += Expect(Value(Classes, ".zip", "") == Sz("Other.Zip") &&
                              Value(Classes, ".zip", "Content Type") == Sz("application/x-taken-back"),
                          ".zip");
         faults += Expect(Value(Classes, ".rev", "") == Sz("Other.Rev.2"), ".rev");
         faults += Expect(Value(Classes, ".x05", "") == Sz("Other.Volume"), ".x05");
         faults += Expect(Value(Classes, ".xqv", "") == Sz("Other.Xqv.2"), ".xqv");
         return faults;
     }},
    {"\".rev\" with a sub-key of its previous owner comes back whole; without a key before it goes",
     [] {
         PutSz(".rev", "", "Other.Rev");
         PutSz(".rev\\OpenWithProgids", "Other.Rev", "");
         PutSz(".rev\\ShellNew", "NullFile", "");
     },
     [](const Keys&) { return Expect(Value(Classes, ".rev", "") == Sz("Molvane.REV"), ".rev is not held"); },
     Identical},
    {"\".rev\" that named the product keeps what another program put there",
     [] {
         PutSz(".rev", "", "molvane.rev");
         PutSz(".rev\\OpenWithProgids", "Other.Rev", "");
     },
     nullptr,
     [](const Keys&) {
         return Expect(Value(Classes, ".rev", "") == "<missing>" &&
                           wt::KeyExists(Classes, ".rev\\OpenWithProgids"),
                       ".rev");
     }},
    {"the uninstall entry with a foreign sub-key loses its values",
     [] {},
     [](const Keys&) {
         wt::SetString(HKEY_LOCAL_MACHINE, std::string(UninstallEntry) + "\\ForeignChild", "Owner", "other");
         return std::string();
     },
     [](const Keys&) {
         std::string faults;
         faults += Expect(Value(HKEY_LOCAL_MACHINE, UninstallEntry, "DisplayName") == "<missing>", "DisplayName");
         faults += Expect(Value(HKEY_LOCAL_MACHINE, UninstallEntry, "UninstallString") == "<missing>",
                          "UninstallString");
         faults += Expect(Value(HKEY_LOCAL_MACHINE, std::string(UninstallEntry) + "\\ForeignChild", "Owner") ==
                              Sz("other"),
                          "the foreign sub-key");
         return faults;
     }},
    {"the uninstall entry without one goes",
     [] {},
     nullptr,
     [](const Keys&) { return Expect(!wt::KeyExists(HKEY_LOCAL_MACHINE, UninstallEntry), "the entry stays"); }},
};

class PreviousOwners : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wt::SameArchiveTypes());
        Clear();
    }
    void TearDown() override { Clear(); }
};

TEST_F(PreviousOwners, EdgesComeBackAsTheyWere)
{
    // The "New" templates are on, so the copy makes its template files.
    if (wt::RanInScratchCopy())
        return;
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.what);
        Clear();
        row.before();
        Keys before = Owned();
        wt::RunSetupSteps(wt::AllArchiveTypes(), true);
        if (row.held)
            EXPECT_EQ("", row.held(before)) << "while held";
        RemoveIntegration();
        EXPECT_EQ("", row.after(before)) << "after the uninstall";
    }
}

}  // namespace
