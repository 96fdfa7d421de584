// Message lookup: string-table entries 5101 to 5111, translated.
#pragma once

enum { MessageCapacity = 256, MessageBufferCount = 8 };

// The text stays intact while up to seven further calls are made.
const char* LoadMessage(unsigned id);
