/*
 * Drives TEmailService::Send end to end against a local DNS server and a local SMTP server that
 * the fixture starts. Each test then checks what reached the SMTP side, or the text of the
 * exception raised. Service() builds the service with options that aim DNS lookups and SMTP
 * connections at those local servers, and SendError turns an expected exception into its message.
 * The order checked is: obtain a DNS server, validate sender and recipients, look up MX records
 * per recipient domain, resolve exchanger addresses by preference, then run one SMTP transfer per
 * domain. Further tests cover wide-character input, concurrent senders, STARTTLS, refusals at each
 * SMTP step, unreachable exchangers, DNS failures and a silent DNS server.
 */
#include "services/EmailService.h"

#include "platform/Exception.h"
#include "platform/ResolverConfiguration.h"
#include "support/LocalDnsServer.h"
#include "support/LocalSmtpServer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vistrel {
namespace {

using namespace std::chrono_literals;
using test::LocalDnsServer;
using test::LocalSmtpServer;

// A TCP port on 127.0.0.1 that is bound but does not listen: connecting to it is refused.
class RefusingPort {
public:
    // The zero-initialised address asks for port 0, so the kernel picks a free port that
    // getsockname reads back. Without listen(), a connect is refused at once instead of waiting
    // for the connect timeout.
    RefusingPort() {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot reserve a port");
        }
        port_ = ntohs(address.sin_port);
    }
    // Closing the socket releases the port when the object leaves scope.
    ~RefusingPort() { ::close(socket_); }
    unsigned short Port() const { return port_; }

private:
    int socket_ = -1;
    unsigned short port_ = 0;
};

// The message's header block and body, split at the first empty line.
struct ReceivedMessage {
    std::string head;
    std::string body;
    // head keeps the CRLF that ends the last header so Header can find where each value stops;
    // body starts after the empty line.
    explicit ReceivedMessage(const std::string& data) {
        size_t split = data.find("\r\n\r\n");
        head = data.substr(0, split + 2);
        body = split == std::string::npos ? std::string() : data.substr(split + 4);
    }
    // The first header line with this name, without the name.
    std::string Header(const std::string& name) const {
        // A name matches only at the very start or right after a CRLF, so "X-To: " never matches
        // "To". Only the first line of a folded header is returned.
        size_t at = head.starts_with(name + ": ") ? 0 : head.find("\r\n" + name + ": ");
        if (at == std::string::npos) {
            // A missing header reads as empty, which later tests use to show that no Bcc or X-Spam
            // header was added.
            return {};
        }
        size_t start = head.find(": ", at) + 2;
        return head.substr(start, head.find("\r\n", start) - start);
    }
};

class EmailServiceTest : public testing::Test {
protected:
    EmailServiceTest() {
        dns_.AddMailExchanger("example.com", 10, "mx.example.com");
        dns_.AddAddress("mx.example.com", "127.0.0.1");
    }

    TEmailService Service(std::vector<std::string> dnsServers = {"127.0.0.1"},
                          std::optional<unsigned short> smtpPort = {}) {
        TEmailService::TOptions options;
        // The DNS server list comes from a callback that fills it; an empty list makes the service
        // find no DNS server.
        options.DnsServers = [dnsServers](std::vector<std::string>& list) { list = dnsServers; };
        options.DnsPort = dns_.Port();
        // smtpPort lets a test aim the service at another server, such as a refusing one, while
        // DNS answers stay the same.
        options.SmtpPort = smtpPort.value_or(smtp_.Port());
        options.DnsTimeout = 10s;
        options.ConnectTimeout = 10s;
        options.ReplyTimeout = 10s;
        return TEmailService(options);
    }

    // The message of the exception Send raises; fails the test when it raises none.
    static std::string SendError(const TEmailService& service, const std::string& from, const std::string& to,
                                 const std::string& subject = "Subject", const std::string& body = "Body") {
        try {
            service.Send(from, to, subject, body);
        } catch (const Exception& error) {
            return error.Message();
        }
        // ADD_FAILURE rather than FAIL, because FAIL returns from the function without a value and
        // cannot be used in a function that returns a string.
        ADD_FAILURE() << "Send raised no exception";
        return {};
    }

