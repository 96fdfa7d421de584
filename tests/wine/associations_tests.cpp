// wine-versions: win98 nt40 winme win2k win10
// File associations against Wine's real registry and shell: backups of the
// previous owners, giving back, native volumes and the "New" menu templates
// under each Windows version.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <optional>
#include <string>
#include <vector>

#include "integration/associations.h"
#include "registry/registry.h"
#include "wine/wt/archive_tables.h"
#include "wine/wt/scratch_copy.h"
#include "wine/wt/wine_test.h"

namespace {

const HKEY Classes = HKEY_CLASSES_ROOT;
const int FlagCab = 2;
const int FlagGzip = 7;

// The extensions of each archive type, in flag order.
const std::vector<std::vector<std::string>>& TypeExtensions = wt::ArchiveTypeExtensions();
const std::string& NativeBytes = wt::NativeTemplateBytes();
const std::string& ZipBytes = wt::ZipTemplateBytes();

struct Platform {
    const char* version;
    bool dataBranch;  // "New" template as registry bytes rather than a file
    int takenVolumes;
};
const Platform Platforms[] = {
    {"win98", true, 100}, {"nt40", true, 30}, {"winme", false, 100}, {"win2k", false, 30}, {"win10", false, 30}};

const Platform& Current()
{
    static const Platform unknown{"unknown", false, 30};
    std::string v = wt::RunningWindows().name;
    for (const Platform& p : Platforms)
        if (v == p.version)
            return p;
    ADD_FAILURE() << "no expectations for Windows version '" << v << "'";
    return unknown;
}

std::vector<std::string> AllExtensions()
{
    std::vector<std::string> all;
    for (auto& list : TypeExtensions)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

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
}

IntegrationOptions Record(std::initializer_list<int> flags)
{
    IntegrationOptions o{};
    for (int f : flags)
        o.flag[f] = 1;
    return o;
}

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
    std::string s = v.data;
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

std::optional<std::string> Text(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

std::string Backup(const std::string& ext) { return "Software\\Molvane\\Setup\\" + ext; }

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
        wt::DeleteTree(Classes, ".zip");
        if (c.defaultValue)
            wt::SetString(Classes, ".zip", "", c.defaultValue);
        else
            wt::SetString(Classes, ".zip", "Content Type", "application/zip");
        EXPECT_EQ(c.owned, IsOwnedByProduct(".zip"));
    }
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
        ClearAll();
        ApplyFileAssociations(Record({(int)type}));
        std::vector<std::string> owned;
        for (auto& ext : AllExtensions())
            if (IsOwnedByProduct(ext.c_str()))
                owned.push_back(ext);
        EXPECT_EQ(TypeExtensions[type], owned);
        for (auto& ext : TypeExtensions[type])
            EXPECT_EQ(type == 1 ? "Molvane.ZIP" : "Molvane", wt::ReadString(Classes, ext, ""));
    }
}

// A previous owner as the fixtures set it up; null: the value is absent.
struct Owner {
    bool exists;
    const char* type;
    const char* content;
    const char* fileName;  // in ShellNew
    const char* nullFile;  // in ShellNew
};

