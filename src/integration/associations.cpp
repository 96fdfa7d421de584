#include "integration/associations.h"

#include <windows.h>

#include "integration/association_backup.h"
#include "integration/ownership.h"
#include "registry/registry.h"
#include "support/guarded_deletion.h"
#include "support/platform.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "support/product_names.h"

namespace {

const char ContentTypeValue[] = "Content Type";

enum { OwnerCapacity = 80, TypeCapacity = 512, VolumeCount = 100, NtVolumeCount = 30 };

// The empty archives that the shell's "New" menu makes, native and ZIP.
const struct {
    const char* file;
    unsigned char size;
    unsigned char bytes[22];
} Templates[2] = {
    {NativeTemplateFile, 20, {'X', 'q', 'v', '!', 0x1A, 0x07, 0x00, 0xCF, 0x90, 0x73, 0x00, 0x00, 0x0D}},
    {ZipTemplateFile, 22, {0x50, 0x4B, 0x05, 0x06}},
};

struct Extension {
    OwnedKey key;
    bool native;
    bool zip;
};

// The record of the volume ".x00" to ".x99" at index.
bool ComposeVolumeKey(OwnedKey& volume, int index)
{
    char name[8] = {'.', 'x', (char)('0' + index / 10), (char)('0' + index % 10)};
    return ComposeOwnedKey(volume, name, false);
}

// The key is pointed at the product's document type, its previous owner
// recorded (ownership.h); a key whose default value cannot be recorded
// stays as it is (false). A key another program took since the last
// setup is that program's now, with all it holds, whatever bytes: what the
// record held of it goes, and what is there is recorded afresh as the
// previous owner's.
__attribute__((noinline)) bool TakeOver(const char* key, const char* docType)
{
    if (TakenSince(HKEY_CLASSES_ROOT, key))
        ForgetKey(HKEY_CLASSES_ROOT, key);
    return TakeString(HKEY_CLASSES_ROOT, key, "", docType) &&
           TakeValue(HKEY_CLASSES_ROOT, key, ContentTypeValue, REG_NONE, NULL, 0);
}

// The template is written under a temporary name and renamed, so that a
// write cut short never leaves a truncated template that later setups would
// keep; the rename never replaces a file that appeared in the meantime.
// (README.md: What a killed run leaves)
void CreateTemplateFile(const char* path, const unsigned char* bytes, DWORD size)
{
    char temporary[PathCapacity];
    if (!CopyText(temporary, sizeof temporary, path) || !AppendText(temporary, sizeof temporary, ".tmp"))
        return;
    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    TEST_FAULT_POINT();
    DWORD written = 0;
    bool complete = WriteFile(file, bytes, size, &written, NULL) && written == size;
    complete = CloseHandle(file) && complete;
    TEST_FAULT_POINT();
    if (!complete || !MoveFileA(temporary, path))
        GuardedDeleteFile(temporary);
}

void RegisterTemplate(const Extension& ext)
{
    const auto& empty = Templates[ext.zip];
    const char* shellNew = ext.key.shellNew;
    // The previous values go, but not the key: a sub-key another program
    // keeps below it survives on every Windows family.
    TakeAwayValues(HKEY_CLASSES_ROOT, shellNew);
    // Windows ME and 2000 onward create "New" files from a template file;
    // Windows 95, 98 and NT 4.0 take the bytes from the registry.
    if (MeOr2000OnWard()) {
        char path[PathCapacity];
        if (!SiblingPath(path, empty.file))
            return;
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
            CreateTemplateFile(path, empty.bytes, empty.size);
        TakeString(HKEY_CLASSES_ROOT, shellNew, "FileName", path);
    } else {
        TakeValue(HKEY_CLASSES_ROOT, shellNew, "Data", REG_BINARY, empty.bytes, empty.size);
    }
}

// Taking over and giving back stay out of line (as TakeOver does): inlined
// into the type loop, each would be copied for the native and ZIP types.
__attribute__((noinline)) void Associate(const Extension& ext, const IntegrationOptions& options)
{
    if (!TakeOver(ext.key.name, ext.zip ? ZipDocType : ArchiveDocType))
        return;
    if (ext.native) {
        int count = NtFamily() ? NtVolumeCount : VolumeCount;
        for (int i = 0; i < count; ++i) {
            OwnedKey volume;
            if (ComposeVolumeKey(volume, i))
                TakeOver(volume.name, ArchiveDocType);
        }
    }
    if ((ext.native || ext.zip) && options.flag[FlagShellExt])
        RegisterTemplate(ext);
}

// The previous owner's texts, all that some records hold; a record without
// an exact copy of the previous state is given back from them alone.
struct TextRecord {
    bool existed;
    char type[TypeCapacity];
    char content[TypeCapacity];
};

void ReadTextRecord(const OwnedKey& key, TextRecord& record)
{
    record.existed = ReadSettingsDword(key.backup, "Exist", 1) != 0;
    ReadSettingsString(key.backup, "Type", record.type, "", sizeof record.type);
    if (IsProductType(record.type))
        record.type[0] = '\0';
    ReadSettingsString(key.backup, "Content", record.content, "", sizeof record.content);
}

// The default value, which says whose the key is, goes back last, so that
// a run dying on the way leaves the key to the next one.
// (README.md: What a killed run leaves)
void GiveBackFromTexts(const OwnedKey& key, const TextRecord& record)
{
    if (record.existed) {
        if (record.content[0])
            WriteRegString(HKEY_CLASSES_ROOT, key.name, ContentTypeValue, record.content);
        else
            DeleteRegValue(HKEY_CLASSES_ROOT, key.name, ContentTypeValue);
        char shellNew[PathCapacity];
        ReadSettingsString(key.backup, "ShellNew", shellNew, "", sizeof shellNew);
        DeleteRegValue(HKEY_CLASSES_ROOT, key.shellNew, "FileName");
        if (shellNew[0] == '*')
            WriteRegString(HKEY_CLASSES_ROOT, key.shellNew, "NullFile", "");
        else if (shellNew[0])
            WriteRegString(HKEY_CLASSES_ROOT, key.shellNew, "FileName", shellNew);
        WriteClassDefault(key.name, record.type);
    } else {
        DeleteClassKey(key.shellNew);
        DeleteClassKey(key.name);
    }
}

// A volume without a record of its own (it already named the product when
// the product took it, or its record was never written) follows the native
// extension's recorded owner: the values come from the native extension's
// exact copy where its record holds one.
void GiveBackVolumeFromTexts(const char* volume, const OwnedKey& nativeKey, const TextRecord& native)
{
    if (native.existed && native.type[0]) {
        if (native.content[0] && !GiveBackRecordedValue(nativeKey, ContentTypeValue, volume))
            WriteRegString(HKEY_CLASSES_ROOT, volume, ContentTypeValue, native.content);
        if (!GiveBackRecordedValue(nativeKey, "", volume))
            WriteClassDefault(volume, native.type);
    } else {
        DeleteClassKey(volume);
    }
}

// The native type is given up: every volume still pointing at the product
// goes back to its own record; one without a record follows the native
// extension's, and only while that extension is still the product's.
void GiveBackVolumes(const OwnedKey& nativeKey, const TextRecord* native)
{
    for (int i = 0; i < VolumeCount; ++i) {
        OwnedKey volume;
        if (!ComposeVolumeKey(volume, i))
            continue;
        bool recorded = HasEarlierRecord(volume);
        if (IsOwnedByProduct(volume.name) && !(recorded && GiveBackWhole(volume)) && native)
            GiveBackVolumeFromTexts(volume.name, nativeKey, *native);
        if (recorded)
            ForgetEarlierRecord(volume);
    }
}

// An extension another program holds now, set up by the earlier layout:
// of the "New" template only "FileName" goes, and only while it names a
// file of this installation. Equal bytes say nothing of whose a value is:
// "Data" holding the empty archive's bytes is every zip handler's.
void RemoveEarlierTemplate(const Extension& ext)
{
    const char* shellNew = ext.key.shellNew;
    if (ValueNamesThisInstallation(HKEY_CLASSES_ROOT, shellNew, "FileName")) {
        DeleteRegValue(HKEY_CLASSES_ROOT, shellNew, "FileName");
        DeleteRegKeyIfEmpty(HKEY_CLASSES_ROOT, shellNew);
    }
}

// Gives back what a setup of the earlier layout took, from its records:
// only a key with a record that still names the product (and the volumes
// following the native extension's record) goes back.
__attribute__((noinline)) void GiveBackEarlier(const Extension& ext)
{
    bool recorded = HasEarlierRecord(ext.key);
    bool owned = recorded && IsOwnedByProduct(ext.key.name);
    TextRecord record;
    if (owned)
        ReadTextRecord(ext.key, record);
    // The volumes first: those without a record of their own follow the
    // native extension only while it is still the product's, so a run that
    // died after giving the extension back could not give them back.
    // (README.md: What a killed run leaves)
    if (ext.native)
        GiveBackVolumes(ext.key, owned ? &record : nullptr);
    if (!owned) {
        if (ext.native || ext.zip)
            RemoveEarlierTemplate(ext);
    } else if (!GiveBackWhole(ext.key)) {
        GiveBackFromTexts(ext.key, record);
    }
    if (recorded)
        ForgetEarlierRecord(ext.key);
}

// The type is given up: what the record says this installation took of
// the extension, and of the volumes for the native one, goes back.
__attribute__((noinline)) void GiveBack(const Extension& ext)
{
    if (ext.native)
        for (int i = 0; i < VolumeCount; ++i) {
            OwnedKey volume;
            if (ComposeVolumeKey(volume, i))
                GiveBackKey(HKEY_CLASSES_ROOT, volume.name);
        }
    GiveBackKey(HKEY_CLASSES_ROOT, ext.key.name);
}

}  // namespace

