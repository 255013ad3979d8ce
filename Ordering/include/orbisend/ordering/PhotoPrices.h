// The indicative price of each planned photo before an order exists: quantity prices apply to
// all prints of a product together, so each photo's unit price depends on the others.
#pragma once

#include "lumetra/Money.h"
#include "orbisend/ordering/PhotoPlan.h"

#include <vector>

namespace orbisend {

struct PhotoPrice {
    lumetra::Money unit;  // each print
    lumetra::Money price; // all prints of the photo
};

// One price per plan, in their order; `sum` learns the total. OrderFailure when the service's
// product cannot say or the sum passes the money range.
std::vector<PhotoPrice> PricePhotos(const std::vector<PhotoPlan>& plans, lumetra::Money* sum);

} // namespace orbisend
