#include "window/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor kInk(0x30, 0x3a, 0x46);
const QColor kPaper(0xfb, 0xfb, 0xf7);
const QColor kBlue(0x2f, 0x6f, 0xc6);
const QColor kGreen(0x2e, 0x9b, 0x4f);
const QColor kRed(0xc8, 0x3a, 0x32);
const QColor kYellow(0xe8, 0xb9, 0x3c);

void box(QPainter& p, QRectF r, bool ticked)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(r);
    if (ticked) {
        p.setPen(QPen(kGreen, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(r.left() + 1.2, r.center().y());
        tick.lineTo(r.center().x() - 0.5, r.bottom() - 1.2);
        tick.lineTo(r.right() - 0.8, r.top() + 1);
        p.drawPath(tick);
    }
}

void page(QPainter& p)
{
    QPainterPath path;
    path.moveTo(3.5, 1.5);
    path.lineTo(10, 1.5);
    path.lineTo(13.5, 5);
    path.lineTo(13.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(10, 1.5), QPointF(10, 5));
    p.drawLine(QPointF(10, 5), QPointF(13.5, 5));
}

QPixmap draw(ToolIcon which, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    switch (which) {
    case ToolIcon::New:
        page(p);
        p.setPen(QPen(kYellow, 1.6));
        p.drawLine(QPointF(12, 10), QPointF(12, 15));
        p.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 12.5));
        break;
    case ToolIcon::Open: {
        p.setPen(QPen(kInk, 1));
        p.setBrush(kYellow.darker(110));
        p.drawRect(QRectF(1.5, 3.5, 11, 10));
        p.setBrush(kYellow);
        QPolygonF front{QPointF(3.5, 6.5), QPointF(15, 6.5), QPointF(12.5, 13.5), QPointF(1.5, 13.5)};
        p.drawPolygon(front);
        break;
    }
    case ToolIcon::Save:
        p.setPen(QPen(kInk, 1));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(kInk);
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        break;
    case ToolIcon::Print:
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0xb8, 0xc0, 0xc8));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        p.setPen(QPen(kGreen, 1));
        p.drawPoint(QPointF(12.5, 8.5));
        break;
    case ToolIcon::Exit:
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(0x9a, 0x6a, 0x3a));
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setPen(QPen(kRed, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(7, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(12, 5.5), QPointF(14.5, 8));
        p.drawLine(QPointF(12, 10.5), QPointF(14.5, 8));
        break;
    case ToolIcon::Insert:
        box(p, QRectF(1.5, 4.5, 8, 8), false);
        p.setPen(QPen(kGreen, 2));
        p.drawLine(QPointF(12.5, 2), QPointF(12.5, 9));
        p.drawLine(QPointF(9, 5.5), QPointF(16, 5.5));
        break;
    case ToolIcon::Delete:
        p.setPen(QPen(kRed, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case ToolIcon::Edit: {
        p.setPen(QPen(kInk, 1));
        p.setBrush(kYellow);
        QPolygonF pencil{QPointF(11, 1.5), QPointF(14.5, 5), QPointF(5.5, 14), QPointF(2, 14), QPointF(2, 10.5)};
        p.drawPolygon(pencil);
        p.drawLine(QPointF(9.5, 3), QPointF(13, 6.5));
        break;
    }
    case ToolIcon::SortAlpha: {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kBlue);
        p.drawText(QRectF(0, 0, 9, 8), Qt::AlignCenter, QStringLiteral("A"));
        p.drawText(QRectF(0, 8, 9, 8), Qt::AlignCenter, QStringLiteral("Z"));
        p.setPen(QPen(kInk, 1.3));
        p.drawLine(QPointF(12.5, 2), QPointF(12.5, 14));
        p.drawLine(QPointF(10, 11.5), QPointF(12.5, 14));
        p.drawLine(QPointF(15, 11.5), QPointF(12.5, 14));
        break;
    }
    case ToolIcon::SortUnchecked:
    case ToolIcon::SortChecked: {
        const bool checkedFirst = which == ToolIcon::SortChecked;
        box(p, QRectF(1.5, 1.5, 6, 6), checkedFirst);
        box(p, QRectF(1.5, 8.5, 6, 6), !checkedFirst);
        p.setPen(QPen(kInk, 1.3));
        p.drawLine(QPointF(12.5, 2), QPointF(12.5, 14));
        p.drawLine(QPointF(10, 11.5), QPointF(12.5, 14));
        p.drawLine(QPointF(15, 11.5), QPointF(12.5, 14));
        break;
    }
    }
    return pm;
}

} // namespace

QIcon toolIcon(ToolIcon which)
{
    QIcon icon;
    icon.addPixmap(draw(which, 16));
    icon.addPixmap(draw(which, 32));
    return icon;
}

QIcon appIcon()
{
    // Rendered from resources/tickora.svg at build time.
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/tickora-%1.png").arg(size), QSize(size, size));
    return icon;
}
