// The product pages of the work pane against the demo lab's catalogue on
// 127.0.0.1: products in sort order, the price list of each product's
// levels, and the quality bar's colors.
#include "LabSession.h"
#include "orbisend/ordering/FormatMoney.h"
#include "panes/CProductComboForm.h"
#include "panes/CQualityBox.h"
#include "panes/PriceListText.h"
#include "resources/PaletteContrast.h"
#include "resources/ResourceModule.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>

using namespace orbisend;
using lumetra::ComPtr;
using lumetra::LONG;

class ProductPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LabSession> lab_;
    ResourceModule module_;

    QString Money(int hundredths) const {
        lumetra::Money m;
        lumetra::MoneyFromHundredths(hundredths, &m);
        return FormatMoney(m, lab_->Currency());
    }

    ComPtr<lumetra::net::ILumetraProductGroup> Group(LONG index) const {
        ComPtr<lumetra::net::ILumetraProductGroupsCollection> groups;
        ComPtr<lumetra::net::ILumetraProductGroup> group;
        lab_->Connection()->get_ProductGroups(groups.GetAddressOf());
        groups->get_Item(index, group.GetAddressOf());
        return group;
    }

private slots:
    void initTestCase() {
        QVERIFY(module_.Load(QStringLiteral(ORBISEND_BIN_DIR "/orbisend.ENU.rcc")));
        lab_ = std::make_unique<test::LabSession>();
        QCOMPARE(lab_->Currency(), std::string("CHF"));
    }

    void cleanupTestCase() { lab_.reset(); }

    void pageListsItsGroupInSortOrderAndPricesTheChoice() {
        ComPtr<lumetra::net::ILumetraProductsCollection> products;
        QVERIFY(lumetra::Succeeded(lab_->Connection()->get_Products(products.GetAddressOf())));
        CProductComboForm page(1, Group(0), products.Get(), lab_->Currency(), module_);
        QCOMPARE(page.GroupName(), QStringLiteral("Prints"));
        QComboBox* list = page.ProductList();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("Print 10 x 15 cm"));
        QCOMPARE(list->itemText(1), QStringLiteral("Print 13 x 18 cm"));
        QCOMPARE(list->itemText(2), QStringLiteral("Print 20 x 30 cm"));
        // The filter is cleared again for the other readers of the view.
        LONG all = 0;
        products->get_Count(&all);
        QCOMPARE(all, 6);

        page.ShowProduct(101);
        QCOMPARE(page.ChosenProductId(), std::optional<std::int32_t>(101));
        page.ShowPrices(60);
        QCOMPARE(page.PriceLabel()->text(), Money(39));
        page.ShowPrices(0); // no prints yet: the price of one
        QCOMPARE(page.PriceLabel()->text(), Money(45));
        page.ShowProduct(201); // another group's product
        QCOMPARE(list->currentIndex(), -1);
        page.ShowPrices(1);
        QVERIFY(page.PriceLabel()->text().isEmpty());
        QVERIFY(page.PriceList()->text().isEmpty());
    }

    void priceListLines() {
        struct Case {
            LONG productId;
            QString expected;
        } cases[] = {
            // Levels at 50 and 100 under the unit price of 0.45.
            {101, QStringLiteral("1..49 -- %1\n50..99 -- %2\n100+ -- %3\n")
                      .arg(Money(45), Money(39), Money(33))},
            // A first level at 1 is the unit price itself: no "1..0" line.
            {102, QStringLiteral("1..24 -- %1\n25..99 -- %2\n100+ -- %3\n")
                      .arg(Money(90), Money(80), Money(70))},
            // No levels: one price for any quantity.
            {201, QStringLiteral("1+ -- %1\n").arg(Money(1290))},
        };
        for (const Case& c : cases) {
            ComPtr<lumetra::net::ILumetraProduct> product = lab_->Product(c.productId);
            QVERIFY(product);
            QCOMPARE(PriceListText(product.Get(), lab_->Currency()), c.expected);
        }
        QVERIFY(PriceListText(nullptr, lab_->Currency()).isEmpty());
    }

    void qualityBarColors_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<int>("percent");
        QTest::newRow("20 red") << 20 << QColor(255, 0, 0) << 20;
        QTest::newRow("5 red, drawn at 13 %") << 5 << QColor(255, 0, 0) << 13;
        QTest::newRow("50 yellow") << 50 << QColor(255, 240, 0) << 50;
        QTest::newRow("74 yellow") << 74 << QColor(255, 240, 0) << 74;
        QTest::newRow("80 green") << 80 << QColor(0, 255, 0) << 80;
    }

    void qualityBarColors() {
        QFETCH(int, value);
        QFETCH(QColor, bar);
        QFETCH(int, percent);
        CQualityBox box(module_.Text(395));
        box.resize(200, 24);
        box.SetQuality(value);
        QCOMPARE(box.Text(), QStringLiteral("Quality: %1%").arg(value));
        const QImage image = box.grab().toImage();
        // Edge and one pixel in: the inner box spans 2..197.
        const int barEnd = 198 * percent / 100;
        QCOMPARE(image.pixelColor(2, 3), bar);
        QCOMPARE(image.pixelColor(barEnd - 1, 3), bar);
        QCOMPARE(image.pixelColor(barEnd + 1, 3), box.Background());
        QCOMPARE(image.pixelColor(196, 20), box.Background());
        // The text is drawn over both parts: somewhere in the middle row a
        // pixel is neither color.
        bool text = false;
        for (int x = 2; x < 198 && !text; ++x)
            for (int y = 4; y < 20 && !text; ++y)
                text = image.pixelColor(x, y) != bar && image.pixelColor(x, y) != box.Background();
        QVERIFY(text);

        // In a dark palette the text over the bar still reads on it.
        QPalette dark = box.palette();
        dark.setColor(QPalette::Button, QColor(53, 53, 53));
        dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        box.setPalette(dark);
        const QImage shot = box.grab().toImage();
        const QRect overBar = QRect(2, 2, barEnd - 2, 20) & QRect(60, 2, 80, 20);
        double best = 1;
        for (int y = overBar.top(); y <= overBar.bottom(); ++y)
            for (int x = overBar.left(); x <= overBar.right(); ++x)
                best = std::max(best, ContrastRatio(shot.pixelColor(x, y), bar));
        if (!overBar.isEmpty())
            QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));

        box.SetQuality(std::nullopt);
        QVERIFY(!box.isEnabled());
        QVERIFY(box.Text().isEmpty());
        const QImage off = box.grab().toImage();
        for (int x = 2; x < 198; x += 7)
            QCOMPARE(off.pixelColor(x, 12), box.Background());
    }
};

QTEST_MAIN(ProductPageTest)
#include "ProductPageTest.moc"
