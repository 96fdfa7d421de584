// What setups followed by an uninstall may leave different from before: the
// allowed-differences model of a round trip, written down as data, and the
// foreign owners the round trips seed.
//
// The model starts from the registry before the first setup and applies
// each allowed difference in turn; what comes out is what must be there
// after the uninstall, byte for byte. Beyond it only the empty keys below
// may appear.
#pragma once
#include <windows.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "wine/wt/archive_tables.h"
#include "registry/registry.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace wt {

// How the snapshots handed to the model hold names and texts: as the narrow
// calls read them (ReadRegistryState, Snapshot), or exact in every character
// (ExactSnapshot), as the program copies another program's values.
enum class RegistryForm { Narrow, Exact };
inline RegistryForm& SnapshotForm()
{
    static RegistryForm form = RegistryForm::Narrow;
    return form;
}

// Keys that stay behind, empty, by design: the shell extension's removal
// deletes only the default value of its handler keys under the shell's
// shared types, and only the class-named key below "exefile", so these keys
// (and any of their ancestors that did not exist before) remain without values.
inline const char* const EmptyKeysLeft[] = {
    "*\\shellex\\contextmenuhandlers\\molvane",        "folder\\shellex\\contextmenuhandlers\\molvane",
    "folder\\shellex\\dragdrophandlers\\molvane",      "drive\\shellex\\dragdrophandlers\\molvane",
    "directory\\shellex\\contextmenuhandlers\\molvane", "directory\\shellex\\dragdrophandlers\\molvane",
    "exefile\\shellex\\propertysheethandlers",
};

// Not the product's: the folder window that setup opens on the program group
// is Wine's explorer, which creates its settings key when it starts.
inline const char* const ShellKeysLeft[] = {
    "software\\microsoft\\windows\\currentversion\\explorer\\advanced",
};

inline bool EmptyKeyAllowed(const std::string& key)
{
    for (const char* shell : ShellKeysLeft)
        if (key == shell)
            return true;
    for (const char* allowed : EmptyKeysLeft) {
        std::string a = allowed;
        if (a == key || (a.size() > key.size() && a.compare(0, key.size(), key) == 0 && a[key.size()] == '\\'))
            return true;
    }
    return false;
}

// What the setups of a round trip chose.
struct RoundTripContext {
    std::set<int> ticked;    // archive types associated by the first and the last setup
    std::set<int> unticked;  // of those, the ones a setup in between gave up
    bool shellIntegration;   // flag 23, the same in every setup
    bool dataBranch;        // "New" templates as registry bytes (Windows 95, 98, NT 4.0)
    int takenVolumes;       // volumes .x00 onward that associating takes
};

inline RoundTripContext PlatformContext(std::set<int> ticked, bool shellIntegration, std::set<int> unticked = {})
{
    std::string v = Env("MOLVANE_WINE_VERSION");
    bool nineX = v == "win95" || v == "win98" || v == "winme";
    bool dataBranch = v == "win95" || v == "win98" || v == "nt40";
    return {std::move(ticked), std::move(unticked), shellIntegration, dataBranch, nineX ? 100 : 30};
}

// A text of the program's (ANSI code page) as it stores it with REG_SZ, in
// the form of the snapshots.
inline RegValue SnapshotSz(const std::string& text)
{
    if (SnapshotForm() == RegistryForm::Exact)
        return {REG_SZ, StoredFromAnsi(text + '\0')};
    return {REG_SZ, text + '\0'};
}

inline const RegValue* FindValue(const RegSnapshot& keys, const std::string& key, const std::string& name)
{
    auto k = keys.find(key);
    if (k == keys.end())
        return nullptr;
    auto v = k->second.find(name);
    return v == k->second.end() ? nullptr : &v->second;
}

// As the program reads a value as a text into a buffer of capacity bytes:
// empty when it is absent or does not fit with its terminator.
inline std::string TextOf(const RegValue* v, size_t capacity)
{
    if (!v)
        return "";
    std::string data = SnapshotForm() == RegistryForm::Exact ? NarrowView(*v) : v->data;
    if (!(data.size() < capacity || (data.size() == capacity && data.back() == '\0')))
        return "";
    return std::string(data.c_str());
}

inline bool NamesTheProduct(const std::string& type)
{
    return lstrcmpiA(type.c_str(), "Molvane") == 0 || lstrcmpiA(type.c_str(), "Molvane.ZIP") == 0;
}

inline bool PointsAtProduct(const RegSnapshot& keys, const std::string& key)
{
    return NamesTheProduct(TextOf(FindValue(keys, key, ""), 80));
}

