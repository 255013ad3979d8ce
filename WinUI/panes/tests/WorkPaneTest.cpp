// The work pane against the demo lab's catalogue on 127.0.0.1, with items
// made by the workspace from small generated pictures: quantity, product and
// option edits on mixed selections, the hint about unselected pictures,
// the price list and the quality bar's colors.
#include "LabSession.h"
#include "orbisend/ordering/FormatMoney.h"
#include "panes/CBalloonTip.h"
#include "panes/CElidedLabel.h"
#include "panes/CProductComboForm.h"
#include "panes/CQualityBox.h"
#include "panes/CTriStateBox.h"
#include "panes/CWorkPaneForm.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "workspace/CWorkspace.h"
#include "workspace/tests/WorkspaceFakes.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace orbisend;
using lumetra::ComPtr;
using lumetra::LONG;
using lumetra::net::ILumetraConnection;

namespace {

struct PictureSpec {
    int width;
    int height;
};

} // namespace

class WorkPaneTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LabSession> lab_;
    ResourceModule module_;

    // This folder, the settings and the fakes are handed to the workspace by path or address, so
    // they stand before it and outlive it.
    std::unique_ptr<QTemporaryDir> dir_;
    AppSettings defaults_;
    test::FakePrompts prompts_;
    test::FakeRemovable removable_;
    std::unique_ptr<CWorkspace> workspace_;
    // Holds a plain pointer to the workspace from its constructor, so it is declared last of the
    // three and destroyed first.
    std::unique_ptr<CWorkPaneForm> pane_;

    // Titles of the modal windows that showed; each is closed with OK. None
    // is expected: a window would take the focus from what the person edits.
    QStringList notices_;
    // Fires only while events are processed, as in QTest::qWait or in the loop of a modal dialog,
    // which is just where a window has to be closed for the test to go on.
    QTimer modalWatch_;

    // Items for the pictures, all of them selected at the end.
    void MakeItems(const std::vector<PictureSpec>& pictures) {
        // The files are named photo0.jpg, photo1.jpg and so on in the order of the specs; the
        // summary tests compare these names.
        std::vector<std::string> paths;
        int n = 0;
        for (const PictureSpec& p : pictures) {
            const auto file = std::filesystem::path(dir_->path().toStdString()) /
                              ("photo" + std::to_string(n++) + ".jpg");
            paths.push_back(test::WritePicture(file, p.width, p.height));
            // A failed QVERIFY leaves this helper, not the test that called it; the failure is
            // recorded all the same.
            QVERIFY(!paths.back().empty());
        }
        // Drop has to take in all the pictures, since the tests address items by row from 0.
        QCOMPARE(workspace_->Drop(paths, Qt::NoModifier), static_cast<int>(pictures.size()));
        workspace_->SelectAll();
        // Brings the pane up to date at once, so that a test can read it without waiting.
        pane_->RefreshSummary();
    }

    // A borrowed pointer, not to be used once workspace_ is reset.
    ItemInfo* Item(int row) const { return workspace_->Model()->At(row); }

    // Rows are added one by one to a cleared selection; without the clearing, the full selection
    // left by MakeItems would stay. An empty list leaves nothing selected.
    void Select(std::initializer_list<int> rows) {
        workspace_->DeselectAll();
        for (int row : rows)
            workspace_->Selection()->select(workspace_->Model()->index(row, 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
        pane_->RefreshSummary();
    }

    // Replaces the quantity text the way a person does: select it, type.
    void TypeQuantity(const QString& text) {
        // The click gives the edit the focus and Ctrl+A marks the old text, so the first key
        // replaces it. The keys arrive one at a time: a text of two digits passes through its
        // first digit as a quantity of its own.
        QLineEdit* edit = pane_->QuantityEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    // Opens the product list of the current page and clicks the product.
    void ChooseProduct(const QString& name) {
        // Works on the page in front only; a product of another group needs its tab made current
        // first.
        auto* page = qobject_cast<CProductComboForm*>(pane_->GroupTabs()->currentWidget());
        QVERIFY(page);
        QComboBox* list = page->ProductList();
        // findText gives -1 for an unknown name, which the check below reports together with the
        // name.
        const int index = list->findText(name);
        QVERIFY2(index >= 0, qPrintable(name));
        QTest::mouseClick(list, Qt::LeftButton);
        QAbstractItemView* view = list->view();
        QTRY_VERIFY(view->isVisible());
        // The list takes no click right after it opened, as for a person.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // view itself.
        const QRect cell = view->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        // The list closes once it has taken the click; going on earlier would send the next events
        // to the popup.
        QTRY_VERIFY(!view->isVisible());
    }

    // Clicks a box where a person does: on its square.
    static void Click(QCheckBox* box) {
        // The square's place depends on the style and the text direction. The style works it out
        // from the option, which initFrom fills with the box's present state.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect square =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, square.center());
    }

    // Runs on the beat of modalWatch_. The title is noted before the dialog closes, so a test can
    // check afterwards that none showed.
    void CloseModal() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        notices_ << dialog->windowTitle();
        // The OK button is found by its object name "1". A dialog without one is rejected, so that
        // its modal loop cannot hold up the run.
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("1"));
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            dialog->reject();
    }

private slots:
    void initTestCase() {
        QVERIFY(module_.Load(QStringLiteral(ORBISEND_BIN_DIR "/orbisend.ENU.rcc")));
        lab_ = std::make_unique<test::LabSession>();
        // At 20 ms the watch fires about twice within the 50 ms that tests wait before they check
        // notices_.
        modalWatch_.setInterval(20);
        connect(&modalWatch_, &QTimer::timeout, this, &WorkPaneTest::CloseModal);
        modalWatch_.start();
    }

    // Runs after the last cleanup(), so pane and workspace are gone before the session logs out.
    void cleanupTestCase() { lab_.reset(); }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Fresh settings, so that nothing a previous test changed carries over.
        defaults_ = AppSettings{};
        // Product 101 is the 10 x 15 print; new items start with it, and several tests count on
        // that.
        defaults_.defaultProductID = 101;
        workspace_ = std::make_unique<CWorkspace>(
            &defaults_, std::filesystem::path(dir_->path().toStdString()) / "work", &prompts_,
            &removable_, &module_);
        // The workspace has its connection before the pane is built on it, and the pane gets the
        // same one with the currency for its prices.
        workspace_->SetConnection(lab_->Connection());
        pane_ = std::make_unique<CWorkPaneForm>(module_, workspace_.get());
        pane_->SetSession(lab_->Connection(), lab_->Currency());
        pane_->resize(260, 640);
        pane_->show();
        // Visibility and focus checks need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(pane_.get()));
        // Cleared last, so that a window shown during the setup does not count against the test.
        notices_.clear();
    }

    // The reverse of init(): the pane before the workspace it points to, and the folder after the
    // workspace that works in it. A test may have emptied pane_ or workspace_ already; reset() on
    // an empty pointer does nothing.
    void cleanup() {
        pane_.reset();
        workspace_.reset();
        dir_.reset();
    }

    void onePagePerGroupAndNoneWithoutSession() {
        QTabWidget* tabs = pane_->GroupTabs();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(2), QStringLiteral("Panoramas"));
        QCOMPARE(pane_->Page(1)->ProductList()->count(), 2);
        MakeItems({{400, 300}});
        QCOMPARE(tabs->currentIndex(), 0); // the items' product is a print
        QCOMPARE(pane_->Page(0)->ProductList()->currentText(), QStringLiteral("Print 10 x 15 cm"));
        // A null connection ends the session for the pane: its three pages go, although the items
        // are still there.
        pane_->SetSession(nullptr, {});
        QCOMPARE(tabs->count(), 0);
    }

    void zeroQuantityChangesNothingAndShowsTheBalloon() {
        MakeItems({{400, 300}, {400, 300}});
        QCOMPARE(pane_->QuantityEdit()->text(), QStringLiteral("1"));
        // Made after MakeItems, so that signals from the setup are not counted.
        QSignalSpy recalculations(pane_.get(), &CWorkPaneForm::PriceRecalculationNeeded);
        // One text is a number out of range, the other no number at all; both have to leave the
        // quantities at 1.
        for (const QString& typed : {QStringLiteral("0"), QStringLiteral("x")}) {
            TypeQuantity(typed);
            QVERIFY(pane_->Balloon()->isVisible());
            QCOMPARE(pane_->Balloon()->Title(), module_.Text(ids::kStrQuantityBalloonTitle));
            QCOMPARE(pane_->Balloon()->Text(), module_.Text(ids::kStrQuantityBalloonText));
            QCOMPARE(Item(0)->quantity, 1u);
            QCOMPARE(Item(1)->quantity, 1u);
        }
        QCOMPARE(recalculations.count(), 0);
        // A valid quantity has to take the balloon away again, not just set the items.
        TypeQuantity(QStringLiteral("3"));
        QVERIFY(!pane_->Balloon()->isVisible());
        QCOMPARE(Item(0)->quantity, 3u);
    }

    void differentQuantitiesShowEmptyAndTypingSetsAll() {
        MakeItems({{400, 300}, {300, 400}});
        Select({0});
        QVERIFY(pane_->SelectedOnlyHint()->isVisible()); // the other picture is not selected
        TypeQuantity(QStringLiteral("4"));
        QCOMPARE(Item(0)->quantity, 4u);
        QCOMPARE(Item(1)->quantity, 1u);
        // Past the pause after typing the person goes on typing where they were.
        QTest::qWait(CWorkPaneForm::kQuantityDelayMs * 3);
        QCOMPARE(QApplication::focusWidget(), pane_->QuantityEdit());
        // No click before this key: 4 becomes 45 only if the caret still stands behind the 4 with
        // nothing marked. A marked text would give 5, a caret at the front 54.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
        QCOMPARE(Item(0)->quantity, 45u);
        QCOMPARE(Item(1)->quantity, 1u);
        QVERIFY(notices_.isEmpty());

        // The quantities are now 45 and 1, so the edit has no common text to show.
        Select({0, 1});
        QVERIFY(!pane_->SelectedOnlyHint()->isVisible());
        QCOMPARE(pane_->QuantityEdit()->text(), QString());
        QSignalSpy recalculations(pane_.get(), &CWorkPaneForm::PriceRecalculationNeeded);
        TypeQuantity(QStringLiteral("2"));
        QCOMPARE(Item(0)->quantity, 2u);
        QCOMPARE(Item(1)->quantity, 2u);
        // At least one signal; how many the typing causes is left open.
        QVERIFY(recalculations.count() >= 1);
        // The items' list must show the new quantity too, not just the item behind it.
        const QModelIndex quantity = workspace_->Model()->index(1, int(ItemColumn::Quantity));
        QCOMPARE(workspace_->Model()->data(quantity).toString(), QStringLiteral("2"));
        // Outlasts the pause after typing, so that whatever runs late is done before the text is
        // read again.
        QTest::qWait(CWorkPaneForm::kQuantityDelayMs * 2);
        pane_->RefreshSummary();
        QCOMPARE(pane_->QuantityEdit()->text(), QStringLiteral("2"));
    }

    void productChoiceSetsEveryItemAndRecomputesGeometry() {
        MakeItems({{400, 300}, {300, 400}});
        Select({1});
        ChooseProduct(QStringLiteral("Print 13 x 18 cm"));
        QCOMPARE(Item(1)->productId, 102);
        // The items now have products 102 and 101. Without a common product the list has no
        // current entry.
        Select({0, 1});
        auto* page = pane_->Page(0);
        QCOMPARE(page->ProductList()->currentIndex(), -1); // products differ

        notices_.clear();
        ChooseProduct(QStringLiteral("Print 20 x 30 cm"));
        for (int row : {0, 1}) {
            QCOMPARE(Item(row)->productId, 103);
            QCOMPARE(Item(row)->productName, std::string("Print 20 x 30 cm"));
            // 203 x 305 mm at 300 dpi, oriented like the picture.
            const IntRect canvas = Item(row)->geometry.canvas;
            // 305 / 25.4 * 300 is 3602.4 and 203 / 25.4 * 300 is 2397.6, rounded to 3602 and 2398.
            // max and min are compared because the long side is the width for one picture and the
            // height for the other.
            QCOMPARE(std::max(canvas.Width(), canvas.Height()), 3602);
            QCOMPARE(std::min(canvas.Width(), canvas.Height()), 2398);
        }
        // 400 x 300 lies and 300 x 400 stands; the canvas follows each picture although the
        // product is the same.
        QVERIFY(Item(0)->geometry.canvas.Width() > Item(0)->geometry.canvas.Height());
        QVERIFY(Item(1)->geometry.canvas.Width() < Item(1)->geometry.canvas.Height());
        // Longer than two beats of the modal watch, so a window opened by the choice would have
        // been noted.
        QTest::qWait(50);
        QVERIFY(notices_.isEmpty());
        const QModelIndex product = workspace_->Model()->index(0, int(ItemColumn::Product));
        QCOMPARE(workspace_->Model()->data(product).toString(), QStringLiteral("Print 20 x 30 cm"));
        // Two prints of the product: the unit price for two.
        lumetra::Money unit;
        lab_->Product(103)->get_IndicativeQuantityPrice(2, &unit);
        QCOMPARE(page->PriceLabel()->text(), FormatMoney(unit, lab_->Currency()));
    }

    // The hint stands in the pane for as long as part is selected; a choice
    // made with the keyboard leaves the focus in the list and reaches the
    // selected picture alone.
    void productChoiceForOneOfThreeKeepsTheFocusAndShowsTheHint() {
        MakeItems({{400, 300}, {400, 300}, {400, 300}});
        QVERIFY(!pane_->SelectedOnlyHint()->isVisible());
        Select({2});
        QFrame* hint = pane_->SelectedOnlyHint();
        QVERIFY(hint->isVisible());
        auto* text = hint->findChild<QLabel*>(QStringLiteral("SelectedOnlyText"));
        QVERIFY(text);
        QCOMPARE(text->text(), module_.Text(ids::kStrSelectedOnlyHint).arg(1).arg(3));
        // The screen reader has to get the sentence that is shown, with its numbers filled in.
        QCOMPARE(QAccessible::queryAccessibleInterface(text)->text(QAccessible::Name),
                 text->text());
        // The hint must not take the focus from the control the person is using.
        QCOMPARE(hint->focusPolicy(), Qt::NoFocus);

        QComboBox* list = pane_->Page(0)->ProductList();
        QCOMPARE(list->currentText(), QStringLiteral("Print 10 x 15 cm"));
        list->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), list);
        // Two steps down the list go from 101 over 102 to 103. Each step is applied at once, so
        // the focus is checked after both.
        for (int step = 0; step < 2; ++step) {
            // Sent to whatever has the focus, as a keyboard does: if the first choice moved the
            // focus, the second key would miss the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::qWait(50);
            QCOMPARE(QApplication::focusWidget(), list);
        }
        QCOMPARE(Item(2)->productId, 103);
        // The two items outside the selection keep their product.
        QCOMPARE(Item(0)->productId, 101);
        QCOMPARE(Item(1)->productId, 101);
        QVERIFY(notices_.isEmpty());
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        // The hint follows the selection.
        Select({1, 2});
        // The same label is read again: its text has to change from 1 of 3 to 2 of 3.
        QCOMPARE(text->text(), module_.Text(ids::kStrSelectedOnlyHint).arg(2).arg(3));
        workspace_->SelectAll();
        pane_->RefreshSummary();
        QVERIFY(!hint->isVisible());
    }

    void optionBoxesOnMixedSelections() {
        // Two 4:3 pictures on which white borders matter, and one with the
        // paper's own shape on which they do not.
        MakeItems({{400, 300}, {400, 300}, {1520, 1020}});
        QVERIFY(Item(0)->geometry.whiteBordersMatter);
        QVERIFY(!Item(2)->geometry.whiteBordersMatter);
        Item(0)->colorCorrection = false;
        Item(1)->whiteBorders = true;
        Item(2)->whiteBorders = true;
        workspace_->ItemEdited(Item(1));
        workspace_->ItemEdited(Item(2));
        Item(1)->cropOffset = QPoint(5, 7);
        pane_->RefreshSummary();

        CTriStateBox* color = pane_->ColorCorrectionBox();
        CTriStateBox* borders = pane_->WhiteBordersBox();
        QCOMPARE(color->checkState(), Qt::PartiallyChecked);
        QCOMPARE(borders->checkState(), Qt::PartiallyChecked);
        QVERIFY(borders->isEnabled());
        QVERIFY(!pane_->VariableWidthBox()->isEnabled()); // no variable-width product

        Click(color); // mixed -> clear
        QCOMPARE(color->checkState(), Qt::Unchecked);
        for (int row : {0, 1, 2})
            QVERIFY(!Item(row)->colorCorrection);
        Click(color); // clear -> ticked
        for (int row : {0, 1, 2})
            QVERIFY(Item(row)->colorCorrection);

        const IntRect filled = Item(0)->geometry.placement;
        Click(borders); // mixed -> clear
        QCOMPARE(borders->checkState(), Qt::Unchecked);
        QVERIFY(!Item(0)->whiteBorders);
        QVERIFY(!Item(1)->whiteBorders);
        QVERIFY(Item(2)->whiteBorders); // makes no difference there: left alone
        QCOMPARE(Item(1)->cropOffset, QPoint());
        Click(borders); // clear -> ticked
        QVERIFY(Item(0)->whiteBorders);
        QVERIFY(Item(0)->geometry.placement != filled); // recomputed: the whole picture fits
        QVERIFY(Item(0)->geometry.placement.Width() <= Item(0)->geometry.canvas.Width());
        QVERIFY(notices_.isEmpty());

        Select({2});
        QVERIFY(!pane_->WhiteBordersBox()->isEnabled());
    }

    void variableWidthBoxOnAPanoramaProduct() {
        // Pictures of 3 : 1, both with the same settings, so that one click has to change them
        // alike.
        MakeItems({{3000, 1000}, {3000, 1000}});
        // ChooseProduct looks in the current page only, and the items' own product is on the first
        // one.
        pane_->GroupTabs()->setCurrentIndex(2);
        ChooseProduct(QStringLiteral("Panorama 10 cm, variable length"));
        QVERIFY(Item(0)->geometry.variableWidthMatters);
        CTriStateBox* box = pane_->VariableWidthBox();
        // Retried, as the box may come on a moment after the list has closed.
        QTRY_VERIFY(box->isEnabled());
        // Taken from the item instead of assumed, so the test holds whatever the starting value
        // is.
        const bool before = Item(0)->useVariableWidth;
        Click(box);
        QCOMPARE(Item(0)->useVariableWidth, !before);
        QCOMPARE(Item(1)->useVariableWidth, !before);
    }

    void qualityBoxShowsTheSharedIndicatorOnly() {
        // On the same print, 1800 x 1200 and 400 x 300 pixels give different quality values.
        MakeItems({{1800, 1200}, {400, 300}});
        Select({0});
        QVERIFY(pane_->QualityBox()->isEnabled());
        QCOMPARE(pane_->QualityBox()->Value(), Item(0)->quality);
        Select({0, 1});
        // Makes sure the values do differ; with equal ones the box would rightly stay on and the
        // next check would mean nothing.
        QVERIFY(Item(0)->quality != Item(1)->quality);
        QVERIFY(!pane_->QualityBox()->isEnabled());
    }

    void summaryShowsOnlyWhatAllSelectedShare() {
        MakeItems({{400, 300}, {400, 300}, {300, 400}});
        Select({0});
        // The labels are found by "Summary" and the column's number. FullText is read because the
        // shown text may be cut to fit.
        auto value = [this](ItemColumn column) {
            return pane_->findChild<CElidedLabel*>(QStringLiteral("Summary%1").arg(int(column)))
                ->FullText();
        };
        QCOMPARE(value(ItemColumn::Name), QStringLiteral("photo0.jpg (400 x 300)"));
        // What a screen reader gets: the caption with the value.
        auto spoken = [this](ItemColumn column) {
            auto* label = pane_->findChild<QLabel*>(QStringLiteral("Summary%1").arg(int(column)));
            return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        };
        // The captions are stored in the order of ItemColumn, so the column's number added to the
        // first id gives its caption.
        const QString caption = module_.Text(ids::kStrColumnName + int(ItemColumn::Dimensions));
        QCOMPARE(spoken(ItemColumn::Dimensions), caption + QStringLiteral(": 400 x 300"));
        QVERIFY(spoken(ItemColumn::Name).endsWith(QStringLiteral(": photo0.jpg (400 x 300)")));
        // photo0.jpg and photo1.jpg differ in name but share 400 x 300: the name goes empty, the
        // dimensions stay.
        Select({0, 1});
        QCOMPARE(value(ItemColumn::Name), QString());
        QCOMPARE(value(ItemColumn::Dimensions), QStringLiteral("400 x 300"));
        Select({0, 2});
        QCOMPARE(value(ItemColumn::Dimensions), QString());
        // Without a shared value just the caption is spoken, with no colon left behind it.
        QCOMPARE(spoken(ItemColumn::Dimensions), caption);
    }

    void longFileNameKeepsThePaneNarrow() {
        const std::string name(150, 'n');
        const auto file = std::filesystem::path(dir_->path().toStdString()) / (name + ".jpg");
        QVERIFY(!test::WritePicture(file, 400, 300).empty());
        QCOMPARE(workspace_->Drop({file.string()}, Qt::NoModifier), 1);
        workspace_->SelectAll();
        pane_->RefreshSummary();
        auto* value =
            pane_->findChild<CElidedLabel*>(QStringLiteral("Summary%1").arg(int(ItemColumn::Name)));
        QVERIFY(value->FullText().startsWith(QString::fromStdString(name)));
        QCOMPARE(value->toolTip(), value->FullText());
        QVERIFY2(pane_->minimumSizeHint().width() < 400,
                 qPrintable(QString::number(pane_->minimumSizeHint().width())));
        QVERIFY2(pane_->sizeHint().width() < 400,
                 qPrintable(QString::number(pane_->sizeHint().width())));
    }

    // At the width the pane asks for, the usual values show whole on one
    // line; narrower, they are cut with an ellipsis and the tool tip and
    // the screen reader still get them whole.
    void valuesShowWholeAtThePanesWidthAndCutBelowIt() {
        MakeItems({{360, 240}});
        auto label = [this](ItemColumn column) {
            return pane_->findChild<CElidedLabel*>(QStringLiteral("Summary%1").arg(int(column)));
        };
        const ItemColumn columns[] = {ItemColumn::Name, ItemColumn::Dimensions, ItemColumn::Size,
                                      ItemColumn::DateTaken};
        pane_->resize(pane_->sizeHint().width(), pane_->height());
        // Lets the layout pass the new width on to the labels before they are measured.
        QTest::qWait(20);
        QCOMPARE(label(ItemColumn::Dimensions)->text(), QStringLiteral("360 x 240"));
        for (ItemColumn column : columns) {
            QVERIFY2(!label(column)->IsElided(), qPrintable(label(column)->text()));
            // A height of one line of the font shows that the value was not wrapped.
            QCOMPARE(label(column)->height(), label(column)->fontMetrics().height());
        }
        pane_->resize(pane_->minimumSizeHint().width(), pane_->height());
        QTest::qWait(20);
        CElidedLabel* name = label(ItemColumn::Name);
        QVERIFY2(name->IsElided(), qPrintable(name->text()));
        // text() holds what is drawn and so has the ellipsis; the tool tip and the accessible name
        // must not.
        QVERIFY(name->text().contains(QChar(0x2026)));
        QCOMPARE(name->toolTip(), QStringLiteral("photo0.jpg (360 x 240)"));
        QVERIFY(QAccessible::queryAccessibleInterface(name)
                    ->text(QAccessible::Name)
                    .endsWith(QStringLiteral(": photo0.jpg (360 x 240)")));
    }

    // Tab goes through the pane from top to bottom: the product before the
    // quantity and the option boxes, though the pages come later.
    void tabFollowsThePaneFromTopToBottom() {
        MakeItems({{400, 300}});
        pane_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pane_.get()));
        pane_->GroupTabs()->tabBar()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), pane_->GroupTabs()->tabBar());
        QStringList reached;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
        }
        const QStringList expected{
            QStringLiteral("1070"),         QStringLiteral("PriceList"),
            QStringLiteral("Quantity"),     QStringLiteral("ColorCorrection"),
            QStringLiteral("WhiteBorders"), QStringLiteral("VariableWidth")};
        // Boxes that are off for these items are left out.
        QStringList enabled;
        for (const QString& name : expected)
            if (pane_->findChild<QWidget*>(name)->isEnabled())
                enabled << name;
        QCOMPARE(reached.mid(0, enabled.size()), enabled);
        // Back from the quantity reaches the product's page, not the tabs.
        pane_->QuantityEdit()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("PriceList"));
    }

    // The group tabs show their names whole, with the pane as wide as it asks.
    void groupTabsShowWholeNames() {
        QTabWidget* tabs = pane_->GroupTabs();
        pane_->resize(pane_->sizeHint().width(), pane_->height());
        QTest::qWait(20);
        QTabBar* bar = tabs->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            // A tab that is scrolled away or cut at the edge does not lie wholly inside the bar.
            QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(tabs->tabText(i)));
            QCOMPARE(bar->tabToolTip(i), pane_->Page(i)->GroupName());
        }
        // The tabs must fit by their own width, not because their names were shortened.
        QCOMPARE(bar->elideMode(), Qt::ElideNone);
    }

    void paneOutlivesTheItems() {
        MakeItems({{400, 300}});
        // Starts the pause after typing, which is still running when the items go.
        TypeQuantity(QStringLiteral("2"));
        workspace_.reset(); // the window's items go first when it closes
        // Twice the pause, so that anything due after it runs without a workspace and has to cope
        // with that.
        QTest::qWait(CWorkPaneForm::kQuantityDelayMs * 2);
        pane_->RefreshSummary();
        QVERIFY(!pane_->QuantityEdit()->isEnabled());
        QVERIFY(!pane_->QualityBox()->isEnabled());
    }

    void everyControlHasANameAndTheKeyboard() {
        MakeItems({{400, 300}});
        // Faults are gathered and reported together, so one run names all the controls concerned.
        QStringList faults;
        for (QWidget* w : pane_->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QTabBar*>(w) || qobject_cast<QLineEdit*>(w);
            // isVisibleTo asks whether the widget would show with the pane; it leaves out the
            // pages behind the current tab.
            if (!control || !w->isVisibleTo(pane_.get()))
                continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
            if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
                faults << w->objectName() + QStringLiteral(": no accessible name");
            // TabFocus is one bit of the policy: StrongFocus contains it, ClickFocus and NoFocus
            // do not.
            if (!(w->focusPolicy() & Qt::TabFocus))
                faults << w->objectName() + QStringLiteral(": not reachable with the keyboard");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The label's mnemonic reaches the quantity.
        QTest::keyClick(pane_.get(), Qt::Key_Q, Qt::AltModifier);
        QTRY_VERIFY(pane_->QuantityEdit()->hasFocus());
    }

    // ORBISEND_PANE_GRAB=folder saves the pane beside the items' list in
    // each language there.
    void grabBesideTheItems_data() {
        // The test runs once per row; the value becomes part of the module's file name and of the
        // picture's.
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "ENU";
        QTest::newRow("German") << "DEU";
    }

    void grabBesideTheItems() {
        QFETCH(QString, language);
        const QString folder = qEnvironmentVariable("ORBISEND_PANE_GRAB");
        if (folder.isEmpty())
            QSKIP("ORBISEND_PANE_GRAB not set");
        // Declared before the splitter, so it is destroyed after it and the pane inside never
        // loses its texts.
        ResourceModule module;
        QVERIFY(module.Load(QStringLiteral(ORBISEND_BIN_DIR "/orbisend.%1.rcc").arg(language)));
        // Replaces the pane that init() made in English.
        pane_ = std::make_unique<CWorkPaneForm>(module, workspace_.get());
        pane_->SetSession(lab_->Connection(), lab_->Currency());
        // MakeItems and Select refresh pane_, so both come before it is released to the splitter.
        MakeItems({{400, 300}, {1600, 1200}, {300, 400}});
        Select({1});
        QSplitter splitter;
        // The splitter becomes the parent and deletes the pane; release() keeps pane_ from
        // deleting it a second time and leaves it empty for cleanup().
        splitter.addWidget(pane_.release());
        auto* list = new QTableView;
        // Model and selection belong to the workspace, which outlives the splitter: that one ends
        // with this function, before cleanup() runs.
        list->setModel(workspace_->Model());
        list->setSelectionModel(workspace_->Selection());
        splitter.addWidget(list);
        splitter.resize(900, 620);
        splitter.setSizes({280, 620});
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));
        QTest::qWait(100);
        // grab() renders the splitter with both children into one picture. save() gives false for
        // a folder that cannot be written, which fails the test.
        QVERIFY(splitter.grab().save(folder + QStringLiteral("/pane-%1.png").arg(language)));
    }
};

QTEST_MAIN(WorkPaneTest)
#include "WorkPaneTest.moc"
