// The checkout wizard against the demo lab on 127.0.0.1, driven page by page
// as a person would: typing the address, choosing the delivery, entering a
// promotion code and paying. What counts is what the lab received.
#include "AccessibilityFaults.h"
#include "TestFolders.h"
#include "app/CLumetraAppModule.h"
#include "app/ProcessStart.h"
#include "app/SessionSteps.h"
#include "checkout/CCheckoutWizard.h"
#include "checkout/CLumetraHyperLink.h"
#include "checkout/CWizAddressPage.h"
#include "checkout/CWizConfirmPage.h"
#include "checkout/CWizPaymentPage.h"
#include "checkout/CWizShippingPage.h"
#include "checkout/CWizUploadPage.h"
#include "checkout/CheckoutStrings.h"
#include "dialogs/MessageBoxPresenter.h"
#include "frame/CMainFrame.h"
#include "frame/FrameCommands.h"
#include "money/FormatMoney.h"
#include "resources/ResourceIds.h"
#include "settings/PasswordProtector.h"
#include "view/CWinUIView.h"
#include "workspace/CItemListModel.h"
#include "workspace/CWorkspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <lumetra/Module.h>
#include <lumetra/Platform.h>
#include <lumetra/Report.h>
#include <lumetra/lab/DemoLab.h>

using namespace orbisend;
using namespace lumetra;
using namespace lumetra::net;
using lumetra::lab::Fault;

namespace {

const QString kProgram = QStringLiteral(ORBISEND_BIN_DIR "/orbisend");

struct Photo {
    const char* name;
    int width, height;
    LONG productId;
    bool variableWidth;
};

// A photo with some detail in it, so that its JPEG has a real size.
void WritePhoto(const std::string& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(240, 200, 80));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 60; ++i)
        painter.drawEllipse(QPoint((i * 97) % width, (i * 53) % height), 20 + i, 15 + i);
    painter.end();
    QVERIFY(image.save(QString::fromStdString(path), "JPEG", 90));
}

void Click(QWizard* wizard, QWizard::WizardButton which) {
    QAbstractButton* button = wizard->button(which);
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), qPrintable(button->text()));
    QTest::mouseClick(button, Qt::LeftButton);
}

void Type(QWidget* page, const char* name, const QString& text) {
    auto* edit = page->findChild<QLineEdit*>(QLatin1String(name));
    QVERIFY2(edit, name);
    edit->setFocus();
    edit->selectAll();
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, c.toLatin1());
            continue;
        }
        // Letters beyond ASCII come as a keyboard layout sends them.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
}

// Picks the entry `text` of a drop-down with the keyboard.
void Choose(QWidget* page, const char* name, const QString& text) {
    auto* box = page->findChild<QComboBox*>(QLatin1String(name));
    QVERIFY2(box, name);
    // Entries may carry more after the name (a delivery's price).
    const int wanted = box->findText(text, Qt::MatchStartsWith);
    QVERIFY2(wanted >= 0, qPrintable(text));
    box->setFocus();
    while (box->currentIndex() < wanted)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > wanted)
        QTest::keyClick(box, Qt::Key_Up);
}

std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        files.push_back(entry.path().string());
    return files;
}

} // namespace

class WizardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestFolders> folders_;
    std::unique_ptr<lumetra::lab::DemoLab> lab_;
    std::filesystem::path tmp_;
    std::vector<IntSize> printSizes_;
    CMainFrame* frame_ = nullptr;
    QList<MessageBoxRequest> boxes_;
    std::function<void(CCheckoutWizard*)> script_;
    QTimer modalWatch_;
    QPointer<QWidget> lastModal_;
    QStringList pageFaults_;
    QStringList opened_;

    CLumetraAppModule& App() { return CLumetraAppModule::Instance(); }

    // ORBISEND_WIZARD_LANGUAGE runs the whole test in another language (DEU).
    static std::string Language() {
        const QByteArray language = qgetenv("ORBISEND_WIZARD_LANGUAGE");
        return language.isEmpty() ? "ENU" : language.toStdString();
    }

    // ORBISEND_WIZARD_SHOTS names a folder that receives a picture of every
    // page the first time it shows: the screenshots of the documentation.
    void Grab(CCheckoutWizard* wizard) {
        const QString folder = qEnvironmentVariable("ORBISEND_WIZARD_SHOTS");
        if (folder.isEmpty())
            return;
        const QString file = QStringLiteral("%1/checkout-%2-%3.png")
                                 .arg(folder, QString::fromStdString(Language()))
                                 .arg(wizard->currentId());
        if (!QFileInfo::exists(file))
            wizard->grab().save(file);
    }

    void Prepare() {
        auto& app = App();
        ProcessStart::Environment env;
        env.programFile = kProgram.toStdString();
        env.lockFolder = folders_->Runtime();
        env.userLanguage = "ENU";
        env.systemLanguage = "ENU";
        ProcessStart start(app, env);
        auto tokens = TokenList::FromArguments({"-L", Language(), "-uid", "demo", "-pw", "demo"});
        QCOMPARE(start.ChooseLanguage(tokens), 0);
        start.OpenSettings();
        start.LoadStartValues(tokens);
    }

    // Opens a session with the lab (service 1, English) and hands it to a
    // new main window that holds the generated photos.
    void StartSession() {
        SessionInputs inputs;
        inputs.rootServer = lab_->rootUrl();
        inputs.accountName = "demo";
        inputs.accountPassword = "demo";
        inputs.softwareId = 7;
        inputs.clientVersion = "1.02.345";
        inputs.userAgent = "WizardTest/1.02.345/ENU";
        inputs.settings.userServiceID = 1;
        inputs.settings.userLanguageCode = "ENU";
        inputs.passwordKeyFile = PasswordProtector::DefaultKeyFile();
        OpenResult opened = OpenSession(inputs);
        QVERIFY(Succeeded(opened.failure.status) && opened.connection);
        LoginResult login = LoginSession(opened.connection.Get(), inputs, 0);
        QVERIFY(Succeeded(login.failure.status) && login.order);

        CMainFrame::Session session;
        session.connection = opened.connection;
        session.order = login.order;
        session.currency = login.currency;
        session.softwareId = 7;
        session.clientVersion = "1.02.345";
        frame_->SetSession(std::move(session));
    }

    // The three photos dropped on the window's workspace, each then given its
    // product, quantity and options as the product pane would.
    void MakePhotos() {
        const Photo photos[] = {
            {"landscape.jpg", 1800, 1200, 101, false},
            {"portrait.jpg", 1200, 1800, 101, false},
            {"panorama.jpg", 3600, 1000, 301, true},
        };
        std::vector<std::string> paths;
        for (const Photo& p : photos) {
            paths.push_back((folders_->Root() / p.name).string());
            if (!std::filesystem::exists(paths.back()))
                WritePhoto(paths.back(), p.width, p.height);
        }
        frame_->Items().AddPaths(paths);
        CWorkspace& workspace = Workspace();
        QCOMPARE(workspace.Count(), std::size_t(3));
        printSizes_.clear();
        for (int row = 0; row < 3; ++row) {
            ItemInfo* item = workspace.Model()->At(row);
            workspace.SetProduct(item, photos[row].productId);
            item->quantity = 2;
            item->useVariableWidth = photos[row].variableWidth;
            workspace.ItemEdited(item);
            QVERIFY(item->product);
            printSizes_.push_back(item->geometry.PrintFileSize());
        }
        frame_->ScheduleRecalculation();
    }

    CWorkspace& Workspace() { return frame_->View()->Workspace(); }

    // Runs the Checkout command; `script` drives the wizard while it is open.
    void Checkout(std::function<void(CCheckoutWizard*)> script) {
        script_ = std::move(script);
        QAction* command = frame_->Command(cmd::kCheckout);
        QVERIFY(command && command->isEnabled());
        command->trigger();
        script_ = nullptr;
    }

    void WaitForPage(CCheckoutWizard* wizard, int id, int timeoutMs = 15000) {
        QTRY_COMPARE_WITH_TIMEOUT(wizard->currentId(), id, timeoutMs);
        QTRY_VERIFY(wizard->isEnabled());
        pageFaults_ << test::AccessibilityFaults(wizard);
        Grab(wizard);
    }

    void FillAddress(CCheckoutWizard* wizard) {
        QWidget* page = wizard->currentPage();
        Type(page, "firstName", QStringLiteral("Anna"));
        Type(page, "lastName", QStringLiteral("Muster"));
        Type(page, "address1", QStringLiteral("Seestrasse 12"));
        Type(page, "city", QStringLiteral("Zürich"));
        Type(page, "zip", QStringLiteral("8001"));
        Type(page, "email", QStringLiteral("anna@example.ch"));
        auto* country = page->findChild<QComboBox*>(QStringLiteral("country"));
        QVERIFY(country);
        QVERIFY2(!country->isEnabled(), "the Swiss service takes Swiss customers only");
    }

    void ToAddress(CCheckoutWizard* wizard) {
        WaitForPage(wizard, CCheckoutWizard::kIntroPage);
        Click(wizard, QWizard::NextButton);
        WaitForPage(wizard, CCheckoutWizard::kAddressPage);
    }

    // From the welcome page to the delivery page.
    void ToShipping(CCheckoutWizard* wizard) {
        ToAddress(wizard);
        QVERIFY(!wizard->button(QWizard::NextButton)->isEnabled());
        FillAddress(wizard);
        Click(wizard, QWizard::NextButton);
        WaitForPage(wizard, CCheckoutWizard::kShippingPage);
    }

    // From the welcome page to the price summary.
    void ToSummary(CCheckoutWizard* wizard, const QString& delivery, const QString& promo) {
        ToShipping(wizard);
        QWidget* page = wizard->currentPage();
        Choose(page, "deliveryMethod", delivery);
        Type(page, "promoCode", promo);
        auto* help = page->findChild<CLumetraHyperLink*>();
        QVERIFY(help);
        help->setFocus();
        QTest::keyClick(help, Qt::Key_Space);
        Click(wizard, QWizard::NextButton);
        WaitForPage(wizard, CCheckoutWizard::kSummaryPage);
        auto* summary = wizard->currentPage()->findChild<QTreeWidget*>();
        QVERIFY(summary && summary->topLevelItemCount() >= 6);
    }

    // The same with priority mail and the lab's 10% promotion, on to payment.
    void ToPayment(CCheckoutWizard* wizard) {
        ToSummary(wizard, QStringLiteral("Priority mail"), QStringLiteral("WELCOME10"));
        Click(wizard, QWizard::NextButton);
        WaitForPage(wizard, CCheckoutWizard::kPaymentPage);
    }

    void PayByCard(CCheckoutWizard* wizard, const QString& number) {
        QWidget* page = wizard->currentPage();
        Choose(page, "paymentMethod", QStringLiteral("Credit card"));
        Type(page, "cardNumber", number);
        Type(page, "nameOnCard", QStringLiteral("Anna Muster"));
        Click(wizard, QWizard::NextButton);
        QTRY_VERIFY(wizard->isEnabled());
    }

    // Pays by invoice and places the order: the upload starts.
    void SendByInvoice(CCheckoutWizard* wizard) {
        Choose(wizard->currentPage(), "paymentMethod", QStringLiteral("Invoice"));
        Click(wizard, QWizard::NextButton);
        WaitForPage(wizard, CCheckoutWizard::kConfirmPage);
        Click(wizard, QWizard::CommitButton);
    }

    std::optional<lumetra::lab::StoredOrder> LastOrder() const {
        auto orders = lab_->store().orders();
        if (orders.empty())
            return std::nullopt;
        return orders.front();
    }

