// The optional language resource module "xqvlng.dll" beside the executable.
#pragma once
#include <windows.h>

// The module dialogs, the icon and strings are loaded from: the language
// module while one is loaded, else the program itself.
extern HINSTANCE ResourceInstance;
extern HINSTANCE OwnInstance;

class ExtResource {
public:
    constexpr ExtResource() : loaded(false) {}
    ~ExtResource() { Release(); }
    // path names a file in the wanted folder (or the folder with a trailing
    // backslash); null means the executable's own folder.
    void Load(HINSTANCE own, const char* path);
    void Release();
    bool IsLoaded() const { return loaded; }

private:
    bool loaded;
};

ExtResource& TheExtResource();
