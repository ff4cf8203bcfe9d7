/*
 * Decides from a file's name alone whether it is a sync tool's conflict copy of a given document,
 * and lists such copies in the document's folder. The listing narrows the folder with a wildcard,
 * then puts each name through the same strict test that callers can use directly. That test tries
 * one anchored pattern per tool and checks the captured digits as a real date and, where present,
 * time. No file is opened and no state is kept between calls.
 */
#include "document/ConflictCopy.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

namespace {

const QString kExtension = QStringLiteral(".tkr");

bool realDate(const QString& year, const QString& month, const QString& day)
{
    return QDate(year.toInt(), month.toInt(), day.toInt()).isValid();
}

bool realTime(const QString& hour, const QString& minute, const QString& second)
{
    return QTime(hour.toInt(), minute.toInt(), second.toInt()).isValid();
}

} // namespace

std::optional<SyncTool> conflictCopyOf(const QString& document, const QString& name)
{
    // The comparison is case-sensitive, and a document named just ".tkr" has no stem, so nothing
    // matches it.
    if (!document.endsWith(kExtension) || document.size() == kExtension.size() || !name.endsWith(kExtension))
        return std::nullopt;
    // Escaped so that a stem such as "a.b (1)" matches literally and adds no capture groups, which
    // would shift the numbers used below.
    const QString stem = QRegularExpression::escape(document.chopped(kExtension.size()));
    const QString ext = QRegularExpression::escape(kExtension);
    const QString d = QStringLiteral("(\\d\\d\\d\\d)");
    const QString n = QStringLiteral("(\\d\\d)");

    static const auto whole = [](const QString& pattern) {
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
    };
    if (const QRegularExpressionMatch m = whole(stem + QStringLiteral("\\.sync-conflict-") + d + n + n
                                                + QStringLiteral("-") + n + n + n + QStringLiteral("-[A-Z0-9]{7}")
                                                + ext)
                                              .match(name);
        m.hasMatch()) {
        if (realDate(m.captured(1), m.captured(2), m.captured(3))
            && realTime(m.captured(4), m.captured(5), m.captured(6)))
            return SyncTool::Syncthing;
        // The shape fits but the date or time does not exist, as in 20240230-101500; the later
        // patterns end in ")" before the extension, so none could match.
        return std::nullopt;
    }
    if (const QRegularExpressionMatch m = whole(stem + QStringLiteral(" \\(conflicted copy ") + d + QStringLiteral("-")
                                                + n + QStringLiteral("-") + n + QStringLiteral(" ") + n + n + n
                                                + QStringLiteral("\\)") + ext)
                                              .match(name);
        m.hasMatch()) {
        if (realDate(m.captured(1), m.captured(2), m.captured(3))
            && realTime(m.captured(4), m.captured(5), m.captured(6)))
            return SyncTool::Nextcloud;
        return std::nullopt;
    }
    if (const QRegularExpressionMatch m = whole(stem + QStringLiteral(" \\([^()]+'s conflicted copy ") + d
                                                + QStringLiteral("-") + n + QStringLiteral("-") + n
                                                + QStringLiteral("\\)") + ext)
                                              .match(name);
        m.hasMatch()) {
        // This form carries no time, so there are only three captures.
        if (realDate(m.captured(1), m.captured(2), m.captured(3)))
            return SyncTool::Dropbox;
        return std::nullopt;
    }
    return std::nullopt;
}

QStringList conflictCopiesBeside(const QString& path)
{
    const QFileInfo info(path);
    const QString document = info.fileName();
    if (!document.endsWith(kExtension))
        return {};
    // Every pattern starts with the stem: the folder lists only those.
    const QString stem = document.chopped(kExtension.size());
    QString glob = stem;
    // "[" must go first, or the brackets put around "*" and "?" would be escaped again: "a*[b"
    // becomes "a*[[]b", then "a[*][[]b".
    for (const QChar c : {u'[', u'*', u'?'})
        glob.replace(c, QStringLiteral("[%1]").arg(c));
    QStringList copies;
    const QDir folder = info.absoluteDir();
    for (const QString& name : folder.entryList({glob + QStringLiteral("*") + kExtension}, QDir::Files, QDir::Name)) {
        // The wildcard also lets through the document itself and neighbours such as "list2.tkr"
        // for "list.tkr"; this drops them.
        if (conflictCopyOf(document, name))
            copies << folder.filePath(name);
    }
    return copies;
}
