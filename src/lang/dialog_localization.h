// Translation, rescaling and right-to-left layout of a dialog.
#pragma once
#include <windows.h>

struct DialogScaling {
    int horizontal;  // percent
    int vertical;    // percent
    bool rescale;
};

DialogScaling DialogScale(const char* dialogName);
void LocalizeDialog(HWND window, const char* dialogName, bool page);
void ApplyRtlStyle(HWND window);
