#include "support/crc32.h"

static uint32_t g_table[256];
static bool g_tableBuilt;

static void BuildTable()
{
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        g_table[n] = c;
    }
    g_tableBuilt = true;
}

static inline uint32_t Fold4(uint32_t c)
{
    c = g_table[c & 0xFF] ^ (c >> 8);
    c = g_table[c & 0xFF] ^ (c >> 8);
    c = g_table[c & 0xFF] ^ (c >> 8);
    return g_table[c & 0xFF] ^ (c >> 8);
}

static inline uint32_t LittleEndianWord(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

uint32_t Crc32(uint32_t crc, const void* data, size_t size)
{
    if (!g_tableBuilt)
        BuildTable();
    const unsigned char* p = (const unsigned char*)data;
    uint32_t c = ~crc;
    for (; size >= 8; size -= 8, p += 8) {
        c = Fold4(c ^ LittleEndianWord(p));
        c = Fold4(c ^ LittleEndianWord(p + 4));
    }
    for (; size > 0; --size, ++p)
        c = g_table[(c ^ *p) & 0xFF] ^ (c >> 8);
    return ~c;
}
