// The orders of the history window, newest first, as a table of number, state, time placed,
// service, prints and total. Orders arrive a page at a time; the texts of a row are made when
// a view first asks for them, so that adding tens of thousands of orders costs the GUI thread
// no formatting it does not show.
#pragma once

#include "orbisend/ordering/OrderRecord.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace orbisend {

class ResourceModule;

class OrderListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    OrderListModel(const ResourceModule& module, QObject* parent);

    void Append(std::vector<OrderRecord> orders);
    const OrderRecord* Order(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static constexpr int kColumns = 6;
    using RowTexts = std::array<QString, kColumns>;
    const RowTexts& Texts(int row) const;

    const ResourceModule& module_;
    QStringList titles_;
    std::vector<OrderRecord> orders_;
    mutable std::vector<std::optional<RowTexts>> texts_;
};

} // namespace orbisend
