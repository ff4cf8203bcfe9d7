// The list font's record: its bytes, its face name and its way to and from QFont.
#include "TestFiles.h"
#include "storage/LogFont.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

// Builds a record from the fields these tests vary; those not named here keep the defaults of
// LogFont. The italic flag is a byte, stored as 1 or 0.
LogFont record(const QString& face, std::int32_t height, std::int32_t weight, bool italic, std::uint8_t charSet)
{
    LogFont f;
    f.setFaceName(face);
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfItalic = italic ? 1 : 0;
    f.lfCharSet = charSet;
    return f;
}

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

} // namespace

TEST(LogFont, BytesLieAtTheirOffsetsLittleEndian)
{
    LogFont f = record(QStringLiteral("Arial Narrow"), -20, 700, true, GREEK_CHARSET);
    // Four different bytes, so a swapped order cannot go unnoticed.
    f.lfWidth = 0x01020304;
    f.lfEscapement = -1;
    f.lfOrientation = 900;
    f.lfUnderline = 1;
    f.lfStrikeOut = 1;
    f.lfOutPrecision = 3;
    f.lfClipPrecision = 2;
    f.lfQuality = 5;
    f.lfPitchAndFamily = 0x22;
    const QByteArray b = f.toBytes();
    ASSERT_EQ(b.size(), 60);
    // -20 is 0xFFFFFFEC, lowest byte first. In the same way 900 is 0x0384, giving 84 03, and 700
    // is 0x02BC, giving bc 02.
    EXPECT_EQ(b.mid(0, 4), hex("ecffffff"));
    EXPECT_EQ(b.mid(4, 4), hex("04030201"));
    EXPECT_EQ(b.mid(8, 4), hex("ffffffff"));
    EXPECT_EQ(b.mid(12, 4), hex("84030000"));
    EXPECT_EQ(b.mid(16, 4), hex("bc020000"));
    // Eight fields of one byte: italic, underline, strike-out, character set, output precision,
    // clip precision, quality, pitch and family.
    EXPECT_EQ(b.mid(20, 8), hex("010101a103020522"));
    // The face name fills the last 32 bytes, from 28 to 59. Twelve letters and the terminator take
    // 13, and the remaining 19 must be zero.
    EXPECT_EQ(b.mid(28, 13), QByteArray("Arial Narrow\0", 13));
    EXPECT_EQ(b.mid(41), QByteArray(19, '\0'));
    EXPECT_EQ(LogFont::fromBytes(b), f);
}

TEST(LogFont, ShortBytesReplaceOnlyTheLeadingPart)
{
    // The low half of this weight is 0x0190, 400. The high half 0x1234 is a marker that shows
    // which of its bytes an overlay has touched.
    LogFont current = record(QStringLiteral("Tahoma"), -16, 0x12340190, false, RUSSIAN_CHARSET);
    current.lfWidth = 7;
    struct Case {
        const char* name;
        QByteArray bytes;
        LogFont expected;
    };
    LogFont heightOnly = current;
    heightOnly.lfHeight = -30;
    LogFont throughWeight = heightOnly; // 18 bytes: the weight's low bytes change, its high bytes stay
    // The 12 zero bytes after the height cover width, escapement and orientation, so the width of
    // 7 is overwritten by 0.
    throughWeight.lfWidth = 0;
    // Bytes 16 and 17 are bc 02. They replace 0x0190 and leave 0x1234 above it.
    throughWeight.lfWeight = 0x123402BC;
    // 24 bytes: now the whole weight is covered and becomes plain 700, and the last four bytes set
    // italic, clear underline and strike-out and set the character set.
    LogFont upToCharSet = throughWeight;
    upToCharSet.lfWeight = 700;
    upToCharSet.lfItalic = 1;
    upToCharSet.lfCharSet = GREEK_CHARSET;
    const QByteArray full = record(QStringLiteral("Courier New"), -13, 400, false, ANSI_CHARSET).toBytes();
    const Case cases[] = {
        {"empty", {}, current},
        {"height", hex("e2ffffff"), heightOnly},
        {"cut through the weight", hex("e2ffffff") + QByteArray(12, '\0') + hex("bc02"), throughWeight},
        {"up to the character set", hex("e2ffffff") + QByteArray(12, '\0') + hex("bc020000") + hex("010000a1"),
         upToCharSet},
        {"all 60", full, LogFont::fromBytes(full)},
        {"more than 60 is cut", full + "xyz", LogFont::fromBytes(full)},
    };
    for (const Case& c : cases) {
        // Every case starts from an untouched copy, as overlay changes the record in place and
        // bytes beyond the given ones must stay what they were.
        LogFont f = current;
        f.overlay(c.bytes);
        EXPECT_EQ(f, c.expected) << c.name;
    }
    EXPECT_EQ(heightOnly.faceName(), "Tahoma");
}

