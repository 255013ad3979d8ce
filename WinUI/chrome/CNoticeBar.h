// A bar above the work area that says something the user should act on and
// offers the ways to, as buttons beside the text. Hidden until it says
// something; a screen reader reads its text as the bar's name.
#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace orbisend {

class CNoticeBar : public QFrame {
    Q_OBJECT
public:
    QString Text() const;

protected:
    // `name`: the object names of the bar and of its text, "<name>Text".
    CNoticeBar(const QString& name, QWidget* parent);
    QPushButton* AddButton(const QString& text, const QString& name);
    void Say(const QString& text);

private:
    QLabel* text_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
};

} // namespace orbisend
