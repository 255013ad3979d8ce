// The thumbnail cells' layout, the paper and crop bars in a cell, the crop offset
// of the crop window and the caption lines: plain functions of their inputs.
#include "view/CellCaptions.h"
#include "view/CellGeometry.h"
#include "view/ThumbnailLayout.h"

#include <QtTest>

using namespace orbisend;

namespace {

ThumbnailLayoutInput Window(int width, int height, int zoom, bool indicators = true) {
    ThumbnailLayoutInput in;
    in.clientWidth = width;
    in.clientHeight = height;
    in.scrollBarWidth = 16;
    in.frameWidth = 2;
    in.listLineHeight = 15;
    in.captionLineHeight = 13;
    in.captionLines = 3;
    in.indicators = indicators;
    in.zoom = zoom;
    in.canvasAspect = 4.0 / 3.0;
    in.screen = {3840, 2160};
    return in;
}

} // namespace

class CellLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void layoutFollowsZoomAndWindow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("indicators");
        QTest::addColumn<int>("boxWidth");
        QTest::addColumn<int>("boxHeight");
        QTest::addColumn<int>("columns");
        // d = 4/3 x 99 = 132 at zoom 0, whatever the window.
        QTest::newRow("zoom 0") << 1000 << 700 << 0 << true << 132 << 99 << 5;
        QTest::newRow("zoom 0 without indicators") << 1000 << 700 << 0 << false << 132 << 99 << 6;
        QTest::newRow("zoom 7 counts as 0") << 1000 << 700 << 7 << true << 132 << 99 << 5;
        // Room: 1000-4-16-26 = 954 wide, 700-15-51-11 = 623 high: the height
        // decides, 623 x 4/3 = 831 wide; one box fills the room.
        QTest::newRow("zoom 100") << 1000 << 700 << 100 << true << 831 << 623 << 1;
        QTest::newRow("zoom 50") << 1000 << 700 << 50 << true << 481 << 361 << 1;
        // Narrower than two cells: one column.
        QTest::newRow("narrow window") << 250 << 700 << 0 << true << 132 << 99 << 1;
        QTest::newRow("beyond 100 counts as 100") << 1000 << 700 << 140 << true << 831 << 623 << 1;
    }

    void layoutFollowsZoomAndWindow() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, zoom);
        QFETCH(bool, indicators);
        QFETCH(int, boxWidth);
        QFETCH(int, boxHeight);
        QFETCH(int, columns);
        ThumbnailLayout layout;
        QVERIFY(ComputeThumbnailLayout(Window(width, height, zoom, indicators), &layout));
        QCOMPARE(int(layout.imageBox.Width()), boxWidth);
        QCOMPARE(int(layout.imageBox.Height()), boxHeight);
        QCOMPARE(layout.columns, columns);
        // Every column fits the room, so that the list never wraps early.
        QVERIFY(layout.columns * layout.spacing.cx < layout.available.cx);
        if (columns == 1)
            QCOMPARE(layout.spacing.cx, layout.available.cx - 1);
        QVERIFY(layout.imageBox.right <= layout.cell.cx &&
                layout.imageBox.bottom <= layout.cell.cy);
        QCOMPARE(layout.spacing.cy, layout.cell.cy + 3 * 15);
    }

    void cellsAroundTheImageBox() {
        ThumbnailLayout with, without;
        QVERIFY(ComputeThumbnailLayout(Window(1000, 700, 0, true), &with));
        QVERIFY(ComputeThumbnailLayout(Window(1000, 700, 0, false), &without));
        // Captions: 3 lines of 13 and 12 pixels of margin.
        QCOMPARE(without.captionHeight, 51);
        QCOMPARE(without.imageBox, (IntRect{4, 47, 136, 146}));
        QCOMPARE(without.cell, (IntSize{140, 150}));
        QCOMPARE(with.imageBox, (IntRect{13, 49, 145, 148}));
        QCOMPARE(with.cell, (IntSize{158, 161}));
        QCOMPARE(with.captions.left, 8);
        // The remainder of the row is shared among the columns: 980 wide,
        // five columns of 158 + 2 x 2 + 16 leave 90, 18 each; the last column
        // would touch the edge, so one less.
        QCOMPARE(with.columns, 5);
        QCOMPARE(with.spacing.cx, 178 + 18 - 1);
    }

    void noRoomLeavesTheLayout() {
        ThumbnailLayout layout;
        QVERIFY(!ComputeThumbnailLayout(Window(20, 700, 0), &layout));
        QVERIFY(!ComputeThumbnailLayout(Window(1000, 10, 0), &layout));
        auto tiny = Window(1000, 700, 100);
        tiny.screen = {300, 200};
        QVERIFY(!ComputeThumbnailLayout(tiny, &layout));
    }

    void paperAndBarsInTheBox() {
        // A 4:3 picture on a 3:2 landscape paper without white borders: the
        // paper fills the box across, the picture overhangs above and below.
        CellPlacement cell;
        QVERIFY(CellGeometry::Place({13, 49, 145, 148}, {1800, 1200}, {400, 300}, false, &cell));
        QCOMPARE(cell.paper, (IntRect{13, 54, 145, 142}));
        QCOMPARE(int(cell.placed.Width()), 132);
        QCOMPARE(int(cell.placed.Height()), 99);
        QCOMPARE(cell.limits, (IntEdges{0, 5, 0, 6}));
        QCOMPARE(cell.verticalBar, (IntRect{147, 54, 152, 142}));
        QCOMPARE(cell.horizontalBar, (IntRect{13, 144, 145, 149}));
        // With white borders nothing overhangs and the crop cannot move.
        QVERIFY(CellGeometry::Place({13, 49, 145, 148}, {1800, 1200}, {400, 300}, true, &cell));
        QCOMPARE(cell.limits, (IntEdges{}));
    }

    void panFollowsTheCellSize() {
        const IntEdges small{0, 5, 0, 6};
        const IntEdges large{0, 50, 0, 60};
        // At a limit it stays at the limit; elsewhere it grows in proportion.
        QCOMPARE(CellGeometry::RescaleCropOffset({0, 6}, small, {132, 99}, large, {1320, 990}),
                 (CropOffset{0, 60}));
        QCOMPARE(CellGeometry::RescaleCropOffset({0, -5}, small, {132, 99}, large, {1320, 990}),
                 (CropOffset{0, -50}));
        QCOMPARE(CellGeometry::RescaleCropOffset({0, 3}, small, {132, 99}, large, {1320, 990}),
                 (CropOffset{0, 30}));
        QCOMPARE(CellGeometry::ClampCropOffset({4, 9}, small), (CropOffset{0, 6}));
    }

    void clipMovesWithThePanInsideThePicture() {
        // 400 x 300 shown 132 x 99: one cell pixel is about three picture pixels.
        const IntRect centred{0, 17, 400, 284};
        QCOMPARE(CellGeometry::ShiftClip(centred, {0, 3}, {132, 99}, {400, 300}),
                 (IntRect{0, 26, 400, 293}));
        // Never outside the picture, however far the crop offset says.
        QCOMPARE(CellGeometry::ShiftClip(centred, {0, 50}, {132, 99}, {400, 300}),
                 (IntRect{0, 33, 400, 300}));
        QCOMPARE(CellGeometry::ShiftClip(centred, {0, -50}, {132, 99}, {400, 300}),
                 (IntRect{0, 0, 400, 267}));
        // A bar at its end reaches the edge, though its cell pixels scale to
        // a few picture pixels short of it.
        QCOMPARE(CellGeometry::ShiftClip(centred, {0, 5}, {132, 99}, {400, 300}),
                 (IntRect{0, 33, 400, 300}));
        QCOMPARE(CellGeometry::ShiftClip(centred, {0, -5}, {132, 99}, {400, 300}),
                 (IntRect{0, 0, 400, 267}));
    }

    void captionLines_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("share");
        QTest::addColumn<QString>("line");
        // The paper is named as it is held: height before width.
        QTest::newRow("portrait 100 x 150")
            << 10000 << 15000 << 1000 << "Print 10.0 x 15.0 cm uses 100%";
        QTest::newRow("landscape, cropped")
            << 15240 << 10160 << 889 << "Print 15.2 x 10.2 cm uses 88.9%";
        QTest::newRow("whole percent") << 15000 << 10000 << 750 << "Print 15.0 x 10.0 cm uses 75%";
    }

    void captionLines() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, share);
        QFETCH(QString, line);
        const CaptionStrings words{"Print", "uses", "(variable width)", "(cropped)"};
        QCOMPARE(CellCaptions::PaperLine({width, height}, share, words), line);
    }

    void productNameMarks() {
        const CaptionStrings words{"Print", "uses", "(variable width)", "(cropped)"};
        QCOMPARE(CellCaptions::ProductName("10 x 15", false, 1000, words), QString("10 x 15"));
        QCOMPARE(CellCaptions::ProductName("10 x 15", false, 999, words),
                 QString("10 x 15 (cropped)"));
        QCOMPARE(CellCaptions::ProductName("Panorama", true, 800, words),
                 QString("Panorama (variable width)"));
        QCOMPARE(CellCaptions::Quantity(12), QString("12x"));
    }
};

QTEST_APPLESS_MAIN(CellLayoutTest)
#include "CellLayoutTest.moc"
