// How the folder browser reads a folder and brings its rows to a new
// reading: what is listed and in which order, and the piece-by-piece merge
// that must leave the rows the reading's, sorted, without touching the
// rows that stay.
#include "panes/FolderListing.h"

#include "panes/FolderRows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace orbisend;

namespace {

// "/name" stands for a folder, "name" for a file.
std::vector<FolderEntry> Entries(const QStringList& names) {
    const QCollator collator = FolderCollator();
    std::vector<FolderEntry> entries;
    for (const QString& name : names) {
        const bool folder = name.startsWith('/');
        entries.push_back(MakeFolderEntry(collator, folder ? name.mid(1) : name, folder));
    }
    std::sort(entries.begin(), entries.end(), ComesBefore);
    return entries;
}

QStringList Names(const std::vector<FolderEntry>& entries) {
    QStringList names;
    for (const FolderEntry& entry : entries)
        names << (entry.folder ? "/" + entry.name : entry.name);
    return names;
}

bool Sorted(const std::vector<FolderEntry>& entries) {
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (!ComesBefore(entries[i - 1], entries[i]))
            return false;
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Listed)

class FolderListingTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    void Touch(const QString& name) {
        QFile file(dir_.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        for (const char* name : {"IMG_10.jpg", "IMG_2.JPG", "img_1.jpeg", "b.png", "A.png",
                                 "notes.txt", ".hidden.jpg", "noext"})
            Touch(name);
        for (const char* name : {"Zeta", "alpha", ".cache"})
            QVERIFY(QDir(dir_.path()).mkdir(name));
        QVERIFY(QFile::link(dir_.filePath("IMG_2.JPG"), dir_.filePath("link.jpg")));
        QVERIFY(QFile::link(dir_.filePath("gone.jpg"), dir_.filePath("broken.jpg")));
        QVERIFY(QFile::link(dir_.filePath("alpha"), dir_.filePath("tofolder")));
        // A pipe with a picture's name would hang whoever opened it.
        QCOMPARE(::mkfifo(QFile::encodeName(dir_.filePath("pipe.jpg")).constData(), 0600), 0);
    }

