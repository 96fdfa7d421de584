// The standard CRC-32 (reflected polynomial 0xEDB88320), as zlib computes it.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Continues crc over size more bytes; start with 0. Crc32(Crc32(0, a), b)
// is the CRC of a followed by b.
uint32_t Crc32(uint32_t crc, const void* data, size_t size);
