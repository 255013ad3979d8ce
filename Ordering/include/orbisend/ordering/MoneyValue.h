// A money amount that may also be missing or too large to hold, as the
// price estimate and the order summaries carry it.
#pragma once

#include <lumetra/Money.h>

namespace orbisend {

struct MoneyValue {
    enum class State { Valid, Overflow, Empty };

    lumetra::Money amount;
    State state = State::Valid;

    static MoneyValue Of(lumetra::Money money) { return {money, State::Valid}; }
    static MoneyValue Overflowed() { return {{}, State::Overflow}; }
    static MoneyValue None() { return {{}, State::Empty}; }

    // Adds `other`, or becomes Overflow when the sum does not fit (or either
    // already overflowed).
    void Add(lumetra::Money other);
};

} // namespace orbisend
