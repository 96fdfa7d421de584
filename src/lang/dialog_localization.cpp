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
    // The messages GetWindowTextA and SetWindowTextA send to a window of
    // this process.
    text[0] = '\0';
    if ((int)SendMessageA(window, WM_GETTEXT, sizeof text, (LPARAM)text) <= 0) {
        if (!evenIfEmpty)
            return;
        text[0] = '\0';
    }
    // A text longer than the buffer may come back cut inside a character.
    DropSplitCharacter(text);
    TheLanguageResources().TranslateText(text, translated, sizeof translated, TranslationKind::Dialog,
                                         dialogName);
    if (!TextEqual(text, translated))
        SendMessageA(window, WM_SETTEXT, 0, (LPARAM)translated);
}

// value * percent / 100, truncating toward zero, without a 64-bit product:
// with value = 100a + b, b of value's sign, the result is a * percent plus
// b * percent / 100, as both parts truncate alike. A rescaled dialog's
// percent lies within the scale bounds, so b * percent stays small, and a
// result beyond int wraps as the 64-bit quotient's low half would.
static int Percent(int value, int percent)
{
    unsigned whole = (unsigned)(value / 100) * (unsigned)percent;
    return (int)(whole + (unsigned)(value % 100 * percent / 100));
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
