// Implementation base for component objects: one atomic reference count and
// an interface table built from the list of implemented interfaces.
//
//     class CFoo final : public Object<CFoo, IFoo, IFooInternal> { ... };
//     ComPtr<IFoo> foo = MakeObject<CFoo>(args...);
#pragma once

#include "ComPtr.h"

#include <atomic>
#include <limits>
#include <new>
#include <type_traits>

namespace lumetra {

namespace detail {
template <class I> bool InterfaceMatches(const IID& iid) {
    if (iid == I::kIID)
        return true;
    if constexpr (requires { typename I::Base; }) {
        return InterfaceMatches<typename I::Base>(iid);
    } else {
        return false;
    }
}
} // namespace detail

template <class Derived, class First, class... Rest> class Object : public First, public Rest... {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IUnknown::kIID) {
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        } else if (!find<First, Rest...>(iid, object)) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override {
        ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            // A destructor that waits for its background work to end may see
            // that work take and drop references to the object meanwhile:
            // they must never bring the count to zero a second time.
            refs_.store(kDestroying, std::memory_order_relaxed);
            delete static_cast<Derived*>(this);
        }
        return left;
    }

protected:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

private:
    template <class I, class... More> bool find(const IID& iid, void** object) {
        if (detail::InterfaceMatches<I>(iid)) {
            *object = static_cast<I*>(this);
            return true;
        }
        if constexpr (sizeof...(More) > 0) {
            return find<More...>(iid, object);
        } else {
            return false;
        }
    }

    static constexpr ULONG kDestroying = std::numeric_limits<ULONG>::max() / 2;
    std::atomic<ULONG> refs_{1};
};

// Creates an object with one reference, owned by the returned pointer.
// Returns null when memory runs out.
template <class T, class... Args> ComPtr<T> MakeObject(Args&&... args) {
    return ComPtr<T>::Adopt(new (std::nothrow) T(std::forward<Args>(args)...));
}

// Creates an object and hands out the requested interface through `out`.
template <class T, class I, class... Args> HRESULT CreateObject(I** out, Args&&... args) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    ComPtr<T> object = MakeObject<T>(std::forward<Args>(args)...);
    if (!object)
        return E_OUTOFMEMORY;
    return object->QueryInterface(I::kIID, reinterpret_cast<void**>(out));
}

} // namespace lumetra
