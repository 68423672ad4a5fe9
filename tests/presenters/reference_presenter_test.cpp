/*
 * Tests the presenter behind the recommendation dialog: it checks both addresses, composes subject
 * and body, disables the dialog and hands the message to a sender off the main thread, then on the
 * main thread re-enables the dialog and either closes it or shows the error. The fixture starts
 * the threads module and synchronizer with the test's own TMainThreadLoop as main thread, so a
 * posted outcome is handled only while RunUntil pumps that loop. FakeReferenceView records each
 * dialog call as a string and FakeSender captures, fails or holds sends. TearDown also requires
 * that no error reached the unhandled-error handler.
 */
#include "presenters/ReferencePresenter.h"

#include "platform/Exception.h"
#include "services/EmailService.h"
#include "support/FakeSender.h"
#include "support/LocalDnsServer.h"
#include "support/LocalSmtpServer.h"
#include "threads/ApplicationException.h"
#include "threads/MainThreadLoop.h"
#include "threads/PCText.h"
#include "threads/Synchronizer.h"
#include "threads/ThreadsModule.h"
#include "support/WaitUntil.h"
#include "support/RecordingExceptionHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

// Bound for every wait; if the condition is not met by then RunUntil returns false and the
// surrounding ASSERT fails instead of hanging.
constexpr auto kWaitBound = 20s;
// Taken from a build-time macro; every expected body carries it right before the line break that
// precedes the user's message.
const std::string kHost = VISTREL_MAKER_HOST;


// Records what the presenter does to the dialog, in order.
class FakeReferenceView : public IReferenceView {
public:
    // Each call appends one string, and tests compare the whole list, so the order and count of
    // calls matter; errors carry the prefix "error: ".
    void SetControlsEnabled(bool Enabled) override { calls.push_back(Enabled ? "enable" : "disable"); }
    void Close() override { calls.push_back("close"); }
    void ShowError(const std::string& Text) override { calls.push_back("error: " + Text); }

    // Looks for the call anywhere in the list, which suits it as a wait condition.
    bool Has(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    std::vector<std::string> calls;
};

using test::FakeSender;
using test::SentMessage;

// A started background-work library whose main thread is the test's thread; errors that would
// reach the user unhandled are recorded.
class ReferencePresenterTest : public testing::Test {
protected:
    // The synchronizer starts after the threads module, and TearDown stops them in reverse order.
    void SetUp() override {
        StartThreadsModule(loop_);
        StartSynchronizer(loop_);
    }
    void TearDown() override {
        // The presenter goes first so that it no longer exists when the modules it posts through
        // are stopped.
        presenter_.reset();
        StopSynchronizer();
        StopThreadsModule();
        EXPECT_EQ(unhandled_.Shown(), std::vector<std::string>{});
    }

    // Replaces and destroys any earlier presenter; the returned reference stays valid only until
    // the next call or reset.
    TReferencePresenter& Presenter(TReferencePresenter::TSender sender) {
        presenter_ = std::make_unique<TReferencePresenter>(view_, std::move(sender));
        return *presenter_;
    }
    bool RunUntil(const std::function<bool()>& condition) { return loop_.RunUntil(condition, kWaitBound); }

