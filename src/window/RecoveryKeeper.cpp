#include "window/RecoveryKeeper.h"

#include "checklist/ListItems.h"
#include "widgets/Application.h"

namespace {
// While a write is still going on, the next one waits this long.
constexpr int kBusyRetryMs = 250;
// The longest slice of the copy: half a frame, the other half is the window's.
constexpr qint64 kSliceNs = 8'000'000;
} // namespace

RecoveryKeeper::RecoveryKeeper(ListItems* items, Document document, QObject* parent)
    : QObject(parent), m_items(items), m_document(std::move(document))
{
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, guarded(this, [this] { due(); }));
    m_slice.setSingleShot(true);
    connect(&m_slice, &QTimer::timeout, this, guarded(this, [this] { copySlice(); }));
    // Every change of the items reaches the view through these; sorting too,
    // which changes the order the file is written in.
    auto onChange = [this] { changed(); };
    connect(items, &QAbstractItemModel::dataChanged, this, onChange);
    connect(items, &QAbstractItemModel::rowsInserted, this, onChange);
    connect(items, &QAbstractItemModel::rowsRemoved, this, onChange);
    connect(items, &QAbstractItemModel::modelReset, this, onChange);
    connect(items, &QAbstractItemModel::layoutChanged, this, onChange);
}

void RecoveryKeeper::setDelays(int quietMs, int longestMs) { m_schedule = RecoverySchedule(quietMs, longestMs); }

void RecoveryKeeper::changed()
{
    // A copy begun before the change is out of date.
    m_slice.stop();
    m_snapshot.reset();
    m_timer.start(m_schedule.changed(m_clock.elapsed()));
}

void RecoveryKeeper::due()
{
    reportError();
    if (!m_document.modified()) {
        m_schedule.written();
        return;
    }
    if (m_store.writing()) {
        m_timer.start(kBusyRetryMs);
        return;
    }
    m_snapshot = std::make_unique<ItemsSnapshot>(*m_items);
    copySlice();
}

void RecoveryKeeper::copySlice()
{
    if (!m_snapshot)
        return;
    if (!m_snapshot->copy(kSliceNs)) {
        m_slice.start(0);
        return;
    }
    DocumentTexts copy = m_snapshot->take();
    m_snapshot.reset();
    // A write that could not start is reported, and the next change tries again.
    m_store.writeLater(m_document.key(), std::move(copy));
    m_schedule.written();
    reportError();
}

void RecoveryKeeper::writeNow()
{
    m_timer.stop();
    m_slice.stop();
    m_snapshot.reset();
    m_schedule.written();
    m_store.writeNow(m_document.key(), snapshotItems(*m_items));
}

void RecoveryKeeper::saved(const QString& key)
{
    m_timer.stop();
    m_slice.stop();
    m_snapshot.reset();
    m_schedule.written();
    m_store.saved(key);
    reportError();
}

void RecoveryKeeper::discard()
{
    m_timer.stop();
    m_slice.stop();
    m_snapshot.reset();
    m_schedule.written();
    m_store.discard();
    reportError();
}

void RecoveryKeeper::reportError()
{
    const QString error = m_store.takeError();
    if (!error.isEmpty() && m_document.log)
        m_document.log(QStringLiteral("The unsaved changes were not written for recovery: ") + error);
}
