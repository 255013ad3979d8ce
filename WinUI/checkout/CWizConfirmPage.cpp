#include "checkout/CWizConfirmPage.h"

#include "checkout/CheckoutStrings.h"
#include "orbisend/ordering/FormatMoney.h"
#include "orbisend/ordering/QualityIndicator.h"

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <lumetra/net/LumetraOrder.h>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

// Makes a label fit for screen readers and running text: "&Total:" becomes "Total". The argument
// is taken by value because remove changes the string in place.
QString Plain(QString label) {
    return label.remove(QLatin1Char('&')).remove(QLatin1Char(':'));
}

QLabel* SummaryValue(const char* name, QWidget* parent) {
    auto* value = new QLabel(parent);
    value->setObjectName(QString::fromLatin1(name));
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // This has to follow the interaction flags, because QLabel sets a focus policy of its own when
    // they change. It lets the Tab key reach the value, so that it can be read and copied.
    value->setFocusPolicy(Qt::TabFocus);
    return value;
}

} // namespace

CWizConfirmPage::CWizConfirmPage(CCheckoutWizard* wizard)
    : CWizPage(wizard, ids::kStrConfirmTitle), text_(new QLabel(this)),
      address_(SummaryValue("summaryAddress", this)),
      delivery_(SummaryValue("summaryDelivery", this)),
      payment_(SummaryValue("summaryPayment", this)),
      discount_(SummaryValue("summaryDiscount", this)), total_(SummaryValue("summaryTotal", this)),
      summary_(new QFormLayout), lowBox_(new QWidget(this)), lowList_(new QListWidget(lowBox_)),
      review_(new QPushButton(Text(ids::kStrConfirmReviewPictures), lowBox_)) {
    // Nothing before the upload can be gone back to once it starts.
    setCommitPage(true);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    text_->setObjectName(QStringLiteral("confirmText"));
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    Body()->addLayout(row);

    summary_->setObjectName(QStringLiteral("summary"));
    const std::pair<int, QLabel*> rows[] = {{ids::kStrConfirmAddress, address_},
                                            {ids::kStrConfirmDelivery, delivery_},
                                            {ids::kStrConfirmPayment, payment_},
                                            {ids::kStrConfirmDiscount, discount_},
                                            {ids::kStrConfirmTotal, total_}};
    for (const auto& [labelId, value] : rows) {
        auto* label = new QLabel(Text(labelId), this);
        label->setBuddy(value);
        summary_->addRow(label, value);
    }
    QFont bold = total_->font();
    bold.setBold(true);
    total_->setFont(bold);
    Body()->addLayout(summary_);

    // The pictures that will print blurred, and the way back to them.
    auto* low = new QVBoxLayout(lowBox_);
    low->setContentsMargins(0, 8, 0, 0);
    auto* lowHead = new QHBoxLayout;
    auto* warning = new QLabel(lowBox_);
    warning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    lowHead->addWidget(warning, 0, Qt::AlignTop);
    auto* lowText = new QLabel(Text(ids::kStrConfirmLowResolution), lowBox_);
    lowText->setWordWrap(true);
    lowHead->addWidget(lowText, 1);
    low->addLayout(lowHead);
    lowList_->setObjectName(QStringLiteral("lowResolution"));
    lowList_->setAccessibleName(lowText->text());
    lowList_->setMaximumHeight(fontMetrics().height() * 5);
    low->addWidget(lowList_);
    review_->setObjectName(QStringLiteral("reviewPictures"));
    review_->setAccessibleName(Plain(review_->text()));
    review_->setToolTip(Text(ids::kStrConfirmReviewTip));
    low->addWidget(review_, 0, Qt::AlignLeft);
    lowBox_->setObjectName(QStringLiteral("lowResolutionBox"));
    lowBox_->hide();
    Body()->addWidget(lowBox_);
    Body()->addStretch();
    connect(review_, &QPushButton::clicked, this, [this] {
        Wizard()->RequestReviewPictures();
        Wizard()->reject();
    });
}

void CWizConfirmPage::Activate() {
    // A paid order's button says that pressing it is an obligation to pay.
    const QString button =
        Text(Wizard()->FreeOrder() ? ids::kStrButtonSendFreeOrder : ids::kStrButtonPlaceOrder);
    setButtonText(QWizard::CommitButton, button);
    if (QAbstractButton* commit = Wizard()->button(QWizard::CommitButton))
        commit->setAccessibleName(Plain(button));
    // The text quotes the button by its label. Both come from the same string, so they agree for
    // free and paid orders alike.
    text_->setText(Text(ids::kStrConfirmText).replace(QStringLiteral("%1"), Plain(button)));
    ShowSummary();
    ShowLowResolution();
}

