// The pure parts of uninstall mode: the installation folder of the
// executable, the reading of "Uninstall.lst" and the check of its entries.
#pragma once
#include <stddef.h>

#include "support/text.h"

enum { ListLineCapacity = 2048 };

// Everything before the executable path's last backslash; a drive root keeps
// its backslash. False when the path holds no backslash or it does not fit.
bool InstallationFolderOf(const char* executable, char* folder, size_t capacity);

// Reads the list, held whole, a line at a time. Lines end in a line feed
// or a carriage return; each entry is trimmed of trailing blanks and tabs,
// and empty lines are skipped. No part of a line is ever taken as a name of
// its own: one whose entry would exceed 2047 bytes, and so names no file
// the program can reach, is skipped whole; one that holds a NUL byte is
// damaged and given as an empty entry, which names nothing, so that the
// uninstall can say that what it stood for was left.
struct ListReader {
    const char* bytes;
    size_t size;
    size_t position;   // of the next byte
    size_t lineStart;  // where the line of the last entry begins
};

// Starts reading bytes[0, size) at offset, the start of a line.
void StartListReader(ListReader& reader, const char* bytes, size_t size, size_t offset = 0);
// The next entry into line (ListLineCapacity bytes); false at the end.
bool NextListEntry(ListReader& reader, char* line);

// Whether an entry is well-formed UTF-8 holding more than ASCII: each
// sequence of the shortest form, no surrogate, nothing beyond U+10FFFF. Such
// an entry may be a name saved as UTF-8 rather than in the ANSI code page.
bool IsUtf8BeyondAscii(const char* entry);
