#include "document/ImportCleanup.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

QString trimControls(QString line)
{
    qsizetype b = 0, e = line.size();
    const QChar* s = line.constData();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    // In place: a line read from a file is not shared, so nothing is copied.
    if (e < line.size())
        line.truncate(e);
    if (b > 0)
        line.remove(0, b);
    return line;
}

qsizetype visibleLength(QStringView text)
{
    // Below U+0300 there are no combining marks, joiners or surrogates, so
    // every code unit is a character of its own; that is nearly every line.
    bool simple = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x300) {
            simple = false;
            break;
        }
    }
    if (simple)
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

ImportResult cleanUpImport(QStringList lines)
{
    ImportResult result;
    if (lines.isEmpty()) {
        result.outcome = ImportOutcome::Empty;
        return result;
    }
    if (lines.size() == 1) {
        result.outcome = ImportOutcome::OneLine;
        return result;
    }
    // Kept lines move forward in the same list, so a large file is not copied.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = trimControls(std::move(lines[i]));
        // A character is at least one code unit: short lines need no counting.
        const qsizetype length = line.size() < kImportMinLength ? line.size() : visibleLength(line);
        if (length > kImportMaxLength) {
            result.outcome = ImportOutcome::LineTooLong;
            result.line = i + 1;
            return result;
        }
        if (length < kImportMinLength)
            continue;
        lines[kept++] = std::move(line);
    }
    lines.resize(kept);
    result.items = std::move(lines);
    return result;
}

QString importRefusal(const ImportResult& result, const QString& path)
{
    switch (result.outcome) {
    case ImportOutcome::Items:
        return {};
    case ImportOutcome::Empty:
        return QCoreApplication::translate("ImportCleanup", "The file %1 is empty").arg(path);
    case ImportOutcome::OneLine:
        return QCoreApplication::translate("ImportCleanup", "The file %1 is only has 1 line").arg(path);
    case ImportOutcome::LineTooLong:
        return QCoreApplication::translate("ImportCleanup", "Line %1 in file %2 has more than 127 characters")
            .arg(QString::number(result.line), path);
    }
    return {};
}

QString importFolder(const QString& filePath)
{
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    const bool drive = filePath.size() >= 2 && filePath[1] == QLatin1Char(':') && filePath[0].isLetter();
    if (slash < 0)
        return drive ? filePath.left(2) : QString(); // "C:name" lies in C:
    // A root keeps its delimiter: "/" and "C:/".
    if (slash == 0 || (drive && slash == 2))
        return filePath.left(slash + 1);
    return filePath.left(slash);
}
