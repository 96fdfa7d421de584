// wine-versions: win10 win98
// The options record as stored below the settings key, the ISO rule, and the
// whole integration applied from an installation folder and read back.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "integration/options.h"
#include "lang/ext_resource.h"
#include "support/product_names.h"
#include "wine/wt/archive_tables.h"
#include "wine/wt/ownership_record.h"
#include "wine/wt/shell_link.h"
#include "wine/wt/wine_test.h"

namespace {

// The path is taken below HKEY_CURRENT_USER wherever the tests use it. Both fixtures delete the
// whole tree before a test, so settings stored there by the account that runs the tests are lost.
const char Settings[] = "Software\\Molvane";

// Two expectations below turn on this: how many volume extensions the setup takes, 30 or 100, and
// whether there is a program group for all users beside the user's own.
bool ExpectNt() { return wt::NtFamily(); }

// Registry key names compare without case, so the models keep keys in lower case; value names are
// left as written. The conversion goes through Windows because the second byte of a double-byte
// Chinese character can equal an ASCII capital letter, which a byte-by-byte conversion would
// change.
std::string Lower(std::string s)
{
    if (!s.empty())
        CharLowerBuffA(&s[0], (DWORD)s.size());
    return s;
}

// The stored bytes of a REG_SZ include its terminating zero, and the comparison is on bytes.
// Sz("") is therefore one zero byte, which is different from a value that does not exist.
wt::RegValue Sz(const std::string& text) { return wt::RegValue{REG_SZ, text + std::string(1, '\0')}; }
// The four bytes are taken in memory order, so 1 becomes 01 00 00 00 on a little-endian machine,
// which is how the registry holds a REG_DWORD.
wt::RegValue Dword(DWORD v) { return wt::RegValue{REG_DWORD, std::string((const char*)&v, 4)}; }

std::string OwnPath() { return wt::TestBinaryPath(); }

// The result has no trailing backslash: "C:\a\b.exe" gives "C:\a". A path without any backslash
// comes back whole, since rfind then returns npos.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('\\')); }

// ---------------------------------------------------------------------------
// Reading and storing.

// Every stored value, in storing order, with its flag and its default.
struct StoredValue {
    const char* subKey;
    const char* name;
    // An index into IntegrationOptions::flag. For an archive type it is also the type's number in
    // ArchiveTypes, which StoredTypesAreTheProgramsTypes checks.
    int flag;
    // What the flag has to read as when the value is missing, not something the tests store
    // beforehand.
    DWORD byDefault;
};
// Flags 11 to 19 have no row, as nothing is stored for them. Several rows share a sub-key, such as
// "Setup\Links" and "Setup", so a row is identified by sub-key and name together.
const StoredValue StoredValues[] = {
    {"Setup\\.xqv", "Set", 0, 1},         {"Setup\\.zip", "Set", 1, 1},
    {"Setup\\.cab", "Set", 2, 1},         {"Setup\\.arj", "Set", 3, 1},
    {"Setup\\.lzh", "Set", 4, 1},         {"Setup\\.ace", "Set", 5, 1},
    {"Setup\\.tar", "Set", 6, 1},         {"Setup\\.gz", "Set", 7, 1},
    {"Setup\\.uue", "Set", 8, 1},         {"Setup\\.bz2", "Set", 9, 1},
    {"Setup\\.jar", "Set", 10, 1},        {"Setup\\Links", "Desktop", 20, 0},
    {"Setup\\Links", "StartMenu", 21, 0}, {"Setup\\Links", "Programs", 22, 1},
    {"Setup", "ShellExt", 23, 1},         {"Setup", "CascadedMenu", 24, 0},
    {"Setup", "MenuIcons", 25, 1},
};

std::string SettingsKey(const char* subKey) { return std::string(Settings) + "\\" + subKey; }

// The archive types' rows of the table above against the program's types:
// each stored type by its key extension and its flag, the one never stored
// left out.
::testing::AssertionResult StoredTypesAreTheProgramsTypes()
{
    // Both sides are turned into text rows such as "Setup\.zip flag 1", so that a failure shows
    // which type or number has moved instead of only that something differs.
    std::vector<std::string> tests, program;
    for (const StoredValue& v : StoredValues)
        if (v.flag < FlagDesktop)
            tests.push_back(std::string(v.subKey) + " flag " + std::to_string(v.flag));
    // The loop counter is the type's number and is printed as its flag, so reordering the
    // program's types fails here even when the set of extensions is the same.
    for (int type = 0; type < ArchiveTypeCount; ++type)
        if (!(ArchiveTypes[type].traits & FollowsHolder))
            program.push_back(std::string("Setup\\") + ArchiveTypes[type].extensions + " flag " + std::to_string(type));
    return wt::SameRows("stored archive types", tests, program);
}

class Options : public ::testing::Test {
protected:
    // The check runs before the body because the tests expect values from StoredValues; with a
    // table that no longer fits the program their failures would mislead. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(StoredTypesAreTheProgramsTypes());
        Clear();
    }
    void TearDown() override { Clear(); }
    // These are the two places the tests show a read to depend on: the settings tree and the .iso
    // key under HKEY_CLASSES_ROOT. After Clear there is no .iso key, so the ISO flag reads as 1
    // until a test makes one.
    static void Clear()
    {
        wt::DeleteTree(HKEY_CURRENT_USER, Settings);
        wt::DeleteTree(HKEY_CLASSES_ROOT, ".iso");
    }
    // A record whose every byte says "not written by the read".
    static IntegrationOptions Marked()
    {
        IntegrationOptions o;
        // 0xAA is neither 0 nor 1, so a flag the read leaves out cannot pass for either answer.
        // With a zeroed record, a skipped flag whose default is 0 would go unnoticed.
        std::fill(std::begin(o.flag), std::end(o.flag), 0xAA);
        return o;
    }
};

