// The user's guide as the build leaves it beside the program: a real PDF of
// several pages that names every command.
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

const QString kPdf = QStringLiteral(TICKORA_HELP_PDF);

} // namespace

TEST(Help, IsAPdfOfSeveralPages)
{
    const QString info = run(QStringLiteral("pdfinfo"), {kPdf});
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_GT(m.captured(1).toInt(), 1);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("^Title:\\s+Tickora Help$"), QRegularExpression::MultilineOption)))
        << info.toStdString();
}

TEST(Help, NamesEveryCommandShortcutAndOption)
{
    // pdftotext breaks lines where the page does; words are what counts.
    QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), kPdf, QStringLiteral("-")});
    text = text.simplified();
    const char* const names[] = {
        // menus and their commands
        "New", "Open", "Save as", "Print", "Exit", "Insert item", "Delete item", "Change item", "Alpha sort",
        "Sort by unchecked", "Sort by checked", "Font", "Uncheck All", "View help", "About",
        // toolbar names
        "New checklist", "Open checklist file", "Save checklist file", "Insert checklist item", "Edit current item",
        "Stay on top",
        // keys
        "Ins", "Shift+Del", "F1", "F2", "Space",
        // files, settings and the log
        ".tkr", "recent-file list", "registry.reg", "DebugLog.Txt", "Help.pdf",
    };
    for (const char* name : names)
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
}
