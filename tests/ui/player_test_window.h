#pragma once

// What the player tests share: the streams and how the local server sends them, a window that
// hosts the player the way the main window does (channel entries, the player box with the media
// source strip, a splitter) and drives it through the real channel presenter, and checks of the
// drawn picture.

#include "core/Channel.h"
#include "core/Playlist.h"
#include "core/ChannelManager.h"
#include "core/Settings.h"
#include "languages/Gettext.h"
#include "presenters/ChannelPresenter.h"
#include "support/GraphicsDriver.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/WindowInput.h"
#include "system/WebBrowser.h"
#include "ui/MpvVideoWidget.h"
#include "ui/PlayerCannotPlayBox.h"
#include "ui/PlayerFactory.h"
#include "ui/PlayerWidget.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vistrel::test {

inline std::filesystem::path PlayerStreams() {
    return VISTREL_PLAYER_STREAMS;
}

inline std::filesystem::path PlayerScreenshot(const std::string& name) {
    std::filesystem::create_directories(VISTREL_PLAYER_SCREENSHOTS);
    return std::filesystem::path(VISTREL_PLAYER_SCREENSHOTS) / (name + ".png");
}

// Saves a picture of the window for people to look at. The player's picture lies on a native
// surface of its own, which a grab of the window leaves out; it is drawn in where it shows.
inline bool SavePlayerScreenshot(QWidget& window, const std::string& name) {
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    for (TMpvVideoWidget* video : window.findChildren<TMpvVideoWidget*>()) {
        const QImage frame = video->GrabPicture();
        if (!frame.isNull() && video->isVisible()) {
            painter.drawImage(QRect(video->mapTo(&window, QPoint(0, 0)), video->size()), frame);
        }
    }
    painter.end();
    return picture.save(QString::fromStdString(PlayerScreenshot(name).string()));
}

// How the server sends a stream file.
enum class TStreamKind {
    // With its length and byte ranges, as a file on a web server.
    File,
    // Without a length, then the connection closes: a live stream that ends.
    Live,
    // The headers of a live stream and its first bytes, then nothing more: a station that hangs.
    Stall,
    // Accepts the connection and never answers.
    Silent,
};

inline std::string StreamContentType(const std::string& path) {
    if (path.ends_with(".m3u8")) {
        return "application/vnd.apple.mpegurl";
    }
    if (path.ends_with(".html")) {
        return "text/html; charset=utf-8";
    }
    return "video/mp2t";
}

// Serves the file of the stream folder at relativePath under the target "/<name>".
inline void ServeStream(LocalHttpServer& server, const std::string& name, const std::string& relativePath,
                        TStreamKind kind = TStreamKind::File) {
    const std::string bytes = ReadFileBytes(PlayerStreams() / relativePath);
    const std::string type = StreamContentType(relativePath);
    server.Serve("/" + name, [bytes, type, kind](const HttpRequest& request) {
        HttpResponse response;
        response.Headers = {{"Content-Type", type}};
        switch (kind) {
        case TStreamKind::Silent:
            response.SendHeaders = false;
            response.HoldOpen = true;
            return response;
        case TStreamKind::Stall:
            response.Body = bytes;
            response.SendContentLength = false;
            response.BodyBytesSent = std::min<std::size_t>(bytes.size(), 48 * 1024);
            response.HoldOpen = true;
            return response;
        case TStreamKind::Live:
            response.Body = bytes;
            response.SendContentLength = false;
            return response;
        case TStreamKind::File:
            break;
        }
        response.Headers.push_back({"Accept-Ranges", "bytes"});
        // "bytes=<first>-" or "bytes=<first>-<last>", as the player asks when it seeks.
        const std::string range = request.Header("Range");
        std::size_t first = 0;
        std::size_t last = bytes.size() - 1;
        if (range.starts_with("bytes=")) {
            const std::size_t dash = range.find('-');
            first = std::stoull(range.substr(6, dash - 6));
            if (dash + 1 < range.size()) {
                last = std::min<std::size_t>(last, std::stoull(range.substr(dash + 1)));
            }
            if (first >= bytes.size()) {
                response.Status = 416;
                response.Headers.push_back({"Content-Range", "bytes */" + std::to_string(bytes.size())});
                return response;
            }
            response.Status = 206;
            response.Headers.push_back({"Content-Range", "bytes " + std::to_string(first) + "-" +
                                                             std::to_string(last) + "/" +
                                                             std::to_string(bytes.size())});
        }
        response.Body = bytes.substr(first, last - first + 1);
        return response;
    });
}

// Every stream of the folder as a file: "red-blue.ts", "hls/index.m3u8", "page.html" and so on.
inline void ServeStreamFolder(LocalHttpServer& server) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PlayerStreams())) {
        const std::string relative = std::filesystem::relative(entry.path(), PlayerStreams()).string();
        if (entry.is_regular_file() && !relative.starts_with("locale")) {
            ServeStream(server, relative, relative);
        }
    }
}