// Each extension of every type is associated or given back by the choices,
// or, without them, given back by the earlier layout's records.
static void ApplyToExtensions(const IntegrationOptions* options)
{
    for (int flag = 0; flag < ArchiveTypeCount; ++flag) {
        const ArchiveType& type = ArchiveTypes[flag];
        for (const char* name = type.extensions; *name; name += TextLength(name) + 1) {
            Extension ext;
            if (!ComposeOwnedKey(ext.key, name, true))
                continue;
            ext.native = type.traits & NativeFormat;
            ext.zip = type.traits & ZipFormat;
            if (!options)
                GiveBackEarlier(ext);
            else if (options->flag[flag])
                Associate(ext, *options);
            else
                GiveBack(ext);
        }
    }
}

void ApplyFileAssociations(const IntegrationOptions& options) { ApplyToExtensions(&options); }

void GiveBackEarlierAssociations() { ApplyToExtensions(nullptr); }

bool IsProductType(const char* type)
{
    return AsciiEqualNoCase(type, ArchiveDocType) || AsciiEqualNoCase(type, ZipDocType);
}

bool IsOwnedByProduct(const char* extension)
{
    char type[OwnerCapacity];
    ReadRegString(HKEY_CLASSES_ROOT, extension, "", type, "", sizeof type);
    return IsProductType(type);
}
