/*
 * Tests TDnsLookup against a DNS server on the loopback address: MX lookups come back ordered by
 * preference, address lookups come back in answer order, missing records give empty lists, server
 * error codes and silence raise Exceptions with fixed texts, and the server must be given as IPv4
 * text. Each fixture test uses its own server_ and a lookup aimed at that server's port.
 */
#include "services/DnsLookup.h"

#include "platform/Exception.h"
#include "support/LocalDnsServer.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

using namespace std::chrono_literals;
using Exchanger = std::pair<unsigned short, std::string>;

// Turns the results into plain pairs so that whole lists can be compared in one expectation.
std::vector<Exchanger> Flatten(const std::vector<TDnsLookup::TMailExchanger>& exchangers) {
    std::vector<Exchanger> flat;
    for (const auto& exchanger : exchangers) {
        flat.emplace_back(exchanger.Preference, exchanger.Host);
    }
    return flat;
}

class DnsLookupTest : public testing::Test {
protected:
    test::LocalDnsServer server_;
    // Initialized after server_, because members are built in declaration order, so the server's
    // port already exists.
    TDnsLookup lookup_{"127.0.0.1", server_.Port(), 10s};
};

TEST_F(DnsLookupTest, ListsExchangersByPreferenceKeepingAnswerOrderForEqualOnes) {
    server_.AddMailExchanger("example.com", 20, "backup.example.com");
    server_.AddMailExchanger("example.com", 10, "mx1.example.com");
    server_.AddMailExchanger("example.com", 30, "last.example.net");
    server_.AddMailExchanger("example.com", 10, "mx2.example.com");

    // Equal preferences keep answer order (mx1 before mx2), and the mixed-case name still matches
    // the lower-case records.
    EXPECT_EQ(Flatten(lookup_.MailExchangers("Example.COM")),
              (std::vector<Exchanger>{{10, "mx1.example.com"},
                                      {10, "mx2.example.com"},
                                      {20, "backup.example.com"},
                                      {30, "last.example.net"}}));
    // One MX query is enough; no further lookups are made for the listed hosts.
    ASSERT_EQ(server_.Queries().size(), 1u);
    EXPECT_EQ(server_.Queries()[0].Type, test::LocalDnsServer::kTypeMx);
}

TEST_F(DnsLookupTest, MissingRecordsGiveEmptyAnswers) {
    server_.AddAddress("host-only.example.com", "127.0.0.1");
    // A null MX says the domain takes no mail.
    server_.AddMailExchanger("no-mail.example.com", 0, ".");
    server_.AddMailExchanger("mail-only.example.com", 10, "mx.example.com");

    // A host with only an address record has no exchangers.
    EXPECT_TRUE(lookup_.MailExchangers("host-only.example.com").empty());
    EXPECT_TRUE(lookup_.MailExchangers("no-mail.example.com").empty());
    EXPECT_TRUE(lookup_.MailExchangers("unknown.example.com").empty());
    // A name with only MX records has no addresses.
    EXPECT_TRUE(lookup_.Addresses("mail-only.example.com").empty());
    EXPECT_TRUE(lookup_.Addresses("unknown.example.com").empty());
}

TEST_F(DnsLookupTest, ListsEveryAddressOfAHostInAnswerOrder) {
    server_.AddAddress("mx.example.com", "127.0.0.1");
    server_.AddAddress("mx.example.com", "192.0.2.17");
    EXPECT_EQ(lookup_.Addresses("mx.example.com"), (std::vector<std::string>{"127.0.0.1", "192.0.2.17"}));
}

TEST_F(DnsLookupTest, ServerErrorsRaiseTheResolversText) {
    struct ErrorCase {
        int code;
        const char* text;
    };
    const ErrorCase cases[] = {
        {test::LocalDnsServer::kServerFailure, "DNS server returned general failure"},
        {5, "DNS server refused query"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A separate name per code, so each error code applies only to its own case.
        std::string name = "failing" + std::to_string(c.code) + ".example.com";
        server_.SetResponseCode(name, c.code);
        try {
            lookup_.MailExchangers(name);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.text);
        }
        try {
            lookup_.Addresses(name);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.text);
        }
    }
}

TEST(DnsLookup, ServerThatNeverAnswersTimesOutAfterRetries) {
    test::LocalDnsServer server;
    server.SetSilent(true);
    // With a 300ms timeout and a silent server, three queries reach the server before the timeout
    // message is raised.
    TDnsLookup lookup("127.0.0.1", server.Port(), 300ms);
    try {
        lookup.MailExchangers("example.com");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Timeout while contacting DNS servers");
    }
    EXPECT_EQ(server.Queries().size(), 3u);
}

TEST(DnsLookup, RefusesAServerThatIsNotAnIpv4Address) {
    // An empty string, a host name and IPv6 text are each refused at construction.
    for (const char* server : {"", "localhost", "::1"}) {
        SCOPED_TRACE(server);
        EXPECT_THROW(TDnsLookup(server, 53, 1s), Exception);
    }
}

} // namespace
} // namespace vistrel
