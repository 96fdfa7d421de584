// Lead-byte tables for the native tests: code page 936 (lead bytes 0x81 to
// 0xFE) and a single-byte code page such as 1252.
#pragma once
#include "support/text.h"

namespace wt {

inline void UseCodePage936()
{
    LeadByteTable& t = LeadBytes();
    t.multiByte = 1;
    for (int c = 0; c < 256; ++c)
        t.isLead[c] = (c >= 0x81 && c <= 0xFE) ? 1 : 0;
}

inline void UseSingleByteCodePage()
{
    LeadByteTable& t = LeadBytes();
    t.multiByte = 0;
    for (int c = 0; c < 256; ++c)
        t.isLead[c] = 0;
}

}  // namespace wt
