// Walks a collection of the object model with its cursor.
#pragma once

#include "lumetra/ComPtr.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/OrderFailure.h"

#include <string>
#include <type_traits>

namespace orbisend {

template <class Collection, class Element, class F> void Walk(Collection* collection, F&& visit) {
    lumetra::ComPtr<Element> element;
    lumetra::HRESULT hr = collection->get_First(element.GetAddressOf());
    while (hr == lumetra::S_OK && element) {
        visit(element.Get());
        hr = collection->get_Next(element.GetAddressOf());
    }
    Check(hr, "cannot read the catalogue");
}

// Reads a property through `get` or throws with `what`.
template <class Object, class T>
T Get(Object* object, lumetra::HRESULT (Object::*get)(T*), const char* what) {
    T value{};
    Check((object->*get)(&value), std::string("cannot read ") + what);
    // Names and codes come from the service: they reach the terminal only as plain text.
    if constexpr (std::is_same_v<T, std::string>)
        return lumetra::PrintableText(value);
    return value;
}

} // namespace orbisend
