#include "integration/options.h"

const char* const ArchiveKeyExtensions[ArchiveTypeCount] = {".xqv", ".zip", ".cab", ".arj", ".lzh", ".ace",
                                                            ".tar", ".gz",  ".uue", ".bz2", ".jar", ".iso"};

// Reading, storing and applying arrive with the options work.
void ReadIntegrationOptions(IntegrationOptions&) {}
void StoreIntegrationOptions(const IntegrationOptions&) {}
void ApplyIntegration(const IntegrationOptions&, char*) {}
