/*
 * Translates texts through the catalogue of the current language. Every public lookup goes through
 * LookUp. Under the mutex it finds or creates the named domain, gets the catalogue from
 * CatalogueFor, which opens the file at the first lookup after a language or location change, and
 * runs the supplied find on it. UseLanguage and SetCatalogueLocation only reset state through
 * ForgetCatalogue. A generation counter makes each domain check the UTF-8 declaration once for
 * each catalogue opened. A problem is collected under the lock and passed to the handler only
 * after the lock is released.
 */
#include "languages/Translator.h"
#include "core/TextCompare.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace vistrel {

namespace {


// A code comes from the settings file and may be anything; it must not lead out of the folder.
bool IsSafeCode(std::string_view code) {
    return code.find('/') == std::string_view::npos && code.find('\0') == std::string_view::npos;
}

// The code itself, then without its modifier (de_DE@euro), then the language alone (de).
std::vector<std::string> CandidateCodes(const std::string& code) {
    // "de_DE@euro" gives de_DE@euro, de_DE, de, and "de@euro" gives de@euro, de. The modifier is
    // removed before the country, and a separator at position 0 is ignored, so "@euro" stays
    // alone.
    std::vector<std::string> codes{code};
    for (char separator : {'@', '_'}) {
        std::size_t at = codes.back().find(separator);
        if (at != std::string::npos && at > 0) {
            codes.push_back(codes.back().substr(0, at));
        }
    }
    return codes;
}

} // namespace

// startLanguage_ is declared before language_ in the class, so it is already set when language_ is
// copied from it.
TTranslator::TTranslator(std::string catalogueFolder, std::string programBaseName, std::string startLanguage)
    : folder_(std::move(catalogueFolder)), baseName_(std::move(programBaseName)),
      startLanguage_(std::move(startLanguage)), language_(startLanguage_) {}

void TTranslator::SetCatalogueLocation(std::string catalogueFolder, std::string programBaseName) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(catalogueFolder);
    baseName_ = std::move(programBaseName);
    ForgetCatalogue();
}

std::string TTranslator::CatalogueFolder() const {
    std::lock_guard lock(mutex_);
    return folder_;
}

std::string TTranslator::ProgramBaseName() const {
    std::lock_guard lock(mutex_);
    return baseName_;
}

// Choosing the language already in use keeps the open catalogue and leaves the generation
// unchanged.
void TTranslator::UseLanguage(std::string_view code) {
    std::lock_guard lock(mutex_);
    std::string language = code.empty() ? startLanguage_ : std::string(code);
    if (language != language_) {
        language_ = std::move(language);
        ForgetCatalogue();
    }
}

std::string TTranslator::CurrentLanguage() const {
    std::lock_guard lock(mutex_);
    return language_;
}

std::string TTranslator::StartLanguage() const {
    std::lock_guard lock(mutex_);
    return startLanguage_;
}

void TTranslator::SetProblemHandler(ProblemHandler handler) {
    std::lock_guard lock(mutex_);
    problemHandler_ = std::move(handler);
}

std::string TTranslator::Translate(std::string_view text) {
    return TranslateInDomain("default", text);
}

std::string TTranslator::TranslateInDomain(std::string_view domainName, std::string_view text) {
    std::optional<std::string> translation = LookUpInDomain(domainName, text).Translation;
    return translation ? std::move(*translation) : std::string(text);
}

std::string TTranslator::TranslatePluralInDomain(std::string_view domainName, std::string_view singular,
                                                 std::string_view plural, unsigned long n) {
    std::optional<std::string> translation = LookUpPluralInDomain(domainName, singular, n).Translation;
    if (translation) {
        return std::move(*translation);
    }
    // Without a catalogue entry, only n == 1 takes the singular, so 0 and 2 both take the plural.
    return std::string(n == 1 ? singular : plural);
}

TTranslator::TLookup TTranslator::LookUpInDomain(std::string_view domainName, std::string_view text) {
    return LookUp(domainName, [&](const TMoCatalogue& catalogue) { return catalogue.Find(text); });
}

