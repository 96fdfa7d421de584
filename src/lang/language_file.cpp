#include "lang/language_file.h"

#include <stdlib.h>

#include "support/crc32.h"
#include "support/text.h"

// Two asterisks and then the first 11 characters of "*messages***".
static const char Marker[] = "***messages**";
static const int MarkerLength = sizeof Marker - 1;
// Room behind the section: a line found in its last bytes is extracted from
// up to 10 bytes past its start.
static const int SectionSlack = 1024;

void TranslationKey(char* key, TranslationKind kind, const char* context, const char* text)
{
    unsigned char lead = kind == TranslationKind::Message ? 's' : kind == TranslationKind::Dialog ? '$' : 0x40;
    uint32_t crc = Crc32(0, &lead, 1);
    if (context)
        crc = Crc32(crc, context, TextLength(context));
    crc = Crc32(crc, text, TextLength(text));
    static const char Hex[] = "0123456789abcdef";
    for (int i = KeyLength - 1; i >= 0; --i, crc >>= 4)
        key[i] = Hex[crc & 15];
    key[KeyLength] = '\0';
}

static int ReadLeadingInt(const char* p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Saturates instead of overflowing, as the runtime's atoi does. Once the
    // digits pass what ten times more could hold, the value stays too large.
    unsigned value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value > 0x0CCCCCCCu ? 0xFFFFFFFFu : value * 10 + (unsigned)(*p - '0');
    unsigned limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    if (value > limit)
        value = limit;
    return (int)(negative ? 0 - value : value);
}

bool ParseScale(const char* text, int* horizontal, int* vertical)
{
    const char* star = text;
    while (*star && *star != '*')
        ++star;
    if (!*star)
        star = nullptr;
    *horizontal = star ? ReadLeadingInt(text) : 100;
    *vertical = star ? ReadLeadingInt(star + 1) : 100;
    return *horizontal != 100 || *vertical != 100;
}

bool IsScaleWithinBounds(int horizontal, int vertical)
{
    return horizontal >= MinScalePercent && horizontal <= MaxScalePercent && vertical >= MinScalePercent &&
           vertical <= MaxScalePercent;
}

bool ReadScaleEntry(const char* text, int* horizontal, int* vertical)
{
    // A number too long for 32 bits saturates, which lies beyond the bounds.
    if (ParseScale(text, horizontal, vertical) && IsScaleWithinBounds(*horizontal, *vertical))
        return true;
    *horizontal = *vertical = 100;
    return false;
}

LanguageFile::~LanguageFile() { free(data); }

static bool IsMarkerAt(const unsigned char* bytes)
{
    for (int i = 0; i < MarkerLength; ++i)
        if (bytes[i] != (unsigned char)Marker[i])
            return false;
    return true;
}

static int64_t FindMarker(LanguageSource& source, unsigned char* window)
{
    for (int w = 0; w < MarkerWindowCount; ++w) {
        int64_t at = source.Tell();
        int n = source.Read(window, MarkerWindowSize);
        if (n < MarkerWindowOverlap)
            return -1;
        for (int i = 0; i + MarkerLength <= n; ++i)
            if (IsMarkerAt(window + i))
                return at + i;
        source.Seek(at + n - MarkerWindowOverlap);
    }
    return -1;
}

bool LanguageFile::ReadSection(LanguageSource& source)
{
    unsigned char window[MarkerWindowSize];
    int64_t marker = FindMarker(source, window);
    if (marker < 0)
        return false;
    source.Seek(marker);
    // A second read reuses the buffer of the first.
    char* buffer = (char*)realloc(data, SectionCapacity + SectionSlack);
    if (!buffer)
        return false;
    data = buffer;
    data[SectionCapacity] = '\0';
    int n = source.Read(data, SectionCapacity);
    length = (n > 0 && n <= SectionCapacity) ? n : 0;
    Decode();
    return true;
}

