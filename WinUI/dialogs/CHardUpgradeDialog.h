// The forced upgrade: tells the user this client must be replaced, links to
// the upgrade page, and downloads the new set-up on its own thread with
// progress and cancel. The set-up runs only when its signature file (the
// set-up's address + ".sig") verifies against a trusted key and names a
// version newer than the running one; anything else is a failed download
// (message 2070). The set-up is downloaded into a new private folder under
// `folder`, checked through an open descriptor and started from that same
// descriptor without a shell; the folder goes once the set-up runs, or when
// the download fails or is cancelled.
#pragma once

#include <QDialog>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <lumetra/ComPtr.h>
#include <lumetra/Status.h>
#include <lumetra/net/LumetraNet.h>
#include <memory>
#include <string>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orbisend {

class ResourceModule;

class CHardUpgradeDialog : public QDialog {
    Q_OBJECT
public:
    // Largest set-up taken: the service states its size in 32 bits.
    static constexpr std::uint64_t kMaxPackageBytes = 0x7fffffffu;
    static constexpr std::size_t kMaxAddressLength = 2047;

    // Pauses that let the user see where the download ended.
    struct Pauses {
        std::chrono::milliseconds beforeFailure{1500};
        std::chrono::milliseconds afterFailure{500};
        std::chrono::milliseconds beforeRun{1000};
    };

    // `runningVersion` is this program's own ("1.0.400").
    CHardUpgradeDialog(lumetra::net::ILumetraConnection* connection, const ResourceModule& module,
                       std::filesystem::path folder, std::string trustedKeys,
                       std::string runningVersion, QWidget* parent = nullptr);
    ~CHardUpgradeDialog() override;

    void SetPauses(Pauses pauses) { pauses_ = pauses; }
    int Run();

    QPushButton* InfoLink() const { return infoLink_; }
    QPushButton* DownloadLink() const { return downloadLink_; }
    QPushButton* CancelDownloadButton() const { return cancelDownload_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* SizeText() const { return sizeText_; }
    bool Downloading() const { return worker_.joinable(); }

signals:
    // The verified set-up was started (or failed to start) from `file`.
    void SetupStarted(const QString& file, bool started);

public slots:
    void reject() override;

private:
    enum class Outcome { Cancelled, Failed, Verified };

    void StartDownload();
    void OnInfoLink();
    void OnProgress(std::uint64_t received);
    void OnFinished(Outcome outcome, const QString& file, int setupFd);
    void Cancel();
    QString Size(std::uint64_t bytes) const;

    const ResourceModule& module_;
    std::filesystem::path folder_;
    std::string trustedKeys_;
    std::string runningVersion_;
    std::filesystem::path setupFolder_;
    std::string infoAddress_;
    std::string setupAddress_;
    std::uint64_t packageSize_ = 0;
    QString totalText_;
    Pauses pauses_;

    QPushButton* infoLink_ = nullptr;
    QPushButton* downloadLink_ = nullptr;
    QLabel* sizeText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancelDownload_ = nullptr;

    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::thread worker_;
};

} // namespace orbisend
