#pragma once

#include <cstdio>
#include <cstdlib>

// A property the reading must keep; when it does not, the input is a finding: abort so that the
// fuzzer keeps it.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
