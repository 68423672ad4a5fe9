/*
 * Checks that SplitExecLine splits desktop-entry Exec lines by their quoting rules: blanks
 * separate arguments, quotes group them and unescape \", \$, \` and \\, only some field codes are
 * kept, and a line that is blank or has an unterminated quote gives nullopt.
 */
#include "platform/DesktopEntry.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

using Arguments = std::vector<std::string>;

TEST(DesktopEntryTest, SplitsExecLinesByTheQuotingRules) {
    struct ExecCase {
        std::string Exec;
        std::optional<Arguments> Expected;
    };
    const ExecCase cases[] = {
        {"firefox %u", Arguments{"firefox", "%u"}},
        {"  /usr/bin/app   --x  %U ", Arguments{"/usr/bin/app", "--x", "%U"}},
        {R"("/opt/My Browser/browser" %u)", Arguments{"/opt/My Browser/browser", "%u"}},
        {R"(app --title="a b" x)", Arguments{"app", "--title=a b", "x"}},
        {R"(app "say \"hi\"" "\$HOME" "\`x\`" "a\\b")",
         Arguments{"app", R"(say "hi")", "$HOME", "`x`", R"(a\b)"}},
        {R"(app "")", Arguments{"app", ""}},
        {"app %u %d %D %n %N %v %m %i %c %k", Arguments{"app", "%u", "%i", "%c", "%k"}},
        {"app %%", Arguments{"app", "%%"}},
        {R"(app "unterminated)", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
    };
    for (const ExecCase& c : cases) {
        SCOPED_TRACE(c.Exec);
        EXPECT_EQ(platform::SplitExecLine(c.Exec), c.Expected);
    }
}

} // namespace
} // namespace vistrel
