#pragma once
// Text replacement on strings; positions are 1-based.
#include <QString>

// The text before `position`, then `replacement`, then the text from position + count on.
QString ReplaceAt(const QString& replacement, const QString& text, int position, int count);
// Replaces the first occurrence of `find` in `text`, if any.
QString ReplaceFirst(const QString& find, const QString& text, const QString& replacement);
// Replaces occurrences one at a time, searching again from the start after each;
// `replacement` must not contain `find`. An empty `find` occurs nowhere.
QString ReplaceAll(const QString& find, const QString& text, const QString& replacement);
