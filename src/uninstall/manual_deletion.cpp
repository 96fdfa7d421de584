#include "uninstall/manual_deletion.h"

#include <windows.h>

#include "lang/messages.h"
#include "res/resource_ids.h"
#include "support/guarded_deletion.h"
#include "support/message_template.h"
#include "support/platform.h"
#include "support/text.h"

bool ManualDeletionNamed;

void ShowManualDeletionMessage(const char* path)
{
    ManualDeletionNamed = true;
    // Either message is at most 255 bytes; what is named is a path or
    // the places of what was left, a line each.
    char text[256 + 1 + 256 + LeftOverPlaceCount * PathCapacity];
    CopyText(text, sizeof text, LoadMessage(IDS_UNINSTALL_DONE));
    AppendText(text, sizeof text, "\n");
    size_t used = TextLength(text);
    FillTemplate(text + used, sizeof text - used, LoadMessage(IDS_DELETE_BY_HAND), path);
    ShowMessage(text, IDS_UNINSTALL_CAPTION, MB_ICONINFORMATION);
}

// The removal script starts this run by the short form of the path where
// the long one has no form in the interpreter's code page, and the system
// may then report that form; the user knows the file by its long name.
static void MakeLong(char* path)
{
    typedef DWORD(WINAPI * LongPathName)(LPCSTR, LPSTR, DWORD);
    // Not in the first kernel of the 95 family, so looked up, not imported.
    LongPathName longPathName = (LongPathName)KernelExport("GetLongPathNameA");
    char longer[PathCapacity];
    DWORD n = longPathName ? longPathName(path, longer, sizeof longer) : 0;
    if (n != 0 && n < sizeof longer)
        CopyText(path, PathCapacity, longer);
}

void ShowExecutableLeftMessage()
{
    char executable[PathCapacity];
    if (ModulePath(executable))
        MakeLong(executable);
    ShowManualDeletionMessage(executable);
}
