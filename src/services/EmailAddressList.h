#pragma once

#include <string>
#include <vector>

namespace vistrel {

// One entry of an address list: the address and the display name given with it, if any.
struct TEmailAddress {
    std::string Name;
    std::string Address;
    // The entry as it stood in the list, without surrounding blanks.
    std::string Text;

    // The part after the last at sign; empty when there is none.
    std::string Domain() const;
    // True when the address can go into an envelope and a header as it is: one at sign with text on
    // both sides, and no blank, control character or angle bracket; for a listed entry, no
    // control character in its text either (a line break there would start a new header or command).
    bool IsValid() const;
};

// Splits an address list text at its commas (those outside quotes, angle brackets and comments)
// and reads each entry as "address" or "display name <address>"; empty entries are skipped.
std::vector<TEmailAddress> ParseEmailAddressList(const std::string& text);

} // namespace vistrel