    // Members give each test fresh servers, so recorded queries, connections and messages start
    // empty.
    LocalDnsServer dns_;
    LocalSmtpServer smtp_;
};

TEST_F(EmailServiceTest, DeliversOneMessageWithItsHeadersAndBodyLines) {
    // Lines that are only dots or start with dots must survive the SMTP transfer, and "%s" must
    // come through as typed.
    const std::string body = "Hello: Friend. Ann has recommended you the programm Vistrel.\r\n"
                             "100% sure, %s stays as typed\r\n.\r\n..two dots\r\nlast line";
    Service().Send("ann@example.org", "friend@example.com", "Ann has recommended Vistrel", body);

    std::vector<LocalSmtpServer::Message> messages = smtp_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].MailFrom, "ann@example.org");
    EXPECT_EQ(messages[0].Recipients, std::vector<std::string>{"friend@example.com"});
    // The greeting is compared only when the local host name is known.
    if (std::string host = platform::LocalHostName(); !host.empty()) {
        EXPECT_EQ(messages[0].Greeting, host);
    }
    ReceivedMessage received(messages[0].Data);
    EXPECT_EQ(received.Header("From"), "ann@example.org");
    EXPECT_EQ(received.Header("To"), "friend@example.com");
    EXPECT_EQ(received.Header("Subject"), "Ann has recommended Vistrel");
    EXPECT_EQ(received.Header("MIME-Version"), "1.0");
    EXPECT_EQ(received.Header("Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(received.Header("Content-Transfer-Encoding"), "7bit");
    EXPECT_TRUE(std::regex_match(
        received.Header("Date"),
        std::regex(
            R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d \+0000)")))
        << received.Header("Date");
    EXPECT_TRUE(std::regex_match(received.Header("Message-ID"), std::regex(R"(<[0-9a-f]{32}@example\.org>)")))
        << received.Header("Message-ID");
    // The received body equals the sent body plus a final CRLF, so every dot line arrived intact.
    EXPECT_EQ(received.body, body + "\r\n");
    EXPECT_EQ(dns_.Queries().size(), 2u) << "one MX and one address query";
}

TEST_F(EmailServiceTest, WideTextsArriveAsUtf8) {
    // Wide strings arrive as UTF-8, with the sender's surrounding blanks trimmed as the MAIL FROM
    // check shows. The emoji outside the basic plane is a surrogate pair in UTF-16 and must come
    // out as the four UTF-8 bytes seen in the body.
    Service().Send(u" ann@example.org ", u"Zoë <friend@example.com>", u"Zoë has recommended Vistrel",
                   u"Grüße \U0001F600\r\nZweite Zeile");

    std::vector<LocalSmtpServer::Message> messages = smtp_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].MailFrom, "ann@example.org");
    ReceivedMessage received(messages[0].Data);
    EXPECT_EQ(received.Header("Subject"), "=?UTF-8?B?Wm/DqyBoYXMgcmVjb21tZW5kZWQgVmlzdHJlbA==?=");
    EXPECT_EQ(received.Header("To"), "=?UTF-8?B?Wm/Dqw==?= <friend@example.com>");
    EXPECT_EQ(received.Header("Content-Transfer-Encoding"), "quoted-printable");
    EXPECT_EQ(received.body, "Gr=C3=BC=C3=9Fe =F0=9F=98=80\r\nZweite Zeile\r\n");
}

TEST_F(EmailServiceTest, RecipientsOfOneDomainShareOneTransfer) {
    Service().Send("ann@example.org", "Friend <friend@example.com>, \"Smith, Bob\" <bob@EXAMPLE.com>",
                   "Subject", "Body");

    EXPECT_EQ(smtp_.Connections(), 1);
    std::vector<LocalSmtpServer::Message> messages = smtp_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Recipients, (std::vector<std::string>{"friend@example.com", "bob@EXAMPLE.com"}));
    EXPECT_EQ(ReceivedMessage(messages[0].Data).Header("To"),
              "Friend <friend@example.com>, \"Smith, Bob\" <bob@EXAMPLE.com>");
}