void Put(const std::string& ext, const Owner& o)
{
    if (!o.exists)
        return;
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

TEST_F(Associations, PreviousOwnersAreBackedUpAndGivenBack)
{
    // The "New" templates are on, so the copy makes its template files.
    if (wt::RanInScratchCopy())
        return;
    const struct {
        const char* name;
        const char* ext;
        Owner before;
        bool backedUp;
        DWORD exist;
        const char* type;
        const char* content;
        const char* shellNew;
        Owner after;
    } cases[] = {
        {"no previous owner", ".cab", {false}, true, 0, "", "", "", {false}},
        {"no previous owner of the native type", ".xqv", {false}, true, 0, "", "", "", {false}},
        {"a key without values", ".arj", {true}, true, 1, "", "", "", {true}},
        {"type and content type",
         ".lha",
         {true, "Other.Lha", "application/x-lha"},
         true, 1, "Other.Lha", "application/x-lha", "",
         {true, "Other.Lha", "application/x-lha"}},
        {"NullFile only", ".tar", {true, "Other.Tar", nullptr, nullptr, ""}, true, 1, "Other.Tar", "", "*",
         {true, "Other.Tar", nullptr, nullptr, ""}},
        {"NullFile only, replaced ShellNew of the native type",
         ".xqv",
         {true, "Other.Xqv", nullptr, nullptr, ""},
         true, 1, "Other.Xqv", "", "*",
         {true, "Other.Xqv", nullptr, nullptr, ""}},
        {"FileName and NullFile, replaced ShellNew of ZIP",
         ".zip",
         {true, "Other.Zip", "application/zip", "C:\\Templates\\empty.zip", ""},
         true, 1, "Other.Zip", "application/zip", "C:\\Templates\\empty.zip",
         {true, "Other.Zip", "application/zip", "C:\\Templates\\empty.zip", ""}},
        {"FileName and NullFile, ShellNew left in place",
         ".jar",
         {true, "Other.Jar", nullptr, "C:\\Templates\\empty.jar", ""},
         true, 1, "Other.Jar", "", "C:\\Templates\\empty.jar",
         {true, "Other.Jar", nullptr, "C:\\Templates\\empty.jar", ""}},
        {"the product's ZIP type in lower case", ".tgz", {true, "molvane.zip", "application/x-gzip"}, false, 0,
         nullptr, nullptr, nullptr, {true, ""}},
        {"the product's native type in capitals", ".bz", {true, "MOLVANE", nullptr, "C:\\x.bz"}, false, 0, nullptr,
         nullptr, nullptr, {true, ""}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearAll();
        Put(c.ext, c.before);
        int type = TypeOf(c.ext);
        ApplyFileAssociations(Record({type, FlagShellExt}));
        EXPECT_EQ(type == FlagZip ? "Molvane.ZIP" : "Molvane", wt::ReadString(Classes, c.ext, ""));
        EXPECT_EQ(std::nullopt, Value(Classes, c.ext, "Content Type"));
        if (c.backedUp) {
            wt::RegValue exist;
            ASSERT_TRUE(wt::ReadValue(HKEY_CURRENT_USER, Backup(c.ext), "Exist", &exist));
            EXPECT_EQ((DWORD)REG_DWORD, exist.type);
            EXPECT_EQ(std::string((const char*)&c.exist, 4), exist.data);
            EXPECT_EQ(Text(c.type), Value(HKEY_CURRENT_USER, Backup(c.ext), "Type"));
            EXPECT_EQ(Text(c.content), Value(HKEY_CURRENT_USER, Backup(c.ext), "Content"));
            EXPECT_EQ(Text(c.shellNew), Value(HKEY_CURRENT_USER, Backup(c.ext), "ShellNew"));
        } else {
            EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, Backup(c.ext)));
        }
        GiveEverythingBack();
        ExpectOwner(c.ext, c.after);
    }
}

TEST_F(Associations, AssociatingTwiceKeepsTheFirstBackup)
{
    Put(".cab", {true, "Other.Cab", "application/x-cab", "C:\\Templates\\empty.cab"});
    ApplyFileAssociations(Record({FlagCab}));
    wt::RegSnapshot first = wt::Snapshot(HKEY_CURRENT_USER, Backup(".cab"));
    ASSERT_FALSE(first.empty());
    // What the extension holds while the product has it is no previous owner.
    wt::SetString(Classes, ".cab", "Content Type", "application/changed");
    wt::SetString(Classes, ".cab\\ShellNew", "FileName", "C:\\changed.cab");
    ApplyFileAssociations(Record({FlagCab}));
    EXPECT_EQ("", wt::Diff(first, wt::Snapshot(HKEY_CURRENT_USER, Backup(".cab"))));
    GiveEverythingBack();
    ExpectOwner(".cab", {true, "Other.Cab", "application/x-cab", "C:\\Templates\\empty.cab"});
}

