/*
 * Packs an item into clipboard or drag data, and reads task text and checklist paths back out of
 * such data. Both readers accept null and give an empty result for it.
 */
#include "interchange/TaskMime.h"

#include "interchange/TaskLines.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QMimeData* taskMimeData(const QString& caption, bool checked)
{
    auto* data = new QMimeData;
    data->setText(caption);
    data->setData(QString::fromLatin1(kMarkdownMime), taskLine(TaskFormat::Markdown, caption, checked).toUtf8());
    return data;
}

QString taskTextOf(const QMimeData* data)
{
    if (!data)
        return {};
    const QString markdown = QString::fromLatin1(kMarkdownMime);
    // A text/markdown entry wins by being present: even an empty one keeps the plain text from
    // being used.
    if (data->hasFormat(markdown))
        return QString::fromUtf8(data->data(markdown));
    return data->hasText() ? data->text() : QString();
}

QStringList checklistFilesOf(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".tkr"), Qt::CaseInsensitive))
            files << url.toLocalFile();
    }
    return files;
}
