#include "checkout/CWizAddressPage.h"

#include "checkout/CheckoutStrings.h"
#include "checkout/EmailAddressCheck.h"
#include "dialogs/MessageBoxPresenter.h"
#include "orbisend/ordering/CustomerSecret.h"
#include "resources/ResourceIds.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsTable.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>
#include <lumetra/net/LumetraOrder.h>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

constexpr int kNameLimit = 128;
constexpr int kZipLimit = 35;
constexpr int kShortLimit = 50;
constexpr std::size_t kCountryCodeSize = 16;
constexpr int kGenderMale = 1;

// Whether `code` appears anywhere in `list`, ignoring case; an empty code or
// list counts as not found.
bool Listed(const QString& list, const QString& code) {
    return !code.isEmpty() && !list.isEmpty() && list.contains(code, Qt::CaseInsensitive);
}

// A null country gives an empty code. Listed never finds an empty code, so a postcode is then
// required.
QString CountryCode(ILumetraCountry* country) {
    std::string code;
    if (country)
        country->get_Code(&code);
    return QString::fromStdString(code);
}

} // namespace

CWizAddressPage::CWizAddressPage(CCheckoutWizard* wizard)
    : CWizPage(wizard, ids::kStrAddressTitle) {
    auto* form = new QFormLayout;
    Body()->addLayout(form);
    gender_ = new QComboBox(this);
    gender_->setObjectName(QStringLiteral("gender"));
    gender_->addItem(Text(ids::kStrGenderMale));
    gender_->addItem(Text(ids::kStrGenderFemale));
    form->addRow(Text(ids::kStrAddressGender), gender_);

    struct FieldDef {
        const char* name;
        int limit;
        HRESULT (ILumetraCustomer::*get)(std::string*);
        HRESULT (ILumetraCustomer::*put)(const std::string&);
        bool required;
    };
    // The table is in the order of the form's rows. The country entry has no getter or setter: it
    // only holds the place where the combo box goes.
    const FieldDef fields[] = {
        {"firstName", kNameLimit, &ILumetraCustomer::get_FirstName,
         &ILumetraCustomer::put_FirstName, true},
        {"lastName", kNameLimit, &ILumetraCustomer::get_LastName, &ILumetraCustomer::put_LastName,
         true},
        {"address1", kNameLimit, &ILumetraCustomer::get_Address1, &ILumetraCustomer::put_Address1,
         true},
        {"address2", kNameLimit, &ILumetraCustomer::get_Address2, &ILumetraCustomer::put_Address2,
         false},
        {"city", kNameLimit, &ILumetraCustomer::get_City, &ILumetraCustomer::put_City, true},
        {"zip", kZipLimit, &ILumetraCustomer::get_ZIP, &ILumetraCustomer::put_ZIP, false},
        {"state", kShortLimit, &ILumetraCustomer::get_State, &ILumetraCustomer::put_State, false},
        {"country", 0, nullptr, nullptr, false},
        {"email", kNameLimit, &ILumetraCustomer::get_EmailAddress,
         &ILumetraCustomer::put_EmailAddress, true},
        {"phone", kShortLimit, &ILumetraCustomer::get_PhoneNumber,
         &ILumetraCustomer::put_PhoneNumber, false},
        {"fax", kShortLimit, &ILumetraCustomer::get_FaxNumber, &ILumetraCustomer::put_FaxNumber,
         false},
    };
    // The label strings are numbered in the order of the table, starting right after the gender
    // label: firstName takes +1, country +8 and email +9. An entry added or moved without its
    // string would shift the labels of all entries behind it.
    int labelId = ids::kStrAddressGender + 1;
    for (const FieldDef& field : fields) {
        const QString label = Text(labelId++);
        if (!field.get) {
            country_ = new QComboBox(this);
            country_->setObjectName(QString::fromLatin1(field.name));
            form->addRow(label, country_);
            continue;
        }
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(field.name));
        edit->setMaxLength(field.limit);
        form->addRow(label, edit);
        // The plain label text is stored beside the label because ShowRequirements rewrites what
        // the label shows.
        fields_.push_back({edit, field.get, field.put, field.required,
                           qobject_cast<QLabel*>(form->labelForField(edit)), label});
        // textChanged also fires for setText, not just for typing, which is why Initialize raises
        // filling_ first.
        connect(edit, &QLineEdit::textChanged, this, &CWizAddressPage::Changed);
        if (edit->objectName() == QLatin1String("zip"))
            zip_ = edit;
        if (edit->objectName() == QLatin1String("email"))
            email_ = edit;
    }
    // The labels name the controls for screen readers and take their mnemonics.
    for (int row = 0; row < form->rowCount(); ++row) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        QWidget* field = form->itemAt(row, QFormLayout::FieldRole)->widget();
        if (label && field) {
            label->setBuddy(field);
            field->setAccessibleName(
                label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        }
    }
    auto* note = new QLabel(Text(ids::kStrAddressRequiredNote), this);
    note->setObjectName(QStringLiteral("requiredNote"));
    Body()->addWidget(note);
    missing_ = new QLabel(this);
    missing_->setObjectName(QStringLiteral("missing"));
    missing_->setWordWrap(true);
    ShowAsError(missing_);
    Body()->addWidget(missing_);
    Body()->addStretch();
    connect(gender_, &QComboBox::currentIndexChanged, this, &CWizAddressPage::Changed);
    // The order matters: OnCountryChanged settles whether a postcode is needed, then Changed makes
    // the wizard ask isComplete, which relies on that answer.
    connect(country_, &QComboBox::currentIndexChanged, this, [this] {
        OnCountryChanged();
        Changed();
    });
}