TEST_F(Options, NothingStoredGivesTheDefaultsAndLeavesTheReservedFlags)
{
    IntegrationOptions o = Marked();
    ReadIntegrationOptions(o);
    for (int f = 0; f < ArchiveTypeCount; ++f)
        EXPECT_EQ(1, o.flag[f]) << f;
    // The read must leave flags 12 to 19 alone, so they still hold the mark put there by Marked.
    for (int f = 12; f < 20; ++f)
        EXPECT_EQ(0xAA, o.flag[f]) << f;
    // In flag order from 20: Desktop 0, StartMenu 0, Programs 1, ShellExt 1, CascadedMenu 0,
    // MenuIcons 1. The list is written out apart from StoredValues, so a wrong default has to be
    // wrong in both to slip through.
    const unsigned char rest[] = {0, 0, 1, 1, 0, 1};
    // A flag added at the end stops the build here until it has a default; otherwise the loop
    // below would read past the array.
    static_assert(sizeof rest == FlagCount - FlagDesktop, "a default for each flag from the shortcuts on");
    for (int f = 20; f < FlagCount; ++f)
        EXPECT_EQ(rest[f - 20], o.flag[f]) << f;
}

// Each stored value moves its own flag only: stored 0 clears it, any
// non-zero number such as 5 sets it.
TEST_F(Options, EachStoredValueDecidesItsFlag)
{
    for (const StoredValue& v : StoredValues) {
        // With 17 stored values this makes 51 reads. The 0 is what shows a value with default 1
        // being obeyed, and the 5 or the 1 does so for a value with default 0.
        for (DWORD stored : {0u, 5u, 1u}) {
            // Without this the value of the previous round would still be stored, and the other
            // flags could no longer be expected at their defaults.
            Clear();
            ASSERT_TRUE(wt::SetDword(HKEY_CURRENT_USER, SettingsKey(v.subKey), v.name, stored));
            IntegrationOptions o = Marked();
            ReadIntegrationOptions(o);
            for (const StoredValue& other : StoredValues) {
                // The row is recognised by its address, and the others must stay at their
                // defaults. With ShellExt stored as 0, ShellExt is expected 0, Desktop 0 and
                // MenuIcons 1. Stored 5 must read as exactly 1, not as 5.
                unsigned char expected = &other == &v ? (stored != 0) : (unsigned char)other.byDefault;
                EXPECT_EQ(expected, o.flag[other.flag]) << v.subKey << " " << v.name << "=" << stored;
            }
            EXPECT_EQ(1, o.flag[FlagIso]);
        }
    }
}

TEST_F(Options, StoredFiveReadsAsSetAndIsStoredBackAsOne)
{
    ASSERT_TRUE(wt::SetDword(HKEY_CURRENT_USER, SettingsKey("Setup\\.zip"), "Set", 5));
    // Desktop defaults to 0, so its 1 can come only from the stored 5. The .zip flag would read 1
    // even if the stored value were ignored.
    ASSERT_TRUE(wt::SetDword(HKEY_CURRENT_USER, SettingsKey("Setup\\Links"), "Desktop", 5));
    IntegrationOptions o = Marked();
    ReadIntegrationOptions(o);
    EXPECT_EQ(1, o.flag[FlagZip]);
    EXPECT_EQ(1, o.flag[FlagDesktop]);
    // Storing must overwrite the 5 still in the registry: the record holds 1 by now, and both
    // values are read back as the number 1.
    StoreIntegrationOptions(o);
    wt::RegValue v;
    ASSERT_TRUE(wt::ReadValue(HKEY_CURRENT_USER, SettingsKey("Setup\\.zip"), "Set", &v));
    EXPECT_EQ(Dword(1), v);
    ASSERT_TRUE(wt::ReadValue(HKEY_CURRENT_USER, SettingsKey("Setup\\Links"), "Desktop", &v));
    EXPECT_EQ(Dword(1), v);
}

