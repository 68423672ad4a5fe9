/*
 * Parses a comma-separated address list into TEmailAddress entries and judges whether an entry's
 * address can be used. ParseEmailAddressList and ParseEntry both rely on ForEachStructural, which
 * reports only characters outside quoted strings and comments, so commas and angle brackets inside
 * those are plain text. The list parser cuts at top-level commas outside angle brackets and hands
 * each trimmed piece to ParseEntry, which splits it at its first structural '<' into display name
 * and address. Domain and IsValid read only the finished Address and Text.
 */
#include "services/EmailAddressList.h"

#include <string_view>

namespace vistrel {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsControl(char c) {
    auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7f;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A display name loses its enclosing quotes and the backslashes that escape inside them.
std::string Unquote(std::string_view name) {
    if (name.size() < 2 || name.front() != '"' || name.back() != '"') {
        return std::string(name);
    }
    std::string plain;
    // Walks only the characters between the quotes. A backslash is dropped and the next character
    // kept whenever that next character is not the closing quote, so "a\"b" in quotes gives a"b,
    // and a backslash just before the closing quote stays.
    for (size_t i = 1; i + 1 < name.size(); ++i) {
        if (name[i] == '\\' && i + 2 < name.size()) {
            ++i;
        }
        plain += name[i];
    }
    return plain;
}

// Positions of the characters that are structure, not text: those outside quoted strings and
// comments. Calls visit(index) for each; stops when visit returns false.
template <typename Visit> void ForEachStructural(std::string_view text, Visit visit) {
    bool quoted = false;
    int commentDepth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The character after a backslash is skipped whole, so an escaped quote or parenthesis
        // neither ends nor opens anything.
        if ((quoted || commentDepth > 0) && c == '\\') {
            ++i;
        } else if (quoted) {
            quoted = c != '"';
        } else if (c == '"' && commentDepth == 0) {
            quoted = true;
        } else if (c == '(') {
            ++commentDepth;
        } else if (c == ')' && commentDepth > 0) {
            --commentDepth;
        } else if (commentDepth == 0 && !visit(i)) {
            return;
        }
    }
}

TEmailAddress ParseEntry(std::string_view text) {
    TEmailAddress entry;
    entry.Text = std::string(text);
    size_t open = std::string_view::npos;
    // Only the first structural '<' counts, so one inside a quoted name such as "a<b" is ignored.
    ForEachStructural(text, [&](size_t i) {
        if (text[i] != '<') {
            return true;
        }
        open = i;
        return false;
    });
    if (open == std::string_view::npos) {
        entry.Address = entry.Text;
        return entry;
    }
    size_t close = text.find('>', open);
    // Anything but blanks after the '>' makes the entry malformed, as in "<a@x> b".
    if (close == std::string_view::npos || !Trim(text.substr(close + 1)).empty()) {
        // Malformed: keep the whole entry as the address, which the validity check then refuses.
        entry.Address = entry.Text;
        return entry;
    }
    entry.Name = Unquote(Trim(text.substr(0, open)));
    entry.Address = std::string(Trim(text.substr(open + 1, close - open - 1)));
    return entry;
}
} // namespace

std::string TEmailAddress::Domain() const {
    // The last at sign decides, so "a@b@c" gives "c".
    size_t at = Address.rfind('@');
    return at == std::string::npos ? std::string() : Address.substr(at + 1);
}

bool TEmailAddress::IsValid() const {
    size_t at = Address.rfind('@');
    // find returning a different position than rfind means a second at sign. "@x" and "a@" fail
    // because one side is empty.
    if (at == std::string::npos || at == 0 || at + 1 == Address.size() || Address.find('@') != at) {
        return false;
    }
    for (char c : Address) {
        if (IsControl(c) || IsBlank(c) ||
            std::string_view("<>()[],;:\\\"").find(c) != std::string_view::npos) {
            return false;
        }
    }
    // The entry text is checked too, since a control character in a display name lands in the To
    // header.
    for (char c : Text) {
        if (IsControl(c)) {
            return false;
        }
    }
    return true;
}

std::vector<TEmailAddress> ParseEmailAddressList(const std::string& text) {
    std::vector<TEmailAddress> entries;
    std::string_view rest(text);
    size_t start = 0;
    bool inAngle = false;
    // Takes the piece from start up to end, the position of the separating comma, and moves start
    // past it.
    auto addEntry = [&](size_t end) {
        std::string_view entry = Trim(rest.substr(start, end - start));
        if (!entry.empty()) {
            entries.push_back(ParseEntry(entry));
        }
        start = end + 1;
    };
    // Commas inside angle brackets do not split. So "A <a@x>, \"B, C\" <b@y>" gives two entries:
    // the comma inside quotes is never visited.
    ForEachStructural(rest, [&](size_t i) {
        if (rest[i] == '<') {
            inAngle = true;
        } else if (rest[i] == '>') {
            inAngle = false;
        } else if (rest[i] == ',' && !inAngle) {
            addEntry(i);
        }
        return true;
    });
    // The piece after the last comma, or the whole text when there is none.
    addEntry(rest.size());
    return entries;
}

} // namespace vistrel
