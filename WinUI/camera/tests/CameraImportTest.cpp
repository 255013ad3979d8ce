// The import window as a person uses it, on libgphoto2's directory camera
// (LUMETRA_CAMERA_PORT=disk:FOLDER): the photos newest first with their
// previews, two of five picked with the mouse and imported into the work
// area, Cancel in the adding strip halfway, a photo that vanished and a
// device that went before their turn.
#include "camera/CameraImport.h"

#include "TestPhotos.h"
#include "camera/CCameraImportDlg.h"
#include "camera/CameraPhotoModel.h"
#include "dialogs/MessageBoxPresenter.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "settings/FrameSettings.h"
#include "view/CAddProgressBar.h"
#include "view/CWinUIView.h"
#include "workspace/IRemovableCheck.h"

#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <lumetra/image/LumetraImage.h>
#include <set>

using namespace orbisend;
namespace fs = std::filesystem;
using camera::test::TestPhoto;
using camera::test::WriteTestPhoto;

namespace {

class NothingRemovable : public IRemovableCheck {
public:
    bool IsRemovable(const std::string&) const override { return false; }
};

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const std::array<std::uint8_t, 3> kColours[] = {
    {220, 30, 30}, {30, 200, 30}, {30, 30, 220}, {220, 220, 30}, {30, 200, 200}};

} // namespace

class CameraImportTest : public QObject {
    Q_OBJECT

    ResourceModule module_;
    std::unique_ptr<QTemporaryDir> dir_;
    fs::path root_, card_;
    FrameSettings settings_;
    AppSettings defaults_;
    NothingRemovable removable_;
    std::unique_ptr<CWinUIView> view_;
    CameraImport* import_ = nullptr;
    QPointer<CCameraImportDlg> window_;
    QList<MessageBoxRequest> boxes_;

    CWorkspace& Items() { return view_->Workspace(); }
    fs::path WorkingFolder() const { return root_ / "work"; }
    QListView* Grid() { return window_->PhotoView(); }
    QPushButton* Button(const char* name) { return window_->findChild<QPushButton*>(name); }

    // Five photos a minute apart, the first the oldest.
    void WritePhotos(int count, std::size_t padTo = 0) {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "DCIM/100TEST/IMG_%04d.JPG", i + 1);
            WriteTestPhoto(card_ / name, {.width = 320 + 16 * i,
                                          .height = 240,
                                          .colour = kColours[i % 5],
                                          .taken = 1700000000 + 60 * i,
                                          .padTo = padTo});
        }
    }
    // The window on the camera, its photos listed.
    void OpenWindow(int expectedPhotos) {
        import_ = new CameraImport(module_, &Items(), view_.get());
        window_ = new CCameraImportDlg(module_, import_, view_.get());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        QTRY_COMPARE_WITH_TIMEOUT(Grid()->model()->rowCount(), expectedPhotos, 10000);
    }
    void Click(int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        const QModelIndex index = Grid()->model()->index(row, 0);
        Grid()->scrollTo(index);
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, keys,
                          Grid()->visualRect(index).center());
    }
    // Waits for the add the import began to end; the items it added.
    int ImportAndWait(const std::function<void()>& start) {
        int added = -1;
        QMetaObject::Connection done =
            connect(&Items(), &CWorkspace::AddingFinished, this, [&](int count) { added = count; });
        start();
        if (!QTest::qWaitFor([&] { return added >= 0; }, 30000))
            added = -2;
        disconnect(done);
        return added;
    }
    std::string OriginalOf(int row) {
        std::string path;
        Items().Model()->At(row)->image->get_OriginalPathName(&path);
        return path;
    }
    std::string CopyOf(int row) {
        std::string path;
        Items().Model()->At(row)->image->get_PathName(&path);
        return path;
    }
    // Every file in the working folder is an item's copy: nothing
    // half-written, nothing left over.
    void CheckWorkingFolderHoldsOnlyTheItems() {
        std::set<std::string> copies;
        for (int row = 0; row < Items().Model()->rowCount(); ++row)
            copies.insert(fs::path(CopyOf(row)).filename().string());
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(WorkingFolder()))
            files.insert(entry.path().filename().string());
        QCOMPARE(files, copies);
    }

