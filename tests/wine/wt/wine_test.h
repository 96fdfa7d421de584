// Helpers for the tests that run under Wine, one header per concern:
// files and installation folders, processes, windows and screenshots, the
// registry and its snapshots (narrow, and exact in every character), and the
// Windows version the run reports.
#pragma once
#include "wine/wt/exact_registry.h"
#include "wine/wt/files.h"
#include "wine/wt/processes.h"
#include "wine/wt/registry_snapshot.h"
#include "wine/wt/screen.h"
#include "wine/wt/windows_version.h"