// A value the program takes whole: name and data fit its buffers.
inline bool Takeable(const std::string& name, const RegValue& v)
{
    size_t length = SnapshotForm() == RegistryForm::Exact ? CallNameLength(name) : name.size();
    return length < ValueNameCapacity && v.data.size() <= ValueDataCapacity;
}

inline bool HasSubKeys(const RegSnapshot& keys, const std::string& key)
{
    auto below = keys.lower_bound(key + "\\");
    return below != keys.end() && below->first.compare(0, key.size() + 1, key + "\\") == 0;
}

// Whether the record of a key fits (else the key is left alone).
inline bool RecordFits(const RegSnapshot& keys, const std::string& key, bool withShellNew)
{
    for (const char* name : {"", "Content Type"})
        if (const RegValue* v = FindValue(keys, key, name))
            if (!Takeable(name, *v))
                return false;
    auto shellNew = keys.find(key + "\\shellnew");
    if (withShellNew && shellNew != keys.end())
        for (auto& [name, v] : shellNew->second)
            if (!Takeable(name, v))
                return false;
    return true;
}

// The texts of the native extension's record, which volumes without a
// record of their own follow.
struct TextRecord {
    bool existed;
    std::string type, content;
};

inline TextRecord NativeRecord(const RegSnapshot& before)
{
    if (!before.count(".xqv"))
        return {false, "", ""};
    if (PointsAtProduct(before, ".xqv"))
        return {true, "", ""};
    std::string type = TextOf(FindValue(before, ".xqv", ""), 512);
    return {true, NamesTheProduct(type) ? "" : type, TextOf(FindValue(before, ".xqv", "Content Type"), 512)};
}

// The product held the native extension at some time of the round trip.
inline bool NativeHeld(const RegSnapshot& before, const RoundTripContext& c)
{
    return PointsAtProduct(before, ".xqv") || (c.ticked.count(0) && RecordFits(before, ".xqv", true));
}

struct AllowedDifference {
    const char* reason;
    void (*apply)(RegSnapshot& expected, const RegSnapshot& before, const RoundTripContext& context);
};

inline const AllowedDifference AllowedDifferences[] = {
    {"An archive extension that named the product before (in any letter case) has no previous owner to record: "
     "it counts as the product's, and giving it back leaves an empty REG_SZ default value, no \"Content Type\" "
     "and no \"FileName\" in its ShellNew key. Where the native or ZIP type was ticked with shell integration, "
     "that ShellNew key holds the product's template first, so it is left empty, or with the template as "
     "\"Data\" on Windows 95, 98 and NT 4.0.",
     [](RegSnapshot& e, const RegSnapshot& before, const RoundTripContext& c) {
         for (size_t type = 0; type < ArchiveTypeExtensions().size(); ++type)
             for (const std::string& ext : ArchiveTypeExtensions()[type]) {
                 if (!PointsAtProduct(before, ext))
                     continue;
                 e[ext][""] = SnapshotSz("");
                 e[ext].erase("Content Type");
                 std::string shellNew = ext + "\\shellnew";
                 if (type <= 1 && c.ticked.count((int)type) && c.shellIntegration) {
                     RegValues& values = e[shellNew];
                     values.clear();
                     if (c.dataBranch)
                         values["Data"] = {REG_BINARY, type == 0 ? NativeTemplateBytes() : ZipTemplateBytes()};
                 } else if (e.count(shellNew)) {
                     e[shellNew].erase("FileName");
                 }
             }
     }},
    {"A volume key that named the product before has no previous owner of its own: once the native extension "
     "is given up it follows that extension's recorded owner (its default value and, where its text is not "
     "empty, its \"Content Type\", each as they were stored; a volume the product took loses its own), or is "
     "deleted where the native extension had no key or no recorded type.",
     [](RegSnapshot& e, const RegSnapshot& before, const RoundTripContext& c) {
         if (!NativeHeld(before, c))
             return;
         TextRecord native = NativeRecord(before);
         bool nativeTaken = c.ticked.count(0) != 0;
         for (int i = 0; i < 100; ++i) {
             std::string volume = VolumeExtension(i);
             if (!PointsAtProduct(before, volume))
                 continue;
             if (!native.existed || native.type.empty()) {
                 e.erase(volume);
                 continue;
             }
             RegValues& values = e[volume];
             if (nativeTaken && i < c.takenVolumes)
                 values.erase("Content Type");
             values[""] = *FindValue(before, ".xqv", "");
             if (!native.content.empty())
                 values["Content Type"] = *FindValue(before, ".xqv", "Content Type");
         }
     }},
    {"\".rev\" that named the product's recovery-volume type before (in any letter case) has no previous owner "
     "to record: its default value goes, and the key with it where nothing else is left in it.",
     [](RegSnapshot& e, const RegSnapshot& before, const RoundTripContext&) {
         if (lstrcmpiA(TextOf(FindValue(before, ".rev", ""), 80).c_str(), "Molvane.REV") != 0)
             return;
         e[".rev"].erase("");
         if (e[".rev"].empty() && !HasSubKeys(e, ".rev"))
             e.erase(".rev");
     }},
};

