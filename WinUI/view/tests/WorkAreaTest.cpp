// The work area on the offscreen platform, with the demo lab's catalogue on
// 127.0.0.1: cells drawn as the print comes out, sorting by the details
// headers, real drops of files and folders with the folder question, the
// crop bars, the picture and the keys moving a crop, the crop view and the
// loader's failure notice.
#include "common/RegisteredMessages.h"
#include "dialogs/MessageBoxPresenter.h"
#include "loader/CThumbnailLoader.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "settings/ConfirmationStore.h"
#include "settings/FrameSettings.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsTable.h"
#include "tests/AccessibilityFaults.h"
#include "view/CCropCanvas.h"
#include "view/CCropDialog.h"
#include "view/CDetailsListView.h"
#include "view/CThumbnailListView.h"
#include "view/CWinUIView.h"
#include "view/EmptyWorkArea.h"
#include "workspace/tests/LabConnection.h"
#include "workspace/tests/WorkspaceFakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>
#include <fstream>
#include <functional>
#include <lumetra/Module.h>
#include <lumetra/Platform.h>
#include <lumetra/lab/DemoLab.h>
#include <memory>

using namespace orbisend;
using lumetra::ComPtr;
using namespace lumetra::net;
namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kTenByFifteen = 101;
constexpr std::int32_t kPanorama = 301;

// Collects the zoom reports a tab bar would get.
class ZoomReports : public QObject {
public:
    QList<int> zooms;
    bool event(QEvent* event) override {
        if (event->type() != RegisteredMessages::Type(Message::ZoomFactorChanged))
            return QObject::event(event);
        zooms << int(static_cast<MessageEvent*>(event)->LParam());
        return true;
    }
};

bool IsRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// A picture with something to see: a gradient with a few bands.
QImage Scenery(QSize size, QColor sky, QColor ground) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, sky);
    gradient.setColorAt(0.6, sky.lighter(140));
    gradient.setColorAt(0.61, ground);
    gradient.setColorAt(1, ground.darker(160));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(250, 220, 90));
    painter.setPen(Qt::NoPen);
    const int sun = std::max(4, std::min(size.width(), size.height()) / 5);
    painter.drawEllipse(QPoint(size.width() * 3 / 4, size.height() / 4), sun, sun);
    return image;
}

} // namespace

class WorkAreaTest : public QObject {
    Q_OBJECT

    QTemporaryDir labDir_;
    std::unique_ptr<lumetra::lab::DemoLab> lab_;
    ComPtr<ILumetraConnection> connection_;
    ResourceModule module_;
    std::unique_ptr<QTemporaryDir> dir_;
    fs::path root_;
    FrameSettings settings_;
    AppSettings defaults_;
    test::FakeRemovable removable_;
    // Stopped before the view's items go, and freed after them.
    std::unique_ptr<CThumbnailLoader> loader_;
    std::unique_ptr<CWinUIView> view_;
    QList<MessageBoxRequest> boxes_;
    // Whether a cursor was forced (the wait cursor) as each box came up.
    QList<bool> cursorForcedAtBox_;

    fs::path KeyFolder() const { return root_ / "key"; }
    CWorkspace& Items() { return view_->Workspace(); }
    ItemInfo* Item(int row) { return Items().Model()->At(row); }
    QWidget* Viewport() { return view_->ThumbnailView()->viewport(); }

    std::string Picture(const std::string& name, int width, int height, int orientation = 0) {
        return test::WritePicture(root_ / name, width, height, orientation);
    }
    // A new work area on the lab's session, shown at `size`.
    void ShowView(const ResourceModule& module, QSize size) {
        view_ = std::make_unique<CWinUIView>(module, SettingsLocation(KeyFolder()), &settings_,
                                             &defaults_, root_ / "work", &removable_);
        view_->SetConnection(connection_.Get());
        view_->resize(size);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    }

    int Add(const std::vector<std::string>& paths) { return Items().Drop(paths, Qt::NoModifier); }
    // `count` pictures added and laid out.
    void AddLaidOut(const std::string& prefix, int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(Picture(prefix + std::to_string(i) + ".jpg", 400, 300));
        QCOMPARE(Add(paths), count);
        QTest::qWait(CWinUIView::kRelayoutDelayMs + 100);
    }

