#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace vistrel {

// Which of a catalogue's plural forms a count takes, as its Plural-Forms header says, e.g.
// "nplurals=3; plural=n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;".
// The expression is C as gettext writes it; it comes from a file, so it is parsed with a depth
// limit and evaluated without undefined behaviour.
class TPluralRule {
public:
    // nplurals=2; plural=n != 1 — what texts without a catalogue follow.
    TPluralRule();
    ~TPluralRule();
    TPluralRule(TPluralRule&&) noexcept;
    TPluralRule& operator=(TPluralRule&&) noexcept;

    // The rule of the value of a Plural-Forms line; nullopt when it is malformed.
    static std::optional<TPluralRule> Parse(std::string_view value);
    // The rule of a catalogue header; the English rule when the header has no Plural-Forms line
    // or a malformed one.
    static TPluralRule FromHeader(std::string_view header);

    int FormCount() const { return formCount_; }
    // The form of count n, always below FormCount(). A division by zero gives the English form
    // (n != 1, where the catalogue has it); a result outside the forms the first, as gettext does.
    int FormFor(unsigned long n) const;

    struct TNode;

private:
    int formCount_ = 2;
    // Null for the English rule.
    std::unique_ptr<TNode> expression_;
};

} // namespace vistrel
