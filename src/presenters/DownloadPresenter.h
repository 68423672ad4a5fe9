#pragma once

#include "presenters/DownloadView.h"
#include "presenters/UpdatePresenter.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

// Downloads and installs the offered version in the background for the download dialog: shows the
// progress on the dialog's bar and reports a failure, after which the dialog closes. A successful
// installation ends the process inside the download.
class TDownloadPresenter {
public:
    explicit TDownloadPresenter(IDownloadView& view, TUpdateServiceAccessor service = {});
    // Waits for a download still running to end; what it would still report is dropped.
    ~TDownloadPresenter();
    TDownloadPresenter(const TDownloadPresenter&) = delete;
    TDownloadPresenter& operator=(const TDownloadPresenter&) = delete;

    // Locks the dialog and starts the download.
    void StartDownload();

private:
    void DownloadExecute();
    void DownloadProgress(std::int32_t value);
    void DownloadException(const std::exception& e, bool& handled);
    // Runs Method on the main thread and waits for it, unless the presenter is gone by then.
    void OnMainThread(void (TDownloadPresenter::*method)());
    void ApplyProgress();
    void ReportError();
    void DownloadDone();

    std::unique_ptr<TPCThreadedAction> downloadAction_;
    // Written on the pool thread right before the waiting call that reads them on the main thread.
    std::string ErrorText;
    // The service's own text and its values when the message is made of them, else empty.
    std::string ErrorFormat;
    std::vector<std::string> ErrorValues;
    std::int32_t Percent = 0;
    IDownloadView& View;
    TUpdateServiceAccessor service_;
    // The main thread drops alive_ when the presenter goes; pool threads look only at self_.
    std::shared_ptr<TDownloadPresenter*> alive_;
    const std::weak_ptr<TDownloadPresenter*> self_;
};

} // namespace vistrel
