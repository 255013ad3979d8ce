#include "view/CAddProgressBar.h"

#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "workspace/CWorkspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

namespace orbisend {

// The module is kept by reference and the workspace as a plain pointer; neither is owned, and both
// are used after construction.
CAddProgressBar::CAddProgressBar(const ResourceModule& module, CWorkspace* workspace,
                                 QWidget* parent)
    : QWidget(parent), module_(module), workspace_(workspace) {
    setObjectName(QStringLiteral("AddProgress"));
    setAccessibleName(module.Text(ids::kStrAddingPictures));
    text_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    bar_->setAccessibleName(module.Text(ids::kStrAddingPictures));
    bar_->setTextVisible(false);
    bar_->setMaximumWidth(240);
    cancel_ = new QPushButton(module.Text(ids::kStrButtonCancel), this);
    cancel_->setObjectName(QStringLiteral("CancelAdding"));
    cancel_->setAccessibleName(module.Text(ids::kStrButtonCancel));
    // Keeps Enter in a surrounding dialog from pressing Cancel.
    cancel_->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(text_, 1);
    layout->addWidget(bar_);
    layout->addWidget(cancel_);
    hide();

    showTimer_.setSingleShot(true);
    showTimer_.setInterval(kShowAfterMs);
    connect(&showTimer_, &QTimer::timeout, this, [this] {
        // Asks again at the timeout, so the strip stays hidden if no add is running by then.
        if (workspace_->Adding())
            show();
    });
    connect(cancel_, &QPushButton::clicked, workspace_, &CWorkspace::CancelAdding);
    connect(workspace_, &CWorkspace::AddingStarted, this, &CAddProgressBar::Started);
    connect(workspace_, &CWorkspace::AddingProgress, this, &CAddProgressBar::Progress);
    connect(workspace_, &CWorkspace::AddingFinished, this, &CAddProgressBar::Finished);
}

void CAddProgressBar::Started() {
    Progress(0, 0);
    showTimer_.start();
}

void CAddProgressBar::Progress(int handled, int found) {
    if (found <= 0) {
        // The files are still being looked for: no count to give yet, and
        // the bar runs without one.
        text_->setText(module_.Text(ids::kStrAddingCounting));
        bar_->setRange(0, 0);
        return;
    }
    QString text = module_.Text(ids::kStrAddingProgress);
    const QLocale locale;
    text.replace(QStringLiteral("%1"), locale.toString(handled));
    text.replace(QStringLiteral("%2"), locale.toString(found));
    text_->setText(text);
    bar_->setRange(0, found);
    bar_->setValue(std::min(handled, found));
}

void CAddProgressBar::Finished() {
    showTimer_.stop();
    hide();
}

} // namespace orbisend
