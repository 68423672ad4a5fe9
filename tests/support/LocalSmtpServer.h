#pragma once

#include "support/LoopbackServer.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vistrel::test {

// An SMTP server on 127.0.0.1 (a free port) that takes connections one after another, records
// every command and every message it accepts, and refuses at a chosen step with a chosen reply.
class LocalSmtpServer {
public:
    enum class Step { Greeting, MailFrom, Recipient, EndOfData };

    struct Message {
        std::string Greeting;
        std::string MailFrom;
        std::vector<std::string> Recipients;
        // The message as received, dot-stuffing undone, lines ending in CR LF.
        std::string Data;
    };

    LocalSmtpServer();
    ~LocalSmtpServer();
    LocalSmtpServer(const LocalSmtpServer&) = delete;
    LocalSmtpServer& operator=(const LocalSmtpServer&) = delete;

    unsigned short Port() const { return server_.Port(); }

    // reply is the whole reply, code included; lines separated by CR LF.
    void Refuse(Step step, const std::string& reply);
    // Offers STARTTLS and answers it with "454 4.7.0 TLS not available".
    void OfferStartTls();

    std::vector<Message> Messages() const;
    // Every command line received, in order, without its CR LF.
    std::vector<std::string> Commands() const;
    int Connections() const;

private:
    void Serve();
    void Converse(int client);
    bool Reply(int client, Step step, const std::string& accepted);

    mutable std::mutex mutex_;
    std::map<Step, std::string> refusals_;
    bool startTls_ = false;
    std::vector<Message> messages_;
    std::vector<std::string> commands_;
    int connections_ = 0;

    // Last, so that its thread starts when the rest is ready.
    LoopbackServer server_;
};

} // namespace vistrel::test
