// The main window's offer at start to resume the unfinished orders of this computer: a bar
// above the work area rather than a box, so that it stacks on no other window of the start.
#include "chrome/CUnfinishedOrderNotice.h"
#include "frame/CMainFrame.h"
#include "orbisend/ordering/OrderHistory.h"
#include "orbisend/ordering/ThisComputer.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/DismissedOrders.h"

#include <QDateTime>
#include <QLocale>
#include <QPushButton>
#include <algorithm>

namespace orbisend {

namespace {

std::vector<OrderRecord> UnfinishedHere() {
    return OrderHistory(OrderHistory::DefaultFile()).unfinishedOf(ThisComputer());
}

} // namespace

void CMainFrame::BuildUnfinishedOrderNotice() {
    unfinishedNotice_ = new CUnfinishedOrderNotice(module_.Text(ids::kStrUnfinishedResume),
                                                   module_.Text(ids::kStrUnfinishedLater),
                                                   module_.Text(ids::kStrUnfinishedDismiss));
    connect(unfinishedNotice_, &CUnfinishedOrderNotice::ResumeRequested, this,
            &CMainFrame::ResumeOffered);
    connect(unfinishedNotice_, &CUnfinishedOrderNotice::DismissRequested, this,
            &CMainFrame::DismissOffered);
    connect(unfinishedNotice_, &CUnfinishedOrderNotice::LaterRequested, this, [this] {
        offered_.clear();
        unfinishedNotice_->hide();
    });
    // Resuming needs the session the order was placed through.
    connect(this, &CMainFrame::SessionChanged, unfinishedNotice_,
            [this] { unfinishedNotice_->ResumeButton()->setEnabled(Connection() != nullptr); });
}

void CMainFrame::OfferUnfinishedOrders() {
    const DismissedOrders store(location_.KeyFolder());
    const std::set<std::string> dismissed = store.Load();
    std::set<std::string> stillDismissed;
    offered_.clear();
    for (OrderRecord& order : UnfinishedHere()) {
        const std::string name = DismissedOrders::Name(order.serviceId, order.number);
        if (dismissed.contains(name))
            stillDismissed.insert(name);
        else
            offered_.push_back(std::move(order));
    }
    // An order finished or cancelled since needs no remembering.
    if (stillDismissed != dismissed)
        store.Save(stillDismissed);
    OfferNextUnfinished();
}

void CMainFrame::OfferNextUnfinished() {
    const std::vector<OrderRecord> unfinished =
        offered_.empty() ? std::vector<OrderRecord>() : UnfinishedHere();
    std::erase_if(offered_, [&](const OrderRecord& order) {
        return std::none_of(unfinished.begin(), unfinished.end(),
                            [&](const OrderRecord& now) { return now.id == order.id; });
    });
    if (offered_.empty()) {
        unfinishedNotice_->hide();
        return;
    }
    // As it stands in the history now: pictures may have arrived since the start.
    const auto now = std::find_if(unfinished.begin(), unfinished.end(), [&](const auto& order) {
        return order.id == offered_.front().id;
    });
    offered_.front() = *now;
    const OrderRecord& order = offered_.front();
    const QString placed = QLocale().toString(
        QDateTime::fromMSecsSinceEpoch(order.placedMs).toLocalTime(), QLocale::ShortFormat);
    QString text =
        module_.Text(ids::kStrUnfinishedOffer)
            .arg(QString::fromStdString(order.number), placed,
                 QString::number(order.acknowledgedCount()), QString::number(order.photos.size()));
    if (offered_.size() > 1)
        text += QLatin1Char(' ') +
                module_.Text(ids::kStrUnfinishedMore).arg(QString::number(offered_.size() - 1));
    unfinishedNotice_->ResumeButton()->setEnabled(Connection() != nullptr);
    unfinishedNotice_->Offer(text);
}

void CMainFrame::ResumeOffered() {
    if (offered_.empty() || !Connection())
        return;
    const OrderRecord order = offered_.front();
    offered_.erase(offered_.begin());
    unfinishedNotice_->hide();
    ResumeOrder(order);
    OfferNextUnfinished();
}

void CMainFrame::DismissOffered() {
    if (offered_.empty())
        return;
    const DismissedOrders store(location_.KeyFolder());
    std::set<std::string> dismissed = store.Load();
    dismissed.insert(DismissedOrders::Name(offered_.front().serviceId, offered_.front().number));
    store.Save(dismissed);
    offered_.erase(offered_.begin());
    OfferNextUnfinished();
}

} // namespace orbisend
