#include "checkout/CWizPaymentPage.h"

#include "checkout/CLumetraHyperLink.h"
#include "checkout/CardNumberValidator.h"
#include "checkout/CheckoutStrings.h"
#include "checkout/HelpAddress.h"
#include "dialogs/MessageBoxPresenter.h"
#include "orbisend/ordering/OrderJournal.h"
#include "resources/ResourceIds.h"
#include "settings/AppSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QVBoxLayout>
#include <lumetra/Module.h>
#include <lumetra/SecretText.h>
#include <lumetra/net/LumetraOrder.h>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

// Limits on what can be typed, counted before the surrounding spaces are trimmed.
constexpr int kNumberLimit = 30;
constexpr int kNameLimit = 250;
// Values of the connection's last status after a failed verification; PayByCard picks the message
// by them.
constexpr LONG kStatusDeclined = 40;
constexpr LONG kStatusExpired = 50;
// Counts the current year: starting from 2030, the list runs from 2030 to 2040.
constexpr int kYearsShown = 11;

} // namespace

CWizPaymentPage::CWizPaymentPage(CCheckoutWizard* wizard)
    : CWizPage(wizard, ids::kStrPaymentTitle), methods_(new QComboBox(this)),
      number_(new QLineEdit(this)), month_(new QComboBox(this)), year_(new QComboBox(this)),
      name_(new QLineEdit(this)), consent_(new QCheckBox(Text(ids::kStrPaymentConsent), this)),
      missing_(new QLabel(this)), cardMessage_(new QLabel(this)),
      help_(new CLumetraHyperLink(this)) {
    methods_->setObjectName(QStringLiteral("paymentMethod"));
    number_->setObjectName(QStringLiteral("cardNumber"));
    number_->setMaxLength(kNumberLimit);
    // Shown as typed, grouped: a masked number hides the typo the service
    // would refuse, and the card is in the user's hand anyway.
    number_->setValidator(new CardNumberValidator(number_));
    number_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                 Qt::ImhPreferNumbers);
    month_->setObjectName(QStringLiteral("expiryMonth"));
    month_->setAccessibleName(Text(ids::kStrPaymentExpiryMonth));
    month_->setPlaceholderText(Text(ids::kStrPaymentExpiryMonth));
    year_->setObjectName(QStringLiteral("expiryYear"));
    year_->setAccessibleName(Text(ids::kStrPaymentExpiryYear));
    year_->setPlaceholderText(Text(ids::kStrPaymentExpiryYear));
    name_->setObjectName(QStringLiteral("nameOnCard"));
    name_->setMaxLength(kNameLimit);
    consent_->setObjectName(QStringLiteral("emailConsent"));
    missing_->setObjectName(QStringLiteral("missing"));
    missing_->setWordWrap(true);
    ShowAsError(missing_);
    missing_->hide();
    cardMessage_->setObjectName(QStringLiteral("cardMessage"));
    cardMessage_->setWordWrap(true);
    ShowAsError(cardMessage_);
    cardMessage_->hide();
    help_->setObjectName(QStringLiteral("paymentHelp"));

    auto* expiry = new QHBoxLayout;
    expiry->addWidget(month_);
    expiry->addWidget(year_);
    expiry->addStretch();
    auto* form = new QFormLayout;
    form->addRow(Text(ids::kStrPaymentMethod), methods_);
    form->addRow(Text(ids::kStrPaymentCardNumber), number_);
    // The month chooser answers the label's key; its name says which part it is.
    auto* expiryLabel = new QLabel(Text(ids::kStrPaymentExpiry), this);
    expiryLabel->setBuddy(month_);
    form->addRow(expiryLabel, expiry);
    form->addRow(Text(ids::kStrPaymentName), name_);
    methods_->setAccessibleName(LabelName(ids::kStrPaymentMethod));
    number_->setAccessibleName(LabelName(ids::kStrPaymentCardNumber));
    name_->setAccessibleName(LabelName(ids::kStrPaymentName));
    Body()->addLayout(form);
    Body()->addWidget(missing_);
    Body()->addWidget(cardMessage_);
    Body()->addWidget(consent_);
    Body()->addStretch();
    Body()->addWidget(help_);

    connect(methods_, &QComboBox::currentIndexChanged, this, [this] { Refresh(true); });
    connect(number_, &QLineEdit::textChanged, this, [this] { Refresh(false); });
    connect(name_, &QLineEdit::textChanged, this, [this] { Refresh(false); });
    for (QComboBox* part : {month_, year_})
        connect(part, &QComboBox::currentIndexChanged, this, [this] { Refresh(false); });
}

