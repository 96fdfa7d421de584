/*
 * Loads the language module and points ResourceInstance at it, falling back to the program's own
 * instance when the path or the load fails.
 */
#include "lang/ext_resource.h"

#include "support/platform.h"
#include "support/product_names.h"
#include "support/text.h"

HINSTANCE ResourceInstance;
HINSTANCE OwnInstance;

void ExtResource::Load(HINSTANCE own, const char* path)
{
    Release();
    char modulePath[PathCapacity];
    bool ok = path ? CopyText(modulePath, sizeof modulePath, path) : ModulePath(modulePath);
    ok = ok && ReplaceNameInPath(modulePath, sizeof modulePath, LanguageModuleFile);
    HMODULE module = ok ? LoadLibraryA(modulePath) : NULL;
    if (module) {
        ResourceInstance = module;
        loaded = true;
    } else {
        ResourceInstance = own;
        loaded = false;
    }
    OwnInstance = own;
}

void ExtResource::Release()
{
    // Otherwise ResourceInstance is the program's own instance or still null, neither to be freed.
    if (!loaded)
        return;
    FreeLibrary(ResourceInstance);
    ResourceInstance = OwnInstance;
    loaded = false;
}