void LanguageFile::Decode()
{
    int w = 0;
    for (int r = 0; r < length && data[r] != '\0'; ++r) {
        char c = data[r];
        if (c == '\\' && r + 1 < length) {
            char e = data[r + 1];
            char decoded = e == '"' ? '"' : e == '\\' ? '\\' : e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : 0;
            if (decoded) {
                data[w++] = decoded;
                ++r;
                continue;
            }
        }
        data[w++] = (c == '\r' || c == '\n') ? LineSeparator : c;
    }
    data[w] = '\0';
    length = w;
}

// The first KeyLength bytes, unsigned; a NUL ends the comparison.
static int CompareKeys(const char* a, const char* b)
{
    for (int i = 0; i < KeyLength; ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
    return 0;
}

// Heap sort: no recursion and no extra memory whatever the file holds.
static void SiftDown(int* items, int root, int count, const char* data)
{
    for (;;) {
        int child = 2 * root + 1;
        if (child >= count)
            return;
        if (child + 1 < count && CompareKeys(data + items[child], data + items[child + 1]) < 0)
            ++child;
        if (CompareKeys(data + items[root], data + items[child]) >= 0)
            return;
        int t = items[root];
        items[root] = items[child];
        items[child] = t;
        root = child;
    }
}

static void SortByKey(int* items, int count, const char* data)
{
    for (int i = count / 2 - 1; i >= 0; --i)
        SiftDown(items, i, count, data);
    for (int end = count - 1; end > 0; --end) {
        int t = items[0];
        items[0] = items[end];
        items[end] = t;
        SiftDown(items, 0, end, data);
    }
}

void LanguageFile::BuildIndex()
{
    if (!data)
        return;
    indexed = true;
    // The section's first line is the marker's; lines starting in the last
    // 8 bytes cannot hold a key.
    for (int k = 1; k <= length - 9; ++k) {
        if (data[k - 1] == LineSeparator && data[k] != LineSeparator) {
            index.Extend(1);
            index[index.Count() - 1] = k;
        }
    }
    SortByKey(index.Items(), index.Count(), data);
}

void LanguageFile::Extract(int line, char* dst, size_t capacity) const
{
    int start = line + KeyLength + 2;
    int run = 0;
    if (start < length) {
        int end = start;
        while (end < length && data[end] != LineSeparator)
            ++end;
        run = end < length ? end - start + 1 : 255;
        if (run > length - start)
            run = length - start;
    }
    if ((size_t)run > capacity - 1)
        run = (int)CharBoundaryWithin(data + start, (size_t)run, capacity - 1);
    // The text ends at the line's last double quote.
    int quote = -1;
    for (int i = 0; i < run; ++i) {
        dst[i] = data[start + i];
        if (dst[i] == '"')
            quote = i;
    }
    dst[run] = '\0';
    if (quote >= 0)
        dst[quote] = '\0';
}

bool LanguageFile::Lookup(const char* key, char* dst, size_t capacity) const
{
    if (!data || capacity == 0)
        return false;
    const int* window = index.Items();
    int n = index.Count();
    while (n > 0) {
        int middle = n / 2;
        int order = CompareKeys(key, data + window[middle]);
        if (order == 0) {
            Extract(window[middle], dst, capacity);
            return true;
        }
        if (order < 0) {
            n = middle;
        } else {
            window += middle + 1;
            n -= middle + 1;
        }
    }
    // The index holds every line that can carry an entry (the marker's line
    // and lines starting in the last 8 bytes cannot), sorted as the search
    // compares, so once it is built a line the search missed cannot match
    // here either; the walk would only cost a pass over the section per miss.
    if (indexed)
        return false;
    for (const char* p = data; *p;) {
        if (CompareKeys(key, p) == 0 && p[KeyLength] == '=' && p[KeyLength + 1] == '"') {
            Extract((int)(p - data), dst, capacity);
            return true;
        }
        while (*p && *p != LineSeparator)
            ++p;
        while (*p == LineSeparator)
            ++p;
    }
    return false;
}

void LanguageFile::TranslateText(const char* text, char* dst, size_t capacity, TranslationKind kind,
                                 const char* context) const
{
    if (data) {
        char key[KeyLength + 1];
        TranslationKey(key, kind, context, text);
        if (Lookup(key, dst, capacity))
            return;
    }
    if (dst != text && !CopyText(dst, capacity, text) && capacity)
        dst[0] = '\0';
}
