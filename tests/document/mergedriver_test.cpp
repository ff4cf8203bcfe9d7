// git's merge driver: the order it writes the merged list in, what it says,
// and files it refuses, leaving ours as it was.
#include "TestFiles.h"
#include "document/MergeDriver.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a list in the order given, from caption and mark pairs; that order is what the mode is
// told from, so nothing is sorted here.
std::vector<DocumentLine> lines(std::initializer_list<std::pair<const char*, bool>> items)
{
    std::vector<DocumentLine> out;
    for (const auto& [caption, checked] : items)
        out.push_back({QString::fromUtf8(caption), checked});
    return out;
}

TEST(MergeDriver, TheOrderOfTheFilesTellsTheMode)
{
    // B before A breaks the alphabet, and a checked item before an unchecked one breaks unchecked
    // first, so one mode is left.
    const auto checkedFirst = lines({{"B", true}, {"A", false}});
    // The mirror case: the unchecked B leads, and A and C are in alphabetical order within the
    // checked group.
    const auto uncheckedFirst = lines({{"B", false}, {"A", true}, {"C", true}});
    // The marks run checked, unchecked, checked, so neither grouping fits and the alphabet alone
    // explains the order.
    const auto alphabetical = lines({{"A", true}, {"B", false}, {"C", true}});
    // With no checked item there is one group, and all three modes would write A, B. Such a list
    // tells nothing about the mode.
    const auto allUnchecked = lines({{"A", false}, {"B", false}});
    // Both items are in the same group and out of alphabetical order, which no mode would write.
    const auto byHand = lines({{"B", false}, {"A", false}});
    EXPECT_EQ(sortModeOfFiles({}, checkedFirst, checkedFirst), SortMode::CheckedFirst);
    EXPECT_EQ(sortModeOfFiles({}, uncheckedFirst, uncheckedFirst), SortMode::UncheckedFirst);
    EXPECT_EQ(sortModeOfFiles({}, alphabetical, allUnchecked), SortMode::Alphabetical);
    // Ours fits every mode; theirs tells which.
    EXPECT_EQ(sortModeOfFiles({}, allUnchecked, checkedFirst), SortMode::CheckedFirst);
    // Both fit every mode: alphabetical, as the program starts.
    EXPECT_EQ(sortModeOfFiles({}, allUnchecked, allUnchecked), SortMode::Alphabetical);
    // The sides disagree: ours' mode.
    EXPECT_EQ(sortModeOfFiles({}, uncheckedFirst, checkedFirst), SortMode::UncheckedFirst);
    // Ours in no mode gives no mode at all, even though theirs clearly has one: an order made by
    // hand is not sorted away.
    EXPECT_EQ(sortModeOfFiles({}, byHand, checkedFirst), std::nullopt);
}

// Each test gets its own temporary folder, removed with the fixture. The driver is given real
// paths because it writes its result over ours.
class MergeDriverFiles : public ::testing::Test {
protected:
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        writeBytes(path, bytes);
        return path;
    }
    QByteArray read(const QString& path)
    {
        QFile f(path);
        // The placeholder keeps a file that can't be opened from comparing equal to an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    QTemporaryDir dir;
};

// Ours runs unchecked, checked, unchecked and has Zebra before Apple, so it fits no mode. Kiwi and
// Banana therefore go to the end in theirs' own order, not sorted. Apple keeps the check that ours
// gave it, as theirs left that item as it was in the base.
TEST_F(MergeDriverFiles, AListInNoModeKeepsOursOrderWithTheirsAdditionsAfter)
{
    const QString base = write("base.tkr", "0Zebra\r\n0Apple\r\n");
    const QString ours = write("ours.tkr", "0Zebra\r\n1Apple\r\n0Mango\r\n");
    const QString theirs = write("theirs.tkr", "0Zebra\r\n0Apple\r\n0Kiwi\r\n0Banana\r\n");
    const MergeDriverResult r = runMergeDriver(base, ours, theirs);
    EXPECT_EQ(r.exitCode, 0) << r.message.toStdString();
    EXPECT_EQ(read(ours), "0Zebra\r\n1Apple\r\n0Mango\r\n0Kiwi\r\n0Banana\r\n");
    EXPECT_EQ(r.message, "");
}

