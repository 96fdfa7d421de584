#include "uninstall/removal_text.h"

namespace {

const char* Step(const LeadByteTable& codePage, const char* p)
{
    // A lead byte right before the terminator counts as one byte.
    if (codePage.multiByte && codePage.isLead[(unsigned char)*p] && p[1] != '\0')
        return p + 2;
    return p + 1;
}

PathRefusal CharacterRefusal(unsigned char c)
{
    if (c < 0x20)
        return PathRefusal::ControlCharacter;
    if (c == '"')
        return PathRefusal::Quote;
    if (c == '*' || c == '?')
        return PathRefusal::Wildcard;
    if (c == '<' || c == '>' || c == '|')
        return PathRefusal::Redirection;
    return PathRefusal::None;
}

PathRefusal Refusal(const char* path, const LeadByteTable& codePage, bool onCommandLine)
{
    unsigned percents = 0;
    // The last byte of the current component, as a character of its own.
    char componentEnd = '\0';
    for (const char* p = path; *p; p = Step(codePage, p)) {
        const char* next = Step(codePage, p);
        unsigned char c = (unsigned char)*p;
        PathRefusal refusal = CharacterRefusal(c);
        if (refusal != PathRefusal::None)
            return refusal;
        if (c == '%')
            ++percents;
        if (IsPathSeparator(*p)) {
            if (componentEnd == '.')
                return PathRefusal::TrailingDotOrBlank;
            componentEnd = '\0';
        } else {
            componentEnd = next == p + 1 ? *p : '\0';
        }
    }
    if (componentEnd == '.' || componentEnd == ' ')
        return PathRefusal::TrailingDotOrBlank;
    if (onCommandLine && percents > 1)
        return PathRefusal::PercentPair;
    return PathRefusal::None;
}

struct Writer {
    char* dst;
    size_t capacity;
    size_t used;
    bool ok;

    void Put(const char* text)
    {
        for (; ok && *text; ++text)
            Byte(*text);
    }
    void Byte(char c)
    {
        // One byte stays free for the terminator.
        if (used + 1 >= capacity) {
            ok = false;
            return;
        }
        dst[used++] = c;
    }
    // The path in double quotes, each '%' doubled when the batch reads it.
    void Quoted(const char* path, const LeadByteTable& codePage, bool doublePercent)
    {
        Byte('"');
        for (const char* p = path; ok && *p;) {
            const char* next = Step(codePage, p);
            if (*p == '%' && doublePercent)
                Byte('%');
            for (; p < next; ++p)
                Byte(*p);
        }
        Byte('"');
    }
    bool Finish(size_t* length)
    {
        if (capacity == 0)
            return false;
        if (!ok)
            used = 0;
        dst[used] = '\0';
        if (length)
            *length = used;
        return ok;
    }
};

}  // namespace

PathRefusal ScriptPathRefusal(const char* path, const LeadByteTable& codePage)
{
    return Refusal(path, codePage, false);
}

PathRefusal CommandPathRefusal(const char* path) { return Refusal(path, LeadBytes(), true); }

bool ComposeRemovalScript(char* dst, size_t capacity, bool ntFamily, const LeadByteTable& codePage,
                          const char* executable, const char* folder, const char* script, size_t* length)
{
    Writer w{dst, capacity, 0, true};
    w.ok = ScriptPathRefusal(executable, codePage) == PathRefusal::None &&
           ScriptPathRefusal(folder, codePage) == PathRefusal::None &&
           ScriptPathRefusal(script, codePage) == PathRefusal::None;
    if (!ntFamily)
        w.Put("start /wait ");
    w.Quoted(executable, codePage, true);
    w.Put(" /wait\r\n");
    for (int attempt = 0; attempt < 5; ++attempt) {
        w.Put("del ");
        w.Quoted(executable, codePage, true);
        w.Put("\r\nrd ");
        w.Quoted(folder, codePage, true);
        w.Put("\r\nif not exist ");
        w.Quoted(executable, codePage, true);
        w.Put(" goto done\r\n");
    }
    w.Put(":done\r\nif exist ");
    w.Quoted(executable, codePage, true);
    w.Put(" ");
    w.Quoted(executable, codePage, true);
    w.Put(" /warning\r\ndel ");
    w.Quoted(script, codePage, true);
    return w.Finish(length);
}

bool ComposeInterpreterCommand(char* dst, size_t capacity, bool ntFamily, const char* interpreter,
                               const char* script)
{
    Writer w{dst, capacity, 0, true};
    // The interpreter's own path is read by the process start, not by the
    // interpreter, so only characters that quoting cannot carry count there.
    PathRefusal own = Refusal(interpreter, LeadBytes(), false);
    w.ok = (own == PathRefusal::None || own == PathRefusal::TrailingDotOrBlank) &&
           CommandPathRefusal(script) == PathRefusal::None;
    w.Quoted(interpreter, LeadBytes(), false);
    w.Put(ntFamily ? " /d /v:off /c " : " /c ");
    if (ntFamily)
        w.Byte('"');
    w.Quoted(script, LeadBytes(), false);
    if (ntFamily)
        w.Byte('"');
    return w.Finish(nullptr);
}
