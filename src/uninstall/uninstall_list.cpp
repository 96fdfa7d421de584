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

// A component made of dots and blanks only, other than ".".
static bool DotsOnly(const char* begin, const char* end)
{
    if (end - begin == 1 && *begin == '.')
        return false;
    bool dot = false;
    for (const char* p = begin; p < end; ++p) {
        if (*p == '.')
            dot = true;
        else if (*p != ' ')
            return false;
    }
    return dot;
}

static bool EntryStaysInside(const char* entry)
{
    if (IsPathSeparator(entry[0]))
        return false;
    const char* component = entry;
    for (const char* p = entry;; p = NextChar(p)) {
        if (IsDriveSeparator(*p))
            return false;
        if (*p == '\0' || IsPathSeparator(*p)) {
            if (DotsOnly(component, p))
                return false;
            if (*p == '\0')
                return true;
            component = p + 1;
        }
    }
}

bool ListEntryPath(char* dst, size_t capacity, const char* folder, const char* entry)
{
    if (capacity == 0)
        return false;
    dst[0] = '\0';
    if (!EntryStaysInside(entry) || !CopyText(dst, capacity, folder) || !AppendText(dst, capacity, entry)) {
        dst[0] = '\0';
        return false;
    }
    return true;
}

static bool IsDotOnly(const char* begin, const char* end) { return end - begin == 1 && *begin == '.'; }

// The next name from p on: [*begin, *end), *lastChar the start of its last
// character; false at the end of the entry.
static bool NextName(const char* p, const char** begin, const char** end, const char** lastChar)
{
    for (;;) {
        while (IsPathSeparator(*p))
            ++p;
        if (*p == '\0')
            return false;
        const char* last = p;
        const char* q = p;
        for (; *q && !IsPathSeparator(*q); q = NextChar(q))
            last = q;
        if (!IsDotOnly(p, q)) {
            *begin = p;
            *end = q;
            *lastChar = last;
            return true;
        }
        p = q;
    }
}

bool NextEntryStep(const char* entry, size_t from, EntryStep& step)
{
    const char *begin, *end, *last;
    if (!NextName(entry + from, &begin, &end, &last))
        return false;
    const char *b2, *e2, *l2;
    step.begin = (size_t)(begin - entry);
    step.end = (size_t)(end - entry);
    step.last = !NextName(end, &b2, &e2, &l2);
    step.ambiguous = *last == ' ' || *last == '.';
    return true;
}

static inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

PathPlace PlaceOfPath(const char* path, const char* folder)
{
    const char* p = path;
    const char* f = folder;
    while (*f && !(IsPathSeparator(*f) && f[1] == '\0')) {
        const char* next = NextChar(f);
        const char* pathNext = *p ? NextChar(p) : p + 1;
        if (pathNext - p != next - f)
            return PathOutside;
        if (next - f == 2 ? (p[0] != f[0] || p[1] != f[1]) : LowerAscii(*p) != LowerAscii(*f))
            return PathOutside;
        p = pathNext;
        f = next;
    }
    if (*p == '\0')
        return PathSame;
    if (!IsPathSeparator(*p))
        return PathOutside;
    return p[1] == '\0' ? PathSame : PathBelow;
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
        bool any = false, damaged = false;
        reader.lineStart = reader.position;
        char c;
        while (NextByte(reader, &c)) {
            any = true;
            if (c == '\n')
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
                damaged = true;
        }
        if (!any)
            return false;
        line[n] = '\0';
        TrimTrailingSpace(line);
        if (!damaged && line[0] != '\0')
            return true;
    }
}