void CWizPaymentPage::Initialize() {
    ILumetraOrder* order = Order();
    ComPtr<ILumetraConnection> connection = Connection();
    ComPtr<ILumetraCustomer> customer;
    if (!connection || Failed(order->get_Customer(customer.GetAddressOf())) || !customer)
        return;
    VARIANT_BOOL noEmail = VARIANT_FALSE;
    customer->get_NoEmail(&noEmail);
    consentSent_ = noEmail == VARIANT_FALSE;

    const CheckoutContext& context = Wizard()->Context();
    AttachHelp(help_, ids::kStrPaymentHelp, ids::kStrHelpPaymentTip, kHelpTopicPayment);

    filling_ = true;
    const std::int32_t wanted =
        context.appSettings ? context.appSettings->defaultPaymentMethodID : 0;
    ComPtr<ILumetraPaymentMethodsCollection> methods;
    LONG count = 0;
    if (Succeeded(connection->get_PaymentMethods(methods.GetAddressOf())) && methods)
        methods->get_Count(&count);
    int selected = 0;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<ILumetraPaymentMethod> method;
        if (Failed(methods->get_Item(i, method.GetAddressOf())) || !method)
            continue;
        std::string name;
        LONG id = 0;
        method->get_Name(&name);
        method->get_ID(&id);
        methods_->addItem(QString::fromStdString(name), static_cast<int>(i));
        if (id == wanted && selected == 0)
            selected = methods_->count() - 1;
    }
    methods_->setCurrentIndex(methods_->count() ? selected : -1);
    methods_->setEnabled(methods_->count() > 0);
    for (int m = 1; m <= 12; ++m)
        month_->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), m);
    const int year = QDateTime::currentDateTimeUtc().date().year();
    for (int y = year; y < year + kYearsShown; ++y)
        year_->addItem(QString::number(y), y);
    // Nothing chosen: a preset expiry looks filled in and is sent unread.
    month_->setCurrentIndex(-1);
    year_->setCurrentIndex(-1);
    consent_->setChecked(consentSent_);
    filling_ = false;
    Refresh(false);
}

void CWizPaymentPage::Activate() {
    Refresh(false);
}

ComPtr<ILumetraPaymentMethod> CWizPaymentPage::SelectedMethod() const {
    ComPtr<ILumetraConnection> connection = Connection();
    ComPtr<ILumetraPaymentMethodsCollection> methods;
    ComPtr<ILumetraPaymentMethod> method;
    if (connection && methods_->currentIndex() >= 0 &&
        Succeeded(connection->get_PaymentMethods(methods.GetAddressOf())) && methods)
        methods->get_Item(methods_->currentData().toInt(), method.GetAddressOf());
    return method;
}

// Returns -1 when no method can be read, which Refresh and isComplete treat as not being a card.
LONG CWizPaymentPage::SelectedType() const {
    LONG type = -1;
    if (ComPtr<ILumetraPaymentMethod> method = SelectedMethod())
        method->get_Type(&type);
    return type;
}

