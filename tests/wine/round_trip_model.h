// What a setup followed by an uninstall may leave different from before:
// the allowed-differences model of a round trip, written down as data, and
// the foreign owners the round trips seed.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "support/wine_test.h"
#include "uninstall_harness.h"

namespace rt {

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

// The associations' model: an extension key that existed without a default
// value gets an empty one back; the other "ShellNew" values of the native
// and ZIP types are not recorded, so only "FileName" and "NullFile" return.
inline bool ValueChangeAllowed(const std::string& key, const std::string& name, const wt::RegValue* before,
                        const wt::RegValue* after)
{
    bool extension = !key.empty() && key[0] == '.' && key.find('\\') == std::string::npos;
    if (extension && name.empty() && !before && after && after->type == REG_SZ && after->data == std::string(1, '\0'))
        return true;
    bool shellNew = key == ".xqv\\shellnew" || key == ".zip\\shellnew";
    if (shellNew && before && !after && name != "FileName" && name != "NullFile")
        return true;
    // Windows 95, 98 and NT 4.0 take the template as "Data" in the ShellNew
    // key, and giving back removes only "FileName" there.
    bool dataBranch = !wt::NewFilesFromTemplateFiles();
    return shellNew && dataBranch && name == "Data" && !before && after && after->type == REG_BINARY;
}

// Every difference, one line each; allowed ones are marked.
inline std::vector<std::pair<std::string, bool>> Differences(const wt::RegSnapshot& before, const wt::RegSnapshot& after,
                                                       const std::string& root)
{
    std::vector<std::pair<std::string, bool>> out;
    for (const wt::RegChange& c : wt::Changes(before, after)) {
        std::string value = c.key + " [" + c.name + "]";
        switch (c.kind) {
        case wt::RegChange::AddedKey:
            out.push_back({root + " + key " + c.key + " (" + std::to_string(c.valueCount) + " values)",
                           c.valueCount == 0 && EmptyKeyAllowed(c.key)});
            break;
        case wt::RegChange::RemovedKey:
            out.push_back({root + " - key " + c.key, false});
            break;
        case wt::RegChange::AddedValue:
            if (!c.withKey)
                out.push_back({root + " + " + value, ValueChangeAllowed(c.key, c.name, nullptr, c.after)});
            break;
        case wt::RegChange::ChangedValue:
            out.push_back({root + " ~ " + value, false});
            break;
        case wt::RegChange::RemovedValue:
            if (!c.withKey)
                out.push_back({root + " - " + value, ValueChangeAllowed(c.key, c.name, c.before, nullptr)});
            break;
        }
    }
    return out;
}

inline void SeedForeignOwners()
{
    wt::SetString(HKEY_CLASSES_ROOT, ".zip", "", "Foreign.zip");
    wt::SetString(HKEY_CLASSES_ROOT, ".zip", "Content Type", "application/x-foreign-zip");
    wt::SetString(HKEY_CLASSES_ROOT, ".zip\\ShellNew", "NullFile", "");
    wt::SetString(HKEY_CLASSES_ROOT, "Foreign.zip\\shell\\open\\command", "", "foreign.exe \"%1\"");
    wt::SetString(HKEY_CLASSES_ROOT, ".cab", "", "Foreign.cab");
    wt::SetString(HKEY_CLASSES_ROOT, "Foreign.cab\\shell\\open\\command", "", "foreign.exe \"%1\"");
    wt::SetString(HKEY_CLASSES_ROOT, ".iso", "", "Foreign.iso");
    wt::SetString(HKEY_CLASSES_ROOT, ".iso", "Content Type", "application/x-iso9660-image");
}

// Every difference between two states of the registry, allowed or not.
inline std::vector<std::pair<std::string, bool>> AllDifferences(const uh::RegistryState& before,
                                                                const uh::RegistryState& after)
{
    std::vector<std::pair<std::string, bool>> all;
    for (auto& d : Differences(before.classes, after.classes, "HKCR"))
        all.push_back(d);
    for (auto& d : Differences(before.user, after.user, "HKCU\\Software"))
        all.push_back(d);
    for (auto& d : Differences(before.uninstall, after.uninstall, "HKLM"))
        all.push_back(d);
    for (auto& d : Differences(before.appPaths, after.appPaths, "HKLM"))
        all.push_back(d);
    return all;
}

// The differences the model does not allow, one a line; report gets all.
inline std::string Unexpected(const uh::RegistryState& before, const uh::RegistryState& after,
                              std::string* report = nullptr)
{
    std::string unexpected;
    for (auto& [line, allowed] : AllDifferences(before, after)) {
        if (report)
            *report += (allowed ? "  allowed    " : "  UNEXPECTED ") + line + "\n";
        if (!allowed)
            unexpected += line + "\n";
    }
    return unexpected;
}

}  // namespace rt
