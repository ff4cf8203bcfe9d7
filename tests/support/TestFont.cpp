/*
 * Loads the font file once per process and builds each requested size from the family name it
 * yields.
 */
#include "TestFont.h"

#include <QFontDatabase>
#include <QStringList>
#include <gtest/gtest.h>

QFont testFont(int pointSize)
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(TICKORA_TEST_DATA "/DejaVuSerif.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            ADD_FAILURE() << "cannot load " TICKORA_TEST_DATA "/DejaVuSerif.ttf";
        return families.value(0);
    }();
    QFont font(family);
    font.setPointSize(pointSize);
    // Missing glyphs are not borrowed from other fonts, whose metrics would differ.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}