// The flag depends on the default value of .iso: 1 when it is missing, empty or one of the
// product's own types in any case, and 0 for another program's type. The long rows mark the limit:
// 79 characters and the terminating zero make 80 bytes and are read, giving 0; 80 characters make
// 81 bytes, and the flag is 1 as if there were no value.
TEST_F(Options, IsoRule)
{
    const struct {
        const char* label;
        bool keyExists;
        std::string defaultValue;  // "<none>": the key has no default value
        unsigned char expected;
    } cases[] = {
        {"product's type", true, "Molvane", 1},
        {"product's ZIP type, lower case", true, "molvane.zip", 1},
        {"product's type, upper case", true, "MOLVANE", 1},
        {"another program's type", true, "BurnerApp.iso", 0},
        {"empty default value", true, "", 1},
        {"no default value", true, "<none>", 1},
        {"no key", false, "", 1},
        {"79 characters", true, std::string(79, 'x'), 0},
        {"80 characters do not fit", true, std::string(80, 'x'), 1},
        {"200 characters", true, std::string(200, 'x'), 1},
    };
    for (auto& c : cases) {
        // Each case starts without the key, since a default value left by the case before would
        // decide the flag in the "no default value" and "no key" cases.
        wt::DeleteTree(HKEY_CLASSES_ROOT, ".iso");
        if (c.keyExists) {
            // Writing only "Content Type" makes the key exist with no default value, which is a
            // different state from an empty default value and from no key at all.
            if (c.defaultValue == "<none>")
                ASSERT_TRUE(wt::SetString(HKEY_CLASSES_ROOT, ".iso", "Content Type", "application/x-iso"));
            else
                ASSERT_TRUE(wt::SetString(HKEY_CLASSES_ROOT, ".iso", "", c.defaultValue));
        }
        IntegrationOptions o = Marked();
        ReadIntegrationOptions(o);
        EXPECT_EQ(c.expected, o.flag[FlagIso]) << c.label;
        // The rule touches the ISO flag alone.
        for (int f = 0; f < FlagIso; ++f)
            EXPECT_EQ(1, o.flag[f]) << c.label << " " << f;
    }
}

// Unticking ISO is not remembered: the next read ticks it again.
TEST_F(Options, IsoChoiceIsNotRemembered)
{
    // Every flag is zero, so the store writes 0 for each stored choice and is given an unticked
    // ISO flag as well.
    IntegrationOptions o{};
    StoreIntegrationOptions(o);
    IntegrationOptions back = Marked();
    ReadIntegrationOptions(back);
    EXPECT_EQ(1, back.flag[FlagIso]);
    // The other types do come back as 0, which proves that the store took effect and that the 1
    // for ISO is not simply a default after a failed store.
    for (int f = 0; f < FlagIso; ++f)
        EXPECT_EQ(0, back.flag[f]) << f;
}

TEST_F(Options, StoringWritesADwordForEachStoredChoiceAndNoIsoSet)
{
    // The ISO sub-key may exist already: setups of the earlier layout kept
    // their record of its previous owner there.
    ASSERT_TRUE(wt::SetString(HKEY_CURRENT_USER, SettingsKey("Setup\\.iso"), "Type", "BurnerApp.iso"));
    // Pattern 0 sets the odd flags, so .xqv is 0 and .zip is 1; pattern 1 sets the even ones;
    // pattern 2 sets all of them. As the tree is not cleared in between, pattern 1 has to
    // overwrite each value with its opposite.
    for (int pattern = 0; pattern < 3; ++pattern) {
        IntegrationOptions o;
        for (int f = 0; f < FlagCount; ++f)
            o.flag[f] = pattern == 2 ? 1 : (unsigned char)((f + pattern) % 2);
        StoreIntegrationOptions(o);
        wt::RegSnapshot expected;
        expected[Lower(SettingsKey("Setup\\.iso"))]["Type"] = Sz("BurnerApp.iso");
        // Naming the key is enough: the map's operator[] creates an entry without values, and the
        // snapshot is expected to list a key that holds only sub-keys.
        expected[Lower(Settings)];
        expected[Lower(SettingsKey("Setup"))];
        for (const StoredValue& v : StoredValues)
            expected[Lower(SettingsKey(v.subKey))][v.name] = Dword(o.flag[v.flag]);
        wt::RegSnapshot actual = wt::Snapshot(HKEY_CURRENT_USER, Settings);
        // The whole tree is compared, so a value too many fails as well as a missing one. A "Set"
        // below "Setup\.iso", or a change to the "Type" kept there, would show up here.
        EXPECT_TRUE(expected == actual) << pattern << "\n" << wt::Diff(expected, actual);
        // Read back, the record is the one stored, ISO aside.
        IntegrationOptions back = Marked();
        ReadIntegrationOptions(back);
        for (const StoredValue& v : StoredValues)
            EXPECT_EQ(o.flag[v.flag], back.flag[v.flag]) << pattern << " " << v.flag;
    }
}

// ---------------------------------------------------------------------------
// The whole integration, applied by a copy of this test binary that runs from
// an installation folder with blanks and Chinese characters in its path, so
// that the program's path is that folder.

