// The product's names as the user, the registry and the shell see them, byte
// for byte. The Wine tests name the shortcuts and keys through the same
// header, so this table is where a changed spelling shows.
#include <gtest/gtest.h>

#include <string>

#include "support/product_names.h"

namespace {

TEST(ProductNames, AreSpelledAsTheSystemSeesThem)
{
    const struct {
        const char* what;
        const char* name;
        const char* spelled;
    } names[] = {
        {"main program", MainProgramFile, "Molvane.exe"},
        {"help file as linked", HelpFileLinkTarget, "Molvane.hlp"},
        {"program group folder", ProgramGroupFolder, "Molvane"},
        {"main link's title", MainLinkTitle, "Molvane"},
        {"main link's file", MainLinkFile, "Molvane.lnk"},
        {"link extension", LinkExtension, ".lnk"},
        {"link description", LinkDescription, "Molvane"},
        {"claim mutex", ClaimMutexName, "Molvane.Uninstall.Running"},
        {"claim owner record", ClaimOwnerName, "Molvane.Uninstall.Owner"},
        {"archive document type", ArchiveDocType, "Molvane"},
        {"ZIP document type", ZipDocType, "Molvane.ZIP"},
        {"recovery document type", RecoveryDocType, "Molvane.REV"},
        {"shell handler", ShellHandlerName, "Molvane"},
        {"shell extension class", ShellExtensionClassName, "Molvane"},
        {"approved shell extension", ShellExtensionApprovedName, "Molvane shell extension"},
        {"settings key", SettingsKeyName, "Software\\Molvane"},
        {"application path key", AppPathKey, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Molvane.exe"},
        {"uninstall entry key", UninstallEntryKey,
         "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane archiver"},
    };
    for (const auto& n : names)
        EXPECT_EQ(std::string(n.spelled), n.name) << n.what;
}

}  // namespace
