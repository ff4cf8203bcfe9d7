#include "window/ChangedFileBar.h"

#include "controls/NoticeLabel.h"
#include "document/ChecklistMerge.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QResizeEvent>

QString ChangedFileBar::changedText() { return tr("The file was changed by another program."); }
QString ChangedFileBar::goneText() { return tr("The file was deleted or moved by another program."); }

namespace {

QString mergedParts(const MergeAccount& account)
{
    QStringList parts;
    const auto count = [&parts](int n, const QString& what) {
        if (n > 0)
            parts << what;
    };
    //: Parts of "Merged changes from another program: 3 added, 2 ticked, 1 removed."
    count(account.added, ChangedFileBar::tr("%n added", nullptr, account.added));
    count(account.ticked, ChangedFileBar::tr("%n ticked", nullptr, account.ticked));
    count(account.unticked, ChangedFileBar::tr("%n unticked", nullptr, account.unticked));
    count(account.removed, ChangedFileBar::tr("%n removed", nullptr, account.removed));
    count(account.renamed, ChangedFileBar::tr("%n renamed", nullptr, account.renamed));
    //: Items renamed both here and by another program, where the name given here was kept
    count(account.keptOurs, ChangedFileBar::tr("%n kept as named here", nullptr, account.keptOurs));
    //: Between the parts of "3 added, 2 ticked, 1 removed"
    return parts.join(ChangedFileBar::tr(", "));
}

} // namespace

QString ChangedFileBar::mergedText(const MergeAccount& account)
{
    return tr("Merged changes from another program: %1.").arg(mergedParts(account));
}

QString ChangedFileBar::mergedCopyText(const MergeAccount& account, const QString& copyName)
{
    return tr("Merged changes from the conflict copy %1: %2.").arg(copyName, mergedParts(account));
}

ChangedFileBar::ChangedFileBar(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_label = new NoticeLabel(this);
    // A long text (a conflict copy's name) takes more lines: on one it would
    // widen the window and push the buttons past its edge.
    m_label->setWordWrap(true);
    m_buttons = new QWidget(this);
    auto button = [this](const QString& text) {
        auto* b = new QPushButton(text, m_buttons);
        // Reached with Tab or its letter; a click leaves the keyboard in the list.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    btnUndoMerge = button(tr("&Undo merge"));
    // No letter of the menu bar's (File, Edit, View, Tools, Help): Alt and
    // that letter would go to the menu.
    btnShow = button(tr("Sho&w"));
    btnKeepOurs = button(tr("Keep &ours"));
    btnKeepTheirs = button(tr("Keep the&irs"));
    btnKeepBoth = button(tr("Keep &both"));
    btnReload = button(tr("&Reload"));
    btnKeepMine = button(tr("&Keep mine"));
    btnSave = button(tr("&Save"));
    btnSaveAs = button(tr("Save &as…"));
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Below the text, the buttons keep to the far end, as beside it.
    buttons->addStretch(1);
    for (QPushButton* b :
         {btnUndoMerge, btnShow, btnKeepOurs, btnKeepTheirs, btnKeepBoth, btnReload, btnKeepMine, btnSave, btnSaveAs})
        buttons->addWidget(b);
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(6, 3, 6, 3);
    m_layout->addWidget(m_label, 1);
    m_layout->addWidget(m_buttons);
    // The colours of a tool tip, which every theme makes stand out from the
    // window and readable, dark themes included.
    setBackgroundRole(QPalette::ToolTipBase);
    m_label->setForegroundRole(QPalette::ToolTipText);
    hide();
}

void ChangedFileBar::showFor(Kind kind) { showText(kind, kind == Kind::Gone ? goneText() : changedText()); }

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
    arrange();
    // The bar takes no focus: a screen reader hears of it through its label.
    show();
}

void ChangedFileBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    arrange();
}

void ChangedFileBar::arrange()
{
    // Squeezed beside many buttons (a conflict's six) in a narrow window,
    // the text would wrap a word to a line; above them it has the width.
    const QMargins m = m_layout->contentsMargins();
    const int room = width() - m.left() - m.right() - m_layout->spacing() - m_buttons->sizeHint().width();
    const int text = m_label->fontMetrics().horizontalAdvance(m_label->text());
    const QBoxLayout::Direction direction = text <= room ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}