void CWizPaymentPage::Refresh(bool userChoice) {
    if (filling_)
        return;
    const bool card = SelectedType() == ZORV2_PAYMENT_TYPE_CREDIT_CARD;
    AppSettings* settings = Wizard()->Context().appSettings;
    ComPtr<ILumetraPaymentMethod> method =
        userChoice ? SelectedMethod() : ComPtr<ILumetraPaymentMethod>();
    LONG id = 0;
    if (settings && method && Succeeded(method->get_ID(&id))) {
        settings->defaultPaymentMethodID = id;
        settings->Table().Save(Wizard()->Context().keyFolder, &settings->defaultPaymentMethodID);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{number_, month_, year_, name_})
        w->setEnabled(card);
    if (!card && (!number_->text().isEmpty() || !name_->text().isEmpty())) {
        filling_ = true;
        number_->clear();
        name_->clear();
        filling_ = false;
    }
    if (userChoice)
        cardMessage_->hide();
    const QString missing = MissingText();
    missing_->setText(missing);
    missing_->setAccessibleName(missing);
    missing_->setVisible(!missing.isEmpty());
    emit completeChanged();
}

bool CWizPaymentPage::isComplete() const {
    return MissingText().isEmpty();
}

QString CWizPaymentPage::MissingText() const {
    if (SelectedType() != ZORV2_PAYMENT_TYPE_CREDIT_CARD)
        return {};
    QStringList missing;
    if (number_->text().isEmpty())
        missing << LabelName(ids::kStrPaymentCardNumber);
    if (month_->currentIndex() < 0 || year_->currentIndex() < 0)
        missing << LabelName(ids::kStrPaymentExpiry);
    if (name_->text().trimmed().isEmpty())
        missing << LabelName(ids::kStrPaymentName);
    if (missing.isEmpty())
        return {};
    return Text(ids::kStrAddressMissing)
        .replace(QStringLiteral("%1"), missing.join(QStringLiteral(", ")));
}

QString CWizPaymentPage::CardMessage() const {
    // The label's text holds markup, so the plain copy kept as its accessible name is returned.
    // isHidden tells whether the label itself was hidden, even while the page is not on screen.
    return cardMessage_->isHidden() ? QString() : cardMessage_->accessibleName();
}

