/*
 * Names the command kinds, words their failures and matches captions to items, keeping no state
 * between calls. A command sent over the bus travels under its optionName() without the dashes and
 * is read back by scriptKindNamed(), so the two must agree. On the file, refusedScript() runs
 * before the lock is taken, and findScriptItem() later picks the item to tick, untick or remove.
 */
#include "scripting/ScriptCommand.h"

#include <QCoreApplication>

QString ScriptCommand::optionName() const
{
    switch (kind) {
    case Kind::Add:
        return QStringLiteral("--add");
    case Kind::Tick:
        return QStringLiteral("--tick");
    case Kind::Untick:
        return QStringLiteral("--untick");
    case Kind::Remove:
        return QStringLiteral("--remove");
    case Kind::List:
        return QStringLiteral("--list");
    case Kind::Export:
        break;
    }
    return QStringLiteral("--export");
}

std::optional<ScriptCommand::Kind> scriptKindNamed(const QString& name)
{
    using Kind = ScriptCommand::Kind;
    // A new kind needs a row here besides its case in optionName(); without it the window answers
    // "no such command".
    static const std::pair<const char*, Kind> kinds[] = {{"add", Kind::Add},       {"tick", Kind::Tick},
                                                         {"untick", Kind::Untick}, {"remove", Kind::Remove},
                                                         {"list", Kind::List},     {"export", Kind::Export}};
    for (const auto& [known, kind] : kinds) {
        if (name == QLatin1String(known))
            return kind;
    }
    return std::nullopt;
}

ScriptOutcome scriptFailure(const ScriptCommand& command, const QString& reason)
{
    return ScriptOutcome{1, {}, QStringLiteral("tickora %1: %2\n").arg(command.optionName(), reason)};
}

std::optional<ScriptOutcome> refusedScript(const ScriptCommand& command)
{
    if (command.kind != ScriptCommand::Kind::Add)
        return std::nullopt;
    // Trimming serves this test alone: "  " is refused, while " Milk" keeps its leading blank.
    if (command.text.trimmed().isEmpty())
        return scriptFailure(command, QCoreApplication::translate("Script", "an item needs a caption"));
    if (command.text.contains(u'\n') || command.text.contains(u'\r'))
        return scriptFailure(command,
                             QCoreApplication::translate("Script", "a caption is one line; TEXT holds a line end"));
    return std::nullopt;
}

QString listedLine(QAnyStringView caption, bool checked)
{
    return (checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + caption.toString();
}

qsizetype findScriptItem(const QString& text, qsizetype count,
                         const std::function<QAnyStringView(qsizetype)>& captionAt)
{
    qsizetype otherCase = -1;
    int otherCases = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const QAnyStringView caption = captionAt(i);
        // Letter case folds one code unit to one: only captions of its length can match.
        if (caption.size() != text.size())
            continue;
        // An exact match wins even after matches in another case: "Milk" among "milk", "MILK",
        // "Milk" gives 2.
        if (QAnyStringView::equal(caption, text))
            return i;
        if (QAnyStringView::compare(caption, text, Qt::CaseInsensitive) == 0) {
            otherCase = i;
            ++otherCases;
        }
    }
    // With only "milk" and "MILK" listed, "Milk" counts two candidates and gives -1 rather than a
    // guess.
    return otherCases == 1 ? otherCase : -1;
}
