// Loading and indexing a full 65,536-byte translation file, and looking
// texts up in it, natively with Google Benchmark.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "lang/language_file.h"
#include "native/wt/error_tally_instance.h"
#include "native/wt/memory_source.h"

namespace {

struct Corpus {
    std::string file;
    std::vector<std::string> texts;  // every other one has an entry
};

// Messages of 20 to 60 letters with translations of the same length, until
// the section is full.
const Corpus& TheCorpus()
{
    // Built on the first call and shared by both benchmarks; the fixed seed repeats the same
    // sequence of random numbers in every run.
    static Corpus corpus = [] {
        Corpus c;
        std::mt19937 random(42);
        std::uniform_int_distribution<int> length(20, 60), letter('a', 'z');
        c.file = "header line\r\n***messages**\r\n";
        for (int i = 0;; ++i) {
            std::string text;
            for (int n = length(random); n > 0; --n)
                text.push_back((char)letter(random));
            // Stored before the checks below, so odd-numbered texts stay in as misses, and so does
            // the last one, whose line no longer fits.
            c.texts.push_back(text);
            if (i % 2)
                continue;
            char key[KeyLength + 1];
            TranslationKey(key, TranslationKind::Message, nullptr, text.c_str());
            std::string line = std::string(key) + "=\"" + text + " (translated)\"\r\n";
            // Checked before appending, headers included, so the file ends on a whole line and
            // never exceeds the capacity.
            if (c.file.size() + line.size() > (size_t)SectionCapacity)
                break;
            c.file += line;
        }
        return c;
    }();
    return corpus;
}

void LoadAndIndex(benchmark::State& state)
{
    // Fetched ahead of the timed loop, which keeps generating the corpus out of the figure.
    const Corpus& c = TheCorpus();
    for (auto _ : state) {
        wt::MemorySource source(c.file);
        LanguageFile file;
        file.ReadSection(source);
        file.BuildIndex();
        benchmark::DoNotOptimize(file.Index().Count());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)c.file.size());
}
BENCHMARK(LoadAndIndex)->Unit(benchmark::kMicrosecond);

void Lookups100000(benchmark::State& state)
{
    const Corpus& c = TheCorpus();
    wt::MemorySource source(c.file);
    LanguageFile file;
    file.ReadSection(source);
    file.BuildIndex();
    // The longest translation is 60 letters plus the 13 characters of " (translated)", 73 in all,
    // so it fits.
    char out[256];
    for (auto _ : state) {
        // One iteration is 100,000 lookups, so a reported 1 ms means 10 ns each; the index wraps
        // around, alternating texts with and without an entry.
        for (int i = 0; i < 100000; ++i) {
            file.TranslateText(c.texts[(size_t)i % c.texts.size()].c_str(), out, sizeof out, TranslationKind::Message,
                               nullptr);
            benchmark::DoNotOptimize(out[0]);
        }
    }
    state.SetLabel(std::to_string(file.Index().Count()) + " entries, half the texts without one");
}
BENCHMARK(Lookups100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
