#include "presenters/UpdatePresenter.h"

#include "services/UpdateService.h"
#include "threads/IPCNotifyParams.h"
#include "threads/PCParam.h"
#include "threads/PCResultProxy.h"
#include "threads/PCThreadedAction.h"

namespace vistrel {

TUpdatePresenter::TUpdatePresenter(IUpdateView& View, TUpdateServiceAccessor Service)
    : checkAction_(std::make_unique<TPCThreadedAction>()), View(View),
      service_(Service ? std::move(Service) : TUpdateServiceAccessor(GetUpdateService)),
      alive_(std::make_shared<TUpdatePresenter*>(this)) {
    checkAction_->SetEnabled(false);
    checkAction_->SetOnExecute([this](TPCObject* Sender, const std::shared_ptr<IPCParams>& Params) {
        CheckExecute(Sender, Params);
    });
    // The offer runs on the main thread, where the presenter is also destroyed: the weak reference
    // tells reliably whether it still exists.
    std::weak_ptr<TUpdatePresenter*> alive = alive_;
    checkAction_->SetOnAfterExecute(
        [alive](TPCObject* Sender, const std::shared_ptr<IPCNotifyParams>& Params) {
            if (std::shared_ptr<TUpdatePresenter*> presenter = alive.lock()) {
                (*presenter)->OfferAfterExecute(Sender, Params);
            }
        });
    checkAction_->SetOnException([this](TPCObject* Sender, const std::exception& E, bool& Handled) {
        CheckException(Sender, E, Handled);
    });
}

TUpdatePresenter::~TUpdatePresenter() {
    alive_.reset();
    checkAction_.reset();
}

void TUpdatePresenter::Start() {
    checkAction_->SetEnabled(true);
    checkAction_->Execute();
}

void TUpdatePresenter::CheckExecute(TPCObject*, const std::shared_ptr<IPCParams>&) {
    const bool offered = service_().CheckForUpdate();
    SetResultParams({TPCValue(offered)});
}

void TUpdatePresenter::OfferAfterExecute(TPCObject*, const std::shared_ptr<IPCNotifyParams>& Params) {
    if (Params && Params->Count() > 0 && Params->Param(0).AsBoolean()) {
        View.ShowDownloadDialog();
    }
}

void TUpdatePresenter::CheckException(TPCObject*, const std::exception&, bool& Handled) {
    // The check swallows its own errors; anything else is a fault the user should see.
    Handled = false;
}

} // namespace vistrel
