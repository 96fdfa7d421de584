// wine-versions: win10 winxp win98
// wine-locales: zh_CN.UTF-8 en_US.UTF-8
// Other programs' registrations in the shapes real machines have (the
// shell's compressed-folder and cabinet handlers, other archivers' types
// with icons, verbs, context-menu handlers, edit flags, display names,
// "Open with" lists and ShellNew keys of every kind), with names and texts
// outside the ANSI code page of the run: a setup that takes every archive
// type and an uninstall, both run in this process as the program runs them,
// give each of them back in every character, read through the registry's
// own width. On the 95 family, whose registry is ANSI, the same seeds within
// the ANSI code page. And an extension another program takes back after the
// setup keeps all it holds, but for the product's values naming the
// installation's files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "wine/wt/integration_steps.h"
#include "wine/wt/ownership_record.h"
#include "wine/wt/scratch_copy.h"
#include "wine/wt/wine_test.h"
#include "uninstall/uninstall.h"

namespace {

const HKEY Classes = HKEY_CLASSES_ROOT;
const std::string Nul(1, '\0');

struct Seed {
    const char* key;   // below HKEY_CLASSES_ROOT, UTF-8
    const char* name;  // UTF-8
    DWORD type;
    std::string data;  // UTF-8 for the string types, with their terminators; bytes otherwise
};

std::string Sz(const char* utf8) { return std::string(utf8) + Nul; }
std::string Dword(DWORD v) { return std::string((const char*)&v, 4); }
const std::string ZipBytes = std::string("PK\x05\x06", 4) + std::string(18, '\0');

const Seed Seeds[] = {
    // The shell's compressed folders on .zip, with another archiver in its
    // "Open with" list and a ShellNew key of its own.
    {".zip", "", REG_SZ, Sz("CompressedFolder")},
    {".zip", "Content Type", REG_SZ, Sz("application/x-zip-compressed")},
    {".zip", "PerceivedType", REG_SZ, Sz("compressed")},
    {".zip\\PersistentHandler", "", REG_SZ, Sz("{098f2470-bae0-11cd-b579-08002b30bfeb}")},
    {".zip\\OpenWithProgids", "CompressedFolder", REG_NONE, ""},
    {".zip\\OpenWithProgids", u8"Zapper® ZIP", REG_NONE, ""},
    {".zip\\CompressedFolder\\ShellNew", "Data", REG_BINARY, ZipBytes},
    {".zip\\CompressedFolder\\ShellNew", "ItemName", REG_EXPAND_SZ, Sz("@%SystemRoot%\\system32\\zipfldr.dll,-10194")},
    {".zip\\ShellNew", "NullFile", REG_SZ, Sz("")},
    {".zip\\ShellNew", "ItemName", REG_SZ, Sz(u8"Zapper® ZIP 压缩文件")},
    {".zip\\ShellNew", u8"Größe", REG_DWORD, Dword(22)},
    {"CompressedFolder", "", REG_SZ, Sz("Compressed (zipped) Folder")},
    {"CompressedFolder", "FriendlyTypeName", REG_EXPAND_SZ, Sz("@%SystemRoot%\\system32\\zipfldr.dll,-10195")},
    {"CompressedFolder", "EditFlags", REG_DWORD, Dword(0x00200000)},
    {"CompressedFolder\\CLSID", "", REG_SZ, Sz("{E88DCCE0-B7B3-11d1-A9F0-00AA0060FA31}")},
    {"CompressedFolder\\DefaultIcon", "", REG_EXPAND_SZ, Sz("%SystemRoot%\\system32\\zipfldr.dll")},
    {"CompressedFolder\\shellex\\ContextMenuHandlers\\{b8cdcb65-b1bf-4b42-9428-1dfdb7ee92af}", "", REG_SZ,
     Sz("Compressed (zipped) Folder Menu")},
    // The shell's cabinet folders on .cab.
    {".cab", "", REG_SZ, Sz("CABFolder")},
    {".cab", "Content Type", REG_SZ, Sz("application/vnd.ms-cab-compressed")},
    {".cab", "PerceivedType", REG_SZ, Sz("compressed")},
    {".cab\\PersistentHandler", "", REG_SZ, Sz("{098f2470-bae0-11cd-b579-08002b30bfeb}")},
    {"CABFolder", "", REG_SZ, Sz("Cabinet File")},
    {"CABFolder", "EditFlags", REG_BINARY, std::string("\x00\x00\x20\x00", 4)},
    {"CABFolder", "FriendlyTypeName", REG_EXPAND_SZ, Sz("@%SystemRoot%\\system32\\cabview.dll,-20")},
    {"CABFolder\\CLSID", "", REG_SZ, Sz("{0CD7A5C0-9F37-11CE-AE65-08002B2E1262}")},
    {"CABFolder\\DefaultIcon", "", REG_EXPAND_SZ, Sz("%SystemRoot%\\system32\\cabview.dll,0")},
    // An archiver whose type name, verbs and texts hold characters beyond
    // ASCII, with a ShellNew key that names its "New" item.
    {".ace", "", REG_SZ, Sz(u8"Zapper® ACE")},
    {".ace", "Content Type", REG_SZ, Sz("application/x-ace-compressed")},
    {".ace\\OpenWithProgids", u8"Zapper® ACE", REG_NONE, ""},
    {".ace\\ShellNew", "ItemName", REG_SZ, Sz(u8"Zapper® ACE 压缩文件")},
    {".ace\\ShellNew", "NullFile", REG_SZ, Sz("")},
    {".ace\\ShellNew", u8"Größe", REG_SZ, Sz(u8"5 Ko é")},
    {".ace\\ShellNew", "IconPath", REG_EXPAND_SZ, Sz(u8"%ProgramFiles%\\Zapper®\\zapper.exe,2")},
    {u8"Zapper® ACE", "", REG_SZ, Sz(u8"Zapper® ACE 压缩文件")},
    {u8"Zapper® ACE", "FriendlyTypeName", REG_SZ, Sz(u8"Archive ACE de Zapper® €")},
    {u8"Zapper® ACE", "EditFlags", REG_DWORD, Dword(0x00010000)},
    {u8"Zapper® ACE\\DefaultIcon", "", REG_SZ, Sz(u8"C:\\Program Files\\Zapper®\\zapper.exe,3")},
    {u8"Zapper® ACE\\shell", "", REG_SZ, Sz("open")},
    {u8"Zapper® ACE\\shell\\open\\command", "", REG_SZ, Sz(u8"\"C:\\Program Files\\Zapper®\\zapper.exe\" \"%1\"")},
    {u8"Zapper® ACE\\shell\\用 Zapper® 解压\\command", "", REG_SZ,
     Sz(u8"\"C:\\Program Files\\Zapper®\\zapper.exe\" x \"%1\"")},
    {u8"Zapper® ACE\\shellex\\ContextMenuHandlers\\Zapper®", "", REG_SZ, Sz("{4c1b7f52-22e0-4a55-9c3e-5b0a61d2e8f7}")},
    // Another archiver with a Cyrillic display name and ShellNew keys of the
    // other kinds: a command, a handler with its configuration, a file.
    {".arj", "", REG_SZ, Sz("Pakko.arj")},
    {".arj\\OpenWithProgids", u8"Пакко.arj", REG_NONE, ""},
    {".arj\\ShellNew", "Command", REG_EXPAND_SZ, Sz(u8"\"%ProgramFiles%\\Пакко\\pakko.exe\" /new \"%1\"")},
    {".arj\\ShellNew", "MenuText", REG_SZ, Sz(u8"Архив ARJ")},
    {".tgz", "", REG_SZ, Sz("Pakko.tgz")},
    {".tgz\\ShellNew", "Handler", REG_SZ, Sz("{9a3d0c41-6f2b-4e8a-b1c7-3e5d2f8a0b64}")},
    {".tgz\\ShellNew\\Config", "DontRename", REG_SZ, Sz("")},
    {".tgz\\ShellNew\\Config", "IsFolder", REG_SZ, Sz("")},
    {".gz", "", REG_SZ, Sz("Pakko.gz")},
    {".gz\\ShellNew", "FileName", REG_SZ, Sz(u8"C:\\Windows\\ShellNew\\Пакко.gz")},
    {"Pakko.arj", "", REG_SZ, Sz(u8"Пакко архив ARJ")},
    {"Pakko.arj", "FriendlyTypeName", REG_SZ, Sz(u8"Пакко ARJ — архив")},
    {"Pakko.arj\\DefaultIcon", "", REG_SZ, Sz(u8"C:\\Program Files\\Пакко\\pakko.exe,1")},
    {"Pakko.arj\\shell\\открыть\\command", "", REG_SZ, Sz(u8"\"C:\\Program Files\\Пакко\\pakko.exe\" \"%1\"")},
    // The recovery-volume extension and a native volume of another program.
    {".rev", "", REG_SZ, Sz(u8"Révision.File")},
    {".rev\\ShellNew", "FileName", REG_SZ, Sz(u8"C:\\Modèles\\révision®.rev")},
    {".x05", "", REG_SZ, Sz(u8"Zapper® Volume")},
    {".x05", "Content Type", REG_SZ, Sz("application/x-zapper-volume")},
};

// The top keys the seeds lie below, which the product must give back whole.
std::set<std::string> TopKeys()
{
    std::set<std::string> keys;
    for (const Seed& s : Seeds) {
        std::string key = s.key;
        keys.insert(key.substr(0, key.find('\\')));
    }
    return keys;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Every seed on the NT family; on the 95 family the seeds its ANSI registry
// can hold.
bool Holdable(const Seed& s)
{
    return wt::NtFamily() || (wt::InAnsiCodePage(s.key) && wt::InAnsiCodePage(s.name) &&
                              (!IsText(s.type) || wt::InAnsiCodePage(s.data)));
}

void Plant()
{
    for (const Seed& s : Seeds)
        if (Holdable(s))
            ASSERT_TRUE(wt::ExactPut(Classes, s.key, s.name, s.type, IsText(s.type) ? wt::Stored(s.data) : s.data))
                << s.key << " [" << s.name << "]";
}

// Every value of the keys that names the installation folder, one a line.
std::string NamingTheFolder(const wt::RegSnapshot& keys) { return wt::ValuesNaming(keys, wt::TestBinaryFolder()); }

// A value read through the wide calls on the NT family, whatever the code
// page: the UTF-16 the registry holds.
std::wstring WideValue(const char* key, const char* name)
{
    auto wide = [](const char* utf8) {
        wchar_t buffer[512];
        int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, buffer, 512);
        return std::wstring(buffer, n > 0 ? n - 1 : 0);
    };
    HKEY k;
    if (RegOpenKeyExW(Classes, wide(key).c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS)
        return L"<no key>";
    wchar_t data[512];
    DWORD size = sizeof data - sizeof(wchar_t), type = 0;
    LONG status = RegQueryValueExW(k, wide(name).c_str(), nullptr, &type, (BYTE*)data, &size);
    RegCloseKey(k);
    if (status != ERROR_SUCCESS)
        return L"<no value>";
    return std::wstring(data, size / sizeof(wchar_t));
}

class ForeignRegistrations : public wt::SeededClassesTest<::testing::Test> {
protected:
    std::set<std::string> SeededKeys() const override { return TopKeys(); }
};

TEST_F(ForeignRegistrations, ComeBackInEveryCharacter)
{
    // The "New" templates are on, so the copy makes its template files.
    if (wt::RanInScratchCopy())
        return;
    size_t held = 0;
    for (const Seed& s : Seeds)
        held += Holdable(s);
    // On the NT family every seed; on the 95 family those its ANSI code page
    // holds, which are still most of them.
    ASSERT_TRUE(wt::NtFamily() ? held == sizeof Seeds / sizeof Seeds[0] : held > 30) << held;
    Plant();
    const wt::RegSnapshot before = Seeded();

    wt::RunSetupSteps(wt::AllArchiveTypes(), true);
    // While the product holds the extensions, the installation's ownership
    // record holds the previous owner of each value it took, in every
    // character: the extensions' type and content type, and the ShellNew
    // values of .zip, which makes "New" archives of the product's.
    const std::string record = wt::OwnershipRecordKey(wt::TestBinaryFolder());
    for (const Seed& s : Seeds) {
        const std::string key = s.key, name = s.name;
        bool taken = ((key == ".ace" || key == ".zip") && (name == "" || name == "Content Type")) ||
                     key == ".zip\\ShellNew";
        if (!Holdable(s) || !taken)
            continue;
        wt::RegValue recorded{};
        const std::string where = wt::RecordMirror(record, Classes, key);
        if (!wt::InAnsiCodePage(name)) {
            // A name the narrow calls cannot give whole is passed by: its
            // value stays as it was, and nothing is recorded of it.
            EXPECT_FALSE(wt::ExactRead(HKEY_LOCAL_MACHINE, where, wt::EntryValue('P', name), &recorded)) << name;
            EXPECT_TRUE(wt::ExactRead(Classes, key, name, &recorded) &&
                        recorded == (wt::RegValue{s.type, IsText(s.type) ? wt::Stored(s.data) : s.data}))
                << key << " [" << name << "]";
            continue;
        }
        EXPECT_TRUE(wt::ExactRead(HKEY_LOCAL_MACHINE, where, wt::EntryValue('P', name), &recorded))
            << where << " [" << name << "]";
        EXPECT_EQ((wt::RegValue{s.type, IsText(s.type) ? wt::Stored(s.data) : s.data}), recorded)
            << where << " [" << name << "]";
    }
    // The ShellNew key of a type that gets no "New" archive is not the
    // product's to take: it stays as its owner left it.
    const wt::RegSnapshot aceShellNew = {{".ace\\shellnew", before.at(".ace\\shellnew")}};
    EXPECT_EQ("", wt::Diff(aceShellNew, wt::ExactSnapshot(Classes, ".ace\\ShellNew"))) << "expected - / found +";
    wt::RegValue type{};
    EXPECT_TRUE(wt::ExactRead(Classes, ".ace", "", &type));
    EXPECT_EQ(wt::SnapshotSz("Molvane"), type) << ".ace is not held";
    // Another archiver adds a verb of its own to the product's type, under a
    // name outside the ANSI code page where the registry can hold one.
    const std::string verb = wt::NtFamily() ? u8"Molvane\\shell\\用 Zapper® 解压" : "Molvane\\shell\\Zapper";
    ASSERT_TRUE(wt::ExactPut(Classes, verb + "\\command", "", REG_SZ, wt::Stored(Sz("zapper.exe x \"%1\""))));
    // The uninstall takes only what the record says the product wrote: that
    // verb stays, and with it the keys it lies in, empty but for it.
    wt::RegSnapshot verbLeft = wt::ExactSnapshot(Classes, verb);
    verbLeft["molvane"];
    verbLeft["molvane\\shell"];

    RemoveIntegration();
    const wt::RegSnapshot after = Seeded();
    EXPECT_EQ("", wt::Diff(before, after)) << "expected - / found +";
    if (wt::NtFamily()) {
        // With their terminators, as they were stored.
        const wchar_t end = L'\0';
        EXPECT_EQ(std::wstring(L"Zapper\u00ae ACE \u538b\u7f29\u6587\u4ef6") + end,
                  WideValue(".ace\\ShellNew", "ItemName"));
        EXPECT_EQ(std::wstring(L"Zapper\u00ae ACE") + end, WideValue(".ace", ""));
        EXPECT_EQ(std::wstring(L"5 Ko \u00e9") + end, WideValue(".ace\\ShellNew", u8"Größe"));
    }
    EXPECT_EQ("", wt::Diff(verbLeft, wt::ExactSnapshot(Classes, "Molvane"))) << "expected - / found +";
    for (const char* key : {"Molvane.ZIP", "Molvane.REV"})
        EXPECT_FALSE(wt::KeyExists(Classes, key)) << key;
    EXPECT_EQ("", NamingTheFolder(after));
}

// What the new owner of .zip (or of the native extension) writes after the
// setup, and what of the product's template entry its ShellNew key keeps.
struct Retaking {
    const char* what;
    const char* ext;
    std::vector<Seed> writes;  // the new owner's values
    bool shellNewLeft;         // its ShellNew key stays after the uninstall, where the template is a file
};

TEST_F(ForeignRegistrations, AKeyTakenBackKeepsOnlyWhatItsNewOwnerWrote)
{
    if (wt::RanInScratchCopy())
        return;
    const bool files = wt::NewFilesFromTemplateFiles();
    // The value in which the product registers its template on this Windows.
    const char* ownTemplate = files ? "FileName" : "Data";
    const std::vector<Retaking> table = {
        {"its own ShellNew values beside the product's",
         ".zip",
         {{".zip", "", REG_SZ, Sz("Pakko.zip")},
          {".zip", "Content Type", REG_SZ, Sz("application/x-pakko")},
          {".zip\\ShellNew", "NullFile", REG_SZ, Sz("")},
          {".zip\\ShellNew", "ItemName", REG_SZ, Sz(u8"Pakko ZIP é")}},
         true},
        {"its own template in place of the product's",
         ".zip",
         {{".zip", "", REG_SZ, Sz("Pakko.zip")},
          {".zip", "Content Type", REG_SZ, Sz("application/x-pakko")},
          {".zip\\ShellNew", ownTemplate, (DWORD)(files ? REG_SZ : REG_BINARY),
           files ? Sz(u8"C:\\Program Files\\Пакко\\new.zip") : std::string("PK\x05\x06", 4) + std::string(20, '\0')}},
         true},
        {"no ShellNew value of its own",
         ".zip",
         {{".zip", "", REG_SZ, Sz("Pakko.zip")}, {".zip", "Content Type", REG_SZ, Sz("application/x-pakko")}},
         false},
        {"the native extension with a ShellNew command of its own",
         ".xqv",
         {{".xqv", "", REG_SZ, Sz("Zapper.XQV")}, {".xqv\\ShellNew", "Command", REG_SZ, Sz("zapper.exe /new")}},
         true},
    };
    for (const Retaking& row : table) {
        SCOPED_TRACE(row.what);
        Clear();
        // The shell's compressed folders held .zip before the setup, without
        // a ShellNew key directly below the extension.
        for (const Seed& s : Seeds)
            if (std::string(s.key).rfind(".zip", 0) == 0 && std::string(s.key) != ".zip\\ShellNew" && Holdable(s))
                ASSERT_TRUE(wt::ExactPut(Classes, s.key, s.name, s.type, IsText(s.type) ? wt::Stored(s.data) : s.data));
        wt::RunSetupSteps(wt::AllArchiveTypes(), true);
        wt::RegValue own{};
        ASSERT_TRUE(wt::ExactRead(Classes, std::string(row.ext) + "\\ShellNew", ownTemplate, &own))
            << "the product registered no template";

        for (const Seed& s : row.writes)
            if (Holdable(s))
                ASSERT_TRUE(wt::ExactPut(Classes, s.key, s.name, s.type, IsText(s.type) ? wt::Stored(s.data) : s.data));
        // What the new owner left: everything there. Of the product's values
        // in the retaken key only the template file's name goes, as it names
        // the installation's files; the template's bytes stay with the key's
        // owner, since equal bytes tell nothing of who wrote them.
        wt::RegSnapshot expected = wt::ExactSnapshot(Classes, row.ext);
        const std::string shellNew = std::string(row.ext) + "\\shellnew";
        bool replaced = false;
        for (const Seed& s : row.writes)
            replaced = replaced || std::string(s.name) == ownTemplate;
        if (!replaced && files)
            expected[shellNew].erase(ownTemplate);
        if (!row.shellNewLeft && files) {
            ASSERT_TRUE(expected[shellNew].empty());
            expected.erase(shellNew);
        }

        RemoveIntegration();
        wt::RegSnapshot after = wt::ExactSnapshot(Classes, row.ext);
        EXPECT_EQ("", wt::Diff(expected, after)) << "expected - / found +";
        EXPECT_EQ("", NamingTheFolder(after));
    }
}

}  // namespace
