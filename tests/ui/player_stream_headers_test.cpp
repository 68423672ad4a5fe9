/*
 * Checks that HTTP headers given for one stream reach the local server with that stream's request
 * and with no other. The first test drives an mpv session directly through its per-file options,
 * and the second drives a player widget made by the mpv factory inside a plain window. Each test
 * serves the same red-blue transport stream bytes under several paths and loads them one after
 * another. It then reads back the first request the server logged for each path. A load without
 * headers that follows one with headers must show the player's default values, which is how the
 * tests see that options do not carry over to the next address.
 */
#include "core/Playlist.h"
#include "support/GraphicsDriver.h"
#include "support/LocalHttpServer.h"
#include "ui/MpvPlayerFactory.h"
#include "ui/MpvSession.h"
#include "ui/PlayerWidget.h"

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, which the
// first test asserts against.
std::string StreamBytes() {
    std::ifstream file(std::string(VISTREL_PLAYER_STREAMS) + "/red-blue.ts", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The first request the server saw for the target, waiting for it within a bound while the
// player's events are handled.
std::optional<test::HttpRequest> FirstRequest(const test::LocalHttpServer& server, const std::string& target) {
    // Polls for up to twenty seconds, handling events in 50 ms slices so the player can make its
    // request meanwhile; nullopt means the target was never asked for.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        for (const test::HttpRequest& request : server.Requests()) {
            if (request.Target == target) {
                return request;
            }
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return std::nullopt;
}

TEST(PlayerStreamHeaders, HeadersGoWithTheirAddressAloneAndKeepCommasAndEquals) {
    test::LocalHttpServer server;
    test::HttpResponse stream;
    stream.Body = StreamBytes();
    ASSERT_FALSE(stream.Body.empty());
    for (const char* target : {"/with.ts", "/without.ts", "/again.ts"}) {
        server.Serve(target, stream);
    }
    TMpvSession session;
    // The agent and referrer carry commas, semicolons, equals signs and quotes, which must reach
    // the server unchanged and not be split apart as separators.
    const std::string agent = "Agent/1.0 (a, b; c=d) \"quoted\"";
    const std::string referrer = "http://referrer.example/page?x=1,y=2";
    const TMpvSession::TFileOptions options = {
        {"user-agent", agent},
        {"referrer", referrer},
        {"http-header-fields", "Origin: http://origin.example"},
    };

    session.Load(server.Url("/with.ts"), options);
    std::optional<test::HttpRequest> with = FirstRequest(server, "/with.ts");
    ASSERT_TRUE(with);
    EXPECT_EQ(with->Header("User-Agent"), agent);
    // The referrer option arrives as the HTTP Referer header, with that spelling.
    EXPECT_EQ(with->Header("Referer"), referrer);
    EXPECT_EQ(with->Header("Origin"), "http://origin.example");

    // The next address starts with the player's own headers.
    session.Load(server.Url("/without.ts"));
    std::optional<test::HttpRequest> without = FirstRequest(server, "/without.ts");
    ASSERT_TRUE(without);
    // Not the previous agent, and not empty either: the player's default agent is sent.
    EXPECT_NE(without->Header("User-Agent"), agent);
    EXPECT_FALSE(without->Header("User-Agent").empty());
    EXPECT_EQ(without->Header("Referer"), "");
    EXPECT_EQ(without->Header("Origin"), "");

    // And the same ones come back when asked for again.
    session.Load(server.Url("/again.ts"), options);
    std::optional<test::HttpRequest> again = FirstRequest(server, "/again.ts");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Header("User-Agent"), agent);
    EXPECT_EQ(again->Header("Referer"), referrer);
    session.Stop();
}

// The player in a window: a playlist entry's headers, a line break in one (never sent), and an
// origin with a comma (which would split into two header lines) are sent only as they may be.
TEST(PlayerStreamHeaders, ThePlayerSendsAnEntrysHeadersAndDropsUnsafeOnes) {
    test::LocalHttpServer server;
    test::HttpResponse stream;
    stream.Body = StreamBytes();
    for (const char* target : {"/entry.ts", "/unsafe.ts", "/plain.ts"}) {
        server.Serve(target, stream);
    }
    TMpvPlayerFactory factory;
    QWidget window;
    window.resize(320, 240);
    auto* layout = new QVBoxLayout(&window);
    TPlayerWidget* player = factory.CreatePlayer(&window);
    layout->addWidget(player);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    TStreamHeaders headers;
    headers.userAgent = "Box/2.0";
    headers.referrer = "http://ref.example/";
    headers.origin = "http://origin.example";
    player->PlayWithHeaders(server.Url("/entry.ts"), headers);
    std::optional<test::HttpRequest> entry = FirstRequest(server, "/entry.ts");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Header("User-Agent"), "Box/2.0");
    EXPECT_EQ(entry->Header("Referer"), "http://ref.example/");
    EXPECT_EQ(entry->Header("Origin"), "http://origin.example");

    TStreamHeaders unsafe;
    // The agent hides a second header line behind a line break; the origin holds a comma, which
    // would split it into two header lines.
    unsafe.userAgent = "Box\r\nX-Injected: yes";
    unsafe.referrer = "http://ref.example/ok";
    unsafe.origin = "http://a.example, http://b.example";
    player->PlayWithHeaders(server.Url("/unsafe.ts"), unsafe);
    std::optional<test::HttpRequest> refused = FirstRequest(server, "/unsafe.ts");
    ASSERT_TRUE(refused);
    // The smuggled header never reaches the server, and the agent falls back to mpv's default,
    // while the safe referrer still goes through and the origin is dropped.
    EXPECT_EQ(refused->Header("X-Injected"), "");
    EXPECT_NE(refused->Header("User-Agent").find("mpv"), std::string::npos) << refused->Header("User-Agent");
    EXPECT_EQ(refused->Header("Referer"), "http://ref.example/ok");
    EXPECT_EQ(refused->Header("Origin"), "");

    // A Play without headers must not inherit the previous entry's values.
    player->Play(server.Url("/plain.ts"));
    std::optional<test::HttpRequest> plain = FirstRequest(server, "/plain.ts");
    ASSERT_TRUE(plain);
    EXPECT_NE(plain->Header("User-Agent"), "Box/2.0");
    EXPECT_EQ(plain->Header("Referer"), "");
    EXPECT_EQ(plain->Header("Origin"), "");
    test::KeepGraphicsDriverLoaded();
}

} // namespace
} // namespace vistrel
