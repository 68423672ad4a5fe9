#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "languages/MoCatalogue.h"

namespace vistrel {

// The translation runtime: the current language, the catalogue beside the program that belongs
// to it, and the text domains that read it. Every domain reads the same catalogue file; a domain
// differs only in being switched off on its own when that file is unusable.
class TTranslator {
public:
    // Receives the title and text of a problem the user has to be told about.
    using ProblemHandler = std::function<void(const std::string& title, const std::string& text)>;

    // The catalogue of language C is <catalogueFolder><programBaseName>C.mo. The start language
    // is used until UseLanguage is called, and whenever it is given an empty code.
    TTranslator(std::string catalogueFolder, std::string programBaseName, std::string startLanguage);

    TTranslator(const TTranslator&) = delete;
    TTranslator& operator=(const TTranslator&) = delete;

    // Moves the catalogues; the current one is opened again at the next lookup.
    void SetCatalogueLocation(std::string catalogueFolder, std::string programBaseName);
    std::string CatalogueFolder() const;
    std::string ProgramBaseName() const;

    // Makes code the current language of every domain; an empty code means the start language.
    // Its catalogue is opened at the next lookup.
    void UseLanguage(std::string_view code);
    std::string CurrentLanguage() const;
    std::string StartLanguage() const;

    // The translation of text in the current language, or text itself when there is none.
    std::string Translate(std::string_view text);
    std::string TranslateInDomain(std::string_view domain, std::string_view text);

    // The form of a text with a count that the current language's plural rule chooses for n;
    // without a translation, singular for 1 and plural otherwise.
    std::string TranslatePluralInDomain(std::string_view domain, std::string_view singular,
                                        std::string_view plural, unsigned long n);

    // What the current language's catalogue holds for a text: whether there is a catalogue in
    // use at all (none for a missing file or one turned off), and its own translation if any.
    struct TLookup {
        bool CatalogueInUse = false;
        std::optional<std::string> Translation;
    };
    TLookup LookUpInDomain(std::string_view domain, std::string_view text);
    // The same for the form of a plural entry that count n takes.
    TLookup LookUpPluralInDomain(std::string_view domain, std::string_view text, unsigned long n);

    // Set by the user interface; without a handler problems are not shown.
    void SetProblemHandler(ProblemHandler handler);

private:
    struct TDomain {
        // The catalogue generation this domain has checked.
        std::uint64_t Checked = 0;
        // Set for the rest of the run when the catalogue does not declare UTF-8.
        bool Disabled = false;
    };
    struct TProblem {
        std::string Title;
        std::string Text;
    };

    TLookup LookUp(std::string_view domain,
                   const std::function<std::optional<std::string_view>(const TMoCatalogue&)>& find);
    const TMoCatalogue* CatalogueFor(TDomain& domain, TProblem& problem);
    void ForgetCatalogue();
    std::string FindCatalogueFile(const std::string& code) const;

    mutable std::mutex mutex_;
    std::string folder_;
    std::string baseName_;
    std::string startLanguage_;
    std::string language_;
    // Looked up once per language: a missing file is not looked for again until it changes.
    bool looked_ = false;
    std::uint64_t generation_ = 1;
    std::shared_ptr<const TMoCatalogue> catalogue_;
    std::string cataloguePath_;
    std::map<std::string, TDomain, std::less<>> domains_;
    ProblemHandler problemHandler_;
};

} // namespace vistrel
