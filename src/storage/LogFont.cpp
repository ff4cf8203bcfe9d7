/*
 * Converts the font record to and from its stored bytes, Windows-1252 face names and QFont.
 * toBytes and overlay spell out the same offsets, so a change to one has to be made in the other;
 * overlay also starts from toBytes' output, which is how bytes beyond a short input keep their
 * values. toQFont builds a font from a record, and fromQFont runs it again on the old record to
 * find which properties differ before it writes anything. Both directions need the same dpi,
 * otherwise an untouched size looks changed.
 */
#include "storage/LogFont.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Windows-1252 at 0x80..0x9F; 0 where the code page leaves a byte unassigned.
// Every other byte is the Latin-1 character of the same number.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QChar fromCp1252(unsigned char b)
{
    // Byte 0x80 becomes U+20AC through the table, 0x81 has no entry and becomes U+FFFD, and 0xE9
    // skips the table and becomes U+00E9.
    if (b >= 0x80 && b < 0xA0)
        return kCp1252High[b - 0x80] ? QChar(kCp1252High[b - 0x80]) : QChar(QChar::ReplacementCharacter);
    return QChar(b);
}

char toCp1252(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    // What gets here is U+0080..U+009F or above U+00FF. U+20AC matches entry 0 and gives 0x80,
    // while U+FFFD matches nothing, so a byte that fromCp1252 could not map comes back as a
    // question mark.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] && kCp1252High[i] == u)
            return char(0x80 + i);
    return '?';
}

void putInt(char* p, std::int32_t v)
{
    // Shifting the unsigned copy writes negative values as two's complement: -13 is 0xFFFFFFF3 and
    // is stored as F3 FF FF FF.
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = char((u >> (8 * i)) & 0xFF);
}

std::int32_t getInt(const char* p)
{
    std::uint32_t u = 0;
    // The cast through uint8_t matters where char is signed: a byte of F3 would otherwise be
    // sign-extended and set all the bits above it.
    for (int i = 0; i < 4; ++i)
        u |= std::uint32_t(std::uint8_t(p[i])) << (8 * i);
    return std::int32_t(u);
}

// The record's family bits (high nibble of lfPitchAndFamily) and Qt's style hints.
constexpr std::uint8_t FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40,
                       FF_DECORATIVE = 0x50;
constexpr std::uint8_t FIXED_PITCH = 1, VARIABLE_PITCH = 2;

QFont::StyleHint styleHintOf(std::uint8_t pitchAndFamily)
{
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return QFont::Serif;
    case FF_SWISS:
        return QFont::SansSerif;
    case FF_MODERN:
        return QFont::TypeWriter;
    case FF_SCRIPT:
        return QFont::Cursive;
    case FF_DECORATIVE:
        return QFont::Decorative;
    default:
        return QFont::AnyStyle;
    }
}

std::uint8_t familyOf(QFont::StyleHint hint)
{
    switch (hint) {
    case QFont::Serif:
        return FF_ROMAN;
    case QFont::SansSerif:
        return FF_SWISS;
    // Two hints share one family, so a Monospace font stored here loads as TypeWriter; Fantasy
    // likewise loads as Decorative.
    case QFont::TypeWriter:
    case QFont::Monospace:
        return FF_MODERN;
    case QFont::Cursive:
        return FF_SCRIPT;
    case QFont::Decorative:
    case QFont::Fantasy:
        return FF_DECORATIVE;
    default:
        return FF_DONTCARE;
    }
}

// Character height in pixels at dpi; 0 when the font names no size.
double charPixels(const QFont& font, int dpi)
{
    // A QFont holds its size either in pixels or in points and reports -1 for the other. 10 points
    // at 96 dpi is 13.33 pixels.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    if (font.pointSizeF() > 0)
        return font.pointSizeF() * dpi / 72.0;
    return 0;
}

} // namespace

