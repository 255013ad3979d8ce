// Shows a message box. Everything that puts a box in front of the user goes
// through here, so that tests and the screenshot mode can take the boxes
// over.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QObject;
class QWidget;

namespace orbisend {

struct MessageBoxRequest {
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { OK, OKCancel, YesNo };

    QString text;
    QString details; // behind the box's Details button; none when empty
    QString caption;
    Icon icon = Icon::Error;
    Buttons buttons = Buttons::OK;
    bool topmost = false;
    QWidget* owner = nullptr;
};

// Button ids a box returns.
enum MessageBoxResult : int { kBoxOK = 1, kBoxCancel = 2, kBoxYes = 6, kBoxNo = 7 };

class MessageBoxPresenter {
public:
    using Presenter = std::function<int(const MessageBoxRequest&)>;

    // Shows the box modally with the normal cursor and returns the button.
    static int Show(const MessageBoxRequest& request);
    // Shows the box modal to its owner and returns at once: `answered` gets
    // the button, unless `context` went first. No event loop of its own
    // runs meanwhile. The real box is returned, to be closed early; none
    // when a presenter answered (it has answered by then).
    static QMessageBox* Ask(const MessageBoxRequest& request, QObject* context,
                            std::function<void(int)> answered);
    // Replaces the presenter (an empty one restores the real boxes).
    static void Set(Presenter presenter);
    // The real box, for presenters that wrap it.
    static int ShowModal(const MessageBoxRequest& request);
    static std::unique_ptr<QMessageBox> CreateBox(const MessageBoxRequest& request);
};

} // namespace orbisend
