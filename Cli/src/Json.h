// A small JSON value for --json output: objects keep their key order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lumetra::cli {

// Copying a Json that holds an object or array copies the shared_ptr, so both copies refer to the
// same members and a later set or push through one shows in the other.
class Json {
public:
    using Object = std::vector<std::pair<std::string, Json>>;
    using Array = std::vector<Json>;

    Json() = default; // null
    Json(std::nullptr_t) {}
    Json(bool b) : value_(b) {}
    Json(int n) : value_(static_cast<std::int64_t>(n)) {}
    Json(long n) : value_(static_cast<std::int64_t>(n)) {}
    Json(long long n) : value_(static_cast<std::int64_t>(n)) {}
    Json(unsigned long n) : value_(static_cast<std::int64_t>(n)) {}
    Json(unsigned n) : value_(static_cast<std::int64_t>(n)) {}
    Json(double d) : value_(d) {}
    Json(std::string s) : value_(std::move(s)) {}
    // Without this overload a string literal would convert to bool and be written as true.
    Json(const char* s) : value_(std::string(s)) {}
    Json(Object o) : value_(std::make_shared<Object>(std::move(o))) {}
    Json(Array a) : value_(std::make_shared<Array>(std::move(a))) {}

    // Starts from an empty container, since set and push ignore a null value.
    static Json object() { return Json(Object{}); }
    static Json array() { return Json(Array{}); }

    // For objects: appends a member. For arrays: use push.
    Json& set(const std::string& key, Json value);
    Json& push(Json value);

    std::string dump() const;

private:
    void dumpTo(std::string& out) const;

    // monostate, the first alternative, is what a default Json holds: null.
    std::variant<std::monostate, bool, std::int64_t, double, std::string, std::shared_ptr<Object>,
                 std::shared_ptr<Array>>
        value_;
};

} // namespace lumetra::cli
