// The preferences and the about box: every value of the three pages goes
// to the settings on OK and nowhere on Cancel, the service's lists and the
// stored ids, and the main frame telling the work area.
#include "AccessibilityFaults.h"
#include "TestFolders.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CPrefGeneralPage.h"
#include "dialogs/CPreferencesDialog.h"
#include "frame/CMainFrame.h"
#include "frame/FrameCommands.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "settings/CheckoutSettings.h"
#include "settings/FrameSettings.h"
#include "view/CThumbnailListView.h"
#include "view/CWinUIView.h"
#include "workspace/tests/WorkspaceFakes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace orbisend;

namespace {

// Products go in out of order, and the sorted list runs Mini (5), Classic (10), Panorama (10),
// Poster (20); the two with equal sort order keep the order they were inserted in. The first flag
// marks the service's default product, here Classic, and the second adds the "variable width" note
// to the name, here for Panorama.
PreferenceChoices Choices() {
    PreferenceChoices choices;
    for (ProductChoice product :
         {ProductChoice{1, "Poster", 20, false, false},
          ProductChoice{2, "Classic", 10, true, false},
          ProductChoice{3, "Panorama", 10, false, true}, ProductChoice{4, "Mini", 5, false, false}})
        PreferenceChoices::InsertBySortOrder(choices.products, product);
    choices.paymentMethods = {{7, "Invoice"}, {8, "Card"}};
    return choices;
}

// A control of one page, with that page brought to the front as a person
// would before using it.
template <class T> T* Control(QWidget* dialog, const char* page, int id) {
    QWidget* p = dialog->findChild<QWidget*>(page);
    if (!p)
        return nullptr;
    if (auto* tabs = dialog->findChild<QTabWidget*>())
        tabs->setCurrentWidget(p);
    // The object name is "Control" plus the id, so 1018 is looked up as Control1018. The search
    // starts at the page and not at the dialog because ids such as 1081 and 1083 occur on all
    // three pages. The result is null when the page has no such control of type T.
    return p->findChild<T*>(QStringLiteral("Control%1").arg(id));
}

// The mouse events are delivered before this returns, so a caller can check the dialog's result on
// the next line.
void Click(QDialog* dialog, QDialogButtonBox::StandardButton which) {
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
}

} // namespace

// The tests drive the real dialogs through simulated input and then compare the settings objects,
// and where it matters the files under Key(), with what was entered. Choices() stands in for the
// service's lists, Control() finds a widget by page and id, and ChangeEverything() is shared by
// the OK and Cancel tests, so both start from the same edits.
class PreferencesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;
    // Loaded once in initTestCase() and then shared by the tests, which hand it to each window
    // they build.
    ResourceModule module_;

    // Uses folders_, so it may be called only between init() and cleanup(). Nothing here creates
    // the folder.
    std::filesystem::path Key() const { return folders_->Root() / "key"; }

    // Every control of the three pages set away from its default, as a
    // person would: clicks, typing, choosing.
    void ChangeEverything(QDialog& dialog) {
        auto* quantity = Control<QSpinBox>(&dialog, "CPrefGeneralPage", 1018);
        QVERIFY(quantity);
        auto* edit = quantity->findChild<QLineEdit*>();
        // Selecting the old text makes the typed digits replace it; in a box showing 1 they would
        // otherwise be added to it, giving something like 125 or 251.
        edit->selectAll();
        QTest::keyClicks(edit, "25");
        // Each box is clicked once and so flips from its start value. The point (4, 4) aims at the
        // box itself, since the default click position is the middle of the widget, which can lie
        // beyond the label, where QCheckBox does not react.
        for (int id : {1020, 1114, 1083, 1081})
            QTest::mouseClick(Control<QCheckBox>(&dialog, "CPrefGeneralPage", id), Qt::LeftButton,
                              {}, QPoint(4, 4));
        // Index 3 is Poster with id 1, the last by sort order, so the test can tell a stored id
        // from a stored index.
        Control<QComboBox>(&dialog, "CPrefGeneralPage", 1097)->setCurrentIndex(3);
        // Index 5 stands for 16:9, the value the OK test expects in both settings objects.
        Control<QComboBox>(&dialog, "CPrefDisplayPage", 1077)->setCurrentIndex(5);
        for (int id : {1081, 1082, 1083, 1084, 1106, 1107})
            QTest::mouseClick(Control<QCheckBox>(&dialog, "CPrefDisplayPage", id), Qt::LeftButton,
                              {}, QPoint(4, 4));
        // Index 1 is Card, whose id 8 is what has to be stored.
        Control<QComboBox>(&dialog, "CPrefCheckoutPage", 1050)->setCurrentIndex(1);
        for (int id : {1081, 1082, 1083})
            QTest::mouseClick(Control<QCheckBox>(&dialog, "CPrefCheckoutPage", id), Qt::LeftButton,
                              {}, QPoint(4, 4));
    }