QByteArray LogFont::toBytes() const
{
    QByteArray b(kSize, '\0');
    char* p = b.data();
    putInt(p + 0, lfHeight);
    putInt(p + 4, lfWidth);
    putInt(p + 8, lfEscapement);
    putInt(p + 12, lfOrientation);
    putInt(p + 16, lfWeight);
    const std::uint8_t bytes[8] = {lfItalic,       lfUnderline,     lfStrikeOut, lfCharSet,
                                   lfOutPrecision, lfClipPrecision, lfQuality,   lfPitchAndFamily};
    std::memcpy(p + 20, bytes, 8);
    std::memcpy(p + 28, lfFaceName, kFaceSize);
    return b;
}

void LogFont::overlay(const QByteArray& bytes)
{
    // The input is laid over the current record's bytes and the whole is decoded again, so no
    // field needs its own length check. Two bytes 78 56 over a height of 0x1234 give 0x5678, with
    // the upper half of the field kept.
    QByteArray all = toBytes();
    const int n = int(std::min<qsizetype>(bytes.size(), kSize));
    std::memcpy(all.data(), bytes.constData(), size_t(n));
    const char* p = all.constData();
    lfHeight = getInt(p + 0);
    lfWidth = getInt(p + 4);
    lfEscapement = getInt(p + 8);
    lfOrientation = getInt(p + 12);
    lfWeight = getInt(p + 16);
    std::uint8_t* fields[8] = {&lfItalic,       &lfUnderline,     &lfStrikeOut, &lfCharSet,
                               &lfOutPrecision, &lfClipPrecision, &lfQuality,   &lfPitchAndFamily};
    for (int i = 0; i < 8; ++i)
        *fields[i] = std::uint8_t(p[20 + i]);
    std::memcpy(lfFaceName, p + 28, kFaceSize);
}

QString LogFont::faceName() const
{
    QString s;
    // A name taken in by overlay may fill all 32 bytes without a terminator, so the loop is
    // bounded by the array as well as by the zero.
    for (int i = 0; i < kFaceSize && lfFaceName[i]; ++i)
        s += fromCp1252(static_cast<unsigned char>(lfFaceName[i]));
    return s;
}

void LogFont::setFaceName(const QString& face)
{
    // Clearing the whole array ends the name, since the loop stops at 31 characters, and removes
    // the tail of a longer old name, which would otherwise be stored and make equal fonts compare
    // unequal.
    std::memset(lfFaceName, 0, kFaceSize);
    for (int i = 0; i < face.size() && i < kFaceSize - 1; ++i)
        lfFaceName[i] = toCp1252(face[i]);
}

QFont LogFont::toQFont(int dpi) const
{
    QFont font(faceName());
    // At 96 dpi a height of -13 gives 9.75 points. A height of 0 sets no size, so the font keeps
    // its default.
    if (lfHeight < 0) {
        font.setPointSizeF(-double(lfHeight) * 72.0 / dpi); // the least height has no negation as an int
    } else if (lfHeight > 0) {
        // A cell height: the character height is that less the font's
        // internal leading, which only the font itself can tell.
        QFont cell = font;
        cell.setPixelSize(lfHeight);
        // Takes the ratio of cell to character height as the same at nearby sizes. If a 16-pixel
        // font measures 20 high, a cell of 16 needs 16 * 16 / 20 = 12.8 pixels.
        const double cellHeight = QFontMetricsF(cell).height();
        const double chars = cellHeight > 0 ? lfHeight * (lfHeight / cellHeight) : lfHeight;
        font.setPointSizeF(chars * 72.0 / dpi);
    }
    // QFont takes weights from 1 to 1000, so a stored value outside that range is clamped before
    // it gets there.
    font.setWeight(lfWeight == 0 ? QFont::Normal : QFont::Weight(std::clamp<std::int32_t>(lfWeight, 1, 1000)));
    font.setItalic(lfItalic != 0);
    font.setUnderline(lfUnderline != 0);
    font.setStrikeOut(lfStrikeOut != 0);
    if (const QFont::StyleHint hint = styleHintOf(lfPitchAndFamily); hint != QFont::AnyStyle)
        font.setStyleHint(hint);
    if ((lfPitchAndFamily & 3) == FIXED_PITCH)
        font.setFixedPitch(true);
    return font;
}

