// The collection protocol shared by every catalogue collection: zero-based
// Item, a cursor moved by First, Next and Reset, the collection as its own
// enumerator, and lookups by XPath under a container element.
#pragma once

#include "ConnectionInternal.h"
#include "Messages.h"
#include "channel/NodeReaders.h"
#include "lumetra/EnumVariant.h"
#include "lumetra/Object.h"
#include "lumetra/Text.h"
#include "xml/XmlDocument.h"

#include <string>

namespace lumetra::net {

// Everything a catalogue object or collection is made from.
struct CatalogueSource {
    XmlNodeList elements;
    XmlNode container;
    ConnectionRef connection; // may be null
};

// `Derived` supplies
//     HRESULT MakeElement(const XmlNode& element, Element** out);
// and the members its interface adds (Find, Default).
template <class Derived, class Interface, class Element>
class CatalogueCollection : public Object<Derived, Interface, IEnumVARIANT> {
public:
    explicit CatalogueCollection(CatalogueSource source) : source_(std::move(source)) {}

    HRESULT get__NewEnum(IEnumVARIANT** enumerator) override {
        if (!enumerator)
            return E_INVALIDARG;
        *enumerator = this;
        this->AddRef();
        return S_OK;
    }

    HRESULT get_Item(LONG index, Element** item) override {
        if (!item)
            return E_INVALIDARG;
        *item = nullptr;
        std::optional<XmlNode> node = source_.elements.item(index);
        if (!node)
            return E_FAIL;
        return make(*node, item);
    }

    HRESULT get_Count(LONG* count) override {
        if (!count)
            return E_INVALIDARG;
        *count = static_cast<LONG>(source_.elements.length());
        return S_OK;
    }

    HRESULT get_First(Element** item) override {
        if (!item)
            return E_INVALIDARG;
        source_.elements.reset();
        return get_Next(item);
    }

    HRESULT get_Next(Element** item) override {
        if (!item)
            return E_INVALIDARG;
        *item = nullptr;
        std::optional<XmlNode> node = source_.elements.nextNode();
        if (!node)
            return S_FALSE;
        return make(*node, item);
    }

    HRESULT Reset() override {
        source_.elements.reset();
        return S_OK;
    }

    // Enumerator: one element at a time, on the same cursor as get_Next.
    HRESULT Next(ULONG count, Variant* items, ULONG* fetched) override {
        if (!items || count != 1)
            return E_INVALIDARG;
        if (fetched)
            *fetched = 0;
        items->clear();
        ComPtr<Element> element;
        HRESULT hr = get_Next(element.GetAddressOf());
        if (hr != S_OK)
            return hr;
        *items = Variant(ComPtr<IUnknown>(element.Get()));
        if (fetched)
            *fetched = 1;
        return S_OK;
    }
    HRESULT Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT Clone(IEnumVARIANT** copy) override {
        if (copy)
            *copy = nullptr;
        return E_NOTIMPL;
    }

protected:
    const CatalogueSource& source() const { return source_; }
    // Replaces the list the protocol walks; the cursor starts again.
    void setElements(XmlNodeList elements) {
        source_.elements = std::move(elements);
        source_.elements.reset();
    }

    // The first element that `path` selects under the container. Lookup
    // paths are limited to 79 characters; a longer one matches nothing.
    HRESULT findByPath(const std::string& path, int notFoundMessage, Element** item) {
        static constexpr std::size_t kMaxPath = 79;
        *item = nullptr;
        std::optional<XmlNode> node;
        if (Utf16Length(path) <= kMaxPath)
            node = source_.container.selectSingleNode(path);
        if (!node) {
            SetErrorInfoFromResource(notFoundMessage);
            return E_FAIL;
        }
        return make(*node, item);
    }

    // Lookup paths of numeric keys show the id as an unsigned 32-bit number.
    static std::string UnsignedId(LONG id) { return std::to_string(static_cast<ULONG>(id)); }

private:
    HRESULT make(const XmlNode& node, Element** item) {
        HRESULT hr = static_cast<Derived*>(this)->MakeElement(node, item);
        if (hr == E_OUTOFMEMORY)
            SetErrorInfoFromResource(MSG_OUT_OF_MEMORY);
        return hr;
    }

    CatalogueSource source_;
};

// Guards an interface member: no exception crosses an interface.
template <class F> HRESULT Guarded(F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return E_POINTER;
    }
}

} // namespace lumetra::net
