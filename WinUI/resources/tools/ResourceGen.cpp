// Build-time tool that turns the readable sources of a resource module into
// the forms the module holds:
//   ResourceGen iso639 <table.txt> <out>   UTF-8 text -> UTF-16LE with byte-order mark
//   ResourceGen splash <out.png>           the splash bitmap (108)
//   ResourceGen icon <out.png>             the frame icon (128)
//   ResourceGen toolbar <out.png>          the tool bar strip (144), 24 px squares
//   ResourceGen animation <out.png>        the working animation frames (107)
//   ResourceGen servicelist <out.png>      the service list picture (116)
// The pictures are drawn here so that the repository keeps no binary files.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cstdio>

namespace {

// Each UTF-16 unit is split by shifting, so the result is the same whatever byte order the
// building machine has. A character beyond U+FFFF is two QChars and comes out as its surrogate
// pair, four bytes. Fails if the input can't be opened or the output doesn't take all the bytes.
bool WriteIso639(const QString& in, const QString& out) {
    QFile source(in);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(source.readAll());
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        char16_t u = c.unicode();
        // U+4E2D gives 2D 4E, and "A" gives 41 00.
        bytes.append(static_cast<char>(u & 0xFF));
        bytes.append(static_cast<char>(u >> 8));
    }
    QFile target(out);
    return target.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           target.write(bytes) == bytes.size();
}

