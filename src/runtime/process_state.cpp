// The process-wide objects, defined in one unit so that static
// initialisation builds them in this order: the lead-byte table first, then
// the error tally, the language module holder and the translation table.
// Destruction runs in reverse, so the translation table goes before the
// module holder frees a module still loaded. Part of the program's own
// start-up (process_entry.cpp), and the one part of it that the test
// programs link too.
#include "lang/ext_resource.h"
#include "lang/language_resources.h"
#include "support/error_tally.h"
#include "support/platform.h"

namespace {
struct LeadByteTableInit {
    LeadByteTableInit() { InitLeadByteTable(); }
} g_leadByteTableInit;
}  // namespace

static ErrorTally g_errorTally;
static ExtResource g_extResource;
static LanguageResources g_languageResources;

ErrorTally& TheErrorTally() { return g_errorTally; }
ExtResource& TheExtResource() { return g_extResource; }
LanguageResources& TheLanguageResources() { return g_languageResources; }
