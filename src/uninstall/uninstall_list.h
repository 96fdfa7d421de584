// The pure parts of uninstall mode: the installation folder of the
// executable, the reading of "Uninstall.lst" and the check of its entries.
#pragma once
#include <stddef.h>

#include "support/text.h"

enum { ListLineCapacity = 2048 };

// Everything before the executable path's last backslash; a drive root keeps
// its backslash. False when the path holds no backslash or it does not fit.
bool InstallationFolderOf(const char* executable, char* folder, size_t capacity);

// Reads the list a line at a time from a byte source. Lines end in a line
// feed or a carriage return; each entry is trimmed of trailing blanks and
// tabs, and empty lines are skipped. No part of a line is ever taken as a
// name of its own: one whose entry would exceed 2047 bytes, and so names no
// file the program can reach, is skipped whole; one that holds a NUL byte
// is damaged and given as an empty entry, which names nothing, so that the
// uninstall can say that what it stood for was left.
typedef size_t (*ListSource)(void* context, char* buffer, size_t capacity);

struct ListReader {
    ListSource read;
    void* context;
    char chunk[512];
    size_t have;
    size_t at;
    bool ended;
    size_t position;   // of the next byte in the source
    size_t lineStart;  // where the line of the last entry begins
};

void StartListReader(ListReader& reader, ListSource read, void* context);
// As above for a source that the caller has moved to offset, the start of
// a line.
void StartListReaderAt(ListReader& reader, ListSource read, void* context, size_t offset);
// The next entry into line (ListLineCapacity bytes); false at the end.
bool NextListEntry(ListReader& reader, char* line);
