#include "orbisend/ordering/PhotoPrices.h"

#include "orbisend/ordering/OrderFailure.h"

#include <map>

namespace orbisend {

using namespace lumetra;

std::vector<PhotoPrice> PricePhotos(const std::vector<PhotoPlan>& plans, Money* sum) {
    std::map<LONG, LONG> totals;
    for (const PhotoPlan& p : plans)
        totals[p.productId] += p.photo.quantity;
    std::vector<PhotoPrice> prices;
    *sum = Money{};
    for (const PhotoPlan& p : plans) {
        PhotoPrice price;
        Check(p.product->get_IndicativeQuantityPrice(totals[p.productId], &price.unit),
              "cannot price " + p.photo.path);
        Check(MoneyMul(price.unit, p.photo.quantity, &price.price), "price too large");
        Check(MoneyAdd(*sum, price.price, sum), "price too large");
        prices.push_back(price);
    }
    return prices;
}

} // namespace orbisend
