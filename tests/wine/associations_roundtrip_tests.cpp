// wine-versions: win98 winme win2k winxp win7 win10
// Round trip of everything the product registers, against random previous
// owners: the archive types' extensions, ".rev" and the native volumes, with
// values of every registry type and length, "ShellNew" keys with random
// sets of values, keys without default values and the product's own type
// names in other letter cases, names and texts with characters outside the
// ANSI code page of the run (on the NT family). Per seed: setup; setup again
// with some types unticked; setup with them ticked again; sometimes another
// program takes keys back, before that last setup or after it; uninstall.
// Afterwards every key of another program is, read through the registry's
// own width, byte for byte what the model in round_trip_model.h expects,
// and no value names the installation folder. The steps run in this
// process, as the program runs them.
#include <gtest/gtest.h>

#include <stdio.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "wine/wt/integration_steps.h"
#include "support/platform.h"
#include "wine/wt/round_trip_model.h"
#include "wine/wt/scratch_copy.h"
#include "wine/wt/wine_test.h"
#include "uninstall/uninstall.h"

namespace {

using Keys = wt::RegSnapshot;
using Values = wt::RegValues;

const HKEY Classes = HKEY_CLASSES_ROOT;
const char ReplayVariable[] = "MOLVANE_ROUNDTRIP_SEED";
const char CountVariable[] = "MOLVANE_ROUNDTRIP_SEEDS";
const int DefaultSeedCount = 200;
const char ClassKey[] = "clsid\\{5c1e7a42-3b9d-4f60-a2c8-71d4e09b6f35}";
const char UninstallEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane archiver";
const char AppPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Molvane.exe";
const char ApprovedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
const char ClassId[] = "{5C1E7A42-3B9D-4F60-A2C8-71D4E09B6F35}";

// Looked at after every seed: the keys the product takes over, its own keys
// (which must be gone) and the parents of the shell extension's handlers.
std::vector<std::string> WatchedKeys()
{
    std::vector<std::string> keys = wt::OwnedKeys();
    for (const char* key : {"molvane", "molvane.zip", "molvane.rev", ClassKey, "*\\shellex", "folder\\shellex",
                            "drive\\shellex", "directory\\shellex", "exefile\\shellex"})
        keys.push_back(key);
    return keys;
}

// Random previous owners -------------------------------------------------

// Characters beyond ASCII for texts and names: on the NT family all of
// them, so that every run has some outside its ANSI code page ("®", "ö" and
// "ß" under 936, the Chinese ones and "Ж" under 1252); on the 95 family only
// those the ANSI code page holds, as its registry holds nothing else.
const std::vector<std::string>& WiderCharacters()
{
    static const std::vector<std::string> pool = [] {
        std::vector<std::string> all;
        for (const char* c : {u8"档", u8"压", u8"®", u8"é", u8"€", u8"Ж", u8"ö", u8"ß", u8"中"})
            if (wt::NtFamily() || wt::InAnsiCodePage(c))
                all.push_back(c);
        return all;
    }();
    return pool;
}

// Value and sub-key names of the same kind, lower case as snapshots list keys.
std::vector<std::string> WiderNames(std::initializer_list<const char*> names)
{
    std::vector<std::string> kept;
    for (const char* n : names)
        if (wt::NtFamily() || wt::InAnsiCodePage(n))
            kept.push_back(n);
    return kept;
}

struct Random {
    std::mt19937 engine;
    explicit Random(unsigned seed) : engine(seed) {}
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine) < p; }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); }
    template <class T> const T& Pick(const std::vector<T>& from) { return from[Below((int)from.size())]; }
    std::string Bytes(int count)
    {
        std::string s(count, '\0');
        for (char& c : s)
            c = (char)Below(256);
        return s;
    }
    std::string Wider() { return WiderCharacters().empty() ? "~" : Pick(WiderCharacters()); }
    // Printable text of length characters, in UTF-8, sometimes with
    // characters beyond ASCII.
    std::string Text(int length)
    {
        std::string s;
        for (int i = 0; i < length; ++i)
            s += Chance(0.05) ? Wider() : std::string(1, (char)(' ' + Below(95)));
        return s;
    }
    int Length()
    {
        double r = std::uniform_real_distribution<double>(0, 1)(engine);
        return r < 0.04 ? 600 : r < 0.07 ? 3000 : r < 0.08 ? 16000 : Below(40);
    }
    // A value of any type, as the registry stores it: text, expandable text,
    // bytes, a number, several texts, a text without its terminator, or
    // empty data of any type.
    wt::RegValue Value()
    {
        switch (Below(7)) {
        case 0: return {REG_SZ, wt::Stored(Text(Length()) + '\0')};
        case 1: return {REG_EXPAND_SZ, wt::Stored("%SystemRoot%\\" + Text(Below(30)) + '\0')};
        case 2: return {REG_BINARY, Bytes(Below(64))};
        case 3: return {REG_DWORD, Bytes(Chance(0.1) ? Below(9) : 4)};
        case 4: {
            std::string multi;
            for (int n = 1 + Below(4); n > 0; --n)
                multi += Text(1 + Below(Chance(0.1) ? 600 : 20)) + '\0';
            return {REG_MULTI_SZ, wt::Stored(multi + '\0')};
        }
        case 5: return {REG_SZ, wt::Stored(Text(1 + Length()))};
        default: {
            const DWORD types[] = {REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ};
            return {types[Below(5)], ""};
        }
        }
    }
    std::string InAnyCase(std::string s)
    {
        for (char& c : s)
            if (Chance(0.5))
                c = (char)(islower((unsigned char)c) ? toupper((unsigned char)c) : tolower((unsigned char)c));
        return s;
    }
    // Another program's type, sometimes with a character beyond ASCII, as
    // "Zapper® ACE" has.
    std::string TypeName() { return "Prog" + (Chance(0.3) ? Wider() : "") + std::to_string(Below(1000)) + ".Archive"; }
    // Larger than the program takes whole: the key is then left alone.
    wt::RegValue TooLarge() { return {REG_BINARY, Bytes(ValueDataCapacity + 1 + Below(4000))}; }
};