// The child: runs only when the parent names the flags.
TEST(ApplyIntegrationChild, Run)
{
    std::string flags = wt::Env("MOLVANE_APPLY_FLAGS");
    // In an ordinary run of the test binary the variable is not set and this test is skipped, so
    // the integration is applied only in the copy that RunChild starts.
    if (flags.empty())
        GTEST_SKIP() << "run by ApplyIntegrationFromInstallFolder";
    OleInitialize(nullptr);
    std::string own = OwnPath();
    // The executable is mapped as data, so its resources can be read without running any of its
    // code. The module has to stay mapped until the resource object is released, hence Release
    // before FreeLibrary at the end.
    HMODULE module = LoadLibraryExA(wt::Join(FolderOf(own), "Uninstall.exe").c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module != nullptr);
    TheExtResource().Load(module, own.c_str());
    // The zeroed record stands for the removal run; "all" turns it into the setup run. Any other
    // text, such as "none", leaves the flags clear.
    IntegrationOptions o{};
    if (flags == "all")
        std::fill(std::begin(o.flag), std::end(o.flag), 1);
    // The marker shows whether ApplyIntegration wrote a group path. The setup run must replace it
    // with the user's program group, and the removal run must leave it as it is.
    char groupPath[1024] = "untouched";
    ApplyIntegration(o, groupPath);
    // The file carries the path back to the parent, which otherwise learns only the exit code and
    // the printed output.
    ASSERT_TRUE(wt::WriteWholeFile(wt::Join(FolderOf(own), "group.txt"), groupPath));
    TheExtResource().Release();
    FreeLibrary(module);
    OleUninitialize();
}

const char ClassId[] = "{5C1E7A42-3B9D-4F60-A2C8-71D4E09B6F35}";

// Two digits with a leading zero: 5 gives ".x05" and 29 gives ".x29". Callers pass 0 to 99.
std::string Volume(int i)
{
    char name[8];
    snprintf(name, sizeof name, ".x%02d", i);
    return name;
}

// Previous owners set up before the setup run.
struct PriorOwner {
    const char* extension;
    const char* type;     // null: no default value
    const char* content;  // null: no "Content Type"
    const char* shellNewFile;
    bool nullFile;
};
// The rows differ in what has to be restored: .cab has a type but no content type, .lha is a key
// without any value, and .tar has both ShellNew values at once.
const PriorOwner PriorOwners[] = {
    {".zip", "WinZipper.Zip", "application/zip", nullptr, true},
    {".cab", "CabFolder", nullptr, nullptr, false},
    {".lha", nullptr, nullptr, nullptr, false},
    {".tar", "Tarball", nullptr, "C:\\Templates\\empty.tar", true},
    {".iso", "BurnerApp.iso", "application/x-iso9660-image", nullptr, false},
};
// Number 5 lies within the 30 volumes taken on the NT family as well as the 100 taken elsewhere,
// so giving it back is tested on both.
const char PriorVolume[] = ".x05";

// Null means that the model treats the extension as made by the setup, so that the removal deletes
// it instead of restoring it.
const PriorOwner* PriorOf(const std::string& extension)
{
    for (const PriorOwner& p : PriorOwners)
        if (extension == p.extension)
            return &p;
    return nullptr;
}

// A registry tree below base as the model expects it; keys in lower case.
struct Tree {
    std::string base;
    wt::RegSnapshot snap;
    void Set(const std::string& key, const std::string& name, const wt::RegValue& value)
    {
        // Writing a value also creates the missing keys above it. With an empty base,
        // "Molvane\shell\open\command" adds "molvane", "molvane\shell" and "molvane\shell\open".
        // With a longer base, the loop skips prefixes shorter than the base, because the snapshot
        // begins at the base and does not contain them.
        std::string k = Lower(key);
        for (size_t at = k.find('\\'); at != std::string::npos; at = k.find('\\', at + 1))
            if (at >= base.size() && at > 0)
                snap[k.substr(0, at)];
        snap[k][name] = value;
    }
    void DeleteValue(const std::string& key, const std::string& name)
    {
        // The key stays even when its last value goes, as it does in the registry. Looking it up
        // with find keeps a missing key from being created here.
        auto it = snap.find(Lower(key));
        if (it != snap.end())
            it->second.erase(name);
    }
    // A single key, as a key with sub-keys is not deleted.
    void DeleteKey(const std::string& key)
    {
        std::string k = Lower(key);
        // The map is sorted, so the first entry not less than the key plus a backslash is a
        // sub-key if there is one. The backslash keeps "molvane.zip" from counting as below
        // "molvane". Callers must delete the deepest key first, or the call changes nothing.
        auto below = snap.lower_bound(k + "\\");
        if (below != snap.end() && below->first.compare(0, k.size() + 1, k + "\\") == 0)
            return;
        snap.erase(k);
    }
    // The key and every key below it.
    void DeleteTree(const std::string& key)
    {
        std::string k = Lower(key);
        snap.erase(k);
        // The keys below are neighbours in the sorted map, so erasing goes on from the iterator
        // erase returns until the prefix no longer fits.
        for (auto below = snap.lower_bound(k + "\\");
             below != snap.end() && below->first.compare(0, k.size() + 1, k + "\\") == 0;)
            below = snap.erase(below);
    }
};

// The trees the integration writes, the user's settings, and the
// installation's ownership record (recordKey below HKEY_LOCAL_MACHINE).
struct Registry {
    Tree classes{""};
    Tree appPaths{Lower("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths")};
    Tree shellExtensions{Lower("Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions")};
    Tree settings{Lower(Settings)};
    std::string recordKey;
    Tree record;

