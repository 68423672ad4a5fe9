#pragma once

#include "threads/IPCInterface.h"
#include "threads/PCObject.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

namespace vistrel {

// The kind code stored with every parameter value. Code 11 is never stored.
enum class TPCValueKind : std::uint8_t {
    Integer = 0,
    Boolean = 1,
    Char = 2,
    Extended = 3,
    String = 4,
    Pointer = 5,
    NarrowCString = 6,
    Object = 7,
    Class = 8,
    WideChar = 9,
    WideCString = 10,
    Currency = 12,
    Variant = 13,
    Interface = 14,
    WideString = 15,
    Int64 = 16,
};

// Fixed-point money value: the amount times 10,000.
struct TPCCurrency {
    std::int64_t Scaled = 0;
    friend bool operator==(const TPCCurrency&, const TPCCurrency&) = default;
};

// One typed value of a parameter list. The constructor chosen by the argument's type decides the
// kind: a wide string (std::u16string) is code 15, a narrow string (std::string, UTF-8) is
// converted to UTF-16 and stored as code 4, C-string pointers keep only the pointer.
class TPCValue {
public:
    TPCValue(std::int32_t value);
    TPCValue(bool value);
    TPCValue(char value);
    TPCValue(long double value);
    TPCValue(double value);
    TPCValue(const std::string& value);
    TPCValue(void* value);
    TPCValue(const char* value);
    TPCValue(TPCObject* value);
    TPCValue(char16_t value);
    TPCValue(const char16_t* value);
    TPCValue(TPCCurrency value);
    TPCValue(std::shared_ptr<IPCInterface> value);
    TPCValue(std::u16string value);
    TPCValue(std::int64_t value);

    // The kinds that no argument type selects on its own.
    static TPCValue String(std::u16string value);
    static TPCValue Variant(std::any value);
    static TPCValue Class(const std::type_info& value);

    TPCValueKind Kind() const { return kind_; }

    // Unchecked access for readers that have tested Kind() already.
    template <class T> const T& Get() const { return std::get<T>(value_); }

private:
    using Storage = std::variant<std::int32_t, bool, char, long double, std::u16string, void*, const char*,
                                 TPCObject*, const std::type_info*, char16_t, const char16_t*, TPCCurrency,
                                 std::any, std::shared_ptr<IPCInterface>, std::int64_t>;

    template <class T, class Argument>
    TPCValue(TPCValueKind kind, std::in_place_type_t<T> type, Argument&& value)
        : kind_(kind), value_(type, std::forward<Argument>(value)) {}

    TPCValueKind kind_;
    Storage value_;
};

using TPCValues = std::vector<TPCValue>;

} // namespace vistrel
