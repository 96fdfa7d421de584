/*
 * Walks and builds narrow paths by whole characters, so that a trail byte with the value of a
 * backslash is not read as a separator. The walks step with NextChar, which reads the one table
 * kept here; until that is filled, each byte counts as a character. The bounded helpers rest on
 * CopyText, which measures before it writes. For a list entry, EntryStaysInside judges the text,
 * ListEntryPath joins it to its folder, and NextEntryStep hands out its names from the top folder
 * down.
 */
#include "support/text.h"

static LeadByteTable g_leadBytes;

LeadByteTable& LeadBytes() { return g_leadBytes; }

char* NextChar(const char* p) { return const_cast<char*>(NextCharIn(g_leadBytes, p)); }

// Walks from the start, because a byte looked at from behind does not show whether it is a trail
// byte. For the empty text it returns the terminator.
char* LastChar(const char* text)
{
    const char* last = text;
    for (const char* p = text; *p; p = NextChar(p))
        last = p;
    return const_cast<char*>(last);
}

char* NameInPath(const char* path)
{
    const char* behind = nullptr;
    for (const char* p = path; *p; p = NextChar(p))
        if (IsPathSeparator(*p))
            behind = p + 1;
    if (behind)
        return const_cast<char*>(behind);
    if (*path == '\0')
        return const_cast<char*>(path);
    // "C:file" has its name at path + 2. The NextChar test makes sure that path[1] is a character
    // and not the trail byte of the first.
    if (IsDriveSeparator(path[1]) && NextChar(path) == path + 1)
        return const_cast<char*>(path + 2);
    return const_cast<char*>(path);
}

void AppendPathSeparator(char* path)
{
    char* last = LastChar(path);
    // An empty path stays empty: a lone backslash would name the root of the current drive.
    if (*last == '\0' || *last == '\\')
        return;
    // A double-byte character whose trail byte is 0x5C starts at last, so
    // the test above never mistakes it for a backslash.
    size_t n = TextLength(path);
    path[n] = '\\';
    path[n + 1] = '\0';
}

char* TrimTrailingSpace(char* text)
{
    size_t n = TextLength(text);
    while (n > 0) {
        // Going back by bytes works here, as no trail byte is as low as a blank.
        char c = text[n - 1];
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            break;
        text[--n] = '\0';
    }
    return text;
}

size_t CharBoundaryWithin(const char* bytes, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    if (!g_leadBytes.multiByte)
        return limit;
    size_t at = 0;
    while (at < limit) {
        // The step of NextCharIn, over bytes that end at length, not at a NUL.
        size_t step = IsLeadByteIn(g_leadBytes, bytes[at]) && at + 1 < length ? 2 : 1;
        // With a two-byte character at 3 and a limit of 4, the walk stops here and returns 3.
        if (at + step > limit)
            break;
        at += step;
    }
    return at;
}

void DropSplitCharacter(char* text)
{
    if (!g_leadBytes.multiByte)
        return;
    char* last = LastChar(text);
    // The walk counts a lead byte right before the terminator as one character, so last stands on
    // it; a whole character has its trail byte at last[1].
    if (*last && IsLeadByteIn(g_leadBytes, *last) && last[1] == '\0')
        *last = '\0';
}

void CopyWide(char16_t* dst, const char16_t* src)
{
    while ((*dst++ = *src++) != 0) {
    }
}

size_t TextLength(const char* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

bool TextEqual(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

static inline char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

bool AsciiStartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++prefix, ++text)
        if (AsciiLower(*text) != AsciiLower(*prefix))
            return false;
    return true;
}

// A text shorter than b fails the prefix test at its terminator.
bool AsciiEqualNoCase(const char* a, const char* b) { return AsciiStartsWithNoCase(a, b) && a[TextLength(b)] == '\0'; }

bool CopyText(char* dst, size_t capacity, const char* src)
{
    size_t n = TextLength(src);
    if (n + 1 > capacity)
        return false;
    for (size_t i = 0; i <= n; ++i)
        dst[i] = src[i];
    return true;
}

