#include "orbisend/ordering/ProductGeometryRead.h"

namespace orbisend {

using lumetra::HRESULT;
using lumetra::net::ILumetraProduct;

HRESULT ReadProductGeometry(ILumetraProduct* product, ProductGeometry* result) {
    if (!result)
        return lumetra::E_INVALIDARG;
    if (!product)
        return lumetra::E_POINTER;
    ProductGeometry g;
    lumetra::LONG values[5] = {};
    lumetra::HRESULT (ILumetraProduct::*getters[5])(lumetra::LONG*) = {
        &ILumetraProduct::get_Width, &ILumetraProduct::get_Height, &ILumetraProduct::get_WidthHiRes,
        &ILumetraProduct::get_HeightHiRes, &ILumetraProduct::get_OptimalDPI};
    for (int i = 0; i < 5; ++i) {
        HRESULT hr = (product->*getters[i])(&values[i]);
        if (lumetra::Failed(hr))
            return hr;
    }
    lumetra::VARIANT_BOOL variable = 0;
    HRESULT hr = product->get_HasVariableWidth(&variable);
    if (lumetra::Succeeded(hr))
        hr = product->get_MinAspectRatio(&g.minAspectRatio);
    if (lumetra::Succeeded(hr))
        hr = product->get_MaxAspectRatio(&g.maxAspectRatio);
    if (lumetra::Failed(hr))
        return hr;
    g.width = values[0];
    g.height = values[1];
    g.widthHiRes = values[2];
    g.heightHiRes = values[3];
    g.optimalDpi = values[4];
    g.hasVariableWidth = variable != 0;
    *result = g;
    return lumetra::S_OK;
}

} // namespace orbisend
