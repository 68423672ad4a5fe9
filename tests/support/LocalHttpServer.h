#pragma once

#include "support/LoopbackServer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vistrel::test {

// What the server answers to one request.
struct HttpResponse {
    int Status = 200;
    std::string Body;
    // Extra header lines, sent after the status line in this order.
    std::vector<std::pair<std::string, std::string>> Headers;
    // Without Content-Length the end of the body is the end of the connection.
    bool SendContentLength = true;
    // When false nothing at all is sent (a server that accepts and then goes silent).
    bool SendHeaders = true;
    // Only the first so many body bytes are sent (a transfer that stops half-way).
    std::optional<size_t> BodyBytesSent;
    // After what is sent, the connection stays open until the client leaves or the server stops.
    bool HoldOpen = false;
    // When ChunkSize is set, the body goes out in pieces of that size with ChunkDelay between them.
    size_t ChunkSize = 0;
    std::chrono::milliseconds ChunkDelay{0};

    // A server that accepts the request and never answers: for a transfer to cancel or time out.
    static HttpResponse Silent() {
        HttpResponse response;
        response.SendHeaders = false;
        response.HoldOpen = true;
        return response;
    }
};

struct HttpRequest {
    std::string Method;
    std::string Target;
    std::vector<std::pair<std::string, std::string>> Headers;

    // The value of the first header of that name in any letter case; empty when missing.
    std::string Header(const std::string& name) const;
};

// A small HTTP/1.1 server on 127.0.0.1 with a port of its own, for tests that need a real server.
// Each connection carries one request and gets its own thread; unknown targets answer 404.
// Stopping (or destroying) the server ends every connection, also those held open.
class LocalHttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::uint16_t Port() const { return server_.Port(); }
    // "http://127.0.0.1:<port>" followed by the target, which starts with '/'.
    std::string Url(const std::string& target) const;

    void Serve(const std::string& target, HttpResponse response);
    void Serve(const std::string& target, Handler handler);
    void Redirect(const std::string& target, const std::string& location, int status = 302);

    // The requests received so far, in order of arrival.
    std::vector<HttpRequest> Requests() const;

    void Stop();

private:
    void AcceptLoop();
    void HandleConnection(int client);
    bool SendAll(int client, const std::string& bytes) const;

    mutable std::mutex mutex_;
    bool stopped_ = false;
    std::map<std::string, Handler> handlers_;
    std::vector<HttpRequest> requests_;
    std::vector<std::thread> connections_;
    // Last, so that it is built when the rest is ready and its thread is gone before the rest goes.
    LoopbackServer server_;
};

} // namespace vistrel::test
