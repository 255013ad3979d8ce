#include "dialogs/CQuestionDialogBase.h"

#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace orbisend {

CQuestionDialogBase::CQuestionDialogBase(QuestionKind kind, int captionId, int textId,
                                         std::filesystem::path confirmationFolder,
                                         const ResourceModule& module, QWidget* parent)
    : QDialog(parent), kind_(kind), captionId_(captionId), textId_(textId),
      store_(std::move(confirmationFolder)), module_(module) {
}

// Returns answer_ and ignores the result of exec, so remembered and freshly given answers reach
// the caller the same way.
int CQuestionDialogBase::Run() {
    if (!Prepare())
        return answer_;
    exec();
    return answer_;
}

void CQuestionDialogBase::RememberOnly(int answer, int boxTextId) {
    onlyRemembered_ = answer;
    boxTextId_ = boxTextId;
}

bool CQuestionDialogBase::Prepare() {
    int remembered = store_.Recall(captionId_, textId_);
    if (onlyRemembered_ != 0 && remembered != onlyRemembered_)
        remembered = 0;
    if (remembered != 0) {
        answer_ = remembered;
        return false;
    }
    Build();
    QTimer::singleShot(0, this, [] { QApplication::beep(); });
    return true;
}

void CQuestionDialogBase::Build() {
    setWindowTitle(module_.Text(captionId_));

    auto* icon = new QLabel(this);
    icon->setObjectName(QString::number(ids::kCtlQuestionIcon));
    auto standard = kind_ == QuestionKind::OK ? QStyle::SP_MessageBoxInformation
                                              : QStyle::SP_MessageBoxQuestion;
    icon->setPixmap(style()->standardIcon(standard).pixmap(32, 32));

    auto* text = new QLabel(module_.Text(textId_), this);
    text->setObjectName(QString::number(ids::kCtlQuestionText));
    text->setWordWrap(true);

    bool okKind = kind_ == QuestionKind::OK;
    int boxText = okKind                            ? ids::kStrDontShowAgain
                  : kind_ == QuestionKind::OKCancel ? ids::kStrDontAskOKCancel
                                                    : ids::kStrDontAskYesNoCancel;
    if (boxTextId_ != 0)
        boxText = boxTextId_;
    dontAsk_ = new QCheckBox(module_.Text(boxText), this);
    dontAsk_->setObjectName(QString::number(okKind ? ids::kCtlDontShow : ids::kCtlDontAsk));

    auto* buttons = new QDialogButtonBox(this);
    auto addButton = [&](int id, int textId, QDialogButtonBox::ButtonRole role) {
        auto* b = buttons->addButton(module_.Text(textId), role);
        b->setObjectName(QString::number(id));
        connect(b, &QPushButton::clicked, this, [this, id] { done(id); });
        if (onlyRemembered_ != 0 && id != onlyRemembered_ && id != kAnswerCancel)
            connect(dontAsk_, &QCheckBox::toggled, b, &QWidget::setDisabled);
        return b;
    };
    if (kind_ == QuestionKind::YesNoCancel) {
        addButton(kAnswerYes, ids::kStrButtonYes, QDialogButtonBox::YesRole)->setDefault(true);
        addButton(kAnswerNo, ids::kStrButtonNo, QDialogButtonBox::NoRole);
    } else {
        addButton(kAnswerOK, ids::kStrButtonOK, QDialogButtonBox::AcceptRole)->setDefault(true);
    }
    if (!okKind)
        addButton(kAnswerCancel, ids::kStrButtonCancel, QDialogButtonBox::RejectRole);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(dontAsk_);
    layout->addWidget(buttons);
}

void CQuestionDialogBase::reject() {
    // Escape or the window's close button: Cancel, or OK where there is none.
    done(kind_ == QuestionKind::OK ? kAnswerOK : kAnswerCancel);
}

void CQuestionDialogBase::done(int result) {
    answer_ = result;
    if (dontAsk_ && dontAsk_->isChecked()) {
        int remembered = ConfirmationStore::AnswerToRemember(kind_, result);
        if (onlyRemembered_ != 0 && remembered != onlyRemembered_)
            remembered = 0;
        if (remembered != 0)
            store_.Remember(captionId_, textId_, remembered);
    }
    QDialog::done(result);
}

} // namespace orbisend
