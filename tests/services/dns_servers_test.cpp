/*
 * Checks that GetDnsServers reads a resolver configuration file and fills the given list with its
 * IPv4 nameserver addresses in file order, replacing whatever the list held before. Each
 * parameterised case writes its text as resolv.conf into a fresh temporary folder, points the
 * reader at that path and compares the whole list. A separate test covers paths that cannot be
 * read as a file: a missing file and a folder both leave the list empty.
 */
#include "services/DnsServers.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// One parameter set; name becomes the test's suffix through the generator at the end of the
// instantiation, so it must be a valid test-name identifier.
struct ResolverCase {
    const char* name;
    const char* configuration;
    std::vector<std::string> servers;
};

class DnsServersTest : public testing::TestWithParam<ResolverCase> {};

TEST_P(DnsServersTest, ListsTheIpv4NameServersInFileOrder) {
    test::TempDir folder;
    test::WriteFileBytes(folder / "resolv.conf", GetParam().configuration);
    // Whatever the list held before is replaced.
    std::vector<std::string> list = {"stale"};
    GetDnsServers(list, (folder / "resolv.conf").string());
    // The comparison is exact, so an extra, missing or reordered server each fails the case.
    EXPECT_EQ(list, GetParam().servers);
}

// The malformed case shows the accepted form: a lowercase keyword at the very start of the line,
// then white space, then four decimal parts each at most 255 with no leading zero. Only the last
// line there meets every rule. Tabs as separators and trailing '#' or ';' comments are accepted,
// as the second case shows.
INSTANTIATE_TEST_SUITE_P(
    Configurations, DnsServersTest,
    testing::Values(
        ResolverCase{
            "TwoServers", "nameserver 192.0.2.1\nnameserver 198.51.100.7\n", {"192.0.2.1", "198.51.100.7"}},
        ResolverCase{"CommentsOptionsAndBlanks",
                     "# generated\n; old style comment\nsearch example.org\noptions ndots:2\n"
                     "nameserver\t203.0.113.5   # primary\nnameserver 203.0.113.6;secondary\n\n",
                     {"203.0.113.5", "203.0.113.6"}},
        ResolverCase{"WindowsLineEndsAndNoFinalLineBreak",
                     "nameserver 192.0.2.1\r\nnameserver 192.0.2.2",
                     {"192.0.2.1", "192.0.2.2"}},
        ResolverCase{"Ipv6ServersAreLeftOut",
                     "nameserver ::1\nnameserver 192.0.2.9\nnameserver fe80::1%eth0\n",
                     {"192.0.2.9"}},
        ResolverCase{
            "MalformedEntriesAreLeftOut",
            "nameserver 192.0.2\nnameserver 010.0.0.1\nnameserver 192.0.2.300\nnameserver host.example\n"
            "nameserver\nnameservers 192.0.2.3\n nameserver 192.0.2.4\n#nameserver 192.0.2.5\n"
            "NAMESERVER 192.0.2.6\nnameserver 192.0.2.7\n",
            {"192.0.2.7"}},
        ResolverCase{"NoNameServer", "search example.org\noptions edns0\n", {}},
        ResolverCase{"EmptyFile", "", {}}),
    [](const testing::TestParamInfo<ResolverCase>& resolver) { return resolver.param.name; });

// The list starts with an entry so the test shows that an unreadable file clears it rather than
// leaving it untouched.
TEST(DnsServers, ListStaysEmptyWhenTheConfigurationCannotBeRead) {
    test::TempDir folder;
    std::vector<std::string> list = {"stale"};
    GetDnsServers(list, (folder / "missing.conf").string());
    EXPECT_TRUE(list.empty());

    // A folder in place of the file cannot be read either.
    GetDnsServers(list, folder.Path().string());
    // The list is already empty after the first call, so this check only shows that reading a
    // folder adds nothing.
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace vistrel
