/*
 * Gives the custom notifier a plain type name and adds nothing to it.
 */
#pragma once

#include "threads/PCCustomNotifier.h"

namespace vistrel {

class TPCNotifier : public TPCCustomNotifier {
public:
    using TPCCustomNotifier::TPCCustomNotifier;
};

} // namespace vistrel
