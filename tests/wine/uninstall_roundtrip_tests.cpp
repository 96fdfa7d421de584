// A whole life of the product under the NT family: foreign owners of .zip,
// .cab and .iso, a silent setup, then uninstall through the removal script.
// Afterwards the registry and the shell folders must be as before setup,
// apart from the differences the product's design leaves, written down below.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "support/wine_test.h"
#include "uninstall_harness.h"

namespace {

// Keys that stay behind, empty, by design: the shell extension's removal
// deletes only the default value of its handler keys under the shell's
// shared types, and only the class-named key below "exefile", so these keys
// (and any of their ancestors that did not exist before) remain without values.
const char* const EmptyKeysLeft[] = {
    "*\\shellex\\contextmenuhandlers\\molvane",        "folder\\shellex\\contextmenuhandlers\\molvane",
    "folder\\shellex\\dragdrophandlers\\molvane",      "drive\\shellex\\dragdrophandlers\\molvane",
    "directory\\shellex\\contextmenuhandlers\\molvane", "directory\\shellex\\dragdrophandlers\\molvane",
    "exefile\\shellex\\propertysheethandlers",
};

// Not the product's: the folder window that setup opens on the program group
// is Wine's explorer, which creates its settings key when it starts.
const char* const ShellKeysLeft[] = {
    "software\\microsoft\\windows\\currentversion\\explorer\\advanced",
};

bool EmptyKeyAllowed(const std::string& key)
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
bool ValueChangeAllowed(const std::string& key, const std::string& name, const wt::RegValue* before,
                        const wt::RegValue* after)
{
    bool extension = !key.empty() && key[0] == '.' && key.find('\\') == std::string::npos;
    if (extension && name.empty() && !before && after && after->type == REG_SZ && after->data == std::string(1, '\0'))
        return true;
    bool shellNew = key == ".xqv\\shellnew" || key == ".zip\\shellnew";
    return shellNew && before && !after && name != "FileName" && name != "NullFile";
}

// Every difference, one line each; allowed ones are marked.
std::vector<std::pair<std::string, bool>> Differences(const wt::RegSnapshot& before, const wt::RegSnapshot& after,
                                                       const std::string& root)
{
    std::vector<std::pair<std::string, bool>> out;
    for (auto& [key, values] : after) {
        auto old = before.find(key);
        if (old == before.end()) {
            out.push_back({root + " + key " + key + " (" + std::to_string(values.size()) + " values)",
                           values.empty() && EmptyKeyAllowed(key)});
            continue;
        }
        for (auto& [name, value] : values) {
            auto was = old->second.find(name);
            if (was == old->second.end())
                out.push_back({root + " + " + key + " [" + name + "]",
                               ValueChangeAllowed(key, name, nullptr, &value)});
            else if (!(was->second == value))
                out.push_back({root + " ~ " + key + " [" + name + "]", false});
        }
        for (auto& [name, value] : old->second)
            if (!values.count(name))
                out.push_back({root + " - " + key + " [" + name + "]", ValueChangeAllowed(key, name, &value, nullptr)});
    }
    for (auto& [key, values] : before)
        if (!after.count(key))
            out.push_back({root + " - key " + key, false});
    return out;
}

void SeedForeignOwners()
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

TEST(RoundTrip, SetupThenUninstallLeavesOnlyWhatTheDesignLeaves)
{
    uh::Sandbox box("Molvane");
    wt::MakeInstallFolder(box.Folder(), wt::Build::Release);
    wt::WriteFile(box.Path("Uninstall.lst"),
                  "Molvane.exe\r\nxqvext.dll\r\nxqvnew.dat\r\nzipnew.dat\r\nMolvane.hlp\r\nXqv.txt\r\n");
    wt::WriteFile(box.Path("Molvane.hlp"), "help");
    wt::WriteFile(box.Path("Xqv.txt"), "manual");
    SeedForeignOwners();
    uh::RegistryState before = uh::Registry();
    auto links = uh::ShellFolders();

    // Started from outside the installation folder: the folder window that
    // setup opens afterwards is a new explorer process under Wine, and it
    // would keep the current directory it inherits, so "rd" could not
    // remove that folder.
    ASSERT_EQ(0u, wt::Run("\"" + box.Exe() + "\" /setup /s", box.Root(), 60000));
    ASSERT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", "")) << "setup did not associate .xqv";
    EXPECT_EQ("Molvane.ZIP", wt::ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
    EXPECT_EQ("Foreign.iso", wt::ReadString(HKEY_CLASSES_ROOT, ".iso", ""));

    wt::Child child;
    box.Run(child, IDYES);
    EXPECT_EQ(0u, child.Wait(60000));
    EXPECT_TRUE(uh::WaitUntil(30000, [&] { return !wt::FileExists(box.Folder()) && !wt::FileExists(box.Script()); }))
        << "the removal script did not finish; left: " << uh::DiffMaps({}, uh::Tree(box.Folder()));

    uh::RegistryState after = uh::Registry();
    std::vector<std::pair<std::string, bool>> all;
    for (auto& d : Differences(before.classes, after.classes, "HKCR"))
        all.push_back(d);
    for (auto& d : Differences(before.user, after.user, "HKCU\\Software"))
        all.push_back(d);
    for (auto& d : Differences(before.uninstall, after.uninstall, "HKLM"))
        all.push_back(d);
    for (auto& d : Differences(before.appPaths, after.appPaths, "HKLM"))
        all.push_back(d);
    std::string unexpected, report;
    for (auto& [line, allowed] : all) {
        report += (allowed ? "  allowed    " : "  UNEXPECTED ") + line + "\n";
        if (!allowed)
            unexpected += line + "\n";
    }
    printf("Differences after the round trip:\n%s", report.c_str());
    EXPECT_EQ("", unexpected);
    EXPECT_EQ("", uh::DiffMaps(links, uh::ShellFolders()));
    EXPECT_EQ("Foreign.zip", wt::ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
    EXPECT_EQ("Foreign.cab", wt::ReadString(HKEY_CLASSES_ROOT, ".cab", ""));
}

}  // namespace