    TMainThreadLoop loop_;
    FakeReferenceView view_;
    FakeSender sender_;
    std::unique_ptr<TReferencePresenter> presenter_;

private:
    // Read only in TearDown, so an unhandled error fails whichever test caused it.
    test::RecordingExceptionHandler unhandled_;
};

TEST_F(ReferencePresenterTest, ABlankAddressIsNamedAndNothingIsSent) {
    struct Case {
        const char* Mail;
        const char* FriendMail;
        const char* Error;
    };
    // Whitespace-only counts as blank, and the own address is checked first: with both blank, only
    // "Invalid my mail address." is shown.
    const Case cases[] = {
        {"", "friend@example.com", "Invalid my mail address."},
        {"   ", "friend@example.com", "Invalid my mail address."},
        {"\t\r\n ", "friend@example.com", "Invalid my mail address."},
        {"", "", "Invalid my mail address."},
        {"ann@example.org", "", "Invalid friend's mail address."},
        {"ann@example.org", " \t ", "Invalid friend's mail address."},
    };
    TReferencePresenter& presenter = Presenter(sender_.Sender());
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string("mail '") + test.Mail + "', friend's '" + test.FriendMail + "'");
        // Cleared so each case is compared only against its own calls.
        view_.calls.clear();
        presenter.SendRecommendation("Ann", test.Mail, "Bob", test.FriendMail, "Hi");
        // Compared right after the call without pumping the loop: a refusal is shown at once and
        // is not preceded by "disable".
        EXPECT_EQ(view_.calls, std::vector<std::string>{std::string("error: ") + test.Error});
    }
    // Each refusal leaves the dialog ready: a proper send still goes out, and only that one.
    presenter.SendRecommendation("Ann", "ann@example.org", "Bob", "bob@example.com", "Hi");
    ASSERT_TRUE(RunUntil([&] { return view_.Has("close"); }));
    // Exactly one message proves that none of the refused sends reached the sender.
    EXPECT_EQ(sender_.Sent().size(), 1u);
}

TEST_F(ReferencePresenterTest, SendsTheComposedMessageAndClosesTheDialog) {
    struct Case {
        const char* Name;
        const char* FriendName;
        const char* Message;
        std::string Subject;
        std::string Body;
    };
    const std::string middle =
        " has recommended you the programm Vistrel. To download this, you only must to visit ";
    // Body is "Hello: " + friend's name + ". " + name + middle + kHost + "\r\n" + message; for
    // Ann, Bob and "Worth a look." that gives "Hello: Bob. Ann has recommended… visit
    // <host>\r\nWorth a look.". Percent sequences and non-ASCII text pass through unchanged, and
    // empty names leave "Hello: . ".
    const Case cases[] = {
        {"Ann", "Bob", "Worth a look.", "Ann has recommended Vistrel",
         "Hello: Bob. Ann" + middle + kHost + "\r\nWorth a look."},
        {"", "", "", " has recommended Vistrel", "Hello: . " + middle + kHost + "\r\n"},
        {"Ann", "Bob", "100% sure, %s and %d stay\r\nsecond line\r\n", "Ann has recommended Vistrel",
         "Hello: Bob. Ann" + middle + kHost + "\r\n100% sure, %s and %d stay\r\nsecond line\r\n"},
        {"%s 50%", "%s", "x", "%s 50% has recommended Vistrel",
         "Hello: %s. %s 50%" + middle + kHost + "\r\nx"},
        {"Zoë", "Jürgen", "Schöne Grüße", "Zoë has recommended Vistrel",
         "Hello: Jürgen. Zoë" + middle + kHost + "\r\nSchöne Grüße"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string("name '") + test.Name + "'");
        // A fresh sender per case keeps the count of sent messages to this case alone.
        FakeSender sender;
        view_.calls.clear();
        TReferencePresenter& presenter = Presenter(sender.Sender());
        EXPECT_EQ(presenter.MakeSubject(test.Name), test.Subject);
        EXPECT_EQ(presenter.MakeBody(test.Name, test.FriendName, test.Message), test.Body);

        // The spaces around the addresses are not blank input, so validation passes and they are
        // sent unchanged.
        presenter.SendRecommendation(test.Name, " ann@example.org", test.FriendName, "bob@example.com ",
                                     test.Message);
        // Only "disable" happens synchronously; the outcome waits on the loop until RunUntil
        // handles it.
        EXPECT_EQ(view_.calls, std::vector<std::string>{"disable"});
        ASSERT_TRUE(RunUntil([&] { return view_.Has("close"); }));
        EXPECT_EQ(view_.calls, (std::vector<std::string>{"disable", "enable", "close"}));
        const std::vector<SentMessage> sent = sender.Sent();
        ASSERT_EQ(sent.size(), 1u);
        // The addresses go as typed.
        EXPECT_EQ(sent[0].From, " ann@example.org");
        EXPECT_EQ(sent[0].To, "bob@example.com ");
        EXPECT_EQ(sent[0].Subject, test.Subject);
        EXPECT_EQ(sent[0].Body, test.Body);
        // Destroys the presenter, which holds this case's sender callable, before `sender` leaves
        // scope at the end of the iteration.
        presenter_.reset();
    }
}

