/*
 * Keeps one process-wide handler for errors that escaped every other handler and routes a caught
 * std::exception_ptr to it. The handler sits behind a mutex. HandleApplicationException copies it
 * under the lock and calls the copy after the lock is released. An error that does not derive from
 * std::exception reaches the handler as an Exception with a generic message.
 */
#include "threads/ApplicationException.h"

#include "threads/Exception.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace vistrel {

namespace {

std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

TApplicationExceptionHandler& Handler() {
    static TApplicationExceptionHandler handler;
    return handler;
}

} // namespace

TApplicationExceptionHandler SetApplicationExceptionHandler(TApplicationExceptionHandler handler) {
    std::lock_guard lock(HandlerMutex());
    return std::exchange(vistrel::Handler(), std::move(handler));
}

void HandleApplicationException(std::exception_ptr thrown) noexcept {
    if (!thrown) {
        return;
    }
    // The handler is copied under the lock and called without it. A handler that calls
    // SetApplicationExceptionHandler therefore does not deadlock on the non-recursive mutex. A
    // handler replaced meanwhile still finishes on this copy.
    TApplicationExceptionHandler handler;
    {
        std::lock_guard lock(HandlerMutex());
        handler = Handler();
    }
    try {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::exception& error) {
            if (handler) {
                handler(error);
            } else {
                std::cerr << "Vistrel: " << error.what() << std::endl;
            }
        } catch (...) {
            // Thrown values of any other type are reported under this fixed message, since there
            // is no what() to read.
            const Exception unknown("Unknown error");
            if (handler) {
                handler(unknown);
            } else {
                std::cerr << "Vistrel: " << unknown.what() << std::endl;
            }
        }
    } catch (...) {
        // The handler failed too; nothing is left that could show it.
    }
}

} // namespace vistrel
