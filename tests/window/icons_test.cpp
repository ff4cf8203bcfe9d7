// The program's icon: the sizes it offers and the picture given for each
// size asked for.
#include "window/Icons.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

TEST(AppIcon, OffersEachRenderedSize)
{
    const QIcon icon = appIcon();
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {256, 256}}));
}

TEST(AppIcon, GivesThePictureThatFitsNeverLarger)
{
    struct Case {
        QSize asked;
        QSize given;
        int picture; // the rendered size it comes from
    };
    const Case cases[] = {
        {{16, 16}, {16, 16}, 16},      {{32, 32}, {32, 32}, 32}, {{48, 48}, {48, 48}, 48},
        {{256, 256}, {256, 256}, 256}, {{24, 24}, {24, 24}, 32}, // made smaller from the next larger
        {{64, 32}, {32, 32}, 256},     // wide: the picture that fills its width, made as high as it
        {{512, 512}, {256, 256}, 256}, // never larger than the largest
    };
    const QIcon icon = appIcon();
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.asked.width()).arg(c.asked.height()).toStdString());
        const QPixmap shown = icon.pixmap(c.asked);
        EXPECT_EQ(shown.size(), c.given);
        EXPECT_EQ(icon.actualSize(c.asked), c.given);
        const QPixmap source(QStringLiteral(":/icons/tickora-%1.png").arg(c.picture));
        ASSERT_FALSE(source.isNull());
        const QPixmap expected =
            source.size() == c.given ? source : source.scaled(c.given, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        EXPECT_EQ(shown.toImage(), expected.toImage());
    }
}

TEST(AppIcon, AnEmptySizeGivesNoPicture) { EXPECT_TRUE(appIcon().pixmap(QSize(0, 0)).isNull()); }

} // namespace
