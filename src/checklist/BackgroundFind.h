#pragma once
// Finding an item and counting the matches on a worker thread, so that the
// window's thread spends on a search of a long list no more than the copy
// of the items' captions as views (the characters stay where they are).
#include "checklist/CaptionMatcher.h"
#include "checklist/CaptionStore.h"
#include "checklist/ItemFinder.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class ListItems;

// findItem (and, if asked, countMatches for the item found) on a copy of
// the list's captions, read on a worker. The outcome is taken on the
// window's thread only if the list is still as it was copied (its count,
// its captions and its order); else the search is made again on the list
// as it is now, from the same place. A search started while another runs
// replaces it: the first one's outcome is dropped.
class BackgroundFind : public QObject {
    Q_OBJECT
public:
    explicit BackgroundFind(ListItems* items, QObject* parent = nullptr);

    void start(const CaptionMatcher& matcher, int from, bool forward, bool count);
    // Drops the search running, if any: finished() does not come for it.
    void cancel();
    bool running() const { return m_running; }
    // Once finished(): the outcome, for the list as it is.
    FindHit hit() const { return m_hit; }
    MatchCount count() const { return m_count; }

    // Called on the worker before it reads the captions: a test holds the
    // worker there to change the list meanwhile.
    static void setWorkerHook(std::function<void()> hook);

signals:
    void finished();

private:
    struct Captions; // the copy of the captions, and what it was taken of
    void launch();
    void take(quint64 run, FindHit hit, MatchCount count, const std::shared_ptr<const Captions>& copy);
    bool current(const Captions& copy) const;
    // True once m_captions is a copy of the list as it is now; else a
    // slice more of it was copied.
    bool copyCaptions();

    ListItems* m_items;
    CaptionMatcher m_matcher{QStringView(), Qt::CaseInsensitive};
    int m_from = 0;
    bool m_forward = true;
    bool m_counting = false;
    bool m_running = false;
    quint64 m_run = 0;                          // the search whose outcome is awaited
    quint64 m_order = 0;                        // changes with any change the list tells its views of
    std::shared_ptr<const Captions> m_captions; // kept for the next search while the list stays as it is
    std::shared_ptr<Captions> m_copy;           // the copy being taken, up to m_copied
    int m_copied = 0;
    QTimer m_release;  // a copy no search asked for in a while is let go
    QTimer m_deferred; // the list is inside an update: the copy waits for its end
    FindHit m_hit;
    MatchCount m_count;
};
