/*
 * Shows the upgrade notice and, on request, fetches, checks and starts the new set-up.
 * StartDownload gives the slow part to worker_, which downloads the file, then its signature, then
 * calls OpenVerifiedSetup; it touches no widget but posts OnProgress and OnFinished to the GUI
 * thread as queued calls. OnFinished joins the worker and, for a verified set-up, takes over the
 * open descriptor, starts the program from it and closes it. Both threads share cancelled_: reject
 * and the destructor set it, the worker reads it. A joinable worker_ stands for a download under
 * way.
 */
#include "dialogs/CHardUpgradeDialog.h"

#include "dialogs/ErrorBox.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "update/Download.h"
#include "update/PackageSignature.h"
#include "update/SetupStart.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbisend {

namespace {

using namespace lumetra;

constexpr std::size_t kMaxSignatureBytes = 1024;
constexpr int kIconSize = 32;

// Takes the getter as a member pointer, so one null check serves both addresses. Without a
// connection the text stays empty.
std::string SessionText(net::ILumetraConnection* connection,
                        HRESULT (net::ILumetraConnection::*getter)(std::string*)) {
    std::string text;
    if (connection)
        (connection->*getter)(&text);
    return text;
}

QPushButton* MakeLink(const QString& text, QWidget* parent) {
    auto* link = new QPushButton(text, parent);
    link->setFlat(true);
    // Enter on a link that has the focus follows it, as Space does.
    link->setAutoDefault(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { text-align: left; text-decoration: "
                                       "underline; color: palette(link); border: none; }"
                                       "QPushButton:disabled { text-decoration: none; }"));
    link->setAccessibleName(text);
    return link;
}

constexpr std::string_view kSetupFolderPrefix = "upgrade-";

// A folder of its own for the set-up, readable by the user alone. What
// earlier runs left there (a crash, a power cut) goes first.
std::filesystem::path MakeSetupFolder(const std::filesystem::path& under) {
    std::error_code error;
    const std::filesystem::path base =
        under.empty() ? std::filesystem::temp_directory_path(error) : under;
    // Leftovers are swept only under a folder the caller named; in the system's temporary folder
    // nothing is removed.
    if (!under.empty()) {
        for (const auto& entry : std::filesystem::directory_iterator(under, error)) {
            if (entry.path().filename().string().starts_with(kSetupFolderPrefix)) {
                std::error_code ignored;
                std::filesystem::remove_all(entry.path(), ignored);
            }
        }
    }
    std::string pattern = (base / (std::string(kSetupFolderPrefix) + "XXXXXX")).string();
    // mkdtemp replaces the six X in `pattern` itself and creates the folder with mode 0700. The
    // empty path returned on failure makes the worker report a failed download.
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

void RemoveSetupFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

// The downloaded set-up, opened once: it is checked and started through this
// descriptor, never by its name again. Invalid unless it is a regular file
// of ours that verifies and could be made executable.
int OpenVerifiedSetup(const std::filesystem::path& file, const std::string& signatureFile,
                      const std::string& keys, const std::string& runningVersion,
                      std::uint64_t maxBytes) {
    // The offered version is read from the signature file. If it or the running version can't be
    // parsed, the set-up counts as not newer and is never opened.
    const auto signature = ParseSetupSignature(signatureFile);
    const auto offered = signature ? ParseClientVersion(signature->version) : std::nullopt;
    const auto running = ParseClientVersion(runningVersion);
    // An older (or the same) signed set-up served again must not replace us.
    if (!offered || !running || !(*offered > *running))
        return -1;
    // O_NOFOLLOW makes the open fail if the name has become a symbolic link.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    // The order matters: type and owner are settled before the contents are verified, and the file
    // becomes executable only after that. Each step works on the descriptor, so all of them
    // concern the same file even if the name is changed meanwhile. On success the caller owns the
    // descriptor and must close it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        !VerifySetup(fd, *signature, ParseTrustedKeys(keys), maxBytes) ||
        ::fchmod(fd, S_IRWXU) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

CHardUpgradeDialog::CHardUpgradeDialog(net::ILumetraConnection* connection,
                                       const ResourceModule& module, std::filesystem::path folder,
                                       std::string trustedKeys, std::string runningVersion,
                                       QWidget* parent)
    : QDialog(parent), module_(module), folder_(std::move(folder)),
      trustedKeys_(std::move(trustedKeys)), runningVersion_(std::move(runningVersion)) {
    setObjectName(QStringLiteral("HardUpgradeDialog"));
    setWindowTitle(module.Text(ids::kStrHardUpgradeCaption));
    std::string fallback = module.Text(ids::kStrDefaultWebPage).toStdString();
    infoAddress_ = SessionText(connection, &net::ILumetraConnection::get_ClientUpgradeURL);
    setupAddress_ = SessionText(connection, &net::ILumetraConnection::get_NewClientSetupURL);
    // The service's addresses go to the browser and to the download: only
    // web addresses, never a local file or another program's scheme.
    for (std::string* address : {&infoAddress_, &setupAddress_}) {
        if (!Download::IsWebAddress(*address))
            *address = fallback;
    }
    // The size arrives as a signed number; zero, a negative value or no connection all become 0,
    // which OnProgress takes as unknown.
    LONG size = 0;
    if (connection)
        connection->get_NewClientPackageSizeBytes(&size);
    packageSize_ = size > 0 ? static_cast<std::uint64_t>(size) : 0;

    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconSize));
    layout->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    auto* text = new QLabel(module.Text(ids::kStrHardUpgradeText), this);
    text->setWordWrap(true);
    layout->addWidget(text, 0, 1, 1, 2);
    infoLink_ = MakeLink(module.Text(ids::kStrHardUpgradeInfoLink), this);
    infoLink_->setObjectName(QStringLiteral("UpgradeInfoLink"));
    infoLink_->setToolTip(QString::fromStdString(infoAddress_));
    layout->addWidget(infoLink_, 1, 1, 1, 2);
    downloadLink_ = MakeLink(module.Text(ids::kStrHardUpgradeDownloadLink), this);
    downloadLink_->setObjectName(QStringLiteral("UpgradeDownloadLink"));
    layout->addWidget(downloadLink_, 2, 1);
    sizeText_ = new QLabel(QStringLiteral("(%1)").arg(Size(packageSize_)), this);
    sizeText_->setObjectName(QStringLiteral("UpgradeSize"));
    layout->addWidget(sizeText_, 2, 2);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setAccessibleName(downloadLink_->text());
    progress_->hide();
    layout->addWidget(progress_, 3, 1, 1, 2);
    cancelDownload_ = new QPushButton(module.Text(ids::kStrHardUpgradeCancelDownload), this);
    cancelDownload_->setObjectName(QStringLiteral("CancelDownload"));
    cancelDownload_->hide();
    layout->addWidget(cancelDownload_, 4, 2, Qt::AlignRight);
    // The window follows its layout's size hint, so it grows by itself when the progress bar and
    // the cancel button are shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(infoLink_, &QPushButton::clicked, this, &CHardUpgradeDialog::OnInfoLink);
    connect(downloadLink_, &QPushButton::clicked, this, &CHardUpgradeDialog::StartDownload);
    // The button takes the same way as Escape and closing the window, so the handling of a running
    // download sits in reject alone.
    connect(cancelDownload_, &QPushButton::clicked, this, &CHardUpgradeDialog::reject);
}

CHardUpgradeDialog::~CHardUpgradeDialog() {
    *cancelled_ = true;
    // The worker posts to this object, so it must have ended before the members are destroyed. The
    // join waits for whatever step or pause the worker is in.
    if (worker_.joinable())
        worker_.join();
    // Comes after the join, because until then the worker may still be writing into the folder.
    RemoveSetupFolder(setupFolder_);
}

int CHardUpgradeDialog::Run() {
    return exec();
}

QString CHardUpgradeDialog::Size(std::uint64_t bytes) const {
    // Counts in powers of 1024 with two decimals: 1572864 bytes give "1.50 MB" in an English
    // locale.
    return QLocale().formattedDataSize(static_cast<qint64>(bytes), 2,
                                       QLocale::DataSizeTraditionalFormat);
}

void CHardUpgradeDialog::OnInfoLink() {
    // The dialog closes only when openUrl reports success; otherwise it stays, and the download
    // can still be chosen.
    if (QDesktopServices::openUrl(QUrl(QString::fromStdString(infoAddress_))))
        accept();
}

void CHardUpgradeDialog::reject() {
    // joinable() is true from the start of the download until OnFinished joins, even if the
    // thread's function has already returned. Until then the dialog must stay open to receive the
    // outcome.
    if (!worker_.joinable()) {
        QDialog::reject();
        return;
    }
    // The download ends at its next progress report and closes the dialog.
    *cancelled_ = true;
    cancelDownload_->setEnabled(false);
}

void CHardUpgradeDialog::StartDownload() {
    // Assigning a new thread to a joinable std::thread would terminate the program.
    if (worker_.joinable())
        return;
    progress_->setValue(0);
    progress_->show();
    cancelDownload_->show();
    infoLink_->setEnabled(false);
    downloadLink_->setEnabled(false);
    totalText_ = Size(packageSize_);

    setupFolder_ = MakeSetupFolder(folder_);
    // The worker gets its own copies of the settings it reads, so the GUI thread keeps the members
    // to itself. `this` serves only as the target of the posted calls, and cancelled_ is copied as
    // a shared pointer to the one flag.
    worker_ = std::thread([this, cancelled = cancelled_, url = setupAddress_, keys = trustedKeys_,
                           running = runningVersion_, setupFolder = setupFolder_,
                           pauses = pauses_] {
        auto post = [this](Outcome outcome, const QString& file, int fd = -1) {
            QMetaObject::invokeMethod(
                this, [this, outcome, file, fd] { OnFinished(outcome, file, fd); },
                Qt::QueuedConnection);
        };
        // `last` starts at the largest 64-bit value, so a first report of 0 bytes is still posted;
        // after that, a repeated count is not. Returning false is how a cancel reaches the
        // download.
        auto progress = [this, cancelled,
                         last = ~std::uint64_t{0}](std::uint64_t received) mutable {
            if (received != last) {
                last = received;
                QMetaObject::invokeMethod(
                    this, [this, received] { OnProgress(received); }, Qt::QueuedConnection);
            }
            return !*cancelled;
        };
        const std::filesystem::path file = setupFolder / "orbisend-setup";
        // An address of 2047 characters or more fails here without a request, so the longest one
        // taken has 2046.
        HRESULT hr = setupFolder.empty() || url.size() >= kMaxAddressLength
                         ? E_FAIL
                         : Download::ToFile(url, file, kMaxPackageBytes, progress);
        std::string signature;
        if (Succeeded(hr) && !*cancelled)
            hr = Download::ToText(url + ".sig", kMaxSignatureBytes, &signature,
                                  [cancelled](std::uint64_t) { return !*cancelled; });
        // Tested before `hr`, because a download broken off by the user may also come back as a
        // failure and would then bring up the error box.
        if (*cancelled) {
            post(Outcome::Cancelled, {});
            return;
        }
        const int fd =
            Succeeded(hr) ? OpenVerifiedSetup(file, signature, keys, running, kMaxPackageBytes)
                          : -1;
        if (fd < 0) {
            // The worker sleeps here, so the window keeps answering. OnFinished runs on the GUI
            // thread and has to use a timer for its pause instead.
            std::this_thread::sleep_for(pauses.beforeFailure);
            post(Outcome::Failed, {});
            return;
        }
        std::this_thread::sleep_for(pauses.beforeRun);
        post(Outcome::Verified, QString::fromStdString(file.string()), fd);
    });
}

void CHardUpgradeDialog::OnProgress(std::uint64_t received) {
    // With an unknown size there is no percentage to show, and the division below would be by
    // zero.
    if (packageSize_ == 0)
        return;
    // With 1,000,000 of 4,000,000 bytes received, this gives 25. The product is taken in 64 bits,
    // and the cap covers a file larger than the service stated.
    progress_->setValue(static_cast<int>(
        std::min<std::uint64_t>(100, static_cast<std::uint64_t>(received) * 100 / packageSize_)));
    sizeText_->setText(QStringLiteral("(%1 / %2)").arg(Size(received), totalText_));
}

void CHardUpgradeDialog::OnFinished(Outcome outcome, const QString& file, int setupFd) {
    // Posting the outcome is the last thing the worker does, so this join is short. From here on
    // Downloading() is false and reject closes the dialog at once.
    if (worker_.joinable())
        worker_.join();
    if (outcome != Outcome::Verified) {
        // Nothing of a cancelled or refused download stays behind.
        RemoveSetupFolder(setupFolder_);
        setupFolder_.clear();
    }
    if (outcome == Outcome::Cancelled) {
        // A cancelled download ends the dialog with Accepted, as a started set-up does; Rejected
        // comes from closing it while no download runs.
        accept();
        return;
    }
    cancelDownload_->setEnabled(false);
    if (outcome == Outcome::Failed) {
        ShowErrorBox(module_, E_FAIL, ids::kStrStepFailed, true, 0, this);
        QTimer::singleShot(pauses_.afterFailure, this, &QDialog::accept);
        return;
    }
    // No shell, no name: the verified file itself is the program, with no
    // arguments. Once it runs it holds its file open, so the name can go.
    const int error = StartSetupFromFile(setupFd);
    ::close(setupFd);
    // Done after a failed start as well. Clearing the path leaves the destructor nothing to
    // remove.
    RemoveSetupFolder(setupFolder_);
    setupFolder_.clear();
    const bool started = error == 0;
    // The folder has been removed by now, so receivers can use `file` as a name to report but not
    // open it.
    emit SetupStarted(file, started);
    if (!started) {
        ShowErrorBox(module_, E_FAIL, 0, false, 0, this);
        QTimer::singleShot(pauses_.afterFailure, this, &QDialog::accept);
        return;
    }
    accept();
}

} // namespace orbisend
