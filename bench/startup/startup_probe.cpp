// The program's own start-up, measured: from the moment the process began to the first painting of
// the main window with its channel bar filled. Prints the time and the memory in use, then how long
// a search keystroke and a fill take through the window, then the memory in use once the window has
// settled, and ends the program the normal way. Run it beside a directory (countries.xml,
// categories.xml) to measure.
//
// Keystrokes are also timed as the user meets them: each letter of a common text goes to the window
// as a key, and the time runs until the channel bar has painted the results, and until it holds
// all of them.
#include "StartupClock.h"
#include "app/Modules.h"
#include "core/DirectoryReadAhead.h"
#include "platform/Folders.h"
#include "services/UpdateService.h"
#include "ui/ChannelBar.h"
#include "ui/ChannelBarModel.h"
#include "ui/MainForm.h"
#include "ui/FontPreparation.h"
#include "ui/MpvPlayerFactory.h"

#include "ui/SearchBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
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

using vistrel::bench::MemoryLine;
using vistrel::bench::SecondsSinceProcessStart;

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

// Counts the paintings of the bar that show a search's results: the results group under the two
// groups of the user's channels, holding entries unless the text searched is empty. A painting
// of a state on the way there (the old results gone, the new ones not yet shown) does not count.
// A painting is done when the event loop turn that began it ends.
class TResultPaints : public QObject {
public:
    explicit TResultPaints(const vistrel::TChannelBar& bar) : bar_(bar) {}

    int Count() const { return count_; }
    void ExpectEntries(bool expect) { expectEntries_ = expect; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QAbstractItemModel& model = *bar_.model();
            constexpr int kResultsRow = 2;
            if (model.rowCount() > kResultsRow &&
                (!expectEntries_ || model.rowCount(model.index(kResultsRow, 0)) > 0)) {
                ++count_;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const vistrel::TChannelBar& bar_;
    bool expectEntries_ = false;
    int count_ = 0;
};

struct TKeyTimes {
    double toPaint = -1; // from the key to the painting of its results
    double toAll = -1;   // from the key until all its results are in the bar
};

// Gives a key to the window and times it until the bar has painted the results, then until it
// holds them all (when some were left for a later turn of the event loop). -1 when it takes
// seconds.
TKeyTimes KeyThroughPaint(vistrel::TMainForm& window, TResultPaints& paints, QChar letter, bool expectEntries) {
    TKeyTimes times;
    paints.ExpectEntries(expectEntries);
    const int before = paints.Count();
    const QString text(letter);
    const int key = letter == QLatin1Char(' ') ? static_cast<int>(Qt::Key_Space)
                                               : static_cast<int>(letter.toUpper().unicode());
    auto start = std::chrono::steady_clock::now();
    auto since = [&start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window.windowHandle(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window.windowHandle(), &release);
    const auto deadline = start + std::chrono::seconds(5);
    while (paints.Count() == before && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    if (paints.Count() == before) {
        return times;
    }
    times.toPaint = since();
    // Rows below the visible ones bring no painting of their own: the rest is in once the bar has
    // every result and has laid them out, on the turn of the loop after the last of them came.
    const auto& model = static_cast<const vistrel::TChannelBarModel&>(*window.ChannelsBar->model());
    while (model.HasUnpublished() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    if (!model.HasUnpublished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        times.toAll = since();
    }
    return times;
}

// Types the text into the search box key by key from an empty box showing the groups, several
// times, and prints the median of each key. The box reports the text before each key, so the
// first key searches the empty text and the second searches the first letter over every name.
void MeasureTyping(vistrel::TMainForm& window, TResultPaints& paints, const QString& typed) {
    constexpr int kRounds = 5;
    std::vector<std::vector<double>> toPaint(static_cast<size_t>(typed.size()));
    std::vector<std::vector<double>> toAll(static_cast<size_t>(typed.size()));
    // The keys go to the window, which hands them to its focus: the search box, as after a click
    // into it.
    window.activateWindow();
    const auto activationDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (QApplication::activeWindow() != &window && std::chrono::steady_clock::now() < activationDeadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    window.cmbSearch->setFocus(Qt::MouseFocusReason);
    for (int round = 0; round < kRounds; ++round) {
        window.cmbSearch->lineEdit()->clear();
        emit window.cmbSearch->ValueCommitted(QString());
        window.ChannelsBar->Publish();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        for (qsizetype index = 0; index < typed.size(); ++index) {
            TKeyTimes times = KeyThroughPaint(window, paints, typed[index], index > 0);
            toPaint[static_cast<size_t>(index)].push_back(times.toPaint);
            toAll[static_cast<size_t>(index)].push_back(times.toAll);
        }
    }
    if (QApplication::focusWidget() != window.cmbSearch) {
        std::printf("the search box has no keyboard focus: the key times below mean nothing\n");
    }
    auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    for (qsizetype index = 0; index < typed.size(); ++index) {
        std::printf("key %d '%c', search \"%s\": %.2f ms to painted results, %.2f ms to all in the bar\n",
                    static_cast<int>(index + 1), typed[index].toLatin1(), typed.left(index).toLatin1().constData(),
                    median(toPaint[static_cast<size_t>(index)]), median(toAll[static_cast<size_t>(index)]));
    }
    window.cmbSearch->lineEdit()->clear();
    emit window.cmbSearch->ValueCommitted(QString());
}

class TFirstPaint : public QObject {
public:
    TFirstPaint(vistrel::TMainForm& window, TResultPaints& paints) : window_(window), paints_(paints) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!reported_ && event->type() == QEvent::Paint) {
            reported_ = true;
            QTimer::singleShot(0, [this] {
                std::printf("painted after %.3f s\n%s\n%s\n", SecondsSinceProcessStart(),
                            MemoryLine("VmRSS").c_str(), MemoryLine("VmHWM").c_str());
                MeasureKeystrokes(window_);
                std::fflush(stdout);
                MeasureTyping(window_, paints_, QStringLiteral("Channel 12"));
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
    TResultPaints& paints_;
    bool reported_ = false;
};

} // namespace

int main(int argc, char** argv) {
    // As the program does.
    QApplication application(argc, argv);
    // The update check that starts with the window goes to a closed port here, not to the maker.
    vistrel::TUpdateServiceOptions updates = vistrel::TUpdateServiceOptions::ForThisProgram();
    updates.ManifestUrl = "http://127.0.0.1:1/update.xml";
    vistrel::UseUpdateServiceOptions(std::move(updates));
    vistrel::StartReadingDirectoryAhead(vistrel::platform::ProgramFolder());
    vistrel::TMpvPlayerFactory playerFactory;
    playerFactory.StartOpening();
    vistrel::PrepareFonts();
    vistrel::TModules modules;
    modules.StartUp();
    playerFactory.TestPlayer();
    {
        vistrel::TMainForm window(playerFactory);
        TResultPaints paints(*window.ChannelsBar);
        TFirstPaint firstPaint(window, paints);
        window.ChannelsBar->viewport()->installEventFilter(&paints);
        window.ChannelsBar->viewport()->installEventFilter(&firstPaint);
        window.show();
        QApplication::exec();
    }
    modules.ShutDown();
    return 0;
}