bool AppendText(char* dst, size_t capacity, const char* src)
{
    size_t have = TextLength(dst);
    // Keeps capacity - have from wrapping round.
    if (have >= capacity)
        return false;
    return CopyText(dst + have, capacity - have, src);
}

bool AppendPathSeparatorBounded(char* path, size_t capacity)
{
    if (TextLength(path) + 2 > capacity)
        return false;
    AppendPathSeparator(path);
    return true;
}

bool ReplaceNameInPath(char* path, size_t capacity, const char* name)
{
    char* name_at = NameInPath(path);
    size_t offset = (size_t)(name_at - path);
    if (offset + TextLength(name) + 1 > capacity)
        return false;
    return CopyText(name_at, capacity - offset, name);
}

bool JoinPath(char* dst, size_t capacity, const char* folder, const char* name)
{
    if (dst != folder && !CopyText(dst, capacity, folder))
        return false;
    size_t before = TextLength(dst);
    if (!AppendPathSeparatorBounded(dst, capacity) || !AppendText(dst, capacity, name)) {
        // The separator may already be added when the name does not fit; this cut takes it off
        // again.
        dst[before] = '\0';
        return false;
    }
    return true;
}

// The name "." alone: the folder itself.
static bool IsCurrentFolderName(const char* begin, const char* end) { return end - begin == 1 && *begin == '.'; }

// A name of dots and blanks only, with at least one dot, other than ".":
// "..", and whatever else the system could read as a name of dots.
static bool IsDotsAndBlanksName(const char* begin, const char* end)
{
    if (IsCurrentFolderName(begin, end))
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

bool EntryStaysInside(const char* entry)
{
    if (IsPathSeparator(entry[0]))
        return false;
    const char* component = entry;
    for (const char* p = entry;; p = NextChar(p)) {
        if (IsDriveSeparator(*p))
            return false;
        if (*p == '\0' || IsPathSeparator(*p)) {
            // Tested before the end of the entry is accepted, so that the last name counts too:
            // "a\.." is refused. Empty names pass, and so does an empty entry.
            if (IsDotsAndBlanksName(component, p))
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
    // Emptied before folder is read, so folder must not be dst here, as it may be in JoinPath.
    dst[0] = '\0';
    if (!EntryStaysInside(entry) || !CopyText(dst, capacity, folder) || !AppendText(dst, capacity, entry)) {
        dst[0] = '\0';
        return false;
    }
    return true;
}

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
        if (!IsCurrentFolderName(p, q)) {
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
    // "a\.\b." gives a as 0 to 1, then, called with from = 1, b. as 4 to 6, last and ambiguous.
    step.begin = (size_t)(begin - entry);
    step.end = (size_t)(end - entry);
    // Looks ahead by the same rules, so a separator or "." behind a name does not stop it from
    // being the last.
    step.last = !NextName(end, &b2, &e2, &l2);
    step.ambiguous = *last == ' ' || *last == '.';
    return true;
}

PathPlace PlaceOfPath(const char* path, const char* folder)
{
    const char* p = path;
    const char* f = folder;
    while (*f && !(IsPathSeparator(*f) && f[1] == '\0')) {
        const char* next = NextChar(f);
        // A path that ends first counts as one byte wide here and fails one of the two tests
        // below.
        const char* pathNext = *p ? NextChar(p) : p + 1;
        if (pathNext - p != next - f)
            return PathOutside;
        // A trail byte may have the value of an ASCII letter, so folding its case would make two
        // different characters equal.
        if (next - f == 2 ? (p[0] != f[0] || p[1] != f[1]) : AsciiLower(*p) != AsciiLower(*f))
            return PathOutside;
        p = pathNext;
        f = next;
    }
    if (*p == '\0')
        return PathSame;
    // Keeps "C:\Apple" from lying below "C:\App": the folder's text must end where a name of path
    // ends.
    if (!IsPathSeparator(*p))
        return PathOutside;
    return p[1] == '\0' ? PathSame : PathBelow;
}
