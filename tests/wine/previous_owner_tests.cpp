// wine-versions: win98 winme win2k win10
// The edges of giving every previous owner back, one row each: a setup that
// associates every type with shell integration, then the uninstall, both
// run in this process as the program runs them, against the real registry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "wine/wt/integration_steps.h"
#include "wine/wt/ownership_record.h"
#include "wine/wt/scratch_copy.h"
#include "wine/wt/wine_test.h"
#include "uninstall/uninstall.h"

namespace {

using Keys = wt::RegSnapshot;

const HKEY Classes = HKEY_CLASSES_ROOT;
const char UninstallEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane archiver";

// Rereads the registry on every call, so a result is a snapshot that later writes don't change.
// Sub-key names in it are in lower case, which is why lookups in the result spell ".zip\\shellnew"
// and not ".zip\\ShellNew".
Keys Owned() { return wt::ReadClassesKeys(wt::OwnedKeys()); }

// Every row works on the same real registry, so this runs before the fixture's test, before each
// row and after the test. The ownership records have to go along with the keys, or one row's setup
// would start with what another row's setup recorded.
void Clear()
{
    wt::ClearOwnedKeys();
    wt::DeleteTree(HKEY_LOCAL_MACHINE, UninstallEntry);
    wt::DeleteOwnershipRecords();
}

// The bytes are stored as given, so a text needs its terminator from the caller. A failed
// ASSERT_TRUE leaves this function but not the lambda that called it: the failure is reported and
// the row's remaining writes still run.
void Put(HKEY root, const std::string& path, const std::string& name, DWORD type, const std::string& bytes)
{
    ASSERT_TRUE(wt::NarrowPut(root, path, name, type, bytes)) << path << " [" << name << "]";
}

// Adds the terminator, so an empty text is stored as one zero byte, unlike a Put with an empty
// string, which stores no bytes at all.
void PutSz(const std::string& path, const std::string& name, const std::string& text)
{
    Put(Classes, path, name, REG_SZ, text + '\0');
}

// Gives an empty string for a condition that holds and one line of text for one that doesn't.
// Callers add the results up, so a row reports all its faults together and an empty sum means
// success.
std::string Expect(bool ok, const std::string& what) { return ok ? "" : what + "\n"; }

// Returns the raw bytes with any terminator, so a text is compared with Sz("..."), not with the
// bare literal. The "<missing>" marker has no terminator and can't equal such a text. When the
// value is missing, *type is left as the caller set it.
std::string Value(HKEY root, const std::string& key, const std::string& name, DWORD* type = nullptr)
{
    wt::RegValue v{};
    if (!wt::ReadValue(root, key, name, &v))
        return "<missing>";
    if (type)
        *type = v.type;
    return v.data;
}

// The bytes PutSz stores for the same text: Sz("ab") is three bytes long. It is used for
// comparisons and for Put with other text types.
std::string Sz(const std::string& text) { return text + '\0'; }

// The record of the earlier layout, below the user's settings.
std::string EarlierRecord(const std::string& ext) { return "Software\\Molvane\\Setup\\" + ext; }

// The ownership record's mirror of a key, for this installation: the
// folder of the running test binary.
std::string Mirror(const std::string& key)
{
    // Setup and uninstall run inside this process, so the installation's folder, which the record
    // key is derived from, is that of the test binary.
    return wt::RecordMirror(wt::OwnershipRecordKey(wt::TestBinaryFolder()), Classes, key);
}

// What the record says was there before, as Value() reads it.
std::string Recorded(const std::string& key, const std::string& name)
{
    std::optional<wt::RegValue> v = wt::RecordedPrevious(Mirror(key), name);
    return v ? v->data : "<missing>";
}

// The earlier record is gone, and the choice the setup stored beside it
// (for an archive type, withChoice) stays.
std::string EarlierRecordGone(const std::string& ext, bool withChoice)
{
    std::string faults;
    for (const char* name : {"Exist", "Type", "Content", "ShellNew", "Layout"})
        faults += Expect(Value(HKEY_CURRENT_USER, EarlierRecord(ext), name) == "<missing>",
                         ext + " keeps the earlier record's " + name);
    faults += Expect(!wt::KeyExists(HKEY_CURRENT_USER, EarlierRecord(ext) + "\\Previous"),
                     ext + " keeps the earlier record's copy");
    // The stored choice is the four bytes of a little-endian DWORD 1. The explicit length is
    // needed, because a string built from the literal alone would end at the first zero and hold
    // one byte.
    if (withChoice)
        faults += Expect(Value(HKEY_CURRENT_USER, EarlierRecord(ext), "Set") == std::string("\1\0\0\0", 4),
                         ext + " lost its choice");
    return faults;
}

// Has the signature of Row's callbacks, so rows that expect an exact return name it directly as
// their last step. It compares names, types and bytes of all owned keys, so a key left over counts
// as a fault just as a lost one does.
std::string Identical(const Keys& before) { return wt::Diff(before, Owned()); }

// With the terminator PutSz adds, 16,001 bytes are stored.
const std::string Long16000(16000, 'L');
// Larger than a value the program takes whole, as a text or as bytes.
const std::string TooLarge(ValueDataCapacity + 1, 'T');

// The steps are plain function pointers, so the lambdas in the table can't capture anything; what
// they need from the planted state comes in as the snapshot. "held" may be null, while "before"
// and "after" are called without a check and must be set.
struct Row {
    const char* what;
    // Runs on cleared keys and ahead of the snapshot, so whatever it plants is part of the
    // "before" state the other two steps receive.
    void (*before)();
    // Between the setup and the uninstall; returns what is wrong then.
    std::string (*held)(const Keys& before);
    // After the uninstall.
    std::string (*after)(const Keys& before);
};

const Row Rows[] = {
    {"a record of the texts alone, a layout before whole records, leaves its keys as they are",
     [] {
         PutSz(".zip", "", "Molvane.ZIP");
         PutSz(".zip\\ShellNew", "FileName", "C:\\old\\zipnew.dat");
         // This record has no "Layout" value and no "Previous" key, unlike the whole record
         // planted in a later row. Its texts name "Old.Zip" while the key itself says
         // "Molvane.ZIP", so the result shows which of the two the uninstall went by.
         wt::SetDword(HKEY_CURRENT_USER, EarlierRecord(".zip"), "Exist", 1);
         wt::SetString(HKEY_CURRENT_USER, EarlierRecord(".zip"), "Type", "Old.Zip");
         wt::SetString(HKEY_CURRENT_USER, EarlierRecord(".zip"), "Content", "application/x-old");
         wt::SetString(HKEY_CURRENT_USER, EarlierRecord(".zip"), "ShellNew", "C:\\Templates\\old.zip");
         PutSz(".xqv", "", "Molvane");
         wt::SetDword(HKEY_CURRENT_USER, EarlierRecord(".xqv"), "Exist", 1);
         wt::SetString(HKEY_CURRENT_USER, EarlierRecord(".xqv"), "Type", "Old.Xqv");
         wt::SetString(HKEY_CURRENT_USER, EarlierRecord(".xqv"), "Content", "");
         wt::SetString(HKEY_CURRENT_USER, EarlierRecord(".xqv"), "ShellNew", "*");
         // Thirty of the hundred volume extensions exist beforehand; the other seventy don't, and
         // the last step expects the two groups to end differently.
         for (int i = 0; i < 30; ++i)
             PutSz(wt::VolumeExtension(i), "", "Molvane");
     },
     // The setup drops those records and records what it finds, as it is.
     [](const Keys&) {
         std::string faults = EarlierRecordGone(".zip", true) + EarlierRecordGone(".xqv", true);
         faults += Expect(Recorded(".zip", "") == Sz("Molvane.ZIP"), ".zip default not recorded as found");
         faults += Expect(Recorded(".zip\\ShellNew", "FileName") == Sz("C:\\old\\zipnew.dat"),
                          ".zip FileName not recorded as found");
         faults += Expect(Recorded(".xqv", "") == Sz("Molvane"), ".xqv default not recorded as found");
         return faults;
     },
     [](const Keys&) {
         std::string faults;
         faults += Expect(Value(Classes, ".zip", "") == Sz("Molvane.ZIP"), ".zip default");
         // No content type was planted in the key, only in the earlier record, so
         // "application/x-old" appearing here would mean that the dropped record had been used.
         faults += Expect(Value(Classes, ".zip", "Content Type") == "<missing>", ".zip content type");
         faults += Expect(Value(Classes, ".zip\\ShellNew", "FileName") == Sz("C:\\old\\zipnew.dat"),
                          ".zip FileName");
         faults += Expect(Value(Classes, ".xqv", "") == Sz("Molvane"), ".xqv default");
         // Extensions 0 to 29 must still hold the planted "Molvane", while the keys of 30 to 99
         // must be gone entirely, not merely emptied.
         for (int i = 0; i < 100; ++i)
             faults += Expect(i < 30 ? Value(Classes, wt::VolumeExtension(i), "") == Sz("Molvane")
                                     : !wt::KeyExists(Classes, wt::VolumeExtension(i)),
                              wt::VolumeExtension(i));
         return faults;
     }},
    {"a value too large for the buffer is left alone, the rest of its key taken",
     [] {
         // The oversized value is the default of ".cab" but a secondary value in ".zip", ".x04"
         // and ".rev". That difference decides the outcome: ".cab" stays wholly as it was, while
         // the other three still get the product's default value.
         PutSz(".cab", "", TooLarge);
         PutSz(".zip", "", "Other.Zip");
         Put(Classes, ".zip\\ShellNew", "Data", REG_BINARY, TooLarge);
         PutSz(".xqv", "", "Other.Xqv");
         PutSz(".x04", "", "Other.Volume");
         PutSz(".x04", "Content Type", TooLarge);
         PutSz(".rev", "", "Other.Rev");
         // The two added zeros end the last string and then the list, as REG_MULTI_SZ requires.
         Put(Classes, ".rev", "Content Type", REG_MULTI_SZ, TooLarge + '\0' + '\0');
     },
     [](const Keys& before) {
         std::string faults;
         // Not const, because the lookups below use operator[]: a value that has vanished is read
         // as an empty one and reported as a difference, whereas at() on "before" throws if the
         // planted value isn't in the snapshot.
         Keys now = Owned();
         const struct {
             const char* key;
             const char* name;
         } tooLarge[] = {{".cab", ""}, {".zip\\shellnew", "Data"}, {".x04", "Content Type"}, {".rev", "Content Type"}};
         for (auto& v : tooLarge) {
             std::string value = std::string(v.key) + " [" + v.name + "]";
             faults += Expect(now[v.key][v.name] == before.at(v.key).at(v.name), value + " was touched");
             // A stamp of zero is what the check takes as no entry in the record: a value that was
             // left alone must not be recorded either.
             faults += Expect(wt::ReadEntry(Mirror(v.key), v.name).stamp == 0, value + " was recorded");
         }
         // Without a record of its default value the key is not taken.
         faults += Expect(now[".cab"] == before.at(".cab"), ".cab was touched");
         faults += Expect(Value(Classes, ".zip", "") == Sz("Molvane.ZIP") &&
                              Value(Classes, ".x04", "") == Sz("Molvane") &&
                              Value(Classes, ".rev", "") == Sz("Molvane.REV"),
                          "the rest of the keys is not held");
         // ".x04" shares the native type with ".xqv" and ".x05"; its oversized content type must
         // not keep those two from being taken.
         faults += Expect(Value(Classes, ".xqv", "") == Sz("Molvane") && Value(Classes, ".x05", "") == Sz("Molvane"),
                          "the rest of the native type is not held");
         return faults;
     },
     Identical},
    {"a ShellNew key with 50 values of every type comes back whole",
     [] {
         PutSz(".zip", "", "Other.Zip");
         const DWORD types[] = {REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ};
         // The remainder of i by 5 picks the type, which gives ten values of each. For i = 3, 8,
         // 13 and so on the type is REG_DWORD and gets exactly four bytes; the others get a text
         // with two zeros, enough to end a REG_MULTI_SZ list as well.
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
         // The explicit length keeps the inner zeros: "One", zero, "Two", zero and the closing
         // zero make nine bytes.
         Put(Classes, ".lha", "", REG_MULTI_SZ, std::string("One\0Two\0\0", 9));
         // Three kinds of empty default follow: REG_NONE and REG_BINARY without any bytes, and a
         // REG_SZ holding just its terminator. The next key, ".tgz", has no default value at all,
         // and each has to come back as that and not as one of the others.
         Put(Classes, ".ace", "", REG_NONE, "");
         Put(Classes, ".tar", "", REG_BINARY, "");
         PutSz(".gz", "", "");
         PutSz(".tgz", "Content Type", "application/x-no-default");
         Put(Classes, ".bz2", "Content Type", REG_MULTI_SZ, std::string("a/b\0c/d\0\0", 9));
         PutSz(".tbz2", "Content Type", std::string(600, 'c'));
         PutSz(".xqv", "", "Other.Xqv");
         // The variable has to come back unexpanded and as REG_EXPAND_SZ, so neither recording nor
         // restoring may replace it by the path it stands for.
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
         // Checked while the product holds the key, so a shortened record shows up here by itself,
         // apart from any fault in giving the value back.
         return Expect(Recorded(".jar", "") == Sz(Long16000) && Recorded(".jar", "Content Type") == Sz(Long16000),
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
         // ".x05" had an owner and ".x00" had no key; both must be held now, or their state after
         // the uninstall would prove nothing.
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
         // This step changes the registry instead of checking it, acting as the other programs.
         // ".zip" gets the same default as before the setup plus a new content type, ".rev" and
         // ".xqv" get new defaults, and ".x05" is claimed though it had no key before.
         PutSz(".zip", "", "Other.Zip");
         PutSz(".zip", "Content Type", "application/x-taken-back");
         PutSz(".rev", "", "Other.Rev.2");
         PutSz(".x05", "", "Other.Volume");
         PutSz(".xqv", "", "Other.Xqv.2");
         return std::string();
     },
     [](const Keys&) {
         std::string faults;
         // The expected values are those written while the product was installed, not the "before"
         // snapshot, which has no content type for ".zip" and says "Other.Rev" for ".rev".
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
    {"\".rev\" that named the product is recorded as found and keeps what another program put there",
     [] {
         // Differs from the "Molvane.REV" the setup writes only in case. Comparing the record byte
         // for byte shows that the found spelling was kept.
         PutSz(".rev", "", "molvane.rev");
         PutSz(".rev\\OpenWithProgids", "Other.Rev", "");
     },
     [](const Keys&) { return Expect(Recorded(".rev", "") == Sz("molvane.rev"), ".rev is not recorded as found"); },
     Identical},
    {"\".rev\" that an earlier setup recorded by its texts alone stays as it is",
     [] {
         PutSz(".rev", "", "Molvane.REV");
         PutSz(".rev\\OpenWithProgids", "Other.Rev", "");
         wt::SetDword(HKEY_CURRENT_USER, EarlierRecord(".rev"), "Exist", 1);
         wt::SetString(HKEY_CURRENT_USER, EarlierRecord(".rev"), "Type", "Other.Rev");
     },
     [](const Keys&) { return EarlierRecordGone(".rev", false); },
     [](const Keys&) {
         return Expect(Value(Classes, ".rev", "") == Sz("Molvane.REV") && wt::KeyExists(Classes, ".rev\\OpenWithProgids"),
                       ".rev");
     }},
    {"a whole record of the earlier layout comes back exactly",
     [] {
         PutSz(".zip", "", "Molvane.ZIP");
         PutSz(".zip\\ShellNew", "FileName", "C:\\old\\zipnew.dat");
         PutSz(".rev", "", "Molvane.REV");
         const struct {
             const char* ext;
             const char* type;
         } records[] = {{".zip", "Old.Zip"}, {".rev", "Old.Rev"}};
         for (auto& r : records) {
             wt::SetDword(HKEY_CURRENT_USER, EarlierRecord(r.ext), "Exist", 1);
             wt::SetString(HKEY_CURRENT_USER, EarlierRecord(r.ext), "Type", r.type);
             // Together with the "Previous" key below, this value sets the whole record apart from
             // the one made of texts alone, whose keys stay as they are.
             wt::SetDword(HKEY_CURRENT_USER, EarlierRecord(r.ext), "Layout", 2);
         }
         const std::string previous = EarlierRecord(".zip") + "\\Previous";
         // Differs in text and type from the "Old.Zip" under "Type", so the final check can tell
         // that the copy was restored and not the short text.
         Put(HKEY_CURRENT_USER, previous, "", REG_EXPAND_SZ, Sz("%OLD%.Zip"));
         Put(HKEY_CURRENT_USER, previous, "Content Type", REG_MULTI_SZ, std::string("a/b\0c/d\0\0", 9));
         Put(HKEY_CURRENT_USER, previous + "\\ShellNew", "Data", REG_BINARY, std::string("\x01\x00\x02", 3));
         Put(HKEY_CURRENT_USER, previous + "\\ShellNew", "Command", REG_SZ, Sz("old.exe /new"));
         Put(HKEY_CURRENT_USER, EarlierRecord(".rev") + "\\Previous", "", REG_SZ, Sz("Old.Rev"));
     },
     [](const Keys&) { return EarlierRecordGone(".zip", true) + EarlierRecordGone(".rev", false); },
     [](const Keys&) {
         // Zero is REG_NONE, so if a value is missing and its type is never filled in, the type
         // comparison fails too.
         DWORD type = 0, contentType = 0;
         std::string faults;
         faults += Expect(Value(Classes, ".zip", "", &type) == Sz("%OLD%.Zip") && type == REG_EXPAND_SZ,
                          ".zip default");
         faults += Expect(Value(Classes, ".zip", "Content Type", &contentType) == std::string("a/b\0c/d\0\0", 9) &&
                              contentType == REG_MULTI_SZ,
                          ".zip content type");
         const wt::RegValues shellNew = {{"Data", {REG_BINARY, std::string("\x01\x00\x02", 3)}},
                                         {"Command", {REG_SZ, Sz("old.exe /new")}}};
         // Compares the whole key, so the planted "FileName" must be gone as well as "Data" and
         // "Command" being back.
         faults += Expect(wt::Snapshot(Classes, ".zip\\ShellNew") == Keys{{".zip\\shellnew", shellNew}},
                          ".zip ShellNew");
         faults += Expect(Value(Classes, ".rev", "") == Sz("Old.Rev"), ".rev default");
         return faults;
     }},
    {"the uninstall entry with a foreign sub-key loses its values",
     [] {},
     [](const Keys&) {
         // Added after the setup has made the entry, so the uninstall meets a sub-key it didn't
         // write: the entry's own values must go while this child and its value stay.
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
        // A failure here leaves SetUp before anything is cleared and skips the test body, but
        // GoogleTest still runs TearDown.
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
        // Must stand between the planting and the setup: taken earlier it would miss the previous
        // owners, taken later it would already contain the product's own values.
        Keys before = Owned();
        wt::RunSetupSteps(wt::AllArchiveTypes(), true);
        if (row.held)
            EXPECT_EQ("", row.held(before)) << "while held";
        // The check above is not fatal, so the uninstall runs even when the held state is wrong,
        // and both halves of a row are reported.
        RemoveIntegration();
        EXPECT_EQ("", row.after(before)) << "after the uninstall";
    }
}

}  // namespace
