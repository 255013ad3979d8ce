#include "order/PriceRounding.h"

#include <cstdint>

namespace lumetra::net {

HRESULT RoundToStep(Money value, LONG stepThousandths, Money* rounded) {
    if (!rounded)
        return E_INVALIDARG;
    *rounded = value;
    // Taken as unsigned, as the service's other clients do: a negative step
    // counts as a huge one.
    std::uint32_t n = static_cast<std::uint32_t>(stepThousandths);
    if (n == 0 || n > 1000000000u)
        return S_OK;
    std::int64_t step = static_cast<std::int64_t>(n) * 10; // in ten-thousandths
    std::int64_t rest = value.int64 % step;                // with the sign of the value
    if (rest == 0)
        return S_OK;
    if (rest >= static_cast<std::int64_t>(n) * 5)
        return MoneyAdd(value, Money{step - rest}, rounded);
    return MoneySub(value, Money{rest}, rounded);
}

} // namespace lumetra::net
