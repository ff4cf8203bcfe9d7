#include "document/BackgroundMerge.h"

#include "core/Exceptions.h"

#include <QScopeGuard>
#include <QThreadPool>
#include <atomic>
#include <future>
#include <mutex>
#include <utility>

namespace {

// A file written again while it was read is read again, but not for ever:
// after this many reads the merge goes ahead with the last, and the file
// watch tells of the newer file.
constexpr int kMaxReads = 3;

} // namespace

// The work in flight, as the worker thread sees its owner: gone once dropped.
struct BackgroundMerge::Job {
    std::mutex mutex;
    BackgroundMerge* owner = nullptr; // under `mutex`
    std::atomic<bool> dropped{false};
};

struct BackgroundMerge::Outcome {
    Work work;
    std::shared_ptr<Ready> ready; // unset when the file could not be read
    QString error;
};

BackgroundMerge::BackgroundMerge(ChecklistDocument& document, QObject* parent) : QObject(parent), m_document(document)
{
}

BackgroundMerge::~BackgroundMerge() { cancel(); }

void BackgroundMerge::start(const QString& path, std::shared_ptr<const std::vector<DocumentLine>> from)
{
    Work work;
    work.path = path;
    work.from = std::move(from);
    run(std::move(work));
}

void BackgroundMerge::settle(const std::shared_ptr<const Ready>& merge, RenameConflict::Choice choice)
{
    Work work;
    work.path = merge->path;
    work.theirs = merge->theirs;
    work.before = merge->before;
    work.choice = choice;
    work.settling = merge;
    run(std::move(work));
}

void BackgroundMerge::cancel()
{
    if (!m_job)
        return;
    {
        const std::lock_guard lock(m_job->mutex);
        m_job->owner = nullptr;
    }
    m_job->dropped = true;
    m_job.reset();
}

std::shared_ptr<const ItemHistory::MergeState> BackgroundMerge::apply(const Ready& merge)
{
    Q_ASSERT(merge.plan && m_document.isAt(*merge.snapshot));
    return m_document.applyMerge(*merge.plan, merge.theirsKept);
}

void BackgroundMerge::run(Work work)
{
    cancel();
    if (!work.theirs) {
        work.before = FileStamp::of(work.path); // a write during the read is a change still to merge
        ++work.reads;
    }
    // The one part done here: what each item holds, no caption copied.
    work.snapshot = m_document.mergeSnapshot();
    auto job = std::make_shared<Job>();
    job->owner = this;
    m_job = job;
    QThreadPool::globalInstance()->start([job, work = std::move(work), hook = OnWorker] {
        if (hook)
            hook();
        std::shared_ptr<Outcome> outcome = job->dropped ? nullptr : compute(work);
        const std::lock_guard lock(job->mutex);
        if (BackgroundMerge* owner = job->owner; owner && outcome) {
            QMetaObject::invokeMethod(
                owner, [owner, job, outcome]() mutable { owner->finished(job, std::move(outcome)); },
                Qt::QueuedConnection);
        }
    });
}

std::shared_ptr<BackgroundMerge::Outcome> BackgroundMerge::compute(const Work& work)
{
    auto outcome = std::make_shared<Outcome>();
    outcome->work = work;
    const ChecklistDocument::MergeSnapshot& ours = *work.snapshot;
    auto ready = std::make_shared<Ready>();
    ready->path = work.path;
    ready->before = work.before;
    ready->snapshot = work.snapshot;
    ready->theirs = work.theirs;
    // The file is read while ours and the base become lines beside it.
    std::future<std::vector<DocumentLine>> oursLines, baseLines;
    if (!work.settling) {
        oursLines = std::async(std::launch::async, [&ours] { return ours.lines(); });
        if (ours.base && !work.from)
            baseLines = std::async(std::launch::async, [&ours] { return ours.base->lines(); });
    }
    const auto wait = [&] {
        for (std::future<std::vector<DocumentLine>>* f : {&oursLines, &baseLines})
            if (f->valid())
                f->wait();
    };
    if (!ready->theirs) {
        try {
            ready->theirs = std::make_shared<const std::vector<DocumentLine>>(readDocument(work.path));
        } catch (const Exception& e) {
            wait();
            outcome->error = e.Message();
            return outcome;
        } catch (const std::exception& e) {
            wait();
            outcome->error = QString::fromUtf8(e.what());
            return outcome;
        }
        outcome->work.theirs = ready->theirs;
    }
    const std::vector<DocumentLine>& theirs = *ready->theirs;
    if (work.settling) {
        ready->result.account = work.settling->result.account;
        ready->result.items = settleConflicts(work.settling->result, *work.choice, ours.mode);
    } else {
        std::vector<DocumentLine> base;
        if (baseLines.valid())
            base = baseLines.get();
        const std::vector<DocumentLine>* from = work.from ? work.from.get() : ours.base ? &base : nullptr;
        ready->result = ChecklistDocument::mergeInto(ours, oursLines.get(), from, theirs);
    }
    if (work.settling || ready->result.account.conflicts.empty()) {
        // The base that follows is kept while the changes are worked out.
        std::future<ChecklistDocument::Kept> kept = std::async(std::launch::async,
                                                               [&theirs] { return KeptItems::of(theirs); });
        ready->plan = ChecklistDocument::planMerge(ours, ready->result.items);
        ready->theirsKept = kept.get();
    }
    outcome->ready = std::move(ready);
    return outcome;
}

void BackgroundMerge::finished(const std::shared_ptr<Job>& job, std::shared_ptr<Outcome> outcome)
{
    // What the merge read and made is let go on another thread: a million
    // captions take longer to free than a frame lasts.
    const auto letGo = qScopeGuard([&outcome] {
        QThreadPool::globalInstance()->start([outcome = std::move(outcome)]() mutable { outcome.reset(); });
    });
    if (job != m_job)
        return; // dropped meanwhile
    m_job.reset();
    if (!outcome->ready) {
        emit failed(outcome->work.path, outcome->error);
        return;
    }
    Work work = outcome->work;
    if (work.reads < kMaxReads && FileStamp::of(work.path) != work.before) {
        // Written again meanwhile: the newer file is the one to merge.
        work.theirs.reset();
        work.choice.reset();
        work.settling.reset();
        run(std::move(work));
        return;
    }
    if (!m_document.isAt(*work.snapshot)) {
        // The items changed meanwhile: merged again as they are now, and a
        // choice made for the list as it was is asked again where it still applies.
        work.choice.reset();
        work.settling.reset();
        run(std::move(work));
        return;
    }
    emit ready(std::as_const(outcome->ready));
}
