/*
 * Shows one page at a time, either in a web view or in a text view that first shows the address as
 * a link. In the second case Navigate ends any earlier fetch and starts a thread, which downloads
 * the page and queues OnFetched to the GUI thread. The widget's state is changed on the GUI thread
 * alone, and generation_ tells a current result from a stale one.
 */
#include "chrome/CStartPage.h"

#include "update/Download.h"

#include <QDesktopServices>
#include <QVBoxLayout>
#include <lumetra/Status.h>

#ifdef ORBISEND_WEBENGINE
#include <QWebEngineView>
#else
#include <QTextBrowser>
#endif

namespace orbisend {

namespace {

bool IsWebAddress(const QUrl& url) {
    return url.isValid() && Download::IsWebAddress(url.toString().toStdString());
}

#ifndef ORBISEND_WEBENGINE
// A page from the network may name pictures and style sheets anywhere,
// local files included: none of them is loaded.
class OfflineTextBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return {}; }
};
#endif

} // namespace

CStartPage::CStartPage(QString linkText, QWidget* parent)
    : QWidget(parent), linkText_(std::move(linkText)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
#ifdef ORBISEND_WEBENGINE
    auto* view = new QWebEngineView(this);
    connect(view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        loaded_ = ok;
        emit PageLoaded(ok);
    });
#else
    auto* view = new OfflineTextBrowser(this);
    view->setOpenLinks(false);
    connect(view, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // Relative links are resolved against the page's own address; a target that does not pass
        // as a web address is ignored.
        const QUrl target = address_.resolved(link);
        if (IsWebAddress(target))
            QDesktopServices::openUrl(target);
    });
#endif
    view_ = view;
    view_->setObjectName(QStringLiteral("StartPageView"));
    layout->addWidget(view_);
}

CStartPage::~CStartPage() {
    StopFetch();
}

// Raising the generation first makes a result already in the queue stale. The join cannot
// deadlock, as the worker only queues its result and never waits for the GUI thread. It is needed
// because a std::thread that is still joinable must not be assigned to or destroyed.
void CStartPage::StopFetch() {
    ++generation_;
    if (stop_)
        *stop_ = true;
    // The transfer notices within about a second.
    if (fetch_.joinable())
        fetch_.join();
    stop_.reset();
}

QString CStartPage::Text() const {
#ifdef ORBISEND_WEBENGINE
    return address_.toString();
#else
    return static_cast<QTextBrowser*>(view_)->toPlainText();
#endif
}

void CStartPage::Navigate(const QString& address) {
    StopFetch();
    loaded_ = false;
    address_ = QUrl(address);
    const bool blank = address.isEmpty() || address == QLatin1String("about:blank");
#ifdef ORBISEND_WEBENGINE
    static_cast<QWebEngineView*>(view_)->setUrl(
        blank || !IsWebAddress(address_) ? QUrl(QStringLiteral("about:blank")) : address_);
#else
    auto* browser = static_cast<QTextBrowser*>(view_);
    if (blank) {
        browser->clear();
        return;
    }
    // Escaping keeps quotes and angle brackets in the address from ending the href or adding
    // markup.
    const QString escaped = address.toHtmlEscaped();
    browser->setHtml(QString(linkText_).replace(
        QStringLiteral("%1"), QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped)));
    if (!IsWebAddress(address_))
        return;
    stop_ = std::make_shared<std::atomic<bool>>(false);
    const int generation = generation_;
    fetch_ = std::thread([this, stop = stop_, generation, url = address.toStdString()] {
        std::string page;
        const bool ok = lumetra::Succeeded(
            Download::ToText(url, kMaxPageBytes, &page, [&](std::uint64_t) { return !*stop; }));
        const QString html = ok ? QString::fromUtf8(page) : QString();
        // Queued to the GUI thread; a page that arrives after the next
        // navigation (or the end of this widget) is dropped there.
        QMetaObject::invokeMethod(
            this, [this, generation, ok, html] { OnFetched(generation, ok, html); },
            Qt::QueuedConnection);
    });
#endif
}

void CStartPage::OnFetched(int generation, bool ok, const QString& html) {
#ifndef ORBISEND_WEBENGINE
    if (generation != generation_)
        return;
    // Queuing this call was the thread's last step, so the join is short.
    if (fetch_.joinable())
        fetch_.join();
    // A failed fetch leaves the link in place and loaded_ false, but is still reported.
    if (ok) {
        static_cast<QTextBrowser*>(view_)->setHtml(html);
        loaded_ = true;
    }
    emit PageLoaded(ok);
#else
    (void)generation;
    (void)ok;
    (void)html;
#endif
}

} // namespace orbisend
