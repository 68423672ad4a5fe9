#include "threads/PCValue.h"

#include "threads/PCText.h"

#include <utility>

namespace vistrel {

TPCValue::TPCValue(std::int32_t Value)
    : TPCValue(TPCValueKind::Integer, std::in_place_type<std::int32_t>, Value) {}
TPCValue::TPCValue(bool Value) : TPCValue(TPCValueKind::Boolean, std::in_place_type<bool>, Value) {}
TPCValue::TPCValue(char Value) : TPCValue(TPCValueKind::Char, std::in_place_type<char>, Value) {}
TPCValue::TPCValue(long double Value)
    : TPCValue(TPCValueKind::Extended, std::in_place_type<long double>, Value) {}
TPCValue::TPCValue(double Value)
    : TPCValue(TPCValueKind::Extended, std::in_place_type<long double>, static_cast<long double>(Value)) {}
TPCValue::TPCValue(const std::string& Value)
    : TPCValue(TPCValueKind::String, std::in_place_type<std::u16string>, WideFromUtf8(Value)) {}
TPCValue::TPCValue(void* Value) : TPCValue(TPCValueKind::Pointer, std::in_place_type<void*>, Value) {}
TPCValue::TPCValue(const char* Value)
    : TPCValue(TPCValueKind::NarrowCString, std::in_place_type<const char*>, Value) {}
TPCValue::TPCValue(TPCObject* Value)
    : TPCValue(TPCValueKind::Object, std::in_place_type<TPCObject*>, Value) {}
TPCValue::TPCValue(char16_t Value) : TPCValue(TPCValueKind::WideChar, std::in_place_type<char16_t>, Value) {}
TPCValue::TPCValue(const char16_t* Value)
    : TPCValue(TPCValueKind::WideCString, std::in_place_type<const char16_t*>, Value) {}
TPCValue::TPCValue(TPCCurrency Value)
    : TPCValue(TPCValueKind::Currency, std::in_place_type<TPCCurrency>, Value) {}
TPCValue::TPCValue(std::shared_ptr<IPCInterface> Value)
    : TPCValue(TPCValueKind::Interface, std::in_place_type<std::shared_ptr<IPCInterface>>, std::move(Value)) {
}
TPCValue::TPCValue(std::u16string Value)
    : TPCValue(TPCValueKind::WideString, std::in_place_type<std::u16string>, std::move(Value)) {}
TPCValue::TPCValue(std::int64_t Value)
    : TPCValue(TPCValueKind::Int64, std::in_place_type<std::int64_t>, Value) {}

TPCValue TPCValue::String(std::u16string Value) {
    return TPCValue(TPCValueKind::String, std::in_place_type<std::u16string>, std::move(Value));
}

TPCValue TPCValue::Variant(std::any Value) {
    return TPCValue(TPCValueKind::Variant, std::in_place_type<std::any>, std::move(Value));
}

TPCValue TPCValue::Class(const std::type_info& Value) {
    return TPCValue(TPCValueKind::Class, std::in_place_type<const std::type_info*>, &Value);
}

} // namespace vistrel
