#pragma once
/*
 * The font description record that the list font is stored as: 60 bytes,
 * little-endian, laid out as Windows describes a font (LOGFONTA), so a value
 * written by the program on Windows reads here and the other way round.
 *
 *   offset  size  field
 *        0     4  lfHeight       < 0: character height in pixels at the
 *                                screen's logical resolution; > 0: cell
 *                                height; 0: the default size
 *        4     4  lfWidth        average character width, 0 = from the height
 *        8     4  lfEscapement   tenths of a degree
 *       12     4  lfOrientation  tenths of a degree
 *       16     4  lfWeight       100..900 (400 normal, 700 bold), 0 = default
 *       20     1  lfItalic
 *       21     1  lfUnderline
 *       22     1  lfStrikeOut
 *       23     1  lfCharSet      0 ANSI, 1 default, 161 Greek, 204 Russian, ...
 *       24     1  lfOutPrecision
 *       25     1  lfClipPrecision
 *       26     1  lfQuality
 *       27     1  lfPitchAndFamily  low 2 bits pitch, high 4 bits family
 *       28    32  lfFaceName     Windows-1252, zero-terminated
 *
 * QFont carries face, size, weight, italic, underline and strike-out. The
 * other fields (character set, width, angles, precisions, quality) have no
 * place in a QFont, so the record a font was made from travels with it and
 * fills them in again (see fromQFont).
 */
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <cstdint>

struct LogFont {
    static constexpr int kSize = 60;
    static constexpr int kFaceSize = 32;

    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[kFaceSize] = {};

    bool operator==(const LogFont&) const = default;

    // The 60 bytes as stored, little-endian whatever the machine.
    QByteArray toBytes() const;
    // Replaces the leading bytes.size() bytes of the record (at most 60); the
    // rest keeps its values. A short value therefore changes only the fields
    // it reaches, and a field it cuts through keeps its remaining bytes.
    void overlay(const QByteArray& bytes);
    static LogFont fromBytes(const QByteArray& bytes)
    {
        LogFont f;
        f.overlay(bytes);
        return f;
    }

    // Face name: at most 31 characters, in Windows-1252 (others become "?").
    QString faceName() const;
    void setFaceName(const QString& face);

    // The font this record describes, sizes at `dpi` pixels per inch.
    QFont toQFont(int dpi) const;
    // The record of `font`: `madeFrom` (the record the font was made from)
    // with every field the font carries and changed written over it. A font
    // that is exactly what `madeFrom` makes gives `madeFrom` back unchanged,
    // so a stored record survives being loaded and stored again bit for bit.
    static LogFont fromQFont(const QFont& font, int dpi, const LogFont& madeFrom);
    static LogFont fromQFont(const QFont& font, int dpi);
};
static_assert(sizeof(LogFont) == LogFont::kSize, "the record is exactly the 60 bytes it is stored as");

// Character set values of the record.
enum : std::uint8_t {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    SHIFTJIS_CHARSET = 128,
    HANGEUL_CHARSET = 129,
    GB2312_CHARSET = 134,
    CHINESEBIG5_CHARSET = 136,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    VIETNAMESE_CHARSET = 163,
    HEBREW_CHARSET = 177,
    ARABIC_CHARSET = 178,
    BALTIC_CHARSET = 186,
    RUSSIAN_CHARSET = 204,
    THAI_CHARSET = 222,
    EASTEUROPE_CHARSET = 238,
    OEM_CHARSET = 255,
};

// The character set for a script chosen in the font dialog. `current` is
// kept when the dialog names no script, when the script has no character
// set of its own, or when `current` already belongs to the script (Turkish,
// Central European and Baltic are all Latin to Qt).
std::uint8_t charSetForWritingSystem(QFontDatabase::WritingSystem script, std::uint8_t current);
