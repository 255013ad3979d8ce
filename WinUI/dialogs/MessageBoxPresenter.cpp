#include "dialogs/MessageBoxPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace orbisend {

namespace {

MessageBoxPresenter::Presenter& Current() {
    // A function-local static is created on first use, so Set works however early it is called.
    static MessageBoxPresenter::Presenter presenter;
    return presenter;
}

QMessageBox::Icon ToQt(MessageBoxRequest::Icon icon) {
    switch (icon) {
    case MessageBoxRequest::Icon::None:
        return QMessageBox::NoIcon;
    case MessageBoxRequest::Icon::Information:
        return QMessageBox::Information;
    case MessageBoxRequest::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBoxRequest::Icon::Error:
        return QMessageBox::Critical;
    case MessageBoxRequest::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

int FromQt(int button) {
    switch (button) {
    case QMessageBox::Cancel:
        return kBoxCancel;
    case QMessageBox::Yes:
        return kBoxYes;
    case QMessageBox::No:
        return kBoxNo;
    default:
        return kBoxOK;
    }
}

} // namespace

void MessageBoxPresenter::Set(Presenter presenter) {
    Current() = std::move(presenter);
}

int MessageBoxPresenter::Show(const MessageBoxRequest& request) {
    if (Current())
        return Current()(request);
    return ShowModal(request);
}

std::unique_ptr<QMessageBox> MessageBoxPresenter::CreateBox(const MessageBoxRequest& request) {
    auto box = std::make_unique<QMessageBox>(ToQt(request.icon), request.caption, request.text,
                                             QMessageBox::NoButton, request.owner);
    switch (request.buttons) {
    case MessageBoxRequest::Buttons::OK:
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case MessageBoxRequest::Buttons::OKCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageBoxRequest::Buttons::YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    if (!request.details.isEmpty())
        box->setDetailedText(request.details);
    if (request.topmost)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

int MessageBoxPresenter::ShowModal(const MessageBoxRequest& request) {
    // Watched, not owned: the owner window may be destroyed while the box
    // is up, and takes the box with it.
    QPointer<QMessageBox> box = CreateBox(request).release();
    // A busy cursor must not stay up while the user reads the box.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    int chosen = box->exec();
    QApplication::restoreOverrideCursor();
    delete box.data();
    return FromQt(chosen);
}

QMessageBox* MessageBoxPresenter::Ask(const MessageBoxRequest& request, QObject* context,
                                      std::function<void(int)> answered) {
    if (Current()) {
        answered(Current()(request));
        return nullptr;
    }
    QMessageBox* box = CreateBox(request).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(request.owner ? Qt::WindowModal : Qt::ApplicationModal);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The cursor comes back however the box goes, answered or taken away with its owner.
    QObject::connect(box, &QObject::destroyed, [] { QApplication::restoreOverrideCursor(); });
    QObject::connect(box, &QMessageBox::finished, context,
                     [answered = std::move(answered)](int chosen) { answered(FromQt(chosen)); });
    box->open();
    return box;
}

} // namespace orbisend
