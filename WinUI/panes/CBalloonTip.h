// A small pop-up under an edit that says what is wrong with its input: an
// error icon, a bold title and a text. It goes away after a while, on the
// next key in the edit, or when clicked.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>

class QLabel;

namespace orbisend {

class CBalloonTip : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShowMs = 6000;

    explicit CBalloonTip(QWidget* parent = nullptr);

    void ShowUnder(QWidget* anchor, const QString& title, const QString& text);
    QString Title() const;
    QString Text() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* icon_;
    QLabel* title_;
    QLabel* text_;
    QTimer hideTimer_;
};

} // namespace orbisend
