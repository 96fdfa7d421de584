#include "lang/dialog_localization.h"

// Filled in by the localization work: until then dialogs appear as their
// templates define them.
DialogScaling DialogScale(const char*)
{
    DialogScaling s = {100, 100, false};
    return s;
}

void LocalizeDialog(HWND, const char*, bool) {}
void ApplyRtlStyle(HWND) {}
