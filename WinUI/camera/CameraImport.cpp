#include "CameraImport.h"

#include "CameraWorker.h"
#include "dialogs/MessageBoxPresenter.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "workspace/CWorkspace.h"
#include "workspace/WorkingCopy.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <mutex>

namespace orbisend {

using namespace camera;

// One import's outcome as the fetches on the copy thread find it.
struct CameraImport::ImportRun {
    CameraInfo device;
    std::atomic<bool> gone{false};
    std::atomic<bool> busy{false};
};

namespace {

// One camera thread for all the windows of the program: a device is opened
// once and used by one call at a time, whichever window asks.
std::shared_ptr<CameraWorker> ProgramWorker() {
    static std::mutex mutex;
    static std::weak_ptr<CameraWorker> shared;
    std::lock_guard lock(mutex);
    std::shared_ptr<CameraWorker> worker = shared.lock();
    if (!worker) {
        worker = std::make_shared<CameraWorker>();
        shared = worker;
    }
    return worker;
}

} // namespace

CameraImport::CameraImport(const ResourceModule& module, CWorkspace* workspace, QObject* parent)
    : QObject(parent), module_(module), workspace_(workspace), worker_(ProgramWorker()) {
    detectTimer_.setInterval(kDetectEveryMs);
    connect(&detectTimer_, &QTimer::timeout, this, &CameraImport::Refresh);
    detectTimer_.start();
    connect(workspace_, &CWorkspace::AddingFinished, this, &CameraImport::ImportEnded);
    Refresh();
}

CameraImport::~CameraImport() = default;

void CameraImport::Refresh() {
    // One look at a time: a slow bus must not pile them up.
    if (detecting_)
        return;
    detecting_ = true;
    QPointer<CameraImport> self(this);
    worker_->Detect([self](CameraStatus, std::vector<CameraInfo> found) {
        QMetaObject::invokeMethod(
            self,
            [self, found = std::move(found)] {
                self->detecting_ = false;
                if (found == self->devices_)
                    return;
                self->devices_ = found;
                emit self->DevicesChanged();
            },
            Qt::QueuedConnection);
    });
}

void CameraImport::ListPhotos(const CameraInfo& device) {
    QPointer<CameraImport> self(this);
    worker_->List(device, [self, device](CameraStatus status, std::vector<CameraPhoto> photos) {
        QMetaObject::invokeMethod(
            self,
            [self, device, status, photos = std::move(photos)] {
                emit self->PhotosListed(device, status, photos);
            },
            Qt::QueuedConnection);
    });
}

void CameraImport::RequestPreviews(const CameraInfo& device,
                                   const std::vector<CameraPhoto>& photos) {
    QPointer<CameraImport> self(this);
    for (const CameraPhoto& photo : photos) {
        worker_->Preview(device, photo,
                         [self, key = Key(device, photo)](CameraStatus status, std::string bytes) {
                             if (status != CameraStatus::Ok)
                                 return;
                             // Decoded here, off the GUI thread.
                             QImage preview = QImage::fromData(
                                 reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
                             if (preview.isNull())
                                 return;
                             QMetaObject::invokeMethod(
                                 self,
                                 [self, key, preview] { emit self->PreviewReady(key, preview); },
                                 Qt::QueuedConnection);
                         });
    }
}

void CameraImport::DropPreviews() {
    worker_->DropPreviews();
}

QString CameraImport::Key(const CameraInfo& device, const CameraPhoto& photo) {
    return QString::fromStdString(device.model + "\n" + photo.Path() + "\n" +
                                  std::to_string(photo.size) + "\n" + std::to_string(photo.taken));
}

std::string CameraImport::OriginalPath(const CameraInfo& device, const CameraPhoto& photo) {
    return "camera:" + device.model + photo.Path();
}

bool CameraImport::IsImported(const CameraInfo& device, const CameraPhoto& photo) const {
    return imported_.contains(Key(device, photo));
}

void CameraImport::Import(const CameraInfo& device, const std::vector<CameraPhoto>& photos) {
    auto run = std::make_shared<ImportRun>();
    run->device = device;
    runs_.push_back(run);
    std::vector<FetchedFile> files;
    QPointer<CameraImport> self(this);
    const std::filesystem::path folder = workspace_->WorkingFolder();
    for (const CameraPhoto& photo : photos) {
        // Named by the photo's identity on the device, so that the same photo
        // finds its copy instead of being fetched again.
        const std::string identity = Key(device, photo).toStdString();
        const std::filesystem::path target =
            folder / WorkingCopy::NameOf(identity, "/camera/" + device.model + photo.Path());
        const QString key = Key(device, photo);
        auto fetch = [worker = worker_, run, photo, target, self,
                      key](const std::atomic<bool>* abort) {
            const DownloadResult got = worker->Download(run->device, photo, target, abort);
            WorkingCopyResult copy;
            copy.copy = got.file;
            copy.ok = got.status == CameraStatus::Ok;
            copy.made = got.made;
            // A device that went or was taken stops the import: every photo
            // after it would fail the same way.
            run->gone = run->gone || got.status == CameraStatus::Gone;
            run->busy = run->busy || got.status == CameraStatus::Busy;
            copy.aborted = got.status == CameraStatus::Cancelled ||
                           got.status == CameraStatus::Gone || got.status == CameraStatus::Busy;
            if (copy.ok)
                QMetaObject::invokeMethod(
                    self,
                    [self, key] {
                        self->imported_.insert(key);
                        emit self->ImportedChanged();
                    },
                    Qt::QueuedConnection);
            return copy;
        };
        files.push_back({OriginalPath(device, photo), std::move(fetch)});
    }
    workspace_->StartFetch(files);
}

void CameraImport::ImportEnded() {
    // The fetches of the add that ended are all done.
    for (const std::shared_ptr<ImportRun>& run : runs_) {
        if (run->gone)
            ShowMessage(
                module_.Text(ids::kStrCameraGoneDuringImport)
                    .replace(QStringLiteral("%1"), QString::fromStdString(run->device.model)));
        else if (run->busy)
            ShowMessage(StatusText(CameraStatus::Busy, run->device));
    }
    const bool anyGone =
        std::any_of(runs_.begin(), runs_.end(), [](const auto& run) { return run->gone.load(); });
    runs_.clear();
    if (anyGone)
        Refresh();
}

QString CameraImport::StatusText(CameraStatus status, const CameraInfo& device) const {
    int id = ids::kStrCameraFailed;
    switch (status) {
    case CameraStatus::Ok:
    case CameraStatus::Cancelled:
        return {};
    case CameraStatus::Busy:
        id = ids::kStrCameraBusy;
        break;
    case CameraStatus::Gone:
        id = ids::kStrCameraGone;
        break;
    default:
        break;
    }
    return module_.Text(id).replace(QStringLiteral("%1"), QString::fromStdString(device.model));
}

void CameraImport::ShowMessage(const QString& text) const {
    MessageBoxRequest box;
    box.text = text;
    box.caption = module_.Text(ids::kStrCameraTitle);
    box.icon = MessageBoxRequest::Icon::Warning;
    box.owner = qobject_cast<QWidget*>(parent());
    MessageBoxPresenter::Show(box);
}

} // namespace orbisend
