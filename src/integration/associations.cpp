#include "integration/associations.h"

#include <windows.h>

#include "registry/registry.h"
#include "support/platform.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "support/product_names.h"

namespace {

// Every extension of a list begins with a dot; the row is the type's flag.
const char* const ExtensionLists[ArchiveTypeCount] = {
    ".xqv", ".zip", ".cab", ".arj", ".lzh.lha", ".ace", ".tar", ".gz.tgz", ".uue.xxe.uu", ".bz2.tbz2.bz.tbz",
    ".jar", ".iso"};

const char* const ProductType = ArchiveDocType;
const char* const ProductZipType = ZipDocType;
const char ContentTypeValue[] = "Content Type";

enum {
    ExtensionCapacity = 52,
    // Extension and "\ShellNew" or "Setup\" and extension.
    ExtensionPathCapacity = 64,
    OwnerCapacity = 80,
    TypeCapacity = 512,
    NullFileCapacity = 10,
    VolumeCount = 100,
    NtVolumeCount = 30
};

const unsigned char NativeTemplate[20] = {'X', 'q', 'v', '!', 0x1A, 0x07, 0x00, 0xCF, 0x90, 0x73,
                                          0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const unsigned char ZipTemplate[22] = {0x50, 0x4B, 0x05, 0x06};

struct Extension {
    char name[ExtensionCapacity];
    char shellNew[ExtensionPathCapacity];
    char backup[ExtensionPathCapacity];
    bool native;
    bool zip;
};

bool IsProductType(const char* type)
{
    return AsciiEqualNoCase(type, ProductType) || AsciiEqualNoCase(type, ProductZipType);
}

// ".x00" to ".x99".
void VolumeName(char* name, int index)
{
    name[0] = '.';
    name[1] = 'x';
    name[2] = (char)('0' + index / 10);
    name[3] = (char)('0' + index % 10);
    name[4] = '\0';
}

// Copies the extension that starts at list into ext and returns where the
// next one starts, or null after the last. An extension that does not fit
// is returned empty and skipped by the caller.
const char* NextExtension(const char* list, char* ext)
{
    const char* next = list + 1;
    while (*next && *next != '.')
        ++next;
    size_t length = (size_t)(next - list);
    if (length < ExtensionCapacity) {
        for (size_t i = 0; i < length; ++i)
            ext[i] = list[i];
        ext[length] = '\0';
    } else {
        ext[0] = '\0';
    }
    return *next ? next : nullptr;
}

bool ComposePaths(Extension& ext)
{
    return CopyText(ext.shellNew, sizeof ext.shellNew, ext.name) &&
           AppendText(ext.shellNew, sizeof ext.shellNew, "\\ShellNew") &&
           CopyText(ext.backup, sizeof ext.backup, "Setup\\") && AppendText(ext.backup, sizeof ext.backup, ext.name);
}

void BackUpPreviousOwner(const Extension& ext)
{
    char type[TypeCapacity];
    char content[TypeCapacity];
    char fileName[PathCapacity];
    char nullFile[NullFileCapacity];
    ReadRegString(HKEY_CLASSES_ROOT, ext.name, "", type, "", sizeof type);
    ReadRegString(HKEY_CLASSES_ROOT, ext.name, ContentTypeValue, content, "", sizeof content);
    ReadRegString(HKEY_CLASSES_ROOT, ext.shellNew, "FileName", fileName, "", sizeof fileName);
    bool hasNullFile = ReadRegString(HKEY_CLASSES_ROOT, ext.shellNew, "NullFile", nullFile, "", sizeof nullFile);
    WriteSettingsDword(ext.backup, "Exist", RegKeyExists(HKEY_CLASSES_ROOT, ext.name) ? 1 : 0);
    WriteSettingsString(ext.backup, "Type", type);
    WriteSettingsString(ext.backup, "Content", content);
    WriteSettingsString(ext.backup, "ShellNew", fileName[0] ? fileName : hasNullFile ? "*" : "");
}

// The template is written under a temporary name and renamed, so that a
// write cut short never leaves a truncated template that later setups would
// keep; the rename never replaces a file that appeared in the meantime.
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
        DeleteFileA(temporary);
}

void RegisterTemplate(const Extension& ext)
{
    const unsigned char* bytes = ext.zip ? ZipTemplate : NativeTemplate;
    DWORD size = ext.zip ? sizeof ZipTemplate : sizeof NativeTemplate;
    DeleteRegKey(HKEY_CLASSES_ROOT, ext.shellNew);
    OSVERSIONINFOA version;
    ZeroMemory(&version, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    // Windows ME and 2000 onward create "New" files from a template file;
    // Windows 95, 98 and NT 4.0 take the bytes from the registry.
    if (version.dwMajorVersion > 4 || version.dwMinorVersion > 10) {
        char path[PathCapacity];
        if (!SiblingPath(path, ext.zip ? ZipTemplateFile : NativeTemplateFile))
            return;
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
            CreateTemplateFile(path, bytes, size);
        WriteRegString(HKEY_CLASSES_ROOT, ext.shellNew, "FileName", path);
    } else {
        WriteRegBinary(HKEY_CLASSES_ROOT, ext.shellNew, "Data", bytes, size);
    }
}

void Associate(const Extension& ext, const IntegrationOptions& options)
{
    if (!IsOwnedByProduct(ext.name))
        BackUpPreviousOwner(ext);
    WriteRegString(HKEY_CLASSES_ROOT, ext.name, "", ext.zip ? ProductZipType : ProductType);
    DeleteRegValue(HKEY_CLASSES_ROOT, ext.name, ContentTypeValue);
    if (ext.native) {
        int count = NtMajorVersion() ? NtVolumeCount : VolumeCount;
        for (int i = 0; i < count; ++i) {
            char volume[8];
            VolumeName(volume, i);
            WriteRegString(HKEY_CLASSES_ROOT, volume, "", ProductType);
            DeleteRegValue(HKEY_CLASSES_ROOT, volume, ContentTypeValue);
        }
    }
    if ((ext.native || ext.zip) && options.flag[FlagShellExt])
        RegisterTemplate(ext);
}

void GiveBack(const Extension& ext)
{
    if (!IsOwnedByProduct(ext.name))
        return;
    bool existed = ReadSettingsDword(ext.backup, "Exist", 1) != 0;
    char type[TypeCapacity];
    char content[TypeCapacity];
    ReadSettingsString(ext.backup, "Type", type, "", sizeof type);
    if (IsProductType(type))
        type[0] = '\0';
    ReadSettingsString(ext.backup, "Content", content, "", sizeof content);
    if (existed) {
        WriteRegString(HKEY_CLASSES_ROOT, ext.name, "", type);
        if (content[0])
            WriteRegString(HKEY_CLASSES_ROOT, ext.name, ContentTypeValue, content);
        else
            DeleteRegValue(HKEY_CLASSES_ROOT, ext.name, ContentTypeValue);
        char shellNew[PathCapacity];
        ReadSettingsString(ext.backup, "ShellNew", shellNew, "", sizeof shellNew);
        DeleteRegValue(HKEY_CLASSES_ROOT, ext.shellNew, "FileName");
        if (shellNew[0] == '*')
            WriteRegString(HKEY_CLASSES_ROOT, ext.shellNew, "NullFile", "");
        else if (shellNew[0])
            WriteRegString(HKEY_CLASSES_ROOT, ext.shellNew, "FileName", shellNew);
    } else {
        DeleteRegKey(HKEY_CLASSES_ROOT, ext.shellNew);
        DeleteRegKey(HKEY_CLASSES_ROOT, ext.name);
    }
    if (!ext.native)
        return;
    // All 100, whatever this system took, but only those still pointing at
    // the product: a volume another program holds now stays its own.
    for (int i = 0; i < VolumeCount; ++i) {
        char volume[8];
        VolumeName(volume, i);
        if (!IsOwnedByProduct(volume))
            continue;
        if (existed && type[0]) {
            WriteRegString(HKEY_CLASSES_ROOT, volume, "", type);
            if (content[0])
                WriteRegString(HKEY_CLASSES_ROOT, volume, ContentTypeValue, content);
        } else {
            DeleteRegKey(HKEY_CLASSES_ROOT, volume);
        }
    }
}

}  // namespace

void ApplyFileAssociations(const IntegrationOptions& options)
{
    for (int typeIndex = 0; typeIndex < ArchiveTypeCount; ++typeIndex) {
        const char* list = ExtensionLists[typeIndex];
        while (list) {
            Extension ext;
            list = NextExtension(list, ext.name);
            if (!ext.name[0] || !ComposePaths(ext))
                continue;
            ext.native = typeIndex == FlagXqv;
            ext.zip = typeIndex == FlagZip;
            if (options.flag[typeIndex])
                Associate(ext, options);
            else
                GiveBack(ext);
        }
    }
}

bool IsOwnedByProduct(const char* extension)
{
    char type[OwnerCapacity];
    ReadRegString(HKEY_CLASSES_ROOT, extension, "", type, "", sizeof type);
    return IsProductType(type);
}
