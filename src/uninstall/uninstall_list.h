// The pure parts of uninstall mode: the installation folder of the
// executable, the reading of "Uninstall.lst", the check of its entries and
// the comparison of where things really lie.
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

// One name on an entry's way down from the installation folder: the first
// end bytes of the entry lead to it, and the name itself begins at begin.
// Empty names and "." are passed over.
// last: the entry's own name. ambiguous: the name ends in a blank or a dot,
// which Windows drops from the last name of a path but keeps inside one, so
// that the folder asked about alone and the folder passed through could be
// two different ones.
struct EntryStep {
    size_t begin;
    size_t end;
    bool last;
    bool ambiguous;
};
// The next name behind the first from bytes of entry (0 for the first);
// false when none is left.
bool NextEntryStep(const char* entry, size_t from, EntryStep& step);

// Where path lies against folder, by their texts: case is ignored for ASCII
// letters (double-byte characters compare exactly) and a trailing separator
// of folder does not count.
enum PathPlace { PathOutside, PathSame, PathBelow };
PathPlace PlaceOfPath(const char* path, const char* folder);
inline bool SamePath(const char* a, const char* b) { return PlaceOfPath(a, b) == PathSame; }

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
    size_t position;   // of the next byte in the source
    size_t lineStart;  // where the line of the last entry begins
};

void StartListReader(ListReader& reader, ListSource read, void* context);
// As above for a source that the caller has moved to offset, the start of
// a line.
void StartListReaderAt(ListReader& reader, ListSource read, void* context, size_t offset);
// The next entry into line (ListLineCapacity bytes); false at the end.
bool NextListEntry(ListReader& reader, char* line);
