// The program's own start-up, in place of the C runtime's. All of it is in
// this folder: the process entry (this file), the delay-load helper
// (delay_load.cpp) and the process-wide objects in the order they are built
// (process_state.cpp).
//
// Why its own: of the C runtime's start-up the program needs only its
// static objects constructed before WinMain and destroyed after it, in
// reverse, and the argument text. Nothing uses the show command, the
// runtime's argument vector, environment copy, standard streams,
// thread-local data, pseudo-relocations or exception filter, and the
// runtime's own DLL initialises itself when it is loaded. Left out, they
// keep the executable within its size budget.
//
// What depends on it (cmake/windows.cmake):
// - -nostartfiles leaves out the C runtime's start-up objects, and
//   -Wl,-e,_ProcessEntry@0 makes ProcessEntry below the entry. The atexit
//   below stands in for the runtime's; the test programs keep the C
//   runtime's start-up and atexit, and take only the process-wide objects
//   from this folder's archive.
// - Without those start-up objects no unwind table is registered, so
//   nothing could unwind: the code is built with -fno-exceptions,
//   -fno-asynchronous-unwind-tables and -fno-unwind-tables, and
//   cmake/no-unwind-tables.ld drops the tables that library code brings.
// - No thread-local variable and no data imported from a DLL: what serves
//   them (the TLS callbacks, the pseudo-relocation pass) is part of the
//   start-up left out.
// - The delay-loaded DLLs are bound by the helper of this folder, not the
//   runtime's; -Wl,-u,__delay_load_thunks keeps the thunks it serves.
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

// The entry the linker is given (-Wl,-e,_ProcessEntry@0).
extern "C" void __stdcall ProcessEntry();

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
