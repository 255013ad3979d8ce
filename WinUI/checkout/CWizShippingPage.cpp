#include "checkout/CWizShippingPage.h"

#include "checkout/CLumetraHyperLink.h"
#include "checkout/CheckoutStrings.h"
#include "checkout/HelpAddress.h"
#include "orbisend/ordering/FormatMoney.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <lumetra/net/LumetraOrder.h>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

constexpr int kPromoLimit = 50;

} // namespace

CWizShippingPage::CWizShippingPage(CCheckoutWizard* wizard)
    : CWizPage(wizard, ids::kStrShippingTitle), methods_(new QComboBox(this)),
      promo_(new QLineEdit(this)), promoMessage_(new QLabel(this)),
      help_(new CLumetraHyperLink(this)) {
    methods_->setObjectName(QStringLiteral("deliveryMethod"));
    methods_->setAccessibleName(LabelName(ids::kStrShippingMethod));
    promo_->setObjectName(QStringLiteral("promoCode"));
    promo_->setMaxLength(kPromoLimit);
    promo_->setAccessibleName(LabelName(ids::kStrShippingPromo));
    help_->setObjectName(QStringLiteral("deliveryHelp"));
    auto* form = new QFormLayout;
    form->addRow(Text(ids::kStrShippingMethod), methods_);
    form->addRow(Text(ids::kStrShippingPromo), promo_);
    promoMessage_->setObjectName(QStringLiteral("promoMessage"));
    promoMessage_->setWordWrap(true);
    ShowAsError(promoMessage_);
    promoMessage_->hide();
    form->addRow(QString(), promoMessage_);
    Body()->addLayout(form);
    Body()->addStretch();
    Body()->addWidget(help_);
    connect(methods_, &QComboBox::currentIndexChanged, this, &CWizShippingPage::OnMethodChosen);
    // textEdited fires for the user's typing only, so the code that Initialize puts into the field
    // does not count as a change. A refusal message disappears at the first edit, as it spoke of
    // the old code.
    connect(promo_, &QLineEdit::textEdited, this, [this] {
        modified_ = true;
        promoMessage_->hide();
    });
}

void CWizShippingPage::Initialize() {
    ILumetraOrder* order = Order();
    ComPtr<ILumetraConnection> connection = Connection();
    if (!connection)
        return;
    AttachHelp(help_, ids::kStrShippingHelp, ids::kStrHelpDeliveryTip, kHelpTopicDelivery);

    // Keeps OnMethodChosen quiet while the list fills; the first addItem selects its row and would
    // otherwise overwrite the order's method.
    filling_ = true;
    LONG current = -1;
    ComPtr<ILumetraDeliveryMethod> chosen;
    if (Succeeded(order->get_DeliveryMethod(chosen.GetAddressOf())) && chosen)
        chosen->get_ID(&current);
    // The order knows its currency once priced; the session knows it now.
    std::string currency;
    connection->get_Currency(&currency);
    ComPtr<ILumetraDeliveryMethodsCollection> methods;
    LONG count = 0;
    if (Succeeded(connection->get_DeliveryMethods(methods.GetAddressOf())) && methods)
        methods->get_Count(&count);
    // Rows of the list, with -1 for not found: the first method, the first one marked as default
    // and the one already on the order.
    int first = -1, byDefault = -1, ordered = -1;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<ILumetraDeliveryMethod> method;
        if (Failed(methods->get_Item(i, method.GetAddressOf())) || !method)
            continue;
        std::string name;
        LONG id = 0;
        VARIANT_BOOL isDefault = VARIANT_FALSE;
        method->get_Name(&name);
        method->get_ID(&id);
        method->get_IsDefault(&isDefault);
        Money price{};
        QString shown = QString::fromStdString(name);
        // A method whose price cannot be read is still offered, by its name alone.
        if (Succeeded(method->get_Price(&price)))
            shown = Text(ids::kStrDeliveryWithPrice)
                        .replace(QStringLiteral("%1"), shown)
                        .replace(QStringLiteral("%2"), FormatMoney(price, currency));
        // Carries the method's ID, which OnMethodChosen looks up with Find; the payment page's
        // list carries an index instead.
        methods_->addItem(shown, static_cast<int>(id));
        const int index = methods_->count() - 1;
        if (first < 0)
            first = index;
        if (byDefault < 0 && isDefault != VARIANT_FALSE)
            byDefault = index;
        if (id == current)
            ordered = index;
    }
    // The order's own method wins and is only displayed, not written back.
    if (ordered >= 0) {
        methods_->setCurrentIndex(ordered);
    } else {
        // Takes the default, else the first row. With three methods, the second marked as default
        // and none on the order, first is 0, byDefault is 1 and row 1 is selected.
        methods_->setCurrentIndex(byDefault >= 0 ? byDefault : first);
        filling_ = false;
        // Called directly because setCurrentIndex emits nothing when the row is already current,
        // as row 0 is after the first addItem. The order would then be left without the method
        // shown on screen.
        OnMethodChosen();
    }
    filling_ = false;
    // With fewer than two methods there is nothing to choose.
    methods_->setEnabled(methods_->count() >= 2);

    ComPtr<ILumetraCustomer> customer;
    std::string code;
    if (Succeeded(order->get_Customer(customer.GetAddressOf())) && customer)
        customer->get_PromoCode(&code);
    promo_->setText(QString::fromStdString(code));
}