// Waits for the condition while the event loop runs; false when the bound passes first.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    return QTest::qWaitFor(condition, static_cast<int>(bound.count()));
}

// Generous: the picture is drawn by Mesa's software renderer on a machine others share.
constexpr std::chrono::seconds kPictureBound{60};

// The channel presenter's window as far as the player is concerned: channel entries on the left,
// the player box on the right with the media source strip above the player, which is created
// at the first show by the factory. Its data folder comes from XDG_DATA_HOME, which the test
// points to a folder of its own.
class TPlayerTestWindow : public QMainWindow, public IChannelView {
public:
    explicit TPlayerTestWindow(IPlayerFactory& factory) : factory_(factory) {
        resize(800, 560);
        splitter_ = new QSplitter(this);
        splitter_->setObjectName("cxSplitter1");
        bar_ = new QListWidget(splitter_);
        bar_->setObjectName("ChannelsBar");
        box_ = new QGroupBox(QtText(_("Now Watching:")), splitter_);
        box_->setObjectName("gbPlayer");
        boxLayout_ = new QVBoxLayout(box_);
        auto* panel = new QWidget(box_);
        panel->setObjectName("Panel2");
        auto* panelLayout = new QHBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        mediaSource_ = new QLineEdit(panel);
        mediaSource_->setObjectName("edtMediaSource");
        auto* go = new QPushButton("Go", panel);
        panelLayout->addWidget(mediaSource_);
        panelLayout->addWidget(go);
        boxLayout_->addWidget(panel);
        splitter_->addWidget(bar_);
        splitter_->addWidget(box_);
        splitter_->setSizes({200, 600});
        setCentralWidget(splitter_);

        settings_ = std::make_unique<TSettings>();
        manager_ = std::make_unique<TChannelManager>((folder_ / "program").string() + "/",
                                                     [this] { return settings_->DataFolder(); });
        presenter_ = std::make_unique<TChannelPresenter>(
            *this, *manager_, *settings_, [](const std::string& link) { return OpenInBrowser(link); });

        connect(bar_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            TChannel& channel = channels_[static_cast<std::size_t>(bar_->row(item))];
            box_->setTitle(QtText(_("Now Watching: ")) + QString::fromStdString(std::string(channel.Name())));
            presenter_->ChannelSelected(channel);
        });
        const auto playTyped = [this] { presenter_->PlayLink(mediaSource_->text().toStdString()); };
        connect(mediaSource_, &QLineEdit::returnPressed, this, playTyped);
        connect(go, &QPushButton::clicked, this, playTyped);
    }

    ~TPlayerTestWindow() override {
        KeepGraphicsDriverLoaded();
        // The player goes first, as in the main window.
        delete player_;
    }

    void AddChannel(const std::string& name, const std::string& link) {
        channels_.emplace_back(name, link);
        bar_->addItem(QString::fromStdString(name));
    }

    // A real click on the entry, as the user makes it.
    void ClickChannel(int row) {
        QListWidgetItem* item = bar_->item(row);
        MouseClick(*bar_->viewport(), bar_->visualItemRect(item).center());
    }

    // Types the text into the media source box and presses Enter.
    void TypeLink(const QString& text) {
        MouseClick(*mediaSource_);
        KeyClick(*this, Qt::Key_A, Qt::ControlModifier);
        KeyClick(*this, Qt::Key_Delete);
        KeyClicks(*this, text);
        KeyClick(*this, Qt::Key_Return);
    }

    TPlayerWidget* Player() const { return player_; }
    QGroupBox* PlayerBox() const { return box_; }
    QSplitter* Splitter() const { return splitter_; }
    QWidget* MediaSourceStrip() const { return mediaSource_->parentWidget(); }
    int CannotPlayShown() const { return cannotPlayShown_; }
    const QString& LastReason() const { return lastReason_; }

    // IChannelView: what the player path uses does its work; the bar's fill is not needed here.
    TChannelGroup AddIconGroup(const std::string&, const TIconImage&, bool) override { return {}; }
    TChannelGroup AddGroup(const std::string&) override { return {}; }
    void AddChannelLink(TChannelGroup, const std::string&, TChannel&) override {}
    void AddCustomChannelLink(const std::string&, TChannel&) override {}
    void Play(const std::string& link) override { player_->Play(link); }
    void PlayWithHeaders(const std::string& link, const TStreamHeaders& headers) override {
        player_->PlayWithHeaders(link, headers);
    }
    TChannelGroup AddPlaylistGroup(const std::string&, const std::string&) override { return {}; }
    void ClearChannelGroups() override {}
    void ShowInformation(const std::string&) override {}
    void ShowSelectableInformation(const std::string&) override {}
    void AddFavoriteLink(const std::string&, TChannel&) override {}
    void Retranslate() override { player_->Retranslate(); }
    TChannelGroup AddCategoryGroup(const std::string&, TCategory&) override { return {}; }
    void AddCategoryChannelLink(TChannelGroup, const std::string&, TChannel&) override {}
    TChannelGroup AddSearchGroup(const std::string&) override { return {}; }
    void ShowSearchResults(const std::string&, TSearchResults, TEntryCaption) override {}
    std::string GetMediaSource() override { return mediaSource_->text().toStdString(); }
    void SetLanguage(const std::string&) override {}
    void SetRightToLeft(bool) override {}
    void SetGroupByCaption(bool) override {}
    void SetMediaSource(const std::string& text) override {
        mediaSource_->setText(QString::fromStdString(text));
    }
    void ShowCannotPlay() override {
        ++cannotPlayShown_;
        ShowCannotPlayBox(QtText(_("Vistrel")), QtText(_("Vistrel can not play this channel.")), lastReason_);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMainWindow::showEvent(event);
        if (player_ == nullptr) {
            player_ = factory_.CreatePlayer(box_);
            boxLayout_->addWidget(player_, 1);
            connect(player_, &TPlayerWidget::MediaError, this, [this](const QString& reason) {
                lastReason_ = reason;
                presenter_->MediaError();
            });
        }
    }

