#include "window/Icons.h"

#include "core/Contrast.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <future>
#include <iterator>
#include <optional>

namespace {

const QColor kBlue(0x2f, 0x6f, 0xc6);
const QColor kGreen(0x2e, 0x9b, 0x4f);
const QColor kRed(0xc8, 0x3a, 0x32);
const QColor kYellow(0xe8, 0xb9, 0x3c);
const QColor kDoor(0x9a, 0x6a, 0x3a);
const QColor kPrinter(0xb8, 0xc0, 0xc8);

// The colours of one drawing. Ink and paper come from the palette; the
// accents keep their hue. What is drawn as a line stands out from the bar
// and from the face of a button that is down or under the pointer; accent
// lines are thin and antialiased, so they aim at the contrast of text.
// Fills are outlined in ink and keep their colour.
struct Colours {
    explicit Colours(const QPalette& palette)
    {
        const QColor bar = palette.color(QPalette::Window);
        const QColor face = palette.color(QPalette::Button);
        paper = palette.color(QPalette::Base);
        ink = withContrast(palette.color(QPalette::WindowText), {bar, face});
        blue = withContrast(kBlue, {bar, face}, kTextContrast);
        green = withContrast(kGreen, {bar, face}, kTextContrast);
        red = withContrast(kRed, {bar, face}, kTextContrast);
        yellow = withContrast(kYellow, {bar, face}, kTextContrast);
        // The tick lies on the paper inside a box, so it is measured against the paper and not
        // against the bar and button face.
        tick = withContrast(kGreen, paper, kTextContrast);
    }
    QColor ink, paper, blue, green, red, yellow, tick;
};

// Worked out once for each palette, not for every picture painted: reaching
// a contrast takes a few hundred trials of a colour.
const Colours& coloursFor(const QPalette& palette)
{
    static std::optional<Colours> colours;
    static qint64 key = 0;
    // Only the last palette's colours are kept: widgets with different palettes painted in turn
    // work them out anew each time. The test for an empty `colours` comes first because the
    // starting key of 0 belongs to no palette seen yet.
    if (!colours || palette.cacheKey() != key) {
        // The new colours take the place of the old, so a reference returned earlier changes with
        // them. Callers must use it before the next call, as pixmap() does within a single draw().
        colours.emplace(palette);
        key = palette.cacheKey();
    }
    return *colours;
}

void box(QPainter& p, const Colours& c, QRectF r, bool ticked)
{
    p.setPen(QPen(c.ink, 1));
    p.setBrush(c.paper);
    p.drawRect(r);
    if (ticked) {
        p.setPen(QPen(c.tick, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        // The tick follows the box's own edges, so it fits each size: in the box at (1.5, 1.5), 6
        // units wide, it runs from (2.7, 4.5) down to (4, 6.3) and up to (6.7, 2.5).
        tick.moveTo(r.left() + 1.2, r.center().y());
        tick.lineTo(r.center().x() - 0.5, r.bottom() - 1.2);
        tick.lineTo(r.right() - 0.8, r.top() + 1);
        p.drawPath(tick);
    }
}

void page(QPainter& p, const Colours& c)
{
    QPainterPath path;
    // Coordinates end in .5 because a pen one unit wide is centred on its line: at x = 3.5 it
    // covers 3 to 4, a whole pixel at size 16, and stays sharp under antialiasing.
    path.moveTo(3.5, 1.5);
    path.lineTo(10, 1.5);
    path.lineTo(13.5, 5);
    path.lineTo(13.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    p.setPen(QPen(c.ink, 1));
    p.setBrush(c.paper);
    p.drawPath(path);
    // These two lines close the cut corner into a folded flap.
    p.drawLine(QPointF(10, 1.5), QPointF(10, 5));
    p.drawLine(QPointF(10, 5), QPointF(13.5, 5));
}

QPixmap draw(ToolIcon which, int size, const Colours& c)
{
    QPixmap pm(size, size);
    // A new pixmap's pixels are undefined until filled; the parts left undrawn must let the button
    // show through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on everything is in sixteenths of the picture: at size 24 the scale is 1.5 and a
    // pen of 1 is 1.5 pixels wide. Dividing by 16.0 keeps that fraction.
    p.scale(size / 16.0, size / 16.0);
    switch (which) {
    case ToolIcon::New:
        // The page goes first, since the plus overlaps its lower right corner.
        page(p, c);
        p.setPen(QPen(c.yellow, 1.6));
        p.drawLine(QPointF(12, 10), QPointF(12, 15));
        p.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 12.5));
        break;
    case ToolIcon::Open: {
        p.setPen(QPen(c.ink, 1));
        // The darker back of the folder is drawn first, and the slanted front then covers its
        // lower part.
        p.setBrush(kYellow.darker(110));
        p.drawRect(QRectF(1.5, 3.5, 11, 10));
        p.setBrush(kYellow);
        QPolygonF front{QPointF(3.5, 6.5), QPointF(15, 6.5), QPointF(12.5, 13.5), QPointF(1.5, 13.5)};
        p.drawPolygon(front);
        break;
    }
    case ToolIcon::Save:
        p.setPen(QPen(c.ink, 1));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(c.paper);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(c.ink);
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        break;
    case ToolIcon::Print:
        p.setPen(QPen(c.ink, 1));
        p.setBrush(c.paper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(kPrinter);
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        p.setBrush(c.paper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        // The plain green, not the adjusted one: this point lies on the printer's body, whose
        // colour is fixed, and not on the bar.
        p.setPen(QPen(kGreen, 1));
        p.drawPoint(QPointF(12.5, 8.5));
        break;
    case ToolIcon::Exit:
        p.setPen(QPen(c.ink, 1));
        p.setBrush(kDoor);
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setPen(QPen(c.red, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The arrow starts inside the door, which ends at x = 9.5, and so must be drawn over it.
        p.drawLine(QPointF(7, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(12, 5.5), QPointF(14.5, 8));
        p.drawLine(QPointF(12, 10.5), QPointF(14.5, 8));
        break;
    case ToolIcon::Insert:
        // The box reaches to x = 9.5 and the plus begins at 9, so the plus is drawn second to lie
        // on top.
        box(p, c, QRectF(1.5, 4.5, 8, 8), false);
        p.setPen(QPen(c.green, 2));
        p.drawLine(QPointF(12.5, 2), QPointF(12.5, 9));
        p.drawLine(QPointF(9, 5.5), QPointF(16, 5.5));
        break;
    case ToolIcon::Delete:
        p.setPen(QPen(c.red, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case ToolIcon::Edit: {
        p.setPen(QPen(c.ink, 1));
        p.setBrush(kYellow);
        QPolygonF pencil{QPointF(11, 1.5), QPointF(14.5, 5), QPointF(5.5, 14), QPointF(2, 14), QPointF(2, 10.5)};
        p.drawPolygon(pencil);
        p.drawLine(QPointF(9.5, 3), QPointF(13, 6.5));
        break;
    }
    case ToolIcon::SortAlpha: {
        QFont f(QStringLiteral("DejaVu Sans"));
        // Font pixels are scaled like the rest: 7 here becomes 14 on a picture of size 32.
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.setPen(c.blue);
        p.drawText(QRectF(0, 0, 9, 8), Qt::AlignCenter, QStringLiteral("A"));
        p.drawText(QRectF(0, 8, 9, 8), Qt::AlignCenter, QStringLiteral("Z"));
        p.setPen(QPen(c.ink, 1.3));
        p.drawLine(QPointF(12.5, 2), QPointF(12.5, 14));
        p.drawLine(QPointF(10, 11.5), QPointF(12.5, 14));
        p.drawLine(QPointF(15, 11.5), QPointF(12.5, 14));
        break;
    }
    case ToolIcon::SortUnchecked:
    case ToolIcon::SortChecked: {
        // Both sorts share the drawing and the arrow; only the ticked box differs, the upper one
        // for SortChecked and the lower one for SortUnchecked.
        const bool checkedFirst = which == ToolIcon::SortChecked;
        box(p, c, QRectF(1.5, 1.5, 6, 6), checkedFirst);
        box(p, c, QRectF(1.5, 8.5, 6, 6), !checkedFirst);
        p.setPen(QPen(c.ink, 1.3));
        p.drawLine(QPointF(12.5, 2), QPointF(12.5, 14));
        p.drawLine(QPointF(10, 11.5), QPointF(12.5, 14));
        p.drawLine(QPointF(15, 11.5), QPointF(12.5, 14));
        break;
    }
    }
    return pm;
}

// Draws the picture whenever it is asked for, from the palette of the
// widget it is for at that moment: a change of palette (a dark desktop
// theme, a colour scheme switched while running) repaints the buttons and
// so redraws it.
class ToolIconEngine : public QIconEngine {
public:
    ToolIconEngine(ToolIcon which, const QWidget* paletteOf) : m_which(which), m_paletteOf(paletteOf) {}
    // The copy follows the same widget; whoever asked for it owns it.
    QIconEngine* clone() const override { return new ToolIconEngine(m_which, m_paletteOf); }
    QString key() const override { return QStringLiteral("tickora-tool"); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = m_paletteOf ? m_paletteOf->palette() : QGuiApplication::palette();
        const QPixmap drawn = draw(m_which, qMin(size.width(), size.height()), coloursFor(palette));
        // Disabled and selected looks are the style's, as for any other icon.
        if (mode == QIcon::Normal || mode == QIcon::Active
            || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return drawn;
        QStyleOption option;
        option.palette = palette;
        const QStyle* style = m_paletteOf ? m_paletteOf->style() : QApplication::style();
        return style->generatedIconPixmap(mode, drawn, &option);
    }

private:
    ToolIcon m_which;
    QPointer<const QWidget> m_paletteOf;
};

} // namespace

QIcon toolIcon(ToolIcon which, const QWidget* paletteOf) { return QIcon(new ToolIconEngine(which, paletteOf)); }

namespace {

// The program's icon, rendered from resources/tickora.svg at build time in
// these sizes. The application's icon and the main window's are made before
// the window is first shown, and reading every size for both held its first
// paint up: the pictures are read once, on a worker, from when the first
// icon is made, while the window is being built; an icon waits for them
// only when a picture is first asked of it.
constexpr int kAppIconSizes[] = {16, 32, 48, 256};

class AppIconPictures {
public:
    static AppIconPictures& instance()
    {
        static AppIconPictures pictures;
        return pictures;
    }
    const QImage& picture(std::size_t index)
    {
        m_read.wait();
        return m_images[index];
    }

private:
    AppIconPictures()
        : m_read(std::async(std::launch::async, [this] {
                     for (std::size_t i = 0; i < std::size(kAppIconSizes); ++i)
                         m_images[i].load(QStringLiteral(":/icons/tickora-%1.png").arg(kAppIconSizes[i]), "PNG");
                 }).share())
    {
    }

    QImage m_images[std::size(kAppIconSizes)];
    std::shared_future<void> m_read;
};

class AppIconEngine : public QIconEngine {
public:
    AppIconEngine() { AppIconPictures::instance(); }
    QIconEngine* clone() const override { return new AppIconEngine(*this); }
    QString key() const override { return QStringLiteral("tickora-app"); }
    QList<QSize> availableSizes(QIcon::Mode = QIcon::Normal, QIcon::State = QIcon::Off) override
    {
        QList<QSize> sizes;
        for (int side : kAppIconSizes)
            sizes << QSize(side, side);
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = pictureSide(size);
        return QSize(side, side).scaled(size, Qt::KeepAspectRatio).boundedTo(QSize(side, side));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    // The smallest picture that fills `size`, else the largest; never
    // larger than asked for.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty())
            return {};
        const int side = pictureSide(size);
        QPixmap& picture = m_pictures[indexOf(side)];
        if (picture.isNull())
            picture = QPixmap::fromImage(AppIconPictures::instance().picture(indexOf(side)));
        QPixmap shown = picture;
        if (shown.width() > size.width() || shown.height() > size.height())
            shown = shown.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Normal || mode == QIcon::Active
            || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return shown;
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, shown, &option);
    }

private:
    static int pictureSide(const QSize& size)
    {
        const int wanted = qMax(size.width(), size.height());
        for (int side : kAppIconSizes) {
            if (side >= wanted)
                return side;
        }
        return kAppIconSizes[std::size(kAppIconSizes) - 1];
    }
    static std::size_t indexOf(int side)
    {
        std::size_t i = 0;
        while (i + 1 < std::size(kAppIconSizes) && kAppIconSizes[i] != side)
            ++i;
        return i;
    }

    QPixmap m_pictures[std::size(kAppIconSizes)];
};

} // namespace

QIcon appIcon() { return QIcon(new AppIconEngine); }