    void listsWhatTheBrowserShowsInItsOrder_data() {
        QTest::addColumn<Listed>("listed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("folders first, then pictures; digits as numbers, case aside")
            << Listed::FoldersAndPictures
            << QStringList{"/alpha",     "/tofolder", "/Zeta",      "A.png",   "b.png",
                           "img_1.jpeg", "IMG_2.JPG", "IMG_10.jpg", "link.jpg"};
        QTest::newRow("the tree's: folders alone")
            << Listed::Folders << QStringList{"/alpha", "/tofolder", "/Zeta"};
    }

    void listsWhatTheBrowserShowsInItsOrder() {
        QFETCH(Listed, listed);
        QFETCH(QStringList, expected);
        QCOMPARE(Names(ListFolder(dir_.path(), listed, [] { return false; })), expected);
    }

    // What is handed on part-way is sorted (the rows are merged with it)
    // and only grows toward the whole.
    void aSlowReadingIsHandedOnAsItGoes() {
        std::vector<QStringList> sofar;
        ListingProgress progress;
        progress.every = std::chrono::milliseconds(0);
        progress.sofar = [&](std::vector<FolderEntry> entries) {
            QVERIFY(Sorted(entries));
            sofar.push_back(Names(entries));
        };
        const QStringList whole = Names(ListFolder(
            dir_.path(), Listed::FoldersAndPictures, [] { return false; }, progress));
        QVERIFY(sofar.size() > 1);
        for (std::size_t i = 0; i < sofar.size(); ++i) {
            QVERIFY(i == 0 || sofar[i].size() >= sofar[i - 1].size());
            for (const QString& name : sofar[i])
                QVERIFY2(whole.contains(name), qPrintable(name));
        }
    }

    void aFolderThatCannotBeReadListsNothing() {
        QVERIFY(
            ListFolder(dir_.filePath("no-such"), Listed::Folders, [] { return false; }).empty());
    }

    // The view finds a thumbnail's row by halving: every row must be found.
    void everyRowIsFoundByItsName() {
        FolderRows rows;
        rows.Aim(ListFolder(dir_.path(), Listed::FoldersAndPictures, [] { return false; }));
        while (true) {
            const RowChange change = rows.Next(100);
            if (change.kind == RowChange::None)
                break;
            rows.Apply(change);
        }
        QVERIFY(rows.Size() > 0);
        for (int row = 0; row < rows.Size(); ++row) {
            const FolderEntry& entry = rows.Entries()[std::size_t(row)];
            QCOMPARE(rows.Find(entry.name, entry.folder), row);
            QCOMPARE(rows.Find(entry.name, !entry.folder), -1);
        }
        QCOMPARE(rows.Find("IMG_3.jpg", false), -1);
    }

    void rowsBecomeTheReadingPieceByPiece_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("reading");
        QTest::addColumn<int>("limit");
        QTest::newRow("a whole folder, in pieces")
            << QStringList{} << QStringList{"a", "b", "c", "d", "e", "/f"} << 2;
        QTest::newRow("one added between")
            << QStringList{"a", "c"} << QStringList{"a", "b", "c"} << 100;
        QTest::newRow("one removed") << QStringList{"a", "b", "c"} << QStringList{"a", "c"} << 100;
        QTest::newRow("everything gone") << QStringList{"a", "/b", "c"} << QStringList{} << 2;
        QTest::newRow("a file replaced by a folder of its name")
            << QStringList{"x", "y"} << QStringList{"/x", "y"} << 100;
        QTest::newRow("runs added and removed throughout")
            << QStringList{"a", "c", "e", "f", "g", "k"}
            << QStringList{"b", "c", "d", "g", "h", "i", "j"} << 2;
        QTest::newRow("nothing changed") << QStringList{"a", "/b"} << QStringList{"a", "/b"} << 1;
    }

    void rowsBecomeTheReadingPieceByPiece() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, reading);
        QFETCH(int, limit);
        FolderRows rows;
        rows.Aim(Entries(before));
        for (RowChange change = rows.Next(1000); change.kind != RowChange::None;
             change = rows.Next(1000))
            rows.Apply(change);
        QCOMPARE(Names(rows.Entries()), Names(Entries(before)));

        rows.Aim(Entries(reading));
        const QStringList wanted = Names(Entries(reading));
        QStringList removed;
        for (RowChange change = rows.Next(limit); change.kind != RowChange::None;
             change = rows.Next(limit)) {
            QVERIFY(change.count > 0 && change.count <= limit);
            QVERIFY(change.first + (change.kind == RowChange::Remove ? change.count : 0) <=
                    rows.Size());
            if (change.kind == RowChange::Remove)
                removed << Names(rows.Entries()).mid(change.first, change.count);
            rows.Apply(change);
            QVERIFY(Sorted(rows.Entries()));
        }
        QCOMPARE(Names(rows.Entries()), wanted);
        QVERIFY(rows.Settled());
        // A row that stays is never taken out and put back: the view would
        // lose its selection.
        for (const QString& name : removed)
            QVERIFY2(!wanted.contains(name), qPrintable(name));
    }

    // A change of the folder read while the rows are still coming in.
    void aNewerReadingTakesOverPartWay() {
        FolderRows rows;
        rows.Aim(Entries({"a", "b", "c", "d", "e", "f", "g"}));
        rows.Apply(rows.Next(3));
        QCOMPARE(rows.Size(), 3);
        rows.Aim(Entries({"b", "x", "/y"}));
        for (RowChange change = rows.Next(3); change.kind != RowChange::None; change = rows.Next(3))
            rows.Apply(change);
        QCOMPARE(Names(rows.Entries()), QStringList({"/y", "b", "x"}));
    }
};

QTEST_MAIN(FolderListingTest)
#include "FolderListingTest.moc"
