#include "uninstall/removal_text.h"

#include "support/text.h"

bool BatchQuotable(const char* path, bool percentAllowed)
{
    for (const char* p = path; *p; p = NextChar(p)) {
        unsigned char c = (unsigned char)*p;
        if (c < 0x20 || c == '"' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || c == '!')
            return false;
        if (c == '%' && !percentAllowed)
            return false;
    }
    return true;
}

namespace {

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
    // The path in double quotes, each '%' doubled so the batch reads it back.
    void Quoted(const char* path, bool doublePercent)
    {
        Byte('"');
        for (const char* p = path; ok && *p;) {
            const char* next = NextChar(p);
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

bool ComposeRemovalScript(char* dst, size_t capacity, bool ntFamily, const char* executable, const char* folder,
                          const char* script, size_t* length)
{
    Writer w{dst, capacity, 0, true};
    w.ok = BatchQuotable(executable, true) && BatchQuotable(folder, true) && BatchQuotable(script, true);
    if (!ntFamily)
        w.Put("start /wait ");
    w.Quoted(executable, true);
    w.Put(" /wait\r\n");
    for (int attempt = 0; attempt < 5; ++attempt) {
        w.Put("del ");
        w.Quoted(executable, true);
        w.Put("\r\nrd ");
        w.Quoted(folder, true);
        w.Put("\r\nif not exist ");
        w.Quoted(executable, true);
        w.Put(" goto done\r\n");
    }
    w.Put(":done\r\nif exist ");
    w.Quoted(executable, true);
    w.Put(" ");
    w.Quoted(executable, true);
    w.Put(" /warning\r\ndel ");
    w.Quoted(script, true);
    return w.Finish(length);
}

bool ComposeInterpreterCommand(char* dst, size_t capacity, bool ntFamily, const char* interpreter,
                               const char* script)
{
    Writer w{dst, capacity, 0, true};
    w.ok = BatchQuotable(interpreter, true) && BatchQuotable(script, false);
    w.Quoted(interpreter, false);
    w.Put(" /c ");
    if (ntFamily)
        w.Byte('"');
    w.Quoted(script, false);
    if (ntFamily)
        w.Byte('"');
    return w.Finish(nullptr);
}
