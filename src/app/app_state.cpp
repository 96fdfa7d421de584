#include "app/app_state.h"

bool SilentMode;
HICON DialogIcon;
HFONT BannerFont;
char ProgramGroupPath[PathCapacity];
