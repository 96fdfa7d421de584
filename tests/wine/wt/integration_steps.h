// What the in-process round trips share: the keys the product takes over,
// the registry as they set and read it, and a setup run as the program runs
// its steps (without shortcuts, which are files, not registrations).
#pragma once
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "wine/wt/archive_tables.h"
#include "integration/doc_types.h"
#include "integration/options.h"
#include "wine/wt/round_trip_model.h"
#include "support/platform.h"
#include "wine/wt/wine_test.h"

namespace wt {

// The archive types' extensions, ".rev" and the volumes .x00 to .x99.
inline std::vector<std::string> OwnedKeys()
{
    std::vector<std::string> keys;
    for (auto& type : ArchiveTypeExtensions())
        keys.insert(keys.end(), type.begin(), type.end());
    keys.push_back(".rev");
    for (int i = 0; i < 100; ++i)
        keys.push_back(VolumeExtension(i));
    return keys;
}

// Those keys and everything below them, from HKEY_CLASSES_ROOT, in the
// form the model is given (SnapshotForm).
inline RegSnapshot ReadClassesKeys(const std::vector<std::string>& keys)
{
    bool exact = SnapshotForm() == RegistryForm::Exact;
    RegSnapshot all;
    for (auto& key : keys)
        for (auto& entry : exact ? ExactSnapshot(HKEY_CLASSES_ROOT, key) : Snapshot(HKEY_CLASSES_ROOT, key))
            all.insert(entry);
    return all;
}

// Whatever names the keys below hold.
inline void ClearOwnedKeys()
{
    for (auto& key : OwnedKeys())
        ExactDeleteTree(HKEY_CLASSES_ROOT, key);
    for (const char* key : {"Molvane", "Molvane.ZIP", "Molvane.REV"})
        ExactDeleteTree(HKEY_CLASSES_ROOT, key);
    ExactDeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
}

// Stores the bytes as given. A byte other than NUL follows them, or the
// registry would take a NUL behind a string without terminator along.
inline bool NarrowPut(HKEY root, const std::string& path, const std::string& name, DWORD type, const std::string& bytes)
{
    HKEY key;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    std::string guarded = bytes + 'x';
    bool ok = RegSetValueExA(key, name.c_str(), 0, type, (const BYTE*)guarded.data(), (DWORD)bytes.size()) ==
              ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// A test of other programs' keys below the given top keys of
// HKEY_CLASSES_ROOT: the program's archive types held against the tests',
// snapshots exact, those keys and the ones the product takes over cleared
// before and after it.
template <class Base>
class SeededClassesTest : public Base {
protected:
    virtual std::set<std::string> SeededKeys() const = 0;
    void SetUp() override
    {
        ASSERT_TRUE(SameArchiveTypes());
        SnapshotForm() = RegistryForm::Exact;
        Clear();
    }
    void TearDown() override { Clear(); }
    void Clear() const
    {
        ClearOwnedKeys();
        for (const std::string& key : SeededKeys())
            ExactDeleteTree(HKEY_CLASSES_ROOT, key);
    }
    // Everything below the seeded keys.
    RegSnapshot Seeded() const
    {
        RegSnapshot all;
        for (const std::string& key : SeededKeys())
            for (auto& entry : ExactSnapshot(HKEY_CLASSES_ROOT, key))
                all.insert(entry);
        return all;
    }
};

inline std::set<int> AllArchiveTypes()
{
    std::set<int> all;
    for (int t = 0; t < ArchiveTypeCount; ++t)
        all.insert(t);
    return all;
}

// A setup with these types ticked: the options stored, the integration
// applied, the uninstall entry registered.
inline void RunSetupSteps(const std::set<int>& types, bool shellIntegration)
{
    IntegrationOptions options{};
    for (int t : types)
        options.flag[t] = 1;
    options.flag[FlagShellExt] = shellIntegration ? 1 : 0;
    StoreIntegrationOptions(options);
    char group[PathCapacity] = "";
    ApplyIntegration(options, group);
    RegisterUninstallEntry();
}

}  // namespace wt
