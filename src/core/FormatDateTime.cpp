/*
 * Turns a date-time into text by walking a pattern once from left to right and appending to one
 * output string. Quoted text and non-letters are copied; a letter starts a code, and its branch in
 * run() moves the position past what it used. Two codes depend on their surroundings: "m" looks at
 * the codes on either side, and the hour looks ahead for an am/pm code. Composite codes run a
 * second Formatter over a fixed layout into the same output.
 */
#include "core/FormatDateTime.h"

#include <QLocale>

namespace {

// Fixed English layouts for the composite codes (those of the C locale,
// without its time-zone suffix).
const QString kShortDate = QStringLiteral("d mmm yyyy");
const QString kLongDate = QStringLiteral("dddd, d mmmm yyyy");
const QString kShortTime = QStringLiteral("hh:nn");
const QString kLongTime = QStringLiteral("hh:nn:ss");

// Folds ASCII letters only; other characters come back unchanged and so are never taken for codes.
char16_t upper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') ? char16_t(u - 'a' + 'A') : u;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = upper(c);
    return u >= 'A' && u <= 'Z';
}

bool startsWithNoCase(QStringView text, qsizetype pos, QLatin1StringView what)
{
    return text.mid(pos).startsWith(what, Qt::CaseInsensitive);
}

// The digit count is a minimum width: 7 with two digits gives "07", while 12 with one digit still
// gives "12".
void appendNumber(QString& out, int value, int digits) { out += QString::number(value).rightJustified(digits, u'0'); }

class Formatter {
public:
    Formatter(QStringView pattern, const QDateTime& dt) : p(pattern), date(dt.date()), time(dt.time()), dateTime(dt) {}

    void run(QString& out);

private:
    // Number of consecutive copies of the letter at i (any case).
    qsizetype runLength(qsizetype i) const
    {
        // Needs i inside the pattern. Mixed case is one run, so "Mm" counts 2.
        const char16_t u = upper(p[i]);
        qsizetype n = 1;
        while (i + n < p.size() && upper(p[i + n]) == u)
            ++n;
        return n;
    }

    // Index just past a quoted literal that starts at i.
    qsizetype skipQuoted(qsizetype i) const
    {
        const QChar quote = p[i];
        qsizetype j = i + 1;
        while (j < p.size() && p[j] != quote)
            ++j;
        // An unterminated literal ends at the pattern's size. A doubled quote is no escape:
        // 'it''s' reads as two literals and gives "its".
        return j < p.size() ? j + 1 : j;
    }

    // The next letter code at or after i, outside quoted literals (0 if none).
    char16_t nextLetter(qsizetype i) const
    {
        while (i < p.size()) {
            const QChar c = p[i];
            if (c == u'\'' || c == u'"') {
                i = skipQuoted(i);
                continue;
            }
            // Letters without a meaning count too: in "m x s" the next letter is X, so that "m"
            // stays a month.
            if (isAsciiLetter(c))
                return upper(c);
            ++i;
        }
        return 0;
    }

    // Whether an am/pm code follows before the next hour code.
    bool twelveHourClockFrom(qsizetype i) const
    {
        while (i < p.size()) {
            const QChar c = p[i];
            if (c == u'\'' || c == u'"') {
                i = skipQuoted(i);
                continue;
            }
            const char16_t u = upper(c);
            if (u == 'H')
                return false;
            // The first "a" outside quotes decides: one that starts no am/pm code ends the search
            // with false, even if a real code comes later.
            if (u == 'A')
                return startsWithNoCase(p, i, QLatin1StringView("am/pm"))
                    || startsWithNoCase(p, i, QLatin1StringView("a/p"))
                    || startsWithNoCase(p, i, QLatin1StringView("ampm"));
            ++i;
        }
        return false;
    }

    // The fixed layouts hold no composite codes, so this never recurses further.
    void nested(QString& out, const QString& layout) const
    {
        // The inner formatter sees only its own layout, so an am/pm code in the outer pattern does
        // not reach it: "t am/pm" at 15:04 gives "15:04 pm".
        Formatter inner(layout, dateTime);
        inner.run(out);
    }

    QStringView p;
    QDate date;
    QTime time;
    QDateTime dateTime;
};