TEST_F(EmailServiceTest, EachDomainGetsItsOwnTransferAndOnlyTheFirstOutcomeCounts) {
    // example.net uses the same exchanger, while no-mail.example.net has an address but no MX
    // record, so its recipient cannot be delivered.
    dns_.AddMailExchanger("example.net", 10, "mx.example.com");
    dns_.AddAddress("no-mail.example.net", "127.0.0.1");

    // No exception is raised although the third domain fails: only the outcome for example.com,
    // the first domain, is reported.
    Service().Send("ann@example.org", "friend@example.com, pal@example.net, other@no-mail.example.net",
                   "Subject", "Body");

    std::vector<LocalSmtpServer::Message> messages = smtp_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Recipients, std::vector<std::string>{"friend@example.com"});
    EXPECT_EQ(messages[1].Recipients, std::vector<std::string>{"pal@example.net"});
    // Every recipient is named in the header of every copy.
    EXPECT_EQ(ReceivedMessage(messages[1].Data).Header("To"),
              "friend@example.com, pal@example.net, other@no-mail.example.net");

    EXPECT_EQ(SendError(Service(), "ann@example.org", "other@no-mail.example.net, friend@example.com"),
              "No MX records for the domain no-mail.example.net");
    EXPECT_EQ(smtp_.Messages().size(), 3u);
}

TEST_F(EmailServiceTest, ExchangersAreTriedInOrderOfPreferenceUntilOneAnswers) {
    // Preference 10 is tried first, but unlisted.example.org has no address. mail-only.example.org
    // at 20 has only an MX record of its own, which is not followed to elsewhere.example.org.
    // mx.example.com at 30 answers.
    dns_.AddMailExchanger("example.org", 30, "mx.example.com");
    dns_.AddMailExchanger("example.org", 10, "unlisted.example.org");
    dns_.AddMailExchanger("example.org", 20, "mail-only.example.org");
    dns_.AddMailExchanger("mail-only.example.org", 10, "elsewhere.example.org");

    Service().Send("ann@example.org", "friend@example.org", "Subject", "Body");

    ASSERT_EQ(smtp_.Messages().size(), 1u);
    std::vector<std::string> addressQueries;
    for (const LocalDnsServer::Query& query : dns_.Queries()) {
        if (query.Type == LocalDnsServer::kTypeA) {
            addressQueries.push_back(query.Name);
        }
    }
    EXPECT_EQ(addressQueries,
              (std::vector<std::string>{"unlisted.example.org", "mail-only.example.org", "mx.example.com"}));
}

TEST_F(EmailServiceTest, SendsFromSeveralThreadsAtOnce) {
    // One service object is shared by three threads, so Send must work when called concurrently.
    // The transfers may end in any order, hence the sort.
    TEmailService service = Service();
    std::vector<std::thread> senders;
    for (int i = 0; i < 3; ++i) {
        senders.emplace_back([&service, i] {
            service.Send("ann@example.org", "friend" + std::to_string(i) + "@example.com", "Subject", "Body");
        });
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    std::vector<std::string> recipients;
    for (const LocalSmtpServer::Message& message : smtp_.Messages()) {
        recipients.insert(recipients.end(), message.Recipients.begin(), message.Recipients.end());
    }
    std::sort(recipients.begin(), recipients.end());
    EXPECT_EQ(recipients, (std::vector<std::string>{"friend0@example.com", "friend1@example.com",
                                                    "friend2@example.com"}));
}

TEST_F(EmailServiceTest, StartTlsIsAskedForWhenOfferedAndPlainDeliveryFollowsARefusal) {
    smtp_.OfferStartTls();
    // Only checks that STARTTLS appears among the commands and that the message was still
    // delivered.
    Service().Send("ann@example.org", "friend@example.com", "Subject", "Body");

    std::vector<std::string> commands = smtp_.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "STARTTLS"), commands.end());
    EXPECT_EQ(smtp_.Messages().size(), 1u);
}

