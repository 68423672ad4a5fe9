/*
 * Turns the value of a gettext Plural-Forms line into an expression tree and picks a plural form
 * for a count with it. Field cuts nplurals and plural out of the semicolon-separated value.
 * TParser builds TNode trees by recursive descent in C's precedence. Evaluate walks a tree in
 * wrapping unsigned arithmetic, giving nullopt when it divides by zero. FormFor keeps its result
 * within the form count and falls back to the English choice when there is no tree or no value.
 * FromHeader scans a catalogue header line by line for the Plural-Forms line and hands its value
 * to Parse.
 */
#include "languages/PluralRule.h"
#include "core/TextCompare.h"

#include <cctype>
#include <string>

namespace vistrel {

namespace {

// Real rules nest a few levels; a deeper expression is refused rather than risk the stack.
constexpr int kDeepestNesting = 64;
// Real rules are a line long. The cap also bounds the depth of a chain such as n+n+n..., which
// evaluation and destruction recurse over.
constexpr std::size_t kLongestExpression = 1024;
// No language has more forms than a handful.
constexpr int kMostForms = 32;

// Count stands for n and Literal for the number in Value. Not uses one operand, Choice uses three
// (condition, yes, no), and the rest use two.
enum class TOperator {
    Count,
    Literal,
    Not,
    Multiply,
    Divide,
    Remainder,
    Add,
    Subtract,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Equal,
    NotEqual,
    And,
    Or,
    Choice,
};

} // namespace

// Operands an operator does not use stay null. Each node owns its children, so destroying the root
// frees the whole tree recursively; the length cap keeps that recursion shallow.
struct TPluralRule::TNode {
    TOperator Operator = TOperator::Literal;
    unsigned long Value = 0;
    std::unique_ptr<TNode> Operands[3];
};

namespace {

using TNodePtr = std::unique_ptr<TPluralRule::TNode>;

// Operands left out default to null, as Count, Literal and Not need.
TNodePtr MakeNode(TOperator op, TNodePtr a = nullptr, TNodePtr b = nullptr, TNodePtr c = nullptr) {
    auto node = std::make_unique<TPluralRule::TNode>();
    node->Operator = op;
    node->Operands[0] = std::move(a);
    node->Operands[1] = std::move(b);
    node->Operands[2] = std::move(c);
    return node;
}

// Recursive descent in C's precedence; every function returns null on a syntax error.
class TParser {
public:
    explicit TParser(std::string_view text) : text_(text) {}

    // Anything left after the expression makes the whole parse fail, e.g. "n != 1 x". Field has
    // already cut the value at ';', so a trailing semicolon never reaches the parser.
    TNodePtr ParseWhole() {
        TNodePtr node = Choice(0);
        SkipBlanks();
        return at_ == text_.size() ? std::move(node) : nullptr;
    }

private:
    void SkipBlanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
            ++at_;
        }
    }

    // At the end of the text, substr returns an empty view, which never matches a non-empty token.
    bool Take(std::string_view token) {
        SkipBlanks();
        if (text_.substr(at_, token.size()) == token) {
            at_ += token.size();
            return true;
        }
        return false;
    }

    // "<" must not take the first character of "<=", nor "!" that of "!=".
    bool TakeAlone(std::string_view token, char notFollowedBy) {
        SkipBlanks();
        if (text_.substr(at_, token.size()) == token &&
            (at_ + token.size() >= text_.size() || text_[at_ + token.size()] != notFollowedBy)) {
            at_ += token.size();
            return true;
        }
        return false;
    }

    // Every expression enters here; without a '?' the condition is the whole result. Because the
    // else branch recurses into Choice, "a ? b : c ? d : e" groups as a ? b : (c ? d : e).
    TNodePtr Choice(int depth) {
        if (depth > kDeepestNesting) {
            return nullptr;
        }
        TNodePtr condition = Binary(0, depth);
        if (condition == nullptr || !Take("?")) {
            return condition;
        }
        TNodePtr yes = Choice(depth + 1);
        if (yes == nullptr || !Take(":")) {
            return nullptr;
        }
        TNodePtr no = Choice(depth + 1);
        if (no == nullptr) {
            return nullptr;
        }
        return MakeNode(TOperator::Choice, std::move(condition), std::move(yes), std::move(no));
    }

    // Level 0 is ||, the weakest; each level's operands are the next level's expressions.
    TNodePtr Binary(int level, int depth) {
        if (level == kLevels) {
            return Unary(depth);
        }
        TNodePtr left = Binary(level + 1, depth);
        while (left != nullptr) {
            std::optional<TOperator> op = TakeOperator(level);
            if (!op) {
                break;
            }
            TNodePtr right = Binary(level + 1, depth);
            if (right == nullptr) {
                return nullptr;
            }
            left = MakeNode(*op, std::move(left), std::move(right));
        }
        return left;
    }

