// The removal script's bytes and the command line that starts it. Every path
// goes into the batch text enclosed in double quotes, and the interpreter
// must read back exactly that path: a path it would read differently is
// refused, never written.
#pragma once
#include <stddef.h>

#include "support/platform.h"

enum {
    // Nineteen quoted paths, each up to 1023 bytes with every '%' doubled,
    // and the fixed text around them.
    RemovalScriptCapacity = 19 * (2 * PathCapacity + 2) + 512,
    InterpreterCommandCapacity = 2 * PathCapacity + 16
};

// False for a path that batch quoting cannot carry: control characters
// (a line break would start another command), '"', the wildcards '*' and '?'
// (del would take them as patterns), '<', '>', '|', and '!' (expanded when
// the interpreter runs with delayed expansion, which the script cannot know).
// A '%' is carried by doubling it inside a script; on the interpreter's own
// command line it cannot be, so percentAllowed is false there.
bool BatchQuotable(const char* path, bool percentAllowed);

// The whole script: the starting line of the family, the retry block five
// times and the end, without a line end after the last line. length gets the
// byte count. False, with dst empty, when a path is refused or the text does
// not fit.
bool ComposeRemovalScript(char* dst, size_t capacity, bool ntFamily, const char* executable, const char* folder,
                          const char* script, size_t* length);

// "interpreter" /c "script"; on the NT family the script's quoted path is
// enclosed in one more pair of quotes, which cmd strips, so a path holding
// blanks together with '&' or parentheses still stays one quoted name.
// False, with dst empty, when refused or too long.
bool ComposeInterpreterCommand(char* dst, size_t capacity, bool ntFamily, const char* interpreter,
                               const char* script);
