// The strip below the work area while pictures are being added: how many
// of how many, and a button that stops the add. It shows only for adds that
// take longer than half a second.
#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orbisend {

class CWorkspace;
class ResourceModule;

class CAddProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;

    CAddProgressBar(const ResourceModule& module, CWorkspace* workspace, QWidget* parent = nullptr);

    QPushButton* CancelButton() const { return cancel_; }

private:
    void Started();
    void Progress(int handled, int found);
    void Finished();

    const ResourceModule& module_;
    CWorkspace* workspace_;
    QLabel* text_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QTimer showTimer_;
};

} // namespace orbisend
