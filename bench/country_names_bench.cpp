// What the country captions of one fill cost in a language whose catalogue lacks the names, as
// with a directory file from elsewhere: every country ICU knows, named in English, shown in German.
// The baseline is the catalogue lookup alone of the same names.
#include "languages/CountryNames.h"
#include "languages/Gettext.h"
#include "platform/Folders.h"

#include <benchmark/benchmark.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>
#include <vector>

namespace {

using namespace vistrel;

const std::vector<std::string>& EnglishCountryNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const char* const* code = icu::Locale::getISOCountries(); *code != nullptr; ++code) {
            icu::UnicodeString name;
            icu::Locale("", *code).getDisplayCountry(icu::Locale::getEnglish(), name);
            list.emplace_back();
            name.toUTF8String(list.back());
        }
        return list;
    }();
    return names;
}

void UseGerman() {
    GetTranslator().SetCatalogueLocation(platform::ProgramFolder(), "vistrel");
    UseLanguage("de");
}

void BM_CatalogueLookupOfCountryNames(benchmark::State& state) {
    UseGerman();
    // The loop's usual name "_" would hide the translation lookup.
    for ([[maybe_unused]] auto step : state) {
        for (const std::string& name : EnglishCountryNames()) {
            benchmark::DoNotOptimize(_(name));
        }
    }
    state.counters["names"] = static_cast<double>(EnglishCountryNames().size());
}

void BM_CountryNamesInGerman(benchmark::State& state) {
    UseGerman();
    // The first fill builds the table of English names; the benchmark measures the fills after it.
    benchmark::DoNotOptimize(TranslateCountryName("Iceland"));
    for (auto _ : state) {
        for (const std::string& name : EnglishCountryNames()) {
            benchmark::DoNotOptimize(TranslateCountryName(name));
        }
    }
    state.counters["names"] = static_cast<double>(EnglishCountryNames().size());
}

// Made once, at the first country a catalogue lacks.
void BM_TableOfEnglishCountryNames(benchmark::State& state) {
    for (auto _ : state) {
        TCountryNames names;
        benchmark::DoNotOptimize(names.RegionOf("Iceland"));
    }
}

} // namespace

BENCHMARK(BM_CatalogueLookupOfCountryNames)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_CountryNamesInGerman)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_TableOfEnglishCountryNames)->Unit(benchmark::kMicrosecond)->Repetitions(5);
