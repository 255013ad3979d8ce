#include "checkout/CWizFinishPage.h"

#include "checkout/CheckoutStrings.h"
#include "checkout/OrderEndTexts.h"
#include "orbisend/ordering/FormatMoney.h"
#include "orbisend/ordering/OrderJournal.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <lumetra/net/LumetraOrder.h>

namespace orbisend {

CWizFinishPage::CWizFinishPage(CCheckoutWizard* wizard)
    : CWizPage(wizard, ids::kStrFinishTitle), heading_(new QLabel(this)),
      numberText_(new QLabel(Text(ids::kStrFinishNumberText), this)), number_(new QLabel(this)),
      keepNumber_(new QLabel(Text(ids::kStrFinishKeepNumber), this)), outcome_(new QLabel(this)),
      icon_(new QLabel(this)), clear_(new QCheckBox(Text(ids::kStrFinishClear), this)) {
    heading_->setObjectName(QStringLiteral("heading"));
    heading_->setWordWrap(true);
    number_->setObjectName(QStringLiteral("orderNumber"));
    number_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    number_->setAccessibleName(Text(ids::kStrOrderNumber));
    QFont big = number_->font();
    big.setPointSize(14);
    number_->setFont(big);
    keepNumber_->setWordWrap(true);
    outcome_->setObjectName(QStringLiteral("outcome"));
    outcome_->setWordWrap(true);
    outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    clear_->setObjectName(QStringLiteral("clearWorkspace"));
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon_->hide();
    auto* row = new QHBoxLayout;
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(heading_, 1);
    Body()->addLayout(row);
    Body()->addWidget(numberText_);
    Body()->addWidget(number_);
    Body()->addWidget(keepNumber_);
    Body()->addSpacing(8);
    Body()->addWidget(outcome_);
    Body()->addStretch();
    Body()->addWidget(clear_);
    // Listens to clicked and not toggled, because toggled also fires when Initialize calls
    // setChecked, and only a choice made by the user should be stored.
    connect(clear_, &QCheckBox::clicked, this, [this](bool on) {
        Wizard()->Settings().finishAutoClear = on ? 1 : 0;
        Wizard()->SaveSetting(&Wizard()->Settings().finishAutoClear);
    });
}

void CWizFinishPage::Initialize() {
    const EndMessage message = Wizard()->EndOfOrder().value_or(EndMessage::Confirmed);
    const bool confirmed = message == EndMessage::Confirmed;
    heading_->setText(
        Text(TextsForOrderEnd(message, Wizard()->StopAsked(), lumetra::S_OK).heading));
    // An order that may still be placed or finished is known by its number.
    if (confirmed || message == EndMessage::Unfinished ||
        message == EndMessage::MayHaveBeenPlaced) {
        std::string id;
        if (Order())
            Order()->get_ID(&id);
        number_->setText(QString::fromStdString(id));
        // A screen reader reads a label's name alone: the number goes there.
        number_->setAccessibleName(
            QStringLiteral("%1: %2").arg(Text(ids::kStrOrderNumber), number_->text()));
    } else {
        numberText_->hide();
        number_->hide();
        keepNumber_->hide();
    }
    if (confirmed)
        ShowOutcome();
    else if (message == EndMessage::Unfinished || message == EndMessage::MayHaveBeenPlaced)
        ShowText(Text(TextsForOrderEnd(message, false, lumetra::S_OK).result)
                     .replace(QStringLiteral("%1"), number_->text()));
    else
        outcome_->hide();
    clear_->setChecked(confirmed && Wizard()->Settings().finishAutoClear != 0);
    clear_->setEnabled(confirmed);
    icon_->setVisible(!confirmed);
}

// The service does not price a resumed order again: its total is the one the history kept
// when it was placed.
bool CWizFinishPage::ResumedTotal(lumetra::Money* total, std::string* currency) const {
    const std::int64_t id = Wizard()->Context().resumedHistoryId;
    OrderJournal* journal = Wizard()->Journal();
    if (id == 0 || !journal)
        return false;
    const std::optional<OrderRecord> record = journal->history().order(id);
    if (!record)
        return false;
    total->int64 = record->total;
    *currency = record->currency;
    return true;
}

void CWizFinishPage::ShowOutcome() {
    lumetra::net::ILumetraOrder* order = Order();
    if (!order)
        return;
    std::string currency, delivery;
    lumetra::Money total{};
    if (!ResumedTotal(&total, &currency)) {
        order->get_Currency(&currency);
        order->get_TotalPrice(&total);
    }
    order->get_DeliveryMethodName(&delivery);
    QString text =
        Text(ids::kStrFinishTotal).replace(QStringLiteral("%1"), FormatMoney(total, currency));
    if (!delivery.empty())
        text += QLatin1Char('\n') +
                Text(ids::kStrFinishNext)
                    .replace(QStringLiteral("%1"), QString::fromStdString(delivery));
    ShowText(text);
}

void CWizFinishPage::ShowText(const QString& text) {
    outcome_->setText(text);
    outcome_->setAccessibleName(text);
}

bool CWizFinishPage::validatePage() {
    // A disabled box counts as no, so an order that was not confirmed cannot ask for the workspace
    // to be cleared.
    Wizard()->RequestClearWorkspace(clear_->isEnabled() && clear_->isChecked());
    return true;
}

} // namespace orbisend