inline RegSnapshot ExpectedAfterRoundTrip(const RegSnapshot& before, const RoundTripContext& context)
{
    RegSnapshot expected = before;
    for (const AllowedDifference& d : AllowedDifferences)
        d.apply(expected, before, context);
    return expected;
}

// The key and everything below it in keys becomes what from holds there.
inline void ReplaceKeyTree(RegSnapshot& keys, const std::string& top, const RegSnapshot& from)
{
    // ".tbz2" sorts between ".tbz" and ".tbz\\shellnew": the sub-keys are a
    // range of their own.
    const std::string below = top + "\\";
    auto inTree = [&](const std::string& key) { return key.compare(0, below.size(), below) == 0; };
    keys.erase(top);
    for (auto it = keys.lower_bound(below); it != keys.end() && inTree(it->first);)
        it = keys.erase(it);
    auto self = from.find(top);
    if (self != from.end())
        keys.insert(*self);
    for (auto it = from.lower_bound(below); it != from.end() && inTree(it->first); ++it)
        keys.insert(*it);
}

// The product's own "New" template values in the ShellNew key of an
// extension of the native or the ZIP type: "FileName" naming the template
// file in folder, or "Data" holding the template's bytes.
inline bool OwnTemplateValue(const std::string& ext, const std::string& name, const RegValue& v,
                             const std::string& folder)
{
    bool native = ext == ".xqv";
    if (name == "FileName")
        return v == SnapshotSz(Join(folder, native ? "xqvnew.dat" : "zipnew.dat"));
    return name == "Data" && v == RegValue{REG_BINARY, native ? NativeTemplateBytes() : ZipTemplateBytes()};
}

// Another program took keys back while the product held them: each of them
// stays as that program left it, but for the product's own template values
// in the ShellNew keys of the native and the ZIP extension, which go (and
// such a key with them when nothing else is left in it). Where it took the
// native extension back before the product gave that up, the volumes that
// named the product before (they follow the native extension) stay as they
// are then too.
inline void TakenBack(RegSnapshot& expected, const RegSnapshot& before, const RoundTripContext& c,
                      const std::set<std::string>& taken, const RegSnapshot& now, const std::string& folder)
{
    for (const std::string& key : taken) {
        ReplaceKeyTree(expected, key, now);
        auto shellNew = expected.find(key + "\\shellnew");
        if ((key != ".xqv" && key != ".zip") || shellNew == expected.end())
            continue;
        bool removed = false;
        for (auto v = shellNew->second.begin(); v != shellNew->second.end();) {
            bool own = OwnTemplateValue(key, v->first, v->second, folder);
            removed = removed || own;
            v = own ? shellNew->second.erase(v) : std::next(v);
        }
        if (removed && shellNew->second.empty() && !HasSubKeys(expected, shellNew->first))
            expected.erase(shellNew);
    }
    if (!taken.count(".xqv") || c.unticked.count(0))
        return;
    for (int i = 0; i < 100; ++i)
        if (PointsAtProduct(before, VolumeExtension(i)))
            ReplaceKeyTree(expected, VolumeExtension(i), now);
}

// Every value below the keys whose data holds the folder's path, as the
// program stores its texts: what names the installation folder.
inline std::string ValuesNaming(const RegSnapshot& keys, const std::string& folder)
{
    std::string stored = SnapshotForm() == RegistryForm::Exact ? StoredFromAnsi(folder) : folder;
    std::string out;
    for (auto& [key, values] : keys)
        for (auto& [name, v] : values)
            if (v.data.find(stored) != std::string::npos)
                out += key + " [" + name + "]\n";
    return out;
}

inline std::string DescribeModel()
{
    std::string out;
    for (const AllowedDifference& d : AllowedDifferences)
        out += std::string("  - ") + d.reason + "\n";
    out += "  - Empty keys the shell extension's removal keeps:";
    for (const char* key : EmptyKeysLeft)
        out += std::string(" ") + key;
    return out + "\n";
}