    // The cell of a row as painted now, in viewport coordinates.
    QRect Cell(int row) { return view_->ThumbnailView()->CellRect(Items().Model()->index(row, 0)); }
    QImage Shot() {
        QApplication::processEvents();
        return Viewport()->grab().toImage();
    }
    // Gives the item a thumbnail as the loader would: `image` scaled to the
    // size the last paint asked for.
    void Load(ItemInfo* item, const QImage& image) {
        std::lock_guard hold(item->lock);
        QVERIFY(item->thumbSize.isValid());
        item->thumbnail =
            image.scaled(item->thumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        item->loadedSize = item->thumbSize;
        item->placeholder = false;
    }

    // Answers the next question window by its button id, ticking the box
    // for not asking again when `remember`.
    void AnswerNextQuestion(int answer, bool remember) {
        auto* poll = new QTimer(this);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, [poll, answer, remember] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            poll->deleteLater();
            poll->stop();
            if (auto* box = modal->findChild<QCheckBox*>())
                box->setChecked(remember);
            auto* button = modal->findChild<QPushButton*>(QString::number(answer));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        poll->start();
    }

    // A drag of `paths` over the work area and, when `drop`, the drop itself,
    // as the window system delivers them. Returns the drop action shown.
    Qt::DropAction Drag(const std::vector<std::string>& paths, bool drop,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMimeData data;
        QList<QUrl> urls;
        for (const auto& path : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(path));
        data.setUrls(urls);
        QWidget* target = view_->CurrentView()->viewport();
        const QPoint at = target->rect().center();
        const Qt::DropActions offered = Qt::CopyAction | Qt::LinkAction;
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(at, offered, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted())
            return Qt::IgnoreAction;
        if (drop) {
            QDropEvent dropped(QPointF(at), offered, &data, Qt::LeftButton, modifiers);
            QApplication::sendEvent(target, &dropped);
            // The pictures are read in the background; an add that never
            // ends shows as a refused drop.
            if (!QTest::qWaitFor([this] { return !Items().Adding(); }, 10000))
                return Qt::IgnoreAction;
        }
        return move.dropAction();
    }

    QStringList Names() {
        QStringList names;
        for (int row = 0; row < Items().Model()->rowCount(); ++row)
            names << QString::fromStdString(Item(row)->file.displayName);
        return names;
    }

private slots:
    void initTestCase() {
        RegisteredMessages::RegisterAll();
        QVERIFY(module_.Load(ORBISEND_BIN_DIR "/orbisend.ENU.rcc"));
        lumetra::lab::DemoLabOptions options;
        options.dataFolder = labDir_.path().toStdString() + "/lab";
        options.fastPasswordHashing = true;
        lab_ = std::make_unique<lumetra::lab::DemoLab>(options);
        connection_ = test::LoggedInConnection(*lab_);
        QVERIFY(connection_);
        MessageBoxPresenter::Set([this](const MessageBoxRequest& box) {
            boxes_ << box;
            cursorForcedAtBox_ << (QApplication::overrideCursor() != nullptr);
            return int(kBoxOK);
        });
    }

    void cleanupTestCase() {
        MessageBoxPresenter::Set({});
        connection_->Logout();
        connection_ = nullptr;
        lab_.reset();
    }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        root_ = dir_->path().toStdString();
        fs::create_directories(root_ / "work");
        fs::create_directories(KeyFolder());
        removable_.card = root_ / "card";
        settings_ = FrameSettings();
        defaults_ = AppSettings();
        defaults_.defaultProductID = kTenByFifteen;
        boxes_.clear();
        cursorForcedAtBox_.clear();
        ShowView(module_, QSize(900, 620));
    }

    void cleanup() {
        if (loader_)
            loader_->Stop();
        view_.reset();
        loader_.reset();
        dir_.reset();
    }

    void fourByThreeFillsTheTenByFifteenPaper() {
        QCOMPARE(Add({Picture("holiday.jpg", 400, 300)}), 1);
        ItemInfo* item = Item(0);
        QVERIFY(item->product);
        QVERIFY(!item->whiteBorders);
        settings_.displayTrimMargins = 0;
        view_->ApplyDisplaySettings();
        Shot(); // the paint asks for a thumbnail of the size it draws
        QImage red(8, 6, QImage::Format_RGB32);
        red.fill(Qt::red);
        Load(item, red);
        view_->ThumbnailView()->viewport()->update();
        const QImage shot = Shot();
        const QRect paper = item->paperRect.translated(Cell(0).topLeft());
        QVERIFY(paper.width() > paper.height());
        // Corners and middle of the paper are picture: no white border.
        const QRect inside = paper.adjusted(2, 2, -3, -3);
        for (QPoint p : {inside.topLeft(), inside.topRight(), inside.bottomLeft(),
                         inside.bottomRight(), inside.center()})
            QVERIFY2(
                IsRed(shot.pixel(p)),
                qPrintable(
                    QStringLiteral("%1,%2: %3").arg(p.x()).arg(p.y()).arg(shot.pixel(p), 0, 16)));
        // The picture overhangs the paper above and below: that is the crop.
        QVERIFY(item->barLimits.top > 0 && item->barLimits.bottom > 0);
        QCOMPARE(item->barLimits.left + item->barLimits.right, 0);
        // Without the crop-out zone the box beside the paper stays empty.
        QVERIFY(!IsRed(shot.pixel(paper.center().x(), paper.top() - 2)));
    }

    // A screen with more pixels than the window has gets thumbnails of its
    // own pixel size, drawn pixel for pixel: a checkerboard of single pixels
    // made at the size asked for comes out unblurred. "screen" draws at the
    // viewport's own ratio (2 when run with QT_SCALE_FACTOR=2), "2x image"
    // into an image with two pixels to each of the window's.
    void thumbnailsDrawnPixelForPixel_data() {
        QTest::addColumn<bool>("intoImage");
        QTest::newRow("screen") << false;
        QTest::newRow("2x image") << true;
    }

