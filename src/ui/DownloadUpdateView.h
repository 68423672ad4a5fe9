#pragma once

#include "presenters/DownloadView.h"
#include "presenters/UpdatePresenter.h"

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vistrel {

class TDownloadPresenter;

// The Updated Version Available dialog: offers the new version, downloads and installs it with
// the progress on its bar, or is postponed. Once the download has begun it cannot be closed by
// the user; it ends with the process or with the report of an error.
class TDownloadUpdateView : public QDialog, public IDownloadView {
    Q_OBJECT

public:
    // Service reaches the update service; the program's own when empty.
    explicit TDownloadUpdateView(QWidget* owner, TUpdateServiceAccessor service = {});
    ~TDownloadUpdateView() override;

    // IDownloadView
    void LockControls() override;
    void Close() override;
    void ShowError(const std::string& text) override;
    void SetProgress(std::int32_t percent) override;

    bool Busy() const { return busy_; }

    QLabel* cxImage1;
    QLabel* cxLabel1;
    QLabel* cxLabel2;
    QProgressBar* barDownloadProgress;
    QPushButton* btnDownload;
    QPushButton* btnLater;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The close box, the window menu and Alt+F4 arrive here.
    void closeEvent(QCloseEvent* event) override;

private:
    void btnDownloadClick();

    bool busy_ = false;
    std::unique_ptr<TDownloadPresenter> presenter_;
};

// The message that a new version is available but cannot be installed by this copy; under the
// caption of the download dialog, so the user recognises the offer.
void ShowUpdateNoticeBox(QWidget* owner, const std::string& text);

} // namespace vistrel