void CWizAddressPage::Initialize() {
    filling_ = true;
    noPostcodeList_ = Text(ids::kStrNoPostcodeCountries);
    const QString openList = Text(ids::kStrOpenCountries);
    std::string defaultCountry;
    SettingsTable()
        .Text(names::kUserCountryCode, &defaultCountry, kCountryCodeSize)
        .Load(Wizard()->Context().keyFolder);

    ILumetraOrder* order = Order();
    // Without a connection or a customer the form stays as it was built. filling_ has to be
    // cleared on this way out as well, or later edits would be ignored.
    if (!order || Failed(order->get_Connection(connection_.GetAddressOf())) || !connection_ ||
        Failed(order->get_Customer(customer_.GetAddressOf())) || !customer_) {
        filling_ = false;
        return;
    }
    std::string password;
    customer_->get_Password(&password);
    // A password is the sign of an existing account; Send decides between Update and Create by the
    // same test.
    const bool existing = !password.empty();

    ComPtr<ILumetraService> service;
    std::string serviceCode;
    if (Succeeded(connection_->get_CurrentService(service.GetAddressOf())) && service)
        service->get_CountryCode(&serviceCode);
    const QString serviceCountry = QString::fromStdString(serviceCode);
    // The customer cannot choose a country when the service has one that is not on the open list.
    // With the service in DE, an open list of "AT CH" fixes the country to DE, while "AT DE"
    // leaves it free. Both empty cases are tested separately because Listed would report them as
    // not found and so fix the country.
    fixedCountry_ =
        !serviceCountry.isEmpty() && !openList.isEmpty() && !Listed(openList, serviceCountry);

    ComPtr<ILumetraCountry> customerCountry;
    customer_->get_Country(customerCountry.GetAddressOf());
    QString preselect;
    // A fixed country wins over everything else. An existing account keeps its own country, or
    // gets that of the system locale if it has none, and a new customer starts with the country
    // from the settings.
    if (fixedCountry_)
        preselect = serviceCountry;
    else if (existing)
        preselect = customerCountry ? CountryCode(customerCountry.Get())
                                    : QLocale::territoryToCode(QLocale().territory());
    else
        preselect = QString::fromStdString(defaultCountry);
    // This has to be worked out here, as OnCountryChanged returns early while the form is being
    // filled.
    postcodeRequired_ = !Listed(noPostcodeList_, preselect);

    bool countryMoved = false;
    ComPtr<ILumetraCountriesCollection> countries;
    LONG count = 0;
    if (Succeeded(connection_->get_Countries(countries.GetAddressOf())) && countries)
        countries->get_Count(&count);
    int selected = -1;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<ILumetraCountry> country;
        if (Failed(countries->get_Item(i, country.GetAddressOf())) || !country)
            continue;
        std::string name;
        if (Failed(country->get_LocalizedName(Wizard()->Context().languageCode, &name)) ||
            name.empty())
            country->get_Name(&name);
        // The item data is the index in the service's collection, not the row. The two differ once
        // a country is skipped: if item 1 cannot be read, item 2 sits in row 1 with data 2.
        // OnCountryChanged and Send look the country up by this data.
        country_->addItem(QString::fromStdString(name), static_cast<int>(i));
        if (selected < 0 && CountryCode(country.Get()) == preselect) {
            selected = country_->count() - 1;
            // A customer from another country is moved to the fixed one right away. countryMoved
            // then marks the page as modified, so Next saves the move even if the user types
            // nothing.
            if (fixedCountry_ && CountryCode(customerCountry.Get()) != preselect) {
                customer_->put_Country(country.Get());
                countryMoved = true;
            }
        }
    }
    // Without a match the first entry is selected.
    country_->setCurrentIndex(selected >= 0 ? selected : 0);
    country_->setEnabled(!fixedCountry_);

    LONG gender = 0;
    customer_->get_Gender(&gender);
    // Any value other than kGenderMale selects the second entry, for which Send writes 0.
    gender_->setCurrentIndex(gender == kGenderMale ? 0 : 1);
    for (const Field& field : fields_) {
        std::string value;
        (customer_.Get()->*field.get)(&value);
        field.edit->setText(QString::fromStdString(value));
    }
    filling_ = false;
    // Filling the form is no edit; only a moved country leaves something to save.
    modified_ = countryMoved;
    ShowRequirements();
    // Changed stayed silent during the filling, so the wizard is told once here to ask isComplete
    // again.
    emit completeChanged();
}

