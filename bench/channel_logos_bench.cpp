// Scrolling the channel bar through 200,000 entries that all have logos, against a local server
// that takes a second for each logo. Every frame scrolls, paints and handles the events that came
// in; its time is what a person would see. Some logos are already in the cache, so scrolling also
// decodes and holds pixmaps. With --no-logos the same run has logos turned off, for comparison.
// Prints the frame times (median, 99th percentile, worst), the logo
// requests started while scrolling and after resting, and the decoded pixmaps held.
#include "core/LogoCache.h"
#include "core/Settings.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "ui/ChannelBar.h"
#include "ui/LogoImages.h"
#include "ui/LogoWindowPart.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace vistrel;

namespace {

constexpr int kEntries = 200'000;
constexpr int kGroups = 200;
// Distinct logo addresses; of these the first kKept are in the cache before the run.
constexpr int kLogos = 50'000;
constexpr int kKept = 5'000;
// Rows moved each frame: a quick drag of the scroll bar's thumb.
constexpr int kRowsPerFrame = 60;

std::string Png(int seed) {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed % 360, 200, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

double Milliseconds(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

void PrintFrames(const char* what, std::vector<std::int64_t> frames) {
    if (frames.empty()) {
        return;
    }
    std::sort(frames.begin(), frames.end());
    const auto at = [&](double share) {
        return Milliseconds(frames[std::min(frames.size() - 1, static_cast<size_t>(share * static_cast<double>(frames.size())))]);
    };
    const long over = std::count_if(frames.begin(), frames.end(), [](std::int64_t f) { return f > 16'000'000; });
    std::printf("%s: %zu frames, median %.2f ms, 99th percentile %.2f ms, worst %.2f ms, over 16 ms: %ld\n", what,
                frames.size(), at(0.5), at(0.99), Milliseconds(frames.back()), over);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    test::TempDir home;
    qputenv("XDG_DATA_HOME", (home.Path() / "share").string().c_str());
    qputenv("XDG_CACHE_HOME", (home.Path() / "cache").string().c_str());
    QApplication application(argc, argv);

    test::LocalHttpServer server;
    const std::string png = Png(1);
    for (int logo = 0; logo < kLogos; ++logo) {
        server.Serve("/logo/" + std::to_string(logo) + ".png", [&png](const test::HttpRequest&) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            test::HttpResponse response;
            response.Body = png;
            return response;
        });
    }
    std::vector<TChannel> channels;
    std::vector<std::string> logoAddresses;
    channels.reserve(kEntries);
    for (int entry = 0; entry < kEntries; ++entry) {
        channels.emplace_back("Channel " + std::to_string(entry), "http://stream.example/" + std::to_string(entry));
        logoAddresses.push_back(server.Url("/logo/" + std::to_string(entry % kLogos) + ".png"));
    }
    const std::string cacheFolder = TLogoCache::DefaultFolder();
    {
        TLogoCache cache(cacheFolder);
        for (int logo = 0; logo < kKept; ++logo) {
            cache.Store(logoAddresses[static_cast<size_t>(logo)], ScaleFetchedLogo(Png(logo)), "", "");
        }
    }

    QMainWindow window;
    QMenu viewMenu;
    auto* bar = new TChannelBar(&window);
    auto* playerBox = new QGroupBox(&window);
    window.setCentralWidget(bar);
    TLogoWindowPart logos(window, viewMenu, *bar, *playerBox, [&](const TChannel* channel) {
        return logoAddresses[static_cast<size_t>(channel - channels.data())];
    });
    const int perGroup = kEntries / kGroups;
    for (int group = 0; group < kGroups; ++group) {
        const TChannelBarGroup handle =
            bar->AddGroup(QStringLiteral("Group %1 (%2)").arg(group).arg(perGroup), TChannelBar::kNoImage, true);
        for (int entry = group * perGroup; entry < (group + 1) * perGroup; ++entry) {
            bar->AddEntry(handle, "Channel " + std::to_string(entry), ChannelBarImage::Monitor,
                          &channels[static_cast<size_t>(entry)]);
        }
    }
    bar->Publish();
    window.resize(260, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was never shown\n");
        return 1;
    }
    const bool withLogos = !(argc > 1 && std::string(argv[1]) == "--no-logos");
    GetSettings().SetChannelLogosVisible(withLogos);
    std::printf("logos %s\n", withLogos ? "on" : "off");
    logos.Start(cacheFolder);
    QTest::qWait(200);

    QScrollBar* scroll = bar->verticalScrollBar();
    const int rowHeight = std::max(1, bar->visualRect(bar->model()->index(0, 0)).height());
    std::vector<std::int64_t> frames;
    std::size_t mostHeld = 0;
    QElapsedTimer frame;
    for (int position = 0; position < scroll->maximum(); position += kRowsPerFrame * rowHeight) {
        frame.start();
        scroll->setValue(position);
        bar->viewport()->repaint();
        QCoreApplication::processEvents();
        frames.push_back(frame.nsecsElapsed());
        mostHeld = std::max(mostHeld, logos.HeldCount());
    }
    const int startedWhileScrolling = logos.RequestsStarted();
    PrintFrames("scrolling", frames);
    std::printf("rows scrolled: %d entries in %d groups; logo requests started while scrolling: %d\n", kEntries,
                kGroups, startedWhileScrolling);

    // At rest at the end: the logos around the view are fetched (a second each, four at once)
    // while the window keeps painting.
    std::vector<std::int64_t> resting;
    QElapsedTimer rest;
    rest.start();
    while (rest.elapsed() < 4000) {
        frame.start();
        bar->viewport()->repaint();
        QCoreApplication::processEvents();
        resting.push_back(frame.nsecsElapsed());
        mostHeld = std::max(mostHeld, logos.HeldCount());
        QTest::qWait(16);
    }
    PrintFrames("resting while logos arrive", resting);
    std::printf("logo requests started after resting 4 s: %d\n", logos.RequestsStarted() - startedWhileScrolling);
    std::printf("decoded pixmaps held: %zu now, %zu at most (limit 2000)\n", logos.HeldCount(), mostHeld);
    return 0;
}
