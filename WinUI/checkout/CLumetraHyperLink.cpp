/*
 * Shows a link as a rich-text label and opens its address when the left button is released over it
 * or Enter or Space reaches it. Both handlers go through Open, which checks the address first and
 * then gives it to the opener that all links share or, when none is set, to the desktop.
 */
#include "CLumetraHyperLink.h"

#include "update/Download.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>

namespace orbisend {

namespace {

// A function-local static is built at its first use, so an opener can be set before any link
// exists.
CLumetraHyperLink::Opener& CurrentOpener() {
    static CLumetraHyperLink::Opener opener;
    return opener;
}

} // namespace

CLumetraHyperLink::CLumetraHyperLink(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void CLumetraHyperLink::SetLink(const QString& text, const QString& address) {
    address_ = address;
    // The anchor's target is a placeholder, as the real address stays in address_. Escaping keeps
    // a "<" or "&" in the text from being read as markup.
    setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
    setAccessibleName(text);
}

void CLumetraHyperLink::SetToolTip(const QString& title, const QString& text) {
    setToolTip(QStringLiteral("<b>%1</b><br/>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped()));
    setToolTipDuration(32767);
    setAccessibleDescription(text);
}

bool CLumetraHyperLink::Open() {
    // The address comes from the service: only a web page goes to the
    // browser, never a local file or another program's scheme.
    if (!Download::IsWebAddress(address_.toStdString()))
        return false;
    const QUrl url(address_);
    // An empty std::function tests false, which selects the desktop's browser.
    if (const Opener& opener = CurrentOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void CLumetraHyperLink::SetOpener(Opener opener) {
    CurrentOpener() = std::move(opener);
}

void CLumetraHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing the button outside the label drops the click, as on a push button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Open();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void CLumetraHyperLink::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Open();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

} // namespace orbisend
