// wine-versions: win98 win10
// Round trip of the file associations: random previous owners of every
// extension, their ShellNew keys and the native volumes; associate
// everything, give everything back, and compare with the state before. What
// may differ is written down once, in AllowedDifferences.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "archive_tables.h"
#include "integration/associations.h"
#include "support/scratch_copy.h"
#include "support/wine_test.h"

namespace {

const HKEY Classes = HKEY_CLASSES_ROOT;
const int SeedCount = 256;
const char ReplayVariable[] = "MOLVANE_ROUNDTRIP_SEED";

// The 19 extensions of the twelve types; the first is the native one, the
// second ZIP.
const auto& Extensions = archive::AllExtensions;

struct Context {
    bool shellIntegration;  // flag 23 of the record that associated
    bool dataBranch;        // "New" templates as registry bytes (95, 98, NT 4.0)
    int takenVolumes;       // volumes .x00 onward that associating takes
};

Context PlatformContext()
{
    std::string v = wt::RunningWindows().name;
    if (v == "win98")
        return {true, true, 100};
    if (v != "win10")
        ADD_FAILURE() << "no expectations for Windows version '" << v << "'";
    return {true, false, 30};
}

std::string Volume(int i)
{
    char name[8];
    snprintf(name, sizeof name, ".x%02d", i);
    return name;
}

std::vector<std::string> TopKeys()
{
    std::vector<std::string> keys(std::begin(Extensions), std::end(Extensions));
    for (int i = 0; i < 100; ++i)
        keys.push_back(Volume(i));
    return keys;
}

std::string ShellNew(const std::string& ext) { return ext + "\\shellnew"; }

using Keys = wt::RegSnapshot;
using Values = std::map<std::string, wt::RegValue>;

wt::RegValue Sz(const std::string& text) { return {REG_SZ, text + '\0'}; }

// As the program's registry layer reads a value into a buffer of capacity
// bytes: it must fit, with its terminator if it fills the buffer.
bool Fits(const wt::RegValue& v, size_t capacity)
{
    return v.data.size() < capacity || (v.data.size() == capacity && v.data.back() == '\0');
}

std::string AsText(const wt::RegValue& v) { return std::string(v.data.c_str()); }

const wt::RegValue* Find(const Keys& keys, const std::string& key, const std::string& name)
{
    auto k = keys.find(key);
    if (k == keys.end())
        return nullptr;
    auto v = k->second.find(name);
    return v == k->second.end() ? nullptr : &v->second;
}

bool NamesTheProduct(const std::string& type)
{
    return lstrcmpiA(type.c_str(), "Molvane") == 0 || lstrcmpiA(type.c_str(), "Molvane.ZIP") == 0;
}

bool PointsAtProduct(const Keys& keys, const std::string& key)
{
    const wt::RegValue* v = Find(keys, key, "");
    return v && Fits(*v, 80) && NamesTheProduct(AsText(*v));
}

// What giving back finds recorded for an extension: its backup, or for one
// that already pointed at the product (no backup) the defaults.
struct Recorded {
    bool existed;
    std::string type, content, shellNew;
};

Recorded RecordOf(const Keys& before, const std::string& ext)
{
    if (!before.count(ext))
        return {false, "", "", ""};
    if (PointsAtProduct(before, ext))
        return {true, "", "", ""};
    auto text = [&](const std::string& key, const char* name, size_t capacity) {
        const wt::RegValue* v = Find(before, key, name);
        return v && Fits(*v, capacity) ? AsText(*v) : std::string();
    };
    Recorded r{true, text(ext, "", 512), text(ext, "Content Type", 512), text(ShellNew(ext), "FileName", 1024)};
    const wt::RegValue* nullFile = Find(before, ShellNew(ext), "NullFile");
    if (r.shellNew.empty() && nullFile && Fits(*nullFile, 10))
        r.shellNew = "*";
    return r;
}

bool IsTemplateType(const std::string& ext) { return ext == ".xqv" || ext == ".zip"; }

std::string TemplateBytes(const std::string& ext)
{
    return ext == ".zip" ? archive::ZipTemplateBytes : archive::NativeTemplateBytes;
}

// The model: starting from the state before, each entry turns what was into
// what comes back. Every other difference is a fault. Not compared: the
// backups below HKEY_CURRENT_USER\Software\Molvane\Setup, which stay.
struct AllowedDifference {
    const char* what;
    void (*apply)(Keys& expected, const Keys& before, const Context& context);
};

void ForExistingExtensions(Keys& expected, const Keys& before,
                           void (*each)(Keys&, const std::string&, const Recorded&))
{
    for (const char* ext : Extensions) {
        Recorded r = RecordOf(before, ext);
        if (r.existed)
            each(expected, ext, r);
    }
}

const AllowedDifference AllowedDifferences[] = {
    {"The default value of an extension comes back as a REG_SZ text, empty where the key had none, where it "
     "named the product (no backup is taken of the product) or where it did not fit 511 characters.",
     [](Keys& expected, const Keys& before, const Context&) {
         ForExistingExtensions(expected, before, [](Keys& e, const std::string& ext, const Recorded& r) {
             e[ext][""] = Sz(r.type);
         });
     }},
    {"\"Content Type\" of an extension comes back as a REG_SZ text; an empty one, and any of an extension that "
     "named the product, is removed.",
     [](Keys& expected, const Keys& before, const Context&) {
         ForExistingExtensions(expected, before, [](Keys& e, const std::string& ext, const Recorded& r) {
             if (r.content.empty())
                 e[ext].erase("Content Type");
             else
                 e[ext]["Content Type"] = Sz(r.content);
         });
     }},
    {"With shell integration on, the ShellNew key of the native and ZIP extensions is replaced: none of its "
     "values stay but those the next two entries bring back; the key itself stays, even where there was none, "
     "and on Windows 95, 98 and NT 4.0 it keeps the product's template as \"Data\".",
     [](Keys& expected, const Keys& before, const Context& context) {
         if (!context.shellIntegration)
             return;
         for (const char* ext : {".xqv", ".zip"}) {
             if (!RecordOf(before, ext).existed)
                 continue;
             Values& values = expected[ShellNew(ext)];
             values.clear();
             if (context.dataBranch)
                 values["Data"] = {REG_BINARY, TemplateBytes(ext)};
         }
     }},
    {"\"FileName\" in ShellNew comes back as a REG_SZ text when it was not empty; an empty one, and any of an "
     "extension that named the product, is removed.",
     [](Keys& expected, const Keys& before, const Context&) {
         ForExistingExtensions(expected, before, [](Keys& e, const std::string& ext, const Recorded& r) {
             auto k = e.find(ShellNew(ext));
             if (k != e.end())
                 k->second.erase("FileName");
             if (!r.shellNew.empty() && r.shellNew[0] != '*')
                 e[ShellNew(ext)]["FileName"] = Sz(r.shellNew);
         });
     }},
    {"Without a non-empty \"FileName\", a \"NullFile\" of at most 9 characters comes back as an empty REG_SZ "
     "text; a longer one is not recorded (it stays only where the key was not replaced).",
     [](Keys& expected, const Keys& before, const Context&) {
         ForExistingExtensions(expected, before, [](Keys& e, const std::string& ext, const Recorded& r) {
             if (r.shellNew == "*")
                 e[ShellNew(ext)]["NullFile"] = Sz("");
         });
     }},
    {"Volume keys the product took (.x00 to .x29 on the NT family, .x00 to .x99 elsewhere) and volume keys that "
     "named the product have no backup: each comes back with the native extension's recorded type as its "
     "default value and its recorded \"Content Type\" (where not empty; a taken volume loses its own), keeping "
     "its other values, or is deleted where the native extension had no key or no recorded type.",
     [](Keys& expected, const Keys& before, const Context& context) {
         Recorded native = RecordOf(before, ".xqv");
         for (int i = 0; i < 100; ++i) {
             std::string volume = Volume(i);
             bool taken = i < context.takenVolumes;
             if (!taken && !PointsAtProduct(before, volume))
                 continue;
             if (!native.existed || native.type.empty()) {
                 expected.erase(volume);
                 continue;
             }
             Values& values = expected[volume];
             if (taken)
                 values.erase("Content Type");
             values[""] = Sz(native.type);
             if (!native.content.empty())
                 values["Content Type"] = Sz(native.content);
         }
     }},
};

Keys Expected(const Keys& before, const Context& context)
{
    Keys expected = before;
    for (const AllowedDifference& d : AllowedDifferences)
        d.apply(expected, before, context);
    return expected;
}

// Random previous owners ------------------------------------------------

struct Random {
    std::mt19937 engine;
    explicit Random(unsigned seed) : engine(seed) {}
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine) < p; }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); }
    std::string Bytes(int max) { return Exactly(Below(max + 1)); }
    std::string Exactly(int count)
    {
        std::string s(count, '\0');
        for (char& c : s)
            c = (char)Below(256);
        return s;
    }
    // The product's names in a random letter case.
    std::string ProductName()
    {
        std::string s = Chance(0.5) ? "Molvane" : "Molvane.ZIP";
        for (char& c : s)
            if (Chance(0.5))
                c = (char)(islower((unsigned char)c) ? toupper((unsigned char)c) : tolower((unsigned char)c));
        return s;
    }
    std::string TypeName() { return "Prog" + std::to_string(Below(1000)) + ".Archive"; }
    void Extras(Values& values, int max)
    {
        const char* names[] = {"PerceivedType", "Flags", "Blob", "Command", "ItemName", "Data"};
        for (int n = Below(max + 1); n > 0; --n) {
            std::string name = names[Below(6)];
            switch (Below(3)) {
            case 0: values[name] = Sz("extra " + std::to_string(Below(100))); break;
            case 1: values[name] = {REG_DWORD, Exactly(4)}; break;
            default: values[name] = {REG_BINARY, Bytes(8)}; break;
            }
        }
    }
    // Absent, empty, the product's, or another program's type.
    void Default(Values& values, double productShare)
    {
        double r = std::uniform_real_distribution<double>(0, 1)(engine);
        if (r < 0.15)
            return;
        if (r < 0.25)
            values[""] = Sz("");
        else if (r < 0.25 + productShare)
            values[""] = Sz(ProductName());
        else
            values[""] = Sz(TypeName());
    }
    void ContentType(Values& values, double absentShare)
    {
        if (Chance(absentShare))
            return;
        values["Content Type"] = Sz(Chance(0.15) ? "" : "application/x-" + std::to_string(Below(1000)));
    }
};

