#include "integration/doc_types.h"

// Filled in by the registration work.
void RegisterAppPath() {}
void RegisterDocumentTypes() {}
void RegisterUninstallEntry() {}