// One photo print: a white-bordered card with a small landscape on it.
void DrawPrint(QPainter& p, QPointF centre, double angle, QSizeF size, QColor sky, QColor land) {
    p.save();
    // Moving before turning makes the card turn about its own middle; the other way round, the
    // centre itself would swing about the image's corner.
    p.translate(centre);
    p.rotate(angle);
    QRectF card(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow is drawn first so that the card covers most of it. Its offset is in the card's
    // turned coordinates, so it leans with the card.
    p.drawRoundedRect(card.translated(5, 7), 3, 3);
    p.setBrush(QColor(250, 250, 247));
    p.drawRoundedRect(card, 3, 3);
    // The 9 px border is fixed, not scaled: 150 x 110 leaves a 132 x 92 photo, while the icon's 40
    // x 32 leaves only 22 x 14. Each side must exceed 18 for a photo to remain.
    QRectF photo = card.adjusted(9, 9, -9, -9);
    QLinearGradient skyGradient(photo.topLeft(), photo.bottomLeft());
    skyGradient.setColorAt(0, sky.lighter(130));
    skyGradient.setColorAt(1, sky);
    p.setBrush(skyGradient);
    p.drawRect(photo);
    p.setBrush(QColor(255, 236, 170));
    p.drawEllipse(QPointF(photo.right() - photo.width() * 0.25, photo.top() + photo.height() * 0.3),
                  photo.height() * 0.12, photo.height() * 0.12);
    QPainterPath hills;
    hills.moveTo(photo.bottomLeft());
    hills.lineTo(photo.left(), photo.top() + photo.height() * 0.65);
    // y grows downwards, so the control point at 0.4 pulls the left half up into a hill, and the
    // one at 0.8 pulls the right half down into a hollow.
    hills.quadTo(photo.left() + photo.width() * 0.3, photo.top() + photo.height() * 0.4,
                 photo.center().x(), photo.top() + photo.height() * 0.62);
    hills.quadTo(photo.right() - photo.width() * 0.2, photo.top() + photo.height() * 0.8,
                 photo.right(), photo.top() + photo.height() * 0.55);
    hills.lineTo(photo.bottomRight());
    hills.closeSubpath();
    p.setBrush(land);
    p.drawPath(hills);
    p.restore();
}

bool WriteSplash(const QString& out) {
    // A new QImage has undefined pixels; the gradient below covers the whole rectangle, so no
    // separate fill is needed.
    QImage image(560, 320, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 560, 320);
    background.setColorAt(0, QColor(18, 52, 86));
    background.setColorAt(1, QColor(16, 112, 128));
    p.fillRect(image.rect(), background);
    // Past its radius of 260 the gradient goes on with its last colour, here fully transparent, so
    // the far left side keeps the plain background.
    QRadialGradient glow(QPointF(420, 120), 260);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);

    DrawPrint(p, {372, 150}, -9, {150, 110}, QColor(90, 150, 210), QColor(70, 130, 60));
    DrawPrint(p, {470, 178}, 7, {130, 170}, QColor(230, 150, 90), QColor(120, 80, 60));
    DrawPrint(p, {408, 232}, 2, {170, 120}, QColor(110, 180, 220), QColor(60, 110, 90));

    p.setPen(Qt::white);
    QFont title(QStringLiteral("Sans Serif"), 30, QFont::Bold);
    p.setFont(title);
    p.drawText(QRectF(32, 78, 300, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Orbisend"));
    QFont subtitle(QStringLiteral("Sans Serif"), 11);
    p.setFont(subtitle);
    p.setPen(QColor(200, 226, 236));
    p.drawText(QRectF(34, 128, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Photo prints, delivered"));
    p.setPen(QColor(255, 255, 255, 60));
    p.drawLine(32, 270, 528, 270);
    p.end();
    return image.save(out, "PNG");
}

bool WriteIcon(const QString& out) {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 64, 64);
    background.setColorAt(0, QColor(18, 52, 86));
    background.setColorAt(1, QColor(16, 112, 128));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    DrawPrint(p, {32, 33}, -8, {40, 32}, QColor(90, 150, 210), QColor(70, 130, 60));
    p.end();
    return image.save(out, "PNG");
}

constexpr int kToolSide = 24;
// kInk colours the tool bar and the service list picture, kAccent the working animation as well,
// so a new shade shows in all of them.
const QColor kInk(32, 78, 120);
const QColor kAccent(16, 140, 150);

// One tool bar picture: `draw` paints into a 24 x 24 square at the origin.
template <class Draw> void ToolPicture(QPainter& p, int index, Draw draw) {
    p.save();
    // Picture 3 starts at x = 72. Nothing clips to the square, so a shape that passes 24 paints
    // into its right-hand neighbour.
    p.translate(index * kToolSide, 0);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.restore();
}

QPen Line(QColor colour, double width = 2.0) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void Letter(QPainter& p, QChar c, QColor colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setPen(Qt::white);
    QFont font(QStringLiteral("Sans Serif"));
    // Pixels, not points, so that the letter keeps its size within the 20 px disc whatever
    // resolution the image reports.
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QString(c));
}

// In the order of the frame's tool bar commands: order, service, remove,
// remove all, view, preferences, questions and answers, about.
bool WriteToolbar(const QString& out) {
    // Eight squares, 192 x 24 in all. A ninth picture needs the factor raised, or it falls outside
    // the image and is lost.
    QImage image(kToolSide * 8, kToolSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ToolPicture(p, 0, [](QPainter& q) { // a shopping cart
        q.setPen(Line(kInk));
        q.setBrush(Qt::NoBrush);
        QPainterPath cart;
        cart.moveTo(2, 4);
        cart.lineTo(6, 4);
        cart.lineTo(8.5, 15);
        cart.lineTo(19, 15);
        cart.lineTo(21, 7);
        cart.lineTo(7, 7);
        q.drawPath(cart);
        q.setPen(Qt::NoPen);
        q.setBrush(kAccent);
        q.drawEllipse(QPointF(10, 19), 2, 2);
        q.drawEllipse(QPointF(17.5, 19), 2, 2);
    });
    ToolPicture(p, 1, [](QPainter& q) { // a globe
        q.setPen(Line(kInk, 1.6));
        q.setBrush(QColor(200, 228, 240));
        q.drawEllipse(QRectF(3, 3, 18, 18));
        q.setBrush(Qt::NoBrush);
        q.drawEllipse(QRectF(8, 3, 8, 18));
        q.drawLine(QPointF(3, 12), QPointF(21, 12));
        q.drawLine(QPointF(12, 3), QPointF(12, 21));
    });
    ToolPicture(p, 2, [](QPainter& q) { // a cross
        q.setPen(Line(QColor(190, 50, 40), 3));
        q.drawLine(QPointF(6, 6), QPointF(18, 18));
        q.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
    ToolPicture(p, 3, [](QPainter& q) { // a bin
        q.setPen(Line(QColor(190, 50, 40), 1.8));
        q.setBrush(QColor(250, 225, 220));
        q.drawRect(QRectF(6, 7, 12, 14));
        q.drawLine(QPointF(4, 5), QPointF(20, 5));
        q.drawLine(QPointF(10, 3), QPointF(14, 3));
        q.drawLine(QPointF(10, 10), QPointF(10, 18));
        q.drawLine(QPointF(14, 10), QPointF(14, 18));
    });
    ToolPicture(p, 4, [](QPainter& q) { // thumbnails
        q.setPen(Qt::NoPen);
        q.setBrush(kAccent);
        // The squares start at 3 and 13 and are 8 wide, which leaves a 2 px gap between them and 3
        // px at each edge.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                q.drawRoundedRect(QRectF(3 + col * 10, 3 + row * 10, 8, 8), 1.5, 1.5);
    });
    ToolPicture(p, 5, [](QPainter& q) { // a gear
        q.setPen(Line(kInk, 3));
        for (int i = 0; i < 8; ++i) {
            q.save();
            q.translate(12, 12);
            q.rotate(i * 45);
            // With its round cap a tooth ends 9.5 + 1.5 = 11 from the middle, inside the 12 px
            // available.
            q.drawLine(QPointF(0, 6), QPointF(0, 9.5));
            q.restore();
        }
        q.setPen(Line(kInk, 2.2));
        q.setBrush(Qt::NoBrush);
        q.drawEllipse(QPointF(12, 12), 5.5, 5.5);
    });
    ToolPicture(p, 6, [](QPainter& q) { Letter(q, QLatin1Char('?'), kAccent); });
    ToolPicture(p, 7, [](QPainter& q) { Letter(q, QLatin1Char('i'), kInk); });
    p.end();
    return image.save(out, "PNG");
}

// Twelve frames of a ring of dots whose bright dot goes round.
bool WriteAnimation(const QString& out) {
    constexpr int kSide = 32;
    constexpr int kFrames = 12;
    QImage image(kSide * kFrames, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int dot = 0; dot < kFrames; ++dot) {
            // Steps since this dot was the bright one. Adding kFrames keeps the left side of %
            // from going negative: in frame 0, dot 11 has (0 - 11 + 12) % 12 = 1.
            const int age = (frame - dot + kFrames) % kFrames;
            QColor colour = kAccent;
            // Ages 0 to 5 give 255, 215, 175, 135, 95 and 55; from age 6 on the floor of 40 holds,
            // so the rest of the ring stays faintly visible.
            colour.setAlpha(std::max(40, 255 - age * 40));
            p.save();
            p.translate(frame * kSide + kSide / 2.0, kSide / 2.0);
            p.rotate(dot * 360.0 / kFrames);
            p.setBrush(colour);
            // The dot sits straight above the middle before turning, so dot 3, at 90 degrees,
            // lands on the right. It reaches 11 + 2.6 = 13.6, short of the 16 px to the frame's
            // edge.
            p.drawEllipse(QPointF(0, -11), 2.6, 2.6);
            p.restore();
        }
    }
    p.end();
    return image.save(out, "PNG");
}

// A shop front on magenta, which the service list shows as transparent.
bool WriteServiceList(const QString& out) {
    constexpr int kSide = 32;
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    // Antialiasing stays off: smoothed edges would mix with the magenta and no longer match it
    // exactly, and this format has no alpha channel to fall back on.
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(4, 10, 24, 19);
    p.setBrush(kAccent);
    p.drawRect(2, 4, 28, 7);
    p.setBrush(QColor(250, 250, 247));
    p.drawRect(7, 14, 10, 8);
    p.drawRect(20, 14, 5, 15);
    p.setBrush(QColor(90, 150, 210));
    p.drawRect(8, 15, 8, 4);
    p.setBrush(QColor(70, 130, 60));
    p.drawRect(8, 19, 8, 2);
    p.end();
    return image.save(out, "PNG");
}

} // namespace

int main(int argc, char* argv[]) {
    // Has to come before QGuiApplication, whose constructor picks the platform plugin. "offscreen"
    // needs no display, so the tool also runs on a build machine without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    // args[0] is the program, so IN and OUT make four and a lone OUT makes three; another count
    // falls through to the usage text.
    if (args.size() == 4 && args[1] == QLatin1String("iso639")) {
        ok = WriteIso639(args[2], args[3]);
    } else if (args.size() == 3 && args[1] == QLatin1String("splash")) {
        ok = WriteSplash(args[2]);
    } else if (args.size() == 3 && args[1] == QLatin1String("icon")) {
        ok = WriteIcon(args[2]);
    } else if (args.size() == 3 && args[1] == QLatin1String("toolbar")) {
        ok = WriteToolbar(args[2]);
    } else if (args.size() == 3 && args[1] == QLatin1String("animation")) {
        ok = WriteAnimation(args[2]);
    } else if (args.size() == 3 && args[1] == QLatin1String("servicelist")) {
        ok = WriteServiceList(args[2]);
    } else {
        std::fprintf(stderr,
                     "usage: ResourceGen iso639 IN OUT | splash OUT | icon OUT | toolbar OUT | "
                     "animation OUT | servicelist OUT\n");
        // 2 marks a wrong call and 1 a conversion or drawing that failed, so a build script can
        // tell them apart.
        return 2;
    }
    if (!ok)
        std::fprintf(stderr, "ResourceGen: cannot write %s\n", qPrintable(args.last()));
    return ok ? 0 : 1;
}
