#pragma once
// Items on the clipboard and in drags: an item goes out as its caption
// (text/plain) and as a Markdown task line (text/markdown), so a notes
// program keeps its mark; what comes in is read as task lines, Markdown
// first where both are offered.
#include <QString>
#include <QStringList>

class QMimeData;

inline constexpr char kMarkdownMime[] = "text/markdown";

// A new QMimeData holding the item; the caller (the clipboard, a drag) takes it.
QMimeData* taskMimeData(const QString& caption, bool checked);
// The text of task lines `data` offers: its text/markdown, else its plain
// text; empty when neither.
QString taskTextOf(const QMimeData* data);
// The checklists (.tkr files on this machine) among the URLs `data` offers.
QStringList checklistFilesOf(const QMimeData* data);
