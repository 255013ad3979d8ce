// The quality indicator of the selection as a bar: green from 75, red below
// 25, yellow between, never shorter than 13 % so that a poor value still
// shows its colour. The text is written across the whole box and stays
// readable over the bar and beside it.
#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

namespace orbisend {

class CQualityBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumBarPercent = 13;

    // `label` is the text before the value ("Quality:").
    explicit CQualityBox(QString label, QWidget* parent = nullptr);

    // A shared value enables the box; none (the items disagree) disables it.
    void SetQuality(std::optional<int> value);
    int Value() const { return value_; }
    QString Text() const { return text_; }

    static QColor BarColour(int value);
    // Button face mixed 60 % toward the highlight.
    QColor Background() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    int value_ = 0;
    QString text_;
};

} // namespace orbisend