const std::vector<std::string> ShellNewNames = {"FileName", "NullFile", "Command", "IconPath", "Data",
                                                "ItemName", "Handler",  "Config"};
const std::vector<std::string> ExtraNames = {"PerceivedType", "Flags", "Blob"};
// Value names and sub-key names outside one ANSI code page or another.
const std::vector<std::string> ForeignNames = WiderNames({u8"Größe", u8"名称", u8"Имя", u8"Zapper®", u8"Café"});
const std::vector<std::string> ForeignVerbs =
    WiderNames({u8"öffnen mit zapper®", u8"用压缩包打开", u8"открыть", u8"extraire ici"});

const std::string& AnyName(Random& r, const std::vector<std::string>& usual)
{
    return r.Chance(0.2) && !ForeignNames.empty() ? r.Pick(ForeignNames) : r.Pick(usual);
}

void RandomOwner(Random& r, Keys& state, const std::string& key, bool withShellNew)
{
    Values& values = state[key];
    double d = std::uniform_real_distribution<double>(0, 1)(r.engine);
    if (d < 0.08)
        values[""] =
            wt::SnapshotSz(r.InAnyCase(key == ".rev" ? "Molvane.REV" : r.Chance(0.5) ? "Molvane" : "Molvane.ZIP"));
    else if (d < 0.3)
        ;  // no default value
    else if (d < 0.6)
        values[""] = wt::StoredSz(r.TypeName());
    else
        values[""] = r.Value();
    if (r.Chance(0.5))
        values["Content Type"] =
            r.Chance(0.5) ? wt::StoredSz("application/x-" + std::to_string(r.Below(1000))) : r.Value();
    for (int n = r.Below(3); n > 0; --n)
        values[AnyName(r, ExtraNames)] = r.Value();
    bool productNamed = wt::PointsAtProduct(state, key);
    if (!productNamed && r.Chance(0.2))
        state[key + "\\openwithprogids"][r.TypeName()] = {REG_NONE, ""};
    if (!productNamed && r.Chance(0.1) && !ForeignVerbs.empty()) {
        // A snapshot lists the keys on the way too.
        std::string verb = key + "\\shell\\" + r.Pick(ForeignVerbs);
        state[key + "\\shell"];
        state[verb];
        state[verb + "\\command"][""] = wt::StoredSz("zapper" + r.Wider() + ".exe x \"%1\"");
    }
    if (withShellNew && r.Chance(0.5)) {
        Values& shellNew = state[key + "\\shellnew"];
        if (r.Chance(0.04)) {
            for (int n = 0; n < 50; ++n)
                shellNew["Value" + std::to_string(n)] = r.Value();
        } else {
            for (int n = r.Below(6); n > 0; --n)
                shellNew[AnyName(r, ShellNewNames)] = r.Value();
        }
    }
    if (r.Chance(0.03)) {
        const char* where[] = {"", "Content Type", "Data"};
        int w = r.Below(withShellNew ? 3 : 2);
        if (w < 2 && !productNamed)
            values[where[w]] = r.TooLarge();
        else if (w == 2)
            state[key + "\\shellnew"]["Data"] = r.TooLarge();
    }
}

