// The main window's price estimate over 10,000 items of a few products, as
// the estimate thread runs it (the unit price is looked up once per product).
#include "frame/PriceEstimate.h"

#include <atomic>
#include <benchmark/benchmark.h>

namespace {

void EstimateTenThousandItems(benchmark::State& state) {
    std::vector<orbisend::ItemQuantity> items;
    for (int i = 0; i < 10000; ++i)
        items.push_back({101 + i % 6, static_cast<std::uint32_t>(1 + i % 3)});
    const orbisend::UnitPriceLookup lookup = [](std::int32_t, std::int32_t quantity,
                                                lumetra::Money* unit) {
        unit->int64 = quantity >= 25 ? 3900 : 4500;
        return lumetra::S_OK;
    };
    const std::atomic<bool> cancel{false};
    for (auto _ : state)
        benchmark::DoNotOptimize(orbisend::EstimatePrice(items, lookup, cancel));
}
BENCHMARK(EstimateTenThousandItems)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
