// Every dialog fits the screen's available area, in English and German: CTest runs this
// program once for each screen size and scale factor of a table (see CMakeLists.txt), on
// the offscreen platform with that screen. A dialog that fits shows all of itself, its
// buttons among it, and is not squeezed below the size its layout needs.
#include "AccessibilityFaults.h"
#include "TestFolders.h"
#include "TestLab.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/COrderHistoryDlg.h"
#include "dialogs/CPreferencesDialog.h"
#include "dialogs/CQuestionDialogYNC.h"
#include "dialogs/CSelectServiceDlg.h"
#include "dialogs/PreferenceChoices.h"
#include "dialogs/ScreenFit.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "settings/FrameSettings.h"
#include "workspace/tests/LabConnection.h"

#include <QAbstractButton>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>
#include <functional>
#include <lumetra/lab/DemoLab.h>
#include <memory>

using namespace orbisend;

namespace {

using DialogMaker = std::function<std::unique_ptr<QDialog>(const ResourceModule&)>;

OrderRecord AnOrder(int photos) {
    OrderRecord order;
    order.number = "1001";
    order.serviceName = "Lumetra Prints Switzerland";
    order.placedMs = 1'700'000'000'000;
    order.currency = "CHF";
    order.total = 12345;
    for (int i = 0; i < photos; ++i) {
        PhotoRecord photo;
        photo.displayName = "IMG_" + std::to_string(1000 + i) + ".JPG";
        photo.productName = "Print 10 x 15 cm";
        photo.quantity = 1;
        order.photos.push_back(photo);
    }
    return order;
}

} // namespace

class DialogFitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;
    QTemporaryDir labDir_;
    std::unique_ptr<lumetra::lab::DemoLab> lab_;
    lumetra::ComPtr<lumetra::net::ILumetraConnection> connection_;
    AppSettings appSettings_;
    FrameSettings frameSettings_;
    std::map<QString, std::unique_ptr<ResourceModule>> modules_;

    const ResourceModule& Module(const QString& language) {
        auto& module = modules_[language];
        if (!module) {
            module = std::make_unique<ResourceModule>();
            module->Load(ORBISEND_BIN_DIR "/orbisend." + language + ".rcc");
        }
        return *module;
    }

    std::map<QString, DialogMaker> Makers() {
        std::map<QString, DialogMaker> makers;
        makers["service selection"] = [this](const ResourceModule& module) {
            return std::make_unique<CSelectServiceDlg>(
                connection_.Get(), true, module, folders_->Config() / "key", &appSettings_, "ENU");
        };
        makers["preferences"] = [this](const ResourceModule& module) {
            return std::make_unique<CPreferencesDialog>(
                module, folders_->Config() / "key", appSettings_, frameSettings_,
                PreferenceChoices::FromConnection(connection_.Get()));
        };
        makers["about"] = [](const ResourceModule& module) {
            return std::make_unique<CAboutDlg>(module, QStringLiteral("http://127.0.0.1/"));
        };
        makers["close question"] = [this](const ResourceModule& module) {
            auto question =
                std::make_unique<CQuestionDialogYNC>(ids::kStrCloseCaption, ids::kStrCloseQuestion,
                                                     folders_->Config() / "asked", module);
            question->RememberOnly(kAnswerYes, ids::kStrCloseDontAsk);
            question->Prepare();
            return question;
        };
        makers["order history"] = [](const ResourceModule& module) {
            HistoryPage page;
            for (int i = 0; i < 30; ++i)
                page.orders.push_back(AnOrder(40));
            page.notice = "The order history was damaged; it was kept aside.";
            page.last = true;
            auto dialog = std::make_unique<COrderHistoryDlg>(module, nullptr);
            dialog->Receive(std::move(page));
            return dialog;
        };
        makers["error box"] = [](const ResourceModule& module) {
            auto box = std::make_unique<QMessageBox>(
                QMessageBox::Critical, module.Text(ids::kStrAppCaption),
                module.Text(ids::kStrNoServiceForCountry), QMessageBox::Ok);
            return box;
        };
        return makers;
    }

private slots:
    void initTestCase() {
        // As the program's start does.
        ScreenFit::Install();
        lab_ = test::StartTestLab(labDir_.path().toStdString());
        connection_ = test::LoggedInConnection(*lab_);
        QVERIFY(connection_);
        qInfo() << "screen" << QGuiApplication::primaryScreen()->availableGeometry() << "scale"
                << QGuiApplication::primaryScreen()->devicePixelRatio();
    }

    void cleanupTestCase() {
        connection_ = nullptr;
        lab_.reset();
    }

    void init() { folders_ = std::make_unique<test::TestFolders>(); }

    void everyDialogFitsTheScreen_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dialog");
        for (const char* language : {"ENU", "DEU"})
            for (const auto& [name, maker] : Makers())
                QTest::addRow("%s, %s", language, qPrintable(name)) << language << name;
    }

    void everyDialogFitsTheScreen() {
        QFETCH(QString, language);
        QFETCH(QString, dialog);
        std::unique_ptr<QDialog> window = Makers()[dialog](Module(language));
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(50);
        const QRect area = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                                                      .arg(frame.width())
                                                      .arg(frame.height())
                                                      .arg(frame.x())
                                                      .arg(frame.y())));
        const QSize needed = window->layout() ? window->layout()->minimumSize() : QSize();
        QVERIFY2(
            window->width() >= needed.width() && window->height() >= needed.height(),
            qPrintable(QStringLiteral("needs %1 x %2").arg(needed.width()).arg(needed.height())));
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(window.get()) || button->window() != window.get())
                continue;
            const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(area.contains(shown), qPrintable(button->text()));
        }
    }

    void everyAccessKeyReachesOneControl_data() { everyDialogFitsTheScreen_data(); }

    // An access key two visible controls share only moves the focus between them.
    void everyAccessKeyReachesOneControl() {
        QFETCH(QString, language);
        QFETCH(QString, dialog);
        std::unique_ptr<QDialog> window = Makers()[dialog](Module(language));
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QStringList clashes = test::MnemonicClashes(window.get());
        // Every page of a tabbed dialog, each with the controls around the pages.
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                clashes << test::MnemonicClashes(window.get());
            }
        }
        clashes.removeDuplicates();
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
    }
};

QTEST_MAIN(DialogFitTest)
#include "DialogFitTest.moc"
