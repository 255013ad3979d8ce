// Draws one print service in the service list: the list's picture, the name
// in bold and the description below it.
#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace orbisend {

class ServiceListDelegate : public QStyledItemDelegate {
public:
    static constexpr int kDescriptionRole = Qt::UserRole + 1;

    ServiceListDelegate(const QPixmap& strip, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPixmap image_;
};

} // namespace orbisend
