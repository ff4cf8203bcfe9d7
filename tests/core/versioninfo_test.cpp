// The version information reader: which files carry it, and how a value is
// looked up in it.
#include "ElfImage.h"
#include "TestFiles.h"
#include "core/VersionInfo.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds small ELF images in memory, writes them to a temporary folder and checks what the reader
// finds in them, from well-formed images of both word sizes and byte orders to cut and damaged
// ones. The lookup of a value by its path is tested apart from files, on section bytes built
// directly. The last test joins both steps on the real program. The constants here build on one
// another and are initialized in the order they are defined, so this one must stay above the
// images that contain it.
const QByteArray kInfo = versionSectionFor({QStringLiteral("FileVersion=2.0.0.118"), QStringLiteral("Comments=")});

QByteArray truncated(const QByteArray& b, qsizetype n) { return b.left(n); }

// One file to read: its bytes, and whether the reader should find version information in them. The
// name becomes the test's name, so it must be made of letters and digits.
struct FileCase {
    const char* name;
    QByteArray bytes;
    bool hasInfo;
};

class VersionInfoFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(VersionInfoFile, SizeAndContentsFollowTheSection)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    writeBytes(path, GetParam().bytes);
    // Starts out filled so that a failed read has to clear the buffer; with an empty one the check
    // for emptiness below would prove nothing.
    QByteArray data("stale");
    if (GetParam().hasInfo) {
        EXPECT_EQ(fileVersionInfoSize(path), kInfo.size());
        ASSERT_TRUE(readFileVersionInfo(path, data));
        // The section comes back whole, so its size and the bytes read must agree with what was
        // put into the image.
        EXPECT_EQ(data, kInfo);
    } else {
        EXPECT_EQ(fileVersionInfoSize(path), 0);
        EXPECT_FALSE(readFileVersionInfo(path, data));
        EXPECT_TRUE(data.isEmpty());
    }
}

const QByteArray kGood = elfImage({{".text", "code"}, {kVersionInfoSection, kInfo}, {".data", "x"}});
// The section headers come last, so cutting the file loses them or the names.
const QByteArray kHeadersCut = truncated(kGood, kGood.size() - 10);

// The two similar names are one character longer and one shorter than the real one, so a match on
// a prefix would fail here. The plain text is passed with its length because it holds a zero byte,
// at which a plain C string would end: 57 characters and the closing zero make 58.
INSTANTIATE_TEST_SUITE_P(
    Files, VersionInfoFile,
    ::testing::Values(
        FileCase{"Elf64Little", kGood, true},
        FileCase{"Elf64Big", elfImage({{kVersionInfoSection, kInfo}}, true, false), true},
        FileCase{"Elf32Little", elfImage({{kVersionInfoSection, kInfo}}, false, true), true},
        FileCase{"Elf32Big", elfImage({{kVersionInfoSection, kInfo}}, false, false), true},
        FileCase{"NoSection", elfImage({{".text", "code"}, {".data", "x"}}), false},
        FileCase{"SimilarName", elfImage({{".tickora.version2", kInfo}, {".tickora.versio", kInfo}}), false},
        FileCase{"WrongMagic", elfImage({{kVersionInfoSection, QByteArray("NotVersionInfo") + '\0' + "a=b"}}), false},
        FileCase{"EmptySection", elfImage({{kVersionInfoSection, QByteArray()}}), false},
        FileCase{"NoBitsSection", elfImage({{kVersionInfoSection, kInfo, 8}}), false},
        FileCase{"HeadersCutOff", kHeadersCut, false}, FileCase{"OnlyTheElfHeader", truncated(kGood, 64), false},
        FileCase{"HalfAHeader", truncated(kGood, 30), false}, FileCase{"EmptyFile", QByteArray(), false},
        FileCase{"PlainText", QByteArray("TickoraVersionInfo\0\\StringFileInfo\\080904E4\\FileVersion=1", 58), false}),
    [](const auto& row) { return std::string(row.param.name); });