// With no base nobody can tell which side changed a mark, so an item checked on either side comes
// out checked: Apple by theirs, Bread by ours. Each such item is named in the message, yet the
// merge still counts as done, with exit code 0.
TEST_F(MergeDriverFiles, WithoutABaseItSaysWhereMarksDiffered)
{
    // git gives an empty base when both branches added the file.
    const QString base = write("base.tkr", "");
    const QString ours = write("ours.tkr", "0Apple\r\n1Bread\r\n");
    const QString theirs = write("theirs.tkr", "1Apple\r\n0Bread\r\n0Eggs\r\n");
    const MergeDriverResult r = runMergeDriver(base, ours, theirs);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(read(ours), "1Apple\r\n1Bread\r\n0Eggs\r\n");
    EXPECT_TRUE(r.message.contains("\"Apple\" is checked on one side only")) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains("\"Bread\" is checked on one side only")) << r.message.toStdString();
}

// Bred is gone from both sides, while Bread and Brot are each new on one. Ours is in alphabetical
// order, so Brot is sorted in between Bread and Milk instead of being added at the end.
TEST_F(MergeDriverFiles, RenamedOnBothSidesFromFilesKeepsBothAndSaysSo)
{
    const QString base = write("base.tkr", "0Bred\r\n0Milk\r\n");
    const QString ours = write("ours.tkr", "0Bread\r\n0Milk\r\n");
    const QString theirs = write("theirs.tkr", "0Brot\r\n0Milk\r\n");
    const MergeDriverResult r = runMergeDriver(base, ours, theirs);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(read(ours), "0Bread\r\n0Brot\r\n0Milk\r\n");
    EXPECT_TRUE(r.message.contains("\"Bred\" was removed on both sides; where each side renamed it, both new captions "
                                   "are kept"))
        << r.message.toStdString();
}

TEST_F(MergeDriverFiles, AFailedWriteLeavesOursAsItWas)
{
    const QString base = write("base.tkr", "0A\r\n");
    const QString ours = write("ours.tkr", "1A\r\n");
    QByteArray big;
    // Each line takes 22 to 25 bytes, so theirs comes to about 48 KB, far more than the 4096 given
    // to onFullDisk.
    for (int k = 0; k < 2000; ++k)
        big += "0An item of theirs " + QByteArray::number(k) + "\r\n";
    // All three inputs are written before onFullDisk is entered, so that the write which fails is
    // the driver's own.
    const QString theirs = write("theirs.tkr", "0A\r\n" + big);
    // The callback gives its verdict as text: empty when the driver failed with the expected
    // error, otherwise what happened instead, which the comparison below then prints.
    const std::string outcome = onFullDisk(4096, [&] {
        const MergeDriverResult r = runMergeDriver(base, ours, theirs);
        if (r.exitCode == 0)
            return std::string("merged onto a full disk");
        return r.message.contains("Stream write error") ? std::string() : "said: " + r.message.toStdString();
    });
    EXPECT_EQ(outcome, "");
    // Neither cut short nor partly overwritten: the old content must survive a write that fails
    // midway.
    EXPECT_EQ(read(ours), "1A\r\n");
}

// A NUL byte is a character of a caption, as the window reads it: merged,
// and written back byte for byte.
struct WithNul {
    const char* name;
    QByteArray base, ours, theirs, merged;
};

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class MergeDriverKeepsNul : public MergeDriverFiles, public ::testing::WithParamInterface<WithNul> {};

TEST_P(MergeDriverKeepsNul, ByteForByte)
{
    const WithNul& c = GetParam();
    const QString base = write("base.tkr", c.base), ours = write("ours.tkr", c.ours);
    const QString theirs = write("theirs.tkr", c.theirs);
    const MergeDriverResult r = runMergeDriver(base, ours, theirs);
    EXPECT_EQ(r.exitCode, 0) << r.message.toStdString();
    EXPECT_EQ(read(ours), c.merged);
}

