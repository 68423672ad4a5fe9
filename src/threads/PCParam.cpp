/*
 * Reads one value of a TPCParams as a given kind. Each As method asks Checked for the value at the
 * accessor's current index and takes it out of the TPCValue. No conversion is made, so AsInteger
 * on a stored Int64 raises EParamTypeMismatch. AsString and AsWideString both return a UTF-16
 * string but need different kinds.
 */
#include "threads/PCParam.h"

#include "threads/PCParamErrors.h"
#include "threads/PCParams.h"

namespace vistrel {

TPCParam::TPCParam(const TPCParams& owner) : owner_(owner) {}

// Goes through the owner, so an index that the list has since shrunk past raises
// EParamExceedsBounds.
TPCValueKind TPCParam::Kind() const {
    return owner_.Value(index_).Kind();
}

const TPCValue& TPCParam::Checked(TPCValueKind kind) const {
    // Value checks the bounds before the kind is compared, so an index out of range raises
    // EParamExceedsBounds, not a mismatch.
    const TPCValue& value = owner_.Value(index_);
    if (value.Kind() != kind) {
        throw EParamTypeMismatch("Type mismatch in Params");
    }
    return value;
}

bool TPCParam::AsBoolean() const {
    return Checked(TPCValueKind::Boolean).Get<bool>();
}

std::u16string TPCParam::AsWideString() const {
    return Checked(TPCValueKind::WideString).Get<std::u16string>();
}

std::int32_t TPCParam::AsInteger() const {
    return Checked(TPCValueKind::Integer).Get<std::int32_t>();
}

std::int64_t TPCParam::AsInt64() const {
    return Checked(TPCValueKind::Int64).Get<std::int64_t>();
}

char TPCParam::AsChar() const {
    return Checked(TPCValueKind::Char).Get<char>();
}

char16_t TPCParam::AsWideChar() const {
    return Checked(TPCValueKind::WideChar).Get<char16_t>();
}

long double TPCParam::AsExtended() const {
    return Checked(TPCValueKind::Extended).Get<long double>();
}

TPCCurrency TPCParam::AsCurrency() const {
    return Checked(TPCValueKind::Currency).Get<TPCCurrency>();
}

std::u16string TPCParam::AsString() const {
    return Checked(TPCValueKind::String).Get<std::u16string>();
}

void* TPCParam::AsPointer() const {
    return Checked(TPCValueKind::Pointer).Get<void*>();
}

const char* TPCParam::AsNarrowCString() const {
    return Checked(TPCValueKind::NarrowCString).Get<const char*>();
}

const char16_t* TPCParam::AsWideCString() const {
    return Checked(TPCValueKind::WideCString).Get<const char16_t*>();
}

TPCObject* TPCParam::AsObject() const {
    return Checked(TPCValueKind::Object).Get<TPCObject*>();
}

const std::type_info* TPCParam::AsClass() const {
    return Checked(TPCValueKind::Class).Get<const std::type_info*>();
}

std::any TPCParam::AsVariant() const {
    return Checked(TPCValueKind::Variant).Get<std::any>();
}

std::shared_ptr<IPCInterface> TPCParam::AsInterface() const {
    return Checked(TPCValueKind::Interface).Get<std::shared_ptr<IPCInterface>>();
}

} // namespace vistrel
