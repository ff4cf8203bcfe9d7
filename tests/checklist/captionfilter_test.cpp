// The quick "no such caption" answer of the duplicate-name check: it may
// answer "maybe" for a caption that is not there, never "no" for one that is.
#include "checklist/CaptionFilter.h"

#include <QString>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

TEST(CaptionFilter, ACaptionInAnyLetterCaseIsNeverMissed)
{
    // Each pair is equal to a case-insensitive comparison; the filter holds
    // the first and is asked for the second, in both kinds of storage.
    struct Case {
        QString held, asked;
    };
    const Case cases[] = {
        {QStringLiteral("Milk"), QStringLiteral("mILK")},
        {QStringLiteral("Call the plumber about the sink"), QStringLiteral("CALL THE PLUMBER ABOUT THE SINK")},
        {QStringLiteral("Caf\u00e9 au lait"), QStringLiteral("CAF\u00c9 AU LAIT")},
        {QStringLiteral("\u00b5g of salt"), QStringLiteral("\u039cg of salt")}, // micro sign and Greek mu
        {QStringLiteral("\u03a3\u039f\u03a6\u0399\u0391"), QStringLiteral("\u03c3\u03bf\u03c6\u03b9\u03b1")},
        {QStringLiteral("\U00010400 Deseret"), QStringLiteral("\U00010428 deseret")},
        {QStringLiteral("end \U00010400"), QStringLiteral("END \U00010428")},
        {QString(), QString()},
        {QStringLiteral("x"), QStringLiteral("X")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        ASSERT_EQ(QAnyStringView::compare(c.held, c.asked, Qt::CaseInsensitive), 0) << "the case itself";
        CaptionFilter filter;
        EXPECT_FALSE(filter.mayHold(c.asked)) << "nothing added yet";
        filter.add(c.held);
        EXPECT_TRUE(filter.mayHold(c.asked));
        EXPECT_TRUE(filter.mayHold(c.held));
        // Latin-1 storage, where the captions fit it.
        const QByteArray latin1 = c.held.toLatin1();
        if (QString::fromLatin1(latin1) == c.held) {
            CaptionFilter narrow;
            narrow.add(QLatin1StringView(latin1));
            EXPECT_TRUE(narrow.mayHold(c.asked)) << "held as Latin-1";
        }
        const QByteArray askedLatin1 = c.asked.toLatin1();
        if (QString::fromLatin1(askedLatin1) == c.asked) {
            EXPECT_TRUE(filter.mayHold(QLatin1StringView(askedLatin1))) << "asked as Latin-1";
        }
    }
}

TEST(CaptionFilter, MostAbsentCaptionsAreToldApartAtOnce)
{
    // Captions of one length and one pattern, told apart by a number in
    // the middle and at the end.
    CaptionFilter filter;
    for (int i = 0; i < 100000; ++i)
        filter.add(QStringLiteral("item %1 of the list %2").arg(i + 100000).arg(i % 1000 + 1000));
    int maybe = 0;
    for (int i = 100000; i < 110000; ++i)
        maybe += filter.mayHold(QStringLiteral("item %1 of the list %2").arg(i + 100000).arg(i % 1000 + 1000)) ? 1 : 0;
    EXPECT_LT(maybe, 500) << "of 10000 absent captions";
    EXPECT_EQ(filter.added(), 100000u);
    filter.clear();
    EXPECT_FALSE(filter.mayHold(QStringLiteral("item 5 of the list")));
    EXPECT_EQ(filter.added(), 0u);
}

TEST(CaptionFilter, AMillionCaptionsStillSpareMostWalks)
{
    // As full as the filter gets in use: at most one absent caption in 40
    // may send the check through the list.
    CaptionFilter filter;
    char text[32];
    for (int i = 0; i < 1000000; ++i) {
        const int n = std::snprintf(text, sizeof text, "task %d", i);
        filter.add(QLatin1StringView(text, n));
    }
    int maybe = 0;
    for (int i = 0; i < 20000; ++i) {
        const int n = std::snprintf(text, sizeof text, "other task %d", i);
        maybe += filter.mayHold(QLatin1StringView(text, n)) ? 1 : 0;
    }
    EXPECT_LT(maybe, 500) << "of 20000 absent captions";
}

} // namespace

namespace {

// Past what one set of bits holds well, the filter grows: three million
// captions are told apart from absent ones about as well as one million,
// and none of them, in any set, is ever missed.
TEST(CaptionFilter, GrowsWithTheCaptions)
{
    CaptionFilter filter;
    char text[32];
    constexpr int kHeld = 3000000;
    for (int i = 0; i < kHeld; ++i) {
        const int n = std::snprintf(text, sizeof text, "task %d", i);
        filter.add(QLatin1StringView(text, n));
    }
    EXPECT_EQ(filter.added(), std::size_t(kHeld));
    for (int i = 0; i < kHeld; i += 997) {
        const int n = std::snprintf(text, sizeof text, "TASK %d", i);
        ASSERT_TRUE(filter.mayHold(QLatin1StringView(text, n))) << text;
    }
    int maybe = 0;
    for (int i = 0; i < 20000; ++i) {
        const int n = std::snprintf(text, sizeof text, "other task %d", i);
        maybe += filter.mayHold(QLatin1StringView(text, n)) ? 1 : 0;
    }
    EXPECT_LT(maybe, 1000) << "of 20000 absent captions";
    filter.clear();
    EXPECT_FALSE(filter.mayHold(QStringLiteral("task 5")));
}

} // namespace