// The size is passed because a QByteArray made from a bare pointer ends at the first NUL. sizeof
// counts the NULs inside the literal, and the 1 taken off is its terminator. This works for
// literals only, since a pointer would give its own size.
#define NUL_BYTES(text) QByteArray(text, sizeof(text) - 1)
// In the first case A's check comes from ours and the other item's from theirs, so both sides'
// changes must meet. In the last, a caption that is a single NUL is missing from theirs alone, so
// the merge removes it.
INSTANTIATE_TEST_SUITE_P(
    Files, MergeDriverKeepsNul,
    ::testing::Values(WithNul{"InEverySide", NUL_BYTES("0A\r\n0N\0ul\r\n"), NUL_BYTES("1A\r\n0N\0ul\r\n"),
                              NUL_BYTES("0A\r\n1N\0ul\r\n"), NUL_BYTES("1A\r\n1N\0ul\r\n")},
                      WithNul{"AddedByOurs", NUL_BYTES("0A\r\n"), NUL_BYTES("0A\r\n0N\0ul\r\n"), NUL_BYTES("1A\r\n"),
                              NUL_BYTES("1A\r\n0N\0ul\r\n")},
                      WithNul{"AddedByTheirs", NUL_BYTES("0A\r\n"), NUL_BYTES("1A\r\n"), NUL_BYTES("0A\r\n0Z\0z\r\n"),
                              NUL_BYTES("1A\r\n0Z\0z\r\n")},
                      WithNul{"NulAloneInBase", NUL_BYTES("0\0\r\n0A\r\n"), NUL_BYTES("0\0\r\n1A\r\n"),
                              NUL_BYTES("0A\r\n"), NUL_BYTES("1A\r\n")}),
    [](const auto& row) { return std::string(row.param.name); });
#undef NUL_BYTES

struct Refused {
    const char* name;
    // Also the index into the paths array of the test.
    int side;         // 0 base, 1 ours, 2 theirs
    QByteArray bytes; // empty: the file is missing
    // %1 stands for the path of the refused file, filled in by the test.
    const char* reason;
};

class MergeDriverRefuses : public MergeDriverFiles, public ::testing::WithParamInterface<Refused> {};

TEST_P(MergeDriverRefuses, LeavingOursAsItWas)
{
    const Refused& c = GetParam();
    QString paths[3] = {write("base.tkr", "0A\r\n"), write("ours.tkr", "1A\r\n"), write("theirs.tkr", "0A\r\n0B\r\n")};
    // The path is changed as well as the file removed, so the message has to name the very path
    // that was passed in.
    if (c.bytes.isEmpty()) {
        QFile::remove(paths[c.side]);
        paths[c.side] += ".missing";
    } else {
        writeBytes(paths[c.side], c.bytes);
    }
    // Read after the case has been set up: where ours is the damaged file, its damaged bytes are
    // what must still be there afterwards.
    const QByteArray before = read(paths[1]);
    const MergeDriverResult r = runMergeDriver(paths[0], paths[1], paths[2]);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.message.contains(QString(c.reason).arg(paths[c.side]))) << r.message.toStdString();
    EXPECT_EQ(read(paths[1]), before);
}

// The literals are split so that an escape does not take in the digit after it: "\xfe" followed by
// 0 would read on as one hex escape, and "\0" followed by 0 as one octal escape. The size 5 is the
// two bytes of the mark and three more, one and a half UTF-16 units.
INSTANTIATE_TEST_SUITE_P(Files, MergeDriverRefuses,
                         ::testing::Values(Refused{"MissingBase", 0, {}, "Cannot open file %1"},
                                           Refused{"MissingTheirs", 2, {}, "Cannot open file %1"},
                                           // UTF-16 by its byte-order mark, with an odd byte over.
                                           Refused{"NotUtf16InOurs", 1,
                                                   QByteArray("\xff\xfe"
                                                              "0\0A",
                                                              5),
                                                   "Cannot open file %1"},
                                           Refused{"NotUtf16InBase", 0,
                                                   QByteArray("\xfe\xff\0"
                                                              "0\0",
                                                              5),
                                                   "Cannot open file %1"}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
