// The pure parts of uninstall mode: the installation folder of the
// executable, the reading of "Uninstall.lst" and the check of its entries.
#pragma once
#include <stddef.h>

enum { ListLineCapacity = 2048 };

// Everything before the executable path's last backslash; a drive root keeps
// its backslash. False when the path holds no backslash or it does not fit.
bool InstallationFolderOf(const char* executable, char* folder, size_t capacity);

// The installation folder (ending in a backslash) joined with a list entry.
// False, dst empty, for an entry that could name something outside the
// folder: one that starts with a separator, holds a colon (drive or stream)
// or a component of nothing but dots and blanks other than "." (Windows
// trims such names and may read them as ".."), and for a joined path that
// does not fit capacity.
bool ListEntryPath(char* dst, size_t capacity, const char* folder, const char* entry);

// Reads the list a line at a time from a byte source. Lines end in a line
// feed; each entry is trimmed of trailing blanks, tabs and line ends, and
// empty lines are skipped. A line whose entry would exceed 2047 bytes, or
// that holds a NUL byte, is skipped whole, so no part of it is taken as a
// name of its own.
typedef size_t (*ListSource)(void* context, char* buffer, size_t capacity);

struct ListReader {
    ListSource read;
    void* context;
    char chunk[512];
    size_t have;
    size_t at;
    bool ended;
};

void StartListReader(ListReader& reader, ListSource read, void* context);
// The next entry into line (ListLineCapacity bytes); false at the end.
bool NextListEntry(ListReader& reader, char* line);
