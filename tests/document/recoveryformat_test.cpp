// The recovery file: what it gives back when intact, cut short, altered on
// the disk, empty, or written before it had a header.
#include "ParamName.h"
#include "TestFiles.h"
#include "document/RecoveryFormat.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The items of the fixture: three stretches of 16, 16 and 8 items, with
// captions of every kind the store keeps (ASCII, Latin-1, wide, empty), one
// that begins with a byte-order mark and one that holds a NUL.
QStringList fixtureCaptions()
{
    QStringList captions;
    for (int i = 0; i < 40; ++i)
        captions << QStringLiteral("item %1").arg(i);
    captions[3] = QStringLiteral("Café");
    captions[17] = QStringLiteral("Brot 🍞");
    captions[33] = QString();
    captions[25] = QChar(0xFEFF) + QStringLiteral("begins with a byte-order mark");
    captions[26] = QStringLiteral("a NUL") + QChar(0) + QStringLiteral("inside");
    return captions;
}

QStringList shown(const DocumentTexts& items)
{
    QStringList lines;
    for (std::size_t i = 0; i < items.captions.size(); ++i)
        lines << (items.checked[i] ? QStringLiteral("[x] ") : QString()) + items.captions[i].view().toString();
    return lines;
}

DocumentTexts textsOf(const QStringList& captions)
{
    DocumentTexts t;
    for (int i = 0; i < captions.size(); ++i) {
        t.captions.push_back(t.texts.add(QStringView(captions[i])));
        t.checked.push_back(i % 3 == 0);
    }
    return t;
}

class RecoveryFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("recovery.tkr")); }
    // The items read back from `bytes` written to a file.
    RecoveryContents read(const QByteArray& bytes) const
    {
        writeBytes(file(), bytes);
        return readRecoveryFile(file());
    }
};

TEST_F(RecoveryFileTest, AnEmptyListIsAHeaderSealed)
{
    writeRecoveryFile(file(), DocumentTexts{});
    EXPECT_EQ(readBytes(file()), QByteArray("#Tickora recovery 1 0\r\n#ab6b1c1a\r\n"));
    const RecoveryContents back = readRecoveryFile(file());
    EXPECT_FALSE(back.damaged);
    EXPECT_EQ(back.total, 0);
    EXPECT_TRUE(back.items.captions.empty());
}

// What a change to the intact file leaves readable: the stretches of items
// (A: 0-15, B: 16-31, C: 32-39) still whole, and how many the file says it holds.
struct DamageCase {
    const char* name;
    std::function<QByteArray(QByteArray)> change;
    const char* stretches; // readable, in order
    qsizetype total;
    bool damaged;
};

// Where line `n` of `bytes` starts (0 the header; 1-16 stretch A, 17 its
// check line, 18-33 B, 34 its check line, 35-42 C, 43 its check line).
qsizetype lineStart(const QByteArray& bytes, int n)
{
    qsizetype at = 0;
    for (int i = 0; i < n; ++i)
        at = bytes.indexOf('\n', at) + 1;
    return at;
}

QByteArray flipped(QByteArray bytes, qsizetype at, char bit)
{
    bytes[at] = char(bytes[at] ^ bit);
    return bytes;
}

