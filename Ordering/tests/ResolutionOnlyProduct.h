// A catalogue product as far as a print file needs one: its resolution.
#pragma once

#include "lumetra/Object.h"
#include "lumetra/net/LumetraOrder.h"

namespace orbisend::test {

using namespace lumetra;
using namespace lumetra::net;

// A catalogue product as far as a print file needs one: its resolution.
class ResolutionOnlyProduct final : public Object<ResolutionOnlyProduct, ILumetraProduct> {
public:
    explicit ResolutionOnlyProduct(LONG dpi) : dpi_(dpi) {}
    HRESULT get_OptimalDPI(LONG* value) override {
        *value = dpi_;
        return S_OK;
    }
    HRESULT get_Name(std::string*) override { return E_NOTIMPL; }
    HRESULT get_ID(LONG*) override { return E_NOTIMPL; }
    HRESULT get_UnitPrice(Money*) override { return E_NOTIMPL; }
    HRESULT get_PriceQuantityBreaks(ILumetraPriceQuantityBreaksCollection**) override {
        return E_NOTIMPL;
    }
    HRESULT get_MinXRes(LONG*) override { return E_NOTIMPL; }
    HRESULT get_MinYRes(LONG*) override { return E_NOTIMPL; }
    HRESULT get_Width(LONG*) override { return E_NOTIMPL; }
    HRESULT get_Height(LONG*) override { return E_NOTIMPL; }
    HRESULT get_WidthHiRes(LONG*) override { return E_NOTIMPL; }
    HRESULT get_HeightHiRes(LONG*) override { return E_NOTIMPL; }
    HRESULT get_HasVariableWidth(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_MinAspectRatio(double*) override { return E_NOTIMPL; }
    HRESULT get_MaxAspectRatio(double*) override { return E_NOTIMPL; }
    HRESULT get_SortOrder(LONG*) override { return E_NOTIMPL; }
    HRESULT get_ProductGroup(ILumetraProductGroup**) override { return E_NOTIMPL; }
    HRESULT get_IsDefault(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_IndicativeQuantityPrice(LONG, Money*) override { return E_NOTIMPL; }

private:
    LONG dpi_;
};

} // namespace orbisend::test
