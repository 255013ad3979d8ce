#include "dialogs/HistoryPageLoader.h"

#include "orbisend/ordering/OrderHistory.h"

#include <QMetaObject>

namespace orbisend {

namespace {

// The first page fills the window's first screen at once; the later ones are larger, as
// each costs a query and a hand-over.
constexpr std::size_t kFirstPage = 100;
constexpr std::size_t kPage = 2000;

} // namespace

HistoryPageLoader::HistoryPageLoader(std::filesystem::path file,
                                     std::function<void(HistoryPage)> deliver)
    : deliver_(std::move(deliver)) {
    thread_ = std::thread([this, file = std::move(file)] { Run(file); });
}

HistoryPageLoader::~HistoryPageLoader() {
    stop_.store(true);
    thread_.join();
}

void HistoryPageLoader::Run(const std::filesystem::path& file) {
    const OrderHistory history(file);
    HistoryPage page;
    page.notice = history.notice();
    if (!history.isOpen()) {
        page.last = true;
        Post(std::move(page));
        return;
    }
    std::optional<OrderListPlace> after;
    for (std::size_t count = kFirstPage; !stop_.load(); count = kPage) {
        std::optional<std::vector<OrderRecord>> read = history.ordersAfter(after, count);
        if (!read) {
            page.failure = history.error();
            page.last = true;
        } else {
            page.last = read->size() < count;
            if (!read->empty())
                after = OrderListPlace{read->back().placedMs, read->back().id};
            page.orders = std::move(*read);
        }
        const bool last = page.last;
        Post(std::exchange(page, HistoryPage{}));
        if (last)
            return;
    }
}

// A page joins the one still waiting; only the first of them wakes the receiver.
void HistoryPageLoader::Post(HistoryPage page) {
    std::lock_guard lock(mutex_);
    if (waiting_) {
        std::vector<OrderRecord>& orders = waiting_->orders;
        orders.insert(orders.end(), std::make_move_iterator(page.orders.begin()),
                      std::make_move_iterator(page.orders.end()));
        waiting_->failure = std::move(page.failure);
        waiting_->last = page.last;
        return;
    }
    waiting_ = std::make_unique<HistoryPage>(std::move(page));
    QMetaObject::invokeMethod(
        &context_, [this] { Deliver(); }, Qt::QueuedConnection);
}

void HistoryPageLoader::Deliver() {
    std::unique_ptr<HistoryPage> page;
    {
        std::lock_guard lock(mutex_);
        page = std::move(waiting_);
    }
    if (page)
        deliver_(std::move(*page));
}

} // namespace orbisend