// Every difference between what the model expects and what is there, one
// line each; allowed ones (the empty keys above) are marked.
inline std::vector<std::pair<std::string, bool>> KeyDifferences(const RegSnapshot& expected,
                                                                const RegSnapshot& after, const std::string& root)
{
    std::vector<std::pair<std::string, bool>> out;
    for (auto& [key, values] : after) {
        auto old = expected.find(key);
        if (old == expected.end()) {
            out.push_back({root + " + key " + key + " (" + std::to_string(values.size()) + " values)",
                           values.empty() && EmptyKeyAllowed(key)});
            continue;
        }
        for (auto& [name, value] : values) {
            auto was = old->second.find(name);
            if (was == old->second.end())
                out.push_back({root + " + " + key + " [" + name + "]", false});
            else if (!(was->second == value))
                out.push_back({root + " ~ " + key + " [" + name + "]", false});
        }
        for (auto& [name, value] : old->second)
            if (!values.count(name))
                out.push_back({root + " - " + key + " [" + name + "]", false});
    }
    for (auto& [key, values] : expected)
        if (!after.count(key))
            out.push_back({root + " - key " + key, false});
    return out;
}

inline void SeedForeignOwners()
{
    SetString(HKEY_CLASSES_ROOT, ".zip", "", "Foreign.zip");
    SetString(HKEY_CLASSES_ROOT, ".zip", "Content Type", "application/x-foreign-zip");
    SetString(HKEY_CLASSES_ROOT, ".zip\\ShellNew", "NullFile", "");
    SetString(HKEY_CLASSES_ROOT, "Foreign.zip\\shell\\open\\command", "", "foreign.exe \"%1\"");
    SetString(HKEY_CLASSES_ROOT, ".cab", "", "Foreign.cab");
    SetString(HKEY_CLASSES_ROOT, "Foreign.cab\\shell\\open\\command", "", "foreign.exe \"%1\"");
    SetString(HKEY_CLASSES_ROOT, ".iso", "", "Foreign.iso");
    SetString(HKEY_CLASSES_ROOT, ".iso", "Content Type", "application/x-iso9660-image");
    SetString(HKEY_CLASSES_ROOT, ".rev", "", "Foreign.rev");
    SetString(HKEY_CLASSES_ROOT, ".rev\\OpenWithProgids", "Foreign.rev", "");
    SetString(HKEY_CLASSES_ROOT, ".x05", "", "Foreign.Volume");
    SetString(HKEY_CLASSES_ROOT, ".x05", "Content Type", "application/x-foreign-volume");
    // A key without a default value, and one whose default expands.
    SetString(HKEY_CLASSES_ROOT, ".arj", "Content Type", "application/x-arj");
    HKEY key;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, ".lzh", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        static const char expandable[] = "%SystemRoot%\\foreign.lzh";
        RegSetValueExA(key, "", 0, REG_EXPAND_SZ, (const BYTE*)expandable, sizeof expandable);
        RegCloseKey(key);
    }
}

// The context of a setup with the stored defaults: every type ticked (".iso"
// only where no other program holds it) and shell integration on.
inline RoundTripContext DefaultSetupContext(const RegSnapshot& classesBefore)
{
    std::set<int> ticked;
    for (int t = 0; t < (int)ArchiveTypeExtensions().size(); ++t)
        ticked.insert(t);
    if (!TextOf(FindValue(classesBefore, ".iso", ""), 80).empty() && !PointsAtProduct(classesBefore, ".iso"))
        ticked.erase(11);
    return PlatformContext(ticked, true);
}

// Every difference between two states of the registry, allowed or not.
inline std::vector<std::pair<std::string, bool>> RoundTripDifferences(const RegistryState& before,
                                                                      const RegistryState& after,
                                                                      const RoundTripContext& context)
{
    std::vector<std::pair<std::string, bool>> all;
    for (auto& d : KeyDifferences(ExpectedAfterRoundTrip(before.classes, context), after.classes, "HKCR"))
        all.push_back(d);
    for (auto& d : KeyDifferences(before.user, after.user, "HKCU\\Software"))
        all.push_back(d);
    for (auto& d : KeyDifferences(before.uninstall, after.uninstall, "HKLM"))
        all.push_back(d);
    for (auto& d : KeyDifferences(before.appPaths, after.appPaths, "HKLM"))
        all.push_back(d);
    return all;
}

// The differences the model does not allow, one a line; report gets all.
inline std::string UnexpectedDifferences(const RegistryState& before, const RegistryState& after,
                                         std::string* report = nullptr)
{
    // The model's types are the program's, or it would explain another run.
    ::testing::AssertionResult sameTypes = SameArchiveTypes();
    if (!sameTypes)
        return std::string(sameTypes.message()) + "\n";
    std::string unexpected;
    for (auto& [line, allowed] : RoundTripDifferences(before, after, DefaultSetupContext(before.classes))) {
        if (report)
            *report += (allowed ? "  allowed    " : "  UNEXPECTED ") + line + "\n";
        if (!allowed)
            unexpected += line + "\n";
    }
    return unexpected;
}

}  // namespace wt
