// VersionLabel: its properties, the order its setters refresh in, and the
// texts that stand in when the version information is missing.
#include "ElfImage.h"
#include "TestFiles.h"
#include "controls/VersionLabel.h"
#include "core/VersionInfo.h"
#include "widgets/Designing.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Compares a label's text by two routes: the text it shows, which is about the running program,
// and GetInfoGeneral, which is told the file and the block. In an ordinary run the shown text ends
// in kNoData, so real values are asked of TICKORA_EXE or of files made in a temporary directory.
// The last test adds a version section to a copy of this program and starts it with an environment
// variable set; the ChildProcess tests skip themselves without that variable.
const QString kNoData = QStringLiteral("< No Data Available >");

// Test programs carry no version information, so the label's own text reads
// the no-data stand-in; values come from the program or from fixture files.
QString ownText(const VersionLabel& label) { return label.text(); }

// No setter is called before the text is read, so the constructor itself must fill it in.
// GetInfoGeneral takes the file and block as arguments, but the key and caption from the label.
TEST(VersionLabel, ConstructionSetsTheFileVersionDefaults)
{
    VersionLabel label;
    EXPECT_EQ(label.VersionResource(), vrFileVersion);
    EXPECT_EQ(label.VersionResourceKey(), QStringLiteral("FileVersion"));
    EXPECT_EQ(label.InfoPrefix(), QStringLiteral("File Version:"));
    EXPECT_TRUE(label.ShowInfoPrefix());
    EXPECT_EQ(label.LangCharset(), QStringLiteral("080904E4"));
    EXPECT_FALSE(label.WordWrap());
    EXPECT_TRUE(label.AutoSize());
    EXPECT_EQ(ownText(label), QStringLiteral("File Version: ") + kNoData);
    EXPECT_EQ(label.size(), label.sizeHint()) << "auto-size takes the text's size";
    EXPECT_EQ(label.GetInfoGeneral(QStringLiteral(TICKORA_EXE), label.LangCharset()),
              QStringLiteral("File Version: 2.0.0.118"));
}

// Each row starts from a new label, so key and caption can only come from the one setter call and
// not from the row before. The vrFileVersion row equals the defaults and shows only that nothing
// is lost.
TEST(VersionLabel, EachStandardValueSetsItsKeyAndCaption)
{
    struct Row {
        TVersionResources r;
        const char* key;
        const char* caption;
        const char* text; // for the program's executable
    };
    const Row rows[] = {
        {vrCompanyName, "CompanyName", "Company Name:", "Company Name: Quarvel Works"},
        {vrFileDescription, "FileDescription", "File Description:", "File Description: No Version Info"},
        {vrFileVersion, "FileVersion", "File Version:", "File Version: 2.0.0.118"},
        {vrInternalName, "InternalName", "Internal Name:", "Internal Name: No Version Info"},
        {vrLegalCopyright, "LegalCopyright",
         "Legal Copyright:", "Legal Copyright: Copyright \u00a9 2026 Quarvel Works"},
        {vrOriginalFilename, "OriginalFilename", "Original Filename:", "Original Filename: No Version Info"},
        {vrProductName, "ProductName", "Product Name:", "Product Name: No Version Info"},
        {vrProductVersion, "ProductVersion", "Product Version:", "Product Version: 1.0.0.0"},
        {vrComments, "Comments", "Comments:", "Comments: No Version Info"},
    };
    for (const Row& row : rows) {
        VersionLabel label;
        label.setVersionResource(row.r);
        EXPECT_EQ(label.VersionResource(), row.r);
        EXPECT_EQ(label.VersionResourceKey(), QString::fromLatin1(row.key));
        EXPECT_EQ(label.InfoPrefix(), QString::fromLatin1(row.caption));
        EXPECT_EQ(ownText(label), QString::fromLatin1(row.caption) + QLatin1Char(' ') + kNoData);
        EXPECT_EQ(label.GetInfoGeneral(QStringLiteral(TICKORA_EXE), label.LangCharset()), QString::fromUtf8(row.text));
    }
}

// A key set directly is used as the caption as it stands, without the colon of the standard
// captions: "Comments", where vrComments gives "Comments:".
TEST(VersionLabel, KeySetOnItsOwnBecomesTheCaption)
{
    VersionLabel label;
    label.setVersionResourceKey(QStringLiteral("Comments"));
    EXPECT_EQ(label.InfoPrefix(), QStringLiteral("Comments"));
    EXPECT_EQ(ownText(label), QStringLiteral("Comments ") + kNoData);
    EXPECT_EQ(label.VersionResource(), vrFileVersion) << "the standard value is not looked up from the key";

    // The same key again changes nothing, not even a caption set since.
    label.setInfoPrefix(QStringLiteral("Notes"));
    // An unchanged key must return early: handled as a change, it would put "Comments" back over
    // "Notes".
    label.setVersionResourceKey(QStringLiteral("Comments"));
    EXPECT_EQ(label.InfoPrefix(), QStringLiteral("Notes"));
    EXPECT_EQ(ownText(label), QStringLiteral("Notes ") + kNoData);
}

