#include "dialogs/ErrorBox.h"

#include "common/RegisteredMessages.h"
#include "dialogs/ErrorBoxText.h"
#include "dialogs/MessageBoxPresenter.h"
#include "dialogs/StatusText.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QApplication>
#include <QWidget>
#include <lumetra/ErrorInfo.h>
#include <lumetra/Report.h>

namespace orbisend {

namespace {

QString ToDisplay(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Not owned: a module set here must outlive its use by the boxes. While it is null, ProcessModule
// hands out an empty module, so callers need no null check.
const ResourceModule* processModule = nullptr;

const ResourceModule& ProcessModule() {
    static const ResourceModule empty;
    return processModule ? *processModule : empty;
}

void SendBusy(QWidget* widget, int begins) {
    QWidget* top = widget ? widget->window() : nullptr;
    if (!top)
        return;
    // sendEvent delivers before it returns, so the event can live on the stack.
    MessageEvent event(Message::Busy, begins, 0);
    QCoreApplication::sendEvent(top, &event);
}

} // namespace

int ShowErrorBox(lumetra::HRESULT status, int messageId, bool brief, int captionId, QWidget* owner,
                 unsigned flags) {
    return ShowErrorBox(ProcessModule(), status, messageId, brief, captionId, owner, flags);
}

int ShowErrorBox(const ResourceModule& module, lumetra::HRESULT status, int messageId, bool brief,
                 int captionId, QWidget* owner, unsigned flags) {
    if (!lumetra::Failed(status))
        return 0;
    ErrorBoxParts parts;
    parts.status = status;
    parts.brief = brief;
    if (messageId != 0)
        parts.message = module.String(messageId);
    parts.fallbackMessage = module.String(ids::kStrSomethingFailed).value_or(std::string());
    parts.detailFormat = module.String(ids::kStrErrorDetail).value_or("0x%1: %2\r\n%3");
    parts.noInformation = module.String(ids::kStrNoInformation).value_or(std::string());
    parts.statusText = StatusText(status);
    lumetra::ErrorInfo info;
    if (lumetra::GetErrorInfo(&info) == lumetra::S_OK)
        parts.errorDescription = info.description;

    ErrorBoxContent content = FormatErrorBoxText(parts);
    MessageBoxRequest request;
    request.text = ToDisplay(content.text);
    request.details = ToDisplay(content.details);
    request.caption = module.Text(captionId != 0 ? captionId : ids::kStrAppCaption);
    request.icon = brief ? MessageBoxRequest::Icon::Warning : MessageBoxRequest::Icon::Error;
    request.buttons = (flags & kErrorBoxOKCancel) ? MessageBoxRequest::Buttons::OKCancel
                                                  : MessageBoxRequest::Buttons::OK;
    request.topmost = (flags & kErrorBoxTopmost) != 0;
    request.owner = owner;
    return MessageBoxPresenter::Show(request);
}

void SetErrorBoxModule(const ResourceModule* module) {
    processModule = module;
}

void BeginBusy(QWidget* widget, Qt::CursorShape cursor) {
    QApplication::setOverrideCursor(cursor);
    SendBusy(widget, 1);
}

void EndBusy(QWidget* widget) {
    SendBusy(widget, 0);
    QApplication::restoreOverrideCursor();
}

void InstallRuntimeErrorBoxHandler() {
    // The object model reports in developers' words and has already written
    // its line to the diagnostic log and the thread's error information when
    // this runs. The window that made the call says what happened in the
    // user's words, with that line behind its Details; a box of its own here
    // would stand in front of that message and repeat it in jargon.
    lumetra::SetErrorBoxHandler([](const std::string&) {});
}

} // namespace orbisend
