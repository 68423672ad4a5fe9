#include "presenters/UpdatePresenter.h"

#include "core/Placeholders.h"
#include "languages/Gettext.h"
#include "services/UpdateService.h"
#include "threads/IPCNotifyParams.h"
#include "threads/PCParam.h"
#include "threads/PCResultProxy.h"
#include "threads/PCText.h"
#include "threads/PCThreadedAction.h"

namespace vistrel {

const bool kSelfUpdateBuilt = VISTREL_SELF_UPDATE != 0;

TUpdatePresenter::TUpdatePresenter(IUpdateView& view, TUpdateServiceAccessor service, bool selfUpdate)
    : checkAction_(std::make_unique<TPCThreadedAction>()), View(view),
      service_(service ? std::move(service) : TUpdateServiceAccessor(GetUpdateService)),
      selfUpdate_(selfUpdate), alive_(std::make_shared<TUpdatePresenter*>(this)) {
    checkAction_->SetEnabled(false);
    checkAction_->SetOnExecute([this](TPCObject* sender, const std::shared_ptr<IPCParams>& params) {
        CheckExecute(sender, params);
    });
    // The offer runs on the main thread, where the presenter is also destroyed: the weak reference
    // tells reliably whether it still exists.
    std::weak_ptr<TUpdatePresenter*> alive = alive_;
    checkAction_->SetOnAfterExecute(
        [alive](TPCObject* sender, const std::shared_ptr<IPCNotifyParams>& params) {
            if (std::shared_ptr<TUpdatePresenter*> presenter = alive.lock()) {
                (*presenter)->OfferAfterExecute(sender, params);
            }
        });
    checkAction_->SetOnException([this](TPCObject* sender, const std::exception& e, bool& handled) {
        CheckException(sender, e, handled);
    });
}

TUpdatePresenter::~TUpdatePresenter() {
    alive_.reset();
    checkAction_.reset();
}

void TUpdatePresenter::Start() {
    if (!selfUpdate_) {
        return;
    }
    checkAction_->SetEnabled(true);
    checkAction_->Execute();
}

// Results of the check: offered, then, when offered, the new version, the program's folder and
// why this user cannot change it (empty when the update can be installed).
void TUpdatePresenter::CheckExecute(TPCObject*, const std::shared_ptr<IPCParams>&) {
    TUpdateService& service = service_();
    const bool offered = service.CheckForUpdate();
    if (!offered) {
        SetResultParams({TPCValue(false)});
        return;
    }
    const std::error_code blocked = service.CheckInstallFolder();
    SetResultParams({TPCValue(true), TPCValue(WideFromUtf8(service.NewVersion())),
                     TPCValue(WideFromUtf8(service.InstallFolder())),
                     TPCValue(WideFromUtf8(blocked ? blocked.message() : std::string()))});
}

void TUpdatePresenter::OfferAfterExecute(TPCObject*, const std::shared_ptr<IPCNotifyParams>& params) {
    if (!params || params->Count() < 4 || !params->Param(0).AsBoolean()) {
        return;
    }
    const std::string reason = Utf8FromWide(params->Param(3).AsWideString());
    if (reason.empty()) {
        View.ShowDownloadDialog();
        return;
    }
    // A download that cannot be installed is not offered; the user learns how to get the version.
    const std::string version = Utf8FromWide(params->Param(1).AsWideString());
    const std::string folder = Utf8FromWide(params->Param(2).AsWideString());
    View.ShowUpdateNotice(FillPlaceholders(_(kUpdateNotInstallableText), {version, folder, reason}));
}

void TUpdatePresenter::CheckException(TPCObject*, const std::exception&, bool& handled) {
    // The check swallows its own errors; anything else is a fault the user should see.
    handled = false;
}

} // namespace vistrel