Keys RandomState(unsigned seed)
{
    Random random(seed);
    Keys state;
    for (const char* ext : Extensions) {
        if (!random.Chance(0.75))
            continue;
        Values& values = state[ext];
        random.Default(values, 0.1);
        random.ContentType(values, 0.5);
        random.Extras(values, 2);
        if (random.Chance(0.2))
            state[std::string(ext) + "\\openwithprogids"][random.TypeName()] = Sz("");
        if (!random.Chance(0.55))
            continue;
        Values& shellNew = state[ShellNew(ext)];
        if (random.Chance(0.6))
            shellNew["FileName"] = Sz(random.Chance(0.25) ? "" : "C:\\Templates\\t" + std::to_string(random.Below(99)));
        if (random.Chance(0.5)) {
            const char* texts[] = {"", "", "1", "123456789", "1234567890", "a longer NullFile text"};
            shellNew["NullFile"] = Sz(texts[random.Below(6)]);
        }
        random.Extras(shellNew, 2);
    }
    for (int i = 0; i < 100; ++i) {
        if (!random.Chance(0.4))
            continue;
        Values& values = state[Volume(i)];
        random.Default(values, 0.15);
        random.ContentType(values, 0.6);
        random.Extras(values, 1);
    }
    return state;
}

// The registry as the test sets and reads it -----------------------------

