#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "languages/PluralRule.h"

namespace vistrel {

// A compiled GNU gettext catalogue (.mo) held in memory. Its messages are hashed once when it is
// read, so a lookup costs one hash of the text.
class TMoCatalogue {
public:
    // Reads a catalogue in either byte order. Returns nullptr when the bytes are not a whole,
    // well-formed catalogue (bad magic, tables or strings outside the data, strings without NUL).
    static std::unique_ptr<TMoCatalogue> Parse(std::string bytes);
    // Parse of a regular file; nullptr when it cannot be read or is malformed.
    static std::unique_ptr<TMoCatalogue> ReadFile(const std::string& path);

    TMoCatalogue(const TMoCatalogue&) = delete;
    TMoCatalogue& operator=(const TMoCatalogue&) = delete;

    // The translation of exactly this text (the first form for a plural entry); nullopt when
    // the catalogue has none or an empty one.
    std::optional<std::string_view> Find(std::string_view text) const;

    // The form of a plural entry for count n, as the catalogue's Plural-Forms rule chooses it;
    // nullopt when the catalogue has no such entry or leaves that form empty.
    std::optional<std::string_view> FindPlural(std::string_view text, unsigned long n) const;

    const TPluralRule& PluralRule() const { return pluralRule_; }

    // The header entry (the translation of the empty text); empty when the catalogue has none.
    std::string_view Header() const { return header_; }

    // True when the Content-Type line of the header names the character set UTF-8.
    bool DeclaresUtf8() const;

    std::size_t MessageCount() const { return messages_.size(); }

private:
    explicit TMoCatalogue(std::string bytes) : bytes_(std::move(bytes)) {}
    bool Index();

    std::string bytes_;
    std::string_view header_;
    TPluralRule pluralRule_;
    // Every form of a translation, NUL-separated for a plural entry.
    std::unordered_map<std::string_view, std::string_view> messages_;
};

} // namespace vistrel
