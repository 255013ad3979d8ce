#include "dialogs/CSelectServiceDlg.h"

#include "dialogs/ErrorBox.h"
#include "dialogs/MessageBoxPresenter.h"
#include "dialogs/ServiceListDelegate.h"
#include "resources/LocaleLanguage.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsTable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <lumetra/Text.h>
#include <lumetra/net/LumetraNet.h>

namespace orbisend {

namespace {

using namespace lumetra;
using namespace lumetra::net;

constexpr std::size_t kCodeSize = 16;
constexpr const char* kEnglish = "ENU";

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}
constexpr int kStepFontPoints = 22;
constexpr int kServiceListMinimumHeight = 90;

// The three stored values the dialog reads and writes.
SettingsTable ChoiceTable(std::int32_t* serviceId, std::string* country, std::string* language) {
    // The table holds pointers, through which Load writes and Save reads. The three variables must
    // therefore outlive it; the callers use it as a temporary on members.
    SettingsTable table;
    table.Number(names::kUserServiceID, serviceId)
        .Text(names::kUserCountryCode, country, kCodeSize)
        .Text(names::kUserLanguageCode, language, kCodeSize);
    return table;
}

// Makes a large, bold, greyed heading. The caller sets the buddy control, so an ampersand in the
// text gives that control a keyboard shortcut.
QLabel* StepLabel(const QString& text, int id, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Step%1").arg(id));
    QFont font = label->font();
    font.setPointSize(kStepFontPoints);
    font.setWeight(QFont::Bold);
    label->setFont(font);
    // The window text moved two thirds of the way to the background.
    QPalette palette = label->palette();
    const QColor text0 = palette.color(QPalette::WindowText);
    const QColor back = palette.color(QPalette::Window);
    // Integer blend of one colour channel, 66 percent of the way from a to b. Black text on a
    // white background gives 0 + 255 * 66 / 100 = 168, a mid grey. It also works downwards, for
    // light text on a dark background.
    auto mix = [](int a, int b) { return a + (b - a) * 66 / 100; };
    palette.setColor(QPalette::WindowText,
                     QColor(mix(text0.red(), back.red()), mix(text0.green(), back.green()),
                            mix(text0.blue(), back.blue())));
    label->setPalette(palette);
    return label;
}

std::string Upper(std::string text) {
    return ToUpperAscii(text);
}

// A service marks the end of its own countries with a name of that country
// in the pseudo-language "CP". One without the pseudo-language answers with
// the name any unknown language gets (the default translation, else the
// plain name): that is no mark.
bool MarksOtherCountries(ILumetraCountry* country) {
    std::string pseudo;
    if (country->get_LocalizedName("CP", &pseudo) != S_OK || pseudo == "*")
        return false;
    std::string plain;
    std::string anyLanguage;
    country->get_Name(&plain);
    country->get_LocalizedName("*", &anyLanguage);
    return pseudo != plain && pseudo != anyLanguage;
}

} // namespace

