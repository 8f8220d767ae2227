#include "core/app/MainPictures.h"

#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

QPixmap Blank(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void Antialias(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// 0: a boxed software package (a box in perspective with a disc on its face).
void DrawPackage(QPainter& p) {
    const QPointF front[] = {{8, 18}, {32, 18}, {32, 46}, {8, 46}};
    const QPointF top[] = {{8, 18}, {20, 8}, {44, 8}, {32, 18}};
    const QPointF side[] = {{32, 18}, {44, 8}, {44, 36}, {32, 46}};
    p.setPen(QPen(QColor(30, 60, 110), 1.2));
    QLinearGradient g(8, 18, 32, 46);
    g.setColorAt(0, QColor(255, 214, 90));
    g.setColorAt(1, QColor(235, 150, 30));
    p.setBrush(g);
    p.drawPolygon(front, 4);
    p.setBrush(QColor(255, 236, 150));
    p.drawPolygon(top, 4);
    p.setBrush(QColor(200, 120, 20));
    p.drawPolygon(side, 4);
    // the disc on the front
    QRadialGradient disc(20, 32, 9);
    disc.setColorAt(0, QColor(240, 248, 255));
    disc.setColorAt(1, QColor(120, 160, 210));
    p.setBrush(disc);
    p.drawEllipse(QPointF(20, 32), 8.5, 8.5);
    p.setBrush(QColor(235, 150, 30));
    p.drawEllipse(QPointF(20, 32), 2.2, 2.2);
}

// 1: a laptop.
void DrawLaptop(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 60), 1.2));
    p.setBrush(QColor(70, 75, 90));
    p.drawRoundedRect(QRectF(9, 7, 32, 24), 2, 2);
    QLinearGradient screen(11, 9, 39, 29);
    screen.setColorAt(0, QColor(120, 200, 255));
    screen.setColorAt(1, QColor(30, 90, 190));
    p.setBrush(screen);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(11.5, 9.5, 27, 19));
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    p.drawLine(QPointF(14, 26), QPointF(26, 12));
    p.setPen(QPen(QColor(40, 40, 60), 1.2));
    const QPointF base[] = {{9, 31}, {41, 31}, {47, 41}, {3, 41}};
    p.setBrush(QColor(170, 175, 190));
    p.drawPolygon(base, 4);
    p.setPen(QPen(QColor(110, 115, 130), 1));
    for (int row = 0; row < 3; ++row) {
        const double y = 33.5 + row * 2.4;
        p.drawLine(QPointF(12 - row, y), QPointF(38 + row, y));
    }
    p.setBrush(QColor(120, 125, 140));
    p.drawRect(QRectF(21, 39, 8, 1.5));
}

// 2: a pen on a tablet (a writing pad with lines and a pen across it).
void DrawPenOnTablet(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 80), 1.2));
    p.setBrush(QColor(110, 80, 50));
    p.drawRoundedRect(QRectF(8, 6, 30, 40), 3, 3);
    p.setBrush(QColor(252, 252, 240));
    p.drawRect(QRectF(11, 11, 24, 32));
    p.setBrush(QColor(190, 190, 200));
    p.drawRoundedRect(QRectF(17, 4, 12, 6), 2, 2);
    p.setPen(QPen(QColor(120, 160, 210), 1));
    for (int i = 0; i < 6; ++i) {
        p.drawLine(QPointF(13, 16 + i * 4.5), QPointF(33, 16 + i * 4.5));
    }
    // the pen
    p.save();
    p.translate(30, 30);
    p.rotate(-45);
    p.setPen(QPen(QColor(30, 30, 50), 1));
    p.setBrush(QColor(200, 40, 40));
    p.drawRoundedRect(QRectF(-3, -22, 6, 26), 2, 2);
    p.setBrush(QColor(230, 200, 120));
    const QPointF tip[] = {{-3, 4}, {3, 4}, {0, 11}};
    p.drawPolygon(tip, 3);
    p.setBrush(QColor(220, 220, 230));
    p.drawRect(QRectF(-3, -22, 6, 4));
    p.restore();
}

