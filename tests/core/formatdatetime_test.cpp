// Delphi-style date-time patterns.
#include "ParamName.h"
#include "core/FormatDateTime.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Runs a table of patterns through FormatDateTime, each row a test of its own that compares the
// text for one moment. Most rows share kMorning, whose day, month, hour, minute and second are
// single digits, so a missing or surplus leading zero shows. Test names are built from pattern and
// expected text, so no two rows may agree in both. The last test stands apart because it changes
// the default locale of the whole process.
struct Case {
    const char* pattern;
    QDateTime when;
    const char* expected;
};

QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Wednesday, 7 March 2012, 9:05:03.042 in the morning.
const QDateTime kMorning = at(2012, 3, 7, 9, 5, 3, 42);

// Adds nothing of its own; it only ties the Case rows to the test body.
class FormatDateTimeTable : public ::testing::TestWithParam<Case> {};

TEST_P(FormatDateTimeTable, Formats)
{
    const Case& c = GetParam();
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), c.when).toStdString(), c.expected)
        << "pattern \"" << c.pattern << "\"";
}

// In "hh:mm dd/mm" the first mm follows an hour code and gives the minutes, 05; the second follows
// the day and gives the month, 03. In "hh 'x' hh am/pm" at 15:00 only the hour next to the marker
// turns to the 12-hour clock: 15, then 03.
INSTANTIATE_TEST_SUITE_P(
    Codes, FormatDateTimeTable,
    ::testing::Values(
        // The log's default pattern.
        Case{"dd mmm yyyy hh:mm:ss", kMorning, "07 Mar 2012 09:05:03"},
        Case{"dd mmm yyyy hh:mm:ss", at(1999, 12, 31, 23, 59, 58), "31 Dec 1999 23:59:58"},
        // Numbers with and without leading zeros.
        Case{"d/m/yy h:n:s", kMorning, "7/3/12 9:5:3"}, Case{"yyyy-mm-dd", kMorning, "2012-03-07"},
        Case{"yy", at(2005, 1, 1, 0, 0, 0), "05"}, Case{"y", at(2005, 1, 1, 0, 0, 0), "05"},
        Case{"yyy", at(2005, 1, 1, 0, 0, 0), "2005"}, Case{"hh:nn:ss.zzz", kMorning, "09:05:03.042"},
        Case{"s.z", kMorning, "3.42"},
        // Names.
        Case{"ddd dddd", kMorning, "Wed Wednesday"}, Case{"mmm mmmm", kMorning, "Mar March"},
        // Composite codes and the empty pattern.
        Case{"ddddd", kMorning, "7 Mar 2012"}, Case{"dddddd", kMorning, "Wednesday, 7 March 2012"},
        Case{"t", kMorning, "09:05"}, Case{"tt", kMorning, "09:05:03"}, Case{"c", kMorning, "7 Mar 2012 09:05:03"},
        Case{"", kMorning, "7 Mar 2012 09:05:03"}, Case{"", at(2012, 3, 7, 0, 0, 0), "7 Mar 2012 00:00:00"},
        // m is minutes after an hour code or before a seconds code.
        Case{"h:m", kMorning, "9:5"}, Case{"hh mm", kMorning, "09 05"}, Case{"hh 'h' mm", kMorning, "09 h 05"},
        Case{"mm:ss", kMorning, "05:03"}, Case{"m/d", kMorning, "3/7"}, Case{"hh:mm dd/mm", kMorning, "09:05 07/03"},
        Case{"hh mmm", kMorning, "09 Mar"},
        // Letter case does not matter.
        Case{"DD MMM YYYY HH:MM:SS", kMorning, "07 Mar 2012 09:05:03"},
        // 12-hour clock.
        Case{"h:mm am/pm", kMorning, "9:05 am"}, Case{"h:mm am/pm", at(2012, 3, 7, 21, 5, 0), "9:05 pm"},
        Case{"hh AM/PM", at(2012, 3, 7, 0, 30, 0), "12 AM"}, Case{"hh AM/PM", at(2012, 3, 7, 12, 30, 0), "12 PM"},
        Case{"h a/p", at(2012, 3, 7, 15, 0, 0), "3 p"}, Case{"h ampm", kMorning, "9 AM"},
        Case{"hh 'x' hh am/pm", at(2012, 3, 7, 15, 0, 0), "15 x 03 pm"},
        // Literals.
        Case{"'dd' \"mm\" yyyy", kMorning, "dd mm 2012"}, Case{"'it''s'", kMorning, "its"},
        Case{"yyyy 'open", kMorning, "2012 open"}, Case{"[dd] - Q", kMorning, "[07] - Q"}),
    // "hh_mm_am_pm_is_9_05_am": the pattern and what it gives.
    [](const auto& row) { return literalName(row.param.pattern) + "_is_" + literalName(row.param.expected); });

TEST(FormatDateTime, NamesDoNotFollowTheUserLocale)
{
    // A default-constructed QLocale is the current default, so it must be taken before setDefault.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = FormatDateTime(QStringLiteral("ddd dd mmm mmmm yyyy"), at(2012, 12, 3, 10, 0, 0));
    // Put back before the check, so later tests do not run under the German locale.
    QLocale::setDefault(previous);
    EXPECT_EQ(text, QStringLiteral("Mon 03 Dec December 2012"));
}

} // namespace
