// Builds Help.pdf from the help's HTML source at build time:
//   makehelp <source.html> <picture folder> <output.pdf>
// The source names pictures as files of the picture folder and toolbar
// buttons as "icon:<Name>"; the buttons are drawn by the program's own code,
// so the guide shows exactly what the toolbar shows.
#include "window/Icons.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextStream>
#include <cstdio>
#include <map>

namespace {

// Layout units of a document that has no paint device of its own.
constexpr double kDocDpi = 96.0;

// Qt's rich text engine reads this, so only the CSS subset it supports has any effect. It is
// decoded as Latin-1, so keep it plain ASCII.
const char* const kStyle = R"(
body { font-family: "DejaVu Sans"; font-size: 10.5pt; color: #1f2328; }
h1 { font-size: 30pt; color: #1d4e89; margin-top: 40px; margin-bottom: 0px; }
p.subtitle { font-size: 16pt; color: #57606a; margin-top: 0px; margin-bottom: 24px; }
h2 { font-size: 17pt; color: #1d4e89; margin-top: 22px; margin-bottom: 8px; }
h3 { font-size: 12.5pt; color: #24292f; margin-top: 14px; margin-bottom: 4px; }
p { margin-top: 4px; margin-bottom: 6px; }
p.caption { font-size: 9pt; color: #57606a; font-style: italic; }
tt { font-family: "DejaVu Sans Mono"; font-size: 9.5pt; }
table.grid, table.example { border-collapse: collapse; border: 1px solid #8c959f; margin-top: 6px; margin-bottom: 10px; }
table.grid td, table.grid th, table.example td, table.example th { border: 1px solid #8c959f; padding: 4px; }
th { background-color: #e8eef6; font-weight: bold; text-align: left; }
)";

// The keys are what follows "icon:" in the source, and case matters. A button the guide wants to
// show needs an entry here, or the build stops with an error.
const std::map<QString, ToolIcon> kIcons = {
    {QStringLiteral("New"), ToolIcon::New},
    {QStringLiteral("Open"), ToolIcon::Open},
    {QStringLiteral("Save"), ToolIcon::Save},
    {QStringLiteral("Print"), ToolIcon::Print},
    {QStringLiteral("Exit"), ToolIcon::Exit},
    {QStringLiteral("Insert"), ToolIcon::Insert},
    {QStringLiteral("Delete"), ToolIcon::Delete},
    {QStringLiteral("Edit"), ToolIcon::Edit},
    {QStringLiteral("SortAlpha"), ToolIcon::SortAlpha},
    {QStringLiteral("SortUnchecked"), ToolIcon::SortUnchecked},
    {QStringLiteral("SortChecked"), ToolIcon::SortChecked},
};

// Returns the exit code as well, so that main can report and leave in one statement.
int fail(const QString& message)
{
    std::fprintf(stderr, "makehelp: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object exists, because its constructor loads the platform plugin.
    // Offscreen lets the tool run on a build machine without a display; a platform chosen by the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and pixmaps need this object. It also takes Qt's own options out of argc and argv, so
    // the count is checked after it.
    QGuiApplication app(argc, argv);
    if (argc != 4)
        return fail(QStringLiteral("usage: makehelp <source.html> <picture folder> <output.pdf>"));
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    const QString pictures = QString::fromLocal8Bit(argv[2]);
    const QString outPath = QString::fromLocal8Bit(argv[3]);

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(sourcePath));
    const QString html = QString::fromUtf8(source.readAll());

    QTextDocument doc;
    // No ligatures: "fi" stays two letters, so the guide can be searched.
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setStyleStrategy(QFont::PreferNoShaping);
    doc.setDefaultFont(base);
    // The default style sheet only affects HTML set afterwards, so this has to come before
    // setHtml.
    doc.setDefaultStyleSheet(QString::fromLatin1(kStyle));
    // Every picture the source names must be there: a guide with holes is no guide.
    static const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
    // A picture is found by its src, written as the first attribute and in double quotes. One used
    // twice is simply loaded and registered again.
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QString name = it.next().captured(1);
        QImage image;
        if (name.startsWith(QLatin1String("icon:"))) {
            // Drops the five characters of the prefix: "icon:Save" looks up "Save".
            const auto icon = kIcons.find(name.mid(5));
            if (icon == kIcons.end())
                return fail(QStringLiteral("no toolbar picture %1").arg(name));
            image = toolIcon(icon->second).pixmap(64, 64).toImage();
        } else {
            image.load(pictures + QLatin1Char('/') + name);
        }
        // Catches a failure of either branch: a file that did not load or a button that drew
        // nothing.
        if (image.isNull())
            return fail(QStringLiteral("cannot load picture %1").arg(name));
        // The key is the src text unchanged, prefix included, since that is the name the document
        // asks for when it lays out the image.
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    doc.setHtml(html);

    QPdfWriter writer(outPath + QStringLiteral(".part"));
    writer.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
    writer.setCreator(QStringLiteral("Tickora"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter);
    writer.setResolution(600);

    // Device pixels per layout unit: 600 / 96 = 6.25.
    const double scale = writer.resolution() / kDocDpi;
    // The page inside its margins, in device pixels: for A4 about 4016 by 6165.
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    const double footer = 0.35 * writer.resolution(); // room for the page number
    // The text area in layout units, less the footer strip of 0.35 * 600 = 210 pixels: about 642
    // by 953.
    const QSizeF body(page.width() / scale, (page.height() - footer) / scale);
    // The page size makes the document break into pages, so the count is only right after this.
    doc.setPageSize(body);
    const int pages = doc.pageCount();

    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("cannot write %1").arg(outPath));
    QFont footerFont(QStringLiteral("DejaVu Sans"));
    footerFont.setPointSizeF(8.5);
    for (int i = 0; i < pages; ++i) {
        // The writer already starts on its first page.
        if (i > 0)
            writer.newPage();
        painter.save();
        painter.scale(scale, scale);
        // This follows the scaling, so the offset is in layout units. It moves slice i of the one
        // long document to the top of the sheet, and the rectangle below clips away its
        // neighbours.
        painter.translate(0, -i * body.height());
        doc.drawContents(&painter, QRectF(QPointF(0, i * body.height()), body));
        // The footer is measured in device pixels, so the scaling must be undone first.
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(QColor(0x57, 0x60, 0x6a));
        // The lowest 126 of the 210 reserved pixels; the other 84 keep the text clear of the line.
        const QRectF foot(0, page.height() - footer * 0.6, page.width(), footer * 0.6);
        painter.drawLine(QPointF(0, foot.top()), QPointF(page.width(), foot.top()));
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Tickora Help"));
        painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
    }
    // Ending the painter completes the PDF, so it must happen before the rename.
    if (!painter.end())
        return fail(QStringLiteral("cannot write %1").arg(outPath));
    // Only a finished guide replaces the one there.
    QFile::remove(outPath);
    // QFile::rename does not overwrite, which is why the old guide is removed first. That result
    // needs no check: a missing file is normal, and one that stays makes this call fail.
    if (!QFile::rename(outPath + QStringLiteral(".part"), outPath))
        return fail(QStringLiteral("cannot write %1").arg(outPath));
    return 0;
}