class Damage : public RecoveryFileTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(Damage, GivesBackOnlyTheStretchesStillSealed)
{
    const DamageCase& c = GetParam();
    const QStringList captions = fixtureCaptions();
    writeRecoveryFile(file(), textsOf(captions));
    const RecoveryContents back = read(c.change(readBytes(file())));
    const QStringList all = shown(textsOf(captions));
    QStringList expected;
    for (const char* s = c.stretches; *s; ++s) {
        const int from = (*s - 'A') * 16;
        expected << all.mid(from, std::min(16, int(all.size()) - from));
    }
    EXPECT_EQ(shown(back.items), expected);
    EXPECT_EQ(back.total, c.total);
    EXPECT_EQ(back.damaged, c.damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Recovery, Damage,
    ::testing::Values(
        DamageCase{"intact", [](QByteArray b) { return b; }, "ABC", 40, false},
        DamageCase{"empty", [](QByteArray) { return QByteArray(); }, "", 0, true},
        DamageCase{"cut inside the header", [](QByteArray b) { return b.left(lineStart(b, 1) - 5); }, "", 0, true},
        DamageCase{"cut after the header", [](QByteArray b) { return b.left(lineStart(b, 1)); }, "", 40, true},
        DamageCase{"cut inside the second stretch", [](QByteArray b) { return b.left(lineStart(b, 20) + 3); }, "A", 40,
                   true},
        DamageCase{"cut before a check line", [](QByteArray b) { return b.left(lineStart(b, 34)); }, "A", 40, true},
        DamageCase{"cut after a check line", [](QByteArray b) { return b.left(lineStart(b, 35)); }, "AB", 40, true},
        DamageCase{"cut before the last line end", [](QByteArray b) { return b.chopped(1); }, "AB", 40, true},
        DamageCase{"a bit flipped in a caption", [](QByteArray b) { return flipped(b, lineStart(b, 1) + 2, 0x04); },
                   "BC", 40, true},
        DamageCase{"a tick flipped", [](QByteArray b) { return flipped(b, lineStart(b, 20), 0x01); }, "AC", 40, true},
        DamageCase{"a digit of a check line altered",
                   [](QByteArray b) {
                       const qsizetype at = lineStart(b, 17) + 3;
                       b[at] = b[at] == '0' ? '1' : '0';
                       return b;
                   },
                   "BC", 40, true},
        // The stretch after it is then sealed together with this one, by a check that cannot match.
        DamageCase{"a check line no longer one", [](QByteArray b) { return flipped(b, lineStart(b, 17), 0x01); }, "C",
                   40, true},
        DamageCase{"a line end altered", [](QByteArray b) { return flipped(b, lineStart(b, 5) - 1, 0x01); }, "BC", 40,
                   true},
        DamageCase{"the first byte altered", [](QByteArray b) { return flipped(b, 0, 0x01); }, "BC", 40, true},
        DamageCase{"the count altered", [](QByteArray b) { return flipped(b, lineStart(b, 1) - 4, 0x01); }, "BC", 50,
                   true},
        DamageCase{"a stretch left out",
                   [](QByteArray b) { return b.remove(lineStart(b, 18), lineStart(b, 35) - lineStart(b, 18)); }, "AC",
                   40, true},
        DamageCase{"an item added at the end", [](QByteArray b) { return b + "0extra\r\n"; }, "ABC", 41, true}),
    [](const auto& row) { return describedName(row.param.name); });

// Whichever single bit of a file changes, the file is known to be damaged,
// and what it gives back are whole stretches of the items, in their order.
TEST_F(RecoveryFileTest, EveryFlippedBitIsFoundOut)
{
    const QStringList captions = fixtureCaptions().mid(0, 20);
    writeRecoveryFile(file(), textsOf(captions));
    const QByteArray intact = readBytes(file());
    const QStringList all = shown(textsOf(captions));
    const QStringList a = all.mid(0, 16), b = all.mid(16);
    for (qsizetype at = 0; at < intact.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            const RecoveryContents back = read(flipped(intact, at, char(1 << bit)));
            const QStringList items = shown(back.items);
            ASSERT_TRUE(back.damaged) << "byte " << at << ", bit " << bit;
            ASSERT_TRUE(items.isEmpty() || items == a || items == b)
                << "byte " << at << ", bit " << bit << ": " << items.join(u'|').toStdString();
        }
    }
}

// A file written before recovery files had a header is read as a document,
// as it always was: whole, every line an item.
TEST_F(RecoveryFileTest, TheOldFormatIsReadAsBefore)
{
    const RecoveryContents back = read("1milk\r\n0Brot \xF0\x9F\x8D\x9E\r\n0\r\n");
    EXPECT_EQ(shown(back.items), (QStringList{"[x] milk", "Brot 🍞", ""}));
    EXPECT_EQ(back.total, 3);
    EXPECT_FALSE(back.damaged);
}

TEST_F(RecoveryFileTest, DamageIsToldInCounts)
{
    writeRecoveryFile(file(), textsOf(fixtureCaptions()));
    const QByteArray bytes = readBytes(file());
    EXPECT_EQ(recoveryDamage(read(bytes.left(lineStart(bytes, 20)))), "damaged: 16 of 40 items readable");
}

TEST_F(RecoveryFileTest, AFileThatCannotBeReadRaises)
{
    EXPECT_THROW(readRecoveryFile(dir.filePath(QStringLiteral("missing.tkr"))), std::exception);
    EXPECT_THROW(readRecoveryFile(dir.path()), std::exception);
}

} // namespace
