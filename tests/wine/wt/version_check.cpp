// Linked into every Wine suite: before its first test, the run must report
// the Windows version the suite was registered for, or every expectation
// written for that version would be checked against another one; and the
// run's desktop is kept open until the suite ends (support/desktop.cpp).
#include <gtest/gtest.h>

#include "wine/wt/desktop.h"
#include "wine/wt/windows_version.h"

namespace {

class WindowsVersionCheck : public ::testing::Environment {
public:
    void SetUp() override
    {
        wt::KeepDesktopOpen();
        wt::RunningWindows();
    }
};

const ::testing::Environment* const Registered = ::testing::AddGlobalTestEnvironment(new WindowsVersionCheck);

}  // namespace
