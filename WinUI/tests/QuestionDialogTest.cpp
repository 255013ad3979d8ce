// The three question windows and their remembered answers.
#include "TestFolders.h"
#include "dialogs/CMessageDialogOK.h"
#include "dialogs/CQuestionDialogOKCancel.h"
#include "dialogs/CQuestionDialogYNC.h"
#include "resources/ResourceModule.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace orbisend;

class QuestionDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;
    ResourceModule module_;
    std::filesystem::path confirmations_;

    // Ticks the box (when asked), presses a button and returns the answer.
    int Answer(CQuestionDialogBase& dialog, bool tick, int button) {
        // A remembered answer is returned without showing a window, so no button is looked for.
        if (!dialog.Prepare())
            return dialog.Answer();
        dialog.show();
        // The Yes/No/Cancel window names its check box 1007 and the notice names it 1127, so both
        // names are tried.
        auto* box = dialog.findChild<QCheckBox*>("1007");
        if (!box)
            box = dialog.findChild<QCheckBox*>("1127");
        // -1 and -2 are no button ids, so a missing widget makes the caller's comparison fail and
        // tells which one it was.
        if (!box)
            return -1;
        box->setChecked(tick);
        auto* pressed = dialog.findChild<QPushButton*>(QString::number(button));
        if (!pressed)
            return -2;
        QTest::mouseClick(pressed, Qt::LeftButton);
        return dialog.Answer();
    }

private slots:
    void initTestCase() { QVERIFY(module_.Load(ORBISEND_BIN_DIR "/orbisend.ENU.rcc")); }

    void init() {
        folders_ = std::make_unique<test::TestFolders>();
        confirmations_ = folders_->Config() / "ConfirmationDialogs";
    }

    void windowShowsTheModuleTexts() {
        CQuestionDialogYNC dialog(2073, 2074, confirmations_, module_);
        QVERIFY(dialog.Prepare());
        QCOMPARE(dialog.windowTitle(), module_.Text(2073));
        QCOMPARE(dialog.findChild<QLabel*>("1010")->text(), module_.Text(2074));
        QCOMPARE(dialog.findChild<QCheckBox*>("1007")->text(), module_.Text(1036));
        QCOMPARE(dialog.findChild<QPushButton*>("6")->text(), module_.Text(1030));
        QVERIFY(dialog.findChild<QPushButton*>("2"));
        // The window offers Cancel (2) but no OK (1).
        QVERIFY(!dialog.findChild<QPushButton*>("1"));
    }

    void tickedCancelStoresNothing() {
        CQuestionDialogYNC dialog(2049, 2050, confirmations_, module_);
        // Cancel is no decision: even with the box ticked, the question must come back.
        QCOMPARE(Answer(dialog, true, 2), 2);
        CQuestionDialogYNC again(2049, 2050, confirmations_, module_);
        QVERIFY(again.Prepare());
    }

    void tickedAnswerIsRememberedAndReturnedUnasked() {
        CQuestionDialogYNC dialog(2049, 2050, confirmations_, module_);
        QCOMPARE(Answer(dialog, true, 7), 7);
        CQuestionDialogYNC again(2049, 2050, confirmations_, module_);
        QVERIFY(!again.Prepare());
        // Run() must return the stored 7 at once; if it opened a window here, nobody would answer
        // it.
        QCOMPARE(again.Run(), 7);
        // Another question is still asked.
        CQuestionDialogYNC other(2073, 2074, confirmations_, module_);
        QVERIFY(other.Prepare());
    }

    // A question that may remember only one answer: the box names it, the
    // other answer cannot be chosen with the box ticked, and an answer of
    // another kind remembered by an earlier version is not taken.
    void questionThatRemembersOnlyOneAnswer() {
        QVERIFY(ConfirmationStore(confirmations_).Remember(2077, 2078, kAnswerOK) == lumetra::S_OK);
        CQuestionDialogYNC dialog(2077, 2078, confirmations_, module_);
        dialog.RememberOnly(kAnswerYes, 2126);
        QVERIFY(dialog.Prepare());
        auto* box = dialog.findChild<QCheckBox*>("1007");
        QCOMPARE(box->text(), module_.Text(2126));
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!dialog.findChild<QPushButton*>("7")->isEnabled());
        QVERIFY(dialog.findChild<QPushButton*>("2")->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(dialog.findChild<QPushButton*>("7")->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton*>("6"), Qt::LeftButton);
        CQuestionDialogYNC again(2077, 2078, confirmations_, module_);
        again.RememberOnly(kAnswerYes, 2126);
        QVERIFY(!again.Prepare());
        QCOMPARE(again.Answer(), int(kAnswerYes));
    }

    void untickedAnswerIsNotRemembered() {
        CQuestionDialogOKCancel dialog(2075, 2076, confirmations_, module_);
        QCOMPARE(Answer(dialog, false, 1), 1);
        CQuestionDialogOKCancel again(2075, 2076, confirmations_, module_);
        QVERIFY(again.Prepare());
    }

    void okCancelRemembersOnlyOK() {
        CQuestionDialogOKCancel cancel(2079, 2080, confirmations_, module_);
        QCOMPARE(Answer(cancel, true, 2), 2);
        CQuestionDialogOKCancel ok(2079, 2080, confirmations_, module_);
        // This also proves that the ticked Cancel was not stored, because Answer() would then
        // return 2 without asking.
        QCOMPARE(Answer(ok, true, 1), 1);
        CQuestionDialogOKCancel again(2079, 2080, confirmations_, module_);
        QVERIFY(!again.Prepare());
        QCOMPARE(again.Answer(), 1);
    }

    void noticeHasOnlyOK() {
        CMessageDialogOK notice(2081, 2082, confirmations_, module_);
        QVERIFY(notice.Prepare());
        QVERIFY(notice.findChild<QCheckBox*>("1127"));
        QVERIFY(!notice.findChild<QPushButton*>("2"));
        // Dismissing the notice without its button must still count as OK, since it has no other
        // answer.
        notice.reject();
        QCOMPARE(notice.Answer(), 1);
    }
};

QTEST_MAIN(QuestionDialogTest)
#include "QuestionDialogTest.moc"
