// The checkout wizard against the demo lab on 127.0.0.1, driven page by page
// as a person would: typing the address, choosing the delivery, entering a
// promotion code and paying. What counts is what the lab received.
#include "AccessibilityFaults.h"
#include "DarkPalette.h"
#include "TestFolders.h"
#include "TestLab.h"
#include "app/CLumetraAppModule.h"
#include "app/ProcessStart.h"
#include "app/SessionStart.h"
#include "app/SessionSteps.h"
#include "app/TokenList.h"
#include "checkout/CCheckoutWizard.h"
#include "checkout/CLumetraHyperLink.h"
#include "checkout/CWizAddressPage.h"
#include "checkout/CWizConfirmPage.h"
#include "checkout/CWizPaymentPage.h"
#include "checkout/CWizShippingPage.h"
#include "checkout/CWizUploadPage.h"
#include "checkout/CheckoutStrings.h"
#include "chrome/CUnfinishedOrderNotice.h"
#include "dialogs/COrderHistoryDlg.h"
#include "dialogs/CQuestionDialogBase.h"
#include "dialogs/ErrorBox.h"
#include "dialogs/MessageBoxPresenter.h"
#include "frame/CMainFrame.h"
#include "frame/FrameCommands.h"
#include "orbisend/ordering/FormatMoney.h"
#include "orbisend/ordering/OrderHistory.h"
#include "orbisend/ordering/PasswordProtector.h"
#include "panes/CTriStateBox.h"
#include "panes/CWorkPaneForm.h"
#include "resources/PaletteContrast.h"
#include "resources/ResourceIds.h"
#include "settings/CheckoutSettings.h"
#include "settings/FrameSettings.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsTable.h"
#include "view/CThumbnailListView.h"
#include "view/CWinUIView.h"
#include "workspace/CItemListModel.h"
#include "workspace/CWorkspace.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <lumetra/Module.h>
#include <lumetra/Platform.h>
#include <lumetra/Report.h>
#include <lumetra/lab/DemoLab.h>
#include <signal.h>
#include <string_view>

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

// Clicks the tool-bar button of a main-window command.
void ClickCommand(CMainFrame* frame, int id) {
    auto* bar = frame->findChild<QToolBar*>(QStringLiteral("MainToolBar"));
    QVERIFY(bar);
    QWidget* button = bar->widgetForAction(frame->Command(id));
    QVERIFY2(button && button->isEnabled(), qPrintable(QString::number(id)));
    QTest::mouseClick(button, Qt::LeftButton);
}

std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        files.push_back(entry.path().string());
    return files;
}

// The print files being made or sent: the files, not their folder nor the
// mark that says the folder's run is alive.
std::size_t PrintFilesUnder(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for (const std::string& path : FilesUnder(folder))
        count += std::filesystem::is_regular_file(path) &&
                         std::filesystem::path(path).filename() != ".owner"
                     ? 1
                     : 0;
    return count;
}

// The process start of the program with the lab's account, its start lock in `lockFolder`;
// the language choice's exit code.
int PrepareProgram(const std::filesystem::path& lockFolder, const std::string& language) {
    auto& app = CLumetraAppModule::Instance();
    ProcessStart::Environment env;
    env.programFile = kProgram.toStdString();
    env.lockFolder = lockFolder;
    env.userLanguage = "ENU";
    env.systemLanguage = "ENU";
    ProcessStart start(app, env);
    auto tokens = TokenList::FromArguments({"-L", language, "-uid", "demo", "-pw", "demo"});
    const int chosen = start.ChooseLanguage(tokens);
    start.OpenSettings();
    start.LoadStartValues(tokens);
    return chosen;
}

// A session with the lab at `rootServer` (service 1, English).
SessionInputs LabInputs(const std::string& rootServer) {
    SessionInputs inputs;
    inputs.rootServer = rootServer;
    inputs.accountName = "demo";
    inputs.accountPassword = "demo";
    inputs.softwareId = 7;
    inputs.clientVersion = "1.02.345";
    inputs.userAgent = "WizardTest/1.02.345/ENU";
    inputs.passwordKeyFile = PasswordProtector::DefaultKeyFile();
    return inputs;
}

// Opens the session and hands it to `frame`; false when the lab did not let it in.
bool OpenLabSession(CMainFrame* frame, SessionInputs inputs) {
    inputs.settings.userServiceID = 1;
    inputs.settings.userLanguageCode = "ENU";
    OpenResult opened = OpenSession(inputs);
    if (Failed(opened.failure.status) || !opened.connection)
        return false;
    LoginResult login = LoginSession(opened.connection.Get(), inputs, 0);
    if (Failed(login.failure.status) || !login.order)
        return false;
    CMainFrame::Session session;
    session.connection = opened.connection;
    session.order = login.order;
    session.currency = login.currency;
    session.softwareId = 7;
    session.clientVersion = "1.02.345";
    frame->SetSession(std::move(session));
    return true;
}

// Anna Muster's address, typed into the address page.
void TypeAddress(QWidget* page) {
    Type(page, "firstName", QStringLiteral("Anna"));
    Type(page, "lastName", QStringLiteral("Muster"));
    Type(page, "address1", QStringLiteral("Seestrasse 12"));
    Type(page, "city", QStringLiteral("Zürich"));
    Type(page, "zip", QStringLiteral("8001"));
    Type(page, "email", QStringLiteral("anna@example.ch"));
}

bool ReachPage(QWizard* wizard, int id) {
    return QTest::qWaitFor([&] { return wizard->currentId() == id && wizard->isEnabled(); }, 20000);
}

// The child process of anOrderKilledInItsUploadIsFinishedByResumeAlone: the program's window
// with `photos` on 10 x 15, its checkout walked as a person would with a new account, paid by
// invoice and placed; the upload then runs until the test kills the process.
constexpr const char* kKilledCheckout = "--checkout-until-killed";

int CheckoutUntilKilled(const std::vector<std::string>& photos) {
    lumetra::SetExtraCaFile(qEnvironmentVariable("LUMETRA_CA_FILE").toStdString());
    const std::filesystem::path root = qEnvironmentVariable("HOME").toStdString();
    if (PrepareProgram(qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString(), "ENU") != 0)
        return 2;
    auto& app = CLumetraAppModule::Instance();
    std::filesystem::create_directories(root / "work-killed");
    CMainFrame frame(app.Module(), app.Location(), &app.appSettings, app.languageCode,
                     root / "work-killed");
    frame.show();
    if (!OpenLabSession(&frame, LabInputs(qEnvironmentVariable("LUMETRA_ROOT").toStdString())))
        return 3;
    frame.Items().AddPaths(photos);
    CWorkspace& workspace = frame.View()->Workspace();
    if (!QTest::qWaitFor([&] { return workspace.Count() == photos.size() && !workspace.Adding(); }))
        return 4;
    for (int row = 0; row < int(photos.size()); ++row) {
        workspace.SetProduct(workspace.Model()->At(row), 101);
        workspace.ItemEdited(workspace.Model()->At(row));
    }
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* wizard = qobject_cast<CCheckoutWizard*>(QApplication::activeModalWidget());
        if (!wizard || !ReachPage(wizard, CCheckoutWizard::kIntroPage))
            return;
        watch.stop();
        Click(wizard, QWizard::NextButton);
        if (!ReachPage(wizard, CCheckoutWizard::kAddressPage))
            return;
        TypeAddress(wizard->currentPage());
        for (int next : {CCheckoutWizard::kShippingPage, CCheckoutWizard::kSummaryPage,
                         CCheckoutWizard::kPaymentPage}) {
            Click(wizard, QWizard::NextButton);
            if (!ReachPage(wizard, next))
                return;
        }
        Choose(wizard->currentPage(), "paymentMethod", QStringLiteral("Invoice"));
        Click(wizard, QWizard::NextButton);
        if (ReachPage(wizard, CCheckoutWizard::kConfirmPage))
            Click(wizard, QWizard::CommitButton);
    });
    watch.start(20);
    frame.Command(cmd::kCheckout)->trigger();
    return 5; // the kill should have come first
}

// A fault of the lab: the next `times` requests of `script` show it.
struct Injection {
    const char* script;
    Fault fault;
    int times = 1;
};

// How an order's run ends in the desktop, as in the headless client's table of the same
// names: the service's state, the history's and what the pages say must agree.
struct EndScenario {
    const char* name;
    std::vector<Injection> faults;
    OrderState state;
    const char* labState;
    int heading; // of the result page
    int result;  // the upload page's result, %1 the order number
};