TEST_F(Associations, ABackupNamingTheProductRestoresAnEmptyDefault)
{
    for (const char* named : {"Molvane", "molvane.ZIP", "MOLVANE.ZIP"})
        for (const char* ext : {".zip", ".xqv"}) {
            SCOPED_TRACE(std::string(ext) + " backed up as " + named);
            ClearAll();
            wt::SetString(Classes, ext, "", "Molvane.ZIP");
            wt::SetString(Classes, ".x03", "", "Molvane");
            wt::SetDword(HKEY_CURRENT_USER, Backup(ext), "Exist", 1);
            wt::SetString(HKEY_CURRENT_USER, Backup(ext), "Type", named);
            wt::SetString(HKEY_CURRENT_USER, Backup(ext), "Content", "application/x-kept");
            GiveEverythingBack();
            wt::RegValue v;
            ASSERT_TRUE(wt::ReadValue(Classes, ext, "", &v));
            EXPECT_EQ((DWORD)REG_SZ, v.type);
            EXPECT_EQ(std::string(1, '\0'), v.data);
            EXPECT_EQ("application/x-kept", wt::ReadString(Classes, ext, "Content Type"));
            // Volumes are not pointed at an empty type: they go.
            EXPECT_EQ(std::string(ext) == ".xqv", !wt::KeyExists(Classes, ".x03"));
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

    // Volumes that named the product before have no previous owner of their
    // own: they follow the native extension's, as they always did.
    ClearAll();
    Put(".xqv", {true, "Other.Xqv", "application/x-xqv"});
    wt::SetString(Classes, ".x03", "", "molvane");
    wt::SetString(Classes, ".x40", "", "MOLVANE");
    ApplyFileAssociations(Record({FlagXqv}));
    GiveEverythingBack();
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(wt::VolumeExtension(i));
        if (i == 3 || i == 40) {
            EXPECT_EQ("Other.Xqv", wt::ReadString(Classes, wt::VolumeExtension(i), ""));
            EXPECT_EQ("application/x-xqv", wt::ReadString(Classes, wt::VolumeExtension(i), "Content Type"));
        } else {
            EXPECT_FALSE(wt::KeyExists(Classes, wt::VolumeExtension(i)));
        }
    }

    // Without a previous owner every volume goes, all 100 walked.
    ClearAll();
    ApplyFileAssociations(Record({FlagXqv}));
    for (int i = taken; i < 100; ++i)
        wt::SetString(Classes, wt::VolumeExtension(i), "", "molvane");
    GiveEverythingBack();
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(wt::KeyExists(Classes, wt::VolumeExtension(i))) << wt::VolumeExtension(i);
}

TEST_F(Associations, AVolumeAnotherProgramHoldsIsLeftAlone)
{
    const Platform& platform = Current();
    Put(".xqv", {true, "Other.Xqv"});
    wt::SetString(Classes, ".x50", "", "Third.Volume");
    wt::SetString(Classes, ".x50", "Content Type", "application/x-third");
    ApplyFileAssociations(Record({FlagXqv}));
    EXPECT_EQ(platform.takenVolumes == 100 ? "Molvane" : "Third.Volume", wt::ReadString(Classes, ".x50", ""));
    // Taken over by the product, then by a third program before giving back.
    wt::SetString(Classes, ".x12", "", "Third.Volume");
    wt::SetString(Classes, ".x12", "Content Type", "application/x-third");
    GiveEverythingBack();
    EXPECT_EQ("Third.Volume", wt::ReadString(Classes, ".x12", ""));
    EXPECT_EQ("application/x-third", wt::ReadString(Classes, ".x12", "Content Type"));
    // Taken over only where the family takes 100, and then given back whole.
    EXPECT_EQ("Third.Volume", wt::ReadString(Classes, ".x50", ""));
    EXPECT_EQ("application/x-third", wt::ReadString(Classes, ".x50", "Content Type"));
    EXPECT_FALSE(wt::KeyExists(Classes, ".x11"));
}

std::string ModuleFolder() { return wt::TestBinaryFolder(); }

TEST_F(Associations, TemplatesFollowTheWindowsVersion)
{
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
        EXPECT_FALSE(wt::KeyExists(Classes, t.ext));
        // Template files stay for the next setup.
        EXPECT_EQ(!platform.dataBranch, wt::FileExists(wt::Join(ModuleFolder(), t.file)));
    }
}

TEST_F(Associations, WithoutShellIntegrationTheShellNewKeysAreNotTouched)
{
    Put(".zip", {true, "Other.Zip", nullptr, "C:\\Templates\\empty.zip", ""});
    wt::SetString(Classes, ".zip\\ShellNew", "Command", "other.exe /new");
    wt::RegSnapshot before = wt::Snapshot(Classes, ".zip\\ShellNew");
    ApplyFileAssociations(Record({FlagXqv, FlagZip}));
    EXPECT_EQ("", wt::Diff(before, wt::Snapshot(Classes, ".zip\\ShellNew")));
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
    ASSERT_TRUE(wt::WriteWholeFile(file, "not a zip"));
    ApplyFileAssociations(Record({FlagZip, FlagShellExt}));
    EXPECT_EQ("not a zip", wt::ReadWholeFile(file));
    EXPECT_EQ(file, wt::ReadString(Classes, ".zip\\ShellNew", "FileName"));
    EXPECT_FALSE(wt::FileExists(file + ".tmp"));
}

