// The folder browser on a folder tree the test makes: what a folder shows,
// going into folders and adding them, the history, the address box, the
// tree switch across a restart, and media coming and going.
#include "AccessibilityFaults.h"
#include "TestFolders.h"
#include "panes/CFileExplorerForm.h"
#include "panes/FolderIconProvider.h"
#include "panes/FolderThumbnail.h"
#include "panes/FolderThumbnailCache.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsTable.h"
#include "workspace/ItemQuantityList.h"
#include "workspace/RemovableMedia.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDrag>
#include <QImageWriter>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>
#include <fstream>

using namespace orbisend;

namespace {

// Items that remember what the folder browser handed them.
class RecordingItems : public ItemQuantityList {
public:
    // Only records and does not call the base class. The paths of several calls add up in their
    // order, so a test that looks at one call clears the list first.
    void AddPaths(const std::vector<std::string>& paths) override {
        added.insert(added.end(), paths.begin(), paths.end());
    }
    std::vector<std::string> added;
};

// Also makes the missing parent folders. The content is plain text even under a picture's name,
// which is enough where the name decides and makes decoding fail where the content does.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    std::ofstream(path.toStdString()) << "not a picture";
}

// The turn is written as orientation data, so the stored pixels keep the given size and a reader
// has to apply the turn itself.
void SaveJpeg(const QString& path, QSize size,
              QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QImageWriter writer(path, "jpeg");
    writer.setTransformation(turn);
    // QVERIFY returns from this helper alone; the caller goes on with the failure recorded.
    QVERIFY(writer.write(image));
}

} // namespace

class FolderPaneTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;
    ResourceModule module_;
    QString root_, pictures_;
    AppSettings app_;
    RecordingItems items_;
    std::unique_ptr<RemovableMediaMonitor> monitor_;
    std::unique_ptr<CFileExplorerForm> pane_;

    // Stays the same within one test, so a second pane made there finds the settings of the first,
    // as after a restart of the program.
    std::filesystem::path KeyFolder() const { return folders_->Root() / "key"; }

    // Called by init() for the first pane and again by a test that plays a restart.
    CFileExplorerForm* MakePane() {
        // The old pane goes before the new one is built. With the assignment alone the new pane
        // would be made first and could not read what the old one stores while closing.
        pane_.reset();
        pane_ = std::make_unique<CFileExplorerForm>(module_, KeyFolder(), &app_, &items_,
                                                    monitor_.get());
        // The view needs a size and has to be shown before it lays out its rows, and the clicks at
        // row positions depend on that layout.
        pane_->resize(790, 300);
        pane_->show();
        return pane_.get();
    }

    QListView* View() { return pane_->findChild<QListView*>("FolderView"); }

    QTreeView* Tree() { return pane_->findChild<QTreeView*>("FolderTree"); }

    // The names the view lists, in its order.
    QStringList ShownInOrder() {
        QListView* view = View();
        auto* model = view->model();
        QStringList names;
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            names << model->index(row, 0, view->rootIndex()).data().toString();
        return names;
    }

    // The names the view lists once the folder has been read.
    QStringList Shown() {
        QStringList names = ShownInOrder();
        names.sort(Qt::CaseInsensitive);
        return names;
    }

    // The sub-folders the tree shows under the folder shown.
    QStringList TreeChildren() {
        const QModelIndex folder = Tree()->currentIndex();
        QStringList names;
        for (int row = 0; row < Tree()->model()->rowCount(folder); ++row)
            names << Tree()->model()->index(row, 0, folder).data().toString();
        return names;
    }

    // The model reads folders in the background. The wait keeps the event loop running, so that
    // its results can arrive, and gives up after 5 seconds.
    bool WaitShown(const QStringList& expected) {
        return QTest::qWaitFor([&] { return Shown() == expected; }, 5000);
    }

    // Gives an invalid index while the name is not listed yet. Callers ask again rather than keep
    // an index while the folder is still being read, since new rows can make it stale.
    QModelIndex Row(const QString& name) {
        QListView* view = View();
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            QModelIndex index = view->model()->index(row, 0, view->rootIndex());
            if (index.data().toString() == name)
                return index;
        }
        return {};
    }

    // The address box holds the focus as a click on it gives it; keys then
    // go where a person's keys go: to the widget with the focus.
    QWidget* FocusOnAddress() {
        // Only an active window has a focus widget. The result is null when the window does not
        // become active in time, so callers check it before sending keys.
        pane_->activateWindow();
        if (!QTest::qWaitForWindowActive(pane_.get()))
            return nullptr;
        auto* box = pane_->findChild<QComboBox*>("AddressBox");
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        return QApplication::focusWidget();
    }

    void DoubleClick(const QString& name, Qt::KeyboardModifiers keys) {
        QListView* view = View();
        QVERIFY(QTest::qWaitFor([&] { return Row(name).isValid(); }, 5000));
        // A row outside the visible part would have its centre outside the viewport, and the click
        // would miss it.
        view->scrollTo(Row(name));
        const QPoint at = view->visualRect(Row(name)).center();
        // The single click comes first, as in a real double click, and selects the row. Both
        // events go to the viewport, because visualRect() gives its coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, keys, at);
    }

