// Runs one price estimate at a time on its own thread and hands the result
// to the GUI thread. A newer request cancels the running one; the owner's
// destruction cancels and waits.
#pragma once

#include "frame/PriceEstimate.h"

#include <QObject>
#include <condition_variable>
#include <lumetra/ComPtr.h>
#include <memory>
#include <mutex>
#include <thread>

namespace lumetra::net {
class ILumetraConnection;
}

namespace orbisend {

class CPriceEstimator : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinimumMs = 100;

    explicit CPriceEstimator(QObject* parent = nullptr);
    ~CPriceEstimator() override;

    bool Running() const;
    // Asks the running estimate to stop; its result is never delivered.
    void Cancel();
    // Starts an estimate of `items`, priced by the connection's products.
    // Returns false while the previous one is still running (cancel first).
    bool Start(std::vector<ItemQuantity> items, lumetra::net::ILumetraConnection* connection);
    // The same with any price lookup (tests, benchmarks).
    bool Start(std::vector<ItemQuantity> items, UnitPriceLookup lookup);

    int StartedCount() const { return started_; }

signals:
    void Finished(const orbisend::PriceEstimate& estimate);

private:
    struct Run;
    void Join();

    std::shared_ptr<Run> run_;
    std::thread thread_;
    int started_ = 0;
};

} // namespace orbisend
