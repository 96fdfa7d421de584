// wine-versions: win98 nt40 winme win2k win10
// File associations against Wine's real registry and shell: backups of the
// previous owners, giving back, native volumes and the "New" menu templates
// under each Windows version.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "integration/associations.h"
#include "integration/ownership.h"
#include "registry/registry.h"
#include "wine/wt/archive_tables.h"
#include "wine/wt/ownership_record.h"
#include "wine/wt/scratch_copy.h"
#include "wine/wt/wine_test.h"

namespace {

const HKEY Classes = HKEY_CLASSES_ROOT;
// These numbers index both TypeExtensions and IntegrationOptions::flag, so a change to the order
// of the type lists has to be followed here.
const int FlagCab = 2;
const int FlagGzip = 7;

// The extensions of each archive type, in flag order.
const std::vector<std::vector<std::string>>& TypeExtensions = wt::ArchiveTypeExtensions();
const std::string& NativeBytes = wt::NativeTemplateBytes();
const std::string& ZipBytes = wt::ZipTemplateBytes();

// What a test expects of the Windows version it runs under, so that one test body serves every
// version in the table.
struct Platform {
    const char* version;
    bool dataBranch;  // "New" template as registry bytes rather than a file
    // How many volume keys, counted from .x00 upward, point at the product after the native type
    // is associated.
    int takenVolumes;
};
// The two properties vary independently: nt40 takes the registry template but 30 volumes, winme
// the file template but 100. A test therefore must not derive one from the other.
const Platform Platforms[] = {
    {"win98", true, 100}, {"nt40", true, 30}, {"winme", false, 100}, {"win2k", false, 30}, {"win10", false, 30}};

const Platform& Current()
{
    // Static because the function returns a reference to it.
    static const Platform unknown{"unknown", false, 30};
    std::string v = wt::RunningWindows().name;
    for (const Platform& p : Platforms)
        if (v == p.version)
            return p;
    // An unlisted version fails the test but still gets usable expectations, so the rest of the
    // body runs and reports too.
    ADD_FAILURE() << "no expectations for Windows version '" << v << "'";
    return unknown;
}

// The order is that of the types, then of each type's list; the splitting test compares against it
// element by element.
std::vector<std::string> AllExtensions()
{
    std::vector<std::string> all;
    for (auto& list : TypeExtensions)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

// The index found is also the type's flag number. An extension in no list gives -1, which Record
// would use as an array index, so fixtures passed through here must come from TypeExtensions.
int TypeOf(const std::string& ext)
{
    for (size_t t = 0; t < TypeExtensions.size(); ++t)
        for (auto& e : TypeExtensions[t])
            if (e == ext)
                return (int)t;
    return -1;
}

void ClearAll()
{
    for (auto& ext : AllExtensions())
        wt::DeleteTree(Classes, ext);
    for (int i = 0; i < 100; ++i)
        wt::DeleteTree(Classes, wt::VolumeExtension(i));
    wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
    // The records of the copies this suite runs too; the program forgets
    // the one it holds open.
    wt::DeleteOwnershipRecords();
    OpenOwnership(false);
}

IntegrationOptions Record(std::initializer_list<int> flags)
{
    // The braces zero every flag, so whatever the caller doesn't list counts as unticked, shell
    // integration included.
    IntegrationOptions o{};
    for (int f : flags)
        o.flag[f] = 1;
    return o;
}

// Giving back goes through the same entry point as taking over: a record with no flag set releases
// what the product holds.
void GiveEverythingBack()
{
    IntegrationOptions zero{};
    ApplyFileAssociations(zero);
}

// nullopt when the value (or its key) is missing.
std::optional<std::string> Value(HKEY root, const std::string& path, const std::string& name)
{
    wt::RegValue v;
    if (!wt::ReadValue(root, path, name, &v))
        return std::nullopt;
    // Trailing NULs are dropped, so a stored empty text comes back as "" and stays distinct from
    // nullopt for a missing value. The registry type is not looked at; tests that care read the
    // RegValue themselves.
    std::string s = v.data;
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

// Turns a table column into the form Value returns: a null pointer means the value must be absent,
// "" that it must be there and empty.
std::optional<std::string> Text(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// The record of the earlier layout, below the user's settings.
std::string Backup(const std::string& ext) { return "Software\\Molvane\\Setup\\" + ext; }

std::string ModuleFolder() { return wt::TestBinaryFolder(); }

// The ownership record's mirror of a key of this installation, the folder
// of the running test binary.
std::string Mirror(const std::string& key)
{
    return wt::RecordMirror(wt::OwnershipRecordKey(ModuleFolder()), Classes, key);
}

// What the record says the previous owner held in the value, as Value()
// reads it.
std::optional<std::string> RecordedText(const std::string& key, const std::string& name)
{
    std::optional<wt::RegValue> v = wt::RecordedPrevious(Mirror(key), name);
    if (!v)
        return std::nullopt;
    std::string s = v->data;
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

bool RecordedAsMade(const std::string& key)
{
    wt::RegValue v;
    return wt::ReadValue(HKEY_LOCAL_MACHINE, Mirror(key), "Created", &v) && v == wt::RecordDword(1);
}

class Associations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wt::SameArchiveTypes());
        ClearAll();
    }
    void TearDown() override { ClearAll(); }
};

TEST_F(Associations, OwnershipIsTheProductsTwoTypeNamesInAnyCase)
{
    const struct {
        const char* defaultValue;  // null: key without a default value
        bool owned;
    } cases[] = {{"Molvane", true},      {"MOLVANE", true},       {"molvane.zip", true}, {"Molvane.ZIP", true},
                 {"Molvane.REV", false}, {"Molvane ", false},     {"", false},           {nullptr, false},
                 {"Other.Zip", false},   {"Molvane.ZIPX", false}, {"xMolvane", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.defaultValue ? c.defaultValue : "(no default value)");
        // Without this the default value of the case before would remain, and the null case would
        // be tested with "" still set.
        wt::DeleteTree(Classes, ".zip");
        if (c.defaultValue)
            wt::SetString(Classes, ".zip", "", c.defaultValue);
        else
            wt::SetString(Classes, ".zip", "Content Type", "application/zip");
        EXPECT_EQ(c.owned, IsOwnedByProduct(".zip"));
    }
    // A missing key is a different case from the null row above, where the key exists through its
    // "Content Type".
    wt::DeleteTree(Classes, ".zip");
    EXPECT_FALSE(IsOwnedByProduct(".zip"));
    // A name that does not fit the 80-byte buffer is nobody's.
    wt::SetString(Classes, ".zip", "", "Molvane" + std::string(80, ' '));
    EXPECT_FALSE(IsOwnedByProduct(".zip"));
}

TEST_F(Associations, ExtensionListsAreSplitIntoTheirExtensions)
{
    for (size_t type = 0; type < TypeExtensions.size(); ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        // Each type is applied to an empty registry, so an extension that shows up as owned can
        // only come from this one flag.
        ClearAll();
        ApplyFileAssociations(Record({(int)type}));
        std::vector<std::string> owned;
        for (auto& ext : AllExtensions())
            if (IsOwnedByProduct(ext.c_str()))
                owned.push_back(ext);
        // Comparing whole lists catches both an extension that was missed and one taken from
        // another type.
        EXPECT_EQ(TypeExtensions[type], owned);
        // IsOwnedByProduct accepts either type name, so which of the two was written has to be
        // checked separately; only type 1 gets the ZIP one.
        for (auto& ext : TypeExtensions[type])
            EXPECT_EQ(type == 1 ? "Molvane.ZIP" : "Molvane", wt::ReadString(Classes, ext, ""));
    }
}

// A previous owner as the fixtures set it up; null: the value is absent.
struct Owner {
    // When false the other fields are ignored, and {false} leaves them null.
    bool exists;
    const char* type;
    const char* content;
    const char* fileName;  // in ShellNew
    const char* nullFile;  // in ShellNew
};

// Adds to what is already under the key and removes nothing, so callers start from a cleared
// registry.
void Put(const std::string& ext, const Owner& o)
{
    if (!o.exists)
        return;
    // Created explicitly so that {true} yields a key that exists without a single value, which a
    // backup must tell apart from no key at all.
    HKEY key;
    RegCreateKeyExA(Classes, ext.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    RegCloseKey(key);
    if (o.type)
        wt::SetString(Classes, ext, "", o.type);
    if (o.content)
        wt::SetString(Classes, ext, "Content Type", o.content);
    if (o.fileName)
        wt::SetString(Classes, ext + "\\ShellNew", "FileName", o.fileName);
    if (o.nullFile)
        wt::SetString(Classes, ext + "\\ShellNew", "NullFile", o.nullFile);
}

// Checks the key and the four values of Owner only. An empty ShellNew key passes as well as a
// missing one, since Value returns nullopt for both; tests that need more compare snapshots.
void ExpectOwner(const std::string& ext, const Owner& o)
{
    EXPECT_EQ(o.exists, wt::KeyExists(Classes, ext));
    if (!o.exists) {
        EXPECT_FALSE(wt::KeyExists(Classes, ext + "\\ShellNew"));
        return;
    }
    EXPECT_EQ(Text(o.type), Value(Classes, ext, ""));
    EXPECT_EQ(Text(o.content), Value(Classes, ext, "Content Type"));
    EXPECT_EQ(Text(o.fileName), Value(Classes, ext + "\\ShellNew", "FileName"));
    EXPECT_EQ(Text(o.nullFile), Value(Classes, ext + "\\ShellNew", "NullFile"));
}

// What the record holds of a key's previous owner, read as Owner: exists is
// false where the key is marked as made by the setup, each text is the
// recorded previous value.
Owner RecordedOwner(const std::string& ext, std::string (&texts)[4])
{
    const std::string shellNew = ext + "\\ShellNew";
    const std::optional<std::string> recorded[4] = {RecordedText(ext, ""), RecordedText(ext, "Content Type"),
                                                    RecordedText(shellNew, "FileName"),
                                                    RecordedText(shellNew, "NullFile")};
    const char* shown[4];
    for (int i = 0; i < 4; ++i) {
        texts[i] = recorded[i].value_or("");
        shown[i] = recorded[i] ? texts[i].c_str() : nullptr;
    }
    return {!RecordedAsMade(ext), shown[0], shown[1], shown[2], shown[3]};
}

void ExpectSameOwner(const Owner& expected, const Owner& actual)
{
    EXPECT_EQ(expected.exists, actual.exists);
    EXPECT_EQ(Text(expected.type), Text(actual.type));
    EXPECT_EQ(Text(expected.content), Text(actual.content));
    EXPECT_EQ(Text(expected.fileName), Text(actual.fileName));
    EXPECT_EQ(Text(expected.nullFile), Text(actual.nullFile));
}

TEST_F(Associations, PreviousOwnersAreRecordedAndGivenBack)
{
    // The "New" templates are on, so the copy makes its template files.
    if (wt::RanInScratchCopy())
        return;
    // The ShellNew values are recorded only where the product writes its
    // template, for the native type and ZIP. A type name of the product
    // found before the setup is recorded like any other value: a name says
    // nothing of whose it is.
    const struct {
        const char* name;
        const char* ext;
        Owner before;
        Owner recorded;
    } cases[] = {
        {"no previous owner", ".cab", {false}, {false}},
        {"no previous owner of the native type", ".xqv", {false}, {false}},
        {"a key without values", ".arj", {true}, {true}},
        {"type and content type", ".lha", {true, "Other.Lha", "application/x-lha"},
         {true, "Other.Lha", "application/x-lha"}},
        {"NullFile only", ".tar", {true, "Other.Tar", nullptr, nullptr, ""}, {true, "Other.Tar"}},
        {"NullFile only, replaced ShellNew of the native type", ".xqv", {true, "Other.Xqv", nullptr, nullptr, ""},
         {true, "Other.Xqv", nullptr, nullptr, ""}},
        {"FileName and NullFile, replaced ShellNew of ZIP", ".zip",
         {true, "Other.Zip", "application/zip", "C:\\Templates\\empty.zip", ""},
         {true, "Other.Zip", "application/zip", "C:\\Templates\\empty.zip", ""}},
        {"FileName and NullFile, ShellNew left in place", ".jar",
         {true, "Other.Jar", nullptr, "C:\\Templates\\empty.jar", ""}, {true, "Other.Jar"}},
        {"the product's ZIP type in lower case", ".tgz", {true, "molvane.zip", "application/x-gzip"},
         {true, "molvane.zip", "application/x-gzip"}},
        {"the product's native type in capitals", ".bz", {true, "MOLVANE", nullptr, "C:\\x.bz"}, {true, "MOLVANE"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearAll();
        Put(c.ext, c.before);
        int type = TypeOf(c.ext);
        ApplyFileAssociations(Record({type, FlagShellExt}));
        std::string product = type == FlagZip ? "Molvane.ZIP" : "Molvane";
        EXPECT_EQ(product, wt::ReadString(Classes, c.ext, ""));
        EXPECT_EQ(std::nullopt, Value(Classes, c.ext, "Content Type"));
        wt::RecordEntry entry = wt::ReadEntry(Mirror(c.ext), "");
        EXPECT_NE(0u, entry.stamp);
        EXPECT_TRUE(entry.written && *entry.written == (wt::RegValue{REG_SZ, product + '\0'}));
        std::string texts[4];
        ExpectSameOwner(c.recorded, RecordedOwner(c.ext, texts));
        GiveEverythingBack();
        ExpectOwner(c.ext, c.before);
        EXPECT_FALSE(wt::KeyExists(HKEY_LOCAL_MACHINE, Mirror(c.ext)));
    }
}

// A text naming this installation's files is its own, left by a record
// that is gone: it is nobody's to give back.
TEST_F(Associations, ATextNamingThisInstallationIsNoPreviousOwner)
{
    if (wt::RanInScratchCopy())
        return;
    const std::string own = wt::Join(ModuleFolder(), "zipnew.dat");
    Put(".zip", {true, "Other.Zip", nullptr, own.c_str()});
    ApplyFileAssociations(Record({FlagZip, FlagShellExt}));
    EXPECT_EQ(std::nullopt, RecordedText(".zip\\ShellNew", "FileName"));
    EXPECT_EQ(Text("Other.Zip"), RecordedText(".zip", ""));
    GiveEverythingBack();
    ExpectOwner(".zip", {true, "Other.Zip"});
}

TEST_F(Associations, AssociatingTwiceKeepsTheFirstRecordOfWhatItHolds)
{
    Put(".cab", {true, "Other.Cab", "application/x-cab", "C:\\Templates\\empty.cab"});
    ApplyFileAssociations(Record({FlagCab}));
    wt::RecordEntry first = wt::ReadEntry(Mirror(".cab"), "");
    ASSERT_NE(0u, first.stamp);
    // Values another program writes while the product holds the key are
    // that program's: they stay.
    wt::SetString(Classes, ".cab", "Content Type", "application/changed");
    wt::SetString(Classes, ".cab\\ShellNew", "FileName", "C:\\changed.cab");
    // The second setup is a run of its own.
    OpenOwnership(false);
    ApplyFileAssociations(Record({FlagCab}));
    wt::RecordEntry second = wt::ReadEntry(Mirror(".cab"), "");
    EXPECT_EQ(first.stamp, second.stamp);
    EXPECT_TRUE(first.written == second.written);
    EXPECT_TRUE(first.previous == second.previous);
    GiveEverythingBack();
    ExpectOwner(".cab", {true, "Other.Cab", "application/changed", "C:\\changed.cab"});
}

// The values of an earlier layout's record; "Set", the choice beside them,
// is no part of it.
const char* const EarlierRecordValues[] = {"Exist", "Type", "Content", "ShellNew", "Layout"};

// The earlier record is gone, but for the choice stored beside it.
void ExpectEarlierRecordGone(const std::string& ext)
{
    for (const char* name : EarlierRecordValues)
        EXPECT_EQ(std::nullopt, Value(HKEY_CURRENT_USER, Backup(ext), name)) << ext << " " << name;
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, Backup(ext) + "\\Previous")) << ext;
    wt::RegValue set;
    EXPECT_TRUE(wt::ReadValue(HKEY_CURRENT_USER, Backup(ext), "Set", &set) && set == wt::RecordDword(1)) << ext;
}

// A record of a layout before whole records, which held the texts alone,
// says too little of what was there: its key, and the volumes that follow
// it, stay as they are, and the record goes.
TEST_F(Associations, AnEarlierRecordOfTextsAloneLeavesItsKeyAsItIs)
{
    for (const char* named : {"Molvane", "Other.Zip"})
        for (const char* ext : {".zip", ".xqv"}) {
            SCOPED_TRACE(std::string(ext) + " recorded as " + named);
            ClearAll();
            wt::SetString(Classes, ext, "", "Molvane.ZIP");
            wt::SetString(Classes, ".x03", "", "Molvane");
            wt::SetDword(HKEY_CURRENT_USER, Backup(ext), "Exist", 1);
            wt::SetString(HKEY_CURRENT_USER, Backup(ext), "Type", named);
            wt::SetString(HKEY_CURRENT_USER, Backup(ext), "Content", "application/x-kept");
            wt::SetDword(HKEY_CURRENT_USER, Backup(ext), "Set", 1);
            GiveBackEarlierAssociations();
            EXPECT_EQ("Molvane.ZIP", wt::ReadString(Classes, ext, ""));
            EXPECT_EQ("<missing>", wt::ReadString(Classes, ext, "Content Type"));
            EXPECT_EQ("Molvane", wt::ReadString(Classes, ".x03", ""));
            ExpectEarlierRecordGone(ext);
        }
}

TEST_F(Associations, VolumeKeysFollowTheFamily)
{
    const Platform& platform = Current();
    Put(".xqv", {true, "Other.Xqv", "application/x-xqv"});
    ApplyFileAssociations(Record({FlagXqv}));
    int taken = 0;
    for (int i = 0; i < 100; ++i) {
        if (wt::ReadString(Classes, wt::VolumeExtension(i), "") == "Molvane") {
            EXPECT_EQ(taken, i) << "taken volumes are .x00 onward";
            ++taken;
        }
    }
    EXPECT_EQ(platform.takenVolumes, taken);
    GiveEverythingBack();
    // Volume keys that did not exist go again.
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(wt::KeyExists(Classes, wt::VolumeExtension(i))) << wt::VolumeExtension(i);

    // A volume that named the product before is recorded as it was, and
    // comes back so.
    ClearAll();
    Put(".xqv", {true, "Other.Xqv", "application/x-xqv"});
    wt::SetString(Classes, ".x03", "", "molvane");
    ApplyFileAssociations(Record({FlagXqv}));
    GiveEverythingBack();
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(wt::VolumeExtension(i));
        EXPECT_EQ(i == 3 ? "molvane" : "<missing>", wt::ReadString(Classes, wt::VolumeExtension(i), ""));
        EXPECT_EQ(i == 3, wt::KeyExists(Classes, wt::VolumeExtension(i)));
    }

    // Volumes beyond those this family takes are not the record's, whatever
    // they name.
    ClearAll();
    ApplyFileAssociations(Record({FlagXqv}));
    for (int i = taken; i < 100; ++i)
        wt::SetString(Classes, wt::VolumeExtension(i), "", "molvane");
    GiveEverythingBack();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(i >= taken, wt::KeyExists(Classes, wt::VolumeExtension(i))) << wt::VolumeExtension(i);
}

// An installation set up by the earlier layout recorded volumes that named
// the product before without a record of their own: they follow the native
// extension's record, all 100 walked.
// The earlier layout's volumes: one with a whole record of its own comes
// back to it while it names the product; one without stays as it is,
// whatever the native extension's record says.
TEST_F(Associations, EarlierVolumesComeBackByTheirOwnWholeRecords)
{
    ClearAll();
    wt::SetString(Classes, ".xqv", "", "Molvane");
    wt::SetDword(HKEY_CURRENT_USER, Backup(".xqv"), "Exist", 1);
    wt::SetString(HKEY_CURRENT_USER, Backup(".xqv"), "Type", "Other.Xqv");
    wt::SetDword(HKEY_CURRENT_USER, Backup(".xqv"), "Set", 1);
    const struct {
        int volume;
        bool whole;      // it has a whole record of its own
        bool existed;    // and the key existed before
        const char* now;  // what it names before the give-back
    } cases[] = {
        {3, true, true, "MOLVANE"}, {40, true, false, "molvane"}, {57, false, false, "Molvane"},
        {99, true, true, "Other.Now"},
    };
    for (auto& c : cases) {
        const std::string volume = wt::VolumeExtension(c.volume);
        wt::SetString(Classes, volume, "", c.now);
        if (!c.whole)
            continue;
        wt::SetDword(HKEY_CURRENT_USER, Backup(volume), "Exist", c.existed);
        wt::SetDword(HKEY_CURRENT_USER, Backup(volume), "Layout", 2);
        if (c.existed)
            wt::SetString(HKEY_CURRENT_USER, Backup(volume) + "\\Previous", "", "Old.Volume");
    }
    GiveBackEarlierAssociations();
    for (auto& c : cases) {
        const std::string volume = wt::VolumeExtension(c.volume);
        SCOPED_TRACE(volume);
        bool named = std::string(c.now) != "Other.Now";
        if (!c.whole || !named)
            EXPECT_EQ(c.now, wt::ReadString(Classes, volume, ""));
        else if (c.existed)
            EXPECT_EQ("Old.Volume", wt::ReadString(Classes, volume, ""));
        else
            EXPECT_FALSE(wt::KeyExists(Classes, volume));
        if (c.whole)
            for (const char* name : EarlierRecordValues)
                EXPECT_EQ(std::nullopt, Value(HKEY_CURRENT_USER, Backup(volume), name)) << name;
    }
    // The native extension's record of texts alone leaves it as it is.
    EXPECT_EQ("Molvane", wt::ReadString(Classes, ".xqv", ""));
    ExpectEarlierRecordGone(".xqv");
}

TEST_F(Associations, AVolumeAnotherProgramHoldsIsLeftAlone)
{
    const Platform& platform = Current();
    Put(".xqv", {true, "Other.Xqv"});
    // Number 50 separates the families: it is taken where 100 volumes are and out of reach where
    // 30 are.
    wt::SetString(Classes, ".x50", "", "Third.Volume");
    wt::SetString(Classes, ".x50", "Content Type", "application/x-third");
    ApplyFileAssociations(Record({FlagXqv}));
    EXPECT_EQ(platform.takenVolumes == 100 ? "Molvane" : "Third.Volume", wt::ReadString(Classes, ".x50", ""));
    // Taken over by the product, then by a third program before giving back.
    wt::SetString(Classes, ".x12", "", "Third.Volume");
    // Number 12 is taken on every listed version, so this overwrites a key the product held.
    // Giving back must go by the current default value, not by what was once taken.
    wt::SetString(Classes, ".x12", "Content Type", "application/x-third");
    GiveEverythingBack();
    EXPECT_EQ("Third.Volume", wt::ReadString(Classes, ".x12", ""));
    EXPECT_EQ("application/x-third", wt::ReadString(Classes, ".x12", "Content Type"));
    // Taken over only where the family takes 100, and then given back whole.
    EXPECT_EQ("Third.Volume", wt::ReadString(Classes, ".x50", ""));
    EXPECT_EQ("application/x-third", wt::ReadString(Classes, ".x50", "Content Type"));
    // The counterpart to .x12: also taken, still held and without a previous owner, so it has to
    // go.
    EXPECT_FALSE(wt::KeyExists(Classes, ".x11"));
}

TEST_F(Associations, TemplatesFollowTheWindowsVersion)
{
    // ClearAll does not delete files, so templates made beside the regular test binary would
    // outlast the test and be taken for existing ones later.
    if (wt::RanInScratchCopy())
        return;
    const Platform& platform = Current();
    ApplyFileAssociations(Record({FlagXqv, FlagZip, FlagShellExt}));
    const struct {
        const char* ext;
        const char* file;
        const std::string& bytes;
    } templates[] = {{".xqv", "xqvnew.dat", NativeBytes}, {".zip", "zipnew.dat", ZipBytes}};
    for (auto& t : templates) {
        SCOPED_TRACE(t.ext);
        std::string shellNew = std::string(t.ext) + "\\ShellNew";
        std::string file = wt::Join(ModuleFolder(), t.file);
        wt::RegValue data;
        if (platform.dataBranch) {
            ASSERT_TRUE(wt::ReadValue(Classes, shellNew, "Data", &data));
            EXPECT_EQ((DWORD)REG_BINARY, data.type);
            EXPECT_EQ(t.bytes, data.data);
            EXPECT_EQ(std::nullopt, Value(Classes, shellNew, "FileName"));
            // Where the registry carries the bytes, no file may be written as well.
            EXPECT_FALSE(wt::FileExists(file));
        } else {
            EXPECT_FALSE(wt::ReadValue(Classes, shellNew, "Data", &data));
            EXPECT_EQ(file, wt::ReadString(Classes, shellNew, "FileName"));
            EXPECT_EQ(t.bytes, wt::ReadWholeFile(file));
            EXPECT_FALSE(wt::FileExists(file + ".tmp"));
        }
    }
    GiveEverythingBack();
    for (auto& t : templates) {
        // Neither extension existed before, so the whole key goes, with the ShellNew key the
        // product put under it.
        EXPECT_FALSE(wt::KeyExists(Classes, t.ext));
        // Template files stay for the next setup.
        EXPECT_EQ(!platform.dataBranch, wt::FileExists(wt::Join(ModuleFolder(), t.file)));
    }
}

TEST_F(Associations, WithoutShellIntegrationTheShellNewKeysAreNotTouched)
{
    Put(".zip", {true, "Other.Zip", nullptr, "C:\\Templates\\empty.zip", ""});
    // A value outside the four that Owner knows; only the snapshot comparison notices if it is
    // lost.
    wt::SetString(Classes, ".zip\\ShellNew", "Command", "other.exe /new");
    wt::RegSnapshot before = wt::Snapshot(Classes, ".zip\\ShellNew");
    ApplyFileAssociations(Record({FlagXqv, FlagZip}));
    EXPECT_EQ("", wt::Diff(before, wt::Snapshot(Classes, ".zip\\ShellNew")));
    // The native key itself is created here, so this shows that associating alone adds no ShellNew
    // key to it.
    EXPECT_FALSE(wt::KeyExists(Classes, ".xqv\\ShellNew"));
    EXPECT_FALSE(wt::FileExists(wt::Join(ModuleFolder(), "zipnew.dat")));
}

TEST_F(Associations, AnExistingTemplateFileIsKeptWhateverItHolds)
{
    if (wt::RanInScratchCopy())
        return;
    if (Current().dataBranch)
        GTEST_SKIP() << "this Windows takes the template from the registry";
    std::string file = wt::Join(ModuleFolder(), "zipnew.dat");
    // Contents that differ from the template on purpose: if the file were written again, the
    // comparison below would see it.
    ASSERT_TRUE(wt::WriteWholeFile(file, "not a zip"));
    ApplyFileAssociations(Record({FlagZip, FlagShellExt}));
    EXPECT_EQ("not a zip", wt::ReadWholeFile(file));
    EXPECT_EQ(file, wt::ReadString(Classes, ".zip\\ShellNew", "FileName"));
    EXPECT_FALSE(wt::FileExists(file + ".tmp"));
}

TEST_F(Associations, ATemplateFileIsCompleteOrAbsentWhereverTheRunDies)
{
    // The same test runs in two roles. Inside the copy it only does the work that is to be
    // interrupted; the loop below belongs to the process that starts the copies.
    if (wt::InScratchCopy()) {
        ApplyFileAssociations(Record({FlagZip, FlagShellExt}));
        return;
    }
    if (Current().dataBranch)
        GTEST_SKIP() << "this Windows takes the template from the registry";
    std::string file = wt::Join(wt::ScratchFolder(), "zipnew.dat");
    int point = 1;
    // Each round lets the copy die one fault point later, until a run gets through with exit code
    // 0.
    for (;; ++point) {
        SCOPED_TRACE("death at fault point " + std::to_string(point));
        ClearAll();
        // Only the finished file is deleted. A .tmp file is left where it is, so later rounds also
        // have to cope with what a dead run leaves.
        DeleteFileA(file.c_str());
        wt::ScratchRun run = wt::RunInScratchCopy({{"MOLVANE_FAULT_AFTER", std::to_string(point)}});
        // Absent is a valid outcome of a death, but a file under its final name must hold every
        // byte.
        if (wt::FileExists(file))
            EXPECT_EQ(ZipBytes, wt::ReadWholeFile(file));
        if (run.exitCode == 0)
            break;
        // 99 is the exit code of a death at a fault point; any other means the copy failed for
        // another reason, and its output says why.
        ASSERT_EQ(99u, run.exitCode) << run.output;
        // Bounds the loop in case no run ever gets through.
        ASSERT_LT(point, 60);
    }
    // The run that no fault stopped made it, over any leftover of a dead one.
    EXPECT_EQ(ZipBytes, wt::ReadWholeFile(file));
    EXPECT_FALSE(wt::FileExists(file + ".tmp"));
    // At least points 1 and 2 must have stopped a run. If the variable had no effect, the first
    // run would succeed and the loop would have proved nothing.
    EXPECT_GT(point, 2);
    wt::RemoveTree(wt::ScratchFolder());
}

TEST_F(Associations, TheShellOpensWithTheProductAndThenWithThePreviousOwnerAgain)
{
    const std::string product = "\"C:\\Program Files\\Molvane\\Molvane.exe\" \"%1\"";
    const std::string other = "\"C:\\Other\\other.exe\" /open \"%1\"";
    const char* types[] = {"Molvane", "Molvane.ZIP", "Other.Zip", "Other.Gz", "Other.Xqv"};
    // Each foreign type's command ends in its own name, as in other.exe /open "%1" Other.Zip, so
    // the result tells which type the shell resolved and not just which program.
    for (const char* t : types)
        wt::SetString(Classes, std::string(t) + "\\shell\\open\\command", "",
                      std::string(t).rfind("Other", 0) == 0 ? other + " " + t : product);
    Put(".zip", {true, "Other.Zip"});
    Put(".tgz", {true, "Other.Gz"});
    Put(".xqv", {true, "Other.Xqv"});
    Put(".x05", {true, "Other.Xqv"});
    const struct {
        const char* ext;
        const char* previous;
    } cases[] = {{".zip", "Other.Zip"}, {".tgz", "Other.Gz"}, {".x05", "Other.Xqv"}};
    auto command = [](const char* ext) {
        char buffer[1024];
        // Passes the buffer's capacity in; the call replaces it with the length, so it is set anew
        // for each query.
        DWORD size = sizeof buffer;
        HRESULT hr = AssocQueryStringA(0, ASSOCSTR_COMMAND, ext, "open", buffer, &size);
        // A failed query comes back as its error code in angle brackets, which matches no command
        // and shows up in the failure message.
        return SUCCEEDED(hr) ? std::string(buffer) : "<" + std::to_string(hr) + ">";
    };
    ApplyFileAssociations(Record({FlagXqv, FlagZip, FlagGzip}));
    for (auto& c : cases)
        EXPECT_EQ(product, command(c.ext)) << c.ext;
    GiveEverythingBack();
    for (auto& c : cases)
        EXPECT_EQ(other + " " + c.previous, command(c.ext)) << c.ext;
    // The fixture's cleanup covers extensions and settings only, so the type keys are removed
    // here.
    for (const char* t : types)
        wt::DeleteTree(Classes, t);
}

// Both give-backs, the record's with every type unticked and the earlier
// layout's, where nothing points at the product.
TEST_F(Associations, GivingBackChangesNothingWhereNothingPointsAtTheProduct)
{
    Put(".zip", {true, "Other.Zip", "application/zip", "C:\\Templates\\empty.zip", ""});
    Put(".xqv", {true, "Other.Xqv"});
    Put(".cab", {true});
    Put(".x10", {true, "Other.Xqv", "application/x-xqv"});
    Put(".x77", {true, ""});
    wt::SetString(Classes, ".gz", "", "Molvane.REV");
    // Stale records of an earlier setup, as if another program took over since.
    wt::SetDword(HKEY_CURRENT_USER, Backup(".zip"), "Exist", 0);
    wt::SetDword(HKEY_CURRENT_USER, Backup(".zip"), "Set", 1);
    wt::SetString(HKEY_CURRENT_USER, Backup(".xqv"), "Type", "Older.Xqv");
    wt::RegSnapshot classes = wt::Snapshot(Classes, "");
    GiveEverythingBack();
    GiveBackEarlierAssociations();
    EXPECT_EQ("", wt::Diff(classes, wt::Snapshot(Classes, "")));
    // A record is deleted once read; a text without "Exist" is none.
    ExpectEarlierRecordGone(".zip");
    EXPECT_EQ(Text("Older.Xqv"), Value(HKEY_CURRENT_USER, Backup(".xqv"), "Type"));
}

}  // namespace
