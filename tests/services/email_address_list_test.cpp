/*
 * Checks ParseEmailAddressList, which splits comma-separated address text into entries that each
 * hold a display name and an address, together with the IsValid and Domain queries on those
 * entries. The first test feeds whole lists and compares names and addresses in order, requiring
 * every entry to be valid. The second test feeds single entries, some of them malformed or
 * carrying control characters, and checks both the validity verdict and the domain each entry
 * reports.
 */
#include "services/EmailAddressList.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// Expected result for one parsed entry; an empty name means the entry had no display name.
struct Entry {
    std::string name;
    std::string address;
};

// A list text and the entries it must yield in order; an empty vector means nothing may be parsed.
struct ListCase {
    const char* text;
    std::vector<Entry> entries;
};

TEST(EmailAddressList, ReadsEntriesWithAndWithoutDisplayNames) {
    const ListCase cases[] = {
        {"friend@example.com", {{"", "friend@example.com"}}},
        {"  friend@example.com\t", {{"", "friend@example.com"}}},
        {"a@example.com,b@example.org", {{"", "a@example.com"}, {"", "b@example.org"}}},
        {"Ann Smith <ann@example.com>, bob@example.org",
         {{"Ann Smith", "ann@example.com"}, {"", "bob@example.org"}}},
        {"<ann@example.com>", {{"", "ann@example.com"}}},
        // Commas inside quotes, angle brackets and comments do not split.
        {"\"Smith, Ann\" <ann@example.com>, \"Bob \\\"B\\\" Jones\" <bob@example.org>",
         {{"Smith, Ann", "ann@example.com"}, {"Bob \"B\" Jones", "bob@example.org"}}},
        {"Ann (work, mostly) <ann@example.com>", {{"Ann (work, mostly)", "ann@example.com"}}},
        {"Zoë Ünal <zoe@example.com>", {{"Zoë Ünal", "zoe@example.com"}}},
        // Empty entries are skipped.
        {" , a@example.com,, ,", {{"", "a@example.com"}}},
        {"", {}},
        {" ,, ", {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<TEmailAddress> parsed = ParseEmailAddressList(c.text);
        // ASSERT rather than EXPECT, so the index loop below never reads past either vector when
        // the sizes differ.
        ASSERT_EQ(parsed.size(), c.entries.size());
        for (size_t i = 0; i < parsed.size(); ++i) {
            EXPECT_EQ(parsed[i].Name, c.entries[i].name);
            EXPECT_EQ(parsed[i].Address, c.entries[i].address);
            // Every text in this table is well formed, so each parsed entry must also pass the
            // validity check.
            EXPECT_TRUE(parsed[i].IsValid());
        }
    }
}

struct ValidityCase {
    const char* text;
    bool valid;
    const char* domain;
};

TEST(EmailAddressList, AcceptsOnlyAddressesThatCanGoIntoEnvelopeAndHeaders) {
    // Case is kept as written, as "EXAMPLE.com" shows. Each text holds no splitting comma.
    const ValidityCase cases[] = {
        {"friend@example.com", true, "example.com"},
        {"first.last+tag@mail.example.co.uk", true, "mail.example.co.uk"},
        {"Friend <friend@EXAMPLE.com>", true, "EXAMPLE.com"},
        {"friend", false, ""},
        {"friend@", false, ""},
        {"@example.com", false, "example.com"},
        {"a@b@example.com", false, "example.com"},
        {"fri end@example.com", false, "example.com"},
        {"Friend <friend@example.com", false, "example.com"},
        {"Friend <friend@example.com> trailing", false, "example.com> trailing"},
        {"friend@example.com (Friend)", false, "example.com (Friend)"},
        // Line breaks and other control characters would start new headers or SMTP commands.
        {"friend@example.com\r\nBcc: victim@example.org", false, "example.org"},
        {"friend@example.com\nRCPT TO:<victim@example.org>", false, "example.org"},
        {"Friend\r\nBcc: victim@example.org <friend@example.com>", false, "example.com"},
        {"friend@exam\x01ple.com", false, "exam\x01ple.com"},
        {"friend@example.com\x7f", false, "example.com\x7f"},
    };
    for (const ValidityCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<TEmailAddress> parsed = ParseEmailAddressList(c.text);
        // Refused input still comes back as exactly one entry whose IsValid is false, rather than
        // being dropped.
        ASSERT_EQ(parsed.size(), 1u);
        EXPECT_EQ(parsed[0].IsValid(), c.valid);
        EXPECT_EQ(parsed[0].Domain(), c.domain);
    }
}

} // namespace
} // namespace vistrel