QString CWizShippingPage::PromoMessage() const {
    return promoMessage_->isHidden() ? QString() : promoMessage_->text();
}

void CWizShippingPage::OnMethodChosen() {
    if (filling_)
        return;
    ILumetraOrder* order = Order();
    ComPtr<ILumetraConnection> connection = Connection();
    if (!connection)
        return;
    ComPtr<ILumetraDeliveryMethodsCollection> methods;
    ComPtr<ILumetraDeliveryMethod> method;
    // With no row selected the lookup is skipped and method stays null.
    if (methods_->currentIndex() >= 0 &&
        Succeeded(connection->get_DeliveryMethods(methods.GetAddressOf())) && methods)
        methods->Find(methods_->currentData().toInt(), method.GetAddressOf());
    order->put_DeliveryMethod(method.Get());
    modified_ = true;
}

bool CWizShippingPage::validatePage() {
    if (!modified_)
        return true;
    ILumetraOrder* order = Order();
    ComPtr<ILumetraConnection> connection = Connection();
    ComPtr<ILumetraCustomer> customer;
    if (!connection || Failed(order->get_Customer(customer.GetAddressOf())) || !customer)
        return false;
    const std::string code = promo_->text().trimmed().toStdString();
    // Set before the check, which is given the customer. An empty code is set too, so clearing the
    // field removes an earlier code, and no check is needed for it.
    customer->put_PromoCode(code);
    if (!code.empty()) {
        ILumetraConnection* c = connection.Get();
        ILumetraCustomer* who = customer.Get();
        // The lambda uses plain pointers; the ComPtrs in this function keep both objects alive
        // until Call has returned its result.
        const HRESULT hr = Call([c, who] {
            std::string description;
            return c->CheckPromoCode(who, &description);
        });
        if (Failed(hr)) {
            // One plain sentence beside the field; the service's own words
            // went to the diagnostic log.
            promoMessage_->setText(Text(ids::kStrPromoRefused));
            promoMessage_->setAccessibleName(promoMessage_->text());
            promoMessage_->show();
            promo_->setAccessibleDescription(promoMessage_->text());
            // The user stays at the field with the refused code selected for retyping. modified_
            // is still true, so the next press checks again.
            promo_->selectAll();
            promo_->setFocus();
            return false;
        }
        // Takes the refusal off the field once a code is accepted, so that a screen reader no
        // longer announces it.
        promo_->setAccessibleDescription(QString());
    }
    // Runs last because the price depends on both the delivery method and the promo code.
    const HRESULT hr = Call([order] { return order->Calculate(); });
    if (Failed(hr)) {
        ShowError(hr, ids::kStrNotCalculated);
        return false;
    }
    // Cleared only after a successful calculation; after a failure, Next repeats the whole
    // sequence.
    modified_ = false;
    return true;
}

} // namespace orbisend
