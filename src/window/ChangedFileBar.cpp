#include "window/ChangedFileBar.h"

#include "controls/NoticeLabel.h"
#include "document/ChecklistMerge.h"

#include <QHBoxLayout>

const QString ChangedFileBar::ChangedText = QStringLiteral("The file was changed by another program.");
const QString ChangedFileBar::GoneText = QStringLiteral("The file was deleted or moved by another program.");

namespace {

QString mergedParts(const MergeAccount& account)
{
    QStringList parts;
    const auto count = [&parts](int n, const char* what) {
        if (n > 0)
            parts << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(what));
    };
    count(account.added, "added");
    count(account.ticked, "ticked");
    count(account.unticked, "unticked");
    count(account.removed, "removed");
    count(account.renamed, "renamed");
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString ChangedFileBar::mergedText(const MergeAccount& account)
{
    return QStringLiteral("Merged changes from another program: %1.").arg(mergedParts(account));
}

QString ChangedFileBar::mergedCopyText(const MergeAccount& account, const QString& copyName)
{
    return QStringLiteral("Merged changes from the conflict copy %1: %2.").arg(copyName, mergedParts(account));
}

ChangedFileBar::ChangedFileBar(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_label = new NoticeLabel(this);
    // A long text (a conflict copy's name) takes more lines: on one it would
    // widen the window and push the buttons past its edge.
    m_label->setWordWrap(true);
    auto button = [this](const QString& text) {
        auto* b = new QPushButton(text, this);
        // Reached with Tab or its letter; a click leaves the keyboard in the list.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    btnUndoMerge = button(QStringLiteral("&Undo merge"));
    // No letter of the menu bar's (File, Edit, View, Tools, Help): Alt and
    // that letter would go to the menu.
    btnShow = button(QStringLiteral("Sho&w"));
    btnKeepOurs = button(QStringLiteral("Keep &ours"));
    btnKeepTheirs = button(QStringLiteral("Keep the&irs"));
    btnKeepBoth = button(QStringLiteral("Keep &both"));
    btnReload = button(QStringLiteral("&Reload"));
    btnKeepMine = button(QStringLiteral("&Keep mine"));
    btnSave = button(QStringLiteral("&Save"));
    btnSaveAs = button(QStringLiteral("Save &as\u2026"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(m_label, 1);
    for (QPushButton* b :
         {btnUndoMerge, btnShow, btnKeepOurs, btnKeepTheirs, btnKeepBoth, btnReload, btnKeepMine, btnSave, btnSaveAs})
        layout->addWidget(b);
    // The colours of a tool tip, which every theme makes stand out from the
    // window and readable, dark themes included.
    setBackgroundRole(QPalette::ToolTipBase);
    m_label->setForegroundRole(QPalette::ToolTipText);
    hide();
}

void ChangedFileBar::showFor(Kind kind) { showText(kind, kind == Kind::Gone ? GoneText : ChangedText); }

void ChangedFileBar::showMerged(const MergeAccount& account) { showText(Kind::Merged, mergedText(account)); }

void ChangedFileBar::showMergedCopy(const MergeAccount& account, const QString& copyName)
{
    showText(Kind::MergedCopy, mergedCopyText(account, copyName));
}

void ChangedFileBar::showConflict(const QString& text) { showText(Kind::Conflict, text); }

void ChangedFileBar::showText(Kind kind, const QString& text)
{
    m_kind = kind;
    const bool gone = kind == Kind::Gone;
    const bool merged = kind == Kind::Merged || kind == Kind::MergedCopy;
    // A conflict copy leaves the file as it was: nothing to reload or keep.
    const bool fileChanged = !gone && kind != Kind::MergedCopy;
    setAccessibleName(text);
    m_label->announce(text);
    btnUndoMerge->setVisible(merged);
    btnShow->setVisible(merged);
    for (QPushButton* b : {btnKeepOurs, btnKeepTheirs, btnKeepBoth})
        b->setVisible(kind == Kind::Conflict);
    btnReload->setVisible(fileChanged);
    btnKeepMine->setVisible(fileChanged);
    btnSave->setVisible(gone);
    // The bar takes no focus: a screen reader hears of it through its label.
    show();
}