TEST_F(EmailServiceTest, ExchangerRefusalRaisesItsReplyText) {
    struct RefusalCase {
        LocalSmtpServer::Step step;
        const char* reply;
        const char* message;
    };
    // The expected messages are the reply text without its code. A multi-line reply keeps its CRLF
    // with each "550-" or "550 " prefix removed, and a bare code with no text is reported as the
    // code itself.
    const RefusalCase cases[] = {
        {LocalSmtpServer::Step::Greeting, "554 5.3.2 No service for you", "5.3.2 No service for you"},
        {LocalSmtpServer::Step::MailFrom, "553 5.7.1 <ann@example.org>: Sender address rejected",
         "5.7.1 <ann@example.org>: Sender address rejected"},
        {LocalSmtpServer::Step::Recipient, "550 5.1.1 <friend@example.com>: Recipient address rejected",
         "5.1.1 <friend@example.com>: Recipient address rejected"},
        {LocalSmtpServer::Step::Recipient, "451 4.7.1 Greylisted, try again later",
         "4.7.1 Greylisted, try again later"},
        {LocalSmtpServer::Step::EndOfData, "550-5.7.1 Message refused\r\n550 5.7.1 as spam",
         "5.7.1 Message refused\r\n5.7.1 as spam"},
        {LocalSmtpServer::Step::Recipient, "550", "550"},
    };
    // A second exchanger that would accept, were a refusal not final.
    dns_.AddMailExchanger("example.com", 20, "mx.example.com");
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.reply);
        // A fresh refusing server per case keeps connection and message counts separate.
        LocalSmtpServer refusing;
        refusing.Refuse(c.step, c.reply);
        EXPECT_EQ(SendError(Service({"127.0.0.1"}, refusing.Port()), "ann@example.org", "friend@example.com"),
                  c.message);
        EXPECT_TRUE(refusing.Messages().empty());
        // One connection and no message show that any refusal, a temporary 4xx included, ends
        // delivery without trying the second exchanger.
        EXPECT_EQ(refusing.Connections(), 1);
    }
}

TEST_F(EmailServiceTest, UnreachableExchangersAreReportedForTheAddress) {
    // Both exchangers that have addresses lead to the closed port and the third has none, so no
    // connection can succeed. The error names the first recipient of the domain.
    dns_.AddMailExchanger("example.com", 20, "mx2.example.com");
    dns_.AddAddress("mx2.example.com", "127.0.0.1");
    dns_.AddMailExchanger("example.com", 30, "no-address.example.com");
    RefusingPort closed;

    EXPECT_EQ(SendError(Service({"127.0.0.1"}, closed.Port()), "ann@example.org",
                        "friend@example.com, pal@example.com"),
              "Can not connect to MX servers for address friend@example.com");
    // The fixture's SMTP server is never contacted, because the port given to Service replaces its
    // port.
    EXPECT_EQ(smtp_.Connections(), 0);
}

TEST_F(EmailServiceTest, DomainsWithoutExchangersOrWithDnsFailuresAreReported) {
    dns_.AddAddress("host-only.example.com", "127.0.0.1");
    dns_.AddMailExchanger("null-mx.example.com", 0, ".");
    dns_.SetResponseCode("failing.example.com", LocalDnsServer::kServerFailure);
    struct DomainCase {
        const char* to;
        const char* message;
    };
    // The cases are a domain with an address but no MX, a name the DNS server does not know (its
    // case kept in the message), a null MX whose exchanger is ".", and a server failure answer.
    const DomainCase cases[] = {
        {"friend@host-only.example.com", "No MX records for the domain host-only.example.com"},
        {"friend@Unknown.Example.com", "No MX records for the domain Unknown.Example.com"},
        {"friend@null-mx.example.com", "No MX records for the domain null-mx.example.com"},
        {"friend@failing.example.com", "DNS server returned general failure"},
    };
    for (const DomainCase& c : cases) {
        SCOPED_TRACE(c.to);
        EXPECT_EQ(SendError(Service(), "ann@example.org", c.to), c.message);
    }
    EXPECT_EQ(smtp_.Connections(), 0);
}

TEST_F(EmailServiceTest, DnsServerThatNeverAnswersIsReported) {
    dns_.SetSilent(true);
    // Built without Service() so the short DNS timeout applies; the DNS server stays silent, so no
    // SMTP connection can be reached.
    TEmailService::TOptions options;
    options.DnsServers = [](std::vector<std::string>& list) { list = {"127.0.0.1"}; };
    options.DnsPort = dns_.Port();
    // 300 ms keeps the test quick while the service still waits for an answer that never comes.
    options.DnsTimeout = 300ms;
    EXPECT_EQ(SendError(TEmailService(options), "ann@example.org", "friend@example.com"),
              "Timeout while contacting DNS servers");
    EXPECT_EQ(smtp_.Connections(), 0);
}