void Formatter::run(QString& out)
{
    const QLocale c = QLocale::c();
    char16_t lastToken = 0;
    qsizetype i = 0;
    while (i < p.size()) {
        const QChar ch = p[i];
        if (ch == u'\'' || ch == u'"') {
            const qsizetype end = skipQuoted(i);
            // Drops the closing quote if there is one. The test end > i + 1 keeps a lone quote at
            // the end of the pattern from being taken as its own closing quote; it then adds
            // nothing.
            const qsizetype closing = (end > i + 1 && p[end - 1] == ch) ? end - 1 : end;
            out += p.mid(i + 1, closing - i - 1);
            i = end;
            continue;
        }
        if (!isAsciiLetter(ch)) {
            out += ch;
            ++i;
            continue;
        }

        char16_t token = upper(ch);
        const qsizetype count = runLength(i);
        if (token == 'M' && count <= 2 && (lastToken == 'H' || nextLetter(i + count) == 'S'))
            token = 'N';
        // Stored after "m" may have become N, so minutes do not count as an hour code for the next
        // "m": in "hh:mm mm" the second "mm" is the month. Literals and punctuation never get here
        // and leave it as it was.
        lastToken = token;

        switch (token) {
        case 'D':
            if (count == 1)
                appendNumber(out, date.day(), 1);
            else if (count == 2)
                appendNumber(out, date.day(), 2);
            else if (count == 3)
                out += c.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (count == 4)
                out += c.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else
                nested(out, count == 5 ? kShortDate : kLongDate);
            i += count;
            break;
        case 'M':
            if (count <= 2)
                appendNumber(out, date.month(), int(count));
            else if (count == 3)
                out += c.monthName(date.month(), QLocale::ShortFormat);
            else
                out += c.monthName(date.month(), QLocale::LongFormat);
            i += count;
            break;
        case 'Y':
            if (count <= 2)
                appendNumber(out, date.year() % 100, 2);
            else
                appendNumber(out, date.year(), 4);
            i += count;
            break;
        case 'H': {
            int hour = time.hour();
            if (twelveHourClockFrom(i + count)) {
                // Maps 0 and 12 to 12, and 15 to 3.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            appendNumber(out, hour, count == 1 ? 1 : 2);
            i += count;
            break;
        }
        case 'N':
            appendNumber(out, time.minute(), count == 1 ? 1 : 2);
            i += count;
            break;
        case 'S':
            appendNumber(out, time.second(), count == 1 ? 1 : 2);
            i += count;
            break;
        case 'Z':
            // Two or more letters give three digits: 7 ms is "7" for "z" and "007" for "zz".
            appendNumber(out, time.msec(), count == 1 ? 1 : 3);
            i += count;
            break;
        case 'T':
            nested(out, count == 1 ? kShortTime : kLongTime);
            i += count;
            break;
        case 'C':
            nested(out, kShortDate);
            out += u' ';
            nested(out, kLongTime);
            // Moves on by one letter, not by the run, so "cc" writes the date and time twice.
            i += 1;
            break;
        case 'A': {
            const bool pm = time.hour() >= 12;
            if (startsWithNoCase(p, i, QLatin1StringView("am/pm"))) {
                // Copies the half that applies from the pattern itself, which keeps its letter
                // case: "Am/Pm" at 15:00 gives "Pm".
                out += pm ? p.mid(i + 3, 2) : p.mid(i, 2);
                i += 5;
            } else if (startsWithNoCase(p, i, QLatin1StringView("a/p"))) {
                out += pm ? p[i + 2] : p[i];
                i += 3;
            } else if (startsWithNoCase(p, i, QLatin1StringView("ampm"))) {
                out += pm ? c.pmText() : c.amText();
                i += 4;
            } else {
                // Only this letter is used up, and what follows is read as codes again: an
                // unquoted "at" at 09:05 gives "a09:05".
                out += ch;
                i += 1;
            }
            break;
        }
        default:
            // Letters without a meaning stand for themselves.
            out += ch;
            i += 1;
            break;
        }
    }
}

} // namespace

QString FormatDateTime(const QString& pattern, const QDateTime& dateTime)
{
    QString out;
    out.reserve(pattern.size() + 16);
    // The formatter holds only a view of the pattern, so the pattern's text must outlive it; both
    // the literal and the caller's string do.
    Formatter f(pattern.isEmpty() ? QStringView(u"c") : QStringView(pattern), dateTime);
    f.run(out);
    return out;
}
