// File associations: the chosen archive types' extensions point at the
// product after their previous owners were backed up; the others are given back.
#pragma once
#include "integration/options.h"

void ApplyFileAssociations(const IntegrationOptions& options);
// Gives back the extensions that a setup of the earlier layout took, from
// its records in the user's settings, and deletes those records.
void GiveBackEarlierAssociations();
// The type is "Molvane" or "Molvane.ZIP", in any case.
bool IsProductType(const char* type);
// The extension's default value is one of those types.
bool IsOwnedByProduct(const char* extension);