private slots:
    void initTestCase() { QVERIFY(module_.Load(ORBISEND_BIN_DIR "/orbisend.ENU.rcc")); }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        root_ = fs::path(dir_->path().toStdString());
        card_ = root_ / "card";
        fs::create_directories(card_);
        fs::create_directories(WorkingFolder());
        qputenv("LUMETRA_CAMERA_PORT", QByteArray("disk:") + card_.c_str());
        boxes_.clear();
        MessageBoxPresenter::Set([this](const MessageBoxRequest& box) {
            boxes_ << box;
            return int(kBoxOK);
        });
        view_ = std::make_unique<CWinUIView>(module_, SettingsLocation(root_ / "key"), &settings_,
                                             &defaults_, WorkingFolder(), &removable_);
        view_->resize(800, 600);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    }

    void cleanup() {
        delete window_;
        view_.reset();
        MessageBoxPresenter::Set({});
        dir_.reset();
    }

    void twoOfFivePickedWithTheMouseArriveAsTheirPictures() {
        WritePhotos(5);
        OpenWindow(5);
        auto* model = Grid()->model();
        // Newest first, each with the date it was taken.
        QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(),
                 QString("/DCIM/100TEST/IMG_0005.JPG"));
        QCOMPARE(model->index(4, 0).data(Qt::ToolTipRole).toString(),
                 QString("/DCIM/100TEST/IMG_0001.JPG"));
        QVERIFY(model->index(0, 0).data().toString().contains(
            QLocale().toString(QDateTime::fromSecsSinceEpoch(1700000240), QLocale::ShortFormat)));
        // The grid shows each photo's own preview from the device.
        for (int row = 0; row < 5; ++row) {
            const QColor expected(kColours[4 - row][0], kColours[4 - row][1], kColours[4 - row][2]);
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             const QImage shown = model->index(row, 0)
                                                      .data(Qt::DecorationRole)
                                                      .value<QPixmap>()
                                                      .toImage();
                             const QColor at = shown.pixelColor(shown.rect().center());
                             return std::abs(at.red() - expected.red()) < 24 &&
                                    std::abs(at.green() - expected.green()) < 24 &&
                                    std::abs(at.blue() - expected.blue()) < 24;
                         },
                         10000),
                     qPrintable(QString("preview of row %1").arg(row)));
        }
        QVERIFY(!Button("CameraImport")->isEnabled());

        Click(1);
        Click(3, Qt::ControlModifier);
        QVERIFY(Button("CameraImport")->isEnabled());
        QCOMPARE(ImportAndWait([&] { QTest::mouseClick(Button("CameraImport"), Qt::LeftButton); }),
                 2);
        QCOMPARE(Items().Model()->rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            const std::string name = row == 0 ? "IMG_0004.JPG" : "IMG_0002.JPG";
            QCOMPARE(OriginalOf(row), "camera:Directory Browse/DCIM/100TEST/" + name);
            QCOMPARE(fs::path(CopyOf(row)).parent_path(), WorkingFolder());
            QVERIFY(Bytes(CopyOf(row)) == Bytes(card_ / "DCIM/100TEST" / name));
            QCOMPARE(Items().Model()->At(row)->imageRect.right, row == 0 ? 368 : 336);
        }
        CheckWorkingFolderHoldsOnlyTheItems();
        // The imported ones are marked; the window stays for more.
        QTRY_VERIFY(model->index(1, 0).data(CameraPhotoModel::ImportedRole).toBool());
        QVERIFY(model->index(3, 0).data(CameraPhotoModel::ImportedRole).toBool());
        QVERIFY(!model->index(0, 0).data(CameraPhotoModel::ImportedRole).toBool());
        QVERIFY(model->index(1, 0).data().toString().contains("Imported"));
        QVERIFY(window_->isVisible());
        QVERIFY(boxes_.isEmpty());
    }

    void cancelInTheAddingStripStopsTheImportAndKeepsWhatArrived() {
        WritePhotos(30, 8 << 20);
        OpenWindow(30);
        QTest::mouseClick(Button("CameraSelectAll"), Qt::LeftButton);
        auto* strip = view_->findChild<CAddProgressBar*>();
        QVERIFY(strip);
        bool cancelled = false;
        connect(&Items(), &CWorkspace::AddingProgress, this, [&](int handled, int) {
            if (handled >= 1 && !std::exchange(cancelled, true))
                strip->CancelButton()->click();
        });
        const int added =
            ImportAndWait([&] { QTest::mouseClick(Button("CameraImport"), Qt::LeftButton); });
        QVERIFY(cancelled);
        QVERIFY2(added >= 1 && added < 30, qPrintable(QString::number(added)));
        QCOMPARE(Items().Model()->rowCount(), added);
        CheckWorkingFolderHoldsOnlyTheItems();
        QVERIFY(boxes_.isEmpty());
    }

    void aPhotoThatVanishedIsNamedTheOthersArrive() {
        WritePhotos(5);
        OpenWindow(5);
        fs::remove(card_ / "DCIM/100TEST/IMG_0003.JPG");
        Grid()->setFocus();
        QTest::keyClick(Grid(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(ImportAndWait([&] { QTest::keyClick(window_, Qt::Key_Return); }), 4);
        QCOMPARE(boxes_.size(), 1);
        QVERIFY2(boxes_[0].text.contains("camera:Directory Browse/DCIM/100TEST/IMG_0003.JPG"),
                 qPrintable(boxes_[0].text));
        CheckWorkingFolderHoldsOnlyTheItems();
    }

    void aDeviceThatWentStopsTheImportWithAPlainMessage() {
        WritePhotos(5);
        OpenWindow(5);
        QTest::mouseClick(Button("CameraSelectAll"), Qt::LeftButton);
        fs::rename(card_, root_ / "unplugged");
        QCOMPARE(ImportAndWait([&] { QTest::mouseClick(Button("CameraImport"), Qt::LeftButton); }),
                 0);
        QTRY_COMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_[0].text,
                 QString("Directory Browse was disconnected during the import. The photos that "
                         "arrived are in the work area; connect it again to import the others."));
        CheckWorkingFolderHoldsOnlyTheItems();
        // Looking again finds nothing connected.
        QTest::mouseClick(Button("CameraRefresh"), Qt::LeftButton);
        QTRY_VERIFY(window_->StatusText().startsWith("No camera or phone is connected"));
    }

    void aDeviceAnotherProgramHoldsIsNamedWithTheRemedy() {
        const QString text = CameraImport(module_, &Items())
                                 .StatusText(camera::CameraStatus::Busy, {"Canon EOS", ""});
        QVERIFY(text.startsWith("Canon EOS is in use by another program"));
        QVERIFY(text.contains("Close the file manager's window of the device"));
        QVERIFY(!text.contains("-53"));
    }
};

QTEST_MAIN(CameraImportTest)
#include "CameraImportTest.moc"
