// Process-wide state shared by the entry point and the dialogs.
#pragma once
#include <windows.h>

#include "support/platform.h"

extern bool SilentMode;
extern HICON DialogIcon;
extern HFONT BannerFont;
extern char ProgramGroupPath[PathCapacity];
