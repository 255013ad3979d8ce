#include "CCameraImportDlg.h"

#include "CameraImport.h"
#include "CameraPhotoModel.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orbisend {

using namespace camera;

namespace {

constexpr int kGridSide = CameraPhotoModel::kPreviewSide + 40;

QString Plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

} // namespace

CCameraImportDlg::CCameraImportDlg(const ResourceModule& module, CameraImport* import,
                                   QWidget* parent)
    : QDialog(parent), module_(module), import_(import) {
    setObjectName(QStringLiteral("CameraImportDialog"));
    setWindowTitle(module_.Text(ids::kStrCameraTitle));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    model_ = new CameraPhotoModel(
        module_.Text(ids::kStrCameraImported),
        [this](const CameraPhoto& photo) { return import_->IsImported(model_->Device(), photo); },
        this);
    BuildLayout();

    connect(import_, &CameraImport::DevicesChanged, this, &CCameraImportDlg::ShowDevices);
    connect(import_, &CameraImport::PhotosListed, this, &CCameraImportDlg::Listed);
    connect(import_, &CameraImport::PreviewReady, model_, &CameraPhotoModel::SetPreview);
    connect(import_, &CameraImport::ImportedChanged, model_, &CameraPhotoModel::Refresh);
    ShowDevices();
}

CCameraImportDlg::~CCameraImportDlg() {
    import_->DropPreviews();
}

void CCameraImportDlg::BuildLayout() {
    devices_ = new QComboBox(this);
    devices_->setObjectName(QStringLiteral("CameraDevices"));
    devices_->setAccessibleName(Plain(module_.Text(ids::kStrCameraDevice)));
    auto* deviceLabel = new QLabel(module_.Text(ids::kStrCameraDevice), this);
    deviceLabel->setBuddy(devices_);
    refresh_ = new QPushButton(module_.Text(ids::kStrCameraRefresh), this);
    refresh_->setObjectName(QStringLiteral("CameraRefresh"));
    refresh_->setAccessibleName(Plain(refresh_->text()));
    refresh_->setAutoDefault(false);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("CameraStatus"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);

    photos_ = new QListView(this);
    photos_->setObjectName(QStringLiteral("CameraPhotos"));
    photos_->setAccessibleName(Plain(module_.Text(ids::kStrCameraPhotos)));
    photos_->setModel(model_);
    photos_->setViewMode(QListView::IconMode);
    photos_->setResizeMode(QListView::Adjust);
    photos_->setMovement(QListView::Static);
    photos_->setUniformItemSizes(true);
    photos_->setWordWrap(true);
    photos_->setIconSize(QSize(CameraPhotoModel::kPreviewSide, CameraPhotoModel::kPreviewSide));
    photos_->setGridSize(QSize(kGridSide, kGridSide + 30));
    photos_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    photos_->setFocusPolicy(Qt::StrongFocus);
    auto* photosLabel = new QLabel(module_.Text(ids::kStrCameraPhotos), this);
    photosLabel->setBuddy(photos_);

    selectAll_ = new QPushButton(module_.Text(ids::kStrCameraSelectAll), this);
    selectAll_->setObjectName(QStringLiteral("CameraSelectAll"));
    selectAll_->setAutoDefault(false);
    importButton_ = new QPushButton(module_.Text(ids::kStrCameraImport), this);
    importButton_->setObjectName(QStringLiteral("CameraImport"));
    importButton_->setDefault(true);
    close_ = new QPushButton(module_.Text(ids::kStrCameraClose), this);
    close_->setObjectName(QStringLiteral("CameraClose"));
    close_->setAutoDefault(false);
    for (QPushButton* button : {selectAll_, importButton_, close_})
        button->setAccessibleName(Plain(button->text()));

    auto* top = new QHBoxLayout;
    top->addWidget(deviceLabel);
    top->addWidget(devices_, 1);
    top->addWidget(refresh_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(selectAll_);
    buttons->addStretch(1);
    buttons->addWidget(importButton_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(status_);
    layout->addWidget(photosLabel);
    layout->addWidget(photos_, 1);
    layout->addLayout(buttons);
    resize(720, 520);

    connect(devices_, &QComboBox::activated, this, &CCameraImportDlg::ChooseDevice);
    connect(refresh_, &QPushButton::clicked, this, [this] {
        import_->Refresh();
        ChooseDevice(devices_->currentIndex());
    });
    connect(selectAll_, &QPushButton::clicked, photos_, &QListView::selectAll);
    connect(importButton_, &QPushButton::clicked, this, &CCameraImportDlg::ImportChosen);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    connect(photos_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CCameraImportDlg::UpdateButtons);
}

QString CCameraImportDlg::Named(int id, const QString& value) const {
    return module_.Text(id).replace(QStringLiteral("%1"), value);
}

QString CCameraImportDlg::StatusText() const {
    return status_->text();
}

void CCameraImportDlg::SetStatus(const QString& text) {
    status_->setText(text);
    status_->setAccessibleName(text);
}

void CCameraImportDlg::ShowDevices() {
    const QString current = devices_->currentData().toString();
    devices_->clear();
    for (const CameraInfo& device : import_->Devices())
        devices_->addItem(QString::fromStdString(device.model),
                          QString::fromStdString(device.port));
    int index = devices_->findData(current);
    if (devices_->count() == 0) {
        model_->SetPhotos({}, {});
        SetStatus(module_.Text(ids::kStrCameraNone));
    } else if (index < 0 || current.isEmpty()) {
        // The device shown went, or none was shown yet: show the first.
        ChooseDevice(0);
    } else {
        devices_->setCurrentIndex(index);
    }
    UpdateButtons();
}

void CCameraImportDlg::ChooseDevice(int index) {
    if (index < 0 || index >= int(import_->Devices().size()))
        return;
    devices_->setCurrentIndex(index);
    const CameraInfo& device = import_->Devices()[std::size_t(index)];
    import_->DropPreviews();
    model_->SetPhotos({}, {});
    SetStatus(Named(ids::kStrCameraReading, QString::fromStdString(device.model)));
    import_->ListPhotos(device);
    UpdateButtons();
}

void CCameraImportDlg::Listed(const CameraInfo& device, CameraStatus status,
                              const std::vector<CameraPhoto>& photos) {
    // An answer for a device no longer chosen is old news.
    if (devices_->currentData().toString().toStdString() != device.port)
        return;
    if (status != CameraStatus::Ok) {
        SetStatus(import_->StatusText(status, device));
        return;
    }
    model_->SetPhotos(device, photos);
    SetStatus(photos.empty() ? Named(ids::kStrCameraEmpty, QString::fromStdString(device.model))
                             : Named(ids::kStrCameraListed, QString::number(photos.size())));
    import_->RequestPreviews(device, photos);
    if (!photos.empty())
        photos_->setCurrentIndex(model_->index(0));
    photos_->clearSelection();
    UpdateButtons();
}

void CCameraImportDlg::ImportChosen() {
    QModelIndexList rows = photos_->selectionModel()->selectedIndexes();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<CameraPhoto> chosen;
    for (const QModelIndex& row : rows)
        chosen.push_back(model_->At(row.row()));
    import_->Import(model_->Device(), chosen);
}

void CCameraImportDlg::UpdateButtons() {
    const bool any = model_->rowCount() > 0;
    selectAll_->setEnabled(any);
    importButton_->setEnabled(any && photos_->selectionModel()->hasSelection());
    refresh_->setEnabled(true);
}

} // namespace orbisend
