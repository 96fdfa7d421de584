#include "integration/options.h"

#include "integration/associations.h"
#include "integration/doc_types.h"
#include "integration/ownership.h"
#include "integration/shell_extension.h"
#include "integration/shortcuts.h"
#include "registry/registry.h"
#include "support/test_hooks.h"
#include "support/text.h"

enum { TypeSubKeyCapacity = 16, TypeNameCapacity = 80 };

static const char SetValue[] = "Set";
static const char LinksKey[] = "Setup\\Links";
static const char SetupKey[] = "Setup";

// The stored flags other than the archive types, in storing order.
static const struct {
    int flag;
    const char* subKey;
    const char* valueName;
    // Counts while nothing is stored, so a first run starts with the program group, shell
    // extension and menu icons on.
    DWORD defaultValue;
} OtherFlags[] = {
    {FlagDesktop, LinksKey, "Desktop", 0},        {FlagStartMenu, LinksKey, "StartMenu", 0},
    {FlagProgramGroup, LinksKey, "Programs", 1},  {FlagShellExt, SetupKey, "ShellExt", 1},
    {FlagCascadedMenu, SetupKey, "CascadedMenu", 0}, {FlagMenuIcons, SetupKey, "MenuIcons", 1},
};

// Every row's list begins with an extension, ends with an empty name, and
// its key extension fits "Setup\<key extension>". A list without its empty
// name does not compile: reading past a literal's end is no constant
// expression.
static constexpr bool ArchiveRowsFit()
{
    for (const ArchiveType& type : ArchiveTypes) {
        const char* name = type.extensions;
        // sizeof counts the terminating zero of "Setup" and the 1 is the backslash: 6 + 1 + 9 =
        // 16, so a key extension may have 9 characters with its dot.
        if (name[0] != '.' || sizeof SetupKey + 1 + __builtin_strlen(name) > TypeSubKeyCapacity)
            return false;
        while (*name)
            name += __builtin_strlen(name) + 1;
    }
    return true;
}
static_assert(ArchiveRowsFit(), "an archive type's row is malformed");

// The list's first name stands for the whole row, so its other extensions share one choice.
// JoinPath's result can be ignored because ArchiveRowsFit has proved the length.
static void TypeSubKey(const ArchiveType& type, char* subKey)
{
    JoinPath(subKey, TypeSubKeyCapacity, SetupKey, type.extensions);
}

// The extension names a type that is neither empty nor the product's.
static bool HeldByAnotherProgram(const char* extension)
{
    char typeName[TypeNameCapacity];
    ReadRegString(HKEY_CLASSES_ROOT, extension, "", typeName, "", sizeof typeName);
    return typeName[0] != '\0' && !IsProductType(typeName);
}

static unsigned char ReadFlag(const char* subKey, const char* valueName, DWORD defaultValue)
{
    return ReadSettingsDword(subKey, valueName, defaultValue) != 0 ? 1 : 0;
}

void ReadIntegrationOptions(IntegrationOptions& options)
{
    for (int flag = 0; flag < ArchiveTypeCount; ++flag) {
        const ArchiveType& type = ArchiveTypes[flag];
        char subKey[TypeSubKeyCapacity];
        TypeSubKey(type, subKey);
        options.flag[flag] = ReadFlag(subKey, SetValue, 1);
        // An extension without an owner keeps its flag; one that names another program's type is
        // switched off, whatever was read.
        if ((type.traits & FollowsHolder) && HeldByAnotherProgram(type.extensions))
            options.flag[flag] = 0;
    }
    for (const auto& other : OtherFlags)
        options.flag[other.flag] = ReadFlag(other.subKey, other.valueName, other.defaultValue);
}

void ReadChoicesToConfirm(IntegrationOptions& options)
{
    // Clears what the caller left in the structure before the stored choices are read into it.
    options = IntegrationOptions();
    ReadIntegrationOptions(options);
}

void StoreIntegrationOptions(const IntegrationOptions& options)
{
    for (int flag = 0; flag < ArchiveTypeCount; ++flag) {
        const ArchiveType& type = ArchiveTypes[flag];
        // The flag may be 0 just because another program holds the extension now; stored, that 0
        // would keep the type off after the holder is gone.
        if (type.traits & FollowsHolder)
            continue;
        char subKey[TypeSubKeyCapacity];
        TypeSubKey(type, subKey);
        WriteSettingsDword(subKey, SetValue, options.flag[flag] ? 1 : 0);
    }
    for (const auto& other : OtherFlags)
        WriteSettingsDword(other.subKey, other.valueName, options.flag[other.flag] ? 1 : 0);
}

void RemoveEarlierIntegration()
{
    // Those records name no folder: they are this installation's unless the
    // uninstall entry names another one, whose they are then.
    if (UninstallEntryOwner() >= 0)
        GiveBackEarlierAssociations();
    RemoveEarlierShellExtension();
    RemoveEarlierShortcuts();
    RemoveEarlierDocumentTypes();
}

void ApplyIntegration(const IntegrationOptions& options, char* groupPath)
{
    // An installation set up by the earlier layout is removed by its rules
    // first, and set up again with a record of its own: its values would
    // otherwise be recorded as their own previous owners'.
    // Each setup run counts the record's stamp up: the run that took a
    // value last is known by it.
    if (!OpenOwnership(false))
        RemoveEarlierIntegration();
    OpenOwnership(true);
    TEST_STAMP("OpenOwnership");
    RegisterAppPath();
    TEST_STAMP("RegisterAppPath");
    ApplyShellExtension(options);
    TEST_STAMP("ApplyShellExtension");
    ApplyFileAssociations(options);
    TEST_STAMP("ApplyFileAssociations");
    RegisterDocumentTypes();
    TEST_STAMP("RegisterDocumentTypes");
    ApplyShortcuts(options, groupPath);
    TEST_STAMP("ApplyShortcuts");
}

// The choices first, so that the settings key is there from the first
// write; the uninstall entry once the integration is whole
// (README.md: What a killed run leaves). One copy for the setup dialog and
// the silent setup.
__attribute__((noinline)) void ApplySetupChoices(const IntegrationOptions& options, char* groupPath)
{
    KeepKeysOpen keep;
    StoreIntegrationOptions(options);
    TEST_STAMP("options stored");
    ApplyIntegration(options, groupPath);
    RegisterUninstallEntry();
    TEST_STAMP("RegisterUninstallEntry");
}
