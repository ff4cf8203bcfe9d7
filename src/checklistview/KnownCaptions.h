#pragma once
// Every caption of a list, kept in a CaptionFilter so that the check for a
// duplicate name can mostly answer "none" without walking a million items.
// Captions are added as they are set. A list filled in bulk (a load, an
// import) is gone through afterwards instead, a few milliseconds at a time
// between events, so opening a file pays nothing for it; until that is done
// the filter is not asked.
#include "checklist/CaptionFilter.h"

#include <QAbstractItemModel>
#include <QAnyStringView>
#include <QObject>
#include <QTimer>

class ListItem;
class ListItems;

class KnownCaptions : public QObject {
    Q_OBJECT
public:
    explicit KnownCaptions(ListItems* items, QObject* parent = nullptr);

    // False only when no item of the list has a caption equal to `caption`
    // without regard to letter case; true also whenever it cannot tell.
    bool mayHold(QAnyStringView caption) const;
    bool complete() const { return m_state == State::Complete; }

    // What the list tells its view: a caption set, the list emptied, rows
    // inserted or removed, an order or a bulk update shown.
    void captionSet(const ListItem* item);
    void emptied();
    void rowsMoved();
    void published();

private:
    enum class State {
        Complete, // every caption of the list is in
        Building, // rows [0, m_builtTo) are in, and every caption set since the start
        Dropped,  // a bulk update set more captions than are added one by one
    };
    void startOver();
    void buildSome();

    ListItems* m_items;
    CaptionFilter m_filter;
    State m_state = State::Complete; // an empty list holds none
    int m_builtTo = 0;
    int m_inBulk = 0; // captions set in the open bulk update
    QTimer m_build;
};
