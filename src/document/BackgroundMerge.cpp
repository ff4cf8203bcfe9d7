#include "document/BackgroundMerge.h"

#include "core/Exceptions.h"

#include <QScopeGuard>
#include <QThreadPool>
#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// A file written again while it was read is read again, but not for ever:
// after this many reads the merge goes ahead with the last, and the file
// watch tells of the newer file.
constexpr int kMaxReads = 3;

// A version kept, as the merge reads it.
struct KeptView {
    explicit KeptView(const KeptItems& kept)
    {
        captions.reserve(kept.items.size());
        checked.reserve(kept.items.size());
        for (const KeptItems::Item& item : kept.items) {
            captions.push_back(item.caption());
            checked.push_back(item.checked);
        }
    }
    std::vector<QAnyStringView> captions;
    std::vector<char> checked;
    MergeItems items() const { return {captions, checked}; }
};

// The file as a version kept, its captions packed as it was read.
ChecklistDocument::Kept readKept(const QString& path)
{
    DocumentTexts read = readDocumentTexts(path);
    auto kept = std::make_shared<KeptItems>();
    kept->reserve(read.captions.size());
    for (std::size_t i = 0; i < read.captions.size(); ++i)
        kept->add(read.captions[i], read.checked[i]);
    kept->texts = std::move(read.texts);
    if (!read.held.empty())
        kept->shared = std::make_shared<const std::vector<CaptionStore::Hold>>(std::move(read.held));
    return kept;
}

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
    // The file is read while the base is seen as the merge reads it, and
    // what the merge needs of ours alone is worked out.
    const MergeItems oursItems{ours.captions, ours.checked};
    std::future<KeptView> baseView;
    std::future<MergeOursAhead> ahead;
    if (!work.settling) {
        if (ours.base && !work.from)
            baseView = std::async(std::launch::async, [&ours] { return KeptView(*ours.base); });
        ahead = std::async(std::launch::async, [&oursItems, &ours] { return lookAhead(oursItems, ours.mode); });
    }
    const auto wait = [&] {
        if (baseView.valid())
            baseView.wait();
        if (ahead.valid())
            ahead.wait();
    };
    if (!ready->theirs) {
        try {
            ready->theirs = readKept(work.path);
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
    ready->theirsKept = ready->theirs;
    if (work.settling) {
        ready->result.account = settledAccount(work.settling->result.account, *work.choice);
        ready->result.items = settleConflicts(work.settling->result, *work.choice, ours.mode);
        ready->plan = ChecklistDocument::planMerge(ours, ready->result.items);
        outcome->ready = std::move(ready);
        return outcome;
    }
    const KeptView theirs(*ready->theirs);
    std::optional<MergeItemsOf> from;
    std::optional<KeptView> base;
    const MergeItems* baseItems = nullptr;
    MergeItems fromItems, keptItems;
    if (work.from) {
        from.emplace(*work.from);
        fromItems = from->items();
        baseItems = &fromItems;
    } else if (baseView.valid()) {
        base.emplace(baseView.get());
        keptItems = base->items();
        baseItems = &keptItems;
    }
    // A file shows no renames: theirs read as removals and additions, unless
    // it is a version another window here kept, with the renames it made.
    const std::vector<CaptionRename> theirsRenames = ours.renamesIn(*ready->theirs);
    const MergeOursAhead known = ahead.get();
    MergeInPlace merge = mergeInPlace(baseItems, oursItems, ours.renames, theirs.items(), theirsRenames, ours.mode,
                                      &known);
    if (merge.rest.account.conflicts.empty()) {
        ready->plan = ChecklistDocument::planMerge(ours, merge);
        ready->result.account = std::move(merge.rest.account);
    } else {
        // A choice settles the conflicts on the whole merged list.
        ready->result.items = merge.items(oursItems);
        ready->result.account = std::move(merge.rest.account);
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