LogFont LogFont::fromQFont(const QFont& font, int dpi, const LogFont& madeFrom)
{
    LogFont r = madeFrom;
    // The old record goes through the same conversion as the font did, so what the conversion
    // loses is lost on both sides and only real changes show up. That keeps a positive cell
    // height, a weight of 0 or an unmappable face name byte as stored, as long as the matching
    // property was not touched.
    const QFont made = madeFrom.toQFont(dpi);
    if (font.family() != made.family())
        r.setFaceName(font.family());
    // The tolerance absorbs rounding between points and pixels. A new size is written as a
    // character height: 12 points at 96 dpi becomes -16, even if the old record held a cell
    // height.
    const double pixels = charPixels(font, dpi);
    // A record of no height stands for whatever size a font gets by default,
    // so a font with a size of its own says it.
    if (pixels > 0 && (madeFrom.lfHeight == 0 || std::abs(pixels - charPixels(made, dpi)) > 0.01))
        r.lfHeight = -std::int32_t(std::lround(pixels));
    if (font.weight() != made.weight())
        r.lfWeight = font.weight();
    if (font.italic() != made.italic())
        r.lfItalic = font.italic() ? 1 : 0;
    if (font.underline() != made.underline())
        r.lfUnderline = font.underline() ? 1 : 0;
    if (font.strikeOut() != made.strikeOut())
        r.lfStrikeOut = font.strikeOut() ? 1 : 0;
    // Only the family nibble is replaced: 0x22 (swiss, variable pitch) changed to Serif becomes
    // 0x12.
    if (font.styleHint() != made.styleHint())
        r.lfPitchAndFamily = std::uint8_t((r.lfPitchAndFamily & 0x0F) | familyOf(font.styleHint()));
    if (font.fixedPitch() != made.fixedPitch())
        r.lfPitchAndFamily =
            std::uint8_t((r.lfPitchAndFamily & 0xF0) | (font.fixedPitch() ? FIXED_PITCH : VARIABLE_PITCH));
    return r;
}

// The default record has height 0, so any size the font carries is written.
LogFont LogFont::fromQFont(const QFont& font, int dpi) { return fromQFont(font, dpi, LogFont()); }

std::uint8_t charSetForWritingSystem(QFontDatabase::WritingSystem script, std::uint8_t current)
{
    switch (script) {
    case QFontDatabase::Latin:
        // These sets all cover Latin text, so a stored Turkish 162 survives choosing Latin, while
        // Greek 161 or the default set 1 becomes ANSI.
        switch (current) {
        case ANSI_CHARSET:
        case TURKISH_CHARSET:
        case EASTEUROPE_CHARSET:
        case BALTIC_CHARSET:
        case VIETNAMESE_CHARSET:
            return current;
        default:
            return ANSI_CHARSET;
        }
    case QFontDatabase::Greek:
        return GREEK_CHARSET;
    case QFontDatabase::Cyrillic:
        return RUSSIAN_CHARSET;
    case QFontDatabase::Hebrew:
        return HEBREW_CHARSET;
    case QFontDatabase::Arabic:
        return ARABIC_CHARSET;
    case QFontDatabase::Thai:
        return THAI_CHARSET;
    case QFontDatabase::Vietnamese:
        return VIETNAMESE_CHARSET;
    case QFontDatabase::SimplifiedChinese:
        return GB2312_CHARSET;
    case QFontDatabase::TraditionalChinese:
        return CHINESEBIG5_CHARSET;
    case QFontDatabase::Japanese:
        return SHIFTJIS_CHARSET;
    case QFontDatabase::Korean:
        return HANGEUL_CHARSET;
    case QFontDatabase::Symbol:
        return SYMBOL_CHARSET;
    default:
        return current;
    }
}