TEST(VersionLabel, CaptionSetBeforeTheStandardValueIsReplaced)
{
    VersionLabel label;
    label.setInfoPrefix(QStringLiteral("V"));
    label.setVersionResource(vrFileVersion); // key unchanged; the table's caption still wins
    EXPECT_EQ(label.InfoPrefix(), QStringLiteral("File Version:"));
    EXPECT_EQ(ownText(label), QStringLiteral("File Version: ") + kNoData);

    // The dialog's order: standard value, key, then caption: the caption stays.
    label.setVersionResource(vrFileVersion);
    // Equal to the key already set, so the caption is left alone; a different key would replace
    // it.
    label.setVersionResourceKey(QStringLiteral("FileVersion"));
    // The caption goes last because both setters before it can overwrite it.
    label.setInfoPrefix(QStringLiteral("V"));
    EXPECT_EQ(ownText(label), QStringLiteral("V ") + kNoData);
    EXPECT_EQ(label.GetInfoGeneral(QStringLiteral(TICKORA_EXE), label.LangCharset()), QStringLiteral("V 2.0.0.118"));
}

// Hiding the caption also drops the space after it, so the text is the bare value.
TEST(VersionLabel, WithoutThePrefixTheValueStandsAlone)
{
    VersionLabel label;
    label.setShowInfoPrefix(false);
    EXPECT_EQ(ownText(label), kNoData);
    EXPECT_EQ(label.GetInfoGeneral(QStringLiteral(TICKORA_EXE), label.LangCharset()), QStringLiteral("2.0.0.118"));
    // A caption set while hidden does not bring the prefix back into the text.
    label.setInfoPrefix(QStringLiteral("ignored"));
    EXPECT_EQ(ownText(label), kNoData);
}

// The stand-in texts and the value's own text, for files of every kind.
TEST(VersionLabel, StandInTextsTakeTheValuesPlace)
{
    QTemporaryDir dir;
    // Writes the bytes and returns the path, so a row of the table can create its file in its own
    // initializer. All files exist before the loop starts, and they go when dir does.
    auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        writeBytes(path, bytes);
        return path;
    };
    // The entries name no block; the rows below find them under 080904E4 and not under 040904B0.
    const QString info =
        file("info",
             elfImage({{kVersionInfoSection,
                        versionSectionFor({QStringLiteral("FileVersion=3.1"), QStringLiteral("Comments="),
                                           QStringLiteral("InternalName=X"), QStringLiteral("ProductName=AB")})}}));
    struct Row {
        QString file;
        const char* block;
        const char* key;
        const char* value;
    };
    const Row rows[] = {
        {info, "080904E4", "FileVersion", "3.1"},
        {info, "080904e4", "FileVersion", "3.1"},
        {info, "080904E4", "ProductName", "AB"},
        {info, "080904E4", "InternalName", "X"}, // one character: the lookup counts two with its zero
        {info, "080904E4", "Comments", "No Version Info"},
        {info, "040904B0", "FileVersion", "Error retrieving version info"},
        {info, "", "FileVersion", "Error retrieving version info"},
        {info, "080904E4", "LegalTrademarks", "Error retrieving version info"},
        {info, "080904E4", "", "Error retrieving version info"},
        {file("plain", elfImage({{".text", "code"}})), "080904E4", "FileVersion", "< No Data Available >"},
        {file("text", "FileVersion=3.1"), "080904E4", "FileVersion", "< No Data Available >"},
        {dir.filePath(QStringLiteral("missing")), "080904E4", "FileVersion", "< No Data Available >"},
        {QString(), "080904E4", "FileVersion", "< No Data Available >"}, // empty: this test program
    };
    VersionLabel label;
    for (const Row& row : rows) {
        // One label serves all rows, so the order counts: a changed key replaces the caption, and
        // "P:" has to be set after it.
        label.setVersionResourceKey(QString::fromLatin1(row.key));
        label.setInfoPrefix(QStringLiteral("P:"));
        // The row before left the prefix hidden.
        label.setShowInfoPrefix(true);
        EXPECT_EQ(label.GetInfoGeneral(row.file, QString::fromLatin1(row.block)),
                  QStringLiteral("P: ") + QString::fromLatin1(row.value))
            << row.key << " in " << row.block;
        label.setShowInfoPrefix(false);
        EXPECT_EQ(label.GetInfoGeneral(row.file, QString::fromLatin1(row.block)), QString::fromLatin1(row.value));
    }
}

