#include "support/text.h"

static LeadByteTable g_leadBytes;

LeadByteTable& LeadBytes() { return g_leadBytes; }

char* NextChar(const char* p)
{
    const LeadByteTable& t = g_leadBytes;
    if (t.multiByte && t.isLead[(unsigned char)*p] && p[1] != '\0')
        return const_cast<char*>(p + 2);
    // A lead byte right before the terminator counts as one byte, so no
    // scanner ever steps past the end.
    return const_cast<char*>(p + 1);
}

static inline const char* Step(const char* p)
{
    return g_leadBytes.multiByte ? NextChar(p) : p + 1;
}

char* LastChar(const char* text)
{
    const char* last = text;
    for (const char* p = text; *p; p = Step(p))
        last = p;
    return const_cast<char*>(last);
}

char* NameInPath(const char* path)
{
    const char* behind = nullptr;
    for (const char* p = path; *p; p = Step(p))
        if (IsPathSeparator(*p))
            behind = p + 1;
    if (behind)
        return const_cast<char*>(behind);
    if (*path == '\0')
        return const_cast<char*>(path);
    if (IsDriveSeparator(path[1]) && Step(path) == path + 1)
        return const_cast<char*>(path + 2);
    return const_cast<char*>(path);
}

void AppendPathSeparator(char* path)
{
    char* last = LastChar(path);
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
        size_t step = (g_leadBytes.isLead[(unsigned char)bytes[at]] && at + 1 < length) ? 2 : 1;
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
    if (*last && g_leadBytes.isLead[(unsigned char)*last] && last[1] == '\0')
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
        dst[before] = '\0';
        return false;
    }
    return true;
}
