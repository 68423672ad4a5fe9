/*
 * Issues vzeroupper only in x86-64 builds under GCC or Clang, and only when the processor reports
 * AVX; every other build gets an empty function.
 */
#include "ui/ChannelBarVectorState.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace vistrel {

namespace {

__attribute__((target("avx"))) void ZeroUpperHalves() {
    _mm256_zeroupper();
}

} // namespace

void ClearUpperVectorState() {
    // Detected once, on the first call.
    static const bool hasAvx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    if (hasAvx) {
        ZeroUpperHalves();
    }
}

} // namespace vistrel

#else

namespace vistrel {

void ClearUpperVectorState() {}

} // namespace vistrel

#endif