// The design state wins over any file: TICKORA_EXE has a file version, yet its text is not given
// here.
TEST(VersionLabel, InDesignStateTheLabelSaysSo)
{
    QWidget form;
    // Set before the label is made, since the constructor already composes the text and finds the
    // state through its parent.
    setDesigning(&form, true);
    auto* label = new VersionLabel(&form);
    EXPECT_EQ(ownText(*label), QStringLiteral("File Version: < No design info >"));
    EXPECT_EQ(label->GetInfoGeneral(QStringLiteral(TICKORA_EXE), QStringLiteral("080904E4")),
              QStringLiteral("File Version: < No design info >"));
    label->setShowInfoPrefix(false);
    EXPECT_EQ(ownText(*label), QStringLiteral("< No design info >"));
    setDesigning(&form, false);
    EXPECT_EQ(label->GetInfo(), kNoData);
}

// ---- the label on an executable that carries version information: a copy
// of this program with the section added, which runs the tests below. They
// are no CTest entries of their own (the suite's name ends in ChildProcess).

bool runningVersionedCopy() { return qEnvironmentVariableIsSet("TICKORA_VERSIONED_COPY"); }

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper the test body would run on.
#define VERSIONED_COPY_ONLY()                                                                                          \
    if (!runningVersionedCopy())                                                                                       \
    GTEST_SKIP() << "runs in a copy of this program carrying version information (VersionLabelCopy)"

TEST(VersionLabelChildProcess, LangCharsetAloneDoesNotRefresh)
{
    VERSIONED_COPY_ONLY();
    VersionLabel label;
    EXPECT_EQ(ownText(label), QStringLiteral("File Version: 7.7.7.7"));
    label.setLangCharset(QStringLiteral("040904B0"));
    EXPECT_EQ(ownText(label), QStringLiteral("File Version: 7.7.7.7")) << "a plain field: no refresh";
    // GetInfo reads afresh with the new block, while the shown text waits for a refreshing setter.
    EXPECT_EQ(label.GetInfo(), QStringLiteral("File Version: 9.9 us"));
    label.setInfoPrefix(QStringLiteral("V"));
    EXPECT_EQ(ownText(label), QStringLiteral("V 9.9 us")) << "the next refresh reads the new block";
    // The section has no such block, so the refresh made by the next setter ends in the error
    // text.
    label.setLangCharset(QStringLiteral("0409FFFF"));
    label.setShowInfoPrefix(false);
    EXPECT_EQ(ownText(label), QStringLiteral("Error retrieving version info"));
}

TEST(VersionLabelChildProcess, TextFollowsEveryRefreshingSetter)
{
    VERSIONED_COPY_ONLY();
    VersionLabel label;
    label.setVersionResource(vrProductName);
    EXPECT_EQ(ownText(label), QStringLiteral("Product Name: No Version Info"));
    label.setVersionResourceKey(QStringLiteral("Comments"));
    EXPECT_EQ(ownText(label), QStringLiteral("Comments Remarks"));
    label.setShowInfoPrefix(false);
    EXPECT_EQ(ownText(label), QStringLiteral("Remarks"));
    // With auto-size on, the size must have followed the text through the changes above.
    EXPECT_EQ(label.size(), label.sizeHint());
}

TEST(VersionLabelCopy, RunsTheVersionedTestsInACopyWithTheSection)
{
    if (runningVersionedCopy())
        GTEST_SKIP() << "already the copy";
    const QString objcopy = QStandardPaths::findExecutable(QStringLiteral("objcopy"));
    ASSERT_FALSE(objcopy.isEmpty()) << "objcopy (binutils) is needed";
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("versioned_test"));
    // Work on a copy, since objcopy changes the file it is given.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    const QString blob = dir.filePath(QStringLiteral("blob"));
    // These entries spell out their block. FileVersion stands in two blocks with different values,
    // so a change of LangCharset can be seen, and ProductName is empty on purpose to give "No
    // Version Info".
    writeBytes(blob, versionSection({QStringLiteral("\\StringFileInfo\\080904E4\\FileVersion=7.7.7.7"),
                                     QStringLiteral("\\StringFileInfo\\080904E4\\ProductName="),
                                     QStringLiteral("\\StringFileInfo\\080904E4\\Comments=Remarks"),
                                     QStringLiteral("\\StringFileInfo\\040904B0\\FileVersion=9.9 us")}));
    QProcess add;
    // With only one file named, objcopy writes the result back to that file.
    add.start(objcopy, {QStringLiteral("--add-section"),
                        QString::fromLatin1(kVersionInfoSection) + QLatin1Char('=') + blob, copy});
    // Also false when the process could not be started.
    ASSERT_TRUE(add.waitForFinished(60000));
    ASSERT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the variable's presence is tested, not its value. The rest of the environment is passed
    // on, so the copy runs under the same settings.
    env.insert(QStringLiteral("TICKORA_VERSIONED_COPY"), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // The filter leaves this test out, so the copy does not make a copy in turn.
    run.start(copy, {QStringLiteral("--gtest_filter=VersionLabelChildProcess.*")});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
    // The exit code alone proves too little: it is 0 as well when the tests skip themselves or the
    // filter matches none. A ChildProcess test added or removed changes this count.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << out.toStdString();
}

} // namespace