CSelectServiceDlg::CSelectServiceDlg(ILumetraConnection* connection, bool firstRun,
                                     const ResourceModule& module, std::filesystem::path keyFolder,
                                     AppSettings* appSettings, std::string languageCode,
                                     QWidget* parent)
    : QDialog(parent), connection_(connection), firstRun_(firstRun), module_(module),
      keyFolder_(std::move(keyFolder)), appSettings_(appSettings),
      moduleLanguage_(std::move(languageCode)) {
    setObjectName(QStringLiteral("CSelectServiceDlg"));
    setWindowTitle(module.Text(ids::kStrSelectServiceCaption));
    Iso639Table::Status status = Iso639Table::Status::Ok;
    const QByteArray table = module.Data(ids::kIso639Type, ids::kIso639Table);
    languageNames_ = Iso639Table::Parse(std::string_view(table.constData(), table.size()), &status);
    if (!table.isEmpty() && status == Iso639Table::Status::WrongFormat) {
        MessageBoxRequest box;
        box.text = QString::fromLatin1(Iso639Table::kWrongFormatMessage);
        box.icon = MessageBoxRequest::Icon::Error;
        box.topmost = true;
        MessageBoxPresenter::Show(box);
    }

    auto* layout = new QVBoxLayout(this);
    auto* countryStep = StepLabel(module.Text(ids::kStrStepCountry), ids::kCtlStepCountry, this);
    countryBox_ = new QComboBox(this);
    countryBox_->setObjectName(QStringLiteral("Country"));
    countryStep->setBuddy(countryBox_);
    auto* serviceStep = StepLabel(module.Text(ids::kStrStepService), ids::kCtlStepService, this);
    serviceList_ = new QListWidget(this);
    serviceList_->setObjectName(QStringLiteral("Service"));
    serviceList_->setItemDelegate(
        new ServiceListDelegate(module.Bitmap(ids::kBitmapServiceList), serviceList_));
    // Room for one entry at the least: on a small screen at a large scale
    // the dialog shrinks to its screen and the list scrolls, so that OK and
    // Cancel stay on it. The dialog's own size gives it more where there is.
    serviceList_->setMinimumHeight(kServiceListMinimumHeight);
    serviceStep->setBuddy(serviceList_);
    auto* languageStep = StepLabel(module.Text(ids::kStrStepLanguage), ids::kCtlStepLanguage, this);
    languageBox_ = new QComboBox(this);
    languageBox_->setObjectName(QStringLiteral("Language"));
    languageStep->setBuddy(languageBox_);
    // Screen readers name each control after its step, without the number.
    auto plain = [](const QString& text) {
        QString name = text;
        name.remove(QLatin1Char('&'));
        const qsizetype dot = name.indexOf(QLatin1String(". "));
        return dot >= 0 && dot < 3 ? name.mid(dot + 2) : name;
    };
    countryBox_->setAccessibleName(plain(countryStep->text()));
    serviceList_->setAccessibleName(plain(serviceStep->text()));
    languageBox_->setAccessibleName(plain(languageStep->text()));

    for (QWidget* w : {static_cast<QWidget*>(countryStep), static_cast<QWidget*>(countryBox_),
                       static_cast<QWidget*>(serviceStep), static_cast<QWidget*>(serviceList_),
                       static_cast<QWidget*>(languageStep), static_cast<QWidget*>(languageBox_)})
        layout->addWidget(w);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(module.Text(ids::kStrButtonOK));
    buttons->button(QDialogButtonBox::Cancel)->setText(module.Text(ids::kStrButtonCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectServiceDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectServiceDlg::reject);
    layout->addWidget(buttons);
    resize(520, 480);
}

CSelectServiceDlg::~CSelectServiceDlg() = default;

// Returns Rejected without opening a window when there is no connection, the collections cannot be
// had or no service is on offer.
int CSelectServiceDlg::Run() {
    if (!Initialise())
        return Rejected;
    return exec();
}

bool CSelectServiceDlg::Initialise() {
    if (!connection_)
        return false;
    openCountries_ = module_.String(ids::kStrOpenCountries).value_or(std::string());
    ChoiceTable(&serviceId_, &countryCode_, &languageCode_).Load(keyFolder_);
    // These copies let accept tell whether anything was changed; they must be taken before the
    // fill methods overwrite the members.
    initialServiceId_ = serviceId_;
    initialCountryCode_ = countryCode_;
    initialLanguageCode_ = languageCode_;
    // Used to pick a row in the country box. The fallback from the locale stays out of
    // countryCode_ and initialCountryCode_, so an empty stored country still differs from the one
    // accepted.
    userCountry_ = countryCode_;
    if (userCountry_.empty()) {
        // The user's own country, as the locale names it.
        userCountry_ = QLocale::territoryToCode(QLocale().territory()).toStdString();
    }
    // Both the result and the pointer are checked, since the fill methods use the collections
    // without testing them again.
    if (Failed(connection_->get_Countries(countries_.GetAddressOf())) ||
        Failed(connection_->get_Services(services_.GetAddressOf())) || !countries_ || !services_)
        return false;

    // The order matters: services are filtered by the selected country, and languages are read
    // from the selected service.
    FillCountries();
    if (!FillServices(serviceId_))
        return false;
    FillLanguages(languageCode_);
    // Connected after the first fill. FillCountries does not block signals, so an earlier
    // connection would refill services and languages while the country box is still being filled.
    connect(countryBox_, &QComboBox::currentIndexChanged, this,
            &CSelectServiceDlg::OnCountryChanged);
    connect(serviceList_, &QListWidget::currentRowChanged, this,
            &CSelectServiceDlg::OnServiceChanged);
    connect(languageBox_, &QComboBox::currentIndexChanged, this,
            &CSelectServiceDlg::OnLanguageChanged);
    return true;
}

void CSelectServiceDlg::FillCountries() {
    countryBox_->clear();
    LONG count = 0;
    countries_->get_Count(&count);
    int remembered = -1;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<ILumetraCountry> country;
        if (Failed(countries_->get_Item(i, country.GetAddressOf())) || !country)
            continue;
        if (MarksOtherCountries(country.Get())) {
            countryBox_->addItem(module_.Text(ids::kStrOtherCountries), int(i));
            break;
        }
        // The service names its countries in its own language codes, those
        // of its languages (as the checkout asks): the interface's, whole.
        std::string name;
        if (Failed(country->get_LocalizedName(moduleLanguage_, &name)) || name.empty())
            country->get_Name(&name);
        countryBox_->addItem(QString::fromStdString(name), int(i));
        std::string code;
        country->get_Code(&code);
        if (remembered < 0 && !code.empty() && code == userCountry_)
            remembered = countryBox_->count() - 1;
    }
    countryBox_->setCurrentIndex(remembered >= 0 ? remembered : 0);
}

