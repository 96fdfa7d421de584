// wine-versions: win10 winxp win98
// The registrations a real Windows ships for the archive types (the shell's
// compressed and cabinet folders, on Windows 10 the disc image type), beside
// two other archivers in their usual shapes, one of them on a native
// volume, the other on ".rev". Every round trip of setups and an uninstall,
// run in this process as the program runs them, gives each of those keys
// back byte for byte, read through the registry's own width, and leaves
// nothing of the product in them; where another program took .zip back
// after a setup, .zip keeps exactly what that program wrote.
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "wine/wt/integration_steps.h"
#include "wine/wt/scratch_copy.h"
#include "wine/wt/wine_test.h"
#include "uninstall/uninstall.h"

namespace {

const HKEY Classes = HKEY_CLASSES_ROOT;

struct Seed {
    std::string key;  // below HKEY_CLASSES_ROOT
    std::string name;
    DWORD type;
    std::string data;  // the string types with their terminators
};

std::string Sz(const std::string& text) { return text + '\0'; }
std::string Dword(DWORD v) { return std::string((const char*)&v, 4); }
const std::string EmptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');
const char NullPersistentHandler[] = "{098f2470-bae0-11cd-b579-08002b30bfeb}";
const char CabinetClass[] = "{0CD7A5C0-9F37-11CE-AE65-08002B2E1262}";

// The product reads none of these values; it only has to leave them or give
// them back. So they stand in the documented shapes, with the resource
// numbers of the shell's modules as placeholders.

// Windows 98 as shipped, without Plus! 98 and so without compressed
// folders: .zip is nobody's, the cabinet folder holds .cab.
const std::vector<Seed> Windows98 = {
    {".cab", "", REG_SZ, Sz("CABFolder")},
    {"CABFolder", "", REG_SZ, Sz("Cabinet File")},
    {"CABFolder\\CLSID", "", REG_SZ, Sz(CabinetClass)},
    {"CABFolder\\DefaultIcon", "", REG_SZ, Sz("C:\\WINDOWS\\SYSTEM\\cabview.dll,0")},
};

// Windows XP onward: the compressed folders on .zip, their "New" template
// below their own type's name, and the cabinet folder on .cab.
const std::vector<Seed> WindowsXp = {
    {".zip", "", REG_SZ, Sz("CompressedFolder")},
    {".zip", "Content Type", REG_SZ, Sz("application/x-zip-compressed")},
    {".zip", "PerceivedType", REG_SZ, Sz("compressed")},
    {".zip\\PersistentHandler", "", REG_SZ, Sz(NullPersistentHandler)},
    {".zip\\OpenWithProgids", "CompressedFolder", REG_NONE, ""},
    {".zip\\CompressedFolder\\ShellNew", "Data", REG_BINARY, EmptyZip},
    {".zip\\CompressedFolder\\ShellNew", "ItemName", REG_EXPAND_SZ, Sz("@%SystemRoot%\\system32\\zipfldr.dll,-10194")},
    {"CompressedFolder", "", REG_SZ, Sz("Compressed (zipped) Folder")},
    {"CompressedFolder", "FriendlyTypeName", REG_EXPAND_SZ, Sz("@%SystemRoot%\\system32\\zipfldr.dll,-10195")},
    {"CompressedFolder", "EditFlags", REG_DWORD, Dword(0x00200000)},
    {"CompressedFolder\\CLSID", "", REG_SZ, Sz("{E88DCCE0-B7B3-11d1-A9F0-00AA0060FA31}")},
    {"CompressedFolder\\DefaultIcon", "", REG_EXPAND_SZ, Sz("%SystemRoot%\\system32\\zipfldr.dll")},
    {"CompressedFolder\\shellex\\DropHandler", "", REG_SZ, Sz("{ed9d80b9-d157-457b-9192-0e7280313bf0}")},
    {".cab", "", REG_SZ, Sz("CABFolder")},
    {".cab", "Content Type", REG_SZ, Sz("application/vnd.ms-cab-compressed")},
    {".cab\\PersistentHandler", "", REG_SZ, Sz(NullPersistentHandler)},
    {"CABFolder", "", REG_SZ, Sz("Cabinet File")},
    {"CABFolder", "FriendlyTypeName", REG_EXPAND_SZ, Sz("@%SystemRoot%\\system32\\cabview.dll,-20")},
    {"CABFolder", "EditFlags", REG_BINARY, std::string("\x00\x00\x20\x00", 4)},
    {"CABFolder\\CLSID", "", REG_SZ, Sz(CabinetClass)},
    {"CABFolder\\DefaultIcon", "", REG_EXPAND_SZ, Sz("%SystemRoot%\\system32\\cabview.dll,0")},
};

// What Windows 10 has beyond that: a "New" template directly below .zip as
// well, whose "Data" holds the very bytes of the product's own template;
// the types' "Open with" lists and perceived types; the disc image type on
// .iso. Windows 10 registers nothing for .tar, .gz and the like.
const std::vector<Seed> Windows10 = {
    {".zip\\ShellNew", "Data", REG_BINARY, EmptyZip},
    {".zip\\ShellNew", "ItemName", REG_EXPAND_SZ, Sz("@%SystemRoot%\\system32\\zipfldr.dll,-10194")},
    {".cab", "PerceivedType", REG_SZ, Sz("compressed")},
    {".cab\\OpenWithProgids", "CABFolder", REG_NONE, ""},
    {".iso", "", REG_SZ, Sz("Windows.IsoFile")},
    {".iso\\OpenWithProgids", "Windows.IsoFile", REG_NONE, ""},
    {"Windows.IsoFile", "FriendlyTypeName", REG_EXPAND_SZ, Sz("@%SystemRoot%\\System32\\isoburn.exe,-350")},
    {"Windows.IsoFile\\DefaultIcon", "", REG_EXPAND_SZ, Sz("%SystemRoot%\\System32\\imageres.dll,-5205")},
    {"Windows.IsoFile\\shell", "", REG_SZ, Sz("mount")},
    {"Windows.IsoFile\\shell\\burn", "MUIVerb", REG_EXPAND_SZ, Sz("@%SystemRoot%\\System32\\isoburn.exe,-351")},
    {"Windows.IsoFile\\shell\\burn\\command", "", REG_EXPAND_SZ,
     Sz("%SystemRoot%\\System32\\isoburn.exe \"%1\"")},
    {"Windows.IsoFile\\shell\\mount", "MUIVerb", REG_EXPAND_SZ, Sz("@%SystemRoot%\\System32\\shell32.dll,-37546")},
    {"Windows.IsoFile\\shell\\mount", "MultiSelectModel", REG_SZ, Sz("Single")},
};

// An extension another archiver holds, pointing at a type of its own with
// an icon and an open command.
struct ArchiverType {
    const char* extension;
    const char* type;
    const char* contentType;  // null: none
    const char* shellNewName;  // null: no ShellNew key
    const char* shellNewData;
    const char* folder;
    const char* description;
};

const ArchiverType ArchiverTypes[] = {
    // One of the older formats' archivers: "New" files empty.
    {".arj", "Pakker.arj", nullptr, "NullFile", "", "Pakker", "Pakker ARJ Archive"},
    {".lzh", "Pakker.lzh", nullptr, "NullFile", "", "Pakker", "Pakker LZH Archive"},
    {".lha", "Pakker.lzh", nullptr, nullptr, nullptr, "Pakker", nullptr},
    {".ace", "Pakker.ace", "application/x-ace-compressed", "NullFile", "", "Pakker", "Pakker ACE Archive"},
    {".x01", "Pakker.volume", "application/x-pakker-volume", nullptr, nullptr, "Pakker", "Pakker Volume"},
    // One that makes "New" files from template files of its own, also on
    // its recovery volumes.
    {".tar", "Tarrow.tar", "application/x-tar", "FileName", "C:\\Program Files\\Tarrow\\Templates\\empty.tar",
     "Tarrow", "Tarrow TAR Archive"},
    {".gz", "Tarrow.gz", "application/x-gzip", "FileName", "C:\\Program Files\\Tarrow\\Templates\\empty.gz",
     "Tarrow", "Tarrow GZip Archive"},
    {".bz2", "Tarrow.bz2", "application/x-bzip2", "FileName", "C:\\Program Files\\Tarrow\\Templates\\empty.bz2",
     "Tarrow", "Tarrow BZip2 Archive"},
    {".rev", "Tarrow.rev", nullptr, "FileName", "C:\\Program Files\\Tarrow\\Templates\\empty.rev", "Tarrow",
     "Tarrow Recovery Volume"},
};

std::vector<Seed> ArchiverSeeds()
{
    std::vector<Seed> seeds;
    for (const ArchiverType& t : ArchiverTypes) {
        seeds.push_back({t.extension, "", REG_SZ, Sz(t.type)});
        if (t.contentType)
            seeds.push_back({t.extension, "Content Type", REG_SZ, Sz(t.contentType)});
        if (t.shellNewName)
            seeds.push_back({std::string(t.extension) + "\\ShellNew", t.shellNewName, REG_SZ, Sz(t.shellNewData)});
        if (!t.description)
            continue;
        std::string program = std::string("C:\\Program Files\\") + t.folder + "\\" + t.folder + ".exe";
        seeds.push_back({t.type, "", REG_SZ, Sz(t.description)});
        seeds.push_back({std::string(t.type) + "\\DefaultIcon", "", REG_SZ, Sz(program + ",1")});
        seeds.push_back({std::string(t.type) + "\\shell\\open\\command", "", REG_SZ, Sz("\"" + program + "\" \"%1\"")});
    }
    return seeds;
}

// What this Windows has, chosen by the version the run reports.
std::vector<Seed> Fixture()
{
    const std::string version = wt::RunningWindows().name;
    std::vector<Seed> seeds;
    if (version == "win98") {
        seeds = Windows98;
    } else if (version == "winxp" || version == "win10") {
        seeds = WindowsXp;
        if (version == "win10")
            seeds.insert(seeds.end(), Windows10.begin(), Windows10.end());
    } else {
        ADD_FAILURE() << "no registrations known for " << version;
    }
    std::vector<Seed> archivers = ArchiverSeeds();
    seeds.insert(seeds.end(), archivers.begin(), archivers.end());
    return seeds;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

void Put(const Seed& s)
{
    ASSERT_TRUE(wt::ExactPut(Classes, s.key, s.name, s.type, IsText(s.type) ? wt::Stored(s.data) : s.data))
        << s.key << " [" << s.name << "]";
}

bool IsZipKey(const std::string& key) { return key == ".zip" || key.rfind(".zip\\", 0) == 0; }

// A zip handler takes .zip back: its type, and its "New" template as every
// zip handler registers it. What comes back after the uninstall is what .zip
// holds then, but for the product's own template file beside the program.
void RetakeZip(wt::RegSnapshot& expected)
{
    Put({".zip", "", REG_SZ, Sz("Pakker.zip")});
    Put({".zip\\ShellNew", "Data", REG_BINARY, EmptyZip});
    for (auto key = expected.begin(); key != expected.end();)
        key = IsZipKey(key->first) ? expected.erase(key) : std::next(key);
    for (auto& entry : wt::ExactSnapshot(Classes, ".zip"))
        expected.insert(entry);
    if (!wt::NewFilesFromTemplateFiles())
        return;
    wt::RegValues& shellNew = expected[".zip\\shellnew"];
    auto own = shellNew.find("FileName");
    ASSERT_TRUE(own != shellNew.end()) << "the product registered no template";
    ASSERT_EQ(wt::StoredSz(wt::Join(wt::TestBinaryFolder(), "zipnew.dat")), own->second);
    shellNew.erase(own);
}

struct RoundTrip {
    std::string name;
    std::vector<std::set<int>> setups;  // the archive types each setup ticks
    int retakenAfter;                    // the setup after which .zip is taken back; -1: never
};

void PrintTo(const RoundTrip& trip, std::ostream* out) { *out << trip.name; }

std::vector<RoundTrip> RoundTrips()
{
    std::vector<RoundTrip> trips = {
        {"EveryType", {wt::AllArchiveTypes()}, -1},
        {"NoType", {{}}, -1},
        {"EveryTypeTwice", {wt::AllArchiveTypes(), wt::AllArchiveTypes()}, -1},
        {"ZipRetaken", {{FlagZip}}, 0},
        {"ZipRetakenAndSetUpAgain", {{FlagZip}, {FlagZip}}, 0},
    };
    for (int type = 0; type < ArchiveTypeCount; ++type)
        trips.push_back({"Alone_" + wt::ArchiveTypeExtensions()[type][0].substr(1), {{type}}, -1});
    return trips;
}

class RealRegistrations : public wt::SeededClassesTest<::testing::TestWithParam<RoundTrip>> {
protected:
    std::set<std::string> SeededKeys() const override
    {
        std::set<std::string> keys;
        for (const Seed& s : Fixture())
            keys.insert(s.key.substr(0, s.key.find('\\')));
        return keys;
    }
    // The seeded keys and every key the product takes over, whole.
    wt::RegSnapshot Watched() const
    {
        wt::RegSnapshot all = wt::ReadClassesKeys(wt::OwnedKeys());
        for (auto& entry : Seeded())
            all.insert(entry);
        return all;
    }
};

TEST_P(RealRegistrations, ComeBackWhole)
{
    // The "New" templates are on, so the copy makes its template files.
    if (wt::RanInScratchCopy())
        return;
    const RoundTrip& trip = GetParam();
    for (const Seed& s : Fixture())
        ASSERT_NO_FATAL_FAILURE(Put(s));
    wt::RegSnapshot expected = Watched();
    for (size_t i = 0; i < trip.setups.size(); ++i) {
        wt::RunSetupSteps(trip.setups[i], true);
        if ((int)i == trip.retakenAfter)
            ASSERT_NO_FATAL_FAILURE(RetakeZip(expected));
    }

    RemoveIntegration();
    const wt::RegSnapshot after = Watched();
    EXPECT_EQ("", wt::Diff(expected, after)) << "expected - / found +";
    EXPECT_EQ("", wt::ValuesNaming(after, wt::TestBinaryFolder()));
    for (const char* key : {"Molvane", "Molvane.ZIP", "Molvane.REV"})
        EXPECT_FALSE(wt::KeyExists(Classes, key)) << key;
}

INSTANTIATE_TEST_SUITE_P(Setups, RealRegistrations, ::testing::ValuesIn(RoundTrips()),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

}  // namespace
