#pragma once

#include "threads/IPCInterface.h"
#include "threads/PCValue.h"

#include <vector>

namespace vistrel {

class TPCParam;

// A reference-counted list of typed values: the arguments of background work, the results it hands
// back and the parameters of its completion handler. It has no lock: one thread fills it and hands it
// over before another reads it.
class IPCParams : public virtual IPCInterface {
public:
    // The stored values from StartIndex to the end, as pointers into the list: valid while the list
    // lives and is not changed. Empty when StartIndex is at or past the end.
    virtual void GetParams(int startIndex, std::vector<const TPCValue*>& values) const = 0;
    virtual void Clear() = 0;
    virtual void SetParams(const TPCValues& values) = 0;
    virtual int Count() const = 0;
    // The list's one accessor, positioned on value Index; each call repositions the same object.
    virtual TPCParam& Param(int index) = 0;
};

} // namespace vistrel