TEST_F(EmailServiceTest, NothingLeavesWithoutADnsServer) {
    // The missing server is reported before anything else is looked at.
    for (const char* to : {"friend@example.com", "friend"}) {
        SCOPED_TRACE(to);
        // "friend" is an invalid address yet still gets the DNS error, which shows the DNS server
        // is checked before the addresses.
        EXPECT_EQ(SendError(Service({}), "ann@example.org", to), "Couldn't find default DNS server.");
    }
    EXPECT_TRUE(dns_.Queries().empty());
    EXPECT_EQ(smtp_.Connections(), 0);
}

TEST_F(EmailServiceTest, AddressesThatCannotBeUsedAreRefusedBeforeAnyConnection) {
    struct AddressCase {
        const char* from;
        const char* to;
        const char* message;
    };
    // The message names the address part of the first invalid entry, "friend" for "Friend
    // <friend>". When the text yields no entry at all, as for " , ", the trimmed text is named
    // instead. Inputs carrying line breaks or brackets are named whole.
    const AddressCase cases[] = {
        {"ann@example.org", "friend", "Invalid Email Address friend"},
        {"ann@example.org", "Friend <friend>", "Invalid Email Address friend"},
        {"ann@example.org", "friend@example.com, pal", "Invalid Email Address pal"},
        {"ann@example.org", " , ", "Invalid Email Address ,"},
        {"ann", "friend@example.com", "Invalid Email Address ann"},
        // Line breaks and brackets that would add headers, recipients or SMTP parameters.
        {"ann@example.org", "friend@example.com\r\nBcc: victim@example.net",
         "Invalid Email Address friend@example.com\r\nBcc: victim@example.net"},
        {"ann@example.org", "Friend\r\nBcc: victim@example.net <friend@example.com>",
         "Invalid Email Address Friend\r\nBcc: victim@example.net <friend@example.com>"},
        {"ann@example.org", "friend@example.com>\r\nRCPT TO:<victim@example.net",
         "Invalid Email Address friend@example.com>\r\nRCPT TO:<victim@example.net"},
        {"ann@example.org", "friend@example.com> NOTIFY=NEVER",
         "Invalid Email Address friend@example.com> NOTIFY=NEVER"},
        {"ann@example.org\r\nRCPT TO:<victim@example.net>", "friend@example.com",
         "Invalid Email Address ann@example.org\r\nRCPT TO:<victim@example.net>"},
        {"ann@example.org\nBcc: victim@example.net", "friend@example.com",
         "Invalid Email Address ann@example.org\nBcc: victim@example.net"},
        {"ann@example.org> SIZE=1", "friend@example.com", "Invalid Email Address ann@example.org> SIZE=1"},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.to);
        // Both traces, so a failure shows sender and recipient together.
        SCOPED_TRACE(c.from);
        EXPECT_EQ(SendError(Service(), c.from, c.to), c.message);
    }
    EXPECT_TRUE(dns_.Queries().empty());
    EXPECT_EQ(smtp_.Connections(), 0);
}

TEST_F(EmailServiceTest, LineBreaksInTheSubjectAddNoHeader) {
    // Unlike addresses, a subject with line breaks is not refused. The message is sent with each
    // run of breaks turned into one space, and only the listed recipient receives it.
    Service().Send("ann@example.org", "friend@example.com",
                   "Eve\r\nBcc: victim@example.net\nX-Spam: no\rhas recommended Vistrel", "Body");

    std::vector<LocalSmtpServer::Message> messages = smtp_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Recipients, std::vector<std::string>{"friend@example.com"});
    ReceivedMessage received(messages[0].Data);
    EXPECT_EQ(received.Header("Subject"), "Eve Bcc: victim@example.net X-Spam: no has recommended Vistrel");
    // Empty results show that no Bcc or X-Spam header line exists in the received header block.
    EXPECT_EQ(received.Header("Bcc"), "");
    EXPECT_EQ(received.Header("X-Spam"), "");
    EXPECT_EQ(received.body, "Body\r\n");
}

} // namespace
} // namespace vistrel
