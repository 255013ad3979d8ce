#include "checkout/CWizSummaryPage.h"

#include "checkout/CheckoutStrings.h"
#include "orbisend/ordering/FormatMoney.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <lumetra/net/LumetraOrder.h>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

CWizSummaryPage::CWizSummaryPage(CCheckoutWizard* wizard)
    : CWizPage(wizard, ids::kStrSummaryTitle), list_(new QTreeWidget(this)) {
    list_->setObjectName(QStringLiteral("summary"));
    list_->setAccessibleName(Text(ids::kStrSummaryList));
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAlternatingRowColors(true);
    list_->setHeaderLabels({Text(ids::kStrSummaryItem), Text(ids::kStrSummaryUnitPrice),
                            Text(ids::kStrSummaryQuantity), Text(ids::kStrSummaryAmount)});
    // Columns 1 to 3 hold figures and are aligned right, here for the headings and in AddRow for
    // the cells.
    for (int column = 1; column < 4; ++column)
        list_->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < 4; ++column)
        list_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // A tree view's header stretches its last section by default; with that off, the amount column
    // keeps to its contents and the name column takes the spare width.
    list_->header()->setStretchLastSection(false);
    Body()->addWidget(list_);
}

// The list as parent appends the row and owns it, so nothing here deletes it. Four empty strings
// make a blank spacer row.
void CWizSummaryPage::AddRow(const QString& name, const QString& unit, const QString& quantity,
                             const QString& amount) {
    auto* row = new QTreeWidgetItem(list_, {name, unit, quantity, amount});
    for (int column = 1; column < 4; ++column)
        row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    row->setToolTip(0, name);
}

void CWizSummaryPage::Activate() {
    list_->clear();
    ILumetraOrder* order = Order();
    if (!order)
        return;
    std::string currency;
    order->get_Currency(&currency);
    auto money = [&currency](Money m) { return FormatMoney(m, currency); };

    ComPtr<ILumetraOrderBreakdownCollection> breakdown;
    LONG count = 0;
    // If the breakdown cannot be read, count stays 0 and the rows below the lines are still added.
    if (Succeeded(order->get_Breakdown(breakdown.GetAddressOf())) && breakdown)
        breakdown->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<ILumetraOrderBreak> line;
        // An unreadable line is skipped without ending the list. The total is not affected, since
        // it comes from the order and is not summed from the rows.
        if (Failed(breakdown->get_Item(i, line.GetAddressOf())) || !line)
            continue;
        std::string name;
        LONG quantity = 0;
        Money unit{}, total{};
        line->get_Name(&name);
        line->get_Quantity(&quantity);
        line->get_UnitPrice(&unit);
        line->get_TotalPrice(&total);
        AddRow(QString::fromStdString(name), money(unit), QString::number(quantity), money(total));
    }
    AddRow({}, {}, {}, {});
    // Adds a row for one of the order's amounts, given its two getters. A failed read or a zero
    // amount adds nothing. With negate, an int64 of 500 is shown as -500, so that the discount
    // reads as a deduction.
    auto optional = [&](HRESULT (ILumetraOrder::*amount)(Money*),
                        HRESULT (ILumetraOrder::*describe)(std::string*), bool negate) {
        Money value{};
        std::string text;
        if (Failed((order->*amount)(&value)) || value.int64 == 0)
            return;
        (order->*describe)(&text);
        if (negate)
            value.int64 = -value.int64;
        AddRow(QString::fromStdString(text), {}, {}, money(value));
    };
    optional(&ILumetraOrder::get_DeliveryPrice, &ILumetraOrder::get_DeliveryMethodName, false);
    optional(&ILumetraOrder::get_PromoDiscountAmount, &ILumetraOrder::get_PromoDescription, true);
    optional(&ILumetraOrder::get_TaxAmount, &ILumetraOrder::get_TaxDescription, false);
    AddRow({}, {}, {}, {});
    total_ = Money{};
    order->get_TotalPrice(&total_);
    AddRow(Text(ids::kStrSummaryTotal), {}, {}, money(total_));
    // The total was added last, so it is the last top-level item. Two lines, delivery, no discount
    // and no tax make six rows with the two spacers, and the total has index 5.
    QTreeWidgetItem* last = list_->topLevelItem(list_->topLevelItemCount() - 1);
    QFont bold = last->font(0);
    bold.setBold(true);
    for (int column = 0; column < 4; ++column)
        last->setFont(column, bold);
    list_->scrollToItem(last);
}

int CWizSummaryPage::nextId() const {
    return total_.int64 == 0 ? CCheckoutWizard::kConfirmPage : CCheckoutWizard::kPaymentPage;
}

bool CWizSummaryPage::validatePage() {
    const bool free = total_.int64 == 0;
    // Set before the early return, so that a paid order also clears a flag left by an earlier free
    // one.
    Wizard()->SetFreeOrder(free);
    if (!free || Wizard()->OrderState() == CheckoutOrderState::Started)
        return true;
    ILumetraOrder* order = Order();
    // A missing order takes the same path as a refused start: the error is shown and the page
    // stays. The state is not yet Started then, so the next click tries again.
    const HRESULT hr = order ? Call([order] { return order->Start(); }) : E_POINTER;
    if (Failed(hr)) {
        ShowError(hr, ids::kStrNotStarted);
        return false;
    }
    Wizard()->SetOrderState(CheckoutOrderState::Started);
    return true;
}

} // namespace orbisend
