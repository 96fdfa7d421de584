/* Loads the DLLs named on its command line one after the other and writes
 * "name microseconds" for each into the file named first. It imports what
 * every program imports and nothing else, so each figure is what that DLL
 * (with its own imports not loaded before) adds to a fresh process. */
#include <windows.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    FILE* out = fopen(argv[1], "w");
    if (!out)
        return 1;
    for (int i = 2; i < argc; ++i) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        HMODULE module = LoadLibraryA(argv[i]);
        QueryPerformanceCounter(&end);
        fprintf(out, "%s %.0f%s\n", argv[i], (double)(end.QuadPart - start.QuadPart) * 1e6 / (double)frequency.QuadPart,
                module ? "" : " (not loaded)");
    }
    fclose(out);
    return 0;
}