void CWizAddressPage::OnCountryChanged() {
    if (filling_ || !connection_)
        return;
    ComPtr<ILumetraCountriesCollection> countries;
    ComPtr<ILumetraCountry> country;
    if (Succeeded(connection_->get_Countries(countries.GetAddressOf())) && countries)
        countries->get_Item(country_->currentData().toInt(), country.GetAddressOf());
    // If the country cannot be fetched, its code is empty and the postcode becomes required.
    postcodeRequired_ = !Listed(noPostcodeList_, CountryCode(country.Get()));
    ShowRequirements();
}

void CWizAddressPage::Changed() {
    if (filling_)
        return;
    modified_ = true;
    ShowRequirements();
    emit completeChanged();
}

// The postcode is the one field whose need depends on the country; for the others the table
// decides.
bool CWizAddressPage::Required(const Field& field) const {
    return field.required || (field.edit == zip_ && postcodeRequired_);
}

// Text of blanks alone counts as empty. MissingText makes the same tests in the same order, so a
// new condition belongs in both; otherwise Next could be disabled with no reason shown.
bool CWizAddressPage::isComplete() const {
    for (const Field& field : fields_) {
        if (Required(field) && field.edit->text().trimmed().isEmpty())
            return false;
    }
    return email_ && IsAcceptedEmailAddress(email_->text().trimmed().toStdString());
}

QString CWizAddressPage::MissingText() const {
    QStringList missing;
    for (const Field& field : fields_) {
        // The label doubles as the field's name in the message, without mnemonic and colon:
        // "&City:" becomes "City".
        if (Required(field) && field.edit->text().trimmed().isEmpty())
            missing << QString(field.labelText).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
    }
    if (!missing.isEmpty())
        return Text(ids::kStrAddressMissing)
            .replace(QStringLiteral("%1"), missing.join(QStringLiteral(", ")));
    // A bad e-mail address is reported only once no required field is empty, so the user sees one
    // kind of problem at a time.
    if (email_ && !IsAcceptedEmailAddress(email_->text().trimmed().toStdString()))
        return Text(ids::kStrAddressBadEmail);
    return {};
}

