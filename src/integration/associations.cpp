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

enum { OwnerCapacity = 80, VolumeCount = 100, NtVolumeCount = 30 };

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
// stays as it is (false), and a "Content Type" that cannot be recorded
// stays in a key taken all the same. A key another program took since the last
// setup is that program's now, with all it holds, whatever bytes: what the
// record held of it goes, and what is there is recorded afresh as the
// previous owner's.
__attribute__((noinline)) bool TakeOver(const char* key, const char* docType)
{
    ForgetIfTakenSince(HKEY_CLASSES_ROOT, key);
    if (!TakeString(HKEY_CLASSES_ROOT, key, "", docType))
        return false;
    TakeValue(HKEY_CLASSES_ROOT, key, ContentTypeValue, REG_NONE, NULL, 0);
    return true;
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

// The volumes of the native type the earlier layout took, each back to its
// own whole record while it still names the product.
void GiveBackEarlierVolumes()
{
    for (int i = 0; i < VolumeCount; ++i) {
        OwnedKey volume;
        if (!ComposeVolumeKey(volume, i) || !HasEarlierRecord(volume))
            continue;
        if (IsOwnedByProduct(volume.name))
            GiveBackWhole(volume);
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

// Gives back what a setup of the earlier layout took, from its records: a
// key whose record holds the whole previous state and that still names the
// product. A record of a layout before that one, which held only texts,
// says too little of what was there: that key is left as it is.
__attribute__((noinline)) void GiveBackEarlier(const Extension& ext)
{
    if (ext.native)
        GiveBackEarlierVolumes();
    bool recorded = HasEarlierRecord(ext.key);
    if (!recorded || !IsOwnedByProduct(ext.key.name)) {
        if (ext.native || ext.zip)
            RemoveEarlierTemplate(ext);
    } else {
        GiveBackWhole(ext.key);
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