TEST_F(Associations, ATemplateFileIsCompleteOrAbsentWhereverTheRunDies)
{
    if (wt::InScratchCopy()) {
        ApplyFileAssociations(Record({FlagZip, FlagShellExt}));
        return;
    }
    if (Current().dataBranch)
        GTEST_SKIP() << "this Windows takes the template from the registry";
    std::string file = wt::Join(wt::ScratchFolder(), "zipnew.dat");
    int point = 1;
    for (;; ++point) {
        SCOPED_TRACE("death at fault point " + std::to_string(point));
        ClearAll();
        DeleteFileA(file.c_str());
        wt::ScratchRun run = wt::RunInScratchCopy({{"MOLVANE_FAULT_AFTER", std::to_string(point)}});
        if (wt::FileExists(file))
            EXPECT_EQ(ZipBytes, wt::ReadWholeFile(file));
        if (run.exitCode == 0)
            break;
        ASSERT_EQ(99u, run.exitCode) << run.output;
        ASSERT_LT(point, 60);
    }
    // The run that no fault stopped made it, over any leftover of a dead one.
    EXPECT_EQ(ZipBytes, wt::ReadWholeFile(file));
    EXPECT_FALSE(wt::FileExists(file + ".tmp"));
    EXPECT_GT(point, 2);
    wt::RemoveTree(wt::ScratchFolder());
}

TEST_F(Associations, TheShellOpensWithTheProductAndThenWithThePreviousOwnerAgain)
{
    const std::string product = "\"C:\\Program Files\\Molvane\\Molvane.exe\" \"%1\"";
    const std::string other = "\"C:\\Other\\other.exe\" /open \"%1\"";
    const char* types[] = {"Molvane", "Molvane.ZIP", "Other.Zip", "Other.Gz", "Other.Xqv"};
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
        DWORD size = sizeof buffer;
        HRESULT hr = AssocQueryStringA(0, ASSOCSTR_COMMAND, ext, "open", buffer, &size);
        return SUCCEEDED(hr) ? std::string(buffer) : "<" + std::to_string(hr) + ">";
    };
    ApplyFileAssociations(Record({FlagXqv, FlagZip, FlagGzip}));
    for (auto& c : cases)
        EXPECT_EQ(product, command(c.ext)) << c.ext;
    GiveEverythingBack();
    for (auto& c : cases)
        EXPECT_EQ(other + " " + c.previous, command(c.ext)) << c.ext;
    for (const char* t : types)
        wt::DeleteTree(Classes, t);
}

TEST_F(Associations, AnAllZeroRecordChangesNothingWhereNothingPointsAtTheProduct)
{
    Put(".zip", {true, "Other.Zip", "application/zip", "C:\\Templates\\empty.zip", ""});
    Put(".xqv", {true, "Other.Xqv"});
    Put(".cab", {true});
    Put(".x10", {true, "Other.Xqv", "application/x-xqv"});
    Put(".x77", {true, ""});
    wt::SetString(Classes, ".gz", "", "Molvane.REV");
    // Stale backups of an earlier setup, as if another program took over since.
    wt::SetDword(HKEY_CURRENT_USER, Backup(".zip"), "Exist", 0);
    wt::SetString(HKEY_CURRENT_USER, Backup(".xqv"), "Type", "Older.Xqv");
    wt::RegSnapshot classes = wt::Snapshot(Classes, "");
    wt::RegSnapshot settings = wt::Snapshot(HKEY_CURRENT_USER, "Software\\Molvane");
    GiveEverythingBack();
    EXPECT_EQ("", wt::Diff(classes, wt::Snapshot(Classes, "")));
    EXPECT_EQ("", wt::Diff(settings, wt::Snapshot(HKEY_CURRENT_USER, "Software\\Molvane")));
}

}  // namespace
