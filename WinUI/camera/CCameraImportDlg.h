// The window that imports photos from a camera or a phone: the connected
// devices, the chosen one's photos as a grid of the device's previews,
// newest first with the date taken, and Import for those picked (mouse or
// keyboard). It never waits for the device: everything it asks comes back
// later, so it stays usable while a device is slow. Not modal; the import
// goes on in the main window's adding strip after it closes.
#pragma once

#include "orbisend/camera/CameraInfo.h"
#include "orbisend/camera/CameraPhoto.h"
#include "orbisend/camera/CameraStatus.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QListView;
class QPushButton;

namespace orbisend {

class CameraImport;
class CameraPhotoModel;
class ResourceModule;

class CCameraImportDlg : public QDialog {
    Q_OBJECT
public:
    CCameraImportDlg(const ResourceModule& module, CameraImport* import, QWidget* parent = nullptr);
    ~CCameraImportDlg() override;

    QListView* PhotoView() const { return photos_; }
    QString StatusText() const;

private:
    void BuildLayout();
    void ShowDevices();
    void ChooseDevice(int index);
    void Listed(const camera::CameraInfo& device, camera::CameraStatus status,
                const std::vector<camera::CameraPhoto>& photos);
    void ImportChosen();
    void UpdateButtons();
    void SetStatus(const QString& text);
    QString Named(int id, const QString& value) const;

    const ResourceModule& module_;
    CameraImport* import_;
    CameraPhotoModel* model_ = nullptr;
    QComboBox* devices_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QLabel* status_ = nullptr;
    QListView* photos_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace orbisend
