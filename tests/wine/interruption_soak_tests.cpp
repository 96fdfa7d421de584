// wine-versions: win98 winme win2k winxp win7 win10
// Interrupted anywhere, run again: a setup killed at one of its own steps
// (the probe build's fault points), then set up again and uninstalled, and
// an uninstall killed at one of its steps, then run again, must each end in
// exactly the state that one uninterrupted setup and uninstall leave: the
// same registry byte for byte, the same shell folders, the same files, and
// nothing of another program lost (the round-trip model).
// The kill points are spread evenly over the steps an uninterrupted run
// passes; MOLVANE_SOAK_POINTS of them a phase (default 7), each version
// starting at another offset, and an uninstall's last four steps, where it
// hands over to the removal script. scripts/soak.sh runs many more.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "wine/wt/dialog_driver.h"
#include "wine/wt/round_trip_model.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

// The probe build's fault point kills the process with this exit code.
const DWORD KilledAtFaultPoint = 99;
const char ListText[] = "Molvane.exe\r\nxqvext.dll\r\nxqvnew.dat\r\nzipnew.dat\r\nMolvane.hlp\r\nXqv.txt\r\nsub\\\r\n"
                        "sub\\notes.txt\r\n";

unsigned long EnvNumber(const char* name, unsigned long fallback)
{
    std::string v = wt::Env(name);
    return v.empty() ? fallback : strtoul(v.c_str(), nullptr, 10);
}

std::string Version() { return wt::Env("MOLVANE_WINE_VERSION"); }

// Everything an uninstall may leave or take: registry, shell folders, the
// installation folder and the temporary folder.
struct EndState {
    wt::RegistryState registry;
    std::map<std::string, std::string> links, folder, temp;
};

// Differences from the reference, one line each.
std::string Compare(const EndState& want, const EndState& got)
{
    std::string out;
    out += wt::Diff(want.registry.classes, got.registry.classes);
    out += wt::Diff(want.registry.user, got.registry.user);
    out += wt::Diff(want.registry.uninstall, got.registry.uninstall);
    out += wt::Diff(want.registry.appPaths, got.registry.appPaths);
    out += wt::DiffMaps(want.links, got.links);
    std::string files = wt::DiffMaps(want.folder, got.folder) + wt::DiffMaps(want.temp, got.temp);
    return out + (files.empty() ? "" : "files:\n" + files);
}

class InterruptionSoak : public ::testing::Test {
protected:
    // Under Wine the 95 family's script waits in cmd's "start /wait" for
    // ever, so there the interpreter is the recording stand-in and the
    // script is compared as it was written.
    bool RealInterpreter() const { return wt::NtFamily(); }

    void Prepare()
    {
        // The old sandbox goes first: its end removes the folders and gives
        // the environment back.
        box.reset();
        box.reset(new wt::Sandbox("Molvane"));
        if (!RealInterpreter())
            box->RecordInterpreter();
        wt::MakeInstallFolder(box->Folder(), wt::Build::Probe);
        box->WriteList(ListText);
        wt::WriteWholeFile(box->Path("Molvane.hlp"), "help");
        wt::WriteWholeFile(box->Path("Xqv.txt"), "manual");
        wt::MakeDirs(box->Path("sub"));
        wt::WriteWholeFile(box->Path("sub\\notes.txt"), "notes");
    }

    // Returns the exit code; kill 0 runs to the end.
    DWORD Setup(unsigned long kill)
    {
        wt::ScopedEnv fault("MOLVANE_FAULT_AFTER", std::to_string(kill));
        DWORD code = wt::Run("\"" + box->Exe() + "\" /setup /s", box->Root(), 60000);
        // The folder window setup opens on the program group.
        wt::CloseOtherWindows(0);
        wt::EndFolderWindowProcesses();
        return code;
    }

    DWORD Uninstall(unsigned long kill)
    {
        // A folder window that came up after setup's own closing would hold
        // a link of the program group open under Wine.
        wt::CloseOtherWindows(0);
        wt::EndFolderWindowProcesses();
        wt::ScopedEnv fault("MOLVANE_FAULT_AFTER", std::to_string(kill));
        wt::Child child;
        box->Run(child, IDYES);
        DWORD code = child.Wait(60000);
        if (code == KilledAtFaultPoint || !RealInterpreter())
            return code;
        box->FinishRemovalScripts();
        return code;
    }

    EndState State() const
    {
        EndState s{wt::ReadRegistryState(), wt::ShellFolders(), wt::FolderTree(box->Folder()), {}};
        s.temp = wt::FolderTree(wt::Join(box->Root(), "temp"));
        return s;
    }

    // How many fault points an uninterrupted run passes; trace gets what
    // the probe recorded on the way.
    unsigned long Traced(const std::function<DWORD()>& run, std::vector<std::string>& trace)
    {
        std::string log = wt::Join(box->Root(), "probe.log");
        wt::WriteWholeFile(log, "");
        wt::ScopedEnv tracing("MOLVANE_FAULT_TRACE", "1");
        EXPECT_EQ(0u, run());
        trace = wt::LogLines(log);
        return (unsigned long)wt::LogDetails(log, "FaultPoint").size();
    }

    // What the probe recorded around step k, for a failure message.
    static std::string Around(const std::vector<std::string>& trace, unsigned long k)
    {
        std::string out;
        bool inside = false;
        for (const std::string& line : trace) {
            if (line.rfind("FaultPoint ", 0) == 0) {
                unsigned long n = strtoul(line.c_str() + 11, nullptr, 10);
                inside = n + 3 >= k && n <= k + 1;
            }
            if (inside)
                out += "  " + line + "\n";
        }
        return out;
    }

