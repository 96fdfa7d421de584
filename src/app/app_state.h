// Process-wide state that the entry point sets and the dialogs read; it
// lives here, below both, so that no dialog depends on the entry point.
#pragma once
#include <windows.h>

#include "lang/messages.h"
#include "support/platform.h"

// SilentMode is the messages' own (lang/messages.h): a silent run shows none.
extern HICON DialogIcon;
extern HFONT BannerFont;
extern char ProgramGroupPath[PathCapacity];
