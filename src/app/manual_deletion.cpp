/*
 * Joins two language messages into one box, the second with the path filled in, for a given path
 * or this program's own.
 */
#include "app/manual_deletion.h"

#include <windows.h>

#include "lang/messages.h"
#include "support/message_template.h"
#include "support/platform.h"
#include "support/text.h"

void ShowManualDeletionMessage(const char* path)
{
    // 5105 and 5106 are at most 255 bytes each, the path at most 1023.
    char text[256 + 1 + 256 + PathCapacity];
    CopyText(text, sizeof text, LoadMessage(5105));
    AppendText(text, sizeof text, "\n");
    size_t used = TextLength(text);
    // Writes behind the line break, with only the remaining room as its limit.
    FillTemplate(text + used, sizeof text - used, LoadMessage(5106), path);
    MessageBoxA(NULL, text, LoadMessage(5104), MB_SETFOREGROUND | MB_ICONINFORMATION);
}

void ShowExecutableLeftMessage()
{
    char executable[PathCapacity];
    // Without a path the message still appears.
    if (!ModulePath(executable))
        executable[0] = '\0';
    ShowManualDeletionMessage(executable);
}