const std::vector<EndScenario>& EndScenarios() {
    // Enough dropped requests for every try of every picture.
    const Injection dropped{"Upload", Fault::dropRequest(2048), 60};
    static const std::vector<EndScenario> scenarios = {
        {"network failure",
         {dropped},
         OrderState::Unfinished,
         "open",
         ids::kStrOrderUnfinished,
         ids::kStrUnfinishedResult},
        {"a single HTTP 500",
         {{"Upload", Fault::httpStatus(500)}},
         OrderState::Unfinished,
         "open",
         ids::kStrOrderUnfinished,
         ids::kStrUnfinishedResult},
        {"transfer status 2",
         {{"Upload", Fault::transferStatus(2)}},
         OrderState::Unfinished,
         "open",
         ids::kStrOrderUnfinished,
         ids::kStrUnfinishedResult},
        {"confirmation answer lost",
         {{"ConfirmOrder", Fault::lostAnswer(503)}},
         OrderState::Unknown,
         "confirmed",
         ids::kStrOrderMayHaveBeenPlaced,
         ids::kStrMayHaveBeenPlacedResult},
        {"confirmation refused",
         {{"ConfirmOrder", Fault::serviceStatus(36)}},
         OrderState::Cancelled,
         "cancelled",
         ids::kStrOrderFailed,
         ids::kStrRefusedResult},
    };
    return scenarios;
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
    // How the boxes of OK and Cancel are answered.
    int okCancelAnswer_ = kBoxOK;
    // The question windows shown (their text), each answered with OK (or Yes).
    QStringList questions_;
    // Session starts the window asks for, as its runner would run them.
    std::unique_ptr<SessionStart> restart_;
    int restartsEnded_ = 0;
    int wizardsShown_ = 0;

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

    void Prepare() { QCOMPARE(PrepareProgram(folders_->Runtime(), Language()), 0); }

    // A session with the lab (service 1, English).
    SessionInputs Inputs() const { return LabInputs(lab_->rootUrl()); }

    // The window's requests for a new session start one, as its runner does.
    void RunSessionRestarts() {
        connect(frame_, &CMainFrame::SessionRestartRequested, this, [this] {
            SessionStart::Context context;
            context.module = &App().Module();
            context.location = App().Location();
            context.appSettings = &App().appSettings;
            context.languageCode = App().languageCode;
            context.inputs = Inputs();
            restart_ = std::make_unique<SessionStart>(frame_, std::move(context));
            connect(restart_.get(), &SessionStart::Finished, this, [this] { ++restartsEnded_; });
            restart_->Begin();
        });
        frame_->Settings().userServiceID = 1;
        frame_->Settings().userLanguageCode = "ENU";
        frame_->SaveFrameSettings();
    }

    void StartSession() { QVERIFY(OpenLabSession(frame_, Inputs())); }

    // A new main window in a new process start, with its session.
    void OpenWindow() {
        App().Reset();
        Prepare();
        frame_ = new CMainFrame(App().Module(), App().Location(), &App().appSettings,
                                App().languageCode, folders_->Root() / "work");
        frame_->SetUploadRetryPause(1);
        frame_->show();
        StartSession();
        QVERIFY(frame_->Connection());
    }

    void CloseWindow() {
        if (!frame_)
            return;
        frame_->CloseWithoutQuestion();
        delete frame_;
        frame_ = nullptr;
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
        CWorkspace& workspace = Workspace();
        workspace.Drop(paths, Qt::NoModifier);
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

    // A picture dark at the left on the lab's 10 x 15 print, its crop bar
    // dragged with the mouse to the right end, a quantity of 3 typed into
    // the work pane and colour correction clicked off.
    ItemInfo* AddEditedPictureWithMovedCrop(IntRect* moved) {
        Workspace().RemoveAllWithoutQuestion();
        // Dark on the left, light from just left of where the centred crop starts.
        const auto path = folders_->Root() / "halves.jpg";
        QImage image(2400, 1200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).fillRect(0, 0, 450, 1200, Qt::black);
        if (!image.save(QString::fromStdString(path.string()), "JPEG", 95))
            return nullptr;
        frame_->Items().AddPaths({path.string()});
        if (!QTest::qWaitFor([&] { return Workspace().Count() == 1; }))
            return nullptr;
        ItemInfo* item = Workspace().Model()->At(0);
        Workspace().SetProduct(item, 101); // 10 x 15: the sides are cut
        CThumbnailListView* view = frame_->View()->ThumbnailView();
        if (!item->product || !QTest::qWaitFor([&] { return view->isVisible(); }))
            return nullptr;
        view->viewport()->grab();
        const QRect cell = view->CellRect(Workspace().Model()->index(0, 0));
        const QPoint bar = item->horizontalBar.translated(cell.topLeft()).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, bar);
        QTest::mouseMove(view->viewport(), bar + QPoint(300, 0));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, bar + QPoint(300, 0));
        if (item->barLimits.right <= 0 || item->cropOffset.x() != item->barLimits.right)
            return nullptr;
        *moved = item->geometry.clipRect;

        auto* pane = qobject_cast<CWorkPaneForm*>(frame_->WorkPane());
        pane->RefreshSummary();
        QTest::mouseClick(pane->QuantityEdit(), Qt::LeftButton);
        QTest::keyClick(pane->QuantityEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pane->QuantityEdit(), QStringLiteral("3"));
        // On the box's square, where a person clicks: the box is as wide as
        // the pane, and its middle may lie beyond its text.
        CTriStateBox* colorCorrection = pane->ColorCorrectionBox();
        QStyleOptionButton option;
        option.initFrom(colorCorrection);
        const QRect square = colorCorrection->style()->subElementRect(QStyle::SE_CheckBoxIndicator,
                                                                      &option, colorCorrection);
        QTest::mouseClick(colorCorrection, Qt::LeftButton, {}, square.center());
        return item;
    }

    // A 360 x 240 picture on 10 x 15 after the three: too small for its print.
    void AddTinyPicture() {
        const std::string tiny = (folders_->Root() / "tiny.jpg").string();
        WritePhoto(tiny, 360, 240);
        frame_->Items().AddPaths({tiny});
        QTRY_COMPARE(Workspace().Count(), std::size_t(4));
        ItemInfo* item = Workspace().Model()->At(3);
        Workspace().SetProduct(item, 101);
        Workspace().ItemEdited(item);
    }

    // Orders the work area by invoice and checks that the lab's print of its
    // one picture starts right of the dark strip (the centred crop would
    // start inside it), in a quantity of 3.
    void OrderAndCheckTheMovedCrop() {
        QImage print;
        OrderTheOnePictureByInvoice(&print);
        QVERIFY(!print.isNull());
        QCOMPARE(LastOrder()->items[0].quantity, 3);
        QVERIFY2(qGray(print.pixel(2, print.height() / 2)) > 200,
                 qPrintable(QString::number(qGray(print.pixel(2, print.height() / 2)))));
    }

    // Orders the work area's one picture by invoice; `print` is the lab's
    // print file of it.
    void OrderTheOnePictureByInvoice(QImage* print) {
        Checkout([this](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            SendByInvoice(wizard);
            WaitForPage(wizard, CCheckoutWizard::kFinishPage, 60000);
            Click(wizard, QWizard::FinishButton);
        });
        auto order = LastOrder();
        QVERIFY(order && order->items.size() == 1 && order->items[0].upload);
        *print = QImage(QString::fromStdString(order->items[0].upload->path));
    }

    // Runs the Checkout command; `script` drives the wizard while it is open.
    void Checkout(std::function<void(CCheckoutWizard*)> script) {
        script_ = std::move(script);
        QAction* command = frame_->Command(cmd::kCheckout);
        QVERIFY(command && command->isEnabled());
        command->trigger();
        script_ = nullptr;
    }

    // The Checkout command after a checkout that reached the service: the window starts a
    // new session first (see RunSessionRestarts), then the wizard, which `script` drives.
    void CheckoutInANewSession(std::function<void(CCheckoutWizard*)> script) {
        const int shown = wizardsShown_;
        script_ = std::move(script);
        ClickCommand(frame_, cmd::kCheckout);
        QTRY_COMPARE_WITH_TIMEOUT(wizardsShown_, shown + 1, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        script_ = nullptr;
    }

    void WaitForPage(CCheckoutWizard* wizard, int id, int timeoutMs = 15000) {
        QTRY_COMPARE_WITH_TIMEOUT(wizard->currentId(), id, timeoutMs);
        QTRY_VERIFY(wizard->isEnabled());
        pageFaults_ << test::AccessibilityFaults(wizard) << test::MnemonicClashes(wizard);
        Grab(wizard);
    }

    void FillAddress(CCheckoutWizard* wizard) {
        QWidget* page = wizard->currentPage();
        TypeAddress(page);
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
        QVERIFY2(help->Address().endsWith(
                     QStringLiteral("?seid=1&swid=7&ver=1.02.345&lng=ENU&topic=201")),
                 qPrintable(help->Address()));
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

    // The card's expiry, as the payment page is given it: December, two years on.
    static int CardExpiryYear() { return QDate::currentDate().year() + 2; }

    void ChooseExpiry(QWidget* page) {
        Choose(page, "expiryMonth", QStringLiteral("12"));
        Choose(page, "expiryYear", QString::number(CardExpiryYear()));
    }

    void PayByCard(CCheckoutWizard* wizard, const QString& number) {
        QWidget* page = wizard->currentPage();
        Choose(page, "paymentMethod", QStringLiteral("Credit card"));
        Type(page, "cardNumber", number);
        ChooseExpiry(page);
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

    // From the payment page to the upload page, until its first print file
    // is being made (its name is taken as the making starts); null when it
    // does not come to that. `firstStatus` gets the page's first status.
    CWizUploadPage* StartUpload(CCheckoutWizard* wizard, QString* firstStatus = nullptr) {
        ToPayment(wizard);
        SendByInvoice(wizard);
        if (!QTest::qWaitFor([&] { return wizard->currentId() == CCheckoutWizard::kUploadPage; }))
            return nullptr;
        auto* page = qobject_cast<CWizUploadPage*>(wizard->currentPage());
        if (page && firstStatus)
            *firstStatus = page->StatusText();
        if (!page || !QTest::qWaitFor([&] { return PrintFilesUnder(tmp_) != 0; }, 15000) ||
            page->Ended())
            return nullptr;
        return page;
    }

    // Cancel, answered Yes; the milliseconds until the upload ended, or -1.
    qint64 Abort(CCheckoutWizard* wizard, CWizUploadPage* page) {
        QElapsedTimer clock;
        clock.start();
        Click(wizard, QWizard::CancelButton);
        if (!QTest::qWaitFor([&] { return page->Ended(); }, 10000))
            return -1;
        return clock.elapsed();
    }

    // Starts the order on the lab, paid by invoice, and goes on to the confirmation page.
    void ToConfirmation(CCheckoutWizard* wizard) {
        ToPayment(wizard);
        Choose(wizard->currentPage(), "paymentMethod", QStringLiteral("Invoice"));
        Click(wizard, QWizard::NextButton);
        WaitForPage(wizard, CCheckoutWizard::kConfirmPage);
    }

    // The same, then Cancel there.
    void CancelAtConfirmation(CCheckoutWizard* wizard) {
        ToConfirmation(wizard);
        Click(wizard, QWizard::CancelButton);
    }

    std::vector<OrderRecord> History() const {
        return OrderHistory(OrderHistory::DefaultFile()).orders();
    }

    // Opens File > Order history, selects the order `number` with the keyboard and presses
    // the button `button` ("resume", "orderAgain"); `stays` when the window is expected to
    // stay open after that, to be closed then.
    void FromHistory(const std::string& number, const char* button, bool stays = false) {
        bool seen = false;
        QTimer::singleShot(50, this, [&] {
            auto* dialog = qobject_cast<COrderHistoryDlg*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = true;
            pageFaults_ << test::AccessibilityFaults(dialog);
            auto* list = dialog->findChild<QTreeView*>(QStringLiteral("orders"));
            QVERIFY(list);
            // The window fills as the history is read, and says so until it is all there.
            QTRY_VERIFY(!dialog->Loading());
            QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("status"))->isVisible());
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Home);
            auto current = [list] { return list->currentIndex().siblingAtColumn(0); };
            for (int i = 0; i < list->model()->rowCount() &&
                            current().data().toString().toStdString() != number;
                 ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(current().data().toString().toStdString(), number);
            QVERIFY(current()
                        .data(Qt::AccessibleTextRole)
                        .toString()
                        .startsWith(QStringLiteral("Order ") + QString::fromStdString(number)));
            auto* press = dialog->findChild<QPushButton*>(QLatin1String(button));
            QVERIFY(press && press->isEnabled());
            QTest::mouseClick(press, Qt::LeftButton);
            QCOMPARE(dialog->isVisible(), stays);
            if (stays)
                dialog->reject();
        });
        QAction* command = frame_->Command(cmd::kOrderHistory);
        QVERIFY(command && command->isEnabled());
        command->trigger();
        QVERIFY(seen);
    }

    static bool Logged(const QString& text) {
        QFile log(QString::fromStdString(lumetra::LogFilePath()));
        return log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains(text);
    }

    // The boxes are answered here, and recorded; a test that wants the real ones unsets it.
    void TakeOverBoxes() {
        MessageBoxPresenter::Set([this](const MessageBoxRequest& r) {
            boxes_ << r;
            if (r.buttons == MessageBoxRequest::Buttons::OKCancel)
                return okCancelAnswer_;
            return r.buttons == MessageBoxRequest::Buttons::YesNo ? int(kBoxYes) : int(kBoxOK);
        });
    }

    std::optional<lumetra::lab::StoredOrder> LastOrder() const {
        auto orders = lab_->store().orders();
        if (orders.empty())
            return std::nullopt;
        return orders.front();
    }

private slots:
    void initTestCase() {
        CLumetraHyperLink::SetOpener([this](const QUrl& url) {
            opened_ << url.toString();
            return true;
        });
        connect(&modalWatch_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* question = qobject_cast<CQuestionDialogBase*>(modal)) {
                if (question->isVisible() && question != lastModal_) {
                    lastModal_ = question;
                    auto* text =
                        question->findChild<QLabel*>(QString::number(ids::kCtlQuestionText));
                    questions_ << (text ? text->text() : QString());
                    auto* ok = question->findChild<QPushButton*>(QStringLiteral("1"));
                    if (!ok) // Yes, where a question has no OK
                        ok = question->findChild<QPushButton*>(QStringLiteral("6"));
                    if (ok)
                        QTest::mouseClick(ok, Qt::LeftButton);
                }
                return;
            }
            auto* wizard = qobject_cast<CCheckoutWizard*>(modal);
            if (!wizard || wizard == lastModal_ || !wizard->isVisible())
                return;
            lastModal_ = wizard;
            ++wizardsShown_;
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
        lab_ = test::StartTestLab(folders_->Root());
        TakeOverBoxes();
        boxes_.clear();
        opened_.clear();
        pageFaults_.clear();
        questions_.clear();
        okCancelAnswer_ = kBoxOK;
        restartsEnded_ = 0;
        wizardsShown_ = 0;
        printSizes_.clear();
        OpenWindow();
        MakePhotos();
    }

    void cleanup() {
        restart_.reset();
        QVERIFY(SessionStart::WaitForWorkers(15000));
        CloseWindow();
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
            PayByCard(wizard, QStringLiteral("4111111111111111"));
            // Shown in groups, so that a typo can be seen.
            auto* typed = wizard->page(CCheckoutWizard::kPaymentPage)
                              ->findChild<QLineEdit*>(QStringLiteral("cardNumber"));
            QCOMPARE(typed->displayText(), QStringLiteral("4111 1111 1111 1111"));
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
            // A screen reader reads the number itself, not only its caption.
            QVERIFY(QAccessible::queryAccessibleInterface(number)
                        ->text(QAccessible::Name)
                        .endsWith(QStringLiteral(": ") + number->text()));
            // Nobody asked for a beep on a fresh profile.
            auto* beep = wizard->page(CCheckoutWizard::kUploadPage)
                             ->findChild<QCheckBox*>(QStringLiteral("beep"));
            QVERIFY(beep && !beep->isChecked());
            Click(wizard, QWizard::FinishButton);
        });
        // The ticked box was the answer: the workspace is cleared without another question.
        QVERIFY2(questions_.isEmpty(), qPrintable(questions_.join('\n')));
        QCOMPARE(Workspace().Count(), std::size_t(0));
        // Showing the beep box stored nothing.
        std::int32_t beepStored = -1;
        SettingsTable beepValue;
        beepValue.Number(names::kCheckoutUploadBeep, &beepStored);
        beepValue.Load(App().Location().KeyFolder());
        QCOMPARE(beepStored, -1);
        QVERIFY2(pageFaults_.isEmpty(), qPrintable(pageFaults_.join(QLatin1Char('\n'))));
        QVERIFY2(boxes_.isEmpty(), boxes_.isEmpty() ? "" : qPrintable(boxes_.front().text));

        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(order->state, std::string("confirmed"));
        QCOMPARE(order->deliveryId, 2);
        QCOMPARE(order->promoCode, std::string("WELCOME10"));
        // The lab checks the card as digits only, and keeps the last four and the expiry.
        QVERIFY(order->cardVerified);
        QCOMPARE(order->cardLast4, std::string("1111"));
        QCOMPARE(order->cardExpiry, std::to_string(CardExpiryYear() % 100) + "12");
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
        // The lab's service names no FAQ page: its help address is the query
        // alone, no web address, and opens nothing.
        QCOMPARE(opened_.size(), 0);
    }

    // Nothing of the card is preset: the page names what is still missing, in the words of
    // its labels, and Next waits until the number, the whole expiry and the name are there.
    void cardPageNamesWhatIsMissing() {
        auto missingOf = [this](std::initializer_list<int> labels) {
            QStringList names;
            for (int id : labels)
                names << App().Module().Text(id).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
            return App()
                .Module()
                .Text(ids::kStrAddressMissing)
                .replace(QStringLiteral("%1"), names.join(QStringLiteral(", ")));
        };
        Checkout([&](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            QWidget* page = wizard->currentPage();
            auto* missing = page->findChild<QLabel*>(QStringLiteral("missing"));
            QVERIFY(missing && !missing->isVisible());
            QAbstractButton* next = wizard->button(QWizard::NextButton);
            Choose(page, "paymentMethod", QStringLiteral("Credit card"));
            QVERIFY(missing->isVisible());
            QCOMPARE(missing->text(), missingOf({ids::kStrPaymentCardNumber, ids::kStrPaymentExpiry,
                                                 ids::kStrPaymentName}));
            QVERIFY(!next->isEnabled());
            Type(page, "cardNumber", QStringLiteral("4111111111111111"));
            Type(page, "nameOnCard", QStringLiteral("Anna Muster"));
            QCOMPARE(missing->text(), missingOf({ids::kStrPaymentExpiry}));
            QCOMPARE(missing->accessibleName(), missing->text());
            Choose(page, "expiryMonth", QStringLiteral("12"));
            QCOMPARE(missing->text(), missingOf({ids::kStrPaymentExpiry}));
            QVERIFY(!next->isEnabled());
            Choose(page, "expiryYear", QString::number(CardExpiryYear()));
            QVERIFY(!missing->isVisible());
            QVERIFY(next->isEnabled());
            // Paying otherwise needs none of it.
            Choose(page, "paymentMethod", QStringLiteral("Invoice"));
            QVERIFY(!missing->isVisible());
            QVERIFY(next->isEnabled());
            Click(wizard, QWizard::CancelButton);
        });
        QVERIFY(lab_->requests("VerifyCC").empty());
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
        // The program's own handler of the object model's reports: the plain
        // explanation beside the card is all that stands in front of the user.
        InstallRuntimeErrorBoxHandler();
        boxes_.clear();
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
            QVERIFY2(boxes_.isEmpty(), boxes_.isEmpty() ? "" : qPrintable(boxes_.front().text));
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
        lumetra::SetErrorBoxHandler({});
        QVERIFY(Logged(QStringLiteral("CLumetraConnection::VerifyCC")));
    }

    void abortDuringSlowUploadEndsIt() {
        constexpr int kSlowUploads = 6;
        lab_->faults().inject("Upload", Fault::wait(std::chrono::seconds(4)), kSlowUploads);
        qint64 abortMs = -1;
        Checkout([&](CCheckoutWizard* wizard) {
            CWizUploadPage* page = StartUpload(wizard);
            QVERIFY(page);
            // The first print file has gone out and hangs in the slow lab.
            QTRY_VERIFY_WITH_TIMEOUT(lab_->faults().pending("Upload") < kSlowUploads, 15000);
            Grab(wizard);
            abortMs = Abort(wizard, page);
            QVERIFY(!wizard->button(QWizard::CancelButton)->isEnabled());
            QTRY_VERIFY(wizard->isEnabled());
            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kFinishPage);
            auto* heading = wizard->currentPage()->findChild<QLabel*>(QStringLiteral("heading"));
            QCOMPARE(heading->text(), App().Module().Text(ids::kStrOrderCancelled));
            Click(wizard, QWizard::FinishButton);
        });
        // How soon is for the benchmarks; here, that it ended at all.
        qInfo("abort to end of upload: %lld ms", abortMs);
        QVERIFY(abortMs >= 0);
        QCOMPARE(boxes_.size(), 1); // the question
        QCOMPARE(boxes_[0].text, App().Module().Text(ids::kStrAbortQuestion));
        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(order->state, std::string("cancelled"));
        QVERIFY(FilesUnder(tmp_).empty());
        QCOMPARE(frame_->Items().Count(), std::size_t(3));
    }

    // The first picture goes on the largest poster: its print file (9000 x
    // 6000) takes seconds to make, and the abort comes while it is made.
    void abortWhileAPrintFileIsMadeStopsIt() {
        ItemInfo* poster = Workspace().Model()->At(0);
        Workspace().SetProduct(poster, 202);
        Workspace().ItemEdited(poster);
        qint64 abortMs = -1;
        QString firstStatus;
        Checkout([&](CCheckoutWizard* wizard) {
            CWizUploadPage* page = StartUpload(wizard, &firstStatus);
            QVERIFY(page);
            abortMs = Abort(wizard, page);
            QCOMPARE(page->StatusText(), App().Module().Text(ids::kStrAborted));
            QTRY_VERIFY(wizard->isEnabled());
            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kFinishPage);
            Click(wizard, QWizard::FinishButton);
        });
        qInfo("abort while a print file is made, to the end of the upload: %lld ms", abortMs);
        // The page names the pictures from the start, not "1 of 0".
        QCOMPARE(firstStatus, App().Module().Text(ids::kStrUploadingPicture).arg(1).arg(3));
        QVERIFY(lab_->requests("Upload").empty());
        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(order->state, std::string("cancelled"));
        QVERIFY(FilesUnder(tmp_).empty());
    }

    // "Stop the upload?" holds the upload while it is open: the picture under way arrives, no
    // further print file is made and nothing more is sent until the answer. A No goes on; a
    // Yes cancels, unless the last picture arrived meanwhile: then the order is placed, and
    // the page says why.
    void stopQuestionHoldsTheUpload_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("quickUploads"); // before the one that hangs in the lab
        QTest::addColumn<QString>("labState");
        QTest::addColumn<int>("heading");
        QTest::newRow("No, the upload goes on")
            << int(kBoxNo) << 0 << QStringLiteral("confirmed") << ids::kStrFinishConfirmed;
        QTest::newRow("Yes, the order is cancelled")
            << int(kBoxYes) << 0 << QStringLiteral("cancelled") << ids::kStrOrderCancelled;
        QTest::newRow("Yes, but the last picture arrived meanwhile")
            << int(kBoxYes) << 2 << QStringLiteral("confirmed") << ids::kStrFinishConfirmed;
    }

    void stopQuestionHoldsTheUpload() {
        QFETCH(int, answer);
        QFETCH(int, quickUploads);
        QFETCH(QString, labState);
        QFETCH(int, heading);
        for (int i = 0; i < quickUploads; ++i)
            lab_->faults().inject("Upload", Fault::wait(std::chrono::milliseconds(0)));
        lab_->faults().inject("Upload", Fault::wait(std::chrono::seconds(2)));
        auto acknowledged = [this] {
            return History().empty() ? 0 : int(History()[0].acknowledgedCount());
        };
        // The real box: the wizard goes on while it is open.
        MessageBoxPresenter::Set({});
        std::size_t sentWhileAsked = 0;
        bool madeWhileAsked = false;
        QString result;
        Checkout([&](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            SendByInvoice(wizard);
            QVERIFY(QTest::qWaitFor([&] { return acknowledged() == quickUploads; }, 20000));
            QVERIFY(QTest::qWaitFor([&] { return PrintFilesUnder(tmp_) != 0; }, 15000));
            auto* page = qobject_cast<CWizUploadPage*>(wizard->currentPage());
            QVERIFY(page && !page->Ended());
            Click(wizard, QWizard::CancelButton);
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box && box->isVisible());
            QCOMPARE(box->text(), App().Module().Text(ids::kStrAbortQuestion));
            // The picture under way arrives while the question is read.
            QVERIFY(QTest::qWaitFor([&] { return acknowledged() == quickUploads + 1; }, 10000));
            QTest::qWait(1500);
            sentWhileAsked = lab_->requests("Upload").size();
            madeWhileAsked = PrintFilesUnder(tmp_) != 0;
            QVERIFY(!page->Ended());
            QTest::mouseClick(box->button(answer == kBoxYes ? QMessageBox::Yes : QMessageBox::No),
                              Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(page->Ended(), 60000);
            result = page->findChild<QLabel*>(QStringLiteral("result"))->text();
            QTRY_VERIFY(wizard->isEnabled());
            // Whoever asked to stop reads the outcome there before going on.
            if (answer == kBoxYes)
                Click(wizard, QWizard::NextButton);
            else
                QTRY_COMPARE(wizard->currentId(), int(CCheckoutWizard::kFinishPage));
            WaitForPage(wizard, CCheckoutWizard::kFinishPage);
            auto* title = wizard->currentPage()->findChild<QLabel*>(QStringLiteral("heading"));
            QCOMPARE(title->text(), App().Module().Text(heading));
            Click(wizard, QWizard::FinishButton);
        });
        QCOMPARE(sentWhileAsked, std::size_t(quickUploads + 1));
        QVERIFY(!madeWhileAsked);
        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(QString::fromStdString(order->state), labState);
        const bool placed = labState == QStringLiteral("confirmed");
        QCOMPARE(lab_->requests("Upload").size(), std::size_t(placed ? 3 : 1));
        QCOMPARE(lab_->requests("CancelOrder").size(), std::size_t(placed ? 0 : 1));
        QCOMPARE(History()[0].state, placed ? OrderState::Confirmed : OrderState::Cancelled);
        if (answer == kBoxYes && placed)
            QCOMPARE(result, App().Module().Text(ids::kStrStopCameTooLate));
    }

    // Escape pressed once the order is placed shows the result instead of closing it away.
    void escapeAfterThePlacedOrderShowsTheResult() {
        Checkout([&](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            SendByInvoice(wizard);
            QTRY_COMPARE_WITH_TIMEOUT(wizard->OrderState(), CheckoutOrderState::Confirmed, 60000);
            QTRY_VERIFY(wizard->isEnabled());
            QCOMPARE(wizard->currentId(), int(CCheckoutWizard::kUploadPage));
            QTest::keyClick(wizard, Qt::Key_Escape);
            QCOMPARE(wizard->currentId(), int(CCheckoutWizard::kFinishPage));
            QVERIFY(wizard->isVisible());
            Click(wizard, QWizard::FinishButton);
        });
        QVERIFY(boxes_.isEmpty());
        QCOMPARE(LastOrder()->state, std::string("confirmed"));
    }

    // Alt+N on the payment page is Next, pressed where a person's keys go.
    void altNPressesNextOnThePaymentPage() {
        Checkout([&](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            wizard->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(wizard));
            Choose(wizard->currentPage(), "paymentMethod", QStringLiteral("Invoice"));
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClick(focus, Qt::Key_N, Qt::AltModifier);
            WaitForPage(wizard, CCheckoutWizard::kConfirmPage);
            Click(wizard, QWizard::CancelButton);
        });
        QVERIFY2(pageFaults_.isEmpty(), qPrintable(pageFaults_.join(QLatin1Char('\n'))));
        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(order->state, std::string("cancelled"));
    }

    // The window goes while the second image hangs in the lab, as it would when the program
    // stops: the order stays open on the service and unfinished in the history, and Resume
    // sends only the images the image server did not acknowledge, then confirms.
    // The order of the three photos, its checkout left while the second image hangs in the
    // lab: the image server took the first one only.
    void LeaveAnOrderUnfinished(OrderRecord* record) {
        lab_->faults().inject("Upload", Fault::wait(std::chrono::milliseconds(0)));
        lab_->faults().inject("Upload", Fault::wait(std::chrono::seconds(3)));
        Checkout([&](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            SendByInvoice(wizard);
            QVERIFY(QTest::qWaitFor(
                [&] { return !History().empty() && History()[0].acknowledgedCount() == 1; },
                20000));
            QTest::qWait(500);
            static_cast<QDialog*>(wizard)->done(QDialog::Rejected);
        });
        std::vector<OrderRecord> kept = History();
        QCOMPARE(kept.size(), std::size_t(1));
        *record = kept[0];
        QCOMPARE(record->state, OrderState::Unfinished);
        QCOMPARE(LastOrder()->state, std::string("open"));
    }

    // The number of times the lab received the print file of `photo`.
    std::size_t TimesSent(const PhotoRecord& photo) {
        const std::string id = photo.clientImageId.substr(1, 36);
        std::size_t sent = 0;
        for (const auto& r : lab_->requests("Upload"))
            sent += r.path.find(id) != std::string::npos ? 1 : 0;
        return sent;
    }

    void anOrderLeftUnfinishedIsResumedAndOrderedAgain() {
        OrderRecord record;
        LeaveAnOrderUnfinished(&record);
        QCOMPARE(record.prints(), std::int64_t(6));
        QCOMPARE(record.customerUser, frame_->Settings().userName);
        // The account the checkout made is kept with the order, its password sealed.
        QVERIFY(!record.customerSecret.empty());
        QCOMPARE(record.customerSecret.find(record.customerUser), std::string::npos);

        script_ = [&](CCheckoutWizard* wizard) {
            QCOMPARE(wizard->currentId(), int(CCheckoutWizard::kUploadPage));
            WaitForPage(wizard, CCheckoutWizard::kFinishPage, 60000);
            // The total the order was placed with, not the nothing of an order not priced again.
            auto* outcome = wizard->currentPage()->findChild<QLabel*>(QStringLiteral("outcome"));
            QVERIFY(outcome && outcome->isVisible());
            QCOMPARE(outcome->text(), App()
                                          .Module()
                                          .Text(ids::kStrFinishTotal)
                                          .arg(FormatMoney(Money{record.total}, record.currency)));
            Click(wizard, QWizard::FinishButton);
        };
        QVERIFY(record.total > 0);
        QCOMPARE(record.total, LastOrder()->total * 100); // the lab counts hundredths
        FromHistory(record.number, "resume");
        script_ = nullptr;
        QVERIFY2(pageFaults_.isEmpty(), qPrintable(pageFaults_.join(QLatin1Char('\n'))));
        auto order = lab_->store().order(record.number);
        QVERIFY(order);
        QCOMPARE(order->state, std::string("confirmed"));
        for (const auto& item : order->items)
            QVERIFY(item.upload);
        QCOMPARE(TimesSent(record.photos[0]), std::size_t(1));
        QCOMPARE(History()[0].state, OrderState::Confirmed);

        frame_->Items().RemoveAllWithoutQuestion();
        FromHistory(record.number, "orderAgain");
        QTRY_COMPARE(Workspace().Count(), std::size_t(3));
        QTRY_VERIFY(!Workspace().Adding());
        const LONG products[] = {101, 101, 301};
        for (int row = 0; row < 3; ++row) {
            ItemInfo* item = Workspace().Model()->At(row);
            QCOMPARE(item->file.displayName,
                     std::filesystem::path(record.photos[row].path).filename().string());
            QCOMPARE(item->productId, products[row]);
            QCOMPARE(item->quantity, 2u);
            QCOMPARE(item->useVariableWidth, row == 2);
        }
    }

    // The next start names the order left unfinished and offers to resume it. Resume there
    // goes as the order history's: the lab receives the images it lacked, each once, and the
    // confirmation; the offer is gone.
    void anOrderOfferedAtTheNextStartIsResumedFromTheOffer() {
        OrderRecord record;
        LeaveAnOrderUnfinished(&record);
        CloseWindow();
        OpenWindow();
        frame_->OfferUnfinishedOrders(); // as the start does once it is signed in
        CUnfinishedOrderNotice* notice = frame_->UnfinishedOrderNotice();
        QVERIFY(notice->isVisible());
        const QString placed = QLocale().toString(
            QDateTime::fromMSecsSinceEpoch(record.placedMs).toLocalTime(), QLocale::ShortFormat);
        QCOMPARE(notice->Text(), App()
                                     .Module()
                                     .Text(ids::kStrUnfinishedOffer)
                                     .arg(QString::fromStdString(record.number), placed,
                                          QStringLiteral("1"), QStringLiteral("3")));
        QString result, heading;
        script_ = [&](CCheckoutWizard* wizard) {
            QCOMPARE(wizard->currentId(), int(CCheckoutWizard::kUploadPage));
            FinishUploadPage(wizard, &result, &heading);
        };
        const std::size_t sentBefore = lab_->requests("Upload").size();
        QTest::mouseClick(notice->ResumeButton(), Qt::LeftButton);
        script_ = nullptr;
        QCOMPARE(heading, App().Module().Text(ids::kStrFinishConfirmed));
        QVERIFY(!notice->isVisible());
        ExpectOrder(OrderState::Confirmed, "confirmed");
        const auto order = LastOrder();
        QCOMPARE(order->items.size(), record.photos.size());
        for (const auto& item : order->items)
            QVERIFY(item.upload);
        // Only the images the image server had not taken.
        QCOMPARE(lab_->requests("Upload").size() - sentBefore,
                 record.photos.size() - record.acknowledgedCount());
        QCOMPARE(TimesSent(record.photos[0]), std::size_t(1));
        QVERIFY2(boxes_.isEmpty(), boxes_.isEmpty() ? "" : qPrintable(boxes_.front().text));
    }

    // Order again with a photo of the order in the work area already, and Yes to the question
    // whether to add it again: the photo goes on a new item of its own with the product,
    // quantity, options and crop it was ordered with, and the item there stays as it was. The
    // command waits for nothing: the items follow as they are read.
    void orderAgainBesideAPhotoOfTheOrderAddsANewItem() {
        IntRect moved;
        QVERIFY(AddEditedPictureWithMovedCrop(&moved));
        OrderAndCheckTheMovedCrop();
        QCOMPARE(Workspace().Count(), std::size_t(0));
        const OrderRecord record = History().at(0);
        QCOMPARE(record.photos.at(0).clip,
                 (RecordRect{moved.left, moved.top, moved.right, moved.bottom}));

        // The same photo back, on another product with a centred crop, and another after it.
        const std::string halves = (folders_->Root() / "halves.jpg").string();
        const std::string landscape = (folders_->Root() / "landscape.jpg").string();
        frame_->Items().AddPaths({halves, landscape});
        QTRY_COMPARE(Workspace().Count(), std::size_t(2));
        QTRY_VERIFY(!Workspace().Adding());
        ItemInfo* there = Workspace().Model()->At(0);
        Workspace().SetProduct(there, 301);
        ItemInfo* other = Workspace().Model()->At(1);
        const SavedItem thereBefore = Workspace().Snapshot()[0];
        const SavedItem otherBefore = Workspace().Snapshot()[1];
        const IntRect thereClip = there->geometry.clipRect;
        questions_.clear();

        FromHistory(record.number, "orderAgain");
        QCOMPARE(Workspace().Count(), std::size_t(2));
        QTRY_COMPARE(Workspace().Count(), std::size_t(3));
        QTRY_VERIFY(!Workspace().Adding());
        QCOMPARE(questions_, QStringList{App().Module().Text(ids::kStrDuplicateQuestion)});
        QCOMPARE(Workspace().Model()->At(0), there);
        QCOMPARE(Workspace().Model()->At(1), other);
        QCOMPARE(Workspace().Snapshot()[0], thereBefore);
        QCOMPARE(Workspace().Snapshot()[1], otherBefore);
        QCOMPARE(there->geometry.clipRect, thereClip);
        ItemInfo* again = Workspace().Model()->At(2);
        QCOMPARE(again->file.displayName, std::string("halves.jpg"));
        QCOMPARE(again->productId, 101);
        QCOMPARE(again->quantity, 3u);
        QVERIFY(!again->colorCorrection);
        QCOMPARE(again->geometry.clipRect, moved);
        frame_->View()->ThumbnailView()->viewport()->grab();
        QCOMPARE(again->geometry.clipRect, moved);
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

    // With a dark desktop palette the welcome page is the palette's dark text
    // field colour instead of white, its check box's text reads on it, and
    // so does the address page's red note about what is missing.
    void welcomeAndErrorTextsFollowADarkPalette() {
        test::ApplicationPalette dark(test::DarkPalette());
        const QColor field = QApplication::palette().color(QPalette::Base);
        Checkout([&](CCheckoutWizard* wizard) {
            WaitForPage(wizard, CCheckoutWizard::kIntroPage);
            QWidget* page = wizard->currentPage();
            auto* skip = page->findChild<QCheckBox*>(QStringLiteral("skipIntro"));
            QVERIFY(skip);
            const QImage shot = page->grab().toImage();
            const QColor back = shot.pixelColor(2, shot.height() / 2);
            QCOMPARE(back, field);
            // The text is what stands out most from the background in the
            // box's caption area.
            QStyleOptionButton option;
            option.initFrom(skip);
            option.text = skip->text();
            const QRect caption = skip->style()
                                      ->subElementRect(QStyle::SE_CheckBoxContents, &option, skip)
                                      .translated(skip->mapTo(page, QPoint(0, 0)));
            double text = 1;
            for (int y = caption.top(); y <= caption.bottom(); ++y)
                for (int x = caption.left(); x <= caption.right(); ++x)
                    text = std::max(text, ContrastRatio(shot.pixelColor(x, y), back));
            QVERIFY2(text > 4.5, qPrintable(QString::number(text)));

            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kAddressPage);
            auto* missing = wizard->currentPage()->findChild<QLabel*>(QStringLiteral("missing"));
            QVERIFY(missing && missing->isVisible());
            const double error = ContrastRatio(missing->palette().color(QPalette::WindowText),
                                               missing->palette().color(QPalette::Window));
            QVERIFY2(error > 4.5, qPrintable(QString::number(error)));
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
        AddTinyPicture();
        CWorkspace& workspace = Workspace();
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
            ToConfirmation(wizard);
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

    // "Back to the pictures" on the ready page, which shows what the promotion code takes off.
    // The button cancels the checkout, and with it the started order; the window then says
    // whether the service confirmed that, the history calls the order cancelled only then,
    // and the next checkout (in a new session) has the promotion code again.
    void backToThePicturesKeepsThePromotionCode_data() {
        QTest::addColumn<bool>("cancelRefused");
        QTest::newRow("the service cancels the order") << false;
        QTest::newRow("the service does not confirm the cancel") << true;
    }

    void backToThePicturesKeepsThePromotionCode() {
        QFETCH(bool, cancelRefused);
        RunSessionRestarts();
        AddTinyPicture();
        if (cancelRefused)
            lab_->faults().inject("CancelOrder", Fault::httpStatus(500));
        QString discount;
        Money off{};
        std::string number;
        Checkout([&](CCheckoutWizard* wizard) {
            ToConfirmation(wizard);
            auto* ready = qobject_cast<CWizConfirmPage*>(wizard->currentPage());
            QVERIFY(ready);
            wizard->Context().order->get_PromoDiscountAmount(&off);
            wizard->Context().order->get_ID(&number);
            discount = ready->DiscountText();
            QVERIFY(ready->findChild<QLabel*>(QStringLiteral("summaryDiscount"))->isVisible());
            QTest::mouseClick(ready->ReviewButton(), Qt::LeftButton);
        });
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(off.int64 > 0);
        QVERIFY2(discount.contains(FormatMoney(Money{-off.int64}, "CHF")), qPrintable(discount));
        QVERIFY(lab_->requests("Upload").empty());
        QCOMPARE(lab_->requests("CancelOrder").size(), std::size_t(1));
        QCOMPARE(LastOrder()->state, std::string(cancelRefused ? "open" : "cancelled"));
        QCOMPARE(History().at(0).state,
                 cancelRefused ? OrderState::Unfinished : OrderState::Cancelled);
        QVERIFY(!boxes_.isEmpty());
        QCOMPARE(boxes_.back().text,
                 App()
                     .Module()
                     .Text(cancelRefused ? ids::kStrReviewNotCancelled : ids::kStrReviewCancelled)
                     .arg(QString::fromStdString(number)));
        QCOMPARE(Workspace().Count(), std::size_t(4));

        QString promo;
        CheckoutInANewSession([&](CCheckoutWizard* wizard) {
            // The account made by the first checkout fills the address in.
            ToAddress(wizard);
            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kShippingPage);
            promo =
                wizard->currentPage()->findChild<QLineEdit*>(QStringLiteral("promoCode"))->text();
            Click(wizard, QWizard::CancelButton);
        });
        QCOMPARE(restartsEnded_, 1);
        QCOMPARE(promo, QStringLiteral("WELCOME10"));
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

    // A picture whose product the service does not offer is named before
    // anything is sent; the user may go back, or order the others without
    // it, and clearing after the order leaves it in place.
    void picturesThatCannotBeOrderedAreNamedFirst() {
        Workspace().SetProduct(Workspace().Model()->At(1), 999999);
        okCancelAnswer_ = kBoxCancel;
        script_ = [](CCheckoutWizard* wizard) { static_cast<QDialog*>(wizard)->reject(); };
        ClickCommand(frame_, cmd::kCheckout);
        QCOMPARE(wizardsShown_, 0);
        QCOMPARE(boxes_.size(), 1);
        QVERIFY2(boxes_[0].text.contains(QLatin1String("portrait.jpg")),
                 qPrintable(boxes_[0].text));
        QVERIFY(!boxes_[0].text.contains(QLatin1String("landscape.jpg")));
        QCOMPARE(boxes_[0].buttons, MessageBoxRequest::Buttons::OKCancel);
        QVERIFY(lab_->requests("CalcOrder").empty());

        okCancelAnswer_ = kBoxOK;
        script_ = [this](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            SendByInvoice(wizard);
            WaitForPage(wizard, CCheckoutWizard::kFinishPage, 60000);
            Click(wizard, QWizard::FinishButton);
        };
        ClickCommand(frame_, cmd::kCheckout);
        script_ = nullptr;
        QCOMPARE(wizardsShown_, 1);
        auto order = LastOrder();
        QVERIFY(order);
        QCOMPARE(order->state, std::string("confirmed"));
        QCOMPARE(order->items.size(), std::size_t(2));
        QCOMPARE(order->items[0].displayName, std::string("landscape.jpg"));
        QCOMPARE(order->items[1].displayName, std::string("panorama.jpg"));
        // Only the ordered pictures go, and the ticked box asked for it: no question again.
        QVERIFY2(questions_.isEmpty(), qPrintable(questions_.join('\n')));
        QCOMPARE(Workspace().Count(), std::size_t(1));
        QCOMPARE(Workspace().Model()->At(0)->file.displayName, std::string("portrait.jpg"));
    }

    // A picture handed over while the checkout runs (as by a second launch) was not ordered:
    // Finish with "Remove the pictures" leaves it in the work area.
    void finishRemovesOnlyTheOrderedPictures() {
        const std::string late = (folders_->Root() / "late.jpg").string();
        WritePhoto(late, 1800, 1200);
        Checkout([&](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            frame_->Items().AddPaths({late});
            QTRY_COMPARE(Workspace().Count(), std::size_t(4));
            SendByInvoice(wizard);
            WaitForPage(wizard, CCheckoutWizard::kFinishPage, 60000);
            auto* clear =
                wizard->currentPage()->findChild<QCheckBox*>(QStringLiteral("clearWorkspace"));
            QVERIFY(clear && clear->isChecked());
            Click(wizard, QWizard::FinishButton);
        });
        QCOMPARE(LastOrder()->items.size(), std::size_t(3));
        QVERIFY2(questions_.isEmpty(), qPrintable(questions_.join('\n')));
        QCOMPARE(Workspace().Count(), std::size_t(1));
        QCOMPARE(Workspace().Model()->At(0)->file.displayName, std::string("late.jpg"));
    }

    // The crop window moved with the crop bar is what the lab prints, after a
    // quantity typed into the work pane and in the details mode.
    void movedCropSurvivesEditsAndDetailsMode() {
        IntRect moved;
        ItemInfo* item = AddEditedPictureWithMovedCrop(&moved);
        QVERIFY(item);
        QCOMPARE(moved.right, 2400);
        QCOMPARE(item->quantity, 3u);
        QVERIFY(!item->colorCorrection);
        frame_->Command(cmd::kDetailsMode)->trigger();
        QVERIFY(!frame_->View()->InThumbnailMode());
        QCOMPARE(item->geometry.clipRect, moved);
        OrderAndCheckTheMovedCrop();
    }

    // A copy made with Duplicate prints the crop its source was given, also
    // once the work area has laid it out.
    void duplicateKeepsTheMovedCrop() {
        IntRect moved;
        QVERIFY(AddEditedPictureWithMovedCrop(&moved));
        QCOMPARE(Workspace().SelectedCount(), std::size_t(1));
        frame_->Command(cmd::kDuplicate)->trigger();
        QTRY_COMPARE(Workspace().Count(), std::size_t(2));
        frame_->View()->ThumbnailView()->viewport()->grab();
        for (int row = 0; row < 2; ++row) {
            const ItemInfo* item = Workspace().Model()->At(row);
            QCOMPARE(item->cropOffset.x(), item->barLimits.right);
            QCOMPARE(item->geometry.clipRect, moved);
        }
    }

    // A photo read through a working copy (as from a memory card) is kept
    // in the order history by the user's own file, the copy beside it.
    void workingCopyPhotoIsRecordedByTheUsersFile() {
        Workspace().RemoveAllWithoutQuestion();
        const std::string original = (folders_->Root() / "landscape.jpg").string();
        // Ctrl swaps the copy decision: a copy is made of a file on a disk.
        QCOMPARE(Workspace().Drop({original}, Qt::ControlModifier), 1);
        ItemInfo* item = Workspace().Model()->At(0);
        QVERIFY(!item->isOriginal);
        Workspace().SetProduct(item, 101);
        QTRY_VERIFY(frame_->Command(cmd::kCheckout)->isEnabled());
        Checkout([this](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            SendByInvoice(wizard);
            WaitForPage(wizard, CCheckoutWizard::kFinishPage, 60000);
            Click(wizard, QWizard::FinishButton);
        });
        const std::vector<OrderRecord> history = History();
        QCOMPARE(history.size(), std::size_t(1));
        QCOMPARE(history[0].state, OrderState::Confirmed);
        const PhotoRecord& photo = history[0].photos.at(0);
        QCOMPARE(photo.path, original);
        QCOMPARE(std::filesystem::path(photo.workingCopy).parent_path(), folders_->Root() / "work");
    }

    // The work area a run left when it ended without closing its window
    // comes back as it was: product, quantity, colour correction and the
    // moved crop, kept while the session has not arrived yet, and laid out
    // again in the cell at another zoom.
    void restoredWorkAreaPrintsAsItWas() {
        IntRect moved;
        QVERIFY(AddEditedPictureWithMovedCrop(&moved));
        const std::vector<SavedItem> saved = Workspace().Snapshot();
        Workspace().RemoveAllWithoutQuestion();

        // As at a start: the items come back before the session is there.
        Workspace().SetConnection(nullptr);
        frame_->KeepWork(saved);
        QTRY_COMPARE(Workspace().Count(), std::size_t(1));
        QTRY_VERIFY(frame_->RestoreNoteText().contains(QStringLiteral("items: 1")));
        ItemInfo* item = Workspace().Model()->At(0);
        QVERIFY(!item->product);
        QCOMPARE(item->productId, 101);
        QCOMPARE(item->quantity, 3u);
        QVERIFY(!item->colorCorrection);

        frame_->View()->SetZoom(frame_->Settings().mainViewZoomFactor + 20);
        Workspace().SetConnection(frame_->Connection());
        QVERIFY(item->product);
        QCOMPARE(item->geometry.clipRect, moved);
        frame_->View()->ThumbnailView()->viewport()->grab();
        QCOMPARE(item->cropOffset.x(), item->barLimits.right);
        QCOMPARE(item->geometry.clipRect, moved);
        OrderAndCheckTheMovedCrop();
    }

    // When the service does not confirm the cancel of a stopped or refused
    // order, neither the upload page nor the result page says nothing is
    // charged.
    void cancelThatFailsIsNotCalledACancel_data() {
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("heading");
        QTest::newRow("stopped by the user")
            << true << ids::kStrAbortedNotCancelled << ids::kStrOrderNotCancelled;
        QTest::newRow("confirmation refused")
            << false << ids::kStrFailedNotCancelled << ids::kStrOrderNotCancelled;
    }

    void cancelThatFailsIsNotCalledACancel() {
        QFETCH(bool, stopped);
        QFETCH(int, result);
        QFETCH(int, heading);
        if (stopped)
            lab_->faults().inject("Upload", Fault::wait(std::chrono::seconds(4)), 6);
        else
            lab_->faults().inject("ConfirmOrder", Fault::serviceStatus(36));
        lab_->faults().inject("CancelOrder", Fault::httpStatus(500));
        Checkout([&](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            SendByInvoice(wizard);
            QTRY_COMPARE(wizard->currentId(), int(CCheckoutWizard::kUploadPage));
            auto* page = qobject_cast<CWizUploadPage*>(wizard->currentPage());
            QVERIFY(page);
            if (stopped) {
                QVERIFY(QTest::qWaitFor([&] { return PrintFilesUnder(tmp_) != 0; }, 15000));
                Click(wizard, QWizard::CancelButton);
            }
            QTRY_VERIFY_WITH_TIMEOUT(page->Ended(), 30000);
            QTRY_VERIFY(wizard->isEnabled());
            auto* text = page->findChild<QLabel*>(QStringLiteral("result"));
            QVERIFY(text);
            QCOMPARE(text->text(), App().Module().Text(result));
            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kFinishPage);
            auto* title = wizard->currentPage()->findChild<QLabel*>(QStringLiteral("heading"));
            QCOMPARE(title->text(), App().Module().Text(heading));
            Click(wizard, QWizard::FinishButton);
        });
        QCOMPARE(lab_->requests("CancelOrder").size(), std::size_t(1));
        auto order = LastOrder();
        QVERIFY(order);
        QVERIFY(order->state != "cancelled");
        QCOMPARE(frame_->Items().Count(), std::size_t(3));
        // Nor does the order history: the order stays open there.
        const std::vector<OrderRecord> history = History();
        QCOMPARE(history.size(), std::size_t(1));
        QCOMPARE(history[0].state, OrderState::Unfinished);
    }

    // Places the order by invoice while `faults` hit the lab, and reads what the upload page
    // and the result page say of its end.
    void CheckoutThatEnds(const std::vector<Injection>& faults, QString* result, QString* heading) {
        for (const Injection& i : faults)
            lab_->faults().inject(i.script, i.fault, i.times);
        Checkout([&](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            SendByInvoice(wizard);
            FinishUploadPage(wizard, result, heading);
        });
    }

    // From the upload page, once its run ended, on to the result page and out.
    void FinishUploadPage(CCheckoutWizard* wizard, QString* result, QString* heading) {
        QTRY_COMPARE(wizard->currentId(), int(CCheckoutWizard::kUploadPage));
        auto* page = qobject_cast<CWizUploadPage*>(wizard->currentPage());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->Ended(), 60000);
        QTRY_VERIFY(wizard->isEnabled());
        *result = page->findChild<QLabel*>(QStringLiteral("result"))->text();
        if (wizard->currentId() == CCheckoutWizard::kUploadPage)
            Click(wizard, QWizard::NextButton);
        WaitForPage(wizard, CCheckoutWizard::kFinishPage, 20000);
        *heading = wizard->currentPage()->findChild<QLabel*>(QStringLiteral("heading"))->text();
        Click(wizard, QWizard::FinishButton);
    }

    // Resumes `number` from the order history; the wizard's result page must say `heading`.
    void ResumeFromHistory(const std::string& number, int heading, QString* result = nullptr) {
        QString said, title;
        script_ = [&](CCheckoutWizard* wizard) { FinishUploadPage(wizard, &said, &title); };
        FromHistory(number, "resume");
        script_ = nullptr;
        QCOMPARE(title, App().Module().Text(heading));
        if (result)
            *result = said;
    }

    QString WithNumber(int id, const std::string& number) {
        return App().Module().Text(id).replace(QStringLiteral("%1"),
                                               QString::fromStdString(number));
    }

    // The one order of the lab and of the history, in the states given.
    void ExpectOrder(OrderState state, const char* labState) {
        const std::vector<OrderRecord> kept = History();
        QCOMPARE(kept.size(), std::size_t(1));
        QCOMPARE(int(kept[0].state), int(state));
        QCOMPARE(lab_->store().orders().size(), std::size_t(1));
        QCOMPARE(LastOrder()->state, std::string(labState));
    }

    // Every end of a new order follows the order's end rule: a failed upload, however it
    // fails, leaves the order unfinished (no cancel sent) and says how to resume it, and Resume
    // then finishes it; a lost answer to the confirmation makes it unknown, and Order again
    // asks first; a refusal of the service cancels it.
    void eachEndOfAnOrderIsTheSameOnTheServiceInTheHistoryAndInWords_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < EndScenarios().size(); ++i)
            QTest::newRow(EndScenarios()[i].name) << int(i);
    }

    void eachEndOfAnOrderIsTheSameOnTheServiceInTheHistoryAndInWords() {
        QFETCH(int, row);
        const EndScenario& s = EndScenarios()[row];
        frame_->SetUploadRetryPause(0);
        QString result, heading;
        CheckoutThatEnds(s.faults, &result, &heading);
        ExpectOrder(s.state, s.labState);
        const std::string number = History()[0].number;
        QCOMPARE(heading, App().Module().Text(s.heading));
        QCOMPARE(result, WithNumber(s.result, number));
        QCOMPARE(lab_->requests("CancelOrder").size(),
                 std::size_t(s.state == OrderState::Cancelled ? 1 : 0));
        QCOMPARE(frame_->Items().Count(), std::size_t(3));
        QVERIFY(FilesUnder(tmp_).empty());
        lab_->faults().clear();

        if (s.state == OrderState::Unfinished) {
            ResumeFromHistory(number, ids::kStrFinishConfirmed);
            ExpectOrder(OrderState::Confirmed, "confirmed");
            const auto order = LastOrder();
            for (const auto& item : order->items)
                QVERIFY(item.upload);
        }
        if (s.state == OrderState::Unknown) {
            // Its photos come back only after the question that says how to check it.
            frame_->Items().RemoveAllWithoutQuestion();
            boxes_.clear();
            okCancelAnswer_ = kBoxCancel;
            FromHistory(number, "orderAgain", true);
            QCOMPARE(boxes_.size(), 1);
            QCOMPARE(boxes_[0].text, WithNumber(ids::kStrHistoryAgainUnknown, number));
            QCOMPARE(boxes_[0].buttons, MessageBoxRequest::Buttons::OKCancel);
            QCOMPARE(Workspace().Count(), std::size_t(0));
            okCancelAnswer_ = kBoxOK;
            FromHistory(number, "orderAgain");
            QTRY_COMPARE(Workspace().Count(), std::size_t(3));
            QCOMPARE(boxes_.size(), 2);
            ExpectOrder(OrderState::Unknown, "confirmed");
        }
    }

    // A resumed order whose upload fails, however it fails, stays unfinished on the service
    // and in the history, the result page says how to resume it, and the next Resume
    // finishes it.
    void aResumedOrderWhoseUploadFailsStaysUnfinished() {
        frame_->SetUploadRetryPause(0);
        QString result, heading;
        CheckoutThatEnds({{"Upload", Fault::httpStatus(503)}}, &result, &heading);
        ExpectOrder(OrderState::Unfinished, "open");
        const std::string number = History()[0].number;
        const std::vector<std::pair<const char*, Injection>> failures = {
            {"network failure", {"Upload", Fault::dropRequest(0), 60}},
            {"a single HTTP 500", {"Upload", Fault::httpStatus(500)}},
            {"HTTP 503", {"Upload", Fault::httpStatus(503)}},
            {"transfer status 2", {"Upload", Fault::transferStatus(2)}},
            {"a service status", {"Upload", Fault::serviceStatus(10)}},
        };
        for (const auto& [name, injection] : failures) {
            qInfo("%s", name);
            lab_->faults().clear();
            lab_->faults().inject(injection.script, injection.fault, injection.times);
            ResumeFromHistory(number, ids::kStrOrderUnfinished, &result);
            QCOMPARE(result, WithNumber(ids::kStrUnfinishedResult, number));
            ExpectOrder(OrderState::Unfinished, "open");
            QVERIFY(lab_->requests("CancelOrder").empty());
        }
        lab_->faults().clear();
        ResumeFromHistory(number, ids::kStrFinishConfirmed);
        ExpectOrder(OrderState::Confirmed, "confirmed");
    }

    // The program is killed (SIGKILL) while the second picture of an order hangs in the lab;
    // the account the checkout made for the order is one the next start does not keep. Resume
    // from the order history of the next start needs nothing more: the history holds the
    // account and its sealed password, and the lab then holds the order confirmed, each
    // picture sent once after the kill.
    void anOrderKilledInItsUploadIsFinishedByResumeAlone() {
        lab_->faults().inject("Upload", Fault::wait(std::chrono::milliseconds(0)));
        lab_->faults().inject("Upload", Fault::wait(std::chrono::seconds(6)));
        QStringList photos;
        for (const char* name : {"landscape.jpg", "portrait.jpg", "panorama.jpg"})
            photos << QString::fromStdString((folders_->Root() / name).string());
        QProcess killed;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LUMETRA_ROOT", QString::fromStdString(lab_->rootUrl()));
        env.insert("LUMETRA_CA_FILE", QString::fromStdString(lab_->caFile()));
        killed.setProcessEnvironment(env);
        killed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        killed.start(QCoreApplication::applicationFilePath(),
                     QStringList{QString::fromLatin1(kKilledCheckout)} + photos);
        QVERIFY(killed.waitForStarted());
        const bool uploading = QTest::qWaitFor(
            [&] {
                return killed.state() == QProcess::Running && !History().empty() &&
                       History()[0].acknowledgedCount() == 1;
            },
            60000);
        ::kill(pid_t(killed.processId()), SIGKILL);
        QVERIFY(killed.waitForFinished(10000));
        QVERIFY2(uploading, "the killed program's upload never got under way");
        const OrderRecord record = History().at(0);
        QCOMPARE(record.state, OrderState::Unfinished);
        QVERIFY(!record.customerUser.empty());
        QVERIFY(!record.customerSecret.empty());
        QCOMPARE(LastOrder()->state, std::string("open"));

        // The killed program kept the account; the next start keeps none (the user signed in
        // to another since), so that only the history can sign in to it.
        FrameSettings kept;
        kept.Table().Load(App().Location().KeyFolder());
        QCOMPARE(kept.userName, record.customerUser);
        CloseWindow();
        FrameSettings none;
        none.userServiceID = 1;
        none.userLanguageCode = "ENU";
        QCOMPARE(none.Table().Save(App().Location().KeyFolder()), S_OK);
        OpenWindow();
        QVERIFY(frame_->Settings().userName.empty());
        lab_->faults().clear();
        const std::size_t sentBefore = lab_->requests("Upload").size();
        ResumeFromHistory(record.number, ids::kStrFinishConfirmed);
        ExpectOrder(OrderState::Confirmed, "confirmed");
        const auto order = lab_->store().order(record.number);
        QVERIFY(order);
        for (const auto& item : order->items)
            QVERIFY(item.upload);
        QCOMPARE(lab_->requests("Upload").size() - sentBefore, std::size_t(2));
        QVERIFY2(boxes_.isEmpty(), boxes_.isEmpty() ? "" : qPrintable(boxes_.front().text));
    }

    // A new account the program cannot keep is reported; the order goes on.
    // An order the history could not record could not be resumed: none is started, and the
    // payment page says why.
    void nothingIsOrderedWhileTheHistoryCannotBeWritten() {
        // Nothing can be written where the history's file belongs.
        std::filesystem::create_directories(OrderHistory::DefaultFile());
        Checkout([this](CCheckoutWizard* wizard) {
            ToPayment(wizard);
            Choose(wizard->currentPage(), "paymentMethod", QStringLiteral("Invoice"));
            Click(wizard, QWizard::NextButton);
            QCOMPARE(wizard->currentId(), int(CCheckoutWizard::kPaymentPage));
            Click(wizard, QWizard::CancelButton);
        });
        QVERIFY(!LastOrder());
        QVERIFY(lab_->requests("StartOrder").empty());
        const QString text = App().Module().Text(ids::kStrHistoryNotWritable);
        const QString opening = text.left(text.indexOf(QStringLiteral("%1")));
        const auto told = std::find_if(boxes_.begin(), boxes_.end(), [&](const auto& box) {
            return box.text.startsWith(opening);
        });
        QVERIFY2(told != boxes_.end(), qPrintable(opening));
        QVERIFY2(told->text.contains(QString::fromStdString(OrderHistory::DefaultFile().string())),
                 qPrintable(told->text));
    }

    void newAccountThatCannotBeKeptIsReported() {
        // Nothing can be written where the key of the stored password belongs.
        std::filesystem::create_directories(PasswordProtector::DefaultKeyFile());
        Checkout([this](CCheckoutWizard* wizard) {
            WaitForPage(wizard, CCheckoutWizard::kIntroPage);
            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kAddressPage);
            FillAddress(wizard);
            Click(wizard, QWizard::NextButton);
            WaitForPage(wizard, CCheckoutWizard::kShippingPage);
            Click(wizard, QWizard::CancelButton);
        });
        const auto customers = lab_->store().customers();
        QCOMPARE(customers.size(), std::size_t(1));
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_[0].text, App()
                                     .Module()
                                     .Text(ids::kStrAccountNotKept)
                                     .arg(QString::fromStdString(customers[0].userName)));
        QVERIFY(frame_->Settings().userName.empty());
        FrameSettings stored;
        stored.Table().Load(App().Location().KeyFolder());
        QVERIFY(stored.userName.empty());
    }

    // The checkout after one that reached the service runs in a new session:
    // the old one is logged out, so that the lab holds one session only.
    void renewalLogsTheOldSessionOut() {
        RunSessionRestarts();
        Checkout([this](CCheckoutWizard* wizard) { CancelAtConfirmation(wizard); });
        QVERIFY(frame_->SessionRenewalPending());
        QCOMPARE(lab_->store().openSessions(), std::size_t(1));
        ILumetraOrder* first = frame_->Order();

        CheckoutInANewSession([](CCheckoutWizard* wizard) {
            QCOMPARE(wizard->currentId(), int(CCheckoutWizard::kIntroPage));
            Click(wizard, QWizard::CancelButton);
        });
        QCOMPARE(restartsEnded_, 1);
        QVERIFY(frame_->Order() && frame_->Order() != first);
        QCOMPARE(lab_->requests("SessionLogout").size(), std::size_t(1));
        QCOMPARE(lab_->requests("SessionLogin").size(), std::size_t(2));
        QCOMPARE(lab_->store().openSessions(), std::size_t(1));
    }

    // A renewal that fails ends that checkout; a later session start does
    // not open the wizard by itself, and the service command stays usable.
    void failedRenewalOpensNoWizardLater() {
        RunSessionRestarts();
        Checkout([this](CCheckoutWizard* wizard) { CancelAtConfirmation(wizard); });
        QCOMPARE(wizardsShown_, 1);
        boxes_.clear();
        InstallRuntimeErrorBoxHandler();
        lab_->faults().inject("SessionLogin", Fault::httpStatus(500));
        ClickCommand(frame_, cmd::kCheckout);
        QTRY_COMPARE_WITH_TIMEOUT(restartsEnded_, 1, 20000);
        lumetra::SetErrorBoxHandler({});
        QVERIFY(!frame_->Connection());
        // One box, and it leads with the plain sentence; the object model's
        // own line waits behind Details.
        QCOMPARE(boxes_.size(), qsizetype(1));
        QCOMPARE(boxes_.back().text, App().Module().Text(ids::kStrLoginFailed));
        QVERIFY2(boxes_.back().details.contains(QStringLiteral("CLumetraConnection::Login(")),
                 qPrintable(boxes_.back().details));
        QVERIFY(Logged(QStringLiteral("CLumetraConnection::Login(")));
        // With the pictures still there the service can be chosen again.
        QCOMPARE(frame_->Items().Count(), std::size_t(3));
        ClickCommand(frame_, cmd::kSelectService);
        QTRY_COMPARE_WITH_TIMEOUT(restartsEnded_, 2, 20000);
        QVERIFY(frame_->Connection());
        QTest::qWait(500);
        QCOMPARE(wizardsShown_, 1);
        QVERIFY(!QApplication::activeModalWidget());
        // The old session was logged out before the failed login.
        QCOMPARE(lab_->requests("SessionLogout").size(), std::size_t(1));
    }

    // The halves picture turned right with the menu command is a portrait on
    // 10 x 15, cut at its top and bottom; its picture dragged down puts the
    // crop at its top end, where the dark strip lies. The lab's print file is
    // landscape, so that top is its left: dark there only when both the turn
    // and the drag reached it. The history keeps the turn; Order again
    // brings it back.
    void turnedAndDraggedPictureArrivesAsSeen() {
        IntRect moved;
        ItemInfo* item = AddEditedPictureWithMovedCrop(&moved);
        QVERIFY(item);
        Workspace().DeselectAll();
        Workspace().SelectItems({item});
        ClickCommand(frame_, cmd::kTurnRight);
        QCOMPARE(item->rotation, 90);
        QCOMPARE(item->imageRect.Height(), 2400);
        CThumbnailListView* view = frame_->View()->ThumbnailView();
        view->viewport()->grab();
        const QRect cell = view->CellRect(Workspace().Model()->index(0, 0));
        const QPoint picture = item->paperRect.translated(cell.topLeft()).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, picture);
        QTest::mouseMove(view->viewport(), picture + QPoint(0, 300));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                            picture + QPoint(0, 300));
        QCOMPARE(item->geometry.clipRect.top, 0);
        const IntSize printSize = item->geometry.PrintFileSize();

        QImage print;
        OrderTheOnePictureByInvoice(&print);
        QVERIFY(!print.isNull());
        QCOMPARE(print.size(), QSize(printSize.cx, printSize.cy));
        QVERIFY(print.width() > print.height());
        const int middle = print.height() / 2;
        // 450 of the 1788 rows printed are dark: a quarter of the file's width.
        QVERIFY2(qGray(print.pixel(print.width() / 6, middle)) < 60,
                 qPrintable(QString::number(qGray(print.pixel(print.width() / 6, middle)))));
        QVERIFY(qGray(print.pixel(print.width() / 2, middle)) > 200);

        const OrderRecord record = History().at(0);
        QCOMPARE(record.photos.at(0).rotation, 90);
        QCOMPARE(record.photos.at(0).width, 1200u);
        FromHistory(record.number, "orderAgain");
        QTRY_COMPARE(Workspace().Count(), std::size_t(1));
        QTRY_VERIFY(!Workspace().Adding());
        ItemInfo* again = Workspace().Model()->At(0);
        QCOMPARE(again->rotation, 90);
        QCOMPARE(again->imageRect.Width(), 1200);
        QCOMPARE(again->geometry.clipRect.top, 0);
        view->viewport()->grab();
        QCOMPARE(again->geometry.clipRect.top, 0);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc >= 2 && std::string_view(argv[1]) == kKilledCheckout)
        return CheckoutUntilKilled(std::vector<std::string>(argv + 2, argv + argc));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    WizardTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "WizardTest.moc"
