#include "presenters/DownloadPresenter.h"

#include "core/Placeholders.h"
#include "languages/Gettext.h"
#include "services/UpdateException.h"
#include "services/UpdateService.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreadedAction.h"
#include "threads/Synchronizer.h"

namespace vistrel {

namespace {

// The update service's own failure texts, which are shown translated; texts of the HTTP client and
// the operating system have no catalogue entry and are shown as they stand.
constexpr const char* kServiceTexts[] = {
    N_("The downloaded file does not match the update manifest."),
    // TRANSLATORS: the first %s is the offered version, the second the program's folder, the third
    // the system's reason (for example "Permission denied").
    N_("Vistrel %s is available, but this copy cannot update itself, because its folder \"%s\" cannot be "
       "changed by you (%s). Please install the new version with your system's package manager or "
       "with administrator rights."),
    // TRANSLATORS: %s is the system's reason (for example "Exec format error").
    N_("The new version could not be started (%s). The previous version has been put back."),
    // TRANSLATORS: the first %s is why the new version could not be started, the second why the
    // previous version could not be put back, the third the file that holds it.
    N_("The new version could not be started (%s), and the previous version could not be put back "
       "(%s). It is kept as \"%s\"."),
};
// The catalogues hold the texts as written here; the service must raise the same ones.
static_assert(std::string_view(kServiceTexts[1]) == kUpdateNotInstallableText);
static_assert(std::string_view(kServiceTexts[2]) == kUpdateStartFailedText);
static_assert(std::string_view(kServiceTexts[3]) == kUpdateRestoreFailedText);

} // namespace

TDownloadPresenter::TDownloadPresenter(IDownloadView& view, TUpdateServiceAccessor service)
    : downloadAction_(std::make_unique<TPCThreadedAction>()), View(view),
      service_(service ? std::move(service) : TUpdateServiceAccessor(GetUpdateService)),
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
        [this](TPCObject*, const std::exception& e, bool& handled) { DownloadException(e, handled); });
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
    service_().DownloadUpdate([this](TUpdateService&, std::int32_t value) { DownloadProgress(value); });
}

void TDownloadPresenter::DownloadProgress(std::int32_t value) {
    Percent = value;
    OnMainThread(&TDownloadPresenter::ApplyProgress);
}

void TDownloadPresenter::DownloadException(const std::exception& e, bool& handled) {
    ErrorText = e.what();
    const auto* update = dynamic_cast<const EUpdateException*>(&e);
    ErrorFormat = update ? update->Format() : std::string();
    ErrorValues = update ? update->Values() : std::vector<std::string>();
    try {
        OnMainThread(&TDownloadPresenter::ReportError);
    } catch (const EPCThreadTerminated&) {
        // The presenter is being destroyed and stops this thread: nobody is left to tell.
    }
    handled = true;
}

void TDownloadPresenter::OnMainThread(void (TDownloadPresenter::*method)()) {
    Synchronizer().Synchronize(true, [alive = self_, method] {
        if (std::shared_ptr<TDownloadPresenter*> presenter = alive.lock()) {
            ((*presenter)->*method)();
        }
    });
}

void TDownloadPresenter::ApplyProgress() {
    View.SetProgress(Percent);
}

void TDownloadPresenter::ReportError() {
    if (ErrorFormat.empty()) {
        View.ShowError(_(ErrorText));
    } else {
        View.ShowError(FillPlaceholders(
            _(ErrorFormat), std::vector<std::string_view>(ErrorValues.begin(), ErrorValues.end())));
    }
    View.Close();
}

void TDownloadPresenter::DownloadDone() {
    View.Close();
}

} // namespace vistrel
