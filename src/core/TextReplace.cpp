/*
 * Cuts a string around a 1-based position and joins the pieces around the replacement. The
 * searching forms convert the 0-based index they find and go through that same cut.
 */
#include "core/TextReplace.h"

#include <algorithm>

QString ReplaceAt(const QString& replacement, const QString& text, int position, int count)
{
    const qsizetype size = text.size();
    const qsizetype before = std::clamp<qsizetype>(qsizetype(position) - 1, 0, size);
    // With "abcd", position 2 and count 2, before is 1 and after 3, leaving "a" and "d".
    const qsizetype after = std::clamp<qsizetype>(qsizetype(position) - 1 + count, 0, size);
    return text.left(before) + replacement + text.mid(std::max(before, after));
}

QString ReplaceFirst(const QString& find, const QString& text, const QString& replacement)
{
    if (find.isEmpty())
        return text;
    const qsizetype p = text.indexOf(find);
    if (p < 0)
        return text;
    return ReplaceAt(replacement, text, int(p) + 1, int(find.size()));
}

QString ReplaceAll(const QString& find, const QString& text, const QString& replacement)
{
    if (find.isEmpty())
        return text;
    QString result = text;
    while (result.contains(find))
        result = ReplaceFirst(find, result, replacement);
    return result;
}
