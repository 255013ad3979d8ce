/*
 * Puts the three preference pages into tabs and carries values between them, the settings objects
 * and the settings file. The constructor loads the pages; OK reaches accept, which saves and then
 * closes, while Cancel goes straight to reject. The application and frame settings are shared with
 * the caller by reference, so OK changes them in place. The checkout settings are read from the
 * file when the dialog opens and again when it saves. After saving, displayChanged_ tells the
 * caller whether the work area's display differs.
 */
#include "dialogs/CPreferencesDialog.h"

#include "dialogs/CPrefCheckoutPage.h"
#include "dialogs/CPrefDisplayPage.h"
#include "dialogs/CPrefGeneralPage.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "settings/CheckoutSettings.h"
#include "settings/FrameSettings.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <set>

namespace orbisend {

namespace {

// Compares the seven values the display page edits and leaves out the rest of FrameSettings. A new
// display value has to be added here and to the set in Save.
bool SameDisplay(const FrameSettings& a, const FrameSettings& b) {
    return a.mainViewCanevasAspectRatio == b.mainViewCanevasAspectRatio &&
           a.displayQuantity == b.displayQuantity && a.displayProductName == b.displayProductName &&
           a.displayPaperSize == b.displayPaperSize && a.displayIndicators == b.displayIndicators &&
           a.displayTrimMargins == b.displayTrimMargins &&
           a.displayCropOutZone == b.displayCropOutZone;
}

} // namespace

CPreferencesDialog::CPreferencesDialog(const ResourceModule& module,
                                       std::filesystem::path keyFolder, AppSettings& appSettings,
                                       FrameSettings& frameSettings, PreferenceChoices choices,
                                       QWidget* parent)
    : QDialog(parent), keyFolder_(std::move(keyFolder)), appSettings_(appSettings),
      frameSettings_(frameSettings) {
    setObjectName(QStringLiteral("CPreferencesDialog"));
    setWindowTitle(module.Text(ids::kStrPreferencesCaption));
    // The pages start without a parent; addTab below hands them to the tab widget, which then owns
    // them.
    general_ = new CPrefGeneralPage(module, std::move(choices.products));
    display_ = new CPrefDisplayPage(module);
    checkout_ = new CPrefCheckoutPage(module, std::move(choices.paymentMethods));

    // The checkout's switches are read here and by the wizard's pages only.
    CheckoutSettings checkout;
    checkout.Table().Load(keyFolder_);
    general_->Load(appSettings_);
    display_->Load(frameSettings_);
    checkout_->Load(checkout, appSettings_);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PreferencePages"));
    tabs->addTab(general_, module.Text(ids::kStrPrefGeneralTitle));
    tabs->addTab(display_, module.Text(ids::kStrPrefDisplayTitle));
    tabs->addTab(checkout_, module.Text(ids::kStrPrefCheckoutTitle));
    tabs->setAccessibleName(windowTitle());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(module.Text(ids::kStrButtonOK));
    buttons->button(QDialogButtonBox::Cancel)->setText(module.Text(ids::kStrButtonCancel));
    // accept is virtual, so this connection runs the override below and with it Save.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

void CPreferencesDialog::accept() {
    // Saving comes first, so settings and DisplayChanged are up to date when exec returns to the
    // caller.
    Save();
    QDialog::accept();
}

void CPreferencesDialog::Save() {
    general_->Store(appSettings_);
    CheckoutSettings checkout;
    // Read again before Store, so that a checkout value the page does not set is written back as
    // it stands in the file.
    checkout.Table().Load(keyFolder_);
    // Has to come before the application settings are saved, because this page also writes the
    // default payment method into them.
    checkout_->Store(checkout, appSettings_);
    appSettings_.Table().Save(keyFolder_);
    checkout.Table().Save(keyFolder_);

    // A copy taken before Store overwrites the fields; without it there would be nothing to
    // compare with.
    const FrameSettings before = frameSettings_;
    display_->Store(frameSettings_);
    displayChanged_ = !SameDisplay(before, frameSettings_);
    // Only the display values, in one write: the rest of the frame group is
    // the frame's.
    const std::set<const void*> shown = {
        &frameSettings_.mainViewCanevasAspectRatio, &frameSettings_.displayQuantity,
        &frameSettings_.displayProductName,         &frameSettings_.displayPaperSize,
        &frameSettings_.displayIndicators,          &frameSettings_.displayTrimMargins,
        &frameSettings_.displayCropOutZone};
    // Bindings are picked by the address of their field. The table must therefore come from
    // frameSettings_ itself: one made from the copy `before` would match no address in the set.
    const SettingsTable frame = frameSettings_.Table();
    SettingsTable display;
    for (const SettingsTable::Binding& binding : frame.Bindings()) {
        if (!shown.count(binding.field))
            continue;
        // The ratio is bound as a double and the flags as 32-bit integers, so the kind decides
        // which cast fits the field.
        if (binding.kind == SettingsTable::Kind::Real)
            display.Real(binding.name, static_cast<double*>(binding.field));
        else
            display.Number(binding.name, static_cast<std::int32_t*>(binding.field));
    }
    display.Save(keyFolder_);
}

} // namespace orbisend
