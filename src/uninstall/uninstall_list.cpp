#include "uninstall/uninstall_list.h"

#include "support/text.h"

bool InstallationFolderOf(const char* executable, char* folder, size_t capacity)
{
    const char* last = nullptr;
    // Stepping by characters keeps a double-byte character's second byte from passing for a
    // backslash.
    for (const char* p = executable; *p; p = NextChar(p))
        if (*p == '\\')
            last = p;
    if (!last)
        return false;
    // "C:\a.exe" gives "C:\", but "C:\App\a.exe" gives "C:\App".
    const char* end = (last != executable && last[-1] == ':') ? last + 1 : last;
    size_t n = (size_t)(end - executable);
    if (n + 1 > capacity)
        return false;
    for (size_t i = 0; i < n; ++i)
        folder[i] = executable[i];
    folder[n] = '\0';
    return true;
}

void StartListReader(ListReader& reader, const char* bytes, size_t size, size_t offset)
{
    reader.bytes = bytes;
    reader.size = size;
    reader.position = offset;
    reader.lineStart = offset;
}

// The next byte of the list; false at its end.
static bool NextByte(ListReader& r, char* c)
{
    if (r.position == r.size)
        return false;
    *c = r.bytes[r.position++];
    return true;
}

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool NextListEntry(ListReader& reader, char* line)
{
    for (;;) {
        size_t n = 0;
        bool any = false, damaged = false, overlong = false;
        reader.lineStart = reader.position;
        char c;
        while (NextByte(reader, &c)) {
            any = true;
            // A line feed ends a line, and so does a carriage return, which
            // ends the lines of a list saved with carriage returns alone.
            if (c == '\n' || c == '\r')
                break;
            if (c == '\0')
                damaged = true;
            else if (n + 1 < ListLineCapacity) {
                line[n++] = c;
                // An editor may have saved the list with a UTF-8 byte-order
                // mark; it belongs to no name.
                if (n == 3 && reader.lineStart == 0 && (unsigned char)line[0] == 0xEF &&
                    (unsigned char)line[1] == 0xBB && (unsigned char)line[2] == 0xBF)
                    n = 0;
            } else if (!IsBlank(c))
                overlong = true;
        }
        if (!any)
            return false;
        line[n] = '\0';
        TrimTrailingSpace(line);
        if (damaged)
            line[0] = '\0';
        if (damaged || (!overlong && line[0] != '\0'))
            return true;
    }
}

bool IsUtf8BeyondAscii(const char* entry)
{
    bool beyond = false;
    for (const unsigned char* p = (const unsigned char*)entry; *p;) {
        unsigned c = *p++;
        if (c < 0x80)
            continue;
        if (c < 0xC2 || c > 0xF4)
            return false;
        beyond = true;
        unsigned trail = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        unsigned v = c & (0x3Fu >> trail);
        // The terminator is no trail byte, so no sequence runs past it.
        for (unsigned i = 0; i < trail; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            v = v << 6 | (*p & 0x3F);
        }
        if ((trail == 2 && (v < 0x800 || (v >= 0xD800 && v < 0xE000))) || (trail == 3 && (v < 0x10000 || v > 0x10FFFF)))
            return false;
    }
    return beyond;
}