// Damaged offsets and counts: a section placed past the end of the file, a
// name index past the names table, an enormous section count.
TEST(VersionInfoFileDamaged, OffsetsOutsideTheFileGiveNoInfo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    // In a 64-bit ELF header the offset of the section headers starts at byte 0x28, lowest byte
    // first in this image. Two bytes are enough while the image stays below 64 KiB: 0x40 and 0x01
    // would give 0x140, or 320.
    const qsizetype shoff = qsizetype(quint8(kGood[0x28])) | qsizetype(quint8(kGood[0x29])) << 8;
    // A 64-bit section header takes 64 bytes, and index 0 is the empty entry ELF reserves, so
    // .text is 1 and the version section 2. Putting another section before it in the image would
    // make the edits below hit the wrong header.
    const qsizetype versionHeader = shoff + 2 * 64; // section 2: .tickora.version

    QByteArray pastEnd = kGood;
    // The section's offset field starts at 0x18 in its header. Setting its fourth byte to 0x7f
    // adds 0x7f000000, about 2 GB.
    pastEnd[versionHeader + 0x18 + 3] = '\x7f'; // offset far beyond the file
    QByteArray hugeSize = kGood;
    // The size field starts at 0x20, and a 1 in its seventh byte adds 2 to the power of 48. The
    // offset stays valid, so only a check of the size can refuse this one.
    hugeSize[versionHeader + 0x20 + 6] = '\x01';
    QByteArray badName = kGood;
    // The name index is the header's first field, four bytes long; 0x40 in its top byte points
    // about 1 GB into the names table.
    badName[versionHeader + 3] = '\x40';
    QByteArray manySections = kGood;
    // The section count is the two-byte field at 0x3c, so these bytes make it 0x7fff, or 32767.
    manySections[0x3c] = '\xff';
    manySections[0x3d] = '\x7f';
    for (const QByteArray& bytes : {pastEnd, hugeSize, badName}) {
        writeBytes(path, bytes);
        EXPECT_EQ(fileVersionInfoSize(path), 0);
    }
    // A section count beyond the file: the headers that are there are still read.
    writeBytes(path, manySections);
    EXPECT_EQ(fileVersionInfoSize(path), kInfo.size()) << "the section before the missing headers is still found";
}

TEST(VersionInfoFileDamaged, MissingFilesAndFoldersGiveNoInfo)
{
    QTemporaryDir dir;
    QByteArray data;
    EXPECT_EQ(fileVersionInfoSize(dir.filePath(QStringLiteral("missing"))), 0);
    // A folder exists but has no bytes to read, so it must give the same answer as a missing file.
    EXPECT_EQ(fileVersionInfoSize(dir.path()), 0);
    EXPECT_EQ(fileVersionInfoSize(QString()), 0);
    EXPECT_FALSE(readFileVersionInfo(dir.path(), data));
}

struct QueryCase {
    const char* name;
    const char* subBlock;
    bool found;
    const char* value;
    int length;
};

class VersionInfoQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(VersionInfoQuery, LooksUpTheValueAtThePath)
{
    // FileVersion stands in three blocks, so a lookup that compared the key alone could return the
    // wrong one; 9.9 marks the block that differs.
    const QByteArray data = versionSection({
                                QStringLiteral("\\FixedFileInfo\\FileVersion=2.0.0.118"),
                                QStringLiteral("\\StringFileInfo\\080904E4\\FileVersion=2.0.0.118"),
                                QStringLiteral("\\StringFileInfo\\080904E4\\Comments="),
                                QStringLiteral("\\StringFileInfo\\080904E4\\InternalName=X"),
                                QStringLiteral("\\StringFileInfo\\080904E4\\LegalCopyright=Copyright \u00a9 2026 a=b"),
                                QStringLiteral("\\StringFileInfo\\040904B0\\FileVersion=9.9"),
                            })
                          + QByteArray(8, '\0'); // padding after the last entry
    const QueryCase& c = GetParam();
    QString value = QStringLiteral("untouched");
    int length = -1;
    EXPECT_EQ(queryVersionValue(data, QString::fromUtf8(c.subBlock), value, length), c.found);
    if (c.found) {
        EXPECT_EQ(value, QString::fromUtf8(c.value));
        EXPECT_EQ(length, c.length);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, VersionInfoQuery,
    ::testing::Values(QueryCase{"SingleSeparators", "\\StringFileInfo\\080904E4\\FileVersion", true, "2.0.0.118", 10},
                      QueryCase{"DoubledSeparators", "\\\\StringFileInfo\\\\080904E4\\\\FileVersion", true, "2.0.0.118",
                                10},
                      QueryCase{"NoLeadingSeparator", "StringFileInfo\\080904E4\\FileVersion", true, "2.0.0.118", 10},
                      QueryCase{"CaseIgnored", "\\stringfileinfo\\080904e4\\fileversion", true, "2.0.0.118", 10},
                      QueryCase{"OtherBlock", "\\StringFileInfo\\040904B0\\FileVersion", true, "9.9", 4},
                      QueryCase{"EmptyValueHasLengthOne", "\\StringFileInfo\\080904E4\\Comments", true, "", 1},
                      QueryCase{"OneCharacter", "\\StringFileInfo\\080904E4\\InternalName", true, "X", 2},
                      QueryCase{"ValueWithEqualsAndCopyright", "\\StringFileInfo\\080904E4\\LegalCopyright", true,
                                "Copyright \u00a9 2026 a=b", 21},
                      QueryCase{"MissingBlock", "\\StringFileInfo\\0409FFFF\\FileVersion", false, "", 0},
                      QueryCase{"MissingKey", "\\StringFileInfo\\080904E4\\ProductName", false, "", 0},
                      QueryCase{"EmptyKey", "\\\\StringFileInfo\\\\080904E4\\\\", false, "", 0},
                      QueryCase{"BlockIsNoValue", "\\StringFileInfo\\080904E4", false, "", 0},
                      QueryCase{"KeyPrefixIsNoValue", "\\StringFileInfo\\080904E4\\File", false, "", 0},
                      QueryCase{"Root", "\\", false, "", 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(VersionInfoQueryData, DataWithoutTheMagicHoldsNothing)
{
    QString value;
    int length = 0;
    EXPECT_FALSE(queryVersionValue(QByteArray(), QStringLiteral("\\a"), value, length));
    EXPECT_FALSE(queryVersionValue(QByteArray("a=b"), QStringLiteral("\\a"), value, length));
    // A last entry that lost its zero is still read.
    QByteArray cut = versionSection({QStringLiteral("\\a=b")});
    // Removes the zero that closes the only entry, so the value ends where the data ends.
    cut.chop(1);
    ASSERT_TRUE(queryVersionValue(cut, QStringLiteral("\\a"), value, length));
    EXPECT_EQ(value, QStringLiteral("b"));
}

// The program carries what resources/version.cmake lists; the test program
// itself carries nothing.
TEST(VersionInfoExecutables, TheProgramCarriesItsVersionAndTestsNone)
{
    QByteArray data;
    ASSERT_TRUE(readFileVersionInfo(QStringLiteral(TICKORA_EXE), data)) << TICKORA_EXE;
    auto valueOf = [&](const char* path) {
        QString value;
        int length = 0;
        return queryVersionValue(data, QString::fromLatin1(path), value, length) ? value : QStringLiteral("<none>");
    };
    EXPECT_EQ(valueOf("\\FixedFileInfo\\FileVersion"), QStringLiteral("2.0.0.118"));
    EXPECT_EQ(valueOf("\\FixedFileInfo\\ProductVersion"), QStringLiteral("2.0.0.118"));
    const QString table = QStringLiteral("\\StringFileInfo\\080904E4\\");
    auto stringValue = [&](const char* key) {
        // The temporary byte array lives until the call returns, so the pointer into it stays
        // valid for the lookup.
        return valueOf((table + QString::fromLatin1(key)).toUtf8().constData());
    };
    EXPECT_EQ(stringValue("FileVersion"), QStringLiteral("2.0.0.118"));
    EXPECT_EQ(stringValue("ProductVersion"), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(stringValue("CompanyName"), QStringLiteral("Quarvel Works"));
    EXPECT_EQ(stringValue("LegalCopyright"), QStringLiteral("Copyright \u00a9 2026 Quarvel Works"));
    for (const char* key :
         {"FileDescription", "InternalName", "LegalTrademarks", "OriginalFilename", "ProductName", "Comments"})
        EXPECT_EQ(stringValue(key), QString()) << key;

    EXPECT_EQ(fileVersionInfoSize(QCoreApplication::applicationFilePath()), 0);
}

} // namespace