void CWizAddressPage::ShowRequirements() {
    for (const Field& field : fields_) {
        if (!field.label)
            continue;
        const bool required = Required(field);
        // The label is built from the stored text each time. Adding the mark to the current label
        // would pile up stars, and a postcode that is no longer required could not lose its own.
        field.label->setText(required ? field.labelText + QStringLiteral(" *") : field.labelText);
        field.edit->setAccessibleDescription(required ? Text(ids::kStrAddressRequiredNote)
                                                      : QString());
    }
    const QString missing = MissingText();
    missing_->setText(missing);
    missing_->setAccessibleName(missing);
    missing_->setVisible(!missing.isEmpty());
}

bool CWizAddressPage::validatePage() {
    // An untouched page goes on without contacting the service. modified_ is cleared only when
    // Send succeeds, so after a failure the next press of Next sends again.
    if (!modified_)
        return true;
    if (!customer_)
        return false;
    return Send();
}

bool CWizAddressPage::Send() {
    ILumetraCustomer* customer = customer_.Get();
    customer->put_Gender(gender_->currentIndex() == 0 ? kGenderMale : 0);
    for (const Field& field : fields_) {
        if ((customer->*field.put)(field.edit->text().toStdString()) != S_OK) {
            ShowError(E_INVALIDARG, 0);
            field.edit->setFocus();
            return false;
        }
    }
    ComPtr<ILumetraCountriesCollection> countries;
    ComPtr<ILumetraCountry> country;
    if (Succeeded(connection_->get_Countries(countries.GetAddressOf())) && countries &&
        Succeeded(countries->get_Item(country_->currentData().toInt(), country.GetAddressOf())))
        customer->put_Country(country.Get());

    std::string password;
    customer->get_Password(&password);
    if (!password.empty()) {
        const HRESULT hr = Call([customer] { return customer->Update(); });
        if (Failed(hr)) {
            ShowError(hr, ids::kStrCustomerNotUpdated);
            return false;
        }
        modified_ = false;
        return true;
    }
    // Consent to news by e-mail is given on the payment page, never presumed.
    customer->put_NoEmail(VARIANT_TRUE);
    HRESULT hr = Call([customer] { return customer->Create(); });
    if (Failed(hr)) {
        ShowError(hr, ids::kStrCustomerNotCreated);
        return false;
    }
    std::string userName;
    customer->get_UserName(&userName);
    customer->get_Password(&password);
    userName = QString::fromStdString(userName).trimmed().toStdString();
    password = QString::fromStdString(password).trimmed().toStdString();
    if (userName.empty()) {
        // Create itself succeeded: the box has no technical detail.
        ShowError(E_FAIL, ids::kStrNewAccountWithoutName, true);
        return false;
    }
    // The order history keeps the account too, whichever account the program keeps later.
    if (!password.empty())
        Wizard()->KeepNewAccount(SealCustomerPassword(password));
    if (const auto& store = Wizard()->Context().storeCredentials) {
        // Without its password the account could never be found again: it is
        // not kept. The order goes on either way; the account exists.
        const HRESULT kept = password.empty() ? E_FAIL : store(userName, password);
        if (Failed(kept))
            WarnAccountNotKept(userName);
    }
    std::fill(password.begin(), password.end(), '\0');
    modified_ = false;
    return true;
}

// Tells the user that the new credentials were not stored. The text names the account by its user
// name and leaves the password out; Send still reports success afterwards.
void CWizAddressPage::WarnAccountNotKept(const std::string& userName) {
    MessageBoxRequest box;
    box.text = Text(ids::kStrAccountNotKept).arg(QString::fromStdString(userName));
    box.caption = Text(ids::kStrAppCaption);
    box.icon = MessageBoxRequest::Icon::Warning;
    box.topmost = true;
    box.owner = window();
    MessageBoxPresenter::Show(box);
}

} // namespace orbisend
