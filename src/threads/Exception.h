#pragma once

// The background-work library's errors derive from the program's common exception class.
#include "platform/Exception.h"
