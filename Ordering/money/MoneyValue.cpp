#include "orbisend/ordering/MoneyValue.h"

namespace orbisend {

void MoneyValue::Add(lumetra::Money other) {
    if (state == State::Overflow)
        return;
    lumetra::Money sum;
    if (lumetra::MoneyAdd(amount, other, &sum) != lumetra::S_OK) {
        *this = Overflowed();
        return;
    }
    amount = sum;
    state = State::Valid;
}

} // namespace orbisend