void Clear()
{
    for (auto& key : TopKeys())
        wt::DeleteTree(Classes, key);
    wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
}

void Write(const Keys& state)
{
    // The map is sorted, so every parent comes before its sub-keys.
    for (auto& [path, values] : state) {
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(Classes, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
        for (auto& [name, v] : values)
            RegSetValueExA(key, name.c_str(), 0, v.type, (const BYTE*)v.data.data(), (DWORD)v.data.size());
        RegCloseKey(key);
    }
}

Keys Read()
{
    Keys all;
    for (auto& key : TopKeys())
        for (auto& entry : wt::Snapshot(Classes, key))
            all.insert(entry);
    return all;
}

// HKEY_CLASSES_ROOT without the keys the round trip sets.
Keys RestOfClasses()
{
    Keys all = wt::Snapshot(Classes, "");
    for (auto& key : TopKeys()) {
        all.erase(key);
        for (auto it = all.lower_bound(key + "\\"); it != all.end() && it->first.rfind(key + "\\", 0) == 0;)
            it = all.erase(it);
    }
    return all;
}

std::string ModuleFolder() { return wt::TestBinaryFolder(); }

// While the product holds everything: what associating must have done.
std::string CheckAssociated(const Context& context)
{
    std::string faults;
    Keys now = Read();
    for (const char* ext : Extensions) {
        std::string ext_(ext);
        std::string type = ext_ == ".zip" ? "Molvane.ZIP" : "Molvane";
        const wt::RegValue* v = Find(now, ext, "");
        if (!v || AsText(*v) != type)
            faults += ext_ + " does not point at " + type + "\n";
        if (Find(now, ext, "Content Type"))
            faults += ext_ + " kept a Content Type\n";
        if (!context.shellIntegration || !IsTemplateType(ext_))
            continue;
        Values expected;
        if (context.dataBranch) {
            expected["Data"] = {REG_BINARY, TemplateBytes(ext_)};
        } else {
            std::string file = wt::Join(ModuleFolder(), ext_ == ".zip" ? "zipnew.dat" : "xqvnew.dat");
            expected["FileName"] = Sz(file);
            if (wt::ReadWholeFile(file) != TemplateBytes(ext_))
                faults += file + " is not the template\n";
        }
        if (now[ShellNew(ext_)] != expected)
            faults += ext_ + "\\ShellNew is not the template entry\n";
    }
    for (int i = 0; i < context.takenVolumes; ++i) {
        const wt::RegValue* v = Find(now, Volume(i), "");
        if (!v || AsText(*v) != "Molvane" || Find(now, Volume(i), "Content Type"))
            faults += Volume(i) + " does not point at Molvane alone\n";
    }
    return faults;
}

std::string Model()
{
    std::string out;
    for (const AllowedDifference& d : AllowedDifferences)
        out += std::string("  - ") + d.what + "\n";
    return out;
}

TEST(AssociationsRoundTrip, EveryPreviousOwnerComesBackAsTheModelAllows)
{
    if (!wt::InScratchCopy()) {
        // The copy makes its template files in a folder of its own.
        printf("allowed differences:\n%s", Model().c_str());
        wt::ScratchRun run = wt::RunInScratchCopy();
        wt::RemoveTree(wt::ScratchFolder());
        printf("%s", run.output.c_str());
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_NE(std::string::npos, run.output.find("[  PASSED  ] 1 test"));
        return;
    }
    Context context = PlatformContext();
    std::vector<unsigned> seeds;
    std::string replay = wt::Env(ReplayVariable);
    if (!replay.empty())
        seeds.push_back((unsigned)std::stoul(replay));
    else
        for (int i = 0; i < SeedCount; ++i)
            seeds.push_back(1000u + (unsigned)i);

    auto start = std::chrono::steady_clock::now();
    Clear();
    Keys rest = RestOfClasses();
    int failed = 0;
    for (unsigned seed : seeds) {
        // Shell integration is on for two seeds in three.
        context.shellIntegration = seed % 3 != 0;
        std::string trace = "seed " + std::to_string(seed) + " (replay: " + ReplayVariable + "=" +
                            std::to_string(seed) + ")";
        Clear();
        Keys generated = RandomState(seed);
        Write(generated);
        Keys before = Read();
        ASSERT_EQ("", wt::Diff(generated, before)) << trace << ": the registry does not hold the fixture";

        IntegrationOptions everything{};
        for (int f = 0; f < ArchiveTypeCount; ++f)
            everything.flag[f] = 1;
        everything.flag[FlagShellExt] = context.shellIntegration ? 1 : 0;
        ApplyFileAssociations(everything);
        std::string associated = CheckAssociated(context);

        IntegrationOptions nothing{};
        ApplyFileAssociations(nothing);
        std::string diff = wt::Diff(Expected(before, context), Read());
        if (!associated.empty() || !diff.empty()) {
            ++failed;
            ADD_FAILURE() << trace << " failed\nwhile associated:\n"
                          << associated << "given back, against the model (- expected, + found):\n"
                          << diff;
            if (failed >= 3)
                break;
        }
    }
    Clear();
    EXPECT_EQ("", wt::Diff(rest, RestOfClasses())) << "keys outside the round trip changed";
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("seeds run: %zu (%s), %.1f s\n", seeds.size(), context.dataBranch ? "Data branch, 100 volumes"
                                                                         : "file branch, 30 volumes",
           seconds);
}

}  // namespace