TEST(LogFont, FaceNamesAreWindows1252AndAtMost31Characters)
{
    struct Case {
        QString face;
        QByteArray bytes; // as stored, without the terminator
        QString readBack;
    };
    // The euro sign is 0x80 and the trade mark sign 0x99 in this code page. Greek letters have no
    // place in it, so each becomes a question mark and cannot be read back. Of 40 letters 31
    // remain, which leaves one byte for the terminator.
    const Case cases[] = {
        {QStringLiteral("Arial"), "Arial", QStringLiteral("Arial")},
        {QStringLiteral("Caf\u00e9 \u20acuro \u2122"), "Caf\xe9 \x80uro \x99",
         QStringLiteral("Caf\u00e9 \u20acuro \u2122")},
        {QStringLiteral("\u0391\u03b8\u03ae\u03bd\u03b1"), "?????", QStringLiteral("?????")},
        {QString(40, QLatin1Char('x')), QByteArray(31, 'x'), QString(31, QLatin1Char('x'))},
        {QString(), QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        LogFont f;
        f.setFaceName(c.face);
        const QByteArray stored = f.toBytes().mid(28, 32);
        EXPECT_EQ(stored.left(c.bytes.size()), c.bytes) << c.face.toStdString();
        // The rest of the 32 bytes must be zero, not just the first after the name, so equal names
        // give equal bytes.
        EXPECT_EQ(stored.mid(c.bytes.size()), QByteArray(32 - c.bytes.size(), '\0')) << "terminated and zero-filled";
        EXPECT_EQ(f.faceName(), c.readBack);
    }
    // A full 32-byte name with no terminator reads as 32 characters, never beyond.
    LogFont unterminated;
    // 28 bytes bring the overlay to the start of the name, and 32 more fill it to its end. This is
    // the one way here to get a name without a terminator, since setFaceName stops at 31.
    unterminated.overlay(QByteArray(28, '\0') + QByteArray(32, 'y'));
    EXPECT_EQ(unterminated.faceName(), QString(32, QLatin1Char('y')));
}

TEST(LogFont, QFontCarriesFaceSizeWeightItalicAndEffects)
{
    const int dpi = 96;
    struct Case {
        LogFont f;
        QString family;
        double pointSize;
        int weight;
        bool italic;
    };
    LogFont effects = record(QStringLiteral("DejaVu Sans"), -16, 400, false, ANSI_CHARSET);
    effects.lfUnderline = 1;
    effects.lfStrikeOut = 1;
    // A negative height is a character height in pixels: 20 * 72 / 96 is 15 points, and 13 gives
    // 9.75, so the size must not be rounded. A weight of 0 becomes the normal 400.
    const Case cases[] = {
        {record(QStringLiteral("Arial Narrow"), -20, 400, false, ANSI_CHARSET), QStringLiteral("Arial Narrow"), 15.0,
         400, false},
        {record(QStringLiteral("DejaVu Serif"), -32, 700, true, GREEK_CHARSET), QStringLiteral("DejaVu Serif"), 24.0,
         700, true},
        {record(QStringLiteral("Liberation Mono"), -12, 0, false, ANSI_CHARSET), QStringLiteral("Liberation Mono"), 9.0,
         400, false},
        {record(QStringLiteral("Liberation Sans"), -13, 900, false, RUSSIAN_CHARSET), QStringLiteral("Liberation Sans"),
         9.75, 900, false},
        {effects, QStringLiteral("DejaVu Sans"), 12.0, 400, false},
    };
    // The trip back takes the original record as its base. A QFont has no character set, and a
    // weight of 0 has turned into 400 in it, so the equality holds only if unchanged fields are
    // taken from that base.
    for (const Case& c : cases) {
        const QFont font = c.f.toQFont(dpi);
        EXPECT_EQ(font.family(), c.family);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.pointSize) << c.family.toStdString();
        EXPECT_EQ(font.weight(), c.weight) << c.family.toStdString();
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.underline(), c.f.lfUnderline != 0);
        EXPECT_EQ(font.strikeOut(), c.f.lfStrikeOut != 0);
        // What the font does not hold comes back from the record it was made from.
        EXPECT_EQ(LogFont::fromQFont(font, dpi, c.f), c.f) << c.family.toStdString();
    }
}

