#include "dialogs/OrderListModel.h"

#include "orbisend/ordering/FormatMoney.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QDateTime>
#include <QLocale>

namespace orbisend {

namespace {

int StateText(OrderState state) {
    switch (state) {
    case OrderState::Confirmed:
        return ids::kStrHistoryConfirmed;
    case OrderState::Cancelled:
        return ids::kStrHistoryCancelled;
    case OrderState::Unknown:
        return ids::kStrHistoryUnknown;
    case OrderState::Unfinished:
        break;
    }
    return ids::kStrHistoryUnfinished;
}

// The prints and the total line up on the right.
bool RightAligned(int column) {
    return column == 4 || column == 5;
}

} // namespace

OrderListModel::OrderListModel(const ResourceModule& module, QObject* parent)
    : QAbstractTableModel(parent), module_(module),
      titles_(module.Text(ids::kStrHistoryColumns).split(QLatin1Char('\n'))) {
}

void OrderListModel::Append(std::vector<OrderRecord> orders) {
    if (orders.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(orders.size()) - 1);
    orders_.insert(orders_.end(), std::make_move_iterator(orders.begin()),
                   std::make_move_iterator(orders.end()));
    texts_.resize(orders_.size());
    endInsertRows();
}

const OrderRecord* OrderListModel::Order(int row) const {
    return row >= 0 && row < rowCount() ? &orders_[static_cast<std::size_t>(row)] : nullptr;
}

int OrderListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(orders_.size());
}

int OrderListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

const OrderListModel::RowTexts& OrderListModel::Texts(int row) const {
    std::optional<RowTexts>& texts = texts_[static_cast<std::size_t>(row)];
    if (!texts) {
        const OrderRecord& o = orders_[static_cast<std::size_t>(row)];
        texts =
            RowTexts{QString::fromStdString(o.number),
                     module_.Text(StateText(o.state)),
                     QLocale().toString(QDateTime::fromMSecsSinceEpoch(o.placedMs).toLocalTime(),
                                        QLocale::ShortFormat),
                     QString::fromStdString(o.serviceName),
                     QString::number(o.prints()),
                     FormatMoney(lumetra::Money{o.total}, o.currency)};
    }
    return *texts;
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumns)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Texts(index.row())[static_cast<std::size_t>(index.column())];
    case Qt::TextAlignmentRole:
        if (RightAligned(index.column()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::AccessibleTextRole: {
        // A screen reader reads the number first, then what the other columns say.
        if (index.column() != 0)
            return {};
        const RowTexts& t = Texts(index.row());
        return module_.Text(ids::kStrHistoryRow).arg(t[0], t[1], t[2]);
    }
    default:
        return {};
    }
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size())
        return {};
    if (role == Qt::DisplayRole)
        return titles_[section];
    if (role == Qt::TextAlignmentRole && RightAligned(section))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace orbisend
