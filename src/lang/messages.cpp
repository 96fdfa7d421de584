#include "lang/messages.h"

#include <windows.h>

#include "lang/ext_resource.h"
#include "lang/language_resources.h"
#include "support/text.h"

bool SilentMode;

static char g_messages[MessageBufferCount][MessageCapacity];
static unsigned g_nextMessage;

const char* LoadMessage(unsigned id)
{
    g_nextMessage = (g_nextMessage + 1) % MessageBufferCount;
    char* buffer = g_messages[g_nextMessage];
    buffer[0] = '\0';
    LanguageResources& language = TheLanguageResources();
    // With a translation file the keys are computed from the program's own
    // texts, so messages always start from its own table then.
    if (language.IsLoaded()) {
        LoadStringA(OwnInstance, id, buffer, MessageCapacity);
    } else if (LoadStringA(ResourceInstance, id, buffer, MessageCapacity) <= 0) {
        buffer[0] = '\0';
        LoadStringA(OwnInstance, id, buffer, MessageCapacity);
    }
    // A string longer than the buffer may come back cut inside a character.
    DropSplitCharacter(buffer);
    language.TranslateText(buffer, buffer, MessageCapacity, TranslationKind::Message, nullptr);
    return buffer;
}

int ShowMessage(const char* text, unsigned captionId, unsigned flags)
{
    if (SilentMode)
        return IDYES;
    return MessageBoxA(NULL, text, LoadMessage(captionId), flags | MB_SETFOREGROUND);
}