// 3: an open book.
void DrawOpenBook(QPainter& p) {
    p.setPen(QPen(QColor(40, 60, 100), 1.2));
    p.setBrush(QColor(40, 90, 160));
    QPainterPath cover;
    cover.moveTo(3, 14);
    cover.lineTo(25, 18);
    cover.lineTo(47, 14);
    cover.lineTo(47, 42);
    cover.lineTo(25, 46);
    cover.lineTo(3, 42);
    cover.closeSubpath();
    p.drawPath(cover);
    p.setBrush(QColor(255, 253, 240));
    QPainterPath left;
    left.moveTo(25, 16);
    left.cubicTo(18, 10, 10, 10, 5, 12);
    left.lineTo(5, 40);
    left.cubicTo(10, 38, 18, 38, 25, 44);
    left.closeSubpath();
    p.drawPath(left);
    QPainterPath right;
    right.moveTo(25, 16);
    right.cubicTo(32, 10, 40, 10, 45, 12);
    right.lineTo(45, 40);
    right.cubicTo(40, 38, 32, 38, 25, 44);
    right.closeSubpath();
    p.drawPath(right);
    p.setPen(QPen(QColor(150, 150, 170), 0.9));
    for (int i = 0; i < 5; ++i) {
        const double y = 18 + i * 4.5;
        p.drawLine(QPointF(8, y), QPointF(22, y + 2));
        p.drawLine(QPointF(28, y + 2), QPointF(42, y));
    }
}

// 4: an open notebook (spiral-bound, lying open).
void DrawNotebook(QPainter& p) {
    p.setPen(QPen(QColor(50, 70, 50), 1.2));
    p.setBrush(QColor(60, 150, 90));
    p.drawRoundedRect(QRectF(3, 9, 44, 34), 2, 2);
    p.setBrush(QColor(255, 255, 250));
    p.drawRect(QRectF(6, 11, 18, 29));
    p.drawRect(QRectF(26, 11, 18, 29));
    p.setPen(QPen(QColor(200, 80, 80), 0.9));
    p.drawLine(QPointF(9, 12), QPointF(9, 39));
    p.drawLine(QPointF(29, 12), QPointF(29, 39));
    p.setPen(QPen(QColor(120, 160, 210), 0.9));
    for (int i = 0; i < 6; ++i) {
        const double y = 15 + i * 4.2;
        p.drawLine(QPointF(10, y), QPointF(23, y));
        p.drawLine(QPointF(30, y), QPointF(43, y));
    }
    p.setPen(QPen(QColor(90, 90, 100), 1.3));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        p.drawEllipse(QRectF(23, 12.5 + i * 4.7, 4, 3));
    }
}

// 5: a landscape photograph (framed, with sky, sun, hills and a lake).
void DrawLandscape(QPainter& p) {
    p.setPen(QPen(QColor(90, 70, 40), 1.2));
    p.setBrush(QColor(245, 240, 225));
    p.drawRect(QRectF(3, 7, 44, 36));
    QRectF picture(7, 11, 36, 28);
    QLinearGradient sky(picture.topLeft(), picture.bottomLeft());
    sky.setColorAt(0, QColor(90, 170, 240));
    sky.setColorAt(1, QColor(200, 235, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(picture);
    p.setClipRect(picture);
    p.setBrush(QColor(255, 210, 60));
    p.drawEllipse(QPointF(35, 17), 3.5, 3.5);
    QPainterPath far;
    far.moveTo(7, 32);
    far.lineTo(17, 19);
    far.lineTo(24, 27);
    far.lineTo(30, 21);
    far.lineTo(43, 33);
    far.lineTo(43, 39);
    far.lineTo(7, 39);
    far.closeSubpath();
    p.setBrush(QColor(80, 140, 90));
    p.drawPath(far);
    QPainterPath snow;
    snow.moveTo(17, 19);
    snow.lineTo(19.5, 22.2);
    snow.lineTo(14.6, 22.2);
    snow.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(snow);
    p.setBrush(QColor(50, 120, 200));
    p.drawRect(QRectF(7, 34, 36, 5));
    p.setClipping(false);
}

void DrawArrowShape(QPainter& p, QSize size, bool pointsLeft) {
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    path.moveTo(2, h * 0.32);
    path.lineTo(w - 20, h * 0.32);
    path.lineTo(w - 20, 2);
    path.lineTo(w - 2, h / 2);
    path.lineTo(w - 20, h - 2);
    path.lineTo(w - 20, h * 0.68);
    path.lineTo(2, h * 0.68);
    path.closeSubpath();
    if (pointsLeft) {
        QTransform flip;
        flip.translate(w, 0);
        flip.scale(-1, 1);
        path = flip.map(path);
    }
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(120, 210, 120));
    g.setColorAt(1, QColor(30, 140, 60));
    p.setPen(QPen(QColor(20, 90, 40), 1));
    p.setBrush(g);
    p.drawPath(path);
}

}  // namespace

