#pragma once

// The directory's two kinds of channel group, for code that works with both.
#include "core/Category.h"
#include "core/Country.h"