void CWizPaymentPage::ShowCardMessage(int titleId, int textId) {
    const QString title = Text(titleId), text = Text(textId);
    // Both strings are escaped because the label shows rich text; a "<" or "&" in a translation
    // would otherwise be read as markup.
    cardMessage_->setText(
        QStringLiteral("<b>%1</b><br/>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped()));
    cardMessage_->setAccessibleName(title + QStringLiteral(": ") + text);
    cardMessage_->show();
    // With the whole number selected, the next key typed replaces the refused one.
    number_->selectAll();
    number_->setFocus();
    QToolTip::showText(number_->mapToGlobal(QPoint(0, number_->height())), cardMessage_->text(),
                       number_);
}

bool CWizPaymentPage::StartOrder() {
    if (startedHere_ || Wizard()->OrderState() == CheckoutOrderState::Started)
        return true;
    ILumetraOrder* order = Order();
    if (const std::string problem = Wizard()->Journal()->recordProblem(order); !problem.empty()) {
        TellHistoryNotWritable(problem);
        return false;
    }
    const HRESULT hr = Call([order] { return order->Start(); });
    if (Failed(hr)) {
        ShowError(hr, ids::kStrNotStarted);
        return false;
    }
    startedHere_ = true;
    Wizard()->SetOrderState(CheckoutOrderState::Started);
    return true;
}

void CWizPaymentPage::TellHistoryNotWritable(const std::string& problem) {
    MessageBoxRequest box;
    box.text = Text(ids::kStrHistoryNotWritable).arg(QString::fromStdString(problem));
    box.caption = Text(ids::kStrAppCaption);
    box.icon = MessageBoxRequest::Icon::Error;
    box.topmost = true;
    box.owner = window();
    MessageBoxPresenter::Show(box);
}

bool CWizPaymentPage::PayByCard(ILumetraConnection* connection) {
    ILumetraOrder* order = Order();
    ComPtr<ILumetraCreditCard> card;
    HRESULT hr = CreateInstance("Lumetra.Net.CreditCard", &card);
    if (Failed(hr) || !card) {
        ShowError(Failed(hr) ? hr : E_POINTER, ids::kStrNoCreditCard);
        return false;
    }
    if (Failed(card->put_ExpMonth(month_->currentData().toInt())) ||
        Failed(card->put_ExpYear(year_->currentData().toInt())) ||
        Failed(card->put_NameOnCard(name_->text().trimmed().toStdString())))
        return false;
    // The digits only, and that copy wiped once the card holds its own.
    std::string digits = CardNumberValidator::Digits(number_->text());
    const HRESULT numberSet = card->put_Number(digits);
    lumetra::WipeString(&digits);
    if (Failed(numberSet)) {
        ShowCardMessage(ids::kStrCardRefusedTitle, ids::kStrCardRefusedText);
        return false;
    }
    if (Failed(order->put_CreditCard(card.Get())) || !StartOrder())
        return false;
    hr = Call([order] { return order->VerifyCC(); });
    if (Succeeded(hr))
        return true;
    LONG status = 0;
    connection->get_LastZORVStatus(&status);
    if (status == kStatusDeclined)
        ShowCardMessage(ids::kStrCardDeclinedTitle, ids::kStrCardDeclinedText);
    else if (status == kStatusExpired)
        ShowCardMessage(ids::kStrCardExpiredTitle, ids::kStrCardExpiredText);
    else
        ShowCardMessage(ids::kStrCardRefusedTitle, ids::kStrCardRefusedText);
    return false;
}

bool CWizPaymentPage::validatePage() {
    cardMessage_->hide();
    ILumetraOrder* order = Order();
    ComPtr<ILumetraConnection> connection = Connection();
    ComPtr<ILumetraCustomer> customer;
    if (!connection || Failed(order->get_Customer(customer.GetAddressOf())) || !customer)
        return false;
    const bool consent = consent_->isChecked();
    // The customer is updated on the service only when the box differs from what was last sent.
    // With consentSent_ true and the box cleared, NoEmail becomes true and Update runs; if it
    // fails, consentSent_ keeps its value and the next press sends it again.
    if (consent != consentSent_) {
        ILumetraCustomer* who = customer.Get();
        customer->put_NoEmail(consent ? VARIANT_FALSE : VARIANT_TRUE);
        const HRESULT hr = Call([who] { return who->Update(); });
        if (Failed(hr)) {
            ShowError(hr, ids::kStrCustomerNotUpdated);
            return false;
        }
        consentSent_ = consent;
    }
    ComPtr<ILumetraPaymentMethodsCollection> methods;
    HRESULT hr = connection->get_PaymentMethods(methods.GetAddressOf());
    if (Failed(hr) || !methods) {
        ShowError(Failed(hr) ? hr : E_POINTER, ids::kStrNoPaymentMethods);
        return false;
    }
    ComPtr<ILumetraPaymentMethod> method;
    LONG type = -1;
    hr = methods->get_Item(methods_->currentData().toInt(), method.GetAddressOf());
    if (Succeeded(hr) && method)
        hr = method->get_Type(&type);
    // A call can succeed and still yield no object; E_POINTER then stands in, so that the error
    // box gets a failure code.
    if (Failed(hr) || !method) {
        ShowError(Failed(hr) ? hr : E_POINTER, 0);
        return false;
    }
    hr = order->put_PaymentMethod(method.Get());
    if (Failed(hr)) {
        ShowError(hr, ids::kStrPaymentNotSet);
        return false;
    }
    if (type == ZORV2_PAYMENT_TYPE_CREDIT_CARD)
        return PayByCard(connection.Get());
    // Removes a card left on the order by an earlier attempt, for a user who switches to another
    // method after a refusal.
    order->put_CreditCard(nullptr);
    return StartOrder();
}

bool CWizPaymentPage::CanCancel() {
    if (startedHere_ || Wizard()->OrderState() == CheckoutOrderState::Started) {
        ILumetraOrder* order = Order();
        // RecordCancelled is called only when the service accepted, while the state becomes
        // Cancelled either way. The wizard may close in both cases, so a failing service cannot
        // trap the user here.
        if (Succeeded(Call([order] { return order->Cancel(); })))
            Wizard()->RecordCancelled();
        Wizard()->SetOrderState(CheckoutOrderState::Cancelled);
    }
    return true;
}

} // namespace orbisend
