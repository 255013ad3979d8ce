// The customer page: name, address and contact data of the order's customer,
// checked as the user types; Next updates the existing account or creates a
// new one, whose credentials the main window stores.
#pragma once

#include "checkout/CWizPage.h"

#include <lumetra/ComPtr.h>
#include <lumetra/net/LumetraNet.h>
#include <vector>

class QComboBox;
class QLineEdit;
class QLabel;

namespace orbisend {

class CWizAddressPage : public CWizPage {
    Q_OBJECT
public:
    explicit CWizAddressPage(CCheckoutWizard* wizard);
    int nextId() const override { return CCheckoutWizard::kShippingPage; }
    bool isComplete() const override;
    bool validatePage() override;

    QComboBox* Countries() const { return country_; }
    bool CountryFixed() const { return fixedCountry_; }
    // Why Next is not available yet; empty once it is.
    QString MissingText() const;

protected:
    void Initialize() override;

private:
    struct Field {
        QLineEdit* edit;
        HRESULT (lumetra::net::ILumetraCustomer::*get)(std::string*);
        HRESULT (lumetra::net::ILumetraCustomer::*put)(const std::string&);
        bool required;
        QLabel* label = nullptr;
        QString labelText; // as the resource module gives it, without the mark
    };

    QLineEdit* AddEdit(const char* name, int labelId, int limit);
    void OnCountryChanged();
    void Changed();
    bool Required(const Field& field) const;
    // Marks the required fields and says what keeps Next disabled.
    void ShowRequirements();
    bool Send();
    void WarnAccountNotKept(const std::string& userName);

    lumetra::ComPtr<lumetra::net::ILumetraConnection> connection_;
    lumetra::ComPtr<lumetra::net::ILumetraCustomer> customer_;
    QComboBox* gender_ = nullptr;
    QComboBox* country_ = nullptr;
    QLineEdit* zip_ = nullptr;
    QLineEdit* email_ = nullptr;
    std::vector<Field> fields_;
    QLabel* missing_ = nullptr;
    QString noPostcodeList_;
    bool postcodeRequired_ = true;
    bool fixedCountry_ = false;
    bool modified_ = false;
    bool filling_ = false;
};

} // namespace orbisend
