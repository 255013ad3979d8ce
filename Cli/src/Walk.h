// Walks a collection of the object model with its cursor.
#pragma once

#include "Failure.h"
#include "lumetra/ComPtr.h"
#include "lumetra/Text.h"

#include <string>
#include <type_traits>

namespace lumetra::cli {

template <class Collection, class Element, class F> void Walk(Collection* collection, F&& visit) {
    ComPtr<Element> element;
    HRESULT hr = collection->get_First(element.GetAddressOf());
    while (hr == S_OK && element) {
        visit(element.Get());
        hr = collection->get_Next(element.GetAddressOf());
    }
    Check(hr, "cannot read the catalogue");
}

// Reads a property through `get` or throws with `what`.
template <class Object, class T>
T Get(Object* object, HRESULT (Object::*get)(T*), const char* what) {
    T value{};
    Check((object->*get)(&value), std::string("cannot read ") + what);
    // Names and codes come from the service: they reach the terminal only as plain text.
    if constexpr (std::is_same_v<T, std::string>)
        return PrintableText(value);
    return value;
}

} // namespace lumetra::cli
