// The process-wide error tally of a native test program comes from the
// molvane_tally library, which every native test links.
#pragma once
#include "support/error_tally.h"
