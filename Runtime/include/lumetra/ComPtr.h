// Owning smart pointer for reference-counted interfaces.
#pragma once

#include "Unknown.h"

#include <type_traits>
#include <utility>

namespace lumetra {

// Owns one reference to an interface object and releases it on destruction. Construction from a
// raw pointer and copying call AddRef, while a move only carries the pointer over. Copy and move
// assignment swap with a temporary, so the old reference is released after the new one is in
// place. Adopt and Attach take over a reference without AddRef, and Detach gives it up without
// Release.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference.
    ComPtr(T* p) : p_(p) { addRef(); }
    ComPtr(const ComPtr& other) : p_(other.p_) { addRef(); }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> ComPtr(const ComPtr<U>& other) : p_(other.Get()) {
        addRef();
    }
    ~ComPtr() { release(); }

    ComPtr& operator=(const ComPtr& other) {
        // The temporary holds a second reference, so assigning a pointer to itself cannot destroy
        // the object.
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        release();
        return *this;
    }

    // Adopts a reference that the caller already owns.
    static ComPtr Adopt(T* p) {
        ComPtr c;
        c.p_ = p;
        return c;
    }
    void Attach(T* p) {
        release();
        p_ = p;
    }
    [[nodiscard]] T* Detach() { return std::exchange(p_, nullptr); }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // For out-parameters: drops the current reference first.
    T** GetAddressOf() {
        release();
        return &p_;
    }

    void Swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

    // The target is cleared first, so it is null when this pointer is empty and E_POINTER comes
    // back.
    template <class U> HRESULT As(ComPtr<U>* out) const {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (!p_)
            return E_POINTER;
        return p_->QueryInterface(U::kIID, reinterpret_cast<void**>(out->GetAddressOf()));
    }

    // Hands a new reference to an interface out-parameter.
    HRESULT CopyTo(T** out) const {
        if (!out)
            return E_INVALIDARG;
        *out = p_;
        addRef();
        return S_OK;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }

private:
    void addRef() const {
        if (p_)
            p_->AddRef();
    }
    void release() {
        // The member is null before Release runs, so a destructor that reaches back here finds it
        // empty.
        if (T* p = std::exchange(p_, nullptr))
            p->Release();
    }

    T* p_ = nullptr;
};

} // namespace lumetra
