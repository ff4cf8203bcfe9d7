// Captions packed into a store, and a list's captions kept in one while
// they are replaced over and over.
#include "checklist/CaptionStore.h"
#include "checklist/ListItems.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(CaptionStore, TextsComeBackAsTheyWentIn)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("milk"),
        u"Café crème ÿ"_qs,
        u"€uro"_qs,
        u"Ωmega and ÿ"_qs,
        QString(QChar(0)) + u"a"_qs,
        u"😀 wide"_qs,
        QString(3000, QLatin1Char('x')),
        QString(600000, QChar(0x100)),
    };
    CaptionStore store;
    std::vector<CaptionStore::Text> stored;
    for (const QString& text : texts)
        stored.push_back(store.add(QStringView(text)));
    stored.push_back(store.add(QAnyStringView(QUtf8StringView("Gr\xC3\xBC\xC3\x9F"
                                                              "e"))));
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(stored[i].view().toString(), texts[i]) << i;
        // Latin-1 where every character fits in it.
        const bool fits = std::all_of(texts[i].begin(), texts[i].end(), [](QChar c) { return c.unicode() < 0x100; });
        EXPECT_EQ(stored[i].wide, !fits) << i;
    }
    EXPECT_EQ(stored.back().view().toString(), u"Grüße"_qs);
    EXPECT_FALSE(stored.back().wide);

    // Taken over by another store, the texts stay where they are.
    CaptionStore other;
    const CaptionStore::Text first = other.add(QStringView(u"first"));
    other.take(std::move(store));
    store.add(QStringView(u"the emptied store is filled again"));
    EXPECT_EQ(first.view().toString(), u"first"_qs);
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(stored[i].view().toString(), texts[i]) << i;
}

// A store told how much is coming makes its next block ready ahead; texts
// across many blocks, some wide, come back whole, before and after a take.
TEST(CaptionStore, ExpectedTextsAcrossBlocksComeBackWhole)
{
    auto textOf = [](int i) {
        QString text = QString::number(i).repeated(1 + i % 97);
        if (i % 5 == 0)
            text += QChar(0x3A9);
        return text;
    };
    CaptionStore store;
    store.expect(qsizetype(12) << 20);
    std::vector<CaptionStore::Text> stored;
    for (int i = 0; i < 40000; ++i)
        stored.push_back(store.add(QStringView(textOf(i))));
    ASSERT_GT(store.bytes(), qsizetype(6) << 20) << "the texts must span several blocks";
    CaptionStore list;
    list.take(std::move(store));
    for (int i = 0; i < 40000; ++i)
        ASSERT_EQ(stored[std::size_t(i)].view().toString(), textOf(i)) << i;
}

// Replacing captions leaves their old texts behind; once that garbage
// outgrows what is in use, the list moves its captions to a fresh store.
// Every caption must come through the moves, one set from another item's
// text included.
TEST(ListCaptions, SurviveBeingReplacedUntilTheStoreIsRenewed)
{
    ListItems items;
    constexpr int kItems = 1000;
    for (int i = 0; i < kItems; ++i)
        items.Add()->setCaption(QStringLiteral("item %1").arg(i));
    const QString wide = u"Ω "_qs;
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < kItems; ++i) {
            QString caption = QString(200, QLatin1Char(char('a' + round % 26))) + QString::number(i);
            if (i % 3 == 0)
                caption.prepend(wide);
            items.Item(i)->setCaption(caption);
        }
        // An item's caption from its neighbour's text, without a copy first.
        items.Item(0)->setCaption(items.Item(1)->Text());
    }
    for (int i = 1; i < kItems; ++i) {
        QString expected = QString(200, QLatin1Char('a' + 39 % 26)) + QString::number(i);
        if (i % 3 == 0)
            expected.prepend(wide);
        ASSERT_EQ(items.Item(i)->Caption(), expected) << i;
    }
    EXPECT_EQ(items.Item(0)->Caption(), items.Item(1)->Caption());
    // Deleting items leaves garbage too, and the rest stay readable.
    while (items.Count() > 10)
        items.Delete(items.Count() - 1);
    EXPECT_EQ(items.Item(9)->Caption(), wide + QString(200, QLatin1Char('a' + 39 % 26)) + QStringLiteral("9"));
}

// A kept version of the list shares its captions instead of copying them:
// what it holds must read the same after the list renewed its store, was
// cleared and filled again with other texts (which reuses freed blocks).
TEST(ListCaptions, HeldTextsOutliveTheListsStore)
{
    ListItems items;
    constexpr int kItems = 1000;
    auto captionOf = [](int i) { return (i % 4 == 0 ? u"Ω "_qs : QString()) + QStringLiteral("kept %1").arg(i); };
    for (int i = 0; i < kItems; ++i)
        items.Add()->setCaption(captionOf(i));
    CaptionStore::Hold hold = items.HoldTexts();
    std::vector<CaptionStore::Text> kept;
    for (int i = 0; i < kItems; ++i)
        kept.push_back(items.Item(i)->StoredText());
    // Enough replaced captions to make the list move to a fresh store.
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < kItems; ++i)
            items.Item(i)->setCaption(QString(300, QLatin1Char(char('a' + round % 26))) + QString::number(i));
    }
    items.Clear();
    for (int i = 0; i < 20 * kItems; ++i)
        items.Add()->setCaption(QString(300, QLatin1Char('z')));
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(kept[std::size_t(i)].view().toString(), captionOf(i)) << i;
}
