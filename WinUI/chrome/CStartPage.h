// The information pane's page: the service's upgrade or news page after
// login. Built with Qt WebEngine (ORBISEND_WEBENGINE) it is a browser;
// otherwise a rich-text view that fetches the page off the GUI thread and
// shows its HTML without scripts, style sheets or remote pictures, and
// shows the address as a link until (or unless) the page arrives.
// Links open in the user's browser.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>

namespace orbisend {

class CStartPage : public QWidget {
    Q_OBJECT
public:
    // Largest page taken; a larger one stays a link.
    static constexpr std::uint64_t kMaxPageBytes = 2u << 20;

    // `linkText` holds %1 for the address while the page is not shown.
    explicit CStartPage(QString linkText, QWidget* parent = nullptr);
    ~CStartPage() override;

    // An empty address or "about:blank" shows nothing.
    void Navigate(const QString& address);
    QUrl Address() const { return address_; }
    // True once the page's own content shows (not only its link).
    bool Loaded() const { return loaded_; }
    QString Text() const;

signals:
    void PageLoaded(bool ok);

private:
    void StopFetch();
    void OnFetched(int generation, bool ok, const QString& html);

    QString linkText_;
    QUrl address_;
    QWidget* view_ = nullptr;
    bool loaded_ = false;
    int generation_ = 0;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::thread fetch_;
};

} // namespace orbisend