// A positive height measures the whole cell, including room above the letters. At 96 dpi 24 pixels
// would be 18 points, so the font must come out smaller than that, but above 10.8. The exact size
// depends on the font in use, hence a range.
TEST(LogFont, CellHeightMakesASmallerCharacterAndIsKeptAsStored)
{
    const LogFont cell = record(QStringLiteral("DejaVu Sans"), 24, 400, false, ANSI_CHARSET);
    const QFont font = cell.toQFont(96);
    EXPECT_LT(font.pointSizeF(), 24 * 72.0 / 96);
    EXPECT_GT(font.pointSizeF(), 0.6 * 24 * 72.0 / 96);
    // Still positive: computing the height anew from the font would give a negative and smaller
    // number.
    EXPECT_EQ(LogFont::fromQFont(font, 96, cell).lfHeight, 24);
}

TEST(LogFont, ChangedFieldsAreWrittenOverTheRecordTheFontWasMadeFrom)
{
    const int dpi = 96;
    LogFont madeFrom = record(QStringLiteral("Liberation Sans"), -16, 400, false, RUSSIAN_CHARSET);
    madeFrom.lfQuality = 5;
    madeFrom.lfOutPrecision = 7;
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSizeF(18);
    chosen.setWeight(QFont::Bold);
    chosen.setItalic(true);
    // 18 points at 96 dpi are 18 * 96 / 72 = 24 pixels, stored as -24. The character set, quality
    // and output precision are not in the font and come from madeFrom.
    const LogFont r = LogFont::fromQFont(chosen, dpi, madeFrom);
    EXPECT_EQ(r.faceName(), "DejaVu Serif");
    EXPECT_EQ(r.lfHeight, -24);
    EXPECT_EQ(r.lfWeight, 700);
    EXPECT_EQ(r.lfItalic, 1);
    EXPECT_EQ(r.lfCharSet, RUSSIAN_CHARSET);
    EXPECT_EQ(r.lfQuality, 5);
    EXPECT_EQ(r.lfOutPrecision, 7);
    // A pixel-sized font is described by its pixels.
    QFont pixels(QStringLiteral("DejaVu Serif"));
    // Qt reports a point size of -1 for such a font, so the height has to come from the pixel
    // size. No base record is passed here.
    pixels.setPixelSize(21);
    EXPECT_EQ(LogFont::fromQFont(pixels, dpi).lfHeight, -21);
}

TEST(LogFont, ScriptPickedInTheDialogGivesTheCharacterSet)
{
    struct Case {
        QFontDatabase::WritingSystem script;
        std::uint8_t current;
        std::uint8_t expected;
    };
    // A script with a character set of its own decides alone. Latin keeps the Eastern European and
    // Turkish sets, which contain Latin letters too, but turns the Russian one into ANSI. "Any",
    // and a script without a set in the table such as Devanagari, leave the current one.
    const Case cases[] = {
        {QFontDatabase::Any, RUSSIAN_CHARSET, RUSSIAN_CHARSET},
        {QFontDatabase::Latin, RUSSIAN_CHARSET, ANSI_CHARSET},
        {QFontDatabase::Latin, EASTEUROPE_CHARSET, EASTEUROPE_CHARSET},
        {QFontDatabase::Latin, TURKISH_CHARSET, TURKISH_CHARSET},
        {QFontDatabase::Greek, ANSI_CHARSET, GREEK_CHARSET},
        {QFontDatabase::Cyrillic, ANSI_CHARSET, RUSSIAN_CHARSET},
        {QFontDatabase::Hebrew, ANSI_CHARSET, HEBREW_CHARSET},
        {QFontDatabase::Arabic, ANSI_CHARSET, ARABIC_CHARSET},
        {QFontDatabase::Thai, ANSI_CHARSET, THAI_CHARSET},
        {QFontDatabase::Japanese, ANSI_CHARSET, SHIFTJIS_CHARSET},
        {QFontDatabase::SimplifiedChinese, ANSI_CHARSET, GB2312_CHARSET},
        {QFontDatabase::TraditionalChinese, ANSI_CHARSET, CHINESEBIG5_CHARSET},
        {QFontDatabase::Korean, ANSI_CHARSET, HANGEUL_CHARSET},
        {QFontDatabase::Symbol, ANSI_CHARSET, SYMBOL_CHARSET},
        {QFontDatabase::Devanagari, GREEK_CHARSET, GREEK_CHARSET},
    };
    for (const Case& c : cases)
        EXPECT_EQ(charSetForWritingSystem(c.script, c.current), c.expected)
            << QFontDatabase::writingSystemName(c.script).toStdString();
}