QPixmap HeaderPicture(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    Antialias(p);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, QColor(0, 70, 110));
    g.setColorAt(0.55, QColor(20, 110, 150));
    g.setColorAt(1, QColor(60, 150, 180));
    p.fillRect(pixmap.rect(), g);
    // soft arcs across the header
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(QColor(255, 255, 255, 18 + i * 6));
        const double r = size.height() * (1.6 - i * 0.3);
        p.drawEllipse(QPointF(size.width() * (0.55 + i * 0.12), size.height() * 1.15), r * 2.2, r);
    }
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(0, size.height() - 1, size.width(), size.height() - 1);
    return pixmap;
}

QPixmap CategoryButtonPicture(QSize size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    Antialias(p);
    const QRectF r = QRectF(pixmap.rect()).adjusted(1, 1, -1, -1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(110, 170, 240));
    g.setColorAt(0.5, QColor(40, 100, 200));
    g.setColorAt(1, QColor(20, 60, 150));
    p.setPen(QPen(QColor(15, 40, 110), 1.2));
    p.setBrush(g);
    p.drawRoundedRect(r, r.height() / 2.6, r.height() / 2.6);
    QLinearGradient shine(r.topLeft(), QPointF(r.left(), r.center().y()));
    shine.setColorAt(0, QColor(255, 255, 255, 120));
    shine.setColorAt(1, QColor(255, 255, 255, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawRoundedRect(r.adjusted(4, 2, -4, -r.height() / 2), r.height() / 4, r.height() / 4);
    return pixmap;
}

QPixmap CategoryIconPicture(int index) {
    QPixmap pixmap = Blank(QSize(50, 50));
    QPainter p(&pixmap);
    Antialias(p);
    switch (index) {
        case 0:
            DrawPackage(p);
            break;
        case 1:
            DrawLaptop(p);
            break;
        case 2:
            DrawPenOnTablet(p);
            break;
        case 3:
            DrawOpenBook(p);
            break;
        case 4:
            DrawNotebook(p);
            break;
        case 5:
            DrawLandscape(p);
            break;
        default:
            break;
    }
    return pixmap;
}

QPixmap ArrowPicture(int picture) {
    const QSize size(65, 25);
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    Antialias(p);
    DrawArrowShape(p, size, picture == 1);
    return pixmap;
}

QPixmap MousePicture(QSize size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    Antialias(p);
    const double h = size.height() * 0.8;
    const double w = h * 0.62;
    const QPointF c(size.width() / 2.0, size.height() / 2.0 + size.height() * 0.06);
    const QRectF body(c.x() - w / 2, c.y() - h / 2, w, h);
    // the cable, curving up from the mouse's nose
    QPainterPath cable;
    cable.moveTo(c.x(), body.top());
    cable.cubicTo(c.x(), body.top() - h * 0.12, c.x() + w * 0.9, body.top() - h * 0.02,
                  c.x() + w * 1.3, body.top() - h * 0.1);
    p.setPen(QPen(QColor(95, 158, 160), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    // shadow
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(body.translated(w * 0.08, h * 0.05));
    // body
    QLinearGradient g(body.topLeft(), body.bottomRight());
    g.setColorAt(0, QColor(250, 252, 255));
    g.setColorAt(1, QColor(170, 185, 200));
    p.setPen(QPen(QColor(70, 90, 110), 2));
    p.setBrush(g);
    p.drawRoundedRect(body, w / 2, w / 2);
    // the two buttons and the wheel
    p.setPen(QPen(QColor(70, 90, 110), 1.5));
    p.drawLine(QPointF(c.x(), body.top()), QPointF(c.x(), body.top() + h * 0.36));
    p.drawLine(QPointF(body.left() + 2, body.top() + h * 0.36),
               QPointF(body.right() - 2, body.top() + h * 0.36));
    p.setBrush(QColor(95, 158, 160));
    p.drawRoundedRect(QRectF(c.x() - w * 0.07, body.top() + h * 0.1, w * 0.14, h * 0.16), 3, 3);
    return pixmap;
}
