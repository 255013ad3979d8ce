// The language table format and the resource modules the build makes.
#include "orbisend/ordering/QualityIndicator.h"
#include "resources/Iso639Table.h"
#include "resources/PaletteContrast.h"
#include "resources/ProgramStrings.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "resources/StringTable.h"

#include <QtTest>

using namespace orbisend;

namespace {

// UTF-16LE bytes of a text, with or without the byte-order mark.
QByteArray Utf16(const QString& text, bool mark = true) {
    // Each UTF-16 unit goes out low byte first, so 'ä' (U+00E4) becomes E4 00. The byte order is
    // written out by hand and doesn't depend on the machine running the test.
    QByteArray bytes;
    if (mark)
        bytes.append("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Flattens a table into one string, such as "DE=German|EN=English", so a single comparison covers
// codes, names, count and order. A table without records gives an empty string, which is what the
// wrong-format rows expect.
QString Records(const Iso639Table& table) {
    QStringList parts;
    for (const auto& [code, name] : table.Records()) {
        parts << QString::fromStdString(code) + "=" + QString::fromStdString(name);
    }
    return parts.join('|');
}

QString ModuleFile(const char* language) {
    return QStringLiteral(ORBISEND_BIN_DIR "/orbisend.%1.rcc").arg(QLatin1String(language));
}

} // namespace

class ResourcesTest : public QObject {
    Q_OBJECT
private slots:
    void iso639_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("wrongFormat");
        QTest::addColumn<QString>("records");

        // One table mixes both separators (comma, blank) and both line endings (CRLF, LF).
        QTest::newRow("lines") << Utf16("DE,German\r\nEN English\n") << false
                               << "DE=German|EN=English";
        // The first separator alone splits code from name: after the ';' the comma and the blank
        // belong to the name. The code is turned to upper case.
        QTest::newRow("names keep blanks and commas")
            << Utf16("nb;Norwegian, Bokmål\n") << false << "NB=Norwegian, Bokmål";
        QTest::newRow("one-letter code") << Utf16("x\tUnknown\n") << false << "X=Unknown";
        // Codes are compared after the change to upper case, so "de" and "DE" are the same key and
        // the later name is dropped.
        QTest::newRow("first of a repeated code wins")
            << Utf16("de,German\nDE,Deutsch\n") << false << "DE=German";
        // The NUL is added as a QChar because a string literal would end there. The "fr" record
        // behind it must not show up.
        QTest::newRow("NUL ends the table")
            << Utf16(QString("de,German") + QChar(0) + "fr,French") << false << "DE=German";
        QTest::newRow("a gap runs over line ends")
            << Utf16("de,\n\nGerman\n") << false << "DE=German";
        // After "de," comes the NUL, so the name is empty and reading ends. The record before it
        // is kept, and "it,Italian" isn't reached.
        QTest::newRow("empty name stops")
            << Utf16(QString("fr,French\nde,") + QChar(0) + "it,Italian") << false << "FR=French";
        // 70 letters are cut to 63. The other 7 are skipped up to the line end; otherwise they
        // would be read as the start of the next record and "FR" would be lost.
        QTest::newRow("long name is cut") << Utf16("de," + QString(70, 'n') + "\nfr,French")
                                          << false << "DE=" + QString(63, 'n') + "|FR=French";
        // The mark and nine characters take 20 bytes; the 21st is half a unit and is left out
        // without making the format wrong.
        QTest::newRow("odd last byte ignored")
            << Utf16("de,German") + QByteArray(1, 'x') << false << "DE=German";
        QTest::newRow("without byte-order mark") << Utf16("de,German", false) << true << "";
        // The length of 6 is given because the literal holds NUL bytes, at which a plain
        // conversion would stop.
        QTest::newRow("big-endian mark") << QByteArray("\xFE\xFF\0d\0e", 6) << true << "";
        QTest::newRow("empty") << QByteArray() << true << "";
    }

    void iso639() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, wrongFormat);
        QFETCH(QString, records);
        // Left without a value on purpose of the check below: Parse has to set it on success and
        // on failure alike.
        Iso639Table::Status status;
        auto table = Iso639Table::Parse(std::string_view(bytes.constData(), bytes.size()), &status);
        QCOMPARE(status == Iso639Table::Status::WrongFormat, wrongFormat);
        QCOMPARE(Records(table), records);
    }

    void iso639Lookup() {
        QByteArray bytes = Utf16("DE,German\n");
        auto table = Iso639Table::Parse(std::string_view(bytes.constData(), bytes.size()));
        // Lookup ignores case, and a code that isn't in the table comes back unchanged, so a
        // caller has something to show.
        QCOMPARE(table.NameOf("de"), std::string("German"));
        QCOMPARE(table.NameOf("fr"), std::string("fr"));
    }

    void stringTable() {
        int bad = -1;
        auto table = StringTable::Parse(
            "# comment\n1\tone\\ttab\\nline\n2\t\nx\tbad\n3 no tab\n1\tsecond\n", &bad);
        QCOMPARE(table.Find(1), std::optional<std::string>("one\ttab\nline"));
        QCOMPARE(table.Find(2), std::optional<std::string>(""));
        QVERIFY(!table.Find(3));
        QCOMPARE(bad, 4);
    }

    void builtModules_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("starting");
        QTest::addColumn<QString>("german");
        QTest::newRow("ENU") << "ENU"
                             << "Starting…"
                             << "German";
        QTest::newRow("DEU") << "DEU"
                             << "Wird gestartet…"
                             << "Deutsch";
    }

    void builtModules() {
        QFETCH(QString, language);
        QFETCH(QString, starting);
        QFETCH(QString, german);
        ResourceModule module;
        QVERIFY(module.Load(ModuleFile(language.toLatin1().constData())));
        QCOMPARE(module.Text(ids::kStrSplashStarting), starting);
        QVERIFY(!module.Bitmap(ids::kBitmapSplash).isNull());
        QVERIFY(!module.Icon(ids::kIconFrame).isNull());
        // Strips of square pictures: eight tool bar commands, the animation's
        // frames, the service list's picture.
        const QPixmap toolbar = module.Bitmap(ids::kBitmapToolbar);
        // Eight pictures of 24 by 24 side by side give 192 by 24.
        QCOMPARE(toolbar.size(), QSize(8 * 24, 24));
        const QPixmap animation = module.Bitmap(ids::kBitmapWorkingAnimation);
        // A frame is as wide as the strip is high, so the width must be a whole multiple of the
        // height, with at least two frames. The height is checked first because the next line
        // divides by it.
        QVERIFY(animation.height() > 0 && animation.width() >= 2 * animation.height());
        QCOMPARE(animation.width() % animation.height(), 0);
        QVERIFY(!module.Bitmap(ids::kBitmapServiceList).isNull());
        // The language table is read back through the same parser as above; its names are in the
        // module's own language, so "de" is "German" in one and "Deutsch" in the other.
        QByteArray raw = module.Data(ids::kIso639Type, ids::kIso639Table);
        Iso639Table::Status status;
        auto table = Iso639Table::Parse(std::string_view(raw.constData(), raw.size()), &status);
        QCOMPARE(status, Iso639Table::Status::Ok);
        QCOMPARE(QString::fromStdString(table.NameOf("de")), german);
    }

    // Both clients explain a low resolution in the same words.
    void lowResolutionIsExplainedAsTheHeadlessClientDoes() {
        ResourceModule english;
        QVERIFY(english.Load(ModuleFile("ENU")));
        QCOMPARE(english.Text(ids::kStrLowResolutionHint),
                 QString::fromUtf8(QualityIndicator::kLowResolutionExplanation));
    }

    void languagesHoldTheSameIds() {
        ResourceModule english, german;
        QVERIFY(english.Load(ModuleFile("ENU")));
        QVERIFY(german.Load(ModuleFile("DEU")));
        // Guards the comparison below, which two empty modules would also pass.
        QVERIFY(english.Strings().Entries().size() > 100);
        for (const auto& [id, text] : english.Strings().Entries()) {
            QVERIFY2(german.String(id).has_value(), qPrintable(QString::number(id)));
        }
        // The loop shows that German has each English id. Equal counts then rule out ids that
        // exist in German alone.
        QCOMPARE(german.Strings().Entries().size(), english.Strings().Entries().size());
    }

    void notAModule() {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("not a resource file");
        // Closing writes the text out; the file itself stays on disk until the object goes out of
        // scope.
        file.close();
        ResourceModule module;
        QVERIFY(!module.Load(file.fileName()));
        QVERIFY(!module.IsLoaded());
    }

    void programStrings() {
        // These texts come without a ResourceModule being loaded, as they report that a module
        // could not be found.
        QString bad = ProgramStrings::Text(ids::kStrBadLanguageCode);
        QVERIFY(bad.startsWith("Invalid language code passed on the command line."));
        QVERIFY(bad.endsWith(
            "A matching resource file (orbisend.<code>.rcc) must exist in the program folder."));
        QVERIFY(bad.contains("\"FRA\", \"ITA\" or \"ESP\""));
        // Says plainly what is missing on this platform, without a double negative.
        const QString missing = ProgramStrings::Text(ids::kStrNoResourceModule);
        QVERIFY(missing.contains("orbisend.<language>.rcc"));
        QVERIFY(!missing.contains("DLL"));
        QVERIFY(!missing.contains("No localized"));
        QCOMPARE(ProgramStrings::Text(ids::kStrBadLanguageCaption),
                 QString("Online Digital Photo Print Service"));
        QCOMPARE(ProgramStrings::Text(ids::kStrNoResourceModuleCaption),
                 QString("Online Digital Photo Print Service"));
    }

    // The measure the readability checks rest on, against the guidelines'
    // own figures.
    void contrastRatio_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance: 1.05 / 0.05 = 21
        // for white and black.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("alike") << QColor(0x77, 0x77, 0x77) << QColor(0x77, 0x77, 0x77) << 1.0;
        // 0x76 has a luminance of about 0.181, so 1.05 / 0.231 is about 4.54, just above the 4.5
        // asked of normal text.
        QTest::newRow("grey 767676 on white")
            << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    }

    void contrastRatio() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(ContrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(ContrastRatio(a, b))));
    }

    // Pictures for a dark bar come out light where they were dark, keep
    // their hue and transparency, and stay as they are on a light bar.
    void pictureForBackground() {
        // ARGB32 keeps colour and alpha apart. A premultiplied format would round the
        // half-transparent red and blur the comparisons below.
        QImage picture(3, 1, QImage::Format_ARGB32);
        picture.setPixelColor(0, 0, QColor(32, 78, 120));      // navy ink
        picture.setPixelColor(1, 0, QColor(190, 50, 40, 128)); // half-transparent red
        picture.setPixelColor(2, 0, Qt::transparent);
        const QColor darkBar(53, 53, 53), lightBar(239, 239, 239);
        QCOMPARE(PictureForBackground(picture, lightBar), picture);
        const QImage turned = PictureForBackground(picture, darkBar);
        QVERIFY(ContrastRatio(turned.pixelColor(0, 0), darkBar) >= 4.5);
        // Going through rgb() drops the alpha, so the red is measured as an opaque colour. It is
        // held to 3, the ink to 4.5.
        QVERIFY(ContrastRatio(QColor(turned.pixelColor(1, 0).rgb()), darkBar) >= 3);
        QCOMPARE(turned.pixelColor(1, 0).alpha(), 128);
        // The hue of the ink is about 209 degrees. Two degrees of slack allow for rounding to
        // 8-bit channels.
        QVERIFY(std::abs(turned.pixelColor(0, 0).hslHue() - QColor(32, 78, 120).hslHue()) <= 2);
        QCOMPARE(turned.pixelColor(2, 0).alpha(), 0);
        for (const QColor& bar : {darkBar, lightBar})
            QVERIFY(ContrastRatio(ErrorTextColour(bar), bar) >= 4.5);
    }
};

// Supplies the application object that QPixmap needs. The .moc file is included below because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(ResourcesTest)
#include "ResourcesTest.moc"
