/*
 * Checks the case-insensitive helpers: MatchPrefixIgnoringCase reports how many bytes of the text
 * a case-folded prefix covers, and FoldCaseKey builds keys that compare equal for case variants of
 * a path.
 */
#include "system/CaseInsensitive.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// Length is the number of text bytes matched, or nullopt when the prefix does not match.
struct PrefixCase {
    std::string Text;
    std::string Prefix;
    std::optional<std::size_t> Length;
};

TEST(CaseInsensitiveTest, MatchesPrefixesWithoutRegardToCase) {
    // Worked lengths: "/home/" is 6 bytes, ä is 2 and "nne" is 3, giving 11. Five Greek capitals
    // of 2 bytes each give 10. An empty prefix matches with 0. A lone \xC3 lead byte does not
    // match the full ä.
    const PrefixCase cases[] = {
        {"C:\\WINDOWS\\system32", "c:\\windows", 10},
        {"/home/änne/x", "/HOME/ÄNNE", 11},
        // Folding may change the byte length: the answer counts the text's bytes.
        {"\xE2\x84\xAA"
         "elvin/x",
         "kelvin", 8}, // KELVIN SIGN folds to k
        {"ΣΟΦΙΑ/a", "σοφια", 10},
        {"/home/ann", "/home/anne", std::nullopt},
        {"/home/bob", "/home/ann", std::nullopt},
        {"anything", "", 0},
        {"", "a", std::nullopt},
        // Bytes that are not UTF-8 match only themselves.
        {"/data/\xFF\xFE/x", "/DATA/\xFF\xFE", 8},
        {"/data/\xFF/x", "/data/\xFE", std::nullopt},
        {"/data/\xC3", "/data/\xC3\xA4", std::nullopt},
    };
    for (const PrefixCase& c : cases) {
        SCOPED_TRACE(c.Text + " | " + c.Prefix);
        EXPECT_EQ(MatchPrefixIgnoringCase(c.Text, c.Prefix), c.Length);
    }
}

TEST(CaseInsensitiveTest, KeysAreEqualExactlyForCaseVariants) {
    struct KeyCase {
        std::string Left;
        std::string Right;
        bool Equal;
    };
    // ß is not made equal to SS, and an invalid byte does not stop the letters after it from being
    // folded.
    const KeyCase cases[] = {
        {"C:\\Program Files\\X.EXE", "c:\\program files\\x.exe", true},
        {"/Ärger/Ölung", "/ärger/öLUNG", true},
        {"/a/b", "/a/c", false},
        {"/straße", "/STRASSE", false},
        {"/\xFF", "/\xFE", false},
        {"/\xFF"
         "A",
         "/\xFF"
         "a",
         true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.Left + " | " + c.Right);
        EXPECT_EQ(FoldCaseKey(c.Left) == FoldCaseKey(c.Right), c.Equal);
    }
}

} // namespace
} // namespace vistrel