Keys RandomState(unsigned seed)
{
    Random r(seed);
    Keys state;
    for (auto& type : wt::ArchiveTypeExtensions())
        for (auto& ext : type)
            if (r.Chance(0.75))
                RandomOwner(r, state, ext, true);
    if (r.Chance(0.75))
        RandomOwner(r, state, ".rev", true);
    for (int i = 0; i < 100; ++i)
        if (r.Chance(0.12))
            RandomOwner(r, state, wt::VolumeExtension(i), false);
    // Windows 95, 98 and ME store a REG_SZ value as its text up to the first
    // NUL, with that NUL, whatever length it is given; so does Wine there.
    if (wt::NtFamily())
        return state;
    for (auto& [key, values] : state)
        for (auto& [name, v] : values)
            if (v.type == REG_SZ)
                v.data = std::string(v.data.c_str()) + '\0';
    return state;
}

// The registry as the test sets and reads it -----------------------------

void Write(const Keys& state)
{
    // The map is sorted, so every parent comes before its sub-keys.
    for (auto& [path, values] : state) {
        ASSERT_TRUE(wt::ExactCreateKey(Classes, path)) << path;
        for (auto& [name, v] : values)
            wt::ExactPut(Classes, path, name, v.type, v.data);
    }
}

// What stays of the product once it is uninstalled: nothing.
std::string ProductLeftovers()
{
    std::string out;
    for (const char* key : {"Molvane", "Molvane.ZIP", "Molvane.REV", ClassKey})
        if (wt::KeyExists(Classes, key))
            out += std::string("HKCR\\") + key + "\n";
    if (wt::KeyExists(HKEY_CURRENT_USER, "Software\\Molvane"))
        out += "HKCU\\Software\\Molvane\n";
    for (const char* key : {UninstallEntry, AppPath, "Software\\Molvane"})
        if (wt::KeyExists(HKEY_LOCAL_MACHINE, key))
            out += std::string("HKLM\\") + key + "\n";
    wt::RegValue approved;
    if (wt::ReadValue(HKEY_LOCAL_MACHINE, ApprovedKey, ClassId, &approved))
        out += "the approved shell extension\n";
    return out;
}

std::string ModuleFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\'));
}

// While the product holds what it took: each key whose default value it
// could record points at it, each other one is untouched. The values it
// cannot record (too large, or a name the narrow calls cannot give whole)
// stay where they are; an extension whose "Content Type" is such a value
// keeps it beside the product's type, and is taken all the same, with its
// volumes and its ShellNew key.
std::string CheckHeld(const Keys& before, const wt::RoundTripContext& c)
{
    std::string faults;
    Keys now = wt::ReadClassesKeys(wt::OwnedKeys());
    auto untouched = [&](const std::string& key) {
        Keys was;
        wt::ReplaceKeyTree(was, key, before);
        return wt::Diff(was, wt::ReadClassesKeys({key})).empty();
    };
    // Whether the key was taken: its type the product's, its "Content Type"
    // gone where it could be recorded.
    auto taken = [&](const std::string& key, const std::string& want) {
        if (!wt::RecordableIn(before, key, "")) {
            if (!untouched(key))
                faults += key + " could not be recorded but was touched\n";
            return false;
        }
        const wt::RegValue* v = wt::FindValue(now, key, "");
        if (!v || !(*v == wt::SnapshotSz(want)))
            faults += key + " does not point at " + want + "\n";
        const wt::RegValue* content = wt::FindValue(now, key, "Content Type");
        if (wt::RecordableIn(before, key, "Content Type")) {
            if (content)
                faults += key + " keeps a \"Content Type\"\n";
            return true;
        }
        if (!content || !(*content == *wt::FindValue(before, key, "Content Type")))
            faults += key + " lost a \"Content Type\" it could not record\n";
        return true;
    };
    for (int type : c.ticked)
        for (auto& ext : wt::ArchiveTypeExtensions()[type]) {
            bool whole = taken(ext, type == 1 ? "Molvane.ZIP" : "Molvane");
            if (type == 0)
                for (int i = 0; i < c.takenVolumes; ++i) {
                    std::string volume = wt::VolumeExtension(i);
                    if (whole)
                        taken(volume, "Molvane");
                    else if (!untouched(volume))
                        faults += volume + " is taken without its native extension\n";
                }
            if (type > 1 || !c.shellIntegration)
                continue;
            std::string shellNew = ext + "\\shellnew";
            if (!whole) {
                if (!untouched(shellNew))
                    faults += shellNew + " is taken without its extension\n";
                continue;
            }
            Values expected;
            auto was = before.find(shellNew);
            if (was != before.end())
                for (auto& [name, v] : was->second)
                    if (!wt::Recordable(name, v))
                        expected[name] = v;
            std::string entry = c.dataBranch ? "Data" : "FileName";
            std::string file = wt::Join(ModuleFolder(), type == 1 ? "zipnew.dat" : "xqvnew.dat");
            if (!expected.count(entry))
                expected[entry] = c.dataBranch ? wt::RegValue{REG_BINARY, type == 0 ? wt::NativeTemplateBytes()
                                                                                    : wt::ZipTemplateBytes()}
                                               : wt::TemplateFileName(ext, ModuleFolder());
            if (!c.dataBranch &&
                wt::ReadWholeFile(file) != (type == 0 ? wt::NativeTemplateBytes() : wt::ZipTemplateBytes()))
                faults += file + " is not the template\n";
            if (now[shellNew] != expected)
                faults += ext + "\\ShellNew is not the template entry beside what could not be recorded\n";
        }
    // Of ".rev" the product takes the default value alone.
    const wt::RegValue* rev = wt::FindValue(now, ".rev", "");
    bool revTaken = rev && *rev == wt::SnapshotSz("Molvane.REV");
    if (wt::RecordableIn(before, ".rev", "") != revTaken)
        faults += ".rev is not held as it should be\n";
    return faults;
}

