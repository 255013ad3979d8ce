// A minimal automation variant: what enumerators and generic property bags pass.
#pragma once

#include "ComPtr.h"
#include "Money.h"

#include <cstdint>
#include <string>
#include <variant>

namespace lumetra {

class Variant {
public:
    // The order must match the alternatives of value_, because type() casts the held index
    // straight to this enum.
    enum class Type { Empty, Int32, Int64, Double, Bool, Text, Money, Object };

    Variant() = default;
    Variant(std::int32_t v) : value_(v) {}
    Variant(std::int64_t v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(bool v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    // Without this overload a string literal would convert to bool, not to text. The pointer must
    // not be null.
    Variant(const char* v) : value_(std::string(v)) {}
    Variant(Money v) : value_(v) {}
    Variant(ComPtr<IUnknown> v) : value_(std::move(v)) {}

    Type type() const { return static_cast<Type>(value_.index()); }
    bool empty() const { return type() == Type::Empty; }
    void clear() { value_ = std::monostate{}; }

    // Null unless exactly T is held; nothing is converted, so get<std::int64_t>() on an Int32
    // gives null.
    template <class T> const T* get() const { return std::get_if<T>(&value_); }

private:
    std::variant<std::monostate, std::int32_t, std::int64_t, double, bool, std::string, Money,
                 ComPtr<IUnknown>>
        value_;
};

} // namespace lumetra
