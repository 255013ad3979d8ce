/*
 * Copies a product's print values into a ProductGeometry, handing them over only when each getter
 * has succeeded.
 */
#include "ProductGeometryReader.h"

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

HRESULT ReadProductGeometry(ILumetraProduct* product, ProductGeometry* geometry) {
    if (!geometry)
        return E_INVALIDARG;
    if (!product)
        return E_POINTER;
    ProductGeometry g;
    VARIANT_BOOL variable = VARIANT_FALSE;
    HRESULT hr = S_OK;
    // Keeps the first failure. The getters are arguments, so they all run even after one has
    // failed, but a later error does not replace the first.
    auto read = [&hr](HRESULT step) {
        if (Succeeded(hr) && Failed(step))
            hr = step;
    };
    read(product->get_Width(&g.width));
    read(product->get_Height(&g.height));
    read(product->get_WidthHiRes(&g.widthHiRes));
    read(product->get_HeightHiRes(&g.heightHiRes));
    read(product->get_OptimalDPI(&g.optimalDpi));
    read(product->get_HasVariableWidth(&variable));
    read(product->get_MinAspectRatio(&g.minAspectRatio));
    read(product->get_MaxAspectRatio(&g.maxAspectRatio));
    if (Failed(hr))
        return hr;
    // A VARIANT_BOOL holds true as -1, hence the comparison with 0.
    g.hasVariableWidth = variable != 0;
    *geometry = g;
    return S_OK;
}

} // namespace orbisend