// Another program takes some keys back while the product holds them: its
// own type, sometimes its "Content Type", and in an extension's ShellNew
// key sometimes values of its own. The native and the ZIP extension are
// taken more often, as their ShellNew keys hold the product's template.
std::set<std::string> TakeBack(Random& r)
{
    std::vector<std::string> keys = wt::OwnedKeys();
    std::set<std::string> taken;
    for (int n = r.Below(4); n > 0; --n)
        taken.insert(r.Chance(0.3) ? (r.Chance(0.5) ? ".xqv" : ".zip") : keys[r.Below((int)keys.size())]);
    for (auto& key : taken) {
        wt::ExactPut(Classes, key, "", REG_SZ, wt::Stored("Third" + r.Wider() + "." + std::to_string(r.Below(100)) + '\0'));
        if (r.Chance(0.5))
            wt::ExactPut(Classes, key, "Content Type", REG_SZ, wt::Stored("application/x-third\0"));
        bool volume = key.size() == 4 && key[1] == 'x' && isdigit((unsigned char)key[2]);
        if (!volume && r.Chance(0.5))
            for (int n = 1 + r.Below(3); n > 0; --n) {
                wt::RegValue v = r.Value();
                wt::ExactPut(Classes, key + "\\shellnew", AnyName(r, ShellNewNames), v.type, v.data);
            }
    }
    return taken;
}

unsigned VersionSeedBase()
{
    unsigned base = 1000;
    for (char c : wt::Env("MOLVANE_WINE_VERSION"))
        base = base * 31 + (unsigned char)c;
    return base % 1000000 * 1000;
}

