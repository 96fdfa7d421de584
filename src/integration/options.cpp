#include "integration/options.h"

#include "integration/associations.h"
#include "integration/doc_types.h"
#include "integration/shell_extension.h"
#include "integration/shortcuts.h"
#include "registry/registry.h"
#include "support/test_hooks.h"
#include "support/text.h"

const char* const ArchiveKeyExtensions[ArchiveTypeCount] = {".xqv", ".zip", ".cab", ".arj", ".lzh", ".ace",
                                                            ".tar", ".gz",  ".uue", ".bz2", ".jar", ".iso"};

enum { TypeSubKeyCapacity = 16, TypeNameCapacity = 80 };

static const char SetValue[] = "Set";
static const char LinksKey[] = "Setup\\Links";
static const char SetupKey[] = "Setup";

// The stored flags other than the archive types, in storing order.
static const struct {
    int flag;
    const char* subKey;
    const char* valueName;
    DWORD defaultValue;
} OtherFlags[] = {
    {FlagDesktop, LinksKey, "Desktop", 0},        {FlagStartMenu, LinksKey, "StartMenu", 0},
    {FlagProgramGroup, LinksKey, "Programs", 1},  {FlagShellExt, SetupKey, "ShellExt", 1},
    {FlagCascadedMenu, SetupKey, "CascadedMenu", 0}, {FlagMenuIcons, SetupKey, "MenuIcons", 1},
};

// "Setup\<key extension>"; the extensions are short constants, so it fits.
static void TypeSubKey(int type, char* subKey)
{
    JoinPath(subKey, TypeSubKeyCapacity, SetupKey, ArchiveKeyExtensions[type]);
}

static unsigned char ReadFlag(const char* subKey, const char* valueName, DWORD defaultValue)
{
    return ReadSettingsDword(subKey, valueName, defaultValue) != 0 ? 1 : 0;
}

void ReadIntegrationOptions(IntegrationOptions& options)
{
    for (int type = 0; type < ArchiveTypeCount; ++type) {
        char subKey[TypeSubKeyCapacity];
        TypeSubKey(type, subKey);
        options.flag[type] = ReadFlag(subKey, SetValue, 1);
    }
    // ISO is offered unless another program's type owns ".iso" now.
    char typeName[TypeNameCapacity];
    ReadRegString(HKEY_CLASSES_ROOT, ".iso", "", typeName, "", sizeof typeName);
    if (typeName[0] != '\0' && !IsProductType(typeName))
        options.flag[FlagIso] = 0;
    for (const auto& other : OtherFlags)
        options.flag[other.flag] = ReadFlag(other.subKey, other.valueName, other.defaultValue);
}

void ReadChoicesToConfirm(IntegrationOptions& options)
{
    options = IntegrationOptions();
    ReadIntegrationOptions(options);
}

void StoreIntegrationOptions(const IntegrationOptions& options)
{
    // The ISO choice is never stored: it follows the ISO rule on every read.
    for (int type = 0; type < FlagIso; ++type) {
        char subKey[TypeSubKeyCapacity];
        TypeSubKey(type, subKey);
        WriteSettingsDword(subKey, SetValue, options.flag[type] ? 1 : 0);
    }
    for (const auto& other : OtherFlags)
        WriteSettingsDword(other.subKey, other.valueName, options.flag[other.flag] ? 1 : 0);
}

void ApplyIntegration(const IntegrationOptions& options, char* groupPath)
{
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
