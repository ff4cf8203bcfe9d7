#pragma once
// The bar above the list that says the document's file was changed, or
// deleted or moved, by another program, with what the user can do about it.
// It takes no keyboard focus when it appears: typing goes on in the list.
// After a merge it says what came in, and with a conflict it asks which
// caption to keep; a screen reader is told each new text.
#include "controls/NoticeLabel.h"

#include <QFrame>
#include <QPushButton>

class QBoxLayout;
struct MergeAccount;

class ChangedFileBar : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Changed, Gone, Merged, Conflict, MergedCopy };

    explicit ChangedFileBar(QWidget* parent = nullptr);
    void showFor(Kind kind);
    // Merged: what came in. Conflict: the question, as `text`.
    void showMerged(const MergeAccount& account);
    // MergedCopy: what came in from the conflict copy called `copyName`.
    void showMergedCopy(const MergeAccount& account, const QString& copyName);
    void showConflict(const QString& text);
    Kind kind() const { return m_kind; }
    QString Text() const { return m_label->text(); }

    QPushButton* btnReload;   // drops ours for theirs
    QPushButton* btnKeepMine; // the next Save writes over theirs
    QPushButton* btnSave;     // writes a deleted file back
    QPushButton* btnSaveAs;
    QPushButton* btnUndoMerge; // back to ours as it was before the merge
    QPushButton* btnShow;      // selects the first item that came in
    QPushButton* btnKeepOurs;  // the conflict: our caption
    QPushButton* btnKeepTheirs;
    QPushButton* btnKeepBoth;

    static QString changedText();
    static QString goneText();
    // "Merged changes from another program: 3 added, 2 ticked, 1 removed."
    static QString mergedText(const MergeAccount& account);
    // "Merged changes from the conflict copy NAME: 1 added."
    static QString mergedCopyText(const MergeAccount& account, const QString& copyName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showText(Kind kind, const QString& text);
    // The text beside the buttons where it fits on one line, else above them.
    void arrange();
    NoticeLabel* m_label;
    QBoxLayout* m_layout;
    QWidget* m_buttons;
    Kind m_kind = Kind::Changed;
};
