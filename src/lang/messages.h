// Message lookup: the string table's messages (MESSAGES, res/resource_ids.h),
// translated.
#pragma once

enum { MessageCapacity = 256, MessageBufferCount = 8 };

// The text stays intact while up to seven further calls are made.
const char* LoadMessage(unsigned id);

// Set for a silent run (the silent switch), which shows no message.
extern bool SilentMode;

// A message box without owner, brought to the front, with caption message
// captionId; flags add the buttons and the icon. Returns the button pressed.
// A silent run shows none: it answers Yes, and the exit code tells the rest.
int ShowMessage(const char* text, unsigned captionId, unsigned flags);
