/*
 * Shows the default payment method and three checkout switches, and copies them between its
 * controls and the caller's settings objects. The constructor builds the controls from the payment
 * methods it is given, Load fills them and Store reads them back. No disk access happens here; the
 * owner loads and saves the settings. Combo rows and methods_ keep the same order, so a row number
 * serves as an index into the vector.
 */
#include "dialogs/CPrefCheckoutPage.h"

#include "dialogs/PreferenceLayout.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "settings/CheckoutSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

namespace orbisend {

CPrefCheckoutPage::CPrefCheckoutPage(const ResourceModule& module,
                                     std::vector<PaymentChoice> methods, QWidget* parent)
    : QWidget(parent), methods_(std::move(methods)) {
    // The parameter `methods` has been moved from by now, so the code below reads methods_.
    setObjectName(QStringLiteral("CPrefCheckoutPage"));
    method_ = new QComboBox(this);
    for (const PaymentChoice& method : methods_)
        method_->addItem(QString::fromStdString(method.name), method.id);
    // With no methods the combo has no rows and its index is -1, which Store turns into id 0.
    method_->setEnabled(!methods_.empty());
    auto* form = new QFormLayout(this);
    AddLabelled(form, module.Text(ids::kStrPrefPaymentMethod), method_, 1050);
    skipIntro_ = AddCheckBox(form, module.Text(ids::kStrPrefSkipIntro), 1081);
    uploadBeep_ = AddCheckBox(form, module.Text(ids::kStrPrefUploadBeep), 1082);
    autoClear_ = AddCheckBox(form, module.Text(ids::kStrPrefAutoClear), 1083);
    // Connected after the rows are added, because adding the first row already moves the index
    // from -1 to 0 and would emit Changed.
    connect(method_, &QComboBox::currentIndexChanged, this, &CPrefCheckoutPage::Changed);
    for (QCheckBox* box : {skipIntro_, uploadBeep_, autoClear_})
        connect(box, &QCheckBox::toggled, this, &CPrefCheckoutPage::Changed);
}

void CPrefCheckoutPage::Load(const CheckoutSettings& values, const AppSettings& defaults) {
    skipIntro_->setChecked(values.skipIntro != 0);
    uploadBeep_->setChecked(values.uploadBeep != 0);
    autoClear_->setChecked(values.finishAutoClear != 0);
    method_->setCurrentIndex(
        PreferenceChoices::PaymentIndex(methods_, defaults.defaultPaymentMethodID));
}

void CPrefCheckoutPage::Store(CheckoutSettings& values, AppSettings& defaults) const {
    const int index = method_->currentIndex();
    // The cast needs the test for -1 first: an empty combo would otherwise index far past the
    // vector's end.
    defaults.defaultPaymentMethodID = index >= 0 ? methods_[std::size_t(index)].id : 0;
    values.skipIntro = skipIntro_->isChecked() ? 1 : 0;
    values.uploadBeep = uploadBeep_->isChecked() ? 1 : 0;
    values.finishAutoClear = autoClear_->isChecked() ? 1 : 0;
}

} // namespace orbisend
