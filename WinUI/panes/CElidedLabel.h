// A one-line value in a narrow pane: shows as much of its text as fits, with
// an ellipsis where it is cut, and keeps the whole text for its tool tip.
// Its size hint asks for the whole text up to a few dozen characters, so a
// pane sized to its content shows ordinary values whole and a very long one
// cut.
#pragma once

#include <QLabel>
#include <QString>

namespace orbisend {

class CElidedLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int kMaxHintChars = 28;
    static constexpr int kMinChars = 4;

    explicit CElidedLabel(Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    QString FullText() const { return full_; }
    // The label shows what fits of `text`; the tool tip holds it whole.
    void SetFullText(const QString& text);
    bool IsElided() const { return text() != full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Elide();

    QString full_;
    Qt::TextElideMode mode_;
};

} // namespace orbisend
