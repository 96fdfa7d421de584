#include "uninstall/uninstall_list.h"

#include "support/text.h"

bool InstallationFolderOf(const char* executable, char* folder, size_t capacity)
{
    const char* last = nullptr;
    for (const char* p = executable; *p; p = NextChar(p))
        if (*p == '\\')
            last = p;
    if (!last)
        return false;
    const char* end = (last != executable && last[-1] == ':') ? last + 1 : last;
    size_t n = (size_t)(end - executable);
    if (n + 1 > capacity)
        return false;
    for (size_t i = 0; i < n; ++i)
        folder[i] = executable[i];
    folder[n] = '\0';
    return true;
}

void StartListReaderAt(ListReader& reader, ListSource read, void* context, size_t offset)
{
    reader.read = read;
    reader.context = context;
    reader.have = 0;
    reader.at = 0;
    reader.ended = false;
    reader.position = offset;
    reader.lineStart = offset;
}

void StartListReader(ListReader& reader, ListSource read, void* context)
{
    StartListReaderAt(reader, read, context, 0);
}

// The next byte of the source; false at its end.
static bool NextByte(ListReader& r, char* c)
{
    if (r.at == r.have) {
        if (r.ended)
            return false;
        r.have = r.read(r.context, r.chunk, sizeof r.chunk);
        r.at = 0;
        if (r.have == 0) {
            r.ended = true;
            return false;
        }
    }
    *c = r.chunk[r.at++];
    ++r.position;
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