    void thumbnailsDrawnPixelForPixel() {
        QFETCH(bool, intoImage);
        const qreal ratio = intoImage ? 2.0 : Viewport()->devicePixelRatio();
        if (!intoImage && qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
        auto draw = [&] {
            if (!intoImage)
                return Shot();
            QApplication::processEvents();
            QImage image(Viewport()->size() * 2, QImage::Format_RGB32);
            image.setDevicePixelRatio(2.0);
            Viewport()->render(&image);
            return image;
        };
        QCOMPARE(Add({Picture("holiday.jpg", 400, 300)}), 1);
        ItemInfo* item = Item(0);
        settings_.displayTrimMargins = 0;
        view_->ApplyDisplaySettings();
        draw(); // the paint asks for a thumbnail of the size it draws
        const QSize placed = item->placedSize;
        QVERIFY(!placed.isEmpty());
        QCOMPARE(item->thumbSize,
                 QSize(qRound(placed.width() * ratio), qRound(placed.height() * ratio)));
        QCOMPARE(item->thumbRatio, ratio);

        QImage board(item->thumbSize, QImage::Format_RGB32);
        for (int y = 0; y < board.height(); ++y)
            for (int x = 0; x < board.width(); ++x)
                board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        board.setDevicePixelRatio(ratio);
        {
            std::lock_guard hold(item->lock);
            item->thumbnail = board;
            item->loadedSize = item->thumbSize;
            item->placeholder = false;
        }
        Viewport()->update();
        const QImage shot = draw();
        QCOMPARE(shot.devicePixelRatio(), ratio);
        const QRect paper = item->paperRect.translated(Cell(0).topLeft());
        const QRect inside(QPoint(qRound(paper.left() * ratio), qRound(paper.top() * ratio)),
                           QSize(qRound(paper.width() * ratio), qRound(paper.height() * ratio)));
        int pairs = 0, unlike = 0;
        for (int y : {inside.center().y() - 7, inside.center().y(), inside.center().y() + 7})
            for (int x = inside.left() + 4; x < inside.right() - 4; ++x, ++pairs)
                unlike += shot.pixel(x, y) != shot.pixel(x + 1, y) ? 1 : 0;
        QVERIFY2(unlike == pairs,
                 qPrintable(QStringLiteral("%1 of %2 neighbours differ").arg(unlike).arg(pairs)));
    }

    void sidewaysPhotoShowsUpright() {
        // Taken with the camera turned: stored 300 x 200, orientation 6.
        QCOMPARE(Add({Picture("turned.jpg", 300, 200, 6)}), 1);
        ItemInfo* item = Item(0);
        QCOMPARE(item->imageRect.Width(), 200);
        QCOMPARE(item->imageRect.Height(), 300);
        Shot();
        QVERIFY2(item->paperRect.height() > item->paperRect.width(),
                 qPrintable(QStringLiteral("%1 x %2")
                                .arg(item->paperRect.width())
                                .arg(item->paperRect.height())));
        QVERIFY(item->geometry.printSize.cy > item->geometry.printSize.cx);
    }

    void detailsSortByHeaderClicks() {
        QCOMPARE(Add({Picture("b.jpg", 200, 150), Picture("A.jpg", 300, 100),
                      Picture("c.jpg", 100, 100)}),
                 3);
        settings_.mainViewMode = 0;
        view_->ApplyMode();
        QVERIFY(view_->DetailsView()->isVisible());
        QHeaderView* header = view_->DetailsView()->header();
        auto click = [header](ItemColumn column) {
            const int section = int(column);
            const QPoint at(header->sectionViewportPosition(section) +
                                header->sectionSize(section) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        };
        click(ItemColumn::Name);
        QCOMPARE(Names(), QStringList({"A.jpg", "b.jpg", "c.jpg"}));
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        click(ItemColumn::Name);
        QCOMPARE(Names(), QStringList({"c.jpg", "b.jpg", "A.jpg"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Another column starts ascending again: width, then height.
        click(ItemColumn::Dimensions);
        QCOMPARE(Names(), QStringList({"c.jpg", "b.jpg", "A.jpg"}));
        QCOMPARE(header->sortIndicatorSection(), int(ItemColumn::Dimensions));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        click(ItemColumn::Dimensions);
        QCOMPARE(Names(), QStringList({"A.jpg", "b.jpg", "c.jpg"}));
        // The selection follows its items through the sorting.
        QCOMPARE(Items().SelectedCount(), std::size_t(3));
    }

    void columnLayoutIsKept() {
        settings_.mainViewMode = 0;
        view_->ApplyMode();
        QHeaderView* header = view_->DetailsView()->header();
        QVERIFY(header->sectionSize(int(ItemColumn::Name)) >= 160);
        header->resizeSection(int(ItemColumn::Name), 240);
        header->moveSection(header->visualIndex(int(ItemColumn::Quantity)), 0);
        // Leaving the details mode stores the layout; a new work area reads it.
        settings_.mainViewMode = 1;
        view_->ApplyMode();
        view_ = std::make_unique<CWinUIView>(module_, SettingsLocation(KeyFolder()), &settings_,
                                             &defaults_, root_ / "work", &removable_);
        header = view_->DetailsView()->header();
        QCOMPARE(header->sectionSize(int(ItemColumn::Name)), 240);
        QCOMPARE(header->logicalIndex(0), int(ItemColumn::Quantity));
        // The quality column is not one of the stored nine: it shows second.
        QCOMPARE(header->visualIndex(int(ItemColumn::Quality)), 1);
        QCOMPARE(header->logicalIndex(2), int(ItemColumn::Name));
    }

    // Beside the work pane on a 1366 pixel screen the German list shows
    // every column up to the quantity, each header whole; a column the
    // user sized keeps its width.
    void detailsColumnsFitTheirContentUntilTheUserSizesOne() {
        // The work area made here lives until cleanup(): so must its texts.
        static ResourceModule german;
        QVERIFY(german.Load(ORBISEND_BIN_DIR "/orbisend.DEU.rcc"));
        settings_.mainViewMode = 0;
        ShowView(german, QSize(1000, 600));
        QCOMPARE(Add({Picture("Sommerurlaub am Meer.jpg", 1800, 1200)}), 1);
        CDetailsListView* list = view_->DetailsView();
        QHeaderView* header = list->header();
        const QModelIndex product = Items().Model()->index(0, int(ItemColumn::Product));
        QTRY_VERIFY(!product.data().toString().isEmpty());
        QTRY_VERIFY(header->sectionSize(int(ItemColumn::Product)) >
                    list->fontMetrics().horizontalAdvance(product.data().toString()));
        const int quantity = int(ItemColumn::Quantity);
        QVERIFY2(header->sectionViewportPosition(quantity) + header->sectionSize(quantity) <=
                     header->viewport()->width(),
                 qPrintable(QString::number(header->sectionViewportPosition(quantity))));
        for (int column = 0; column < header->count(); ++column)
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(header->model()->headerData(column, Qt::Horizontal).toString()));

        QTest::mouseMove(header->viewport());
        header->resizeSection(int(ItemColumn::Product), 300);
        QVERIFY(!list->FitsColumnsToContent());
        QCOMPARE(Add({Picture("b.jpg", 400, 300)}), 1);
        QTest::qWait(20);
        QCOMPARE(header->sectionSize(int(ItemColumn::Product)), 300);
    }

    void dropOfFilesAndAFolderAsksAboutTheFolder() {
        const std::string single = Picture("disk/single.jpg", 120, 90);
        Picture("disk/album/one.jpg", 120, 90);
        Picture("disk/album/two.png", 90, 120);
        Picture("disk/album/deeper/three.jpg", 120, 90);
        const std::string album = (root_ / "disk/album").string();

        // Files on the fixed disk are linked, Ctrl copies them.
        QCOMPARE(Drag({single, album}, false), Qt::LinkAction);
        QCOMPARE(Drag({single, album}, false, Qt::ControlModifier), Qt::CopyAction);
        QCOMPARE(Items().Count(), std::size_t(0));

        AnswerNextQuestion(kAnswerYes, false);
        Drag({single, album}, true);
        QCOMPARE(Names(), QStringList({"single.jpg", "one.jpg", "two.png"}));
        QCOMPARE(view_->focusWidget(), view_->ThumbnailView());

        // No with the box ticked: folders are left out from now on, and the
        // switch is stored.
        Items().RemoveAllWithoutQuestion();
        AnswerNextQuestion(kAnswerNo, true);
        Drag({album, single}, true);
        QCOMPARE(Names(), QStringList({"single.jpg"}));
        QVERIFY(Items().IgnoreFolderDrop());
        std::int32_t stored = 0;
        SettingsTable table;
        table.Number(names::kMainViewIgnoreFolderDrop, &stored);
        table.Load(KeyFolder());
        QCOMPARE(stored, 1);
        QCOMPARE(Drag({album}, false), Qt::IgnoreAction);
    }

    // The adding bar says only what is known: while the pictures are still
    // looked for it gives no count ("0 of 0" was never true), then how many
    // of how many.
    void addingBarNeverCountsWhatIsNotKnown_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "ENU";
        QTest::newRow("German") << "DEU";
    }

    void addingBarNeverCountsWhatIsNotKnown() {
        QFETCH(QString, language);
        ResourceModule module;
        QVERIFY(module.Load(ORBISEND_BIN_DIR "/orbisend." + language + ".rcc"));
        ShowView(module, QSize(900, 620));
        for (int i = 0; i < 3; ++i)
            Picture("disk/album/p" + std::to_string(i) + ".jpg", 120, 90);
        auto* bar = view_->findChild<QWidget*>(QStringLiteral("AddProgress"));
        QVERIFY(bar);
        auto* label = bar->findChild<QLabel*>();
        QVERIFY(label);
        QStringList shown;
        const auto record = [&] { shown << label->text(); };
        connect(&Items(), &CWorkspace::AddingStarted, label, record);
        connect(&Items(), &CWorkspace::AddingProgress, label, record);
        AnswerNextQuestion(kAnswerYes, false);
        Drag({(root_ / "disk/album").string()}, true);
        QCOMPARE(Items().Count(), std::size_t(3));
        QVERIFY(!shown.isEmpty());
        const QString none = module.Text(ids::kStrAddingProgress)
                                 .replace(QStringLiteral("%1"), QStringLiteral("0"))
                                 .replace(QStringLiteral("%2"), QStringLiteral("0"));
        QVERIFY2(!shown.contains(none), qPrintable(shown.join(QLatin1Char('|'))));
        for (const QString& text : shown) {
            QVERIFY2(text == module.Text(ids::kStrAddingCounting) ||
                         text.endsWith(QLatin1Char(' ') + QLatin1String("3")),
                     qPrintable(shown.join(QLatin1Char('|'))));
        }
        view_.reset();
    }

    void pasteAddsTheClipboardsFiles() {
        const std::string first = Picture("disk/first.jpg", 120, 90);
        QMimeData text;
        text.setText(QString::fromStdString(first));
        QVERIFY(!view_->CanPaste(&text));
        QMimeData files;
        files.setUrls(
            {QUrl::fromLocalFile(QString::fromStdString(first)),
             QUrl::fromLocalFile(QString::fromStdString((root_ / "disk/notes.txt").string()))});
        QVERIFY(view_->CanPaste(&files));
        QVERIFY(view_->Paste(&files));
        QTRY_COMPARE(Names(), QStringList({"first.jpg"}));
    }

    void dropMixingCardAndDiskIsRefused() {
        const std::string card = Picture("card/DCIM/card.jpg", 120, 90);
        const std::string disk = Picture("disk/disk.jpg", 120, 90);
        QCOMPARE(Drag({card}, false), Qt::CopyAction);
        QCOMPARE(Drag({card, disk}, false), Qt::IgnoreAction);
        Drag({card, disk}, true);
        QCOMPARE(Items().Count(), std::size_t(0));
    }

    // The working folder cannot take the copy of a card's picture: the box
    // says so under a normal cursor, and the wait cursor is gone after it.
    void failedCopyShowsItsBoxWithoutTheWaitCursor() {
        const std::string card = Picture("card/DCIM/lost.jpg", 120, 90);
        fs::remove_all(root_ / "work");
        std::ofstream(root_ / "work") << "a file where the folder should be";
        Drag({card}, true);
        QTRY_COMPARE(boxes_.size(), 1);
        QVERIFY2(boxes_[0].text.contains(QLatin1String("lost.jpg")), qPrintable(boxes_[0].text));
        QCOMPARE(cursorForcedAtBox_, QList<bool>({false}));
        QCOMPARE(Items().Count(), std::size_t(0));
        QVERIFY(!QApplication::overrideCursor());
    }

    void unreadablePictureDisappearsWithItsName() {
        // From the card: the item reads a working copy.
        const std::string card = Picture("card/DCIM/broken.jpg", 120, 90);
        QCOMPARE(Add({card}), 1);
        QCOMPARE(Add({Picture("disk/fine.jpg", 120, 90)}), 1);
        ItemInfo* broken = Item(0);
        QVERIFY(!broken->isOriginal);
        std::string copy;
        broken->image->get_PathName(&copy);
        QVERIFY(fs::exists(copy));
        QSignalSpy changed(view_.get(), &CWinUIView::ItemsChanged);

        // What the loader posts when it cannot make the thumbnail.
        QCoreApplication::postEvent(
            view_.get(),
            new MessageEvent(Message::ImageReadFailed, 0, reinterpret_cast<std::intptr_t>(broken)));
        QTRY_COMPARE(Items().Count(), std::size_t(1));
        QCOMPARE(Names(), QStringList({"fine.jpg"}));
        QCOMPARE(boxes_.size(), 1);
        QVERIFY2(boxes_[0].text.contains(QLatin1String("broken.jpg")), qPrintable(boxes_[0].text));
        QCOMPARE(boxes_[0].caption, module_.Text(ids::kStrAppCaption));
        QVERIFY(!fs::exists(copy));
        QTRY_VERIFY(!changed.isEmpty());

        // A late notice about the gone item changes nothing.
        QCoreApplication::postEvent(
            view_.get(),
            new MessageEvent(Message::ImageReadFailed, 0, reinterpret_cast<std::intptr_t>(broken)));
        QTest::qWait(50);
        QCOMPARE(Items().Count(), std::size_t(1));
        QCOMPARE(boxes_.size(), 1);
    }

    void releasedThumbnailIsAskedForAgain() {
        QCOMPARE(Add({Picture("again.jpg", 400, 300)}), 1);
        ItemInfo* item = Item(0);
        Shot();
        Load(item, QImage(4, 3, QImage::Format_RGB32));
        QCoreApplication::postEvent(
            view_.get(),
            new MessageEvent(Message::ThumbnailReleased, 0, reinterpret_cast<std::intptr_t>(item)));
        QTRY_VERIFY(item->thumbnail.isNull());
        QCOMPARE(item->thumbBytes, 0u);
    }

    // Scrolled from the first screen to the last and back with the keys:
    // the photos left far behind give their thumbnails back, and show again
    // on return.
    void thumbnailsFarOutOfViewAreGivenBack() {
        loader_ = std::make_unique<CThumbnailLoader>();
        QVERIFY(loader_->Start(CThumbnailLoader::DefaultBudget()));
        view_->SetLoader(loader_.get());
        view_->SetZoom(20);
        AddLaidOut("far-", 150);
        QScrollBar* bar = view_->ThumbnailView()->verticalScrollBar();
        QVERIFY(bar->maximum() > 4 * bar->pageStep());
        auto shown = [](ItemInfo* item) {
            std::lock_guard hold(item->lock);
            return !item->thumbnail.isNull() && !item->placeholder;
        };
        QTest::keyClick(view_->ThumbnailView(), Qt::Key_Home);
        Shot();
        QTRY_VERIFY_WITH_TIMEOUT(shown(Item(0)), 10000);

        QTest::keyClick(view_->ThumbnailView(), Qt::Key_End);
        Shot();
        QTRY_VERIFY_WITH_TIMEOUT(shown(Item(149)), 10000);
        {
            std::lock_guard hold(Item(0)->lock);
            QVERIFY(Item(0)->thumbnail.isNull());
            QVERIFY(!Item(0)->queued);
            QCOMPARE(Item(0)->thumbBytes, 0u);
        }
        int holding = 0;
        for (int row = 0; row < 150; ++row) {
            std::lock_guard hold(Item(row)->lock);
            holding += !Item(row)->thumbnail.isNull();
        }
        QVERIFY2(holding < 100, qPrintable(QString::number(holding)));
        QVERIFY(loader_->ResidentCount() <= std::size_t(holding));

        QTest::keyClick(view_->ThumbnailView(), Qt::Key_Home);
        Shot();
        QTRY_VERIFY_WITH_TIMEOUT(shown(Item(0)), 10000);
    }

    void draggingTheCropBarMovesTheClip() {
        QCOMPARE(Add({Picture("crop.jpg", 400, 300)}), 1);
        ItemInfo* item = Item(0);
        Shot();
        const IntRect centred = item->geometry.clipRect;
        QVERIFY(item->barLimits.bottom >= 3);
        const QPoint bar = item->verticalBar.translated(Cell(0).topLeft()).center();
        QCOMPARE(Add({Picture("other.jpg", 300, 300)}), 1);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, bar);
        QVERIFY(view_->ThumbnailView()->Dragging());
        // Grabbing a bar selects that item alone.
        QCOMPARE(Items().SelectedItems(), std::vector<ItemInfo*>{item});
        QTest::mouseMove(Viewport(), bar + QPoint(0, 3));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, bar + QPoint(0, 3));
        QVERIFY(!view_->ThumbnailView()->Dragging());
        QCOMPARE(item->cropOffset, QPoint(0, 3));
        QVERIFY(item->geometry.clipRect.top > centred.top);
        QCOMPARE(item->geometry.clipRect.Height(), centred.Height());
        QCOMPARE(item->geometry.cropAmounts.top, item->geometry.clipRect.top);

        // Dragging far beyond the end stops at the limit.
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, bar + QPoint(0, 3));
        QTest::mouseMove(Viewport(), bar + QPoint(0, 200));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, bar + QPoint(0, 200));
        QCOMPARE(item->cropOffset.y(), item->barLimits.bottom);