// Goes through the collection index in the item's data. An empty result means no row is selected
// or the country could not be read.
std::string CSelectServiceDlg::SelectedCountryCode() const {
    const QVariant data = countryBox_->currentData();
    if (!data.isValid())
        return {};
    ComPtr<ILumetraCountry> country;
    if (Failed(countries_->get_Item(data.toInt(), country.GetAddressOf())) || !country)
        return {};
    std::string code;
    country->get_Code(&code);
    return code;
}

// Lists the services on offer for the selected country and selects `preselect`, or the first row
// if it is not among them. Returns false, after an error box, when the list stays empty.
bool CSelectServiceDlg::FillServices(std::int32_t preselect) {
    // Clearing and selecting would otherwise call OnServiceChanged and fill the languages from a
    // half-built list. The callers fill the languages themselves afterwards.
    const QSignalBlocker quiet(serviceList_);
    serviceList_->clear();
    const std::string country = SelectedCountryCode();
    const std::string open = Upper(openCountries_);
    LONG count = 0;
    services_->get_Count(&count);
    int remembered = -1;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<ILumetraService> service;
        if (Failed(services_->get_Item(i, service.GetAddressOf())) || !service)
            continue;
        std::string name, serviceCountry, description;
        LONG id = 0;
        service->get_Name(&name);
        service->get_ID(&id);
        service->get_CountryCode(&serviceCountry);
        // Offered if the service belongs to the country, or if its code occurs in the text of open
        // countries, in upper or lower case. With "DEU,FRA" as that text, a service of "fra" shows
        // under whichever country is selected. The test for an empty code is needed because an
        // empty string is found in any text.
        const bool offered =
            serviceCountry == country ||
            (!serviceCountry.empty() && open.find(Upper(serviceCountry)) != std::string::npos);
        if (!offered)
            continue;
        // A service without a readable description is still listed, with the text left empty.
        if (Failed(service->get_DescriptionText(&description)))
            description.clear();
        auto* item = new QListWidgetItem(QString::fromStdString(name.empty() ? "?" : name));
        // The service id travels with the row; serviceId_ and the lookup in FillLanguages both
        // come from it.
        item->setData(Qt::UserRole, int(id));
        item->setData(ServiceListDelegate::kDescriptionRole, QString::fromStdString(description));
        item->setData(Qt::AccessibleTextRole, item->text());
        item->setData(Qt::AccessibleDescriptionRole, QString::fromStdString(description));
        serviceList_->addItem(item);
        if (remembered < 0 && id == preselect)
            remembered = serviceList_->count() - 1;
    }
    // During Initialise the false result stops the dialog from opening. After a change of country
    // the window stays open with an empty list and service id -1.
    if (serviceList_->count() == 0) {
        serviceId_ = -1;
        ShowErrorBox(module_, E_FAIL, ids::kStrNoServiceForCountry, true, 0, this);
        return false;
    }
    serviceList_->setCurrentRow(remembered >= 0 ? remembered : 0);
    // Set by hand, because the blocked signals keep OnServiceChanged from doing it.
    serviceId_ = serviceList_->currentItem()->data(Qt::UserRole).toInt();
    return true;
}

