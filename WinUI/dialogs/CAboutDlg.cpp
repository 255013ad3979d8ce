/*
 * Builds the about box and switches it between two views: its child widgets, or credits painted
 * straight onto the dialog. OnOk enters the credits through ShowCredits when Alt is down; the
 * timer then calls Tick, which either moves fadeStep_ on and repaints or, once Alt is up, goes
 * back through ShowCredits. credits_ tells paintEvent which view to draw, and fadeStep_ how strong
 * the text is.
 */
#include "dialogs/CAboutDlg.h"

#include "resources/ProgramStrings.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbisend {

namespace {

// Mixes each channel by itself: a share of 0 gives `from`, 1 gives `to`. Adding 0.5 before the cut
// to int rounds to the nearest value: from 0 to 255 at 0.24 is 61.2, which gives 61.
QColor Between(const QColor& from, const QColor& to, double share) {
    auto mix = [share](int a, int b) { return int(a + (b - a) * share + 0.5); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

} // namespace

QString CAboutDlg::VersionText() {
    // The minor number is padded to two digits, so 1, 2 and 400 give "1.02.400".
    return QString::asprintf("%d.%02d.%d", ORBISEND_VERSION_MAJOR, ORBISEND_VERSION_MINOR,
                             ORBISEND_VERSION_BUILD);
}

CAboutDlg::CAboutDlg(const ResourceModule& module, const QString& webPage, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("CAboutDlg"));
    const QString name = module.Text(ids::kStrAppCaption);
    setWindowTitle(module.Text(ids::kStrAboutCommand).section(QLatin1Char('\n'), 0, 0));

    auto* icon = new QLabel(this);
    icon->setPixmap(module.Icon(ids::kIconFrame).pixmap(48, 48));
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped()), this);
    auto* version = new QLabel(
        module.Text(ids::kStrAboutVersion).replace(QStringLiteral("%1"), VersionText()), this);
    version->setObjectName(QStringLiteral("Control1085"));
    auto* copyright = new QLabel(module.Text(ids::kStrAboutCopyright), this);
    auto* link = new QLabel(this);
    link->setObjectName(QStringLiteral("Control1024"));
    link->setText(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(webPage.toHtmlEscaped(), module.Text(ids::kStrAboutLink).toHtmlEscaped()));
    link->setOpenExternalLinks(true);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    link->setFocusPolicy(Qt::TabFocus);
    link->setAccessibleName(module.Text(ids::kStrAboutLink));
    link->setVisible(!webPage.isEmpty());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(module.Text(ids::kStrButtonOK));
    connect(buttons, &QDialogButtonBox::accepted, this, &CAboutDlg::OnOk);

    auto* text = new QVBoxLayout;
    for (QLabel* label : {title, version, copyright, link})
        text->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    controls_ = {icon, title, version, copyright, buttons};
    // ShowCredits(false) shows everything in controls_, so a link without an address must stay out
    // of the list or it would appear after the credits.
    if (!webPage.isEmpty())
        controls_ << link;
    setMinimumSize(360, 180);

    timer_.setInterval(kFadeIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &CAboutDlg::Tick);
}

void CAboutDlg::OnOk() {
    // Asks for the keys as they are now, not as of the last event handled. Tick depends on this
    // too, since it runs from a timer and not from a key press.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier)
        ShowCredits(true);
    else
        accept();
}

void CAboutDlg::ShowCredits(bool on) {
    credits_ = on;
    // Each showing starts its fade from the beginning.
    fadeStep_ = 0;
    for (QWidget* control : controls_)
        control->setVisible(!on);
    if (on)
        timer_.start();
    else
        timer_.stop();
    update();
}

void CAboutDlg::Tick() {
    // The credits stay while Alt is held; the fade runs its steps meanwhile.
    if (!(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier)) {
        ShowCredits(false);
        return;
    }
    // After 19 steps of 30 ms, about 0.6 seconds, the colour stays put, but the timer runs on
    // because it is what notices Alt being let go.
    if (fadeStep_ < kFadeSteps) {
        ++fadeStep_;
        update();
    }
}

void CAboutDlg::paintEvent(QPaintEvent* event) {
    if (!credits_) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QColor background =
        Between(palette().color(QPalette::Window), palette().color(QPalette::Button), 0.5);
    painter.fillRect(rect(), background);
    // 24 %, 28 %, ... 96 % of the way to the text colour.
    const double share = 0.20 + 0.04 * std::max(fadeStep_, 1);
    // Step 0, painted before the first tick, looks like step 1. Step 19 gives a share of 0.96, so
    // the text stops just short of the full colour.
    painter.setPen(Between(background, palette().color(QPalette::ButtonText), share));
    painter.drawText(rect().adjusted(12, 12, -12, -12),
                     Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop,
                     ProgramStrings::Text(ids::kStrCredits));
}

} // namespace orbisend
