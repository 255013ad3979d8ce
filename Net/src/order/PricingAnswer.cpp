#include "order/PricingAnswer.h"

#include "channel/NodeReaders.h"

namespace lumetra::net {

namespace {

HRESULT CheckRow(const XmlNode& row) {
    LONG number = 0;
    Money price;
    HRESULT hr = ReadNodeCount(row, "Qty", false, &number);
    if (Failed(hr))
        return hr;
    if (Failed(hr = ReadNodeCurrency(row, "Price", false, &price)))
        return hr;
    return ReadNodeLong(row, "Pid", false, &number);
}

} // namespace

HRESULT CheckPricingAnswer(const XmlDocument& answer) {
    XmlNode top = answer.asNode();
    for (const char* path :
         {"/*/Total", "/*/VatPercent", "/*/VatAmount", "/*/DeliveryPrice", "/*/PromoDiscount"}) {
        Money amount;
        HRESULT hr = ReadNodeCurrency(top, path, false, &amount);
        if (Failed(hr))
            return hr;
    }
    XmlNodeList rows = answer.selectNodes("/*/Row");
    while (std::optional<XmlNode> row = rows.nextNode()) {
        HRESULT hr = CheckRow(*row);
        if (Failed(hr))
            return hr;
    }
    return S_OK;
}

} // namespace lumetra::net
