#include "support/crc32.h"

// Bit by bit, without a table: the program checksums only a few short texts.
uint32_t Crc32(uint32_t crc, const void* data, size_t size)
{
    const unsigned char* p = (const unsigned char*)data;
    uint32_t c = ~crc;
    for (; size > 0; --size, ++p) {
        c ^= *p;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}
