// The matcher of captions, over Latin-1 and UTF-16 captions alike.
#include "checklist/CaptionMatcher.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <random>

namespace {

// One search and its outcome. Text and caption are kept as UTF-16 so that the same row can be
// tried against both kinds of storage.
struct MatchCase {
    const char* name;
    const char16_t* text;
    const char16_t* caption;
    Qt::CaseSensitivity cs;
    CaptionMatcher::Mode mode;
    bool expected;
};

constexpr auto CI = Qt::CaseInsensitive;
constexpr auto CS = Qt::CaseSensitive;
constexpr auto Contains = CaptionMatcher::Contains;
constexpr auto Starts = CaptionMatcher::StartsWith;

// The name of a row is what a failure prints. Some rows guard against a particular shortcut: in
// "overlapping start", aab fails at index 0 of aaab on its third letter, and the match at index 1
// is found only if the search steps on by one and does not skip the letters already compared.
const MatchCase kMatchCases[] = {
    {"within, any case", u"pass", u"Renew PASSPORT", CI, Contains, true},
    {"within, case counts", u"pass", u"Renew PASSPORT", CS, Contains, false},
    {"case counts and agrees", u"PASS", u"Renew PASSPORT", CS, Contains, true},
    {"at the very end", u"port", u"passport", CI, Contains, true},
    {"whole caption", u"passport", u"Passport", CI, Contains, true},
    {"longer than the caption", u"passports", u"passport", CI, Contains, false},
    {"overlapping start", u"aab", u"aaab", CI, Contains, true},
    {"empty text finds nothing", u"", u"anything", CI, Contains, false},
    {"empty caption", u"a", u"", CI, Contains, false},
    {"an accent is not ignored", u"cafe", u"Café", CI, Contains, false},
    {"no accent is added", u"café", u"Cafe", CI, Contains, false},
    {"accented capital, any case", u"CAFÉ", u"un café noir", CI, Contains, true},
    {"accented capital, case counts", u"CAFÉ", u"un café noir", CS, Contains, false},
    {"text beyond Latin-1 folds into it", u"Ÿes", u"ÿes", CI, Contains, true},
    {"Greek capital mu finds the micro sign", u"Μ", u"5 µg", CI, Contains, true},
    {"text beyond Latin-1, case counts", u"Ÿ", u"ÿ", CS, Contains, false},
    {"Greek in any case", u"ΣΟΦΊΑ", u"η σοφία", CI, Contains, true},
    {"outside the basic plane, any case", u"𐐨𐐩", u"x 𐐀𐐁 y", CI, Contains, true},
    {"outside the basic plane, case counts", u"𐐨", u"𐐀", CS, Contains, false},
    {"a lone surrogate half is a character", u"\xD801", u"a\xD801", CI, Contains, true},
    {"sharp s stays one letter", u"ss", u"Straße", CI, Contains, false},
    {"starts with, any case", u"pa", u"Passport", CI, Starts, true},
    {"starts with: only at the start", u"ss", u"Passport", CI, Starts, false},
    {"starts with, case counts", u"pa", u"Passport", CS, Starts, false},
    {"starts with, longer", u"Passports", u"Passport", CI, Starts, false},
    {"starts with a space", u"buy m", u"Buy milk", CI, Starts, true},
};

// Each case against the caption as the store keeps it (Latin-1 where it
// fits) and as UTF-16.
TEST(CaptionMatcher, MatchesLatin1AndUtf16CaptionsAlike)
{
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(c.name);
        const CaptionMatcher matcher(QStringView(c.text), c.cs, c.mode);
        // Reads up to the terminating zero, so a caption in the table cannot itself contain a zero
        // character.
        const QString caption = QString::fromUtf16(c.caption);
        EXPECT_EQ(matcher.matches(QStringView(caption)), c.expected) << "UTF-16";
        // toLatin1 cannot keep a character outside Latin-1, so only a caption that survives the
        // way there and back is tried in that form. "Café" is tried twice, "η σοφία" only as
        // UTF-16.
        const QByteArray latin1 = caption.toLatin1();
        if (QString::fromLatin1(latin1) == caption) {
            EXPECT_EQ(matcher.matches(QLatin1StringView(latin1)), c.expected) << "Latin-1";
        }
    }
}

// Random texts over letters that fold in every way, against QString's own search.
TEST(CaptionMatcher, AgreesWithQStringOnRandomTexts)
{
    const QString alphabet = QStringLiteral("aAbBéÉÿßµ Σσς") + QString::fromUtf16(u"𐐀𐐨");
    // Whole code points, so that a letter outside the basic plane is drawn as one and not as half
    // a surrogate pair: 15 letters here, though the string has 17 UTF-16 units.
    const QList<uint> letters = alphabet.toUcs4();
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    // The length is counted in letters and runs from 0 to maxLength, so empty captions and empty
    // texts occur as well.
    const auto randomText = [&](int maxLength, bool latin1) {
        QString s;
        const int n = int(rng() % std::uint32_t(maxLength + 1));
        for (int i = 0; i < n; ++i) {
            uint c = letters[qsizetype(rng() % std::uint32_t(letters.size()))];
            // Letters that Latin-1 cannot hold become a, which keeps the caption storable as
            // Latin-1. That is 5 of the 15, so a is drawn more often in those captions.
            if (latin1 && c > 0xFF)
                c = 'a';
            s += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        }
        return s;
    };
    for (int round = 0; round < 4000; ++round) {
        // Even rounds store the caption as Latin-1, odd ones as UTF-16. The text is drawn from all
        // letters in both, so a Greek text also meets a Latin-1 caption.
        const bool latin1 = round % 2 == 0;
        const QString caption = randomText(8, latin1);
        const QString text = randomText(3, false);
        for (Qt::CaseSensitivity cs : {CI, CS}) {
            // The first matcher names no mode and so relies on the default being a search anywhere
            // in the caption.
            const CaptionMatcher within(text, cs), start(text, cs, Starts);
            // QString finds an empty text in every string, while the matcher is to find it in
            // none, so that case is set apart before comparing.
            const bool contains = !text.isEmpty() && caption.contains(text, cs);
            const bool starts = !text.isEmpty() && caption.startsWith(text, cs);
            // Has to outlive stored, which in even rounds is only a view of these bytes.
            const QByteArray bytes = caption.toLatin1();
            const QAnyStringView stored = latin1 ? QAnyStringView(QLatin1StringView(bytes)) : QAnyStringView(caption);
            ASSERT_EQ(within.matches(stored), contains)
                << caption.toStdString() << " / " << text.toStdString() << " " << cs;
            ASSERT_EQ(start.matches(stored), starts)
                << caption.toStdString() << " / " << text.toStdString() << " " << cs;
        }
    }
}

} // namespace
