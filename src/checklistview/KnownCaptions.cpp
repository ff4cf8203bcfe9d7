#include "checklistview/KnownCaptions.h"

#include "checklist/ListItems.h"

#include <QElapsedTimer>

namespace {
// A bulk update setting more captions than this is a load: gone through later.
constexpr int kAddedInBulk = 1024;
// The longest the UI thread spends on the filter at a time.
constexpr qint64 kSliceNs = 4'000'000;
} // namespace

KnownCaptions::KnownCaptions(ListItems* items, QObject* parent) : QObject(parent), m_items(items)
{
    m_build.setSingleShot(true);
    connect(&m_build, &QTimer::timeout, this, &KnownCaptions::buildSome);
    // A bulk update is over once the list tells of its changes.
    const auto told = [this] {
        if (!m_items->Updating())
            m_inBulk = 0;
    };
    connect(m_items, &QAbstractItemModel::dataChanged, this, told);
    connect(m_items, &QAbstractItemModel::modelReset, this, told);
    connect(m_items, &QAbstractItemModel::rowsInserted, this, told);
    connect(m_items, &QAbstractItemModel::rowsRemoved, this, told);
}

bool KnownCaptions::mayHold(QAnyStringView caption) const
{
    return m_state != State::Complete || m_filter.mayHold(caption);
}

void KnownCaptions::captionSet(const ListItem* item)
{
    if (m_state == State::Dropped)
        return;
    if (m_items->Updating() && ++m_inBulk > kAddedInBulk) {
        m_state = State::Dropped; // gone through once the bulk update is over
        m_build.start(0);
        return;
    }
    m_filter.add(item->Text());
    // Renamed and deleted captions stay in the filter, each a "maybe" more;
    // once they outnumber the list, it is made anew.
    if (m_state == State::Complete && m_filter.added() > 2 * std::size_t(m_items->Count()) + 4096)
        startOver();
}

void KnownCaptions::emptied()
{
    m_build.stop();
    m_filter.clear();
    m_state = State::Complete;
    m_inBulk = 0;
}

void KnownCaptions::rowsMoved()
{
    // Rows shift past the place the build has reached: it starts again
    // from the top, keeping what it added.
    if (m_state == State::Building)
        m_builtTo = 0;
}

void KnownCaptions::published() { rowsMoved(); }

void KnownCaptions::startOver()
{
    m_filter.clear();
    m_state = State::Building;
    m_builtTo = 0;
    m_build.start(0);
}

void KnownCaptions::buildSome()
{
    if (m_items->Updating()) {
        m_build.start(10); // a bulk update that lets events through (a refresh)
        return;
    }
    m_inBulk = 0;
    if (m_state == State::Dropped) {
        startOver();
        return;
    }
    if (m_state != State::Building)
        return;
    QElapsedTimer slice;
    slice.start();
    const int n = m_items->Count();
    while (m_builtTo < n) {
        const int end = std::min(n, m_builtTo + 4096);
        for (int row = m_builtTo; row < end; ++row) {
            prefetchItemsAhead(std::size_t(row), std::size_t(end),
                               [this](std::size_t j) { return m_items->Item(int(j)); });
            m_filter.add(m_items->Item(row)->Text());
        }
        m_builtTo = end;
        if (m_builtTo < n && slice.nsecsElapsed() > kSliceNs) {
            m_build.start(0);
            return;
        }
    }
    m_state = State::Complete;
}