TEST_F(ReferencePresenterTest, AFailedSendShowsItsReasonAndLetsTheUserTryAgain) {
    TReferencePresenter& presenter = Presenter(sender_.Sender());
    sender_.Fail("No MX records for the domain example.com");
    presenter.SendRecommendation("Ann", "ann@example.org", "Bob", "bob@example.com", "Hi");
    // A failure never closes the dialog, so the wait is for three calls rather than for "close".
    ASSERT_TRUE(RunUntil([&] { return view_.calls.size() >= 3; }));
    EXPECT_EQ(view_.calls,
              (std::vector<std::string>{
                  "disable",
                  "error: No MX records for the domain example.com\r\nPlease check all fields and try again.",
                  "enable"}));

    // An empty reason turns failing off, so the next send succeeds.
    sender_.Fail("");
    view_.calls.clear();
    presenter.SendRecommendation("Ann", "ann@example.org", "Bob", "bob@example.com", "Hi");
    ASSERT_TRUE(RunUntil([&] { return view_.Has("close"); }));
    EXPECT_EQ(view_.calls, (std::vector<std::string>{"disable", "enable", "close"}));
    // Two, because the failed attempt is counted by the sender as well as the successful one.
    EXPECT_EQ(sender_.Sent().size(), 2u);
}

TEST_F(ReferencePresenterTest, TwoQuickClicksSendOneMessage) {
    TReferencePresenter& presenter = Presenter(sender_.Sender());
    // Holds the first send inside the sender, so the presenter still counts it as running.
    sender_.Hold();
    presenter.SendRecommendation("Ann", "ann@example.org", "Bob", "bob@example.com", "Hi");
    // Dropped: it arrives while the first send is still running.
    presenter.SendRecommendation("Ann", "ann@example.org", "Bob", "bob@example.com", "Hi");
    ASSERT_TRUE(sender_.WaitForSends(1));
    // Dropped too, even though the first send has visibly reached the sender.
    presenter.SendRecommendation("Ann", "ann@example.org", "Bob", "bob@example.com", "Hi");
    sender_.Release();
    ASSERT_TRUE(RunUntil([&] { return view_.Has("close"); }));
    EXPECT_EQ(sender_.Sent().size(), 1u);
    // A single disable/enable pair shows that the extra clicks never started a send.
    EXPECT_EQ(view_.calls, (std::vector<std::string>{"disable", "enable", "close"}));
}

