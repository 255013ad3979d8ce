// A help link on a checkout page: underlined text that opens its address in
// the user's browser when clicked or when Enter or Space is pressed on it,
// with a tool tip that has a title and a text. Reachable with the Tab key;
// its accessible name is its text.
#pragma once

#include <QLabel>
#include <QUrl>
#include <functional>

namespace orbisend {

class CLumetraHyperLink : public QLabel {
    Q_OBJECT
public:
    using Opener = std::function<bool(const QUrl&)>;

    explicit CLumetraHyperLink(QWidget* parent = nullptr);

    void SetLink(const QString& text, const QString& address);
    void SetToolTip(const QString& title, const QString& text);
    const QString& Address() const { return address_; }

    // Opens the address; false when there is none, it is no http or https
    // address, or the browser refused.
    bool Open();
    // Replaces how addresses are opened (tests); an empty one restores the
    // desktop's browser.
    static void SetOpener(Opener opener);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString address_;
};

} // namespace orbisend
