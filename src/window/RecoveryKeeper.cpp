#include "window/RecoveryKeeper.h"

#include "checklist/ListItems.h"
#include "diagnostics/DebugLog.h"
#include "document/ChecklistDocument.h"
#include "document/RecoveryFormat.h"
#include "widgets/Application.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace {
// While a write is still going on, the next one waits this long, and the
// end of the write is looked for as often.
constexpr int kBusyRetryMs = 250;
// The longest slice of the copy: half a frame, the other half is the window's.
constexpr qint64 kSliceNs = 8'000'000;

// Another instance of this program, as though started from the command line.
bool startProgram(const QString& document)
{
    QStringList arguments;
    if (!document.isEmpty())
        arguments << QStringLiteral("--") << document;
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

RecoveryKeeper::WindowStarter& windowStarter()
{
    static RecoveryKeeper::WindowStarter starter = startProgram;
    return starter;
}
} // namespace

void RecoveryKeeper::setWindowStarter(WindowStarter starter)
{
    windowStarter() = starter ? std::move(starter) : WindowStarter(startProgram);
}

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
    // Edits made while a save was written in the background are still
    // unsaved: the wait for them starts afresh.
    connect(&document, &ChecklistDocument::saved, this, guarded(parent, [this] {
        saved(key());
        if (m_document.isModified())
            changed();
    }));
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
    const std::vector<RecoveryFile> offers = planRecovery(m_store.find(key), documentWritten).offers;
    const QString shown = untitled ? DocumentSession::Untitled : argument;
    const int count = int(offers.size());
    for (int i = 0; i < count; ++i) {
        const RecoveryFile& offered = offers[std::size_t(i)];
        const QString data = m_store.dataPath(offered);
        RecoveryContents contents;
        try {
            contents = readRecoveryFile(data);
        } catch (const Exception& e) {
            m_log->Log(QStringLiteral("The unsaved changes in %1 cannot be recovered: %2").arg(data, e.Message()));
            continue;
        }
        const QString damage = contents.damaged ? recoveryDamage(contents) : QString();
        if (contents.damaged && contents.items.captions.empty()) {
            // Nothing to give back; the file stays for whoever looks into it.
            m_log->Log(QStringLiteral("The recovery file %1 is %2; it was left as it is.").arg(data, damage));
            continue;
        }
        const auto items = qsizetype(contents.items.captions.size());
        const QString question = count == 1 && damage.isEmpty()
                                   ? recoveryQuestion(shown)
                                   : recoveryQuestion(shown, {i + 1, count, offered.written, items, damage});
        if (m_log->LogMessageDlg(question, dkConfirmation, dbYes | dbNo) != mrYes) {
            m_store.setAside(offered);
            continue;
        }
        // The recovered changes are this window's unsaved changes of the document.
        m_document.recover(std::move(contents.items), shown);
        m_store.adopt(offered, key);
        // The other crashed windows' changes are not this window's: the
        // window started next finds them, this one's now taken, and asks.
        if (i + 1 < count && !windowStarter()(untitled ? QString() : argument))
            m_log->Log(QStringLiteral("No window could be started for the unsaved changes of the other windows of %1; "
                                      "they are offered at the next start.")
                           .arg(shown));
        return;
    }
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
