/*
 * Builds each parameter value by tagging it with its kind code and storing it in the matching
 * alternative of the variant, all through one private constructor. Several kinds share an
 * alternative. Extended holds a long double for both long double and double arguments, and String
 * and WideString both hold a UTF-16 string. So Kind(), not the stored type, tells these apart.
 */
#include "threads/PCValue.h"

#include "threads/PCText.h"

#include <utility>

namespace vistrel {

TPCValue::TPCValue(std::int32_t value)
    : TPCValue(TPCValueKind::Integer, std::in_place_type<std::int32_t>, value) {}
TPCValue::TPCValue(bool value) : TPCValue(TPCValueKind::Boolean, std::in_place_type<bool>, value) {}
TPCValue::TPCValue(char value) : TPCValue(TPCValueKind::Char, std::in_place_type<char>, value) {}
TPCValue::TPCValue(long double value)
    : TPCValue(TPCValueKind::Extended, std::in_place_type<long double>, value) {}
// A double is widened to long double and stored as Extended, the same kind as a long double
// argument.
TPCValue::TPCValue(double value)
    : TPCValue(TPCValueKind::Extended, std::in_place_type<long double>, static_cast<long double>(value)) {}
// The UTF-8 text is converted to UTF-16 and the converted string is stored. The const char*
// constructor, by contrast, keeps only the pointer.
TPCValue::TPCValue(const std::string& value)
    : TPCValue(TPCValueKind::String, std::in_place_type<std::u16string>, WideFromUtf8(value)) {}
TPCValue::TPCValue(void* value) : TPCValue(TPCValueKind::Pointer, std::in_place_type<void*>, value) {}
TPCValue::TPCValue(const char* value)
    : TPCValue(TPCValueKind::NarrowCString, std::in_place_type<const char*>, value) {}
TPCValue::TPCValue(TPCObject* value)
    : TPCValue(TPCValueKind::Object, std::in_place_type<TPCObject*>, value) {}
TPCValue::TPCValue(char16_t value) : TPCValue(TPCValueKind::WideChar, std::in_place_type<char16_t>, value) {}
TPCValue::TPCValue(const char16_t* value)
    : TPCValue(TPCValueKind::WideCString, std::in_place_type<const char16_t*>, value) {}
TPCValue::TPCValue(TPCCurrency value)
    : TPCValue(TPCValueKind::Currency, std::in_place_type<TPCCurrency>, value) {}
TPCValue::TPCValue(std::shared_ptr<IPCInterface> value)
    : TPCValue(TPCValueKind::Interface, std::in_place_type<std::shared_ptr<IPCInterface>>, std::move(value)) {
}
TPCValue::TPCValue(std::u16string value)
    : TPCValue(TPCValueKind::WideString, std::in_place_type<std::u16string>, std::move(value)) {}
TPCValue::TPCValue(std::int64_t value)
    : TPCValue(TPCValueKind::Int64, std::in_place_type<std::int64_t>, value) {}

// Gives the String kind to text that is already UTF-16; the u16string constructor would tag the
// same text as WideString.
TPCValue TPCValue::String(std::u16string value) {
    return TPCValue(TPCValueKind::String, std::in_place_type<std::u16string>, std::move(value));
}

TPCValue TPCValue::Variant(std::any value) {
    return TPCValue(TPCValueKind::Variant, std::in_place_type<std::any>, std::move(value));
}

// Only the address is stored; type_info objects last for the whole program.
TPCValue TPCValue::Class(const std::type_info& value) {
    return TPCValue(TPCValueKind::Class, std::in_place_type<const std::type_info*>, &value);
}

} // namespace vistrel
