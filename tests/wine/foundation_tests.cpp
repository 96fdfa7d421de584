// wine-versions: win10 win98
#include <gtest/gtest.h>

#include "support/wine_test.h"

TEST(Placeholder, Builds) { SUCCEED(); }
