#pragma once

#include "presenters/UpdateView.h"

#include <exception>
#include <functional>
#include <memory>

namespace vistrel {

class IPCNotifyParams;
class IPCParams;
class TPCObject;
class TPCThreadedAction;
class TUpdateService;

// Reaches the update service from a pool thread; the program's own is GetUpdateService.
using TUpdateServiceAccessor = std::function<TUpdateService&()>;

// False in builds for distribution packages, whose package manager installs new versions: such a
// build never checks for updates.
extern const bool kSelfUpdateBuilt;

// Checks for a new program version in the background and, when one is offered, asks the main
// window to show the download dialog, or, when this user cannot replace the program file, tells
// how the new version can be installed instead. Nothing is shown when there is nothing to offer.
class TUpdatePresenter {
public:
    // With SelfUpdate false, Start checks nothing.
    explicit TUpdatePresenter(IUpdateView& view, TUpdateServiceAccessor service = {},
                              bool selfUpdate = kSelfUpdateBuilt);
    // Waits for a check still running to end (at most the HTTP client's time-out); an offer not yet
    // delivered is dropped.
    ~TUpdatePresenter();
    TUpdatePresenter(const TUpdatePresenter&) = delete;
    TUpdatePresenter& operator=(const TUpdatePresenter&) = delete;

    // Starts the check in the background; construction of the caller does not wait for it.
    void Start();

private:
    void CheckExecute(TPCObject* sender, const std::shared_ptr<IPCParams>& params);
    void OfferAfterExecute(TPCObject* sender, const std::shared_ptr<IPCNotifyParams>& params);
    void CheckException(TPCObject* sender, const std::exception& e, bool& handled);

    std::unique_ptr<TPCThreadedAction> checkAction_;
    IUpdateView& View;
    TUpdateServiceAccessor service_;
    const bool selfUpdate_;
    // Lets a completion that arrives after the presenter is gone see that it is gone.
    std::shared_ptr<TUpdatePresenter*> alive_;
};

} // namespace vistrel
