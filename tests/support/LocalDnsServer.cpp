/*
 * Answers DNS queries over UDP from in-memory tables. The loopback server's thread runs Serve,
 * which hands each datagram to Answer. Answer records the query, picks a response code and builds
 * MX or A records. The Add and Set methods fill the tables under the same mutex that Answer takes,
 * so a test can change them while the server runs.
 */
#include "support/LocalDnsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vistrel::test {

namespace {
// Normalizes names for the tables: trailing dots are dropped and ASCII letters lowered, so
// "Mail.Example.COM." becomes "mail.example.com".
std::string Key(std::string name) {
    while (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

void PutShort(std::string& out, unsigned value) {
    out += static_cast<char>((value >> 8) & 0xff);
    out += static_cast<char>(value & 0xff);
}

// Encodes a name as DNS labels, each prefixed with its length and ended by a zero byte:
// "mx.example.com" becomes 2 mx 7 example 3 com 0.
void PutName(std::string& out, const std::string& name) {
    size_t start = 0;
    std::string plain = Key(name);
    while (start < plain.size()) {
        size_t dot = plain.find('.', start);
        if (dot == std::string::npos) {
            dot = plain.size();
        }
        out += static_cast<char>(dot - start);
        out += plain.substr(start, dot - start);
        start = dot + 1;
    }
    out += '\0';
}
} // namespace

LocalDnsServer::LocalDnsServer() : server_(LoopbackServer::Kind::Datagram, "test DNS server") {
    server_.Start([this] { Serve(); });
}

LocalDnsServer::~LocalDnsServer() {
    server_.Stop();
}

void LocalDnsServer::AddMailExchanger(const std::string& domain, unsigned short preference,
                                      const std::string& host) {
    std::lock_guard lock(mutex_);
    exchangers_[Key(domain)].push_back({preference, host});
}

void LocalDnsServer::AddAddress(const std::string& host, const std::string& ipv4) {
    std::lock_guard lock(mutex_);
    addresses_[Key(host)].push_back(ipv4);
}

void LocalDnsServer::SetResponseCode(const std::string& name, int code) {
    std::lock_guard lock(mutex_);
    responseCodes_[Key(name)] = code;
}

void LocalDnsServer::SetSilent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

std::vector<LocalDnsServer::Query> LocalDnsServer::Queries() const {
    std::lock_guard lock(mutex_);
    return queries_;
}

void LocalDnsServer::Serve() {
    while (server_.Wait(server_.Socket())) {
        char buffer[1500];
        sockaddr_in client{};
        socklen_t length = sizeof client;
        ssize_t size =
            ::recvfrom(server_.Socket(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&client), &length);
        // Failed or empty reads are skipped.
        if (size <= 0) {
            continue;
        }
        std::string reply = Answer(std::string(buffer, static_cast<size_t>(size)));
        // An empty reply, for a malformed request or in silent mode, sends nothing.
        if (!reply.empty()) {
            ::sendto(server_.Socket(), reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&client), length);
        }
    }
}

std::string LocalDnsServer::Answer(const std::string& request) {
    // Twelve bytes is the fixed DNS header; anything shorter gets no reply.
    if (request.size() < 12) {
        return {};
    }
    // The question: labels, then type and class.
    std::string name;
    size_t at = 12;
    // Reads length-prefixed labels from offset 12 and joins them with dots; a label running past
    // the end drops the request.
    while (at < request.size() && request[at] != '\0') {
        size_t label = static_cast<unsigned char>(request[at]);
        if (at + 1 + label > request.size()) {
            return {};
        }
        name += (name.empty() ? "" : ".") + request.substr(at + 1, label);
        at += 1 + label;
    }
    // After the zero byte come two bytes of type and two of class, so the question ends five bytes
    // past it.
    if (at + 5 > request.size()) {
        return {};
    }
    size_t questionEnd = at + 5;
    int type =
        (static_cast<unsigned char>(request[at + 1]) << 8) | static_cast<unsigned char>(request[at + 2]);

    std::lock_guard lock(mutex_);
    queries_.push_back({name, type});
    // Silent mode has still recorded the query above, so tests can see it was asked.
    if (silent_) {
        return {};
    }
    std::string key = Key(name);
    int code = 0;
    std::string records;
    int count = 0;
    // A fixed response code wins over any records. A name in neither table gets code 3. A known
    // name asked for another type falls through with code 0 and no records, which is an empty
    // answer.
    if (auto fixed = responseCodes_.find(key); fixed != responseCodes_.end()) {
        code = fixed->second;
    } else if (!exchangers_.contains(key) && !addresses_.contains(key)) {
        code = 3; // no such name
    } else if (type == kTypeMx && exchangers_.contains(key)) {
        for (const Exchanger& exchanger : exchangers_[key]) {
            std::string data;
            PutShort(data, exchanger.Preference);
            PutName(data, exchanger.Host);
            // Each record starts with a compression pointer to offset 12, reusing the question's
            // name. Then come type, class IN, the four-byte TTL, the data length and the data.
            records += "\xc0\x0c";
            PutShort(records, kTypeMx);
            PutShort(records, 1);
            records += std::string("\0\0\0\x3c", 4);
            PutShort(records, static_cast<unsigned>(data.size()));
            records += data;
            ++count;
        }
    } else if (type == kTypeA && addresses_.contains(key)) {
        for (const std::string& text : addresses_[key]) {
            in_addr address{};
            inet_pton(AF_INET, text.c_str(), &address);
            records += "\xc0\x0c";
            PutShort(records, kTypeA);
            PutShort(records, 1);
            records += std::string("\0\0\0\x3c", 4);
            PutShort(records, 4);
            records += std::string(reinterpret_cast<const char*>(&address), 4);
            ++count;
        }
    }

    std::string reply = request.substr(0, 2);
    // Response, same operation code, authoritative, recursion desired as asked, available.
    reply += static_cast<char>(0x84 | (request[2] & 0x79));
    reply += static_cast<char>(0x80 | code);
    // One question echoed, count answers, and no authority or additional records.
    PutShort(reply, 1);
    PutShort(reply, static_cast<unsigned>(count));
    PutShort(reply, 0);
    PutShort(reply, 0);
    reply += request.substr(12, questionEnd - 12);
    reply += records;
    return reply;
}

} // namespace vistrel::test