// The dialog closes after the send has ended but before its outcome reached the main thread: the
// outcome is dropped and nothing touches the dialog again.
TEST_F(ReferencePresenterTest, ClosingWhileTheOutcomeIsOnItsWayDropsIt) {
    struct Case {
        const char* Name;
        const char* Failure;
    };
    // An empty failure means the send succeeds.
    const Case cases[] = {{"sent", ""},
                          {"failed", "Can not connect to MX servers for address bob@example.com"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        FakeSender sender;
        sender.Fail(test.Failure);
        view_.calls.clear();
        TReferencePresenter& presenter = Presenter(sender.Sender());
        presenter.SendRecommendation("Ann", "ann@example.org", "Bob", "bob@example.com", "Hi");
        ASSERT_TRUE(sender.WaitForSends(1));
        // The completion, or the waiting error report, is posted to the main thread, which does not
        // handle it yet.
        ASSERT_TRUE(test::WaitUntil([&] { return loop_.PendingCount() > 0; }, kWaitBound));
        presenter_.reset();
        // Handles the queued outcome after the presenter is gone; its result is not asserted
        // because the view calls are what is checked.
        loop_.RunUntil([&] { return loop_.PendingCount() == 0; }, kWaitBound);
        EXPECT_EQ(view_.calls, std::vector<std::string>{"disable"});
    }
}

// The real e-mail service, against a DNS server and a mail exchanger on this machine.
TEST_F(ReferencePresenterTest, DeliversThroughTheEmailServiceOrReportsTheExchangersRefusal) {
    test::LocalDnsServer dns;
    test::LocalSmtpServer smtp;
    dns.AddMailExchanger("example.com", 10, "mx.example.com");
    dns.AddAddress("mx.example.com", "127.0.0.1");
    TEmailService::TOptions options;
    // Points every DNS query at the local server.
    options.DnsServers = [](std::vector<std::string>& list) { list = {"127.0.0.1"}; };
    options.DnsPort = dns.Port();
    options.SmtpPort = smtp.Port();
    options.DnsTimeout = options.ConnectTimeout = options.ReplyTimeout = 10s;
    TReferencePresenter& presenter = Presenter(
        [options](const std::u16string& from, const std::u16string& to, const std::u16string& subject,
                  const std::u16string& body) { TEmailService(options).Send(from, to, subject, body); });

    // Percent signs and a line holding only a dot must arrive in the stored data exactly as typed.
    presenter.SendRecommendation("Ann", "ann@example.org", "Bob", "bob@example.com",
                                 "50% off, see %s\r\n.\r\nBye");
    ASSERT_TRUE(RunUntil([&] { return view_.calls.size() >= 3; }));
    EXPECT_EQ(view_.calls, (std::vector<std::string>{"disable", "enable", "close"}));
    const std::vector<test::LocalSmtpServer::Message> messages = smtp.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].MailFrom, "ann@example.org");
    EXPECT_EQ(messages[0].Recipients, std::vector<std::string>{"bob@example.com"});
    EXPECT_NE(messages[0].Data.find("\r\nSubject: Ann has recommended Vistrel\r\n"), std::string::npos);
    // The blank line separates the headers from the body, so the body is found right after it.
    const std::string body =
        "\r\n\r\nHello: Bob. Ann has recommended you the programm Vistrel. To download this, "
        "you only must to visit " +
        kHost + "\r\n50% off, see %s\r\n.\r\nBye";
    EXPECT_NE(messages[0].Data.find(body), std::string::npos) << messages[0].Data;

    // Refuses at the recipient step with a 550 reply; the error shown must contain the server's
    // reason and end with the retry hint.
    smtp.Refuse(test::LocalSmtpServer::Step::Recipient,
                "550 5.1.1 <bob@example.com>: Recipient address rejected");
    view_.calls.clear();
    presenter.SendRecommendation("Ann", "ann@example.org", "Bob", "bob@example.com", "Hi");
    ASSERT_TRUE(RunUntil([&] { return view_.calls.size() >= 3; }));
    ASSERT_EQ(view_.calls.size(), 3u);
    EXPECT_EQ(view_.calls[0], "disable");
    EXPECT_TRUE(view_.calls[1].starts_with("error: ")) << view_.calls[1];
    EXPECT_NE(view_.calls[1].find("Recipient address rejected"), std::string::npos) << view_.calls[1];
    EXPECT_TRUE(view_.calls[1].ends_with("\r\nPlease check all fields and try again.")) << view_.calls[1];
    EXPECT_EQ(view_.calls[2], "enable");
    // Still one: the refused message was not stored.
    EXPECT_EQ(smtp.Messages().size(), 1u);
}

} // namespace
} // namespace vistrel
