/*
 * Runs an SMTP dialogue on the loopback server's serving thread, one connection at a time. Serve
 * accepts a client, Converse reads its lines through LineReader and answers each command, and
 * Reply picks for each step between the accepting reply and a refusal set by Refuse. The mutex
 * guards the settings, the counters and the recorded commands and messages, which tests read from
 * their own thread while a conversation runs. A message is recorded at the end of DATA, before its
 * reply goes out.
 */
#include "support/LocalSmtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vistrel::test {

namespace {
// Matches the command at the start of the line and turns only the line's a-z to upper case, so the
// command must be given in upper case. "ehlo x" matches "EHLO", and "mail from:<a>" matches "MAIL
// FROM:", but "MAIL  FROM:" does not.
bool StartsWithCommand(const std::string& line, const std::string& command) {
    if (line.size() < command.size()) {
        return false;
    }
    for (size_t i = 0; i < command.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != command[i]) {
            return false;
        }
    }
    return true;
}

// The address between the angle brackets of a MAIL FROM or RCPT TO command.
std::string PathOf(const std::string& line) {
    // Finds the first '>' after the first '<'. A line with no '<', or no '>' after it, gives an
    // empty path, and "<a@b>" gives "a@b".
    size_t open = line.find('<');
    size_t close = line.find('>', open);
    return open == std::string::npos || close == std::string::npos ? std::string()
                                                                   : line.substr(open + 1, close - open - 1);
}

void SendAll(int client, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL keeps a client that has gone from raising SIGPIPE in the test process; an
        // error or a zero count ends the send quietly.
        ssize_t count = ::send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return;
        }
        sent += static_cast<size_t>(count);
    }
}

// Reads lines from a connection until it closes or the server stops.
class LineReader {
public:
    LineReader(int client, const LoopbackServer& server) : client_(client), server_(server) {}

    bool Next(std::string& line) {
        for (;;) {
            // Only CR LF ends a line, so a bare LF stays inside it; bytes after the CR LF stay
            // buffered for the next call.
            if (size_t end = buffer_.find("\r\n"); end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return true;
            }
            // Returns false once the server stops, so a waiting conversation ends without a read.
            if (!server_.Wait(client_)) {
                return false;
            }
            char chunk[4096];
            ssize_t count = ::recv(client_, chunk, sizeof chunk, 0);
            if (count <= 0) {
                return false;
            }
            buffer_.append(chunk, static_cast<size_t>(count));
        }
    }

private:
    int client_;
    const LoopbackServer& server_;
    std::string buffer_;
};
} // namespace

LocalSmtpServer::LocalSmtpServer() : server_(LoopbackServer::Kind::Stream, "test SMTP server") {
    server_.Start([this] { Serve(); });
}

LocalSmtpServer::~LocalSmtpServer() {
    server_.Stop();
}

void LocalSmtpServer::Refuse(Step step, const std::string& reply) {
    std::lock_guard lock(mutex_);
    refusals_[step] = reply;
}

void LocalSmtpServer::OfferStartTls() {
    std::lock_guard lock(mutex_);
    startTls_ = true;
}

std::vector<LocalSmtpServer::Message> LocalSmtpServer::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<std::string> LocalSmtpServer::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

int LocalSmtpServer::Connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

void LocalSmtpServer::Serve() {
    // Each conversation runs to its end on this thread before the next accept, so a second client
    // waits in the listen queue until the first one is closed.
    while (server_.Wait(server_.Socket())) {
        int client = ::accept4(server_.Socket(), nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        Converse(client);
        ::close(client);
    }
}

// Sends the refusal set for step and returns false, or sends the accepting reply and returns true.
bool LocalSmtpServer::Reply(int client, Step step, const std::string& accepted) {
    std::string refusal;
    {
        std::lock_guard lock(mutex_);
        // The refusal is copied under the lock and sent after the lock is released, so a slow
        // client never holds up Refuse or the readers.
        if (auto found = refusals_.find(step); found != refusals_.end()) {
            refusal = found->second;
        }
    }
    SendAll(client, (refusal.empty() ? accepted : refusal) + "\r\n");
    return refusal.empty();
}

void LocalSmtpServer::Converse(int client) {
    LineReader reader(client, server_);
    // When the greeting is refused, open stays false and every later command but QUIT gets 503.
    bool open = Reply(client, Step::Greeting, "220 localhost ESMTP test server");
    Message message;
    std::string line;
    while (reader.Next(line)) {
        bool startTls;
        {
            std::lock_guard lock(mutex_);
            commands_.push_back(line);
            startTls = startTls_;
        }
        // QUIT is answered even on a refused connection, and returning here lets Serve close the
        // socket.
        if (StartsWithCommand(line, "QUIT")) {
            SendAll(client, "221 2.0.0 Bye\r\n");
            return;
        }
        if (!open) {
            SendAll(client, "503 5.5.1 No service\r\n");
        } else if (StartsWithCommand(line, "EHLO")) {
            message = Message{};
            // Takes everything after the command word and one more character: "EHLO box" gives
            // "box".
            message.Greeting = line.size() > 5 ? line.substr(5) : std::string();
            SendAll(client, std::string("250-localhost\r\n250-8BITMIME\r\n") +
                                (startTls ? "250-STARTTLS\r\n" : "") + "250 SIZE 10485760\r\n");
        } else if (StartsWithCommand(line, "HELO")) {
            message = Message{};
            message.Greeting = line.size() > 5 ? line.substr(5) : std::string();
            SendAll(client, "250 localhost\r\n");
        } else if (StartsWithCommand(line, "STARTTLS")) {
            SendAll(client, "454 4.7.0 TLS not available\r\n");
        } else if (StartsWithCommand(line, "MAIL FROM:")) {
            // The sender is stored and the recipients are cleared even when this step is refused.
            message.MailFrom = PathOf(line);
            message.Recipients.clear();
            Reply(client, Step::MailFrom, "250 2.1.0 Ok");
        } else if (StartsWithCommand(line, "RCPT TO:")) {
            // A refused recipient is not kept.
            if (Reply(client, Step::Recipient, "250 2.1.5 Ok")) {
                message.Recipients.push_back(PathOf(line));
            }
        } else if (StartsWithCommand(line, "DATA")) {
            SendAll(client, "354 End data with <CR><LF>.<CR><LF>\r\n");
            std::string data;
            while (reader.Next(line) && line != ".") {
                // Undoes dot-stuffing, so "..x" is stored as ".x". The loop also ends if the
                // connection closes before the lone dot.
                data += (line.starts_with('.') ? line.substr(1) : line) + "\r\n";
            }
            message.Data = data;
            // Recorded before the reply, so a sender that has its answer finds the message here.
            bool accept;
            {
                std::lock_guard lock(mutex_);
                accept = !refusals_.contains(Step::EndOfData);
                if (accept) {
                    messages_.push_back(message);
                }
            }
            Reply(client, Step::EndOfData, "250 2.0.0 Ok: queued");
        } else if (StartsWithCommand(line, "RSET") || StartsWithCommand(line, "NOOP")) {
            SendAll(client, "250 2.0.0 Ok\r\n");
        } else {
            SendAll(client, "502 5.5.2 Command not recognised\r\n");
        }
    }
}

} // namespace vistrel::test
