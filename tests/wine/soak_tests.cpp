// wine-versions: win10 winxp win2k
// Robustness: a silent setup killed at a random registry write, then a setup
// run to completion, then uninstall, must still leave only what the
// round-trip model allows: nothing of another program lost, nothing of the
// product left beyond the model. Bounded in time (MOLVANE_SOAK_SECONDS,
// default 90); a failing kill point prints itself with its seed.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <string>

#include "wine/wt/round_trip_model.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

// The probe build's fault point kills the process with this exit code.
const DWORD KilledAtFaultPoint = 99;

unsigned long EnvNumber(const char* name, unsigned long fallback)
{
    std::string v = wt::Env(name);
    return v.empty() ? fallback : strtoul(v.c_str(), nullptr, 10);
}

TEST(Soak, SetupKilledAtRandomWritesThenCompletedAndUninstalled)
{
    const DWORD budgetMs = (DWORD)EnvNumber("MOLVANE_SOAK_SECONDS", 90) * 1000;
    // Each Windows version of the matrix tries other kill points.
    unsigned long seed = 20261222;
    for (char c : wt::Env("MOLVANE_WINE_VERSION"))
        seed = seed * 31 + (unsigned char)c;
    seed = EnvNumber("MOLVANE_SOAK_SEED", seed);
    std::mt19937 random(seed);
    // A full silent setup with the stored defaults passes about two hundred
    // fault points; draws beyond them let a setup run through unharmed.
    std::uniform_int_distribution<int> point(1, 250);
    wt::SeedForeignOwners();

    DWORD start = GetTickCount();
    int tried = 0, killed = 0;
    while (GetTickCount() - start < budgetMs) {
        int k = point(random);
        wt::Sandbox box("Molvane");
        wt::MakeInstallFolder(box.Folder(), wt::Build::Probe);
        box.WriteList("Molvane.exe\r\nxqvext.dll\r\nxqvnew.dat\r\nzipnew.dat\r\n");
        wt::RegistryState before = wt::ReadRegistryState();
        auto links = wt::ShellFolders();
        std::string setup = "\"" + box.Exe() + "\" /setup /s";
        {
            wt::ScopedEnv fault("MOLVANE_FAULT_AFTER", std::to_string(k));
            DWORD code = wt::Run(setup, box.Root(), 60000);
            if (code == KilledAtFaultPoint)
                ++killed;
            else
                EXPECT_EQ(0u, code) << "kill point " << k;
        }
        ASSERT_EQ(0u, wt::Run(setup, box.Root(), 60000)) << "kill point " << k;
        ASSERT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", "")) << "kill point " << k;

        wt::Child child;
        box.Run(child, IDYES);
        ASSERT_EQ(0u, child.Wait(60000)) << "kill point " << k;
        box.FinishRemovalScripts();

        std::string report;
        std::string unexpected = wt::UnexpectedDifferences(before, wt::ReadRegistryState(), &report);
        EXPECT_EQ("", unexpected) << "seed " << seed << ", kill point " << k << " (run " << tried + 1 << "):\n"
                                  << report;
        EXPECT_EQ("", wt::DiffMaps(links, wt::ShellFolders())) << "kill point " << k;
        EXPECT_EQ("Foreign.zip", wt::ReadString(HKEY_CLASSES_ROOT, ".zip", "")) << "kill point " << k;
        ++tried;
        if (HasFailure())
            break;
    }
    printf("kill points tried: %d, of which the setup was killed at %d (seed %lu)\n", tried, killed, seed);
    RecordProperty("kill_points_tried", tried);
    RecordProperty("setups_killed", killed);
    EXPECT_GT(killed, 0);
}

}  // namespace