void CSelectServiceDlg::FillLanguages(const std::string& preselect) {
    // Adding the first row to an empty box selects it and would signal; the direct call to
    // OnLanguageChanged at the end sets the code once, from the final row.
    const QSignalBlocker quiet(languageBox_);
    languageBox_->clear();
    languageCode_.clear();
    ComPtr<ILumetraService> service;
    ComPtr<ILumetraServiceLanguagesCollection> languages;
    // With no service selected, or none that can be read, the box stays empty and so does
    // languageCode_.
    if (!serviceList_->currentItem() ||
        Failed(services_->Find(serviceList_->currentItem()->data(Qt::UserRole).toInt(),
                               service.GetAddressOf())) ||
        !service || Failed(service->get_Languages(languages.GetAddressOf())) || !languages)
        return;
    LONG count = 0;
    languages->get_Count(&count);
    int remembered = -1;
    int serviceDefault = -1;
    std::vector<std::string> codes;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<ILumetraServiceLanguage> language;
        if (Failed(languages->get_Item(i, language.GetAddressOf())) || !language)
            continue;
        std::string code;
        language->get_Code(&code);
        // The table knows two-letter codes; services may send three letters.
        std::string name = languageNames_.NameOf(code);
        // A name equal to the code means the table had no entry. "DEU" is then tried as "DE"; if
        // that is unknown too, the name comes back as "DE" and the next test puts the full "DEU"
        // in its place.
        if (name == code && code.size() > 2)
            name = languageNames_.NameOf(code.substr(0, 2));
        if (name == code.substr(0, 2))
            name = code;
        languageBox_->addItem(QString::fromStdString(name), int(i));
        // The code is kept beside the collection index under a second role, where
        // OnLanguageChanged reads it.
        languageBox_->setItemData(languageBox_->count() - 1, QString::fromStdString(code),
                                  Qt::UserRole + 1);
        // Grows together with the box, so an index into codes is also a row number;
        // PreferredLanguageRow relies on this.
        codes.push_back(code);
        const int row = languageBox_->count() - 1;
        if (!preselect.empty() && remembered < 0 && code == preselect)
            remembered = row;
        VARIANT_BOOL isDefault = VARIANT_FALSE;
        language->get_IsDefault(&isDefault);
        // Keeps the first language marked as default. If the call sets nothing, isDefault stays
        // false and the row is passed over.
        if (serviceDefault < 0 && isDefault != VARIANT_FALSE)
            serviceDefault = row;
    }
    // The user's likely language comes before the service's own default, and the first row is the
    // last resort.
    if (preselect.empty()) {
        remembered = PreferredLanguageRow(codes);
        if (remembered < 0)
            remembered = serviceDefault;
    }
    languageBox_->setCurrentIndex(remembered >= 0 ? remembered : 0);
    OnLanguageChanged();
}

int CSelectServiceDlg::PreferredLanguageRow(const std::vector<std::string>& codes) const {
    // The user's own language, then the one the program speaks, then
    // English; a code of the same language from another region will do
    // ("FRS" for "FRA").
    for (const std::string& wanted :
         {LocaleLanguage::UserLanguage(), moduleLanguage_, std::string(kEnglish)}) {
        // Two letters are needed for the comparison by language; an unknown or empty code is
        // skipped.
        if (wanted.size() < 2)
            continue;
        // The full code is sought in all rows before the first two letters are. For "FRA" in
        // "FRS", "FRA" this gives row 1, although row 0 has the same language.
        for (bool sameRegion : {true, false}) {
            for (std::size_t row = 0; row < codes.size(); ++row) {
                const std::string& code = codes[row];
                if (sameRegion ? EqualsIgnoreCase(code, wanted)
                               : code.size() >= 2 &&
                                     EqualsIgnoreCase(code.substr(0, 2), wanted.substr(0, 2)))
                    return static_cast<int>(row);
            }
        }
    }
    return -1;
}

void CSelectServiceDlg::OnCountryChanged() {
    // No stored service applies to a new country, so -1 is passed and the first row is normally
    // taken. Services must be filled before languages, which depend on the selected row.
    FillServices(-1);
    FillLanguages({});
}

void CSelectServiceDlg::OnServiceChanged() {
    // Without a current item the last id stays as it is, and FillLanguages then empties the
    // language box.
    if (QListWidgetItem* item = serviceList_->currentItem())
        serviceId_ = item->data(Qt::UserRole).toInt();
    FillLanguages({});
}

void CSelectServiceDlg::OnLanguageChanged() {
    // With no row selected the data is invalid and converts to an empty code.
    languageCode_ = languageBox_->currentData(Qt::UserRole + 1).toString().toStdString();
}

void CSelectServiceDlg::accept() {
    // The country has no member kept up to date by its handler, so it is read here, before the
    // comparison and before saving.
    countryCode_ = SelectedCountryCode();
    bool resetProduct = firstRun_;
    if (!firstRun_) {
        // Nothing has changed: the dialog ends as rejected, writes nothing and lets the caller
        // skip whatever follows a new choice.
        if (serviceId_ == initialServiceId_ && countryCode_ == initialCountryCode_ &&
            languageCode_ == initialLanguageCode_) {
            reject();
            return;
        }
        // A new country or language with the same service keeps the default product; a different
        // service clears it, as the first run does.
        resetProduct = serviceId_ != initialServiceId_;
    }
    // appSettings_ may be null, in which case the product default is left alone and the choice is
    // still saved.
    if (resetProduct && appSettings_) {
        appSettings_->defaultProductID = 0;
        appSettings_->Table().Save(keyFolder_);
    }
    SaveChoice();
    if (firstRun_) {
        // Takes the window off the screen and redraws the parent at once, before control returns
        // to the caller of Run.
        hide();
        if (parentWidget())
            parentWidget()->repaint();
    }
    QDialog::accept();
}

void CSelectServiceDlg::SaveChoice() {
    // Writes all three values in one go, the counterpart of the Load in Initialise.
    ChoiceTable(&serviceId_, &countryCode_, &languageCode_).Save(keyFolder_);
}

} // namespace orbisend
