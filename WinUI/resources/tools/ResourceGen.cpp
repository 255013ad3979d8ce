// Build-time tool that turns the readable sources of a resource module into
// the forms the module holds:
//   ResourceGen iso639 <table.txt> <out>   UTF-8 text -> UTF-16LE with byte-order mark
//   ResourceGen splash <out.png>           the splash bitmap (108)
//   ResourceGen icon <out.png>             the frame icon (128)
// The pictures are drawn here so that the repository keeps no binary files.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

bool WriteIso639(const QString& in, const QString& out) {
    QFile source(in);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(source.readAll());
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        char16_t u = c.unicode();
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
    p.translate(centre);
    p.rotate(angle);
    QRectF card(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(card.translated(5, 7), 3, 3);
    p.setBrush(QColor(250, 250, 247));
    p.drawRoundedRect(card, 3, 3);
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
    QImage image(560, 320, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 560, 320);
    background.setColorAt(0, QColor(18, 52, 86));
    background.setColorAt(1, QColor(16, 112, 128));
    p.fillRect(image.rect(), background);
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

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    if (args.size() == 4 && args[1] == QLatin1String("iso639")) {
        ok = WriteIso639(args[2], args[3]);
    } else if (args.size() == 3 && args[1] == QLatin1String("splash")) {
        ok = WriteSplash(args[2]);
    } else if (args.size() == 3 && args[1] == QLatin1String("icon")) {
        ok = WriteIcon(args[2]);
    } else {
        std::fprintf(stderr, "usage: ResourceGen iso639 IN OUT | splash OUT | icon OUT\n");
        return 2;
    }
    if (!ok)
        std::fprintf(stderr, "ResourceGen: cannot write %s\n", qPrintable(args.last()));
    return ok ? 0 : 1;
}
