/*
 * Crc32 is held to known values, to a slow reference on random bytes, and to its own result when a
 * text is fed in two pieces.
 */
#include "support/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Reference result with the reflected polynomial: all ones to start, low bit shifted out first,
// complement at the end. No bytes give 0.
uint32_t ByteAtATime(const unsigned char* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

TEST(Crc32, KnownValues)
{
    const struct {
        const char* text;
        uint32_t crc;
    } table[] = {
        {"", 0x00000000u},
        {"sabc", 0x92ab48beu},
        {"123456789", 0xcbf43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414fa339u},
    };
    for (auto& row : table)
        EXPECT_EQ(row.crc, Crc32(0, row.text, strlen(row.text))) << row.text;
}

TEST(Crc32, SteppedEqualsByteAtATimeForEveryLengthAndAnyOffset)
{
    // The fixed seed makes a failing round repeatable. The largest offset and length need 7 + 64 =
    // 71 of the 72 bytes.
    std::mt19937 random(12345);
    std::vector<unsigned char> buffer(64 + 8);
    for (int round = 0; round < 50; ++round) {
        for (auto& b : buffer)
            b = (unsigned char)random();
        for (size_t offset = 0; offset < 8; ++offset)
            for (size_t n = 0; n <= 64; ++n)
                ASSERT_EQ(ByteAtATime(&buffer[offset], n), Crc32(0, &buffer[offset], n))
                    << "round " << round << " offset " << offset << " length " << n;
    }
}

TEST(Crc32, ContinuesAcrossPieces)
{
    std::string text = "$SETUPDLGMolvane setup and more text past sixteen bytes";
    uint32_t whole = Crc32(0, text.data(), text.size());
    // Both ends are included, so an empty first or second piece must leave the running value
    // unchanged.
    for (size_t cut = 0; cut <= text.size(); ++cut)
        EXPECT_EQ(whole, Crc32(Crc32(0, text.data(), cut), text.data() + cut, text.size() - cut)) << cut;
}

}  // namespace