void CWizConfirmPage::ShowSummary() {
    ILumetraOrder* order = Order();
    if (!order)
        return;
    std::string currency;
    order->get_Currency(&currency);

    QStringList lines;
    ComPtr<ILumetraCustomer> customer;
    if (Succeeded(order->get_Customer(customer.GetAddressOf())) && customer) {
        auto text = [&customer](HRESULT (ILumetraCustomer::*get)(std::string*)) {
            std::string value;
            (customer.Get()->*get)(&value);
            return QString::fromStdString(value).trimmed();
        };
        ComPtr<ILumetraCountry> country;
        std::string countryName;
        if (Succeeded(customer->get_Country(country.GetAddressOf())) && country &&
            (Failed(country->get_LocalizedName(Wizard()->Context().languageCode, &countryName)) ||
             countryName.empty()))
            country->get_Name(&countryName);
        const QString place =
            QStringList{text(&ILumetraCustomer::get_ZIP), text(&ILumetraCustomer::get_City)}
                .join(QLatin1Char(' '))
                .trimmed();
        lines = {QStringList{text(&ILumetraCustomer::get_FirstName),
                             text(&ILumetraCustomer::get_LastName)}
                     .join(QLatin1Char(' '))
                     .trimmed(),
                 text(&ILumetraCustomer::get_Address1),
                 text(&ILumetraCustomer::get_Address2),
                 place,
                 text(&ILumetraCustomer::get_State),
                 QString::fromStdString(countryName)};
        lines.removeAll(QString());
    }
    address_->setText(lines.join(QLatin1Char('\n')));

    std::string deliveryName;
    order->get_DeliveryMethodName(&deliveryName);
    Money deliveryPrice{};
    order->get_DeliveryPrice(&deliveryPrice);
    delivery_->setText(
        deliveryName.empty()
            ? QString()
            : Text(ids::kStrDeliveryWithPrice)
                  .replace(QStringLiteral("%1"), QString::fromStdString(deliveryName))
                  .replace(QStringLiteral("%2"), FormatMoney(deliveryPrice, currency)));

    QString paying = Text(ids::kStrConfirmNoPayment);
    ComPtr<ILumetraPaymentMethod> method;
    if (!Wizard()->FreeOrder() && Succeeded(order->get_PaymentMethod(method.GetAddressOf())) &&
        method) {
        std::string name;
        method->get_Name(&name);
        paying = QString::fromStdString(name);
    }
    payment_->setText(paying);
    ShowDiscount(currency);

    Money total{};
    order->get_TotalPrice(&total);
    total_->setText(FormatMoney(total, currency));
    for (QLabel* value : {address_, delivery_, payment_, discount_, total_})
        value->setAccessibleName(value->text());
}

// What the promotion code takes off is seen before the order is placed, and so is its
// absence.
void CWizConfirmPage::ShowDiscount(const std::string& currency) {
    ILumetraOrder* order = Order();
    Money discount{};
    std::string promotion;
    if (Failed(order->get_PromoDiscountAmount(&discount)) || discount.int64 == 0) {
        discount_->clear();
        summary_->setRowVisible(discount_, false);
        return;
    }
    order->get_PromoDescription(&promotion);
    discount.int64 = -discount.int64;
    discount_->setText(Text(ids::kStrDeliveryWithPrice)
                           .replace(QStringLiteral("%1"), QString::fromStdString(promotion))
                           .replace(QStringLiteral("%2"), FormatMoney(discount, currency)));
    summary_->setRowVisible(discount_, true);
}

void CWizConfirmPage::ShowLowResolution() {
    lowList_->clear();
    ILumetraOrder* order = Order();
    ComPtr<ILumetraItemsCollection> items;
    LONG count = 0;
    if (order && Succeeded(order->get_Items(items.GetAddressOf())) && items)
        items->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<ILumetraItem> item;
        ULONG quality = 0;
        if (Failed(items->get_Item(i, item.GetAddressOf())) || !item ||
            Failed(item->get_ImageQualityIndex(&quality)) ||
            !QualityIndicator::IsLowResolution(static_cast<std::int32_t>(quality)))
            continue;
        std::string name;
        item->get_DisplayName(&name);
        lowList_->addItem(QString::fromStdString(name));
    }
    lowBox_->setVisible(lowList_->count() > 0);
}

QString CWizConfirmPage::AddressText() const {
    return address_->text();
}

QString CWizConfirmPage::DeliveryText() const {
    return delivery_->text();
}

QString CWizConfirmPage::PaymentText() const {
    return payment_->text();
}

QString CWizConfirmPage::DiscountText() const {
    return discount_->text();
}

QString CWizConfirmPage::TotalText() const {
    return total_->text();
}

// Reads the names back from the rows, so the result matches what the user sees, in the order of
// the items.
QStringList CWizConfirmPage::LowResolutionNames() const {
    QStringList names;
    for (int row = 0; row < lowList_->count(); ++row)
        names << lowList_->item(row)->text();
    return names;
}

bool CWizConfirmPage::CanCancel() {
    // The order state is Cancelled whatever the service answers, so the next
    // checkout starts a new session.
    Wizard()->SetOrderState(CheckoutOrderState::Cancelled);
    lumetra::net::ILumetraOrder* order = Order();
    const bool cancelled = order && Succeeded(Call([order] { return order->Cancel(); }));
    // Said to the user by whoever closes the checkout this way.
    Wizard()->SetCancelFailed(!cancelled);
    if (cancelled)
        Wizard()->RecordCancelled();
    return true;
}

} // namespace orbisend