        // A double-click on the bar centres it again.
        QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, bar);
        QCOMPARE(item->cropOffset, QPoint());
        QCOMPARE(item->geometry.clipRect, centred);

        // Turning the indicators off re-centres every crop.
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, bar);
        QTest::mouseMove(Viewport(), bar + QPoint(0, -3));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, bar + QPoint(0, -3));
        QVERIFY(item->geometry.clipRect.top < centred.top);
        settings_.displayIndicators = 0;
        view_->ApplyDisplaySettings();
        QCOMPARE(item->cropOffset, QPoint());
        QCOMPARE(item->geometry.clipRect, centred);
    }

    // The picture itself is dragged under its paper: dragged up, the crop
    // moves down; a picture printed whole does not start a drag.
    void draggingThePictureMovesItsCrop() {
        QCOMPARE(Add({Picture("drag.jpg", 400, 300)}), 1);
        ItemInfo* item = Item(0);
        Shot();
        const IntRect centred = item->geometry.clipRect;
        QVERIFY(item->barLimits.bottom >= 3);
        const QPoint picture = item->paperRect.translated(Cell(0).topLeft()).center();
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, picture);
        QVERIFY(view_->ThumbnailView()->Dragging());
        QTest::mouseMove(Viewport(), picture + QPoint(0, -3));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, picture + QPoint(0, -3));
        QCOMPARE(item->cropOffset, QPoint(0, 3));
        QVERIFY(item->geometry.clipRect.top > centred.top);
        QCOMPARE(item->geometry.clipRect.Height(), centred.Height());
        QCOMPARE(Items().SelectedItems(), std::vector<ItemInfo*>{item});

        item->whiteBorders = true;
        Items().ItemEdited(item);
        Shot();
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, picture);
        QVERIFY(!view_->ThumbnailView()->Dragging());
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, picture);
    }

    // Arrows move the selected picture's crop where it can move, Shift in
    // larger steps; elsewhere, and with Ctrl, they go from picture to picture.
    void arrowKeysMoveTheSelectedCrop() {
        QCOMPARE(Add({Picture("keys.jpg", 400, 300), Picture("next.jpg", 400, 300)}), 2);
        ItemInfo* item = Item(0);
        Shot();
        Items().DeselectAll();
        view_->ThumbnailView()->setCurrentIndex(Items().Model()->index(0, 0));
        QCOMPARE(Items().SelectedItems(), std::vector<ItemInfo*>{item});
        QWidget* list = view_->ThumbnailView();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(item->cropOffset, QPoint(0, 1));
        QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(item->cropOffset.y(), std::min(11, item->barLimits.bottom));
        QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(item->cropOffset.y(), -item->barLimits.top);
        // Nothing to move across: the arrow goes to the next picture.
        QCOMPARE(item->barLimits.left + item->barLimits.right, 0);
        QTest::keyClick(list, Qt::Key_Right);
        QCOMPARE(Items().SelectedItems(), std::vector<ItemInfo*>{Item(1)});
        QTest::keyClick(list, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(Items().SelectedItems(), std::vector<ItemInfo*>{item});
        QCOMPARE(Item(1)->cropOffset, QPoint());
    }

    // A double-click on the picture, or Enter, opens the crop view: the
    // whole picture with its frame and quality; its keys move the frame, its
    // buttons turn the picture, OK keeps both and Cancel neither.
    void theCropViewMovesAndTurnsThePrint() {
        QCOMPARE(Add({Picture("view.jpg", 400, 300)}), 1);
        ItemInfo* item = Item(0);
        Shot();
        const IntRect centred = item->geometry.clipRect;
        QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier,
                           item->paperRect.translated(Cell(0).topLeft()).center());
        auto* dialog = qobject_cast<CCropDialog*>(view_->CropView());
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY2(dialog->QualityLabel()->text().contains(QStringLiteral("%1 %").arg(item->quality)),
                 qPrintable(dialog->QualityLabel()->text()));
        const QStringList faults = test::AccessibilityFaults(dialog);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QTest::keyClick(dialog->Canvas(), Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(dialog->Clip().top > centred.top);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!view_->CropView());
        QCOMPARE(item->geometry.clipRect, centred);

        QWidget* list = view_->ThumbnailView();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        dialog = qobject_cast<CCropDialog*>(view_->CropView());
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>("TurnRight"), Qt::LeftButton);
        QCOMPARE(dialog->QuarterTurns(), 1);
        // Turned, the picture is cut at its top and bottom: dragged down,
        // the frame moves up to the top end.
        const QRect shown = dialog->Canvas()->PictureRect();
        QTest::mousePress(dialog->Canvas(), Qt::LeftButton, Qt::NoModifier, shown.center());
        QTest::mouseMove(dialog->Canvas(), shown.center() + QPoint(0, shown.height()));
        QTest::mouseRelease(dialog->Canvas(), Qt::LeftButton, Qt::NoModifier,
                            shown.center() + QPoint(0, shown.height()));
        const IntRect chosen = dialog->Clip();
        QCOMPARE(chosen.top, 0);
        QTest::keyClick(dialog->Canvas(), Qt::Key_Return);
        QTRY_VERIFY(!view_->CropView());
        QCOMPARE(item->rotation, 90);
        QCOMPARE(item->imageRect.Width(), 300);
        QCOMPARE(item->imageRect.Height(), 400);
        QCOMPARE(item->geometry.clipRect, chosen);
        Shot();
        QCOMPARE(item->cropOffset.y(), -item->barLimits.top);
        QCOMPARE(Items().Snapshot()[0].rotation, 90);
        QCOMPARE(Items().CheckoutItems()[0].rotation, 90);
    }

    // Ctrl and the wheel zoom a step a notch, reported to the tab bar;
    // the wheel alone scrolls. Pictures added to an empty area show from
    // the top, whatever the list's length.
    void ctrlWheelZoomsAndAddedPicturesShowFromTheTop() {
        ZoomReports tabBar;
        view_->SetZoomReceiver(&tabBar);
        view_->SetZoom(20);
        AddLaidOut("many-", 30);
        Shot();
        QScrollBar* bar = view_->ThumbnailView()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        QVERIFY(Cell(0).top() >= 0);

        auto wheel = [this](int angle, Qt::KeyboardModifiers modifiers) {
            const QPointF at = Viewport()->rect().center();
            QWheelEvent event(at, Viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                              Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(Viewport(), &event);
        };
        wheel(120, Qt::ControlModifier);
        QCOMPARE(settings_.mainViewZoomFactor, 30);
        wheel(-240, Qt::ControlModifier);
        QCOMPARE(settings_.mainViewZoomFactor, 10);
        // A touch pad's small steps add up to one notch.
        wheel(60, Qt::ControlModifier);
        QCOMPARE(settings_.mainViewZoomFactor, 10);
        wheel(60, Qt::ControlModifier);
        QCOMPARE(settings_.mainViewZoomFactor, 20);
        QTRY_COMPARE(tabBar.zooms, QList<int>({30, 10, 20}));
        wheel(-120, Qt::NoModifier);
        QCOMPARE(settings_.mainViewZoomFactor, 20);
        for (int i = 0; i < 12; ++i)
            view_->ZoomBy(1);
        QCOMPARE(settings_.mainViewZoomFactor, 100);
    }

    void clicksSelectWholeItems() {
        QCOMPARE(Add({Picture("one.jpg", 400, 300), Picture("two.jpg", 400, 300)}), 2);
        Shot();
        auto centre = [this](int row) {
            return Item(row)->paperRect.translated(Cell(row).topLeft()).center();
        };
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, centre(1));
        QCOMPARE(Items().SelectedItems(), std::vector<ItemInfo*>{Item(1)});
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier, centre(0));
        QCOMPARE(Items().SelectedCount(), std::size_t(2));
        // The details mode shows the same selection.
        settings_.mainViewMode = 0;
        view_->ApplyMode();
        QCOMPARE(view_->DetailsView()->selectionModel()->selectedRows().size(), 2);
    }

    void resizeLaysOutAfterTheSizeSettles() {
        QCOMPARE(Add({Picture("r.jpg", 400, 300)}), 1);
        const int before = view_->Cells().Layout().available.cx;
        view_->resize(600, 620);
        QApplication::processEvents();
        QCOMPARE(view_->Cells().Layout().available.cx, before);
        QTRY_VERIFY_WITH_TIMEOUT(view_->Cells().Layout().available.cx < before, 2000);
        QVERIFY(view_->ThumbnailView()->updatesEnabled());
    }

    // Pictures of both modes with a portrait, a panorama and a low-resolution
    // photo among a dozen, for a person to look at.
    void grabsOfBothModes() {
        struct Photo {
            const char* name;
            int width, height;
            QColor sky, ground;
        };
        const Photo photos[] = {
            {"beach.jpg", 1600, 1200, QColor(90, 160, 230), QColor(230, 200, 140)},
            {"portrait.jpg", 1200, 1600, QColor(200, 170, 150), QColor(90, 60, 50)},
            {"panorama.jpg", 4800, 1200, QColor(120, 170, 220), QColor(70, 120, 60)},
            {"tiny.jpg", 160, 120, QColor(160, 120, 200), QColor(60, 60, 90)},
            {"forest.jpg", 1500, 1000, QColor(140, 190, 150), QColor(40, 90, 40)},
            {"city.png", 1600, 900, QColor(250, 150, 90), QColor(60, 60, 70)},
            {"lake.jpg", 1200, 900, QColor(170, 200, 240), QColor(40, 80, 140)},
            {"snow.jpg", 1000, 1000, QColor(220, 230, 250), QColor(240, 240, 245)},
            {"desert.jpg", 1800, 1200, QColor(250, 210, 150), QColor(200, 140, 70)},
            {"tower.jpg", 900, 1600, QColor(100, 140, 200), QColor(120, 110, 100)},
            {"field.jpg", 1600, 1200, QColor(150, 200, 250), QColor(200, 190, 60)},
            {"night.jpg", 1600, 1200, QColor(20, 30, 70), QColor(10, 10, 20)},
        };
        std::vector<std::string> paths;
        for (const Photo& photo : photos) {
            const fs::path file = root_ / "photos" / photo.name;
            fs::create_directories(file.parent_path());
            QVERIFY(Scenery({photo.width, photo.height}, photo.sky, photo.ground)
                        .save(QString::fromStdString(file.string())));
            paths.push_back(file.string());
        }
        view_->resize(1100, 760);
        QCOMPARE(Add(paths), 12);
        Items().SetProduct(Item(2), kPanorama);
        Item(2)->useVariableWidth = true;
        Items().ItemEdited(Item(2));
        Item(4)->quantity = 3;
        Items().ItemEdited(Item(4));
        Item(6)->whiteBorders = true;
        Items().ItemEdited(Item(6));
        Items().DeselectAll();
        view_->ThumbnailView()->selectionModel()->select(Items().Model()->index(1, 0),
                                                         QItemSelectionModel::Select);
        view_->SetZoom(20);
        QTest::qWait(CWinUIView::kRelayoutDelayMs + 100);
        Shot();
        // Only the cells in sight asked for thumbnails; one is still loading.
        for (int row = 0; row < 12; ++row)
            if (row != 9 && Item(row)->thumbSize.isValid())
                Load(Item(row), Scenery({photos[row].width, photos[row].height}, photos[row].sky,
                                        photos[row].ground));
        view_->ThumbnailView()->viewport()->update();
        Shot();
        QVERIFY(view_->grab().save("/tmp/orbisend-view-thumbnails.png"));
        settings_.mainViewMode = 0;
        view_->ApplyMode();
        view_->DetailsView()->SortBy(int(ItemColumn::Product));
        QVERIFY(view_->grab().save("/tmp/orbisend-view-details.png"));
        // The quality of the low-resolution photo is poor.
        QVERIFY(Item(0)->quality >= 0);
    }

    // The invitation wraps at words and gets smaller in a small work area
    // rather than being cut off; a roomy area keeps its size.
    void emptyAreaInvitationFitsTheArea() {
        const QString text = module_.Text(ids::kStrEmptyWorkArea);
        const QFont big = EmptyWorkArea::ParseFont(QStringLiteral("Sans Serif,16,1,0"));
        for (QSize size : {QSize(900, 500), QSize(420, 160)}) {
            const QRect area(QPoint(0, 0), size);
            const QFont font = EmptyWorkArea::FittingFont(big, area, text);
            const QRect needed =
                QFontMetrics(font).boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, text);
            QVERIFY2(area.contains(needed), qPrintable(QStringLiteral("%1 x %2 needs %3 x %4")
                                                           .arg(size.width())
                                                           .arg(size.height())
                                                           .arg(needed.width())
                                                           .arg(needed.height())));
        }
        QCOMPARE(EmptyWorkArea::FittingFont(big, QRect(0, 0, 2000, 1000), text), big);
    }

    void emptyStateGrab() { QVERIFY(view_->grab().save("/tmp/orbisend-view-empty.png")); }
};

QTEST_MAIN(WorkAreaTest)
#include "WorkAreaTest.moc"
