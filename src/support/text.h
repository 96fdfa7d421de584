// Narrow-text and path scanning aware of double-byte code pages.
// Free of windows.h: the lead-byte table is filled by the platform layer on
// Windows and by hand in native tests.
#pragma once
#include <stddef.h>

struct LeadByteTable {
    unsigned char isLead[256];
    unsigned char multiByte;
};

// The one process-wide table; filled during static initialisation on Windows.
LeadByteTable& LeadBytes();

// Whether c begins a double-byte character in the code page of codePage.
inline bool IsLeadByteIn(const LeadByteTable& codePage, char c)
{
    return codePage.multiByte && codePage.isLead[(unsigned char)c];
}
// The character behind the one at p in the code page of codePage: two bytes
// on for a lead byte, one for any other. A lead byte right before the
// terminator counts as one byte, so no scanner ever steps past the end.
inline const char* NextCharIn(const LeadByteTable& codePage, const char* p)
{
    return IsLeadByteIn(codePage, *p) && p[1] != '\0' ? p + 2 : p + 1;
}
// The same in the ANSI code page.
char* NextChar(const char* p);
char* LastChar(const char* text);
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
inline bool IsDriveSeparator(char c) { return c == ':'; }
char* NameInPath(const char* path);
// Unchecked, as callers keep paths below their buffer size; see the bounded
// form below for joins that must refuse rather than overflow.
void AppendPathSeparator(char* path);
char* TrimTrailingSpace(char* text);
void CopyWide(char16_t* dst, const char16_t* src);

// Bounded helpers. Each returns false and leaves dst unchanged (or, for the
// appending forms, as it was before the call) when the result would not fit
// into capacity bytes including the terminator.
bool CopyText(char* dst, size_t capacity, const char* src);
bool AppendText(char* dst, size_t capacity, const char* src);
bool AppendPathSeparatorBounded(char* path, size_t capacity);
// Replaces the file-name component of path by name.
bool ReplaceNameInPath(char* path, size_t capacity, const char* name);
// Folder + separator (if needed) + name.
bool JoinPath(char* dst, size_t capacity, const char* folder, const char* name);

// Where a cut of bytes[0, length) to at most limit bytes may fall: the
// largest character boundary not beyond limit, so that no cut leaves the
// lead byte of a double-byte character without its trail byte.
size_t CharBoundaryWithin(const char* bytes, size_t length, size_t limit);
// Removes a lead byte that stands alone before the terminator: what a
// system call or an earlier cut left of a double-byte character.
void DropSplitCharacter(char* text);

size_t TextLength(const char* s);
bool TextEqual(const char* a, const char* b);
// ASCII-only case-insensitive compare, as used for registry type names and
// command-line switches.
bool AsciiEqualNoCase(const char* a, const char* b);
bool AsciiStartsWithNoCase(const char* text, const char* prefix);

// A folder (ending in a backslash) joined with an entry, a name relative to
// it such as a list entry.
// False, dst empty, for an entry that could name something outside the
// folder: one that starts with a separator, holds a colon (drive or stream)
// or a component of nothing but dots and blanks other than "." (Windows
// trims such names and may read them as ".."), and for a joined path that
// does not fit capacity.
bool ListEntryPath(char* dst, size_t capacity, const char* folder, const char* entry);
// The first of ListEntryPath's tests alone: the entry names nothing outside
// the folder it is joined with.
bool EntryStaysInside(const char* entry);

// One name on the way down from a folder to an entry, a path relative to
// it: the first end bytes of the entry lead to it, and the name itself
// begins at begin. Empty names and "." are passed over.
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
