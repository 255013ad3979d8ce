// A window's way to its cameras and phones: which are connected (looked at
// again every few seconds), their photos and previews, and importing photos
// into the window's work area through the adding strip, each fetched into
// the working folder as a memory card's copy is. Every device call runs on
// the program's one camera thread; results come back as signals on the GUI
// thread. Photos imported in this session are remembered and not fetched
// again.
#pragma once

#include "orbisend/camera/CameraInfo.h"
#include "orbisend/camera/CameraPhoto.h"
#include "orbisend/camera/CameraStatus.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

namespace orbisend {

class CameraWorker;
class CWorkspace;
class ResourceModule;

class CameraImport : public QObject {
    Q_OBJECT
public:
    static constexpr int kDetectEveryMs = 4000;

    CameraImport(const ResourceModule& module, CWorkspace* workspace, QObject* parent = nullptr);
    ~CameraImport() override;

    const std::vector<camera::CameraInfo>& Devices() const { return devices_; }
    // Looks for devices now; DevicesChanged follows when the list changed.
    void Refresh();
    // PhotosListed follows.
    void ListPhotos(const camera::CameraInfo& device);
    // PreviewReady follows for each photo the device keeps a preview of.
    void RequestPreviews(const camera::CameraInfo& device,
                         const std::vector<camera::CameraPhoto>& photos);
    void DropPreviews();
    // The photos join the window's add; a device unplugged meanwhile stops
    // it with a message, keeping what arrived.
    void Import(const camera::CameraInfo& device, const std::vector<camera::CameraPhoto>& photos);
    bool IsImported(const camera::CameraInfo& device, const camera::CameraPhoto& photo) const;

    // The plain sentence for a device call that failed.
    QString StatusText(camera::CameraStatus status, const camera::CameraInfo& device) const;
    // What the lists name as the user's file of a camera photo.
    static std::string OriginalPath(const camera::CameraInfo& device,
                                    const camera::CameraPhoto& photo);

signals:
    void DevicesChanged();
    void PhotosListed(const camera::CameraInfo& device, camera::CameraStatus status,
                      const std::vector<camera::CameraPhoto>& photos);
    void PreviewReady(const QString& key, const QImage& preview);
    void ImportedChanged();

public:
    static QString Key(const camera::CameraInfo& device, const camera::CameraPhoto& photo);

private:
    struct ImportRun;
    void ImportEnded();
    void ShowMessage(const QString& text) const;

    const ResourceModule& module_;
    CWorkspace* workspace_;
    std::shared_ptr<CameraWorker> worker_;
    std::vector<camera::CameraInfo> devices_;
    bool detecting_ = false;
    QTimer detectTimer_;
    QSet<QString> imported_;
    std::vector<std::shared_ptr<ImportRun>> runs_;
};

} // namespace orbisend
