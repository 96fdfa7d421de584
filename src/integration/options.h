// The integration options record, its stored form and the apply order.
#pragma once

#include "res/resource_ids.h"

// What sets an archive type apart from the others.
enum ArchiveTrait : unsigned char {
    // The native format: its volumes .x00 onward follow it, and it has a
    // "New" template.
    NativeFormat = 1,
    // Points at the ZIP document type, and has a "New" template.
    ZipFormat = 2,
    // Never stored: on every read the type is offered unless another
    // program's type holds its key extension.
    FollowsHolder = 4,
};

struct ArchiveType {
    // Each extension ends with a NUL, the list with an empty one; the first
    // is the key extension, which names the type's "Setup\<extension>" key.
    const char* extensions;
    unsigned short box;  // its check box in the setup dialog
    unsigned char traits;
};

// The archive types; a type's flag is its row's position. The check boxes'
// texts and places are in the setup dialog's resource.
inline constexpr ArchiveType ArchiveTypes[] = {
    {".xqv\0", IDC_XQV, NativeFormat},
    {".zip\0", IDC_ZIP, ZipFormat},
    {".cab\0", IDC_CAB, 0},
    {".arj\0", IDC_ARJ, 0},
    {".lzh\0.lha\0", IDC_LZH, 0},
    {".ace\0", IDC_ACE, 0},
    {".tar\0", IDC_TAR, 0},
    {".gz\0.tgz\0", IDC_GZIP, 0},
    {".uue\0.xxe\0.uu\0", IDC_UUE, 0},
    {".bz2\0.tbz2\0.bz\0.tbz\0", IDC_BZ2, 0},
    {".jar\0", IDC_JAR, 0},
    {".iso\0", IDC_ISO, FollowsHolder},
};

enum {
    ArchiveTypeCount = sizeof ArchiveTypes / sizeof ArchiveTypes[0],
    // The positions of the record that its users name.
    FlagXqv = 0,
    FlagZip = 1,
    FlagIso = 11,
    FlagDesktop = 20,
    FlagStartMenu = 21,
    FlagProgramGroup = 22,
    FlagShellExt = 23,
    FlagCascadedMenu = 24,
    FlagMenuIcons = 25,
    FlagCount = 26
};
static_assert(ArchiveTypeCount <= FlagDesktop, "the archive types' flags end before the shortcuts' begin");
static_assert(ArchiveTypes[FlagXqv].traits & NativeFormat, "FlagXqv names the native format's row");
static_assert(ArchiveTypes[FlagZip].traits & ZipFormat, "FlagZip names the ZIP row");
static_assert(ArchiveTypes[FlagIso].traits & FollowsHolder, "FlagIso names the row that is never stored");

// 26 one-byte flags by position, each 0 or 1; those between the archive
// types and the shortcuts carry nothing.
struct IntegrationOptions {
    unsigned char flag[FlagCount];
};

void ReadIntegrationOptions(IntegrationOptions& options);
// The record the setup shows and confirms: the flags that carry nothing
// clear, the others read from the stored choices.
void ReadChoicesToConfirm(IntegrationOptions& options);
void StoreIntegrationOptions(const IntegrationOptions& options);
// What a setup of the earlier layout, which kept no ownership record, left
// of this installation's integration: removed by that layout's records and
// by what names this installation's folder.
void RemoveEarlierIntegration();
// groupPath: 1024 bytes, receives the program group's folder when flag 22 is set.
void ApplyIntegration(const IntegrationOptions& options, char* groupPath);
// What confirming the setup dialog does, for the record it collected or the
// one a silent setup takes: store it, apply it (which fills groupPath as
// ApplyIntegration does) and register the uninstall entry.
void ApplySetupChoices(const IntegrationOptions& options, char* groupPath);
