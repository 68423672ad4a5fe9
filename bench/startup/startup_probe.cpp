// The program's own start-up, measured: from the moment the process began to the first painting of
// the main window with its channel bar filled. Prints the time and the memory in use, then how long
// a search keystroke and a fill take through the window, then the memory in use once the window has
// settled, and ends the program the normal way. Run it beside a directory (countries.xml,
// categories.xml) to measure.
#include "app/Modules.h"
#include "services/UpdateService.h"
#include "ui/ChannelBar.h"
#include "ui/MainForm.h"
#include "ui/MpvLibrary.h"
#include "ui/MpvPlayerFactory.h"

#include "ui/SearchBox.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Seconds since the process began, from the kernel's record of its start.
double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(content.substr(content.rfind(')') + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22) {
            startTicks = std::stoull(field);
        }
    }
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    return uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string MemoryLine(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return line;
        }
    }
    return {};
}

// Median milliseconds of a few runs of the action, which goes through the window into the
// presenter and the bar's model (no painting).
template <typename Action> double MedianMilliseconds(Action action) {
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        auto start = std::chrono::steady_clock::now();
        action();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void MeasureKeystrokes(vistrel::TMainForm& window) {
    auto search = [&window](const char* text) {
        return MedianMilliseconds([&] {
            emit window.cmbSearch->KeyPressed(QString::fromLatin1(text));
            window.ChannelsBar->Publish();
        });
    };
    double common = search("a");
    double rare = search("Weather");
    double fill = MedianMilliseconds([&] {
        emit window.cmbSearch->ValueCommitted(QString());
        window.ChannelsBar->Publish();
    });
    std::printf("keystroke, common text: %.2f ms\nkeystroke, rare text: %.2f ms\nfill by country: %.2f ms\n",
                common, rare, fill);
}

class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(vistrel::TMainForm& window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!reported_ && event->type() == QEvent::Paint) {
            reported_ = true;
            QTimer::singleShot(0, [this] {
                std::printf("painted after %.3f s\n%s\n%s\n", SecondsSinceProcessStart(),
                            MemoryLine("VmRSS").c_str(), MemoryLine("VmHWM").c_str());
                MeasureKeystrokes(window_);
                std::fflush(stdout);
                // The picture's drawing surface and the graphics driver come after the first
                // painting; the memory in use is read again once they are there.
                QTimer::singleShot(500, [] {
                    std::printf("settled: %s\n", MemoryLine("VmRSS").c_str());
                    std::fflush(stdout);
                    QApplication::closeAllWindows();
                });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    vistrel::TMainForm& window_;
    bool reported_ = false;
};

} // namespace

int main(int argc, char** argv) {
    // As the program does, first thing.
    vistrel::MpvLoader().Start();
    QApplication application(argc, argv);
    // The update check that starts with the window goes to a closed port here, not to the maker.
    vistrel::TUpdateServiceOptions updates = vistrel::TUpdateServiceOptions::ForThisProgram();
    updates.ManifestUrl = "http://127.0.0.1:1/update.xml";
    vistrel::UseUpdateServiceOptions(std::move(updates));
    vistrel::TMpvPlayerFactory playerFactory;
    vistrel::TModules modules;
    modules.StartUp();
    playerFactory.TestPlayer();
    {
        vistrel::TMainForm window(playerFactory);
        TFirstPaint firstPaint(window);
        window.ChannelsBar->viewport()->installEventFilter(&firstPaint);
        window.show();
        QApplication::exec();
    }
    modules.ShutDown();
    return 0;
}
