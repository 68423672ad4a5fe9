/*
 * Hands the message to std::runtime_error, whose what() returns it.
 */
#include "threads/Exception.h"

namespace vistrel {

Exception::Exception(const std::string& Message) : std::runtime_error(Message) {}

} // namespace vistrel