private:
    static QString QtText(const std::string& text) { return QString::fromStdString(text); }

    IPlayerFactory& factory_;
    TempDir folder_;
    std::unique_ptr<TSettings> settings_;
    std::unique_ptr<TChannelManager> manager_;
    std::unique_ptr<TChannelPresenter> presenter_;
    std::deque<TChannel> channels_;
    QSplitter* splitter_;
    QListWidget* bar_;
    QGroupBox* box_;
    QVBoxLayout* boxLayout_;
    QLineEdit* mediaSource_;
    TPlayerWidget* player_ = nullptr;
    int cannotPlayShown_ = 0;
    QString lastReason_;
};

// The open cannot-play box, if there is one.
inline QMessageBox* OpenCannotPlayBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->objectName() == "CannotPlayBox" && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// The box runs its own event loop until it is closed, so what a test does while it is open runs
// from a timer: once the box shows, the action runs, then the box is closed with OK.
class TWhileBoxOpen {
public:
    explicit TWhileBoxOpen(std::function<void(QMessageBox&)> action) : action_(std::move(action)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QMessageBox* box = OpenCannotPlayBox();
            if (box == nullptr || running_) {
                return;
            }
            running_ = true;
            timer_.stop();
            action_(*box);
            MouseClick(*box->button(QMessageBox::Ok));
            done_ = true;
        });
        timer_.start(20);
    }

    bool Done() const { return done_; }

private:
    std::function<void(QMessageBox&)> action_;
    QTimer timer_;
    bool running_ = false;
    bool done_ = false;
};

// What a grab of the picture area shows: the extent of the picture (what is not black) and the
// mean colours of a band in its top and bottom quarters.
struct TPicture {
    QRect extent;
    QColor top;
    QColor bottom;
};

inline QColor MeanColour(const QImage& image, const QRect& area) {
    long long red = 0, green = 0, blue = 0, count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    }
    if (count == 0) {
        return QColor(Qt::black);
    }
    return QColor(static_cast<int>(red / count), static_cast<int>(green / count),
                  static_cast<int>(blue / count));
}

inline TPicture LookAt(const QImage& grab) {
    const QImage image = grab.convertToFormat(QImage::Format_RGB32);
    QRect extent;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 90) {
                extent |= QRect(x, y, 1, 1);
            }
        }
    }
    if (extent.isEmpty()) {
        return {};
    }
    const int band = std::max(1, extent.height() / 8);
    const int inset = extent.width() / 4;
    const QRect top(extent.left() + inset, extent.top() + extent.height() / 4 - band / 2, extent.width() / 2,
                    band);
    const QRect bottom(extent.left() + inset, extent.top() + 3 * extent.height() / 4 - band / 2,
                       extent.width() / 2, band);
    return {extent, MeanColour(image, top), MeanColour(image, bottom)};
}

// The colours of the test pictures after the trip through the video codec.
inline bool IsRed(const QColor& c) {
    return c.red() > 160 && c.green() < 90 && c.blue() < 90;
}
inline bool IsBlue(const QColor& c) {
    return c.blue() > 160 && c.red() < 90 && c.green() < 90;
}
inline bool IsLime(const QColor& c) {
    return c.green() > 160 && c.red() < 90 && c.blue() < 90;
}
inline bool IsYellow(const QColor& c) {
    return c.red() > 160 && c.green() > 160 && c.blue() < 90;
}

inline std::string Describe(const TPicture& picture) {
    const auto colour = [](const QColor& c) {
        return "(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
               std::to_string(c.blue()) + ")";
    };
    return "extent " + std::to_string(picture.extent.x()) + "," + std::to_string(picture.extent.y()) + " " +
           std::to_string(picture.extent.width()) + "x" + std::to_string(picture.extent.height()) + ", top " +
           colour(picture.top) + ", bottom " + colour(picture.bottom);
}

} // namespace vistrel::test
