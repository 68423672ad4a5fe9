#include "presenters/DownloadPresenter.h"

#include "languages/Gettext.h"
#include "services/UpdateService.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreadedAction.h"
#include "threads/Synchronizer.h"

namespace vistrel {

namespace {

// The update service's own failure texts, which are shown translated; texts of the HTTP client and
// the operating system have no catalogue entry and are shown as they stand.
[[maybe_unused]] const char* const kServiceTexts[] = {
    N_("The downloaded file does not match the update manifest."),
};

} // namespace

TDownloadPresenter::TDownloadPresenter(IDownloadView& View, TUpdateServiceAccessor Service)
    : downloadAction_(std::make_unique<TPCThreadedAction>()), View(View),
      service_(Service ? std::move(Service) : TUpdateServiceAccessor(GetUpdateService)),
      alive_(std::make_shared<TDownloadPresenter*>(this)), self_(alive_) {
    downloadAction_->SetEnabled(false);
    downloadAction_->SetOnExecute(
        [this](TPCObject*, const std::shared_ptr<IPCParams>&) { DownloadExecute(); });
    downloadAction_->SetOnAfterExecute([alive = self_](TPCObject*, const std::shared_ptr<IPCNotifyParams>&) {
        if (std::shared_ptr<TDownloadPresenter*> presenter = alive.lock()) {
            (*presenter)->DownloadDone();
        }
    });
    downloadAction_->SetOnException(
        [this](TPCObject*, const std::exception& E, bool& Handled) { DownloadException(E, Handled); });
}

TDownloadPresenter::~TDownloadPresenter() {
    alive_.reset();
    downloadAction_.reset();
}

void TDownloadPresenter::StartDownload() {
    View.LockControls();
    downloadAction_->SetEnabled(true);
    downloadAction_->Execute();
}

void TDownloadPresenter::DownloadExecute() {
    service_().DownloadUpdate([this](TUpdateService&, std::int32_t Value) { DownloadProgress(Value); });
}

void TDownloadPresenter::DownloadProgress(std::int32_t Value) {
    Percent = Value;
    OnMainThread(&TDownloadPresenter::ApplyProgress);
}

void TDownloadPresenter::DownloadException(const std::exception& E, bool& Handled) {
    ErrorText = E.what();
    try {
        OnMainThread(&TDownloadPresenter::ReportError);
    } catch (const EPCThreadTerminated&) {
        // The presenter is being destroyed and stops this thread: nobody is left to tell.
    }
    Handled = true;
}

void TDownloadPresenter::OnMainThread(void (TDownloadPresenter::*Method)()) {
    Synchronizer().Synchronize(true, [alive = self_, Method] {
        if (std::shared_ptr<TDownloadPresenter*> presenter = alive.lock()) {
            ((*presenter)->*Method)();
        }
    });
}

void TDownloadPresenter::ApplyProgress() {
    View.SetProgress(Percent);
}

void TDownloadPresenter::ReportError() {
    View.ShowError(_(ErrorText));
    View.Close();
}

void TDownloadPresenter::DownloadDone() {
    View.Close();
}

} // namespace vistrel
