/*
 * Holds the process-wide translator behind a mutex and makes it on first use. The free translation
 * functions forward to it, either with the default domain or with a named one.
 */
#include "languages/Gettext.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include "languages/StartLanguage.h"
#include "platform/Folders.h"

namespace vistrel {

namespace {

std::mutex translatorMutex;
std::unique_ptr<TTranslator> translator;

std::string ProgramBaseName() {
    std::string name = std::filesystem::path(platform::ProgramFile()).stem().string();
    // A program file without a stem would give catalogue names with no base, so a fixed base name
    // is used.
    return name.empty() ? std::string("vistrel") : name;
}

} // namespace

TTranslator& GetTranslator() {
    // Only creation and release are serialized. The returned reference is used without the lock,
    // and ReleaseTranslator destroys the object that such references point to.
    std::lock_guard lock(translatorMutex);
    if (!translator) {
        translator = std::make_unique<TTranslator>(platform::ProgramFolder(), ProgramBaseName(),
                                                   StartLanguageOfUser());
    }
    return *translator;
}

void ReleaseTranslator() {
    std::lock_guard lock(translatorMutex);
    translator.reset();
}

std::string _(std::string_view text) {
    return GetTranslator().TranslateInDomain(kDefaultDomain, text);
}

std::string NGettext(std::string_view singular, std::string_view plural, unsigned long n) {
    return GetTranslator().TranslatePluralInDomain(kDefaultDomain, singular, plural, n);
}

std::string TranslateInDomain(std::string_view domain, std::string_view text) {
    return GetTranslator().TranslateInDomain(domain, text);
}

void UseLanguage(std::string_view code) {
    GetTranslator().UseLanguage(code);
}

std::string CurrentLanguage() {
    return GetTranslator().CurrentLanguage();
}

} // namespace vistrel
