#include "window/RecoveryKeeper.h"

#include "checklist/ListItems.h"
#include "diagnostics/DebugLog.h"
#include "document/ChecklistDocument.h"
#include "widgets/Application.h"

#include <QFileInfo>

namespace {
// While a write is still going on, the next one waits this long, and the
// end of the write is looked for as often.
constexpr int kBusyRetryMs = 250;
// The longest slice of the copy: half a frame, the other half is the window's.
constexpr qint64 kSliceNs = 8'000'000;
} // namespace

RecoveryKeeper::RecoveryKeeper(ChecklistDocument& document, DebugLog* log, QObject* parent)
    : QObject(parent), m_document(document), m_log(log)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, guarded(this, [this] { due(); }));
    m_slice.setSingleShot(true);
    connect(&m_slice, &QTimer::timeout, this, guarded(this, [this] { copySlice(); }));
    m_inFlight.setSingleShot(true);
    connect(&m_inFlight, &QTimer::timeout, this, guarded(this, [this] { writeEnded(); }));
    // Every change of the items reaches the view through these; sorting too,
    // which changes the order the file is written in.
    const ListItems* items = document.items();
    auto onChange = [this] { changed(); };
    connect(items, &QAbstractItemModel::dataChanged, this, onChange);
    connect(items, &QAbstractItemModel::rowsInserted, this, onChange);
    connect(items, &QAbstractItemModel::rowsRemoved, this, onChange);
    connect(items, &QAbstractItemModel::modelReset, this, onChange);
    connect(items, &QAbstractItemModel::layoutChanged, this, onChange);
    // A load or New leaves nothing unsaved to keep; a save keeps it in the
    // file. What fails here is reported as the window's, whose document it is.
    connect(&document, &ChecklistDocument::loaded, this, guarded(parent, [this] { discard(); }));
    connect(&document, &ChecklistDocument::saved, this, guarded(parent, [this] { saved(key()); }));
    connect(&document, &ChecklistDocument::cleared, this, guarded(parent, [this] { discard(); }));
}

QString RecoveryKeeper::key() const { return recoveryDocumentKey(m_document.file(), m_document.isUntitled()); }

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
    if (!m_document.isModified()) {
        m_schedule.written();
        return;
    }
    if (m_store.writing()) {
        m_timer.start(kBusyRetryMs);
        return;
    }
    m_snapshot = std::make_unique<ItemsSnapshot>(*m_document.items());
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
    m_store.writeLater(key(), std::move(copy));
    m_schedule.written();
    reportError();
    m_inFlight.start(kBusyRetryMs);
}

void RecoveryKeeper::writeEnded()
{
    // A write that fails on the worker is told as it ends: the next change,
    // which would look again, may never come.
    if (m_store.writing())
        m_inFlight.start(kBusyRetryMs);
    else
        reportError();
}

void RecoveryKeeper::writeNow()
{
    m_timer.stop();
    m_slice.stop();
    m_snapshot.reset();
    m_schedule.written();
    m_store.writeNow(key(), snapshotItems(*m_document.items()));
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
    if (!error.isEmpty())
        failed(error);
}

void RecoveryKeeper::failed(const QString& reason)
{
    m_log->Log(QStringLiteral("The unsaved changes were not written for recovery: ") + reason);
    if (!m_told) {
        m_told = true;
        emit cannotKeep(reason);
    }
}

void RecoveryKeeper::offer(const QString& argument)
{
    const bool untitled = argument.isEmpty();
    const QString key = recoveryDocumentKey(argument, untitled);
    std::optional<QDateTime> documentWritten;
    if (const QFileInfo document(argument); !untitled && document.exists())
        documentWritten = document.lastModified();
    const RecoveryPlan plan = planRecovery(m_store.find(key), documentWritten);
    for (const RecoveryFile& older : plan.setAside)
        m_store.setAside(older);
    if (!plan.offer)
        return;
    const QString shown = untitled ? DocumentSession::Untitled : argument;
    if (m_log->LogMessageDlg(recoveryQuestion(shown), dkConfirmation, dbYes | dbNo) != mrYes) {
        m_store.setAside(*plan.offer);
        return;
    }
    // The recovered changes are this window's unsaved changes of the document.
    m_document.recover(m_store.dataPath(*plan.offer), shown);
    m_store.adopt(*plan.offer, key);
}

void RecoveryKeeper::sessionEnds(const std::function<bool()>& allowsInteraction, const std::function<bool()>& mayDrop,
                                 const std::function<void()>& cancel)
{
    const bool modified = m_document.isModified();
    switch (sessionEndStep(modified, modified && allowsInteraction())) {
    case SessionEndStep::Nothing:
        return;
    case SessionEndStep::Ask:
        if (!mayDrop()) {
            cancel();
            return;
        }
        // Saved, or dropped by the user: nothing is left to ask about or to recover.
        m_document.setModified(false);
        discard();
        return;
    case SessionEndStep::KeepRecovery:
        // No one can be told of a failure now; the log says it.
        try {
            writeNow();
        } catch (const Exception& e) {
            failed(e.Message());
        }
        return;
    }
}
