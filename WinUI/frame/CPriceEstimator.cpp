/*
 * Calculates a price estimate on a worker thread and reports it through Finished on the
 * estimator's own thread. Start refuses while a run is active, otherwise it joins the previous
 * thread and launches a new one. Each run has its own flags, shared by the estimator, the worker
 * and the queued result, so a cancel reaches whichever stage the run is in.
 */
#include "frame/CPriceEstimator.h"

#include <QMetaObject>
#include <QPointer>
#include <chrono>
#include <lumetra/net/LumetraNet.h>

namespace orbisend {

// Held by shared_ptr: a queued result can still read its own cancel flag after a later Start has
// replaced run_.
struct CPriceEstimator::Run {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable wake;
};

CPriceEstimator::CPriceEstimator(QObject* parent) : QObject(parent) {
    qRegisterMetaType<orbisend::PriceEstimate>("orbisend::PriceEstimate");
}

// Cancel comes first so that Join need not sit out the minimum display time. Destroying a
// std::thread that is still joinable would end the program.
CPriceEstimator::~CPriceEstimator() {
    Cancel();
    Join();
}

bool CPriceEstimator::Running() const {
    return run_ && !run_->done.load();
}

// Returns without waiting; Running stays true until the worker sets `done`, so a Start right after
// this can still be refused.
void CPriceEstimator::Cancel() {
    if (!run_)
        return;
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the worker's
        // check of the flag and its wait.
        std::lock_guard lock(run_->mutex);
        run_->cancel = true;
    }
    run_->wake.notify_all();
}

void CPriceEstimator::Join() {
    if (thread_.joinable())
        thread_.join();
}

bool CPriceEstimator::Start(std::vector<ItemQuantity> items,
                            lumetra::net::ILumetraConnection* connection) {
    lumetra::ComPtr<lumetra::net::ILumetraConnection> held(connection);
    return Start(std::move(items),
                 [held](std::int32_t productId, std::int32_t quantity,
                        lumetra::Money* price) -> lumetra::HRESULT {
                     // A null connection does not make Start fail; each price lookup on the worker
                     // fails instead.
                     if (!held)
                         return lumetra::E_UNEXPECTED;
                     lumetra::ComPtr<lumetra::net::ILumetraProductsCollection> products;
                     lumetra::HRESULT hr = held->get_Products(products.GetAddressOf());
                     if (lumetra::Failed(hr) || !products)
                         return lumetra::E_FAIL;
                     lumetra::ComPtr<lumetra::net::ILumetraProduct> product;
                     hr = products->Find(productId, product.GetAddressOf());
                     if (lumetra::Failed(hr) || !product)
                         return lumetra::E_FAIL;
                     return product->get_IndicativeQuantityPrice(quantity, price);
                 });
}

bool CPriceEstimator::Start(std::vector<ItemQuantity> items, UnitPriceLookup lookup) {
    if (Running())
        return false;
    // The last worker has finished its work but its thread may still be joinable, and assigning
    // over a joinable std::thread would end the program.
    Join();
    ++started_;
    auto run = std::make_shared<Run>();
    run_ = run;
    thread_ = std::thread([this, run, items = std::move(items), lookup = std::move(lookup)] {
        const auto started = std::chrono::steady_clock::now();
        auto estimate = EstimatePrice(items, lookup, run->cancel);
        // A result that flashes by unnoticed looks like a glitch: it stays
        // hidden for a moment, and a cancel still stops it then.
        {
            std::unique_lock lock(run->mutex);
            // Counted from the start of the run, so a calculation that already took longer than
            // kMinimumMs is not delayed.
            run->wake.wait_until(lock, started + std::chrono::milliseconds(kMinimumMs),
                                 [&run] { return run->cancel.load(); });
        }
        if (estimate && !run->cancel) {
            // Queued to this object: dropped if the estimator is gone, and
            // the destructor joins before that anyway.
            QMetaObject::invokeMethod(
                this,
                [this, run, result = *estimate] {
                    // Checked again because Cancel may come while the result waits in the event
                    // queue.
                    if (!run->cancel)
                        emit Finished(result);
                },
                Qt::QueuedConnection);
        }
        // Set on cancelled and empty runs too; otherwise Running would stay true and block every
        // later Start.
        run->done = true;
    });
    return true;
}

} // namespace orbisend
