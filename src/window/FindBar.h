#pragma once
// The find bar under the list, as in the desktop's editors: what is typed
// selects the next item whose caption holds it; Enter and F3 go on, Shift
// with them goes back; Esc closes the bar and gives the list the keyboard.
#include "checklist/BackgroundFind.h"
#include "checklist/ItemFinder.h"
#include "checklistview/ChecklistView.h"
#include "controls/NoticeLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(ChecklistView* list, QWidget* parent);

    QLineEdit* edtFind;
    QPushButton *btnFindNext, *btnFindPrevious;
    QCheckBox* chkMatchCase;
    // Each new text is announced to a screen reader; empty, they are hidden.
    NoticeLabel* lblFindCount; // "3 of 41", "Not found"
    NoticeLabel* lblFindNote;  // the search went past an end of the list

    // The box gets its clear button before the bar is first shown.
    void setVisible(bool visible) override;
    // Shows the bar with the keyboard in its box, the text selected.
    void Open();
    // Hides the bar and gives the list the keyboard.
    void Close();
    // The next or previous match after the selected item; with nothing to
    // find yet, the bar opens to ask for it.
    void FindNext();
    void FindPrevious();

    // The box's colours when nothing is found: the palette's own base tinted
    // red, the text kept readable on it, in light and dark palettes alike.
    static QPalette notFoundPalette(const QPalette& normal);

signals:
    // An item was selected.
    void found();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Searches from item `from` (see findItem) and shows the outcome. A
    // long list is searched and counted on a worker, a short one in slices
    // between events: the item is selected once it is found, its count follows.
    void find(int from, bool forward);
    // The job's search is made on a worker if the list is long: true then.
    bool searchElsewhere();
    void work();
    void showFound(const FindHit& hit, const MatchCount& count);
    void select(const FindHit& hit);
    int selectedIndex() const;
    // A screen reader is told each text shown; with `again` false (a
    // recount), only those that changed.
    void showOutcome(const QString& count, const QString& note, bool notFound, bool again = true);
    // The list changed while the bar shows a count: it is counted again
    // from the selected item, in slices, and nothing is selected for it.
    void listChanged();
    void recount();
    // What is typed is sought: connected after the box's clear button.
    void searchAsTyped();

    ChecklistView* m_list;
    FindJob m_job;
    BackgroundFind m_search; // the job's search of a long list
    bool m_forward = true;
    int m_selected = -1;       // the item this search selected
    bool m_recounting = false; // the job only counts again
    QTimer m_slices;
    QTimer m_changed; // a burst of changes gives one recount
    QMetaObject::Connection m_searchAsTyped;
};
