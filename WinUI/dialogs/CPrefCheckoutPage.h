// Preferences, third page: the default payment method and the checkout's
// switches.
#pragma once

#include "dialogs/PreferenceChoices.h"

#include <QWidget>

class QCheckBox;
class QComboBox;

namespace orbisend {

class ResourceModule;
struct AppSettings;
struct CheckoutSettings;

// The default payment method is kept in AppSettings, the three switches in CheckoutSettings, so
// both methods take the two objects.
class CPrefCheckoutPage : public QWidget {
    Q_OBJECT
public:
    CPrefCheckoutPage(const ResourceModule& module, std::vector<PaymentChoice> methods,
                      QWidget* parent = nullptr);

    void Load(const CheckoutSettings& values, const AppSettings& defaults);
    void Store(CheckoutSettings& values, AppSettings& defaults) const;

signals:
    // Load emits this as well, for a control whose state it alters.
    void Changed();

private:
    // Must keep the order of the rows in method_, since Store looks up the id by row.
    std::vector<PaymentChoice> methods_;
    QComboBox* method_ = nullptr;
    QCheckBox* skipIntro_ = nullptr;
    QCheckBox* uploadBeep_ = nullptr;
    QCheckBox* autoClear_ = nullptr;
};

} // namespace orbisend
