#include "lang/dialog_localization.h"

#include "lang/language_resources.h"
#include "support/platform.h"
#include "support/text.h"

enum { MaxTreatedChildren = 512, WindowTextCapacity = 1024 };

DialogScaling DialogScale(const char* dialogName)
{
    char entry[512];
    TheLanguageResources().TranslateText("", entry, sizeof entry, TranslationKind::Dialog, dialogName);
    DialogScaling s;
    s.rescale = ReadScaleEntry(entry, &s.horizontal, &s.vertical);
    return s;
}

// Sets the translation only when it differs: setting an unchanged text
// again would turn characters outside the ANSI code page into '?'.
static void TranslateWindowText(HWND window, const char* dialogName, bool evenIfEmpty)
{
    char text[WindowTextCapacity];
    char translated[WindowTextCapacity];
    if (GetWindowTextA(window, text, sizeof text) <= 0) {
        if (!evenIfEmpty)
            return;
        text[0] = '\0';
    }
    // A text longer than the buffer may come back cut inside a character.
    DropSplitCharacter(text);
    TheLanguageResources().TranslateText(text, translated, sizeof translated, TranslationKind::Dialog,
                                         dialogName);
    if (!TextEqual(text, translated))
        SetWindowTextA(window, translated);
}

// Product first, then the division, truncating toward zero. The product is
// formed in 64 bits and divided sixteen bits at a time, exactly as a 64-bit
// division would, so that the runtime's 64-bit division stays out of the
// program.
static int Percent(int value, int percent)
{
    long long product = (long long)value * percent;
    unsigned long long magnitude = product < 0 ? 0 - (unsigned long long)product : (unsigned long long)product;
    unsigned long long quotient = 0;
    unsigned remainder = 0;
    for (int shift = 48; shift >= 0; shift -= 16) {
        unsigned part = (remainder << 16) | (unsigned)((magnitude >> shift) & 0xFFFF);
        quotient = (quotient << 16) | part / 100;
        remainder = part % 100;
    }
    return (int)(product < 0 ? 0 - quotient : quotient);
}

void LocalizeDialog(HWND window, const char* dialogName, bool page)
{
    DialogScaling scale = DialogScale(dialogName);
    int h = scale.horizontal, v = scale.vertical;
    RECT w, c;
    GetWindowRect(window, &w);
    GetClientRect(window, &c);
    int dx = (w.right - w.left + 1) - c.right;
    int dy = (w.bottom - w.top + 1) - c.bottom;
    if (scale.rescale && !page)
        SetWindowPos(window, NULL, 0, 0, Percent(c.right, h) + dx, Percent(c.bottom, v) + dy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER);
    if (!page)
        TranslateWindowText(window, dialogName, true);
    dy -= GetSystemMetrics(SM_CYDLGFRAME);

    HWND first = GetWindow(window, GW_CHILD);
    HWND child = first;
    for (int n = 0; child && n < MaxTreatedChildren; ++n) {
        TranslateWindowText(child, dialogName, false);
        if (scale.rescale) {
            RECT r;
            GetWindowRect(child, &r);
            int x = Percent(r.left - w.left - dx / 2, h);
            int y = Percent(r.top - w.top - dy, v);
            int width = Percent(r.right - r.left + 1, h);
            int height = Percent(r.bottom - r.top + 1, v);
            char className[WindowTextCapacity];
            if (GetClassNameA(child, className, sizeof className) > 0 && CompareNoCase(className, "COMBOBOX") == 0 &&
                (GetWindowLongA(child, GWL_STYLE) & 3) != CBS_SIMPLE) {
                // Some systems answer 0 even when they fill the rectangle;
                // one left unfilled adds nothing.
                RECT d = {0, 0, 0, -1};
                SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&d);
                height += Percent(d.bottom - d.top + 1, v);
            }
            SetWindowPos(child, NULL, x, y, width, height, SWP_NOZORDER | SWP_NOOWNERZORDER);
        }
        child = GetWindow(child, GW_HWNDNEXT);
        if (child == first)
            break;
    }
}

void ApplyRtlStyle(HWND window)
{
    if (TheLanguageResources().RightToLeft)
        SetWindowLongA(window, GWL_EXSTYLE, GetWindowLongA(window, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
}
