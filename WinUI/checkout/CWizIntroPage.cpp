#include "checkout/CWizIntroPage.h"

#include "checkout/CheckoutStrings.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace orbisend {

CWizIntroPage::CWizIntroPage(CCheckoutWizard* wizard)
    : CWizPage(wizard, ids::kStrIntroTitle), skip_(new QCheckBox(Text(ids::kStrIntroSkip), this)) {
    // White with black text, as the welcome page has always looked.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);

    auto* text = new QLabel(Text(ids::kStrIntroText), this);
    text->setWordWrap(true);
    Body()->addWidget(text);
    Body()->addStretch();
    skip_->setObjectName(QStringLiteral("skipIntro"));
    skip_->setChecked(wizard->Settings().skipIntro != 0);
    Body()->addWidget(skip_);
    connect(skip_, &QCheckBox::toggled, this, [this](bool on) {
        Wizard()->Settings().skipIntro = on ? 1 : 0;
        Wizard()->SaveSetting(&Wizard()->Settings().skipIntro);
    });
}

} // namespace orbisend
