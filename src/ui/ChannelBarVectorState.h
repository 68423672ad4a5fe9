#pragma once

namespace vistrel {

// Marks the processor's upper AVX register halves as unused. Qt code that the view runs on a fill
// can leave them in use; until they are cleared, every SSE instruction of the next fill waits on
// them (measured: a 200,000-entry fill six times slower). Does nothing without AVX.
void ClearUpperVectorState();

} // namespace vistrel
