#include "uninstall/removal_text.h"

#include "support/product_names.h"

namespace {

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
    // Found, but the characters behind must still be looked at: a caller
    // that accepts such a path must not receive one with a quote further on.
    bool trailingDot = false;
    for (const char* p = path; *p; p = NextCharIn(codePage, p)) {
        const char* next = NextCharIn(codePage, p);
        unsigned char c = (unsigned char)*p;
        // A lead byte without its trail byte would take the closing quote
        // behind the path for its trail byte.
        if (IsLeadByteIn(codePage, *p) && next == p + 1)
            return PathRefusal::SplitCharacter;
        PathRefusal refusal = CharacterRefusal(c);
        if (refusal != PathRefusal::None)
            return refusal;
        if (c == '%')
            ++percents;
        if (IsPathSeparator(*p)) {
            trailingDot |= componentEnd == '.';
            componentEnd = '\0';
        } else {
            componentEnd = next == p + 1 ? *p : '\0';
        }
    }
    if (trailingDot || componentEnd == '.' || componentEnd == ' ')
        return PathRefusal::TrailingDotOrBlank;
    if (onCommandLine && percents > 1)
        return PathRefusal::PercentPair;
    return PathRefusal::None;
}

struct Writer {
    char* dst;
    size_t capacity;
    const LeadByteTable* codePage;
    bool doublePercent;  // where the batch reads the text
    size_t used;
    bool ok;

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
    void Quoted(const char* path)
    {
        Byte('"');
        for (const char* p = path; ok && *p;) {
            const char* next = NextCharIn(*codePage, p);
            if (*p == '%' && doublePercent)
                Byte('%');
            for (; p < next; ++p)
                Byte(*p);
        }
        Byte('"');
    }
    // The text of format, where a byte 1 to 3 stands for that path, quoted.
    void Expand(const char* format, const char* const* paths)
    {
        for (; ok && *format; ++format) {
            unsigned char c = (unsigned char)*format;
            if (c <= 3)
                Quoted(paths[c - 1]);
            else
                Byte((char)c);
        }
    }
    __attribute__((noinline)) bool Finish(size_t* length)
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
                          const char* executable, const char* folder, const char* script, size_t* length,
                          bool silent)
{
    const char* const paths[] = {executable, folder, script};
    Writer w{dst, capacity, &codePage, true, 0, true};
    for (const char* path : paths)
        if (ScriptPathRefusal(path, codePage) != PathRefusal::None)
            w.ok = false;
    // The 95 family's interpreter would not wait for the program by itself.
    static const char StartAndWait[] = "start /wait \1 /wait\r\n";
    w.Expand(ntFamily ? StartAndWait + sizeof "start /wait " - 1 : StartAndWait, paths);
    for (int attempt = 0; attempt < 5; ++attempt)
        w.Expand("del \1\r\nrd \2\r\nif not exist \1 goto done\r\n", paths);
    w.Expand(":done\r\nif exist \1 \1 /warning", paths);
    w.Expand(silent ? " " MOLVANE_SILENT_SWITCH "\r\ndel \3" : "\r\ndel \3", paths);
    // The 95 family's interpreter reads a line of a batch file into 127
    // bytes and drops the rest: a longer line would be another command.
    size_t line = 0;
    for (size_t i = 0; !ntFamily && i < w.used; ++i)
        if ((line = dst[i] == '\n' ? 0 : line + (dst[i] != '\r')) > Batch95LineLimit)
            w.ok = false;
    return w.Finish(length);
}

bool ComposeInterpreterCommand(char* dst, size_t capacity, bool ntFamily, const char* interpreter,
                               const char* script)
{
    const char* const paths[] = {interpreter, script};
    Writer w{dst, capacity, &LeadBytes(), false, 0, true};
    // The interpreter's own path is read by the process start, not by the
    // interpreter, so only characters that quoting cannot carry count there.
    PathRefusal own = Refusal(interpreter, LeadBytes(), false);
    w.ok = (own == PathRefusal::None || own == PathRefusal::TrailingDotOrBlank) &&
           CommandPathRefusal(script) == PathRefusal::None;
    w.Expand(ntFamily ? "\1 /d /v:off /c \"\2\"" : "\1 /c \2", paths);
    return w.Finish(nullptr);
}
