#include "checkout/CWizIntroPage.h"

#include "checkout/CheckoutStrings.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace orbisend {

CWizIntroPage::CWizIntroPage(CCheckoutWizard* wizard)
    : CWizPage(wizard, ids::kStrIntroTitle), skip_(new QCheckBox(Text(ids::kStrIntroSkip), this)) {
    setAutoFillBackground(true);
    FollowPalette();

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

// The welcome page looks like a sheet of paper: the colours of a text field
// rather than of the window, white with black text in a light palette, and
// the palette's own dark field with light text in a dark one.
void CWizIntroPage::FollowPalette() {
    const QPalette from = parentWidget() ? parentWidget()->palette() : QGuiApplication::palette();
    QPalette colours = palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Window, from.color(group, QPalette::Base));
        colours.setColor(group, QPalette::WindowText, from.color(group, QPalette::Text));
    }
    following_ = true;
    setPalette(colours);
    following_ = false;
}

void CWizIntroPage::changeEvent(QEvent* event) {
    CWizPage::changeEvent(event);
    // Another palette for the desktop, or the page moved into the wizard.
    if (event->type() == QEvent::PaletteChange && !following_)
        FollowPalette();
}

} // namespace orbisend
