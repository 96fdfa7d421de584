// The helper that binds a delay-loaded function at its first call, in place
// of the runtime's. The runtime's also keeps a list for unloading the DLLs,
// with its own allocator, and calls notification hooks; Uninstall.exe never
// unloads a delay-loaded DLL and sets no hook. What a caller can see is the
// same: the DLL loaded once by name, the function looked up by name or
// ordinal and written into its slot, and a DLL or function that cannot be
// found raised as the same exception, which ends the process.
#include <windows.h>
#include <delayimp.h>

namespace {
template <class T>
T AtRva(RVA rva)
{
    return (T)((const char*)GetModuleHandleA(NULL) + rva);
}

__declspec(noinline) FARPROC Fail(DelayLoadInfo& info, DWORD error)
{
    info.dwLastError = GetLastError();
    ULONG_PTR argument = (ULONG_PTR)&info;
    RaiseException(VcppException(ERROR_SEVERITY_ERROR, error), 0, 1, &argument);
    return info.pfnCur;
}
}  // namespace

extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC* slot)
{
    DelayLoadInfo info;
    info.cb = sizeof info;
    info.pidd = descriptor;
    info.ppfn = slot;
    info.szDll = AtRva<LPCSTR>(descriptor->rvaDLLName);
    FARPROC* table = AtRva<FARPROC*>(descriptor->rvaIAT);
    const IMAGE_THUNK_DATA* name = AtRva<const IMAGE_THUNK_DATA*>(descriptor->rvaINT) + (slot - table);
    info.dlp.fImportByName = !IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal);
    if (info.dlp.fImportByName)
        info.dlp.szProcName = (LPCSTR)AtRva<const IMAGE_IMPORT_BY_NAME*>((RVA)name->u1.AddressOfData)->Name;
    else
        info.dlp.dwOrdinal = (DWORD)IMAGE_ORDINAL(name->u1.Ordinal);
    info.pfnCur = NULL;
    info.dwLastError = 0;

    HMODULE* handle = AtRva<HMODULE*>(descriptor->rvaHmod);
    info.hmodCur = *handle;
    if (!info.hmodCur) {
        info.hmodCur = LoadLibraryA(info.szDll);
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