    // A Registry has to come from here, because the record's base is known only now. With that
    // base left empty, Set would add "software" and the other keys above the record, and the
    // comparison would fail.
    static Registry Read(const std::string& recordKey)
    {
        Registry r;
        r.classes.snap = wt::Snapshot(HKEY_CLASSES_ROOT, "");
        r.appPaths.snap = wt::Snapshot(HKEY_LOCAL_MACHINE, r.appPaths.base);
        r.shellExtensions.snap = wt::Snapshot(HKEY_LOCAL_MACHINE, r.shellExtensions.base);
        r.settings.snap = wt::Snapshot(HKEY_CURRENT_USER, Settings);
        r.recordKey = recordKey;
        r.record.base = Lower(recordKey);
        r.record.snap = wt::Snapshot(HKEY_LOCAL_MACHINE, recordKey);
        return r;
    }
    // The record's mirror of a key.
    std::string Mirror(HKEY root, const std::string& key) const { return wt::RecordMirror(recordKey, root, key); }
    std::string Differences(const Registry& actual) const
    {
        std::string out;
        // The two arrays must list the trees in the same order, and the loop's 5 must match their
        // length. An empty result means that all five trees agree.
        const Tree* mine[] = {&classes, &appPaths, &shellExtensions, &settings, &record};
        const Tree* theirs[] = {&actual.classes, &actual.appPaths, &actual.shellExtensions, &actual.settings,
                                &actual.record};
        for (int i = 0; i < 5; ++i)
            if (!(mine[i]->snap == theirs[i]->snap))
                out += "below \"" + mine[i]->base + "\":\n" + wt::Diff(mine[i]->snap, theirs[i]->snap);
        return out;
    }
};

std::string NativeTemplate() { return wt::NativeTemplateBytes(); }
std::string ZipTemplate() { return wt::ZipTemplateBytes(); }

// The "New" menu template is a file named in "FileName" from Windows ME and
// 2000 on, and the bytes themselves in "Data" before.
bool TemplateFiles() { return wt::NewFilesFromTemplateFiles(); }

class ApplyIntegrationFromInstallFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This process needs COM for itself, as it reads the shortcuts back after the child has
        // made them; the child initialises its own.
        CoInitialize(nullptr);
        folder = wt::Acp(u8"C:\\Program Files\\Molvane 压缩 专家");
        wt::RemoveTree(folder);
        wt::MakeInstallFolder(folder, wt::Build::Release);
        child = wt::Join(folder, "options_tests.exe");
        ASSERT_TRUE(wt::CopyOne(OwnPath(), child));
        program = wt::Join(folder, "Molvane.exe");
        wt::DeleteTree(HKEY_CURRENT_USER, Settings);
        // The model adds only the entries of this run, so a record from an earlier one must not be
        // there when the first snapshot is taken.
        wt::DeleteOwnershipRecords();
        for (const PriorOwner& p : PriorOwners) {
            wt::DeleteTree(HKEY_CLASSES_ROOT, p.extension);
            HKEY key;
            // The key is created explicitly for the sake of .lha: none of its columns leads to a
            // value being written, so without this call the key would not exist.
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CLASSES_ROOT, p.extension, &key));
            RegCloseKey(key);
            if (p.type)
                wt::SetString(HKEY_CLASSES_ROOT, p.extension, "", p.type);
            if (p.content)
                wt::SetString(HKEY_CLASSES_ROOT, p.extension, "Content Type", p.content);
            std::string shellNew = std::string(p.extension) + "\\ShellNew";
            if (p.shellNewFile)
                wt::SetString(HKEY_CLASSES_ROOT, shellNew, "FileName", p.shellNewFile);
            if (p.nullFile)
                wt::SetString(HKEY_CLASSES_ROOT, shellNew, "NullFile", "");
        }
        wt::SetString(HKEY_CLASSES_ROOT, PriorVolume, "", "OldVolume");
        wt::SetString(HKEY_CLASSES_ROOT, PriorVolume, "Content Type", "application/x-old");
    }
    void TearDown() override
    {
        wt::RemoveTree(folder);
        CoUninitialize();
    }
    // Runs the child from the installation folder, with "C:\Program Files" as
    // its current folder; returns the group path it was given back.
    std::string RunChild(const char* flags)
    {
        wt::ChildRun run =
            wt::RunTestBinary(child, "ApplyIntegrationChild.*", "C:\\Program Files", {{"MOLVANE_APPLY_FLAGS", flags}}, 60000);
        EXPECT_EQ(0u, run.exitCode) << flags << "\n" << run.output;
        // The file is deleted once read, so the second run cannot pass or fail on the text the
        // first one left.
        std::string groupPath = wt::ReadWholeFile(wt::Join(folder, "group.txt"));
        DeleteFileA(wt::Join(folder, "group.txt").c_str());
        return groupPath;
    }

    // What the setup run with every flag set adds to the state before it.
    void ExpectSetup(Registry& r)
    {
        // A copy of the state before any change, needed at the end, where the ownership record is
        // worked out from the difference between before and after.
        const Registry before = r;
        const bool files = TemplateFiles();
        for (int type = 0; type < ArchiveTypeCount; ++type) {
            for (const std::string& e : wt::ArchiveTypeExtensions()[type]) {
                // Only the ZIP type gets a document type of its own; the others share one. Thus
                // .zip goes from "WinZipper.Zip" to "Molvane.ZIP" and loses its "application/zip".
                r.classes.Set(e, "", Sz(type == FlagZip ? "Molvane.ZIP" : "Molvane"));
                r.classes.DeleteValue(e, "Content Type");
                if (type == FlagXqv)
                    for (int i = 0; i < (ExpectNt() ? 30 : 100); ++i) {
                        r.classes.Set(Volume(i), "", Sz("Molvane"));
                        r.classes.DeleteValue(Volume(i), "Content Type");
                    }
                if (type == FlagXqv || type == FlagZip) {
                    std::string shellNew = e + "\\ShellNew";
                    // The old key goes first, so that values of a previous owner do not survive
                    // beside the new template. For .zip this drops the "NullFile" that SetUp
                    // wrote.
                    r.classes.DeleteKey(shellNew);
                    if (files)
                        r.classes.Set(shellNew, "FileName",
                                      Sz(wt::Join(folder, type == FlagXqv ? "xqvnew.dat" : "zipnew.dat")));
                    else
                        r.classes.Set(shellNew, "Data",
                                      wt::RegValue{REG_BINARY, type == FlagXqv ? NativeTemplate() : ZipTemplate()});
                }
            }
        }
        const std::string open = "\"" + program + "\" \"%1\"";
        const struct {
            const char* key;
            std::string value;
        } documentTypes[] = {
            {"Molvane", wt::Gbk(u8"Molvane 档案文件")},
            {"Molvane\\shell\\open\\command", open},
            {"Molvane\\DefaultIcon", program + ",0"},
            {"Molvane.ZIP", wt::Gbk(u8"Molvane ZIP 档案文件")},
            {"Molvane.ZIP\\shell\\open\\command", open},
            {"Molvane.ZIP\\DefaultIcon", program + ",0"},
            {".rev", "Molvane.REV"},
            {"Molvane.REV", wt::Gbk(u8"XQV 恢复卷")},
            {"Molvane.REV\\shell\\open\\command", open},
            {"Molvane.REV\\DefaultIcon", program + ",1"},
        };
        for (auto& d : documentTypes)
            r.classes.Set(d.key, "", Sz(d.value));
        std::string appPath = r.appPaths.base + "\\Molvane.exe";
        r.appPaths.Set(appPath, "", Sz(program));
        // The expected folder is the one RunChild starts the child in, not the installation folder
        // that holds Molvane.exe.
        r.appPaths.Set(appPath, "Path", Sz("C:\\Program Files"));
        const std::string id = ClassId;
        r.classes.Set("CLSID\\" + id, "", Sz("Molvane"));
        r.classes.Set("CLSID\\" + id + "\\InProcServer32", "", Sz(wt::Join(folder, "xqvext.dll")));
        r.classes.Set("CLSID\\" + id + "\\InProcServer32", "ThreadingModel", Sz("Apartment"));
        // These keys carry the class id in their own name, so their default value is an empty
        // string. The shared handlers are the other way round: the key is named "Molvane" and the
        // class id is its default value.
        for (const std::string& key : ClassNamedHandlers())
            r.classes.Set(key, "", Sz(""));
        for (const std::string& key : {std::string("Molvane\\shellex\\DropHandler"),
                                       std::string("Molvane.ZIP\\shellex\\DropHandler")})
            r.classes.Set(key, "", Sz(id));
        for (const std::string& key : SharedHandlers())
            r.classes.Set(key, "", Sz(id));
        r.shellExtensions.Set(r.shellExtensions.base + "\\Approved", id, Sz("Molvane shell extension"));
        // The record: an entry for every value written or deleted, with what
        // was there before, the keys made, and the links and folders made.
        r.record.Set(r.recordKey, "Folder", Sz(folder + "\\"));
        // These calls compare the trees before and after, so they have to follow the last change
        // to the three trees. A value set later would be missing from the expected record.
        wt::AddRecordOf(r.record.snap, r.recordKey, HKEY_CLASSES_ROOT, before.classes.snap, r.classes.snap, 1);
        wt::AddRecordOf(r.record.snap, r.recordKey, HKEY_LOCAL_MACHINE, before.appPaths.snap, r.appPaths.snap, 1);
        wt::AddRecordOf(r.record.snap, r.recordKey, HKEY_LOCAL_MACHINE, before.shellExtensions.snap,
                        r.shellExtensions.snap, 1);
        // Here the full path is the name of a value, and its number tells the kind: 1 for a
        // shortcut, 2 for a program group folder.
        const std::string made = r.recordKey + "\\Files";
        for (const Shortcut& link : ExpectedShortcuts())
            r.record.Set(made, link.link, Dword(1));
        for (const std::string& group : Groups())
            r.record.Set(made, group, Dword(2));
    }

    // What the run with every flag clear changes after the setup run.
    void ExpectRemoval(Registry& r)
    {
        // Works on the model that ExpectSetup has already changed. The sub-key InProcServer32 goes
        // before its parent, since DeleteKey leaves a key with sub-keys alone.
        const std::string id = ClassId;
        r.classes.DeleteKey("CLSID\\" + id + "\\InProcServer32");
        r.classes.DeleteKey("CLSID\\" + id);
        // Only the last key of each path goes. The keys above it that Set created, such as
        // "Molvane\shellex\ContextMenuHandlers", stay in the expected state.
        for (const std::string& key : ClassNamedHandlers())
            r.classes.DeleteKey(key);
        r.classes.DeleteKey("Molvane\\shellex\\DropHandler");
        r.classes.DeleteKey("Molvane.ZIP\\shellex\\DropHandler");
        // The setup made the handler keys under the shared types too.
        for (const std::string& key : SharedHandlers())
            r.classes.DeleteKey(key);
        r.shellExtensions.DeleteValue(r.shellExtensions.base + "\\Approved", id);
        for (int type = 0; type < ArchiveTypeCount; ++type) {
            for (const std::string& e : wt::ArchiveTypeExtensions()[type]) {
                const PriorOwner* p = PriorOf(e);
                std::string shellNew = e + "\\ShellNew";
                std::string previousType = p && p->type ? p->type : "";
                if (p) {
                    // Back as it was: no default value where there was none,
                    // the ShellNew key whole or not at all.
                    if (p->type)
                        r.classes.Set(e, "", Sz(previousType));
                    else
                        r.classes.DeleteValue(e, "");
                    if (p->content)
                        r.classes.Set(e, "Content Type", Sz(p->content));
                    else
                        r.classes.DeleteValue(e, "Content Type");
                    // The three names are cleared first and the owner's own values put back after.
                    // For .zip the setup's "FileName" or "Data" goes and "NullFile" returns; for
                    // .tar the same two values are removed and set again.
                    for (const char* name : {"FileName", "NullFile", "Data"})
                        r.classes.DeleteValue(shellNew, name);
                    if (p->shellNewFile)
                        r.classes.Set(shellNew, "FileName", Sz(p->shellNewFile));
                    if (p->nullFile)
                        r.classes.Set(shellNew, "NullFile", Sz(""));
                    if (!p->shellNewFile && !p->nullFile)
                        r.classes.DeleteKey(shellNew);
                } else {
                    // ShellNew goes first, otherwise DeleteKey would keep the extension because of
                    // it. Where the extension has no such key, the call does nothing.
                    r.classes.DeleteKey(shellNew);
                    r.classes.DeleteKey(e);
                }
                // The volumes taken go back to their own records: the one
                // another program held comes back, the others go.
                if (type == FlagXqv)
                    for (int i = 0; i < (ExpectNt() ? 30 : 100); ++i) {
                        if (Volume(i) == PriorVolume) {
                            r.classes.Set(Volume(i), "", Sz("OldVolume"));
                            r.classes.Set(Volume(i), "Content Type", Sz("application/x-old"));
                        } else {
                            r.classes.DeleteKey(Volume(i));
                        }
                    }
            }
        }
        // What was given back leaves the record; the document types and the
        // application path, taken again, stay in it.
        std::vector<std::string> givenBack = {"CLSID\\" + id, "Molvane\\shellex\\DropHandler",
                                              "Molvane.ZIP\\shellex\\DropHandler"};
        for (const std::vector<std::string>& keys : {ClassNamedHandlers(), SharedHandlers()})
            givenBack.insert(givenBack.end(), keys.begin(), keys.end());
        for (const std::vector<std::string>& extensions : wt::ArchiveTypeExtensions())
            givenBack.insert(givenBack.end(), extensions.begin(), extensions.end());
        // All 100 are listed on either family: removing a mirror that was never made changes
        // nothing, so the count of volumes taken does not matter here.
        for (int i = 0; i < 100; ++i)
            givenBack.push_back(Volume(i));
        // The whole mirror goes, with what lies below it. That is why the list names the CLSID key
        // but not its InProcServer32, and the extensions but not their ShellNew.
        for (const std::string& key : givenBack)
            r.record.DeleteTree(r.Mirror(HKEY_CLASSES_ROOT, key));
        r.record.DeleteTree(r.Mirror(HKEY_LOCAL_MACHINE, r.shellExtensions.base + "\\Approved"));
        // The values naming links and folders go, but the key itself is expected to stay, now
        // empty.
        r.record.snap[Lower(r.recordKey + "\\Files")].clear();
    }
    static std::vector<std::string> ClassNamedHandlers()
    {
        const std::string id = ClassId;
        return {"Molvane\\shellex\\ContextMenuHandlers\\" + id, "Molvane\\shellex\\PropertySheetHandlers\\" + id,
                "Molvane.ZIP\\shellex\\ContextMenuHandlers\\" + id,
                "Molvane.ZIP\\shellex\\PropertySheetHandlers\\" + id,
                "exefile\\shellex\\PropertySheetHandlers\\" + id};
    }
    static std::vector<std::string> SharedHandlers()
    {
        // These keys sit under types that belong to the system, not to the product, and so are
        // named "Molvane" to stand beside the handlers of other programs.
        return {"*\\shellex\\ContextMenuHandlers\\Molvane",      "Folder\\shellex\\ContextMenuHandlers\\Molvane",
                "Folder\\shellex\\DragDropHandlers\\Molvane",    "Drive\\shellex\\DragDropHandlers\\Molvane",
                "Directory\\shellex\\ContextMenuHandlers\\Molvane", "Directory\\shellex\\DragDropHandlers\\Molvane"};
    }

    struct Shortcut {
        std::string link, target;
    };
    static std::string Place(int csidl)
    {
        // FALSE asks for the path without creating the folder. The buffer starts empty, so a
        // folder the system does not have gives an empty string.
        char path[MAX_PATH] = "";
        SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
        return path;
    }
    // The program groups, the user's and on the NT family all users' too.
    std::vector<std::string> Groups()
    {
        // The user's own group must stay first, as UserGroup takes the front element.
        std::vector<std::string> groups = {wt::Join(Place(CSIDL_PROGRAMS), ProgramGroupFolder)};
        if (ExpectNt())
            groups.push_back(wt::Join(Place(CSIDL_COMMON_PROGRAMS), ProgramGroupFolder));
        return groups;
    }
    std::vector<Shortcut> ExpectedShortcuts()
    {
        // Two shortcuts outside the groups and three in each group: 8 on the NT family with its
        // two groups, 5 elsewhere.
        std::vector<Shortcut> out = {
            {wt::Join(Place(CSIDL_DESKTOPDIRECTORY), "Molvane.lnk"), program},
            {wt::Join(Place(CSIDL_STARTMENU), "Molvane.lnk"), program},
        };
        for (const std::string& group : Groups()) {
            out.push_back({wt::Join(group, "Molvane.lnk"), program});
            out.push_back({wt::Join(group, wt::Gbk(u8"Molvane 帮助.lnk")), wt::Join(folder, "Molvane.hlp")});
            out.push_back({wt::Join(group, wt::Gbk(u8"控制台 XQV 手册.lnk")), wt::Join(folder, "Xqv.txt")});
        }
        return out;
    }
    std::string UserGroup() { return Groups().front(); }

    std::string folder, child, program;
};