private slots:
    // If this check fails, QtTest runs none of the test functions, so a missing resource file
    // shows up as one clear failure.
    void initTestCase() { QVERIFY(module_.Load(ORBISEND_BIN_DIR "/orbisend.ENU.rcc")); }
    void init() { folders_ = std::make_unique<test::TestFolders>(); }
    // Deletes the old folders before the next init() builds new ones. The assignment in init()
    // alone would create the new object while the old one still existed.
    void cleanup() { folders_.reset(); }

    void okWritesEveryValue() {
        AppSettings app;
        FrameSettings frame;
        CPreferencesDialog dialog(module_, Key(), app, frame, Choices());
        dialog.show();
        ChangeEverything(dialog);
        Click(&dialog, QDialogButtonBox::Ok);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.DisplayChanged());

        // What the objects hold and what a fresh read of the file gives.
        AppSettings storedApp;
        storedApp.Table().Load(Key());
        FrameSettings storedFrame;
        storedFrame.Table().Load(Key());
        CheckoutSettings storedCheckout;
        storedCheckout.Table().Load(Key());
        // The same checks run on the caller's object, which the dialog changes in place, and on
        // the copy read from disk, so a value that reached just one of them fails.
        for (const AppSettings* a : {&app, &storedApp}) {
            QCOMPARE(a->defaultQuantity, 25);
            QCOMPARE(a->defaultColorCorrection, 0);
            QCOMPARE(a->defaultWhiteBorders, 1);
            QCOMPARE(a->defaultUseVariableWidth, 1);
            QCOMPARE(a->pnpAutoNavigation, 0);
            QCOMPARE(a->defaultProductID, 1); // Poster, the last by sort order
            QCOMPARE(a->defaultPaymentMethodID, 8);
        }
        for (const FrameSettings* f : {&frame, &storedFrame}) {
            // QCOMPARE allows doubles a tiny relative difference, so a rounding in the last digits
            // on the way through the file does not matter.
            QCOMPARE(f->mainViewCanevasAspectRatio, 16.0 / 9.0);
            for (std::int32_t flag :
                 {f->displayQuantity, f->displayProductName, f->displayPaperSize,
                  f->displayIndicators, f->displayTrimMargins, f->displayCropOutZone})
                QCOMPARE(flag, 0);
        }
        // The dialog is given no CheckoutSettings object, so these values can be checked only
        // through the file.
        QCOMPARE(storedCheckout.skipIntro, 1);
        QCOMPARE(storedCheckout.uploadBeep, 1);
        QCOMPARE(storedCheckout.finishAutoClear, 0);
    }

    void everyControlHasANameAndTheKeyboard() {
        AppSettings app;
        FrameSettings frame;
        CPreferencesDialog dialog(module_, Key(), app, frame, Choices());
        dialog.show();
        QStringList faults;
        for (const char* page : {"CPrefGeneralPage", "CPrefDisplayPage", "CPrefCheckoutPage"}) {
            // The other pages of a tab widget are hidden, so each page is made current before the
            // dialog is examined.
            dialog.findChild<QTabWidget*>()->setCurrentWidget(dialog.findChild<QWidget*>(page));
            faults << test::AccessibilityFaults(&dialog);
        }
        CAboutDlg about(module_, "https://example.invalid/");
        about.show();
        faults << test::AccessibilityFaults(&about);
        // Faults from all pages and the about box are gathered first and printed together, so one
        // run shows the whole list.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cancelChangesNothing() {
        AppSettings app;
        FrameSettings frame;
        CPreferencesDialog dialog(module_, Key(), app, frame, Choices());
        dialog.show();
        ChangeEverything(dialog);
        Click(&dialog, QDialogButtonBox::Cancel);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(app.defaultQuantity, AppSettings().defaultQuantity);
        QCOMPARE(app.pnpAutoNavigation, 1);
        QCOMPARE(frame.mainViewCanevasAspectRatio, 4.0 / 3.0);
        QCOMPARE(frame.displayTrimMargins, 1);
        // Cancel may leave the folder missing or empty, but not with a file in it. exists() has to
        // come first because is_empty() throws for a path that does not exist.
        QVERIFY(!std::filesystem::exists(Key()) || std::filesystem::is_empty(Key()));
    }

    void productsFollowSortOrderAndTheStoredId_data() {
        QTest::addColumn<int>("storedId");
        QTest::addColumn<QString>("selected");
        QTest::newRow("a product the service offers") << 3 << "Panorama -- variable width";
        QTest::newRow("one it does not offer: its default") << 99 << "Classic";
        QTest::newRow("none stored: its default") << 0 << "Classic";
    }

    void productsFollowSortOrderAndTheStoredId() {
        QFETCH(int, storedId);
        QFETCH(QString, selected);
        AppSettings app;
        app.defaultProductID = storedId;
        FrameSettings frame;
        CPreferencesDialog dialog(module_, Key(), app, frame, Choices());
        // The dialog is not shown in this test: the list must be filled and its selection made by
        // the time the constructor returns.
        auto* products = Control<QComboBox>(&dialog, "CPrefGeneralPage", 1097);
        QStringList order;
        for (int i = 0; i < products->count(); ++i)
            order << products->itemText(i);
        QCOMPARE(order, (QStringList{"Mini", "Classic", "Panorama -- variable width", "Poster"}));
        // Ids 1 to 4 are on offer, so 3 selects Panorama, while 99 and 0 match nothing and fall
        // back to Classic, the product flagged as default.
        QCOMPARE(products->currentText(), selected);
    }

    void withoutAServiceTheListsAreOffAndStoreZero() {
        AppSettings app;
        app.defaultProductID = 5;
        app.defaultPaymentMethodID = 6;
        FrameSettings frame;
        CPreferencesDialog dialog(module_, Key(), app, frame, PreferenceChoices{});
        QVERIFY(!Control<QComboBox>(&dialog, "CPrefGeneralPage", 1097)->isEnabled());
        QVERIFY(!Control<QComboBox>(&dialog, "CPrefCheckoutPage", 1050)->isEnabled());
        dialog.show();
        Click(&dialog, QDialogButtonBox::Ok);
        // OK replaces the stored 5 and 6 by 0, because empty lists have no id to give.
        QCOMPARE(app.defaultProductID, 0);
        QCOMPARE(app.defaultPaymentMethodID, 0);
        // No display value was touched, so OK alone must not count as a display change.
        QVERIFY(!dialog.DisplayChanged());
    }

    void anUnknownRatioShowsTheFirstAndStoresOne() {
        AppSettings app;
        FrameSettings frame;
        // 1.7 is close to 16:9, about 1.78, but the page does not pick the nearest ratio: it shows
        // entry 0, and OK then stores that entry's 1.0 although nobody touched the list.
        frame.mainViewCanevasAspectRatio = 1.7;
        CPreferencesDialog dialog(module_, Key(), app, frame, Choices());
        QCOMPARE(Control<QComboBox>(&dialog, "CPrefDisplayPage", 1077)->currentIndex(), 0);
        dialog.show();
        Click(&dialog, QDialogButtonBox::Ok);
        QCOMPARE(frame.mainViewCanevasAspectRatio, 1.0);
    }

    void aQuantityThatIsNoNumberAboveZeroWarnsAndIsNotStored_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("zero") << "0";
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "ab";
    }

    void aQuantityThatIsNoNumberAboveZeroWarnsAndIsNotStored() {
        QFETCH(QString, typed);
        AppSettings app;
        app.defaultQuantity = 3;
        FrameSettings frame;
        CPreferencesDialog dialog(module_, Key(), app, frame, Choices());
        dialog.show();
        auto* page = dialog.findChild<CPrefGeneralPage*>();
        // The spy has to exist before the first key press, or the warnings sent during typing
        // would be missed.
        QSignalSpy invalid(page, &CPrefGeneralPage::InvalidQuantity);
        auto* edit = Control<QSpinBox>(&dialog, "CPrefGeneralPage", 1018)->findChild<QLineEdit*>();
        edit->selectAll();
        // Clears the box on its own, so that the "empty" row, which types nothing, still edits it.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        // The number of warnings is left open because clearing the box and typing may both cause
        // one.
        QVERIFY(invalid.size() >= 1);
        Click(&dialog, QDialogButtonBox::Ok);
        QCOMPARE(app.defaultQuantity, 3);
    }

    void theFrameTellsTheWorkAreaAndFollowsTheMarks() {
        AppSettings app;
        CMainFrame frame(module_, SettingsLocation(Key()), &app, "ENU");
        QSignalSpy changed(&frame, &CMainFrame::DisplaySettingsChanged);
        QAction* preferences = frame.Command(cmd::kPreferences);
        QVERIFY(preferences->isEnabled());

        // Queues the user's part before the dialog opens. trigger() does not return until the
        // modal dialog closes, so the zero timer fires inside the dialog's own event loop and does
        // the clicking there. The inner lambda copies ok and boxId because answer() has returned
        // by then.
        auto answer = [](bool ok, int boxId) {
            QTimer::singleShot(0, [ok, boxId] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                QTest::mouseClick(Control<QCheckBox>(dialog, "CPrefDisplayPage", boxId),
                                  Qt::LeftButton, {}, QPoint(4, 4));
                Click(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            });
        };
        // Box 1106 is the trim margins mark. It is first clicked and cancelled, which must send no
        // signal and keep the 1, then clicked again and accepted, which must send one signal and
        // store 0.
        answer(false, 1106);
        preferences->trigger();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(frame.Settings().displayTrimMargins, 1);

        answer(true, 1106);
        preferences->trigger();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(frame.Settings().displayTrimMargins, 0);
        QVERIFY(!frame.Command(cmd::kTrimMargins)->isChecked());
        // The cells draw with the new values.
        QVERIFY(!frame.View()->Cells().Display().trimMargins);

        // Without the quantity caption the cells lose a line at once.
        frame.Items().AddPaths({test::WritePicture(folders_->Root() / "one.jpg", 300, 200)});
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.Command(cmd::kThumbnailMode)->trigger();
        CThumbnailListView* view = frame.View()->ThumbnailView();
        const QModelIndex first = frame.View()->Workspace().Model()->index(0, 0);
        // The view may lay out its cells only after later events, so this waits for a real height
        // before taking it as the reference.
        QTRY_VERIFY(view->CellRect(first).height() > 0);
        const int before = view->CellRect(first).height();
        answer(true, 1081);
        preferences->trigger();
        QCOMPARE(changed.size(), 2);
        QVERIFY(!frame.View()->Cells().Display().quantity);
        // Checked without waiting: the cells must already have their new height when the dialog
        // has closed. The message gives both heights.
        QVERIFY2(
            view->CellRect(first).height() < before,
            qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(view->CellRect(first).height())));
    }

    void aboutShowsTheVersionAndTheCreditsWhileAltIsHeld() {
        CAboutDlg about(module_, "https://example.invalid/");
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(CAboutDlg::VersionText(), QString("1.00.400"));
        QVERIFY(about.findChild<QLabel*>("Control1085")->text().contains("1.00.400"));

        QPushButton* ok = about.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::keyPress(&about, Qt::Key_Alt, Qt::AltModifier);
        // With Alt held, OK switches to the credits and hides itself instead of closing the
        // window.
        QTest::mouseClick(ok, Qt::LeftButton, Qt::AltModifier);
        QVERIFY(about.ShowingCredits());
        QVERIFY(about.isVisible());
        QVERIFY(!ok->isVisible());
        // Waits three fade steps to show that the credits stay while Alt is down and do not end by
        // themselves.
        QTest::qWait(CAboutDlg::kFadeIntervalMs * 3);
        QVERIFY(about.ShowingCredits());

        QTest::keyRelease(&about, Qt::Key_Alt);
        // The credits need not vanish at the moment of release, so this one is polled.
        QTRY_VERIFY(!about.ShowingCredits());
        QVERIFY(about.isVisible());
        QVERIFY(ok->isVisible());

        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(PreferencesTest)
#include "PreferencesTest.moc"
