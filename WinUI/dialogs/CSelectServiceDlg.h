// The choice of where to order: a country, a print service that serves it
// and one of the service's languages. Works on the open connection's
// reference data (nothing is sent); on OK the choice is stored in the
// settings, which the next session start reads.
#pragma once

#include "resources/Iso639Table.h"

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <lumetra/ComPtr.h>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;

namespace lumetra::net {
class ILumetraConnection;
class ILumetraCountriesCollection;
class ILumetraServicesCollection;
} // namespace lumetra::net

namespace orbisend {

class ResourceModule;
struct AppSettings;

class CSelectServiceDlg : public QDialog {
    Q_OBJECT
public:
    // `appSettings` receives Default.ProductID = 0 when the service changes
    // (and at a first run); its group is saved then.
    CSelectServiceDlg(lumetra::net::ILumetraConnection* connection, bool firstRun,
                      const ResourceModule& module, std::filesystem::path keyFolder,
                      AppSettings* appSettings, std::string languageCode,
                      QWidget* parent = nullptr);
    ~CSelectServiceDlg() override;

    // Runs modally; QDialog::Accepted or Rejected. Ends at once with
    // Rejected when the dialog cannot offer anything.
    int Run();

    std::int32_t ServiceId() const { return serviceId_; }
    const std::string& CountryCode() const { return countryCode_; }
    const std::string& LanguageCode() const { return languageCode_; }

    QComboBox* Countries() const { return countryBox_; }
    QListWidget* Services() const { return serviceList_; }
    QComboBox* Languages() const { return languageBox_; }

    void accept() override;

private:
    bool Initialise();
    void FillCountries();
    bool FillServices(std::int32_t preselect);
    // Without `preselect`, the user's language where the service offers it,
    // else English, else the service's default.
    void FillLanguages(const std::string& preselect);
    int PreferredLanguageRow(const std::vector<std::string>& codes) const;
    void OnCountryChanged();
    void OnServiceChanged();
    void OnLanguageChanged();
    std::string SelectedCountryCode() const;
    void SaveChoice();

    lumetra::ComPtr<lumetra::net::ILumetraConnection> connection_;
    lumetra::ComPtr<lumetra::net::ILumetraCountriesCollection> countries_;
    lumetra::ComPtr<lumetra::net::ILumetraServicesCollection> services_;
    bool firstRun_;
    const ResourceModule& module_;
    std::filesystem::path keyFolder_;
    AppSettings* appSettings_;
    std::string moduleLanguage_;
    Iso639Table languageNames_;
    std::string openCountries_;

    std::int32_t serviceId_ = 0;
    std::string countryCode_;
    std::string languageCode_;
    std::int32_t initialServiceId_ = 0;
    std::string initialCountryCode_;
    std::string initialLanguageCode_;
    std::string userCountry_;

    QComboBox* countryBox_ = nullptr;
    QListWidget* serviceList_ = nullptr;
    QComboBox* languageBox_ = nullptr;
};

} // namespace orbisend
