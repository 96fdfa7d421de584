// Message lookup: the string table's messages (MESSAGES, res/resource_ids.h),
// translated.
#pragma once

enum { MessageCapacity = 256, MessageBufferCount = 8 };

// The text stays intact while up to seven further calls are made.
const char* LoadMessage(unsigned id);

// A message box without owner, brought to the front, with caption message
// captionId; flags add the buttons and the icon. Returns the button pressed.
int ShowMessage(const char* text, unsigned captionId, unsigned flags);
