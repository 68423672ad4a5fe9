#include "core/Channel.h"

#include <utility>

namespace vistrel {

TChannel::TChannel(std::string name, std::string link) : name_(std::move(name)), link_(std::move(link)) {}

} // namespace vistrel
