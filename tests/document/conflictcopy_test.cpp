// The sync tools' conflict copies of a document, told by name: each tool's
// pattern as a whole, with the document's own stem and a date that exists,
// and the folder beside a document searched for them.
#include "document/ConflictCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One row of the table: two bare file names without a folder, and the answer expected for the
// pair. The names are kept as the UTF-8 bytes of this source and only become QStrings in the test.
struct Case {
    const char* document;
    const char* name;
    // An empty value means the name must not pass as a copy of this document, even where it would
    // be a well-formed copy of another one.
    std::optional<SyncTool> tool;
};

// Most refused rows differ from an accepted name in one detail, so a failure points at the rule
// that broke. Dates are checked against the calendar: 29 February passes for 2028 and fails for
// 2027. The stem has to be taken literally: as a regular expression, a+b would match aab, and a
// (b) would match "a b" but miss its own copy.
const Case kCases[] = {
    // Syncthing
    {"list.tkr", "list.sync-conflict-20270103-101502-ABCDEF1.tkr", SyncTool::Syncthing},
    {"list.tkr", "list.sync-conflict-20270103-101502-ABCDEF.tkr", std::nullopt},  // six characters of the id
    {"list.tkr", "list.sync-conflict-20270103-101502-abcdef1.tkr", std::nullopt}, // ids are upper case
    {"list.tkr", "list.sync-conflict-20270103-101502-ABCDEF1-2.tkr", std::nullopt},
    {"list.tkr", "list.sync-conflict-20271303-101502-ABCDEF1.tkr", std::nullopt}, // month 13
    {"list.tkr", "list.sync-conflict-20270230-101502-ABCDEF1.tkr", std::nullopt}, // 30 February
    {"list.tkr", "list.sync-conflict-20270103-246000-ABCDEF1.tkr", std::nullopt}, // 24:60
    {"list.tkr", "list.sync-conflict-20270103-101502-ABCDEF1.txt", std::nullopt},
    {"list.tkr", "list.sync-conflict-20270103-101502-ABCDEF1.tkr.tmp", std::nullopt},
    {"list.tkr", "other.sync-conflict-20270103-101502-ABCDEF1.tkr", std::nullopt},
    {"list.tkr", "mylist.sync-conflict-20270103-101502-ABCDEF1.tkr", std::nullopt}, // another stem ending alike
    {"list.tkr", "List.sync-conflict-20270103-101502-ABCDEF1.tkr", std::nullopt},   // the stem exactly
    {"my.list.tkr", "my.list.sync-conflict-20270103-101502-ABCDEF1.tkr", SyncTool::Syncthing},
    {"my.list.tkr", "myXlist.sync-conflict-20270103-101502-ABCDEF1.tkr", std::nullopt}, // a dot is a dot
    // Nextcloud
    {"list.tkr", "list (conflicted copy 2027-01-03 101502).tkr", SyncTool::Nextcloud},
    {"list.tkr", "list (conflicted copy 2027-01-03 1015).tkr", std::nullopt},
    {"list.tkr", "list (conflicted copy 2027-02-29 101502).tkr", std::nullopt}, // 2027 is no leap year
    {"list.tkr", "list(conflicted copy 2027-01-03 101502).tkr", std::nullopt},
    {"list.tkr", "list (Conflicted Copy 2027-01-03 101502).tkr", std::nullopt},
    // Dropbox
    {"list.tkr", "list (Laptop's conflicted copy 2027-01-03).tkr", SyncTool::Dropbox},
    {"list.tkr", "list (Anna Maria's conflicted copy 2027-01-03).tkr", SyncTool::Dropbox},
    {"list.tkr", "list (Jürgen's conflicted copy 2028-02-29).tkr", SyncTool::Dropbox},
    {"list.tkr", "list ('s conflicted copy 2027-01-03).tkr", std::nullopt}, // no name
    {"list.tkr", "list (Laptop's conflicted copy 2027-01-32).tkr", std::nullopt},
    {"list.tkr", "list (Laptop conflicted copy 2027-01-03).tkr", std::nullopt},
    // Stems the patterns' own characters would misread
    {"a (b).tkr", "a (b) (conflicted copy 2027-01-03 101502).tkr", SyncTool::Nextcloud},
    {"a+b.tkr", "aab.sync-conflict-20270103-101502-ABCDEF1.tkr", std::nullopt},
    {"Einkäufe.tkr", "Einkäufe.sync-conflict-20270103-101502-ABCDEF1.tkr", SyncTool::Syncthing},
    // Not a copy of a document at all
    {"list.tkr", "list.tkr", std::nullopt},
    {"list.txt", "list.sync-conflict-20270103-101502-ABCDEF1.txt", std::nullopt},
    {".tkr", ".sync-conflict-20270103-101502-ABCDEF1.tkr", std::nullopt},
};

TEST(ConflictCopy, NamesMatchOnlyAsAWhole)
{
    for (const Case& c : kCases) {
        // All rows share this line, so the streamed names are what tells which one failed. EXPECT
        // lets the remaining rows run after a failure.
        EXPECT_EQ(conflictCopyOf(QString::fromUtf8(c.document), QString::fromUtf8(c.name)), c.tool)
            << c.document << " / " << c.name;
    }
}

TEST(ConflictCopy, TheFolderBesideTheDocumentIsSearched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The files are left empty, so a copy has to be found without any content to go by. A failed
    // ASSERT leaves only this lambda, not the test.
    const auto touch = [&dir](const QString& name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // Beside two real copies lie a name with no date or id, a copy of another document, and a stem
    // in brackets, which a wildcard filter would take for a set of characters.
    for (const char* name :
         {"list.tkr", "list (conflicted copy 2027-01-03 101502).tkr", "list.sync-conflict-20270103-101502-ABCDEF1.tkr",
          "list.sync-conflict-x.tkr", "other (conflicted copy 2027-01-03 101502).tkr", "[x].tkr",
          "[x] (conflicted copy 2027-01-03 101502).tkr"})
        touch(QString::fromUtf8(name));
    // The name is a valid Dropbox copy of list.tkr, as in the table; only being a folder keeps it
    // out.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("list (Laptop's conflicted copy 2027-01-03).tkr")));
    // The lists are compared element by element, so order counts: the space after "list" sorts
    // before the dot. Full paths are expected, without the document itself.
    EXPECT_EQ(conflictCopiesBeside(dir.filePath(QStringLiteral("list.tkr"))),
              (QStringList{dir.filePath(QStringLiteral("list (conflicted copy 2027-01-03 101502).tkr")),
                           dir.filePath(QStringLiteral("list.sync-conflict-20270103-101502-ABCDEF1.tkr"))}))
        << "files only, of this document only";
    EXPECT_EQ(conflictCopiesBeside(dir.filePath(QStringLiteral("[x].tkr"))),
              QStringList{dir.filePath(QStringLiteral("[x] (conflicted copy 2027-01-03 101502).tkr"))});
    // This document was never created, and the answer is simply an empty list.
    EXPECT_EQ(conflictCopiesBeside(dir.filePath(QStringLiteral("none.tkr"))), QStringList{});
}

} // namespace