private slots:
    // Loaded once for all tests. It is the English module, so the tests can compare English texts.
    void initTestCase() { QVERIFY(module_.Load(ORBISEND_BIN_DIR "/orbisend.ENU.rcc")); }

    void init() {
        folders_ = std::make_unique<test::TestFolders>();
        const QString home = QString::fromStdString((folders_->Root() / "HOME").string());
        // The pane opens in this folder, so it has to exist before MakePane() runs.
        pictures_ = home + "/Pictures";
        QDir().mkpath(pictures_);
        root_ = QString::fromStdString((folders_->Root() / "tree").string());
        // "docs" holds two files of other types, a visible folder and a hidden one, so "inner" is
        // all that may be shown.
        Touch(root_ + "/docs/notes.txt");
        Touch(root_ + "/docs/report.pdf");
        QDir().mkpath(root_ + "/docs/inner");
        QDir().mkpath(root_ + "/docs/.hidden");
        // The two JPEG files are real pictures, for the thumbnail tests. The other names in this
        // folder hold plain text.
        SaveJpeg(root_ + "/photos/IMG_0001.JPG", {64, 48});
        SaveJpeg(root_ + "/photos/holiday.jpeg", {64, 48});
        Touch(root_ + "/photos/scan.TIFF");
        Touch(root_ + "/photos/logo.png");
        Touch(root_ + "/photos/old.bmp");
        Touch(root_ + "/photos/raw.tif");
        // Two names that must not be listed: a type that is not accepted, and an accepted type in
        // a hidden file.
        Touch(root_ + "/photos/clip.mov");
        Touch(root_ + "/photos/.thumb.jpg");
        QDir().mkpath(root_ + "/photos/sub1");
        QDir().mkpath(root_ + "/photos/sub2");
        // Plain folders stand in for media; the events about them are injected by the test.
        QDir().mkpath(root_ + "/media/CARD/DCIM");
        QDir().mkpath(root_ + "/media/OTHER");
        // Put back to the defaults because a media test changes pnpAutoNavigation. The pane is
        // made after this and keeps the address of the same object.
        app_ = AppSettings();
        items_.added.clear();
        monitor_ = std::make_unique<RemovableMediaMonitor>(std::make_shared<SystemRemovableCheck>(),
                                                           false);
        // Comes last, since the pane takes the monitor's pointer and opens the pictures folder at
        // once.
        MakePane();
    }

    // The pane goes first because it holds a pointer to the monitor, and the folders last because
    // the pane's settings lie in them.
    void cleanup() {
        pane_.reset();
        monitor_.reset();
        folders_.reset();
    }

    // With no history there is nothing to go back to, and with no selection there is nothing to
    // add. Up works, because the pictures folder has a parent.
    void startsInThePicturesWithBackDisabled() {
        QCOMPARE(pane_->CurrentFolder(), pictures_);
        QVERIFY(!pane_->Command(CFileExplorerForm::kBack)->isEnabled());
        QVERIFY(pane_->Command(CFileExplorerForm::kUp)->isEnabled());
        QVERIFY(!pane_->Command(CFileExplorerForm::kAdd)->isEnabled());
    }

    // A screen reader reaches every entry of a folder, not only the first.
    void everyEntryIsReachableByAScreenReader() {
        pane_->Navigate(0, root_ + "/photos");
        const QStringList expected = {"holiday.jpeg", "IMG_0001.JPG", "logo.png", "old.bmp",
                                      "raw.tif",      "scan.TIFF",    "sub1",     "sub2"};
        QVERIFY(WaitShown(expected));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(View());
        QVERIFY(list);
        QStringList reached;
        for (int i = 0; i < list->childCount(); ++i)
            if (QAccessibleInterface* child = list->child(i))
                reached << child->text(QAccessible::Name);
        reached.sort(Qt::CaseInsensitive);
        QCOMPARE(reached, expected);
    }

    // Photos dragged out of the browser go as their files, to be copied or
    // linked, never moved out of their folder.
    void draggingPhotosOffersTheirFiles() {
        pane_->Navigate(0, root_ + "/photos");
        QVERIFY(WaitShown({"holiday.jpeg", "IMG_0001.JPG", "logo.png", "old.bmp", "raw.tif",
                           "scan.TIFF", "sub1", "sub2"}));
        QListView* view = View();
        const QPoint first = view->visualRect(Row("holiday.jpeg")).center();
        const QPoint second = view->visualRect(Row("IMG_0001.JPG")).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, first);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, second);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, second);
        // The view takes the first move for the start of a drag, the next
        // for the drag itself.
        for (int step : {10, 40}) {
            const QPointF at(second + QPoint(step, step));
            QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &move);
        }
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, second);
        // The platform here has no drag of its own to run: the drag the view
        // started is looked at as it was handed over.
        auto* drag = view->findChild<QDrag*>();
        QVERIFY(drag && drag->mimeData());
        const QList<QUrl> urls = drag->mimeData()->urls();
        const Qt::DropActions offered = drag->supportedActions();
        QStringList files;
        for (const QUrl& url : urls)
            files << QFileInfo(url.toLocalFile()).fileName();
        files.sort(Qt::CaseInsensitive);
        QCOMPARE(files, QStringList({"holiday.jpeg", "IMG_0001.JPG"}));
        QVERIFY(offered & Qt::CopyAction);
        QVERIFY(!(offered & Qt::MoveAction));
    }

    void everyControlHasANameAndTheKeyboard() {
        // The faults come back as a list of texts, so a failure names all of them at once instead
        // of stopping at the first.
        const QStringList faults = test::AccessibilityFaults(pane_.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // The texts and tips are those of the English module loaded in initTestCase().
    void toolBarButtonsShowTheirTextsAndTips_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::newRow("back") << CFileExplorerForm::kBack << "Back"
                              << "Go back to the previous folder";
        QTest::newRow("up") << CFileExplorerForm::kUp << "Up"
                            << "Go to the folder above";
        QTest::newRow("tree") << CFileExplorerForm::kToggleTree << "Folders"
                              << "Show or hide the folder tree";
        QTest::newRow("places") << CFileExplorerForm::kPlaces << "Places"
                                << "Go to a special folder";
        QTest::newRow("add") << CFileExplorerForm::kAdd << "Add to order"
                             << "Add the selected pictures to the order";
        QTest::newRow("go") << CFileExplorerForm::kGo << "Go"
                            << "Go to the address typed";
    }

    void toolBarButtonsShowTheirTextsAndTips() {
        QFETCH(int, command);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QAction* action = pane_->Command(command);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->toolTip(), tip);
        bool shown = false;
        // The action may sit on any of the pane's tool bars. widgetForAction() gives null for a
        // bar without it, so such bars are passed over, and the final check fails if no bar had a
        // button.
        for (QToolBar* bar : pane_->findChildren<QToolBar*>()) {
            if (QWidget* button = bar->widgetForAction(action)) {
                // The button is a widget of its own, so its name for screen readers is checked
                // apart from the action's text.
                QCOMPARE(button->accessibleName(), text);
                shown = true;
            }
        }
        QVERIFY(shown);
    }

    // The lists are sorted as Shown() sorts them, with folders and files mixed.
    void folderShowsSubFoldersAndAcceptedPicturesOnly_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("only other files: the sub-folders and nothing else")
            << "docs" << QStringList{"inner"};
        // Nine files and folders aside from the hidden one are made in "photos", and eight are
        // expected: "clip.mov" is left out, while "scan.TIFF" and "IMG_0001.JPG" count despite
        // their capitals.
        QTest::newRow("pictures of every accepted type, any case, no hidden ones")
            << "photos" << QStringList{"holiday.jpeg", "IMG_0001.JPG", "logo.png", "old.bmp",
                                       "raw.tif",      "scan.TIFF",    "sub1",     "sub2"};
    }

    void folderShowsSubFoldersAndAcceptedPicturesOnly() {
        QFETCH(QString, folder);
        QFETCH(QStringList, shown);
        pane_->Navigate(0, root_ + "/" + folder);
        QVERIFY2(WaitShown(shown), qPrintable(Shown().join(", ")));
        // Nothing else turns up once the model has read the whole folder.
        QTest::qWait(200);
        QCOMPARE(Shown(), shown);
    }

    // Pictures copied in or deleted and folders made while the folder is
    // shown reach the view and the tree, in their places.
    void viewAndTreeFollowTheFoldersChanges() {
        pane_->Navigate(0, root_ + "/photos");
        QVERIFY(QTest::qWaitFor(
            [&] {
                return ShownInOrder() == QStringList{"sub1",         "sub2",     "holiday.jpeg",
                                                     "IMG_0001.JPG", "logo.png", "old.bmp",
                                                     "raw.tif",      "scan.TIFF"};
            },
            5000));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return TreeChildren() == QStringList{"sub1", "sub2"};
            },
            5000));
        QListView* view = View();
        view->selectionModel()->select(Row("logo.png"), QItemSelectionModel::Select);
        SaveJpeg(root_ + "/photos/IMG_0002.jpg", {64, 48});
        Touch(root_ + "/photos/notes.txt");
        QVERIFY(QFile::remove(root_ + "/photos/old.bmp"));
        QVERIFY(QDir().mkpath(root_ + "/photos/sub0"));
        const QStringList expected = {"sub0",         "sub1",         "sub2",
                                      "holiday.jpeg", "IMG_0001.JPG", "IMG_0002.jpg",
                                      "logo.png",     "raw.tif",      "scan.TIFF"};
        QVERIFY2(QTest::qWaitFor([&] { return ShownInOrder() == expected; }, 5000),
                 qPrintable(ShownInOrder().join(", ")));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return TreeChildren() == QStringList{"sub0", "sub1", "sub2"};
            },
            5000));
        // The rows that stayed kept their selection.
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), QString("logo.png"));
    }

    // The tree reads a folder's sub-folders (hidden ones left out) and goes
    // where it is clicked.
    void treeListsSubFoldersAndGoesWhereClicked() {
        pane_->Navigate(0, root_ + "/docs");
        QVERIFY(QTest::qWaitFor([&] { return TreeChildren() == QStringList{"inner"}; }, 5000));
        QTreeView* tree = Tree();
        const QModelIndex inner = tree->model()->index(0, 0, tree->currentIndex());
        tree->scrollTo(inner);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualRect(inner).center());
        QCOMPARE(pane_->CurrentFolder(), root_ + "/docs/inner");
        pane_->Command(CFileExplorerForm::kBack)->trigger();
        QCOMPARE(pane_->CurrentFolder(), root_ + "/docs");
    }

    // A card pulled out while the tree shows a folder on it: its rows go,
    // and nothing of them is left for the tree to paint or the pane to use.
    void aFolderRemovedUnderTheTreeLeavesNoRowBehind() {
        pane_->Navigate(0, root_ + "/media/CARD/DCIM");
        QTreeView* tree = Tree();
        const QPersistentModelIndex card = tree->currentIndex().parent();
        QCOMPARE(card.data().toString(), QString("CARD"));
        QVERIFY(QTest::qWaitFor([&] { return tree->model()->rowCount(card.parent()) == 2; },
                                5000)); // CARD, OTHER
        QVERIFY(QDir(root_ + "/media/CARD").removeRecursively());
        QVERIFY(QTest::qWaitFor([&] { return !card.isValid(); }, 5000));
        QVERIFY(!tree->currentIndex().isValid() ||
                tree->currentIndex().data().toString() != "DCIM");
        tree->viewport()->repaint();
        pane_->Navigate(0, root_ + "/media/OTHER");
        QCOMPARE(pane_->CurrentFolder(), root_ + "/media/OTHER");
        QCOMPARE(tree->currentIndex().data().toString(), QString("OTHER"));
    }

    // The tree lists no hidden folder: one typed in stays shown when its
    // parent changes and the tree takes its row out.
    void aHiddenFolderTypedInStaysWhenItsParentChanges() {
        pane_->Navigate(0, root_ + "/docs");
        QVERIFY(QTest::qWaitFor([&] { return TreeChildren() == QStringList{"inner"}; }, 5000));
        pane_->Navigate(0, root_ + "/docs/.hidden");
        QCOMPARE(pane_->CurrentFolder(), root_ + "/docs/.hidden");
        Touch(root_ + "/docs/new.txt");
        QTest::qWait(800);
        QCOMPARE(pane_->CurrentFolder(), root_ + "/docs/.hidden");
    }

    // The same gesture does two things: alone it opens the folder and adds nothing, with Alt it
    // adds the folder itself and stays where it is.
    void doubleClickGoesIntoAFolderAndWithAltAddsIt() {
        pane_->Navigate(0, root_ + "/photos");
        DoubleClick("sub1", Qt::NoModifier);
        QTRY_COMPARE(pane_->CurrentFolder(), root_ + "/photos/sub1");
        QVERIFY(items_.added.empty());

        // The first double click has left "photos", so the pane must return before "sub2" can be
        // clicked.
        pane_->Navigate(0, root_ + "/photos");
        DoubleClick("sub2", Qt::AltModifier);
        QCOMPARE(pane_->CurrentFolder(), root_ + "/photos");
        QCOMPARE(items_.added, std::vector<std::string>{(root_ + "/photos/sub2").toStdString()});
    }

    // Follows the selection through both ways of adding, by double click and by the command.
    void doubleClickOnAPictureAndAddHandTheSelectionOver() {
        QSignalSpy added(pane_.get(), &CFileExplorerForm::PathsAdded);
        pane_->Navigate(0, root_ + "/photos");
        DoubleClick("logo.png", Qt::NoModifier);
        QCOMPARE(items_.added,
                 std::vector<std::string>{(root_ + "/photos/logo.png").toStdString()});

        items_.added.clear();
        // Select adds to the selection without clearing it. "logo.png" is still selected from the
        // double click, so Add hands over both pictures.
        View()->selectionModel()->select(Row("old.bmp"), QItemSelectionModel::Select);
        // The command is enabled with a delay after the selection changes, and trigger() does
        // nothing on a disabled action.
        QTRY_VERIFY(pane_->Command(CFileExplorerForm::kAdd)->isEnabled());
        pane_->Command(CFileExplorerForm::kAdd)->trigger();
        QCOMPARE(items_.added,
                 (std::vector<std::string>{(root_ + "/photos/logo.png").toStdString(),
                                           (root_ + "/photos/old.bmp").toStdString()}));
        // The signal comes once for each hand-over and not for each path: three paths went over in
        // two steps.
        QCOMPARE(added.size(), 2);
    }

    // Add follows the selection 200 ms late; pressed in between with the
    // selection gone, it only beeps.
    void addWithNothingSelectedOnlyBeeps() {
        QVERIFY(!pane_->Command(CFileExplorerForm::kAdd)->isEnabled());
        pane_->Navigate(0, root_ + "/photos");
        QVERIFY(QTest::qWaitFor([&] { return Row("logo.png").isValid(); }, 5000));
        View()->selectionModel()->select(Row("logo.png"), QItemSelectionModel::Select);
        QTRY_VERIFY(pane_->Command(CFileExplorerForm::kAdd)->isEnabled());
        // No event loop runs between this and the trigger, so the command is still enabled
        // although nothing is selected. A wait here would disable it and the beep would not come.
        View()->clearSelection();
        QSignalSpy beeps(pane_.get(), &CFileExplorerForm::Beeped);
        pane_->Command(CFileExplorerForm::kAdd)->trigger();
        QCOMPARE(beeps.size(), 1);
        QVERIFY(items_.added.empty());
        QTRY_VERIFY(!pane_->Command(CFileExplorerForm::kAdd)->isEnabled());
    }

    void backReturnsOnceAndIsDisabledAgain() {
        pane_->Navigate(0, root_ + "/docs");
        QVERIFY(pane_->Command(CFileExplorerForm::kBack)->isEnabled());
        auto* bar = pane_->findChild<QToolBar*>("FolderToolBar");
        // Clicks the button itself rather than triggering the action, so the way from the tool bar
        // to the command is tested too.
        QTest::mouseClick(bar->widgetForAction(pane_->Command(CFileExplorerForm::kBack)),
                          Qt::LeftButton);
        // Going back leaves no new step to return to, so Back is disabled again.
        QCOMPARE(pane_->CurrentFolder(), pictures_);
        QVERIFY(!pane_->Command(CFileExplorerForm::kBack)->isEnabled());
    }

    void upGoesToTheParent() {
        pane_->Navigate(0, root_ + "/photos/sub1");
        pane_->Command(CFileExplorerForm::kUp)->trigger();
        QCOMPARE(pane_->CurrentFolder(), root_ + "/photos");
        // Up counts as a step in the history: Back returns to the sub-folder and not to the folder
        // shown before it.
        pane_->Command(CFileExplorerForm::kBack)->trigger();
        QCOMPARE(pane_->CurrentFolder(), root_ + "/photos/sub1");
    }

    // "$P" stands for the pictures folder, "$R" for the test's tree.
    void typedAddress_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("goesTo"); // empty: stays
        QTest::addColumn<int>("beep");       // -1: none
        // The beeps are passed as integers, so that -1 can stand for no beep in the same column.
        const int information = int(CFileExplorerForm::Beep::Information);
        const int error = int(CFileExplorerForm::Beep::Error);
        // Going where one already is gives the milder Information beep, and an address that cannot
        // be opened gives Error.
        QTest::newRow("the current folder only beeps") << "$P"
                                                       << "" << information;
        QTest::newRow("the current folder with a slash") << "$P/"
                                                         << "" << information;
        // The typed text differs from the current path but leads to the same folder, so plain text
        // comparison would not be enough.
        QTest::newRow("the current folder by a detour") << "$P/../Pictures"
                                                        << "" << information;
        QTest::newRow("no such folder") << "$R/no/such"
                                        << "" << error;
        QTest::newRow("a file") << "$R/docs/notes.txt"
                                << "" << error;
        // "docs" is not looked up from any folder; an address has to be absolute.
        QTest::newRow("a relative path") << "docs"
                                         << "" << error;
        QTest::newRow("another folder") << "$R/docs/inner"
                                        << "$R/docs/inner" << -1;
    }

    void typedAddress() {
        QFETCH(QString, typed);
        QFETCH(QString, goesTo);
        QFETCH(int, beep);
        // Takes the text by value, because replace() changes the string it is called on.
        auto expand = [this](QString text) {
            return text.replace("$P", pictures_).replace("$R", root_);
        };
        QSignalSpy beeps(pane_.get(), &CFileExplorerForm::Beeped);
        QWidget* focus = FocusOnAddress();
        QVERIFY(focus);
        // Selects the address already in the box, so that the typed text replaces it instead of
        // being added to it.
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, expand(typed));
        // Makes sure that the box holds just what was typed before Enter is pressed, with nothing
        // completed or left over.
        QCOMPARE(pane_->findChild<QComboBox*>("AddressBox")->currentText(), expand(typed));
        QTest::keyClick(focus, Qt::Key_Return);
        QCOMPARE(pane_->CurrentFolder(), goesTo.isEmpty() ? pictures_ : expand(goesTo));
        // Back is enabled exactly when the folder has changed, so a refused address leaves no step
        // in the history.
        QCOMPARE(pane_->Command(CFileExplorerForm::kBack)->isEnabled(), !goesTo.isEmpty());
        QCOMPARE(beeps.size(), beep < 0 ? 0 : 1);
        // The first index picks the signal, the second its argument.
        if (beep >= 0)
            QCOMPARE(int(beeps[0][0].value<CFileExplorerForm::Beep>()), beep);
    }

    // The box has the focus but was not edited, so Enter has nothing to open and the folder stays.
    void enterWithoutTypingOnlyBeeps() {
        QSignalSpy beeps(pane_.get(), &CFileExplorerForm::Beeped);
        QWidget* focus = FocusOnAddress();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_Return);
        QCOMPARE(beeps.size(), 1);
        QCOMPARE(pane_->CurrentFolder(), pictures_);
    }

    // "docs" exists, so Enter would go there if the typed text were still in force. The second
    // half shows that Escape has ended the editing and not just changed the text shown.
    void escapeAfterTypingRestoresTheAddress() {
        QWidget* focus = FocusOnAddress();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, root_ + "/docs");
        QTest::keyClick(focus, Qt::Key_Escape);
        QCOMPARE(pane_->findChild<QComboBox*>("AddressBox")->currentText(),
                 QDir::toNativeSeparators(pictures_));
        // The address is no longer edited: Enter only beeps.
        QSignalSpy beeps(pane_.get(), &CFileExplorerForm::Beeped);
        QTest::keyClick(focus, Qt::Key_Return);
        QCOMPARE(beeps.size(), 1);
        QCOMPARE(pane_->CurrentFolder(), pictures_);
    }

    // Follows the switch from the button through the stored setting to a new pane.
    void hidingTheTreeSurvivesARestart() {
        auto* bar = pane_->findChild<QToolBar*>("FolderToolBar");
        QVERIFY(pane_->findChild<QTreeView*>("FolderTree")->isVisible());
        QTest::mouseClick(bar->widgetForAction(pane_->Command(CFileExplorerForm::kToggleTree)),
                          Qt::LeftButton);
        QVERIFY(!pane_->findChild<QTreeView*>("FolderTree")->isVisible());
        // Ends the first pane, so that the value must be in the key folder before it is read
        // below.
        pane_.reset();

        // Starts at 1, the opposite of what is expected, so a value that was never read cannot
        // pass for the stored 0.
        std::int32_t stored = 1;
        SettingsTable table;
        table.Number(names::kFileExplorerDisplayFolders, &stored);
        table.Load(KeyFolder());
        QCOMPARE(stored, 0);

        MakePane();
        // The restored state has to agree in three places: the pane's own answer, the tree widget
        // and the check mark on the button.
        QVERIFY(!pane_->TreeShown());
        QVERIFY(!pane_->findChild<QTreeView*>("FolderTree")->isVisible());
        QVERIFY(!pane_->Command(CFileExplorerForm::kToggleTree)->isChecked());
        QVERIFY(View()->isVisible());
    }

    // As the row names tell, 64 and 128 report a removal, 32 and 256 an arrival. The pane starts
    // in "/media/CARD/DCIM" each time.
    void mediaComingAndGoing_data() {
        QTest::addColumn<int>("autoNavigation");
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("medium");
        QTest::addColumn<QString>("expected"); // relative to the tree, "pictures" for the pictures
        // The folder shown lies below the medium, so its removal takes the pane back to the
        // pictures.
        QTest::newRow("the medium shown is removed") << 1 << 64 << "/media/CARD"
                                                     << "pictures";
        QTest::newRow("the drive shown is removed") << 1 << 128 << "/media/CARD"
                                                    << "pictures";
        QTest::newRow("another medium is removed") << 1 << 64 << "/media/OTHER"
                                                   << "/media/CARD/DCIM";
        // "/media/CARD" begins with the text "/media/CAR" but does not lie in that folder. Paths
        // must be compared by whole folder names, or this row would leave the card.
        QTest::newRow("a medium whose name starts alike") << 1 << 64 << "/media/CAR"
                                                          << "/media/CARD/DCIM";
        QTest::newRow("insertion without auto navigation") << 0 << 32 << "/media/OTHER"
                                                           << "/media/CARD/DCIM";
        QTest::newRow("insertion with auto navigation") << 1 << 32 << "/media/OTHER"
                                                        << "/media/OTHER";
        QTest::newRow("new drive without auto navigation") << 0 << 256 << "/media/OTHER"
                                                           << "/media/CARD/DCIM";
        QTest::newRow("new drive with auto navigation") << 1 << 256 << "/media/OTHER"
                                                        << "/media/OTHER";
    }

    void mediaComingAndGoing() {
        QFETCH(int, autoNavigation);
        QFETCH(int, event);
        QFETCH(QString, medium);
        QFETCH(QString, expected);
        // Set after the pane was made. The pane holds a pointer to app_, so it sees the new value.
        app_.pnpAutoNavigation = autoNavigation;
        pane_->Navigate(0, root_ + "/media/CARD/DCIM");
        // The pane reacts within this call, so the folder can be compared without a wait. Nothing
        // on the disk changes; the event alone tells of the removal.
        monitor_->Inject(event, root_ + medium);
        QCOMPARE(pane_->CurrentFolder(), expected == "pictures" ? pictures_ : root_ + expected);
    }

    // A phone in the desktop's FUSE mount is a medium: shown as one, and
    // the browser leaves its folder when it is unplugged.
    void phonesInTheDesktopsFuseMountShowAsMedia() {
        const QString gvfs = root_ + "/gvfs";
        const QString phone = gvfs + "/mtp:host=Google_Pixel_7";
        QDir().mkpath(phone + "/DCIM");
        QDir().mkpath(gvfs + "/smb-share:server=nas,share=photos");
        const std::filesystem::path proc = folders_->Root() / "proc";
        std::filesystem::create_directories(proc / "self");
        std::ofstream(proc / "self" / "mountinfo")
            << "40 1 0:63 / " << gvfs.toStdString()
            << " rw,nosuid shared:1 - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000\n";
        monitor_ = std::make_unique<RemovableMediaMonitor>(
            std::make_shared<SystemRemovableCheck>(proc, folders_->Root() / "sys"), false);
        MakePane();
        pane_->Navigate(0, gvfs);
        QVERIFY(QTest::qWaitFor([&] { return Row("mtp:host=Google_Pixel_7").isValid(); }, 5000));
        auto picture = [](const QModelIndex& row) {
            return row.data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
        };
        const QImage medium = FolderIconProvider().MediumIcon().pixmap(16).toImage();
        QCOMPARE(picture(Row("mtp:host=Google_Pixel_7")), medium);
        QVERIFY(picture(Row("smb-share:server=nas,share=photos")) != medium);

        pane_->Navigate(0, phone + "/DCIM");
        QDir(phone).removeRecursively();
        monitor_->Rescan();
        QCOMPARE(pane_->CurrentFolder(), pictures_);
    }

    void thumbnailsAreUprightAndSmall() {
        const QString turned = root_ + "/turned.jpg";
        // Stored as 400 x 200 with a quarter turn, the picture stands upright as 200 x 400. Fitted
        // into 96 that gives 48 x 96; without the turn it would be 96 x 48.
        SaveJpeg(turned, {400, 200}, QImageIOHandler::TransformationRotate90);
        const QImage thumbnail = DecodeFolderThumbnail(turned, 96);
        QCOMPARE(thumbnail.size(), QSize(48, 96));
        // The file has a picture's name but holds text, so the result is a null image.
        QVERIFY(DecodeFolderThumbnail(root_ + "/photos/logo.png", 96).isNull());
        // A cut-off file gives what could be read or nothing, never a crash.
        QFile cut(root_ + "/photos/IMG_0001.JPG");
        QVERIFY(cut.open(QIODevice::ReadWrite));
        cut.resize(cut.size() / 2);
        cut.close();
        // The result is not checked, since part of a picture and none are both fine; the call only
        // has to return.
        DecodeFolderThumbnail(cut.fileName(), 96);
    }

    // Phone photos, which Qt has no reader for here, are drawn by the image
    // object; what is drawn is left in the desktop's thumbnail cache.
    void phonePhotosGetThumbnailsSharedWithTheDesktop() {
        // The picture is first written as JPEG and then converted, because the HEIC file cannot be
        // written by Qt itself.
        const QString jpeg = root_ + "/phone.jpg";
        const QString heic = root_ + "/IMG_0100.HEIC";
        SaveJpeg(jpeg, {300, 200});
        // execute() gives a negative number when the program cannot be started, so a machine
        // without vips skips the test as well.
        if (QProcess::execute("vips", {"copy", jpeg, heic + "[Q=80]"}) != 0)
            QSKIP("the vips program cannot write HEIC here");
        // 300 x 200 drawn at the cache's 128 x 85, then fitted into 96.
        const QImage thumbnail = DecodeFolderThumbnail(heic, 96);
        QCOMPARE(thumbnail.width(), 96);
        // 85 rows scaled by 96/128 are 63.75, and the two roundings may end on either side of 64,
        // so one pixel of difference is allowed.
        QVERIFY(qAbs(thumbnail.height() - 64) <= 1);
        const QDir normal(qEnvironmentVariable("XDG_CACHE_HOME") + "/thumbnails/normal");
        const QByteArray uri = "file://" + QFileInfo(heic).absoluteFilePath().toUtf8();
        // The entry is named after the hash of the file's address and not of its content, so the
        // test can work out the name by itself.
        const QString entry =
            QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
        QVERIFY(normal.exists(entry));
        // The entry keeps the cache's own size, not the 96 that the pane asked for: 200 x 128 /
        // 300 gives 85 rows.
        QCOMPARE(QImage(normal.filePath(entry)).size(), QSize(128, 85));
    }

    void thumbnailsArriveForTheFolderShown() {
        pane_->Navigate(0, root_ + "/photos");
        QVERIFY(WaitShown({"holiday.jpeg", "IMG_0001.JPG", "logo.png", "old.bmp", "raw.tif",
                           "scan.TIFF", "sub1", "sub2"}));
        // Looked up anew each time: the model sorts the entries as it reads them.
        QTRY_VERIFY(Row("holiday.jpeg").data(Qt::DecorationRole).typeId() == QMetaType::QPixmap);
        QCOMPARE(Row("holiday.jpeg").data(Qt::DecorationRole).value<QPixmap>().size(),
                 QSize(64, 48));
        QTRY_VERIFY(pane_->Thumbnails()->Idle());
    }
};

// Makes the application object that the pane, its windows and the waits need.
QTEST_MAIN(FolderPaneTest)
#include "FolderPaneTest.moc"
