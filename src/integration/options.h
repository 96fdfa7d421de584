// The integration options record, its stored form and the apply order.
#pragma once

enum {
    FlagXqv = 0,
    FlagZip = 1,
    FlagIso = 11,
    ArchiveTypeCount = 12,
    FlagDesktop = 20,
    FlagStartMenu = 21,
    FlagProgramGroup = 22,
    FlagShellExt = 23,
    FlagCascadedMenu = 24,
    FlagMenuIcons = 25,
    FlagCount = 26
};

// 26 one-byte flags by position, each 0 or 1; 12 to 19 carry nothing.
struct IntegrationOptions {
    unsigned char flag[FlagCount];
};

// The key extension of each archive type, in flag order.
extern const char* const ArchiveKeyExtensions[ArchiveTypeCount];

void ReadIntegrationOptions(IntegrationOptions& options);
// The record the setup shows and confirms: flags 12 to 19 clear, the others
// read from the stored choices.
void ReadChoicesToConfirm(IntegrationOptions& options);
void StoreIntegrationOptions(const IntegrationOptions& options);
// groupPath: 1024 bytes, receives the program group's folder when flag 22 is set.
void ApplyIntegration(const IntegrationOptions& options, char* groupPath);
