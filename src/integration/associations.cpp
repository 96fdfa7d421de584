#include "integration/associations.h"

// Filled in by the associations work.
void ApplyFileAssociations(const IntegrationOptions&) {}
bool IsOwnedByProduct(const char*) { return false; }
