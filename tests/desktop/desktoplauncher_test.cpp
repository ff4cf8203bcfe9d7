// Handing a document to the desktop: where a relative name is found, and
// names of any length.
#include "desktop/DesktopLauncher.h"

#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

TEST(ShellOpenDocument, FindsRelativeNamesInTheFolderAndTakesLongPaths)
{
    QTemporaryDir dir;
    // Deeper than the 255 characters a fixed buffer would hold.
    QString folder = dir.path();
    while (folder.size() < 600)
        folder += QStringLiteral("/a folder with a long name");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeBytes(folder + "/Help.pdf", "%PDF-1.4\n");
    QUrl seen;
    setShellLauncher([&](const QUrl& url) {
        seen = url;
        return true;
    });
    EXPECT_EQ(ShellOpenDocument("Help.pdf", "", folder, SW_SHOWNORMAL), SE_OPENED);
    EXPECT_EQ(seen, QUrl::fromLocalFile(folder + "/Help.pdf"));
    EXPECT_EQ(ShellOpenDocument(folder + "/Help.pdf", "", "/elsewhere", SW_SHOWNORMAL), SE_OPENED)
        << "absolute names stand";
    EXPECT_EQ(ShellOpenDocument("Missing.pdf", "", folder, SW_SHOWNORMAL), SE_ERR_FNF);
    EXPECT_EQ(ShellOpenDocument("", "", folder, SW_SHOWNORMAL), SE_ERR_FNF) << "a folder is no document";
    setShellLauncher({});
}
