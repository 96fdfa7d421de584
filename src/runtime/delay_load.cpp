// The helper that binds a delay-loaded function at its first call, in place
// of the runtime's (process_entry.cpp says why the start-up is the
// program's own). The runtime's also keeps a list for unloading the DLLs,
// with its own allocator, and calls notification hooks; Uninstall.exe never
// unloads a delay-loaded DLL and sets no hook. What a caller can see is the
// same: the DLL loaded once (from the system folder, by its full path), the
// function looked up by name and written into its slot, and a DLL
// or function that cannot be found raised as the same exception, which ends
// the process.
#include <windows.h>
#include <delayimp.h>

#include "support/dll_search.h"

// The linker's symbol at the start of the image: the descriptors hold RVAs
// of this executable, the helper's own module.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {
template <class T>
T AtRva(const char* base, RVA rva)
{
    return (T)(base + rva);
}

__attribute__((noinline)) FARPROC Fail(DelayLoadInfo& info, DWORD error)
{
    info.dwLastError = GetLastError();
    ULONG_PTR argument = (ULONG_PTR)&info;
    RaiseException(VcppException(ERROR_SEVERITY_ERROR, error), 0, 1, &argument);
    return info.pfnCur;
}
}  // namespace

// Called by the thunks of the delay-load tables (cmake/delayload/).
extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC* slot);

extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC* slot)
{
    const char* base = (const char*)&__ImageBase;
    // Held in a register: one relocation, not one for each use.
    __asm__("" : "+r"(base));
    DelayLoadInfo info;
    info.cb = sizeof info;
    info.pidd = descriptor;
    info.ppfn = slot;
    info.szDll = AtRva<LPCSTR>(base, descriptor->rvaDLLName);
    // The names follow each other in the order of the slots (the tables'
    // layout is said in cmake/delayload/delay_imports.py).
    const char* name = AtRva<const char*>(base, descriptor->rvaINT);
    for (size_t before = slot - AtRva<FARPROC*>(base, descriptor->rvaIAT); before; --before)
        while (*name++) {
        }
    info.dlp.szProcName = name;
    // Every function is asked for by name. Fail sets the error, and the
    // one way on needs none.
    info.dlp.fImportByName = TRUE;
    info.pfnCur = NULL;

    HMODULE* handle = AtRva<HMODULE*>(base, descriptor->rvaHmod);
    info.hmodCur = *handle;
    if (!info.hmodCur) {
        info.hmodCur = LoadSystemLibrary(info.szDll);
        if (!info.hmodCur)
            return Fail(info, ERROR_MOD_NOT_FOUND);
        // Another thread may have loaded it meanwhile: keep one reference.
        HMODULE earlier = (HMODULE)InterlockedExchangePointer((PVOID*)handle, info.hmodCur);
        if (earlier == info.hmodCur)
            FreeLibrary(info.hmodCur);
    }
    info.pfnCur = GetProcAddress(info.hmodCur, info.dlp.szProcName);
    if (!info.pfnCur)
        return Fail(info, ERROR_PROC_NOT_FOUND);
    *slot = info.pfnCur;
    return info.pfnCur;
}
