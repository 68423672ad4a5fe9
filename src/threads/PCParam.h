#pragma once

#include "threads/PCValue.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

namespace vistrel {

class TPCParams;

// The accessor of one parameter list, positioned on one of its values by TPCParams::Param. Each
// reader checks the stored kind and raises EParamTypeMismatch ("Type mismatch in Params") when it
// differs.
class TPCParam {
public:
    explicit TPCParam(const TPCParams& owner);

    int Index() const { return index_; }
    TPCValueKind Kind() const;

    bool AsBoolean() const;
    std::u16string AsWideString() const;

    std::int32_t AsInteger() const;
    std::int64_t AsInt64() const;
    char AsChar() const;
    char16_t AsWideChar() const;
    long double AsExtended() const;
    TPCCurrency AsCurrency() const;
    std::u16string AsString() const;
    void* AsPointer() const;
    const char* AsNarrowCString() const;
    const char16_t* AsWideCString() const;
    TPCObject* AsObject() const;
    const std::type_info* AsClass() const;
    std::any AsVariant() const;
    std::shared_ptr<IPCInterface> AsInterface() const;

private:
    friend class TPCParams;

    // The current value when it has the given kind; the list is consulted anew on every read, so
    // an accessor left over from before a change of the list fails cleanly instead of reading
    // freed memory.
    const TPCValue& Checked(TPCValueKind kind) const;

    const TPCParams& owner_;
    int index_ = 0;
};

} // namespace vistrel
