#include "lumetra/SecretText.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

namespace lumetra {

namespace {

std::size_t PageRounded(std::size_t size) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (size + page - 1) / page * page;
}

char* MapPages(std::size_t bytes) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_DONTDUMP
    madvise(pages, bytes, MADV_DONTDUMP);
#endif
    // Kept out of swap where the limit allows; the text is wiped either way.
    mlock(pages, bytes);
    return static_cast<char*>(pages);
}

void UnmapPages(char* pages, std::size_t bytes) noexcept {
    explicit_bzero(pages, bytes);
    munlock(pages, bytes);
    munmap(pages, bytes);
}

} // namespace

SecretText::~SecretText() {
    release();
}

SecretText::SecretText(SecretText&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        release();
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    return *this;
}

SecretText& SecretText::append(std::string_view text) {
    if (text.empty())
        return *this;
    reserve(size_ + text.size() + 1);
    std::memcpy(data_ + size_, text.data(), text.size());
    size_ += text.size();
    data_[size_] = '\0';
    return *this;
}

void SecretText::assign(std::string_view text) {
    clear();
    append(text);
}

void SecretText::clear() {
    if (data_)
        explicit_bzero(data_, capacity_);
    size_ = 0;
}

void SecretText::reserve(std::size_t size) {
    if (size <= capacity_)
        return;
    // Doubling keeps a text that grows piece by piece (an answer as it
    // arrives) from being moved once a page.
    std::size_t bytes = PageRounded(std::max(size, capacity_ * 2));
    char* pages = MapPages(bytes);
    if (data_)
        std::memcpy(pages, data_, size_ + 1);
    release();
    data_ = pages;
    capacity_ = bytes;
}

void SecretText::release() noexcept {
    if (data_)
        UnmapPages(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
}

void WipeString(std::string* text) noexcept {
    if (!text)
        return;
    explicit_bzero(text->data(), text->size());
    text->clear();
}

} // namespace lumetra
