/*
 * Serves canned HTTP/1.1 responses on loopback. The listener thread runs AcceptLoop, which starts
 * one HandleConnection thread per accepted socket. Each thread reads the request head, records it,
 * looks up a handler by exact target and writes the response, shaped as the response asks.
 * handlers_, requests_, connections_ and stopped_ share one mutex. Stop, also run by the
 * destructor, stops the listener first and then joins every connection thread.
 */
#include "support/LocalHttpServer.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace vistrel::test {

namespace {
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII case-insensitive comparison, since header names are case-insensitive.
bool SameIgnoringCase(const std::string& left, const std::string& right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (size_t i = 0; i < left.size(); ++i) {
        if (Lower(left[i]) != Lower(right[i])) {
            return false;
        }
    }
    return true;
}

std::string ReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Strips spaces and tabs at both ends; an all-blank string becomes empty.
std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Parses the request line and headers; false when they are not HTTP.
bool ParseRequest(const std::string& head, HttpRequest& request) {
    size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    // Needs two spaces in the request line, as in "GET /update.xml HTTP/1.1"; the version is
    // ignored.
    size_t firstSpace = line.find(' ');
    size_t secondSpace = line.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) {
        return false;
    }
    request.Method = line.substr(0, firstSpace);
    request.Target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    size_t position = lineEnd + 2;
    while (position < head.size()) {
        size_t end = head.find("\r\n", position);
        if (end == std::string::npos) {
            end = head.size();
        }
        std::string header = head.substr(position, end - position);
        size_t colon = header.find(':');
        // Lines without a colon are skipped; repeated names are all kept in order.
        if (colon != std::string::npos) {
            request.Headers.emplace_back(Trim(header.substr(0, colon)), Trim(header.substr(colon + 1)));
        }
        position = end + 2;
    }
    return true;
}
} // namespace

// Returns the first header whose name matches ignoring case, or empty when none does.
std::string HttpRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : Headers) {
        if (SameIgnoringCase(key, name)) {
            return value;
        }
    }
    return {};
}

LocalHttpServer::LocalHttpServer() : server_(LoopbackServer::Kind::Stream, "test HTTP server") {
    server_.Start([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    Stop();
}

std::string LocalHttpServer::Url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(Port()) + target;
}

void LocalHttpServer::Serve(const std::string& target, HttpResponse response) {
    // The response is captured by value, so every request to this target gets a copy of it.
    Serve(target, [response](const HttpRequest&) { return response; });
}

void LocalHttpServer::Serve(const std::string& target, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[target] = std::move(handler);
}

void LocalHttpServer::Redirect(const std::string& target, const std::string& location, int status) {
    HttpResponse response;
    response.Status = status;
    response.Headers.emplace_back("Location", location);
    response.Body = "moved";
    Serve(target, response);
}

std::vector<HttpRequest> LocalHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LocalHttpServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        // A second Stop, such as the destructor's after an explicit one, returns here.
        if (stopped_) {
            return;
        }
        stopped_ = true;
    }
    server_.Stop();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        // The threads are moved out under the lock and joined without it, because each connection
        // thread takes mutex_ while it handles its request.
        connections.swap(connections_);
    }
    for (std::thread& connection : connections) {
        connection.join();
    }
}

void LocalHttpServer::AcceptLoop() {
    while (server_.Wait(server_.Socket())) {
        int client = ::accept4(server_.Socket(), nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        std::lock_guard lock(mutex_);
        // A connection accepted after Stop began is closed rather than given a thread nobody would
        // join.
        if (stopped_) {
            ::close(client);
            return;
        }
        connections_.emplace_back(&LocalHttpServer::HandleConnection, this, client);
    }
}

bool LocalHttpServer::SendAll(int client, const std::string& bytes) const {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // Waits for the socket to become writable, then sends without blocking; MSG_NOSIGNAL turns
        // a vanished peer into an error instead of SIGPIPE.
        if (!server_.Wait(client, true)) {
            return false;
        }
        ssize_t count = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            return false;
        }
        sent += static_cast<size_t>(count);
    }
    return true;
}

void LocalHttpServer::HandleConnection(int client) {
    std::string head;
    char buffer[4096];
    // Reads until the blank line that ends the head, or 64 KiB; any request body is never read.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        if (!server_.Wait(client)) {
            ::close(client);
            return;
        }
        ssize_t count = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
            ::close(client);
            return;
        }
        if (count > 0) {
            head.append(buffer, static_cast<size_t>(count));
        }
    }

    HttpRequest request;
    // Only the head before the blank line is parsed; unparsable requests are dropped without a
    // reply.
    if (!ParseRequest(head.substr(0, head.find("\r\n\r\n")), request)) {
        ::close(client);
        return;
    }
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // Every parsed request is recorded, including those that end with 404.
        requests_.push_back(request);
        auto found = handlers_.find(request.Target);
        if (found != handlers_.end()) {
            handler = found->second;
        }
    }
    HttpResponse response;
    if (handler) {
        // The handler runs outside the lock, so it may itself call Serve or Requests without
        // deadlocking.
        response = handler(request);
    } else {
        response.Status = 404;
        response.Body = "not found";
    }

    bool open = true;
    // With SendHeaders false nothing at all is written, so the client sees only the connection end
    // or stay open.
    if (response.SendHeaders) {
        std::string reply =
            "HTTP/1.1 " + std::to_string(response.Status) + " " + ReasonPhrase(response.Status) + "\r\n";
        for (const auto& [name, value] : response.Headers) {
            reply += name + ": " + value + "\r\n";
        }
        if (response.SendContentLength) {
            reply += "Content-Length: " + std::to_string(response.Body.size()) + "\r\n";
        }
        reply += "Connection: close\r\n\r\n";
        open = SendAll(client, reply);

        // BodyBytesSent cuts the body short while Content-Length above still counts all of it: a
        // 10-byte body with BodyBytesSent 4 announces 10 and sends 4.
        std::string body = response.Body.substr(0, response.BodyBytesSent.value_or(response.Body.size()));
        // ChunkSize 4 on a 10-byte body sends 4, 4 and 2 bytes, pausing ChunkDelay before the
        // second and third. ChunkSize 0 sends one piece, and the piece is at least 1 so offset
        // always advances.
        size_t piece = response.ChunkSize > 0 ? response.ChunkSize : std::max<size_t>(body.size(), 1);
        for (size_t offset = 0; open && offset < body.size(); offset += piece) {
            if (offset > 0 && !server_.Pause(static_cast<int>(response.ChunkDelay.count()))) {
                open = false;
                break;
            }
            open = SendAll(client, body.substr(offset, piece));
        }
    }
    // HoldOpen keeps the socket until the client closes its side or Wait reports false, discarding
    // anything read meanwhile.
    if (open && response.HoldOpen) {
        // Wait for the client to leave (readable with nothing to read) or the server to stop.
        while (server_.Wait(client)) {
            ssize_t count = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
            if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
                break;
            }
        }
    }
    ::shutdown(client, SHUT_WR);
    ::close(client);
}

} // namespace vistrel::test
