#pragma once

#include <exception>
#include <functional>

namespace vistrel {

// The application's handler for errors that nothing else handled: errors of completion handlers,
// of calls passed to the main thread and of background work that no handler took. The user
// interface sets one that shows the message in a message box; tests set their own.
using TApplicationExceptionHandler = std::function<void(const std::exception& e)>;

// Returns the handler that was set before.
TApplicationExceptionHandler SetApplicationExceptionHandler(TApplicationExceptionHandler handler);

// Hands Error to the handler (without one, the message goes to standard error). Never throws: an
// error raised by the handler itself is dropped, so the main loop goes on.
void HandleApplicationException(std::exception_ptr thrown) noexcept;

} // namespace vistrel
