#include "chrome/CNoticeBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace orbisend {

CNoticeBar::CNoticeBar(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    text_ = new QLabel(this);
    text_->setObjectName(name + QStringLiteral("Text"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setForegroundRole(QPalette::ToolTipText);
    layout_ = new QHBoxLayout(this);
    layout_->addWidget(icon, 0, Qt::AlignTop);
    layout_->addWidget(text_, 1);
    hide();
}

QPushButton* CNoticeBar::AddButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    layout_->addWidget(button);
    return button;
}

void CNoticeBar::Say(const QString& text) {
    text_->setText(text);
    setAccessibleName(text);
    show();
}

QString CNoticeBar::Text() const {
    return isHidden() ? QString() : text_->text();
}

} // namespace orbisend