TEST_F(ApplyIntegrationFromInstallFolder, EveryFlagSetThenEveryFlagClear)
{
    ASSERT_TRUE(wt::SameArchiveTypes());
    const std::string recordKey = wt::OwnershipRecordKey(folder);
    // One model is carried through both runs: read before the first, changed by ExpectSetup, then
    // by ExpectRemoval. The second run therefore has to follow the first on the same registry.
    Registry expected = Registry::Read(recordKey);
    // Guards against a snapshot that could not be read: two empty trees would compare as equal and
    // hide it.
    ASSERT_FALSE(expected.classes.snap.empty());

    EXPECT_EQ(UserGroup(), RunChild("all"));
    ExpectSetup(expected);
    Registry actual = Registry::Read(recordKey);
    EXPECT_EQ("", expected.Differences(actual)) << "after the setup run";
    wt::RegValue stamp;
    EXPECT_TRUE(wt::ReadValue(HKEY_LOCAL_MACHINE, "Software\\Molvane\\Installations", "Stamp", &stamp) &&
                stamp == Dword(1));
    // The listing of what the shell reads back from every shortcut made.
    printf("Shortcuts made by one ApplyIntegration with every flag set, read back through IShellLinkA:\n");
    for (const Shortcut& s : ExpectedShortcuts()) {
        wt::ShellLinkInfo info = wt::ReadShellLink(s.link);
        EXPECT_TRUE(info.loaded) << s.link;
        EXPECT_EQ(s.target, info.path) << s.link;
        EXPECT_EQ("Molvane", info.description) << s.link;
        EXPECT_EQ("", info.arguments) << s.link;
        EXPECT_EQ("", info.workingDirectory) << s.link;
        printf("  %s -> %s (\"%s\")\n", s.link.c_str(), info.path.c_str(), info.description.c_str());
    }
    // The user's group must hold exactly the three shortcuts. The common one must do so on the NT
    // family and must not exist elsewhere.
    for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
        char path[MAX_PATH] = "";
        SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
        std::string group = wt::Join(path, ProgramGroupFolder);
        if (csidl == CSIDL_PROGRAMS || ExpectNt())
            EXPECT_EQ(3u, wt::FolderEntries(group).size()) << group;
        else
            EXPECT_FALSE(wt::FileExists(group)) << group;
    }
    const bool files = TemplateFiles();
    EXPECT_EQ(files ? NativeTemplate() : std::string(), wt::ReadWholeFile(wt::Join(folder, "xqvnew.dat")));
    EXPECT_EQ(files ? ZipTemplate() : std::string(), wt::ReadWholeFile(wt::Join(folder, "zipnew.dat")));
    // A missing file and an empty one both read as an empty string above, so where the templates
    // go into the registry this check is what shows that no file was made.
    EXPECT_EQ(files, wt::FileExists(wt::Join(folder, "zipnew.dat")));

    EXPECT_EQ("untouched", RunChild("none"));
    ExpectRemoval(expected);
    actual = Registry::Read(recordKey);
    EXPECT_EQ("", expected.Differences(actual)) << "after the removal run";
    // The removal must take the links away, and the loop after this one checks that the group
    // folders have gone too and are not left behind empty.
    for (const Shortcut& s : ExpectedShortcuts())
        EXPECT_FALSE(wt::FileExists(s.link)) << s.link;
    for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
        char path[MAX_PATH] = "";
        SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
        EXPECT_FALSE(wt::FileExists(wt::Join(path, ProgramGroupFolder))) << path;
    }
    // The templates stay beside the executable.
    EXPECT_EQ(files, wt::FileExists(wt::Join(folder, "xqvnew.dat")));
}

}  // namespace
