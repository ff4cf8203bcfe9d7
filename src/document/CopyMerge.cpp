#include "document/CopyMerge.h"

#include "core/Exceptions.h"
#include "document/ConflictCopy.h"

#include <QThreadPool>
#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <utility>

// The work in flight, as the worker thread sees its owner: gone once dropped.
struct CopyMerge::Job {
    std::mutex mutex;
    CopyMerge* owner = nullptr; // under `mutex`
    std::atomic<bool> dropped{false};

    void drop()
    {
        {
            const std::lock_guard lock(mutex);
            owner = nullptr;
        }
        dropped = true;
    }
};

namespace {

// The copy as read, or why it could not be.
struct Read {
    std::vector<DocumentLine> lines;
    QString error;
};

Read readCopy(const QString& path)
{
    Read read;
    try {
        read.lines = readDocument(path);
    } catch (const Exception& e) {
        read.error = e.Message();
    } catch (const std::exception& e) {
        read.error = QString::fromUtf8(e.what());
    }
    return read;
}

struct Outcome {
    std::shared_ptr<CopyMerge::Ready> ready; // unset when the copy could not be read
    QString error;
};

struct Found {
    std::shared_ptr<const std::vector<DocumentLine>> from;
};

} // namespace

CopyMerge::CopyMerge(ChecklistDocument& document, QObject* parent) : QObject(parent), m_document(document) {}

CopyMerge::~CopyMerge()
{
    cancel();
    cancelSetAside();
}

void CopyMerge::cancel()
{
    if (m_merge)
        std::exchange(m_merge, nullptr)->drop();
}

void CopyMerge::cancelSetAside()
{
    if (m_look)
        std::exchange(m_look, nullptr)->drop();
}

template <class Result>
void CopyMerge::post(std::shared_ptr<Job>& slot, std::function<std::shared_ptr<Result>()> work,
                     std::function<void(const std::shared_ptr<Result>&)> done)
{
    if (slot)
        std::exchange(slot, nullptr)->drop();
    auto job = std::make_shared<Job>();
    job->owner = this;
    slot = job;
    std::shared_ptr<Job>* const where = &slot;
    QThreadPool::globalInstance()->start([job, where, work = std::move(work), done = std::move(done)] {
        std::shared_ptr<Result> result = job->dropped ? nullptr : work();
        const std::lock_guard lock(job->mutex);
        if (CopyMerge* owner = job->owner; owner && result) {
            QMetaObject::invokeMethod(
                owner,
                [job, where, done, result]() mutable {
                    if (*where == job) {
                        where->reset();
                        done(result);
                    }
                    // What was read and made is let go on another thread: a
                    // million captions take longer to free than a frame lasts.
                    QThreadPool::globalInstance()->start([result = std::move(result)]() mutable { result.reset(); });
                },
                Qt::QueuedConnection);
        }
    });
}

void CopyMerge::start(const QString& path)
{
    const FileStamp before = FileStamp::of(path); // a write during the read is looked at again
    // The one part done here: what each item holds, no caption copied, and
    // the few versions kept.
    std::shared_ptr<const ChecklistDocument::MergeSnapshot> snapshot = m_document.mergeSnapshot();
    std::shared_ptr<const ChecklistDocument::KeptVersions> versions = m_document.keptVersions();
    post<Outcome>(
        m_merge,
        [path, before, snapshot, versions] {
            auto outcome = std::make_shared<Outcome>();
            // The copy is read while ours become lines beside it.
            std::future<std::vector<DocumentLine>> oursLines = std::async(std::launch::async,
                                                                          [&snapshot] { return snapshot->lines(); });
            Read theirs = readCopy(path);
            std::vector<DocumentLine> ours = oursLines.get();
            if (!theirs.error.isEmpty()) {
                outcome->error = theirs.error;
                return outcome;
            }
            auto ready = std::make_shared<Ready>();
            ready->path = path;
            ready->before = before;
            ready->snapshot = snapshot;
            // The base is the version the copy and the list both came from,
            // where it is known; else a union that loses nothing.
            const std::optional<std::vector<DocumentLine>> base = versions->baseOfCopy(theirs.lines);
            const MergeSide side{std::move(ours), {}};
            const MergeSide other{std::move(theirs.lines), {}};
            MergeResult result = base ? mergeChecklists(*base, side, other, snapshot->mode)
                                      : mergeWithoutBase(side, other, snapshot->mode);
            if (result.account.changesOurs())
                ready->plan = ChecklistDocument::planMerge(*snapshot, result.items);
            ready->account = std::move(result.account);
            outcome->ready = std::move(ready);
            return outcome;
        },
        [this, path, before](const std::shared_ptr<Outcome>& outcome) {
            if (!outcome->ready) {
                emit failed(path, before, outcome->error);
                return;
            }
            // The items changed meanwhile: merged again as they are now.
            if (!m_document.isAt(*outcome->ready->snapshot)) {
                start(path);
                return;
            }
            emit ready(std::as_const(outcome->ready));
        });
}

void CopyMerge::findSetAside(const QString& file)
{
    std::shared_ptr<const ChecklistDocument::KeptVersions> versions = m_document.keptVersions();
    post<Found>(
        m_look,
        [file, versions] {
            auto found = std::make_shared<Found>();
            // Only the last write can have been set aside: nothing to read otherwise.
            if (!versions->lastIsBase)
                return found;
            for (const QString& path : conflictCopiesBeside(file)) {
                Read copy = readCopy(path);
                if (!copy.error.isEmpty())
                    continue; // said when the copy is looked at
                if (std::optional<std::vector<DocumentLine>> base = versions->baseSetAside(copy.lines)) {
                    found->from = std::make_shared<const std::vector<DocumentLine>>(std::move(*base));
                    break;
                }
            }
            return found;
        },
        [this, file](const std::shared_ptr<Found>& found) { emit setAside(file, found->from); });
}

std::shared_ptr<const ItemHistory::MergeState> CopyMerge::apply(const Ready& merge)
{
    Q_ASSERT(m_document.isAt(*merge.snapshot));
    return m_document.applyMerge(merge.plan, nullptr);
}