TTranslator::TLookup TTranslator::LookUpPluralInDomain(std::string_view domainName, std::string_view text,
                                                       unsigned long n) {
    return LookUp(domainName, [&](const TMoCatalogue& catalogue) { return catalogue.FindPlural(text, n); });
}

TTranslator::TLookup
TTranslator::LookUp(std::string_view domainName,
                    const std::function<std::optional<std::string_view>(const TMoCatalogue&)>& find) {
    TProblem problem;
    ProblemHandler handler;
    TLookup result;
    {
        std::lock_guard lock(mutex_);
        // A domain is created on its first use. The map's std::less<> lets it be searched with a
        // string_view without building a string.
        auto domain = domains_.find(domainName);
        if (domain == domains_.end()) {
            domain = domains_.emplace(std::string(domainName), TDomain{}).first;
        }
        const TMoCatalogue* catalogue = CatalogueFor(domain->second, problem);
        if (catalogue != nullptr) {
            result.CatalogueInUse = true;
            if (std::optional<std::string_view> translation = find(*catalogue)) {
                // The view points into catalogue_'s bytes, which ForgetCatalogue can release once
                // the lock is free, so it is copied into a string here.
                result.Translation.emplace(*translation);
            }
        }
        if (!problem.Text.empty()) {
            // The handler is copied under the lock, so a concurrent SetProblemHandler cannot
            // change it while it runs.
            handler = problemHandler_;
        }
    }
    // The handler may run a nested event loop that translates more texts, so the lock is free.
    if (handler) {
        handler(problem.Title, problem.Text);
    }
    return result;
}

// The caller holds mutex_. Nothing shown here clears Disabled, so a domain stays off even after
// the language changes.
const TMoCatalogue* TTranslator::CatalogueFor(TDomain& domain, TProblem& problem) {
    if (domain.Disabled) {
        return nullptr;
    }
    if (!looked_) {
        looked_ = true;
        cataloguePath_ = FindCatalogueFile(language_);
        if (!cataloguePath_.empty()) {
            // A malformed file is treated like a missing one.
            catalogue_ = TMoCatalogue::ReadFile(cataloguePath_);
        }
    }
    if (catalogue_ == nullptr) {
        return nullptr;
    }
    // Checked starts at 0 and generation_ at 1, so a new domain checks the catalogue once. Each
    // ForgetCatalogue raises the generation, so the next file is checked again. A problem is
    // therefore reported once per domain.
    if (domain.Checked != generation_) {
        domain.Checked = generation_;
        if (!catalogue_->DeclaresUtf8()) {
            domain.Disabled = true;
            problem.Title = "Localization problem";
            problem.Text = "The translation for the language code " + language_ + " (in " + cataloguePath_ +
                           ") does not have charset=utf-8 in its Content-Type. Translations are turned off.";
            return nullptr;
        }
    }
    return catalogue_.get();
}

// The caller holds mutex_.
void TTranslator::ForgetCatalogue() {
    looked_ = false;
    catalogue_.reset();
    cataloguePath_.clear();
    ++generation_;
}

// The first candidate found wins, so a de_DE file is preferred over a de file. The result is an
// absolute path, or empty when no candidate has a file.
std::string TTranslator::FindCatalogueFile(const std::string& code) const {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const std::string& candidate : CandidateCodes(code)) {
        if (!IsSafeCode(candidate)) {
            continue;
        }
        const std::string name = baseName_ + candidate + ".mo";
        fs::path exact = fs::path(folder_) / name;
        if (fs::is_regular_file(exact, error)) {
            return fs::absolute(exact, error).string();
        }
        // The language list reports codes in lower case whatever the file name's letter case,
        // so a catalogue is also found under a name that differs only in case.
        for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            if (EqualsAsciiNoCase(it->path().filename().string(), name) && it->is_regular_file(error)) {
                return fs::absolute(it->path(), error).string();
            }
        }
        error.clear();
    }
    return {};
}

} // namespace vistrel
