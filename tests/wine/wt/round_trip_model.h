// What setups followed by an uninstall leave of other programs'
// registrations: the model of a round trip, and the foreign owners the
// round trips seed.
//
// The program records every value it takes with what the value held
// before, and gives it back while it holds what the program wrote: after the
// uninstall the registry is what it was before the first setup, byte for
// byte, but for keys another program took back in between (TakenBack).
// Beyond that only the empty keys below may appear.
#pragma once
#include <windows.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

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
    return false;
}

// What the setups of a round trip chose.
struct RoundTripContext {
    std::set<int> ticked;   // archive types associated by the last setup
    bool shellIntegration;  // flag 23, the same in every setup
    bool dataBranch;        // "New" templates as registry bytes (Windows 95, 98, NT 4.0)
    int takenVolumes;       // volumes .x00 onward that associating takes
};

inline RoundTripContext PlatformContext(std::set<int> ticked, bool shellIntegration)
{
    std::string v = Env("MOLVANE_WINE_VERSION");
    bool nineX = v == "win95" || v == "win98" || v == "winme";
    bool dataBranch = v == "win95" || v == "win98" || v == "nt40";
    return {std::move(ticked), shellIntegration, dataBranch, nineX ? 100 : 30};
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

// A value the program records whole, and so takes: its name reaches the
// program whole through the narrow calls it lists names with, and name and
// data fit its buffers. Any other value stays where it is.
inline bool Recordable(const std::string& name, const RegValue& v)
{
    bool exact = SnapshotForm() == RegistryForm::Exact;
    size_t length = exact ? CallNameLength(name) : name.size();
    return (!exact || InAnsiCodePage(name)) && length < ValueNameCapacity && v.data.size() <= ValueDataCapacity;
}

// Absent, or recordable.
inline bool RecordableIn(const RegSnapshot& keys, const std::string& key, const std::string& name)
{
    const RegValue* v = FindValue(keys, key, name);
    return !v || Recordable(name, *v);
}

inline bool HasSubKeys(const RegSnapshot& keys, const std::string& key)
{
    auto below = keys.lower_bound(key + "\\");
    return below != keys.end() && below->first.compare(0, key.size() + 1, key + "\\") == 0;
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

// The product's "New" template file for an extension of the native or the
// ZIP type, as the ShellNew key's "FileName" names it.
inline RegValue TemplateFileName(const std::string& ext, const std::string& folder)
{
    return SnapshotSz(Join(folder, ext == ".xqv" ? "xqvnew.dat" : "zipnew.dat"));
}

// When another program wrote the default value of keys the product held:
// after the last setup, or before one, which then takes them again.
enum class Retaken { AfterLastSetup, BeforeASetup };

// Another program wrote the default value of the keys taken, now is the
// registry just after. Every other key comes back as before, each volume by
// its own record, whoever took the native extension.
//
// Retaken after the last setup: in and below each key the values stay as
// that program has them, whoever wrote their bytes: the product's deletions
// stay too, and so do the template's bytes ("Data"), which say nothing of
// whose they are. Only what names this installation's files goes back to
// what it held before the setups: the template's "FileName" in the ShellNew
// key of the native and the ZIP extension, while it still names the
// product's file; a ShellNew key the product made goes once that leaves it
// empty.
//
// Retaken before a setup: that setup drops what was recorded of each key
// and below it, and records what is there as the previous owner's, the
// ShellNew key and its values included; the key comes back as it was then,
// but for the template's "FileName", which names this installation and so
// is nobody's to give back: it goes, and the ShellNew key that held it
// stays.
inline void TakenBack(RegSnapshot& expected, const RegSnapshot& before, const std::set<std::string>& taken,
                      const RegSnapshot& now, const std::string& folder, Retaken when)
{
    for (const std::string& key : taken) {
        ReplaceKeyTree(expected, key, now);
        std::string shellNew = key + "\\shellnew";
        auto values = expected.find(shellNew);
        if ((key != ".xqv" && key != ".zip") || values == expected.end())
            continue;
        auto file = values->second.find("FileName");
        if (file == values->second.end() || !(file->second == TemplateFileName(key, folder)))
            continue;
        const RegValue* was = FindValue(before, shellNew, "FileName");
        if (was && when == Retaken::AfterLastSetup)
            file->second = *was;
        else
            values->second.erase(file);
        if (when == Retaken::AfterLastSetup && !before.count(shellNew) && values->second.empty() &&
            !HasSubKeys(expected, shellNew))
            expected.erase(values);
    }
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
    std::string out =
        "  - Every value the setups took comes back as it was before them, type and bytes, whatever it held "
        "(the product's own type names in any letter case too), and every key they made goes once empty.\n"
        "  - In and below a key whose default value another program wrote while the product held it, the values "
        "stay as that program has them, but for the \"FileName\" naming the product's template, which goes back; "
        "a setup after that records the key afresh, and it comes back as that program had it, without that "
        "\"FileName\".\n"
        "  - Empty keys the shell makes:";
    for (const char* key : ShellKeysLeft)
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

// Every difference between two states of the registry, allowed or not.
inline std::vector<std::pair<std::string, bool>> RoundTripDifferences(const RegistryState& before,
                                                                      const RegistryState& after)
{
    std::vector<std::pair<std::string, bool>> all;
    for (auto& d : KeyDifferences(before.classes, after.classes, "HKCR"))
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
    std::string unexpected;
    for (auto& [line, allowed] : RoundTripDifferences(before, after)) {
        if (report)
            *report += (allowed ? "  allowed    " : "  UNEXPECTED ") + line + "\n";
        if (!allowed)
            unexpected += line + "\n";
    }
    return unexpected;
}

}  // namespace wt