TEST(IntegrationRoundTrip, EveryOtherProgramsRegistrationComesBackAsTheModelSays)
{
    ASSERT_TRUE(wt::SameArchiveTypes());
    if (!wt::InScratchCopy()) {
        // The copy makes its template files in a folder of its own.
        printf("the model:\n%s", wt::DescribeModel().c_str());
        wt::ScratchRun run = wt::RunInScratchCopy({}, 900000);
        wt::RemoveTree(wt::ScratchFolder());
        printf("%s", run.output.c_str());
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_NE(std::string::npos, run.output.find("[  PASSED  ] 1 test"));
        return;
    }
    std::vector<unsigned> seeds;
    std::string replay = wt::Env(ReplayVariable);
    std::string count = wt::Env(CountVariable);
    unsigned base = VersionSeedBase();
    if (!replay.empty())
        seeds.push_back((unsigned)std::stoul(replay));
    else
        for (int i = 0; i < (count.empty() ? DefaultSeedCount : std::stoi(count)); ++i)
            seeds.push_back(base + (unsigned)i);

    // Every snapshot holds names and texts exact in every character.
    wt::SnapshotForm() = wt::RegistryForm::Exact;
    auto start = std::chrono::steady_clock::now();
    wt::ClearOwnedKeys();
    const wt::RegistryState outside = wt::ReadRegistryState();
    const std::vector<std::string> watched = WatchedKeys();
    int failed = 0, takenBack = 0, takenBefore = 0;
    for (unsigned seed : seeds) {
        std::string trace = "seed " + std::to_string(seed) + " (replay: " + ReplayVariable + "=" +
                            std::to_string(seed) + ")";
        Random r(seed * 7919u + 17u);
        std::set<int> ticked, unticked;
        for (int t = 0; t < 12; ++t)
            if (r.Chance(0.8)) {
                ticked.insert(t);
                if (r.Chance(0.4))
                    unticked.insert(t);
            }
        std::set<int> subset;
        for (int t : ticked)
            if (!unticked.count(t))
                subset.insert(t);
        wt::RoundTripContext context = wt::PlatformContext(ticked, r.Chance(0.67));

        wt::ClearOwnedKeys();
        Keys generated = RandomState(seed);
        Write(generated);
        Keys before = wt::ReadClassesKeys(watched);
        ASSERT_EQ("", wt::Diff(generated, wt::ReadClassesKeys(wt::OwnedKeys())))
            << trace << ": the registry does not hold the fixture";

        wt::RunSetupSteps(ticked, context.shellIntegration);
        wt::RunSetupSteps(subset, context.shellIntegration);
        // Keys another program takes back: before the last setup or after it.
        Keys expected = before, held = before;
        bool retake = r.Chance(0.3);
        bool beforeLast = retake && r.Chance(0.5);
        if (beforeLast) {
            std::set<std::string> taken = TakeBack(r);
            Keys now = wt::ReadClassesKeys(wt::OwnedKeys());
            wt::TakenBack(expected, before, taken, now, ModuleFolder(), wt::Retaken::BeforeASetup);
            // The last setup takes them as they are now.
            for (const std::string& key : taken)
                wt::ReplaceKeyTree(held, key, now);
            ++takenBefore;
        }
        wt::RunSetupSteps(ticked, context.shellIntegration);
        std::string heldFaults = CheckHeld(held, context);
        if (retake && !beforeLast) {
            std::set<std::string> taken = TakeBack(r);
            wt::TakenBack(expected, before, taken, wt::ReadClassesKeys(wt::OwnedKeys()), ModuleFolder(),
                          wt::Retaken::AfterLastSetup);
            ++takenBack;
        }
        RemoveIntegration();

        std::string unexpected;
        const Keys after = wt::ReadClassesKeys(watched);
        for (auto& [line, allowed] : wt::KeyDifferences(expected, after, "HKCR"))
            if (!allowed)
                unexpected += line + "\n";
        std::string leftovers = ProductLeftovers() + wt::ValuesNaming(after, ModuleFolder());
        if (!heldFaults.empty() || !unexpected.empty() || !leftovers.empty()) {
            ++failed;
            ADD_FAILURE() << trace << " failed (types " << ticked.size() << ", unticked " << unticked.size()
                          << ", shell integration " << context.shellIntegration << ")\nwhile held:\n"
                          << heldFaults << "after the uninstall, against the model:\n"
                          << unexpected << "left of the product:\n"
                          << leftovers << "expected - / found +:\n"
                          << wt::Diff(expected, after);
            if (failed >= 3)
                break;
        }
    }
    wt::ClearOwnedKeys();
    std::string report;
    const wt::RegistryState end = wt::ReadRegistryState();
    for (auto& [line, allowed] : wt::KeyDifferences(outside.classes, end.classes, "HKCR"))
        if (!allowed)
            report += line + "\n";
    for (auto& [line, allowed] : wt::KeyDifferences(outside.user, end.user, "HKCU\\Software"))
        if (!allowed)
            report += line + "\n";
    for (auto& [line, allowed] : wt::KeyDifferences(outside.uninstall, end.uninstall, "HKLM"))
        if (!allowed)
            report += line + "\n";
    EXPECT_EQ("", report) << "keys outside the round trip changed";
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("%s: seeds %u to %u (%zu), %d with keys taken back after the last setup, %d before it, %s, %.1f s\n",
           wt::Env("MOLVANE_WINE_VERSION").c_str(), seeds.front(), seeds.back(), seeds.size(), takenBack, takenBefore,
           wt::PlatformContext({}, true).dataBranch ? "Data branch" : "file branch", seconds);
}

}  // namespace