    // count points spread evenly over 1..total, at an offset of the version.
    static std::vector<unsigned long> KillPoints(unsigned long total, unsigned long count)
    {
        static const char* const versions[] = {"win98", "winme", "win2k", "winxp", "win7", "win10"};
        unsigned long offset = 0;
        for (unsigned long i = 0; i < 6; ++i)
            if (Version() == versions[i])
                offset = i;
        std::vector<unsigned long> points;
        if (total == 0)
            return points;
        count = std::min(count, total);
        for (unsigned long i = 0; i < count; ++i) {
            // Six interleaved grids, one a version.
            unsigned long k = 1 + (unsigned long)(((6 * i + offset) * (unsigned long long)total) / (6 * count));
            if (points.empty() || points.back() != k)
                points.push_back(k);
        }
        return points;
    }

    void Report(const char* phase, unsigned long total, size_t tried, int killed, int matched)
    {
        char line[200];
        snprintf(line, sizeof line, "SOAK %s %s: %lu steps, %zu kill points, %d killed, %d matched the model",
                 Version().c_str(), phase, total, tried, killed, matched);
        printf("%s\n", line);
        // scripts/soak.sh gathers the figures of all versions there.
        std::string report = wt::Env("MOLVANE_SOAK_REPORT");
        if (!report.empty())
            if (FILE* f = fopen(wt::FromUnix(report).c_str(), "ab")) {
                fprintf(f, "%s\n", line);
                fclose(f);
            }
        RecordProperty(std::string(phase) + "_kill_points", (int)tried);
        RecordProperty(std::string(phase) + "_killed", killed);
        RecordProperty(std::string(phase) + "_matched", matched);
        RecordProperty(std::string(phase) + "_steps", (int)total);
    }

    std::unique_ptr<wt::Sandbox> box;
};

TEST_F(InterruptionSoak, KilledAnywhereThenRunAgainEndsAsOneUninterruptedRun)
{
    unsigned long perPhase = EnvNumber("MOLVANE_SOAK_POINTS", 7);
    wt::SeedForeignOwners();
    Prepare();
    wt::RegistryState seeded = wt::ReadRegistryState();

    // The reference: one setup and one uninstall, each uninterrupted, with
    // the steps each passes counted.
    std::vector<std::string> setupTrace, uninstallTrace;
    unsigned long setupSteps = Traced([&] { return Setup(0); }, setupTrace);
    ASSERT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
    unsigned long uninstallSteps = Traced([&] { return Uninstall(0); }, uninstallTrace);
    EndState reference = State();
    std::string report;
    ASSERT_EQ("", wt::UnexpectedDifferences(seeded, reference.registry, &report)) << report;
    ASSERT_GT(setupSteps, 0u);
    ASSERT_GT(uninstallSteps, 0u);

    struct Phase {
        const char* name;
        unsigned long steps;
    } phases[] = {{"setup", setupSteps}, {"uninstall", uninstallSteps}};
    for (const Phase& phase : phases) {
        bool setupPhase = phase.name == std::string("setup");
        std::vector<unsigned long> points = KillPoints(phase.steps, perPhase);
        // An uninstall's last four steps hand over to the removal script:
        // before and after it is written, after the list is deleted, after
        // it is started. Each is tried under every version.
        if (!setupPhase)
            for (unsigned long k = phase.steps > 3 ? phase.steps - 3 : 1; k <= phase.steps; ++k)
                if (std::find(points.begin(), points.end(), k) == points.end())
                    points.push_back(k);
        std::sort(points.begin(), points.end());
        // A failing kill point again, alone: MOLVANE_SOAK_STEPS=u213 (or s40).
        std::string only = wt::Env("MOLVANE_SOAK_STEPS");
        if (!only.empty()) {
            points.clear();
            for (size_t at = 0; at < only.size(); at = only.find(',', at) == std::string::npos ? only.size() : only.find(',', at) + 1)
                if (only[at] == phase.name[0])
                    points.push_back(strtoul(only.c_str() + at + 1, nullptr, 10));
        }
        int killed = 0, matched = 0;
        for (unsigned long k : points) {
            Prepare();
            if (setupPhase) {
                DWORD code = Setup(k);
                killed += code == KilledAtFaultPoint;
                EXPECT_EQ(KilledAtFaultPoint, code) << "setup step " << k;
                ASSERT_EQ(0u, Setup(0)) << "setup again after step " << k;
                Uninstall(0);
            } else {
                ASSERT_EQ(0u, Setup(0));
                DWORD code = Uninstall(k);
                killed += code == KilledAtFaultPoint;
                EXPECT_EQ(KilledAtFaultPoint, code) << "uninstall step " << k;
                // Killed at the last step, after the script was started,
                // the uninstall ends without the user: the script removes
                // the program.
                if (k == phase.steps && RealInterpreter())
                    box->FinishRemovalScripts();
                if (wt::FileExists(box->Exe()))
                    Uninstall(0);
            }
            std::string diff = Compare(reference, State());
            std::string unexpected = wt::UnexpectedDifferences(seeded, wt::ReadRegistryState());
            EXPECT_EQ("", diff) << Version() << " " << phase.name << " killed at step " << k << " of "
                                << phase.steps << ", where an uninterrupted run recorded:\n"
                                << Around(setupPhase ? setupTrace : uninstallTrace, k);
            EXPECT_EQ("", unexpected) << phase.name << " killed at step " << k;
            matched += diff.empty() && unexpected.empty();
            if (HasFatalFailure())
                return;
        }
        Report(phase.name, phase.steps, points.size(), killed, matched);
    }
}

}  // namespace