    static constexpr int kLevels = 6;

    // Two-character tokens are tried before their one-character prefixes. Otherwise "n<=1" would
    // be read as "<" followed by "=1", which fails to parse.
    std::optional<TOperator> TakeOperator(int level) {
        switch (level) {
        case 0:
            if (Take("||"))
                return TOperator::Or;
            break;
        case 1:
            if (Take("&&"))
                return TOperator::And;
            break;
        case 2:
            if (Take("=="))
                return TOperator::Equal;
            if (Take("!="))
                return TOperator::NotEqual;
            break;
        case 3:
            if (Take("<="))
                return TOperator::LessOrEqual;
            if (Take(">="))
                return TOperator::GreaterOrEqual;
            if (Take("<"))
                return TOperator::Less;
            if (Take(">"))
                return TOperator::Greater;
            break;
        case 4:
            if (Take("+"))
                return TOperator::Add;
            if (Take("-"))
                return TOperator::Subtract;
            break;
        case 5:
            if (Take("*"))
                return TOperator::Multiply;
            if (Take("/"))
                return TOperator::Divide;
            if (Take("%"))
                return TOperator::Remainder;
            break;
        }
        return std::nullopt;
    }

    // The depth is checked here too, because a chain such as "!!!!n" nests through Unary alone and
    // never passes through Choice.
    TNodePtr Unary(int depth) {
        if (depth > kDeepestNesting) {
            return nullptr;
        }
        if (TakeAlone("!", '=')) {
            TNodePtr operand = Unary(depth + 1);
            return operand == nullptr ? nullptr : MakeNode(TOperator::Not, std::move(operand));
        }
        if (Take("(")) {
            TNodePtr inner = Choice(depth + 1);
            return inner != nullptr && Take(")") ? std::move(inner) : nullptr;
        }
        SkipBlanks();
        // n counts only when no letter or digit follows it. "n2" or "nx" therefore matches neither
        // n nor a number, and the parse fails.
        if (at_ < text_.size() && text_[at_] == 'n' &&
            (at_ + 1 == text_.size() || !std::isalnum(static_cast<unsigned char>(text_[at_ + 1])))) {
            ++at_;
            return MakeNode(TOperator::Count);
        }
        if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            unsigned long value = 0;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
                const unsigned long digit = static_cast<unsigned long>(text_[at_] - '0');
                // This rejects a number whose value*10+digit would pass the largest unsigned long.
                // With a 64-bit unsigned long, 1844674407370955161 followed by 5 gives the
                // maximum, 18446744073709551615, while followed by 6 it is refused.
                if (value > (static_cast<unsigned long>(-1) - digit) / 10) {
                    return nullptr;
                }
                value = value * 10 + digit;
                ++at_;
            }
            TNodePtr node = MakeNode(TOperator::Literal);
            node->Value = value;
            return node;
        }
        return nullptr;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Unsigned arithmetic as gettext's own evaluator does: it wraps instead of overflowing.
std::optional<unsigned long> Evaluate(const TPluralRule::TNode& node, unsigned long n) {
    auto operand = [&](int i) { return Evaluate(*node.Operands[i], n); };
    switch (node.Operator) {
    case TOperator::Count:
        return n;
    case TOperator::Literal:
        return node.Value;
    case TOperator::Not: {
        auto value = operand(0);
        return value ? std::optional<unsigned long>(*value == 0) : std::nullopt;
    }
    // && and || evaluate their right operand only when the left does not decide the result. So
    // "n==0 || 10/n" with n=0 gives 1 and never divides.
    case TOperator::And: {
        auto left = operand(0);
        if (!left || *left == 0) {
            return left ? std::optional<unsigned long>(0) : std::nullopt;
        }
        auto right = operand(1);
        return right ? std::optional<unsigned long>(*right != 0) : std::nullopt;
    }
    case TOperator::Or: {
        auto left = operand(0);
        if (!left || *left != 0) {
            return left ? std::optional<unsigned long>(1) : std::nullopt;
        }
        auto right = operand(1);
        return right ? std::optional<unsigned long>(*right != 0) : std::nullopt;
    }
    case TOperator::Choice: {
        auto condition = operand(0);
        if (!condition) {
            return std::nullopt;
        }
        // Only the branch that is taken is evaluated, so "n==0 ? 0 : 10/n" is defined for every n.
        return operand(*condition != 0 ? 1 : 2);
    }
    default:
        break;
    }
    // Only operators with two operands reach this point; both are evaluated before any check.
    auto left = operand(0);
    auto right = operand(1);
    if (!left || !right) {
        return std::nullopt;
    }
    const unsigned long a = *left;
    const unsigned long b = *right;
    switch (node.Operator) {
    case TOperator::Multiply:
        return a * b;
    case TOperator::Divide:
        return b == 0 ? std::nullopt : std::optional<unsigned long>(a / b);
    case TOperator::Remainder:
        return b == 0 ? std::nullopt : std::optional<unsigned long>(a % b);
    case TOperator::Add:
        return a + b;
    // This wraps as well: with n=0, "n-1" gives the largest unsigned long rather than a negative
    // value.
    case TOperator::Subtract:
        return a - b;
    case TOperator::Less:
        return a < b;
    case TOperator::LessOrEqual:
        return a <= b;
    case TOperator::Greater:
        return a > b;
    case TOperator::GreaterOrEqual:
        return a >= b;
    case TOperator::Equal:
        return a == b;
    case TOperator::NotEqual:
        return a != b;
    default:
        return std::nullopt;
    }
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}


