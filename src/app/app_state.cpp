/*
 * Defines the shared globals, zero until the run sets them.
 */
#include "app/app_state.h"

HICON DialogIcon;
HFONT BannerFont;
char ProgramGroupPath[PathCapacity];