private slots:
    void initTestCase() {
        MessageBoxPresenter::Set([this](const MessageBoxRequest& r) {
            boxes_ << r;
            return r.buttons == MessageBoxRequest::Buttons::YesNo ? int(kBoxYes) : int(kBoxOK);
        });
        CLumetraHyperLink::SetOpener([this](const QUrl& url) {
            opened_ << url.toString();
            return true;
        });
        connect(&modalWatch_, &QTimer::timeout, this, [this] {
            auto* wizard = qobject_cast<CCheckoutWizard*>(QApplication::activeModalWidget());
            if (!wizard || wizard == lastModal_ || !wizard->isVisible())
                return;
            lastModal_ = wizard;
            if (script_)
                script_(wizard);
            // A script that failed must not leave the test waiting on the window.
            if (wizard->isVisible() && QTest::currentTestFailed())
                static_cast<QDialog*>(wizard)->done(QDialog::Rejected);
        });
        modalWatch_.start(20);
    }

    void init() {
        folders_ = std::make_unique<test::TestFolders>();
        tmp_ = folders_->Root() / "tmp";
        std::filesystem::create_directories(tmp_);
        std::filesystem::create_directories(folders_->Root() / "work");
        qputenv("TMPDIR", tmp_.string().c_str());
        // The test's own lab, whatever service the environment names.
        qunsetenv("LUMETRA_ROOT");
        qunsetenv("LUMETRA_CA_FILE");
        lumetra::lab::DemoLabOptions options;
        options.dataFolder = (folders_->Root() / "lab").string();
        options.fastPasswordHashing = true;
        lab_ = std::make_unique<lumetra::lab::DemoLab>(options);
        lumetra::SetExtraCaFile(lab_->caFile());
        boxes_.clear();
        opened_.clear();
        pageFaults_.clear();
        printSizes_.clear();
        App().Reset();
        Prepare();
        frame_ = new CMainFrame(App().Module(), App().Location(), &App().appSettings,
                                App().languageCode, folders_->Root() / "work");
        frame_->SetUploadRetryPause(1);
        frame_->show();
        StartSession();
        QVERIFY(frame_->Connection());
        MakePhotos();
    }

    void cleanup() {
        frame_->CloseWithoutQuestion();
        delete frame_;
        frame_ = nullptr;
        lab_.reset();
        App().Reset();
        qunsetenv("TMPDIR");
    }

    void cardOrderArrivesAsEntered() {
        Checkout([this](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            // Consent to news by e-mail is asked for, not presumed.
            auto* consent =
                wizard->currentPage()->findChild<QCheckBox*>(QStringLiteral("emailConsent"));
            QVERIFY(consent && !consent->isChecked());
            PayByCard(wizard, QStringLiteral("4111 1111 1111 1111"));
            WaitForPage(wizard, CCheckoutWizard::kConfirmPage);
            // The page sums the order up, and its button says it costs money.
            auto* ready = qobject_cast<CWizConfirmPage*>(wizard->currentPage());
            QVERIFY(ready);
            QVERIFY2(ready->AddressText().contains(QStringLiteral("Seestrasse 12")) &&
                         ready->AddressText().contains(QStringLiteral("8001 Zürich")),
                     qPrintable(ready->AddressText()));
            QVERIFY2(ready->DeliveryText().startsWith(QStringLiteral("Priority mail")) &&
                         ready->DeliveryText().contains(FormatMoney(Money{690 * 100}, "CHF")),
                     qPrintable(ready->DeliveryText()));
            QCOMPARE(ready->PaymentText(), QStringLiteral("Credit card"));
            Money total{};
            wizard->Context().order->get_TotalPrice(&total);
            QCOMPARE(ready->TotalText(), FormatMoney(total, "CHF"));
            QCOMPARE(wizard->button(QWizard::CommitButton)->text(),
                     App().Module().Text(ids::kStrButtonPlaceOrder));
            QVERIFY(ready->LowResolutionNames().isEmpty());
            Click(wizard, QWizard::CommitButton);
            WaitForPage(wizard, CCheckoutWizard::kFinishPage, 60000);
            // The result names the total and what comes next.
            auto* outcome = wizard->currentPage()->findChild<QLabel*>(QStringLiteral("outcome"));
            QVERIFY(outcome && outcome->isVisible());
            QVERIFY2(outcome->text().contains(FormatMoney(total, "CHF")) &&
                         outcome->text().contains(QStringLiteral("Priority mail")),
                     qPrintable(outcome->text()));
            auto* clear =
                wizard->currentPage()->findChild<QCheckBox*>(QStringLiteral("clearWorkspace"));
            QVERIFY(clear && clear->isChecked() && clear->isEnabled());
            auto* number = wizard->currentPage()->findChild<QLabel*>(QStringLiteral("orderNumber"));
            QVERIFY(number && !number->text().isEmpty());
            Click(wizard, QWizard::FinishButton);
        });
        QVERIFY2(pageFaults_.isEmpty(), qPrintable(pageFaults_.join(QLatin1Char('\n'))));
        QVERIFY2(boxes_.isEmpty(), boxes_.isEmpty() ? "" : qPrintable(boxes_.front().text));

        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(order->state, std::string("confirmed"));
        QCOMPARE(order->deliveryId, 2);
        QCOMPARE(order->promoCode, std::string("WELCOME10"));
        QCOMPARE(order->cardLast4, std::string("1111"));
        const int nextYear = QDateTime::currentDateTimeUtc().date().year() + 1;
        QCOMPARE(order->cardExpiry, QStringLiteral("%1")
                                        .arg(nextYear % 100, 2, 10, QLatin1Char('0'))
                                        .append(QStringLiteral("01"))
                                        .toStdString());
        QVERIFY(order->cardVerified);
        auto customer = lab_->store().customer(order->customerUserName);
        QVERIFY(customer);
        QCOMPARE(customer->firstName, std::string("Anna"));
        QCOMPARE(customer->lastName, std::string("Muster"));
        QCOMPARE(customer->city, std::string("Zürich"));
        QCOMPARE(customer->zip, std::string("8001"));
        QCOMPARE(customer->email, std::string("anna@example.ch"));
        QCOMPARE(customer->countryCode, std::string("CH"));
        QVERIFY(customer->noEmail);
        // The new account is kept for the next session.
        QCOMPARE(frame_->Settings().userName, order->customerUserName);

        QCOMPARE(order->items.size(), std::size_t(3));
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& item = order->items[i];
            QCOMPARE(item.quantity, 2);
            QVERIFY(item.upload);
            const QSize size = QImageReader(QString::fromStdString(item.upload->path)).size();
            QCOMPARE(size, QSize(printSizes_[i].cx, printSizes_[i].cy));
        }
        QVERIFY(printSizes_[1].cx > printSizes_[1].cy); // the portrait is turned
        QCOMPARE(frame_->Items().Count(), std::size_t(0));
        QVERIFY(FilesUnder(tmp_).empty());
        // The next checkout starts in a new session, with a new order.
        QVERIFY(frame_->SessionRenewalPending());
        MakePhotos();
        QSignalSpy restart(frame_, &CMainFrame::SessionRestartRequested);
        frame_->Command(cmd::kCheckout)->trigger();
        QCOMPARE(restart.size(), 1);
        QVERIFY(!frame_->SessionRenewalPending());
        QCOMPARE(opened_.size(), 1);
        QVERIFY2(
            opened_[0].endsWith(QStringLiteral("?seid=1&swid=7&ver=1.02.345&lng=ENU&topic=201")),
            qPrintable(opened_[0]));
    }

    void refusedCardStaysOnPayment_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("serviceStatus");
        QTest::addColumn<int>("title");
        QTest::newRow("declined") << QStringLiteral("4000000000000002") << 0
                                  << ids::kStrCardDeclinedTitle;
        QTest::newRow("expired") << QStringLiteral("4111111111111111") << 50
                                 << ids::kStrCardExpiredTitle;
    }

    void refusedCardStaysOnPayment() {
        QFETCH(QString, number);
        QFETCH(int, serviceStatus);
        QFETCH(int, title);
        if (serviceStatus)
            lab_->faults().inject("VerifyCC", Fault::serviceStatus(serviceStatus));
        Checkout([&](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            PayByCard(wizard, number);
            QCOMPARE(wizard->currentId(), int(CCheckoutWizard::kPaymentPage));
            auto* page = qobject_cast<CWizPaymentPage*>(wizard->currentPage());
            QVERIFY(page);
            QVERIFY2(page->CardMessage().startsWith(App().Module().Text(title)),
                     qPrintable(page->CardMessage()));
            QVERIFY(wizard->currentPage()
                        ->findChild<QLineEdit*>(QStringLiteral("cardNumber"))
                        ->hasFocus());
            // Leaving by an earlier page still cancels the started order.
            Click(wizard, QWizard::BackButton);
            WaitForPage(wizard, CCheckoutWizard::kSummaryPage);
            Click(wizard, QWizard::CancelButton);
        });
        QVERIFY(lab_->requests("Upload").empty());
        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(order->state, std::string("cancelled"));
        QVERIFY(!order->cardVerified);
        QCOMPARE(frame_->Items().Count(), std::size_t(3));
    }

    void abortDuringSlowUploadEndsWithinASecond() {
        lab_->faults().inject("Upload", Fault::wait(std::chrono::seconds(4)), 6);
        qint64 abortMs = -1;
        Checkout([&](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            SendByInvoice(wizard);
            QTRY_COMPARE(wizard->currentId(), int(CCheckoutWizard::kUploadPage));
            auto* page = qobject_cast<CWizUploadPage*>(wizard->currentPage());
            QVERIFY(page);
            // Let the first print file go out and hang in the slow lab.
            QVERIFY(QTest::qWaitFor([&] { return !FilesUnder(tmp_).empty(); }, 15000));
            QTest::qWait(1000);
            Grab(wizard);
            QVERIFY(!page->Ended());
            QElapsedTimer clock;
            clock.start();
            Click(wizard, QWizard::CancelButton);
            QTRY_VERIFY_WITH_TIMEOUT(page->Ended(), 5000);
            abortMs = clock.elapsed();
            QVERIFY(!wizard->button(QWizard::CancelButton)->isEnabled());
            QTRY_VERIFY(wizard->isEnabled());
            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kFinishPage);
            auto* heading = wizard->currentPage()->findChild<QLabel*>(QStringLiteral("heading"));
            QCOMPARE(heading->text(), App().Module().Text(ids::kStrOrderCancelled));
            Click(wizard, QWizard::FinishButton);
        });
        qInfo("abort to end of upload: %lld ms", abortMs);
        QVERIFY2(abortMs >= 0 && abortMs < 1000, qPrintable(QString::number(abortMs)));
        QCOMPARE(boxes_.size(), 1); // the question
        QCOMPARE(boxes_[0].text, App().Module().Text(ids::kStrAbortQuestion));
        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(order->state, std::string("cancelled"));
        QVERIFY(FilesUnder(tmp_).empty());
        QCOMPARE(frame_->Items().Count(), std::size_t(3));
    }

    void freeOrderSkipsPaymentBothWays() {
        // The lab's 5.00 off then covers every print.
        for (int row = 0; row < 3; ++row) {
            ItemInfo* item = Workspace().Model()->At(row);
            item->quantity = 1;
            Workspace().ItemEdited(item);
        }
        Checkout([&](CCheckoutWizard* wizard) {
            ToSummary(wizard, QStringLiteral("Pick-up at the lab"), QStringLiteral("LAB5"));
            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kConfirmPage);
            QVERIFY(wizard->FreeOrder());
            QCOMPARE(wizard->OrderState(), CheckoutOrderState::Started);
            Click(wizard, QWizard::BackButton);
            WaitForPage(wizard, CCheckoutWizard::kSummaryPage);
            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kConfirmPage);
            Click(wizard, QWizard::CancelButton);
        });
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(lab_->requests("StartOrder").size(), std::size_t(1));
        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(order->total, std::int64_t(0));
        QCOMPARE(order->state, std::string("cancelled"));
        QVERIFY(frame_->SessionRenewalPending());
    }

    // The address page marks what it needs and says what keeps Next off.
    void addressPageSaysWhatIsMissing() {
        Checkout([&](CCheckoutWizard* wizard) {
            ToAddress(wizard);
            auto* page = qobject_cast<CWizAddressPage*>(wizard->currentPage());
            QVERIFY(page);
            auto* first = page->findChild<QLineEdit*>(QStringLiteral("firstName"));
            QVERIFY(first);
            bool marked = false;
            for (QLabel* l : page->findChildren<QLabel*>())
                if (l->buddy() == first)
                    marked = l->text().endsWith(QStringLiteral(" *"));
            QVERIFY(marked);
            auto* missing = page->findChild<QLabel*>(QStringLiteral("missing"));
            QVERIFY(missing && missing->isVisible());
            // Named as their labels are, in the program's language.
            auto plain = [this](int id) {
                return App().Module().Text(id).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
            };
            const int firstName = ids::kStrAddressGender + 1, city = ids::kStrAddressGender + 5;
            QVERIFY2(missing->text().contains(plain(firstName)) &&
                         missing->text().contains(plain(city)),
                     qPrintable(missing->text()));
            QVERIFY(!wizard->button(QWizard::NextButton)->isEnabled());
            FillAddress(wizard);
            QVERIFY(missing->isHidden());
            Type(page, "email", QStringLiteral("anna-at-example"));
            QVERIFY(missing->isVisible());
            QCOMPARE(missing->text(), App().Module().Text(ids::kStrAddressBadEmail));
            QVERIFY(!wizard->button(QWizard::NextButton)->isEnabled());
            Type(page, "email", QStringLiteral("anna@example.ch"));
            QVERIFY(missing->isHidden());
            QVERIFY(wizard->button(QWizard::NextButton)->isEnabled());
            Click(wizard, QWizard::CancelButton);
        });
        QVERIFY(!QTest::currentTestFailed());
    }

    // A wrong code gets one plain sentence beside the field, no box; the
    // service's words go to the diagnostic log. The right one then counts.
    void wrongPromotionCodeIsExplainedBesideTheField() {
        QStringList runtimeBoxes;
        lumetra::SetErrorBoxHandler([&runtimeBoxes](const std::string& text) {
            runtimeBoxes << QString::fromStdString(text);
        });
        Checkout([&](CCheckoutWizard* wizard) {
            ToShipping(wizard);
            auto* page = qobject_cast<CWizShippingPage*>(wizard->currentPage());
            QVERIFY(page);
            // The delivery choices show their prices.
            auto* methods = page->findChild<QComboBox*>(QStringLiteral("deliveryMethod"));
            QVERIFY(methods);
            QVERIFY2(methods->itemText(1).contains(FormatMoney(Money{690 * 100}, "CHF")),
                     qPrintable(methods->itemText(1)));
            Type(page, "promoCode", QStringLiteral("NOSUCHCODE"));
            Click(wizard, QWizard::NextButton);
            QTRY_VERIFY(wizard->isEnabled());
            QCOMPARE(wizard->currentId(), int(CCheckoutWizard::kShippingPage));
            QCOMPARE(page->PromoMessage(), App().Module().Text(ids::kStrPromoRefused));
            QVERIFY(page->findChild<QLineEdit*>(QStringLiteral("promoCode"))->hasFocus());
            Type(page, "promoCode", QStringLiteral("WELCOME10"));
            QVERIFY(page->PromoMessage().isEmpty());
            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kSummaryPage);
            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kPaymentPage);
            SendByInvoice(wizard);
            WaitForPage(wizard, CCheckoutWizard::kFinishPage, 60000);
            Click(wizard, QWizard::FinishButton);
        });
        lumetra::SetErrorBoxHandler({});
        QVERIFY2(runtimeBoxes.isEmpty(), qPrintable(runtimeBoxes.join('\n')));
        QVERIFY2(boxes_.isEmpty(), boxes_.isEmpty() ? "" : qPrintable(boxes_.front().text));
        QFile log(QString::fromStdString(lumetra::LogFilePath()));
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains(QStringLiteral("CheckPromoCode")), qPrintable(logged));
        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(order->state, std::string("confirmed"));
        QCOMPARE(order->promoCode, std::string("WELCOME10"));
    }

    // A 360 x 240 picture on 10 x 15 is marked in the work area and listed
    // on the ready page, whose way back cancels the order and selects it.
    void lowResolutionPictureIsShownBeforeTheOrder() {
        const std::string tiny = (folders_->Root() / "tiny.jpg").string();
        WritePhoto(tiny, 360, 240);
        frame_->Items().AddPaths({tiny});
        CWorkspace& workspace = Workspace();
        QCOMPARE(workspace.Count(), std::size_t(4));
        ItemInfo* item = workspace.Model()->At(3);
        workspace.SetProduct(item, 101);
        workspace.ItemEdited(item);
        CItemListModel* model = workspace.Model();
        const QModelIndex cell = model->index(3, 0);
        QVERIFY(cell.data(CItemListModel::LowResolutionRole).toBool());
        QVERIFY(!model->index(0, 0).data(CItemListModel::LowResolutionRole).toBool());
        QVERIFY2(cell.data(Qt::AccessibleDescriptionRole)
                     .toString()
                     .startsWith(App().Module().Text(ids::kStrLowResolution)),
                 qPrintable(cell.data(Qt::AccessibleDescriptionRole).toString()));
        const QString column =
            model->index(3, int(ItemColumn::Quality)).data(Qt::DisplayRole).toString();
        QVERIFY2(column.startsWith(App().Module().Text(ids::kStrLowResolution)),
                 qPrintable(column));
        QCOMPARE(model->headerData(int(ItemColumn::Quality), Qt::Horizontal).toString(),
                 App().Module().Text(ids::kStrColumnName + int(ItemColumn::Quality)));

        Checkout([&](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            Choose(wizard->currentPage(), "paymentMethod", QStringLiteral("Invoice"));
            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kConfirmPage);
            auto* ready = qobject_cast<CWizConfirmPage*>(wizard->currentPage());
            QVERIFY(ready);
            QCOMPARE(ready->LowResolutionNames(), QStringList{QStringLiteral("tiny.jpg")});
            QVERIFY(ready->ReviewButton()->isVisible());
            QTest::mouseClick(ready->ReviewButton(), Qt::LeftButton);
        });
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(lab_->requests("Upload").empty());
        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(order->state, std::string("cancelled"));
        QCOMPARE(workspace.Count(), std::size_t(4));
        QCOMPARE(workspace.SelectedCount(), std::size_t(1));
        QVERIFY(workspace.Selection()->isRowSelected(3, QModelIndex()));
    }

    void droppedUploadConnectionsStillConfirm() {
        lab_->faults().inject("Upload", Fault::dropRequest(4096), 2);
        Checkout([&](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            SendByInvoice(wizard);
            WaitForPage(wizard, CCheckoutWizard::kFinishPage, 60000);
            Click(wizard, QWizard::FinishButton);
        });
        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(order->state, std::string("confirmed"));
        QCOMPARE(lab_->faults().pending("Upload"), std::size_t(0));
        for (const auto& item : order->items)
            QVERIFY(item.upload);
        QVERIFY(FilesUnder(tmp_).empty());
    }
};

QTEST_MAIN(WizardTest)
#include "WizardTest.moc"