// The value after "name=" up to the next ';' (or the end), searched in "a=1; b=2;" form.
std::optional<std::string_view> Field(std::string_view value, std::string_view name) {
    std::size_t at = 0;
    while (at < value.size()) {
        std::size_t end = value.find(';', at);
        // When there is no further ';', the length is npos, which takes the rest of the value.
        std::string_view part = Trim(value.substr(at, end == std::string_view::npos ? end : end - at));
        if (StartsWithAsciiNoCase(part, name)) {
            std::string_view rest = Trim(part.substr(name.size()));
            if (!rest.empty() && rest.front() == '=') {
                return Trim(rest.substr(1));
            }
        }
        if (end == std::string_view::npos) {
            break;
        }
        at = end + 1;
    }
    return std::nullopt;
}

} // namespace

// These are defined here, where TNode is complete, because unique_ptr<TNode> cannot be destroyed
// or move-assigned while TNode is only declared.
TPluralRule::TPluralRule() = default;
TPluralRule::~TPluralRule() = default;
TPluralRule::TPluralRule(TPluralRule&&) noexcept = default;
TPluralRule& TPluralRule::operator=(TPluralRule&&) noexcept = default;

// nplurals must be one or two digits with a value from 1 to 32, so "03" is accepted and "0" is
// refused. The length check comes before parsing and so bounds the parser's recursion.
std::optional<TPluralRule> TPluralRule::Parse(std::string_view value) {
    std::optional<std::string_view> forms = Field(value, "nplurals");
    std::optional<std::string_view> expression = Field(value, "plural");
    if (!forms || !expression || forms->empty() || forms->size() > 2 ||
        expression->size() > kLongestExpression) {
        return std::nullopt;
    }
    int count = 0;
    for (char digit : *forms) {
        if (!std::isdigit(static_cast<unsigned char>(digit))) {
            return std::nullopt;
        }
        count = count * 10 + (digit - '0');
    }
    if (count < 1 || count > kMostForms) {
        return std::nullopt;
    }
    TNodePtr tree = TParser(*expression).ParseWhole();
    if (tree == nullptr) {
        return std::nullopt;
    }
    TPluralRule rule;
    rule.formCount_ = count;
    rule.expression_ = std::move(tree);
    return rule;
}

// Lines are matched case-insensitively at their start. Only the first Plural-Forms line counts: if
// it is malformed, the loop stops and the English rule is returned, and later lines are not read.
TPluralRule TPluralRule::FromHeader(std::string_view header) {
    std::string_view rest = header;
    constexpr std::string_view kName = "Plural-Forms:";
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (StartsWithAsciiNoCase(line, kName)) {
            if (std::optional<TPluralRule> rule = Parse(line.substr(kName.size()))) {
                return std::move(*rule);
            }
            break;
        }
    }
    return TPluralRule();
}

// The English choice is 1 for n != 1 and 0 for n == 1, lowered to 0 when the rule has a single
// form. A value past the forms also gives 0; for example, plural=n with nplurals=3 and n=5 gives
// form 0.
int TPluralRule::FormFor(unsigned long n) const {
    const int english = n != 1 ? 1 : 0;
    if (expression_ == nullptr) {
        return english < formCount_ ? english : 0;
    }
    std::optional<unsigned long> form = Evaluate(*expression_, n);
    if (!form) {
        return english < formCount_ ? english : 0;
    }
    return *form < static_cast<unsigned long>(formCount_) ? static_cast<int>(*form) : 0;
}

} // namespace vistrel
