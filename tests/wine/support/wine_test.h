// Helpers for the tests that run under Wine, one header per concern:
// files and installation folders, processes, windows and screenshots, the
// registry and its snapshots (narrow, and exact in every character), and the
// Windows version the run reports.
#pragma once
#include "exact_registry.h"
#include "files.h"
#include "processes.h"
#include "registry_snapshot.h"
#include "screen.h"
#include "windows_version.h"
