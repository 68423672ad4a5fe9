#pragma once

#include "threads/PCNotifier.h"

namespace vistrel {

// The notifier that threaded actions and action lists own.
class TPCNotifierEx : public TPCNotifier {
public:
    using TPCNotifier::TPCNotifier;
};

} // namespace vistrel
