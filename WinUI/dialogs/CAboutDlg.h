// The about box: program name, version and a link to the print service's
// web page. OK with Alt held shows the credits, faded in, until Alt is let
// go; the box then shows its controls again and stays open.
#pragma once

#include <QDialog>
#include <QList>
#include <QTimer>

class QLabel;

namespace orbisend {

class ResourceModule;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFadeSteps = 19;
    static constexpr int kFadeIntervalMs = 30;

    // `webPage` may be empty: the link is then left out.
    CAboutDlg(const ResourceModule& module, const QString& webPage, QWidget* parent = nullptr);

    // "%d.%02d.%d" of the program's version.
    static QString VersionText();
    bool ShowingCredits() const { return credits_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnOk();
    void ShowCredits(bool on);
    void Tick();

    QList<QWidget*> controls_;
    QTimer timer_;
    bool credits_ = false;
    int fadeStep_ = 0;
};

} // namespace orbisend
