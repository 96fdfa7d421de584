/* Starts and ends: what any Win32 GUI program costs before doing anything. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR args, int show)
{
    (void)instance; (void)previous; (void)args; (void)show;
    return 0;
}
