// The process entry of Uninstall.exe, in place of the C runtime's start-up.
// The program needs of that start-up only what is here: its static objects
// constructed before WinMain and destroyed after it, in reverse, and the
// argument text. Nothing uses the show command, the runtime's argument
// vector, environment copy, standard streams, thread-local data or
// pseudo-relocations, and the runtime's own DLL initialises itself when it
// is loaded.
#include <windows.h>

#include "app/command_line.h"
#include "support/dll_search.h"
#include "support/test_hooks.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int);

typedef void (*StaticFunction)();
// The linker's list of static constructors: -1, the entries, 0. The
// compiler places them so that the list runs from its end to its start.
extern "C" StaticFunction __CTOR_LIST__[];

namespace {
// Every static object with a destructor registers one exit function; the
// program has four.
StaticFunction g_exitFunctions[32];
int g_exitCount;

void RunStaticConstructors()
{
    int count = 0;
    while (__CTOR_LIST__[count + 1])
        ++count;
    for (int i = count; i >= 1; --i)
        __CTOR_LIST__[i]();
}

void RunExitFunctions()
{
    while (g_exitCount > 0)
        g_exitFunctions[--g_exitCount]();
}
}  // namespace

// Out of line: each static object with a destructor registers through it.
extern "C" __attribute__((noinline)) int atexit(StaticFunction function)
{
    if (g_exitCount == (int)(sizeof g_exitFunctions / sizeof g_exitFunctions[0]))
        return -1;
    g_exitFunctions[g_exitCount++] = function;
    return 0;
}

extern "C" __attribute__((force_align_arg_pointer, noreturn)) void __stdcall ProcessEntry()
{
    RestrictDllSearch();
    TEST_STAMP("entry");
    RunStaticConstructors();
    TEST_STAMP("static objects");
    int code = WinMain(GetModuleHandleA(NULL), NULL, (LPSTR)SkipProgramName(GetCommandLineA()), SW_SHOWDEFAULT);
    RunExitFunctions();
    TEST_STAMP("exit functions");
    TEST_WRITE_STAMPS();
    ExitProcess((UINT)code);
}
