// Text that must not outlive its use: card data, passwords, the queries that
// carry them. It lives in pages of its own, kept out of core dumps and out of
// swap where the system allows, and wiped before they go back. Copies are
// never made behind the caller's back: there is no copy constructor, and
// growing moves the text to new pages and wipes the old ones.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumetra {

class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view text) { append(text); }
    ~SecretText();
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    // Throws std::bad_alloc when no pages can be had.
    SecretText& append(std::string_view text);
    SecretText& append(char c) { return append(std::string_view(&c, 1)); }
    void assign(std::string_view text);
    // Wipes the text; the pages stay for the next one.
    void clear();

    std::string_view view() const { return {data_ ? data_ : "", size_}; }
    // Always ended by a zero byte.
    const char* c_str() const { return data_ ? data_ : ""; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    void reserve(std::size_t size);
    void release() noexcept;

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0; // bytes mapped
};

// Overwrites a plain string that held a secret (one an interface handed
// over as std::string) and empties it.
void WipeString(std::string* text) noexcept;

} // namespace lumetra
