#pragma once
// The merge of the document's file, changed by another program, into the
// unsaved items, worked out on another thread so that a million items never
// hold up the window: the file is read and merged there from a snapshot of
// the items (ChecklistDocument::mergeSnapshot), and the changes that make
// the items the merged list come back to the document's thread, to be
// carried out there in one short step.
//
// What comes back is checked against the document and the file as they are
// then: items changed meanwhile (a tick, an undo) are merged again from
// what they are now, with the file as read; a file written again meanwhile
// is read again. Dropped (cancel, or this object destroyed), the work in
// flight comes to nothing; it holds no part of the document that could go
// before it ends.
#include "document/ChecklistDocument.h"
#include "document/ChecklistMerge.h"
#include "document/DocumentFormat.h"
#include "document/DocumentOnDisk.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BackgroundMerge : public QObject {
    Q_OBJECT
public:
    explicit BackgroundMerge(ChecklistDocument& document, QObject* parent = nullptr);
    ~BackgroundMerge() override;

    // A merge worked out for the document as it is now.
    struct Ready {
        QString path;
        // The account; the merged items, in the document's sort mode, only
        // while a conflict waits for a choice (the plan says the rest).
        MergeResult result;
        ChecklistDocument::Kept theirs; // the file as read
        FileStamp before;               // the file's stamp from before the read
        std::shared_ptr<const ChecklistDocument::MergeSnapshot> snapshot;
        // What applyMerge carries out; unset while a conflict waits for a choice.
        std::optional<ChecklistDocument::MergePlan> plan;
        ChecklistDocument::Kept theirsKept; // the base once the merge is in: the file as read
    };

    // Reads the file at `path` and merges it into the document; a merge
    // under way is dropped. `from`, when given, is the version the file came
    // from, in place of the document's base (a file that took the place of
    // our own save, which a sync tool set aside as a conflict copy).
    void start(const QString& path, std::shared_ptr<const std::vector<DocumentLine>> from = nullptr);
    // The conflicts of `merge` settled as `choice`: ready again, with its plan.
    void settle(const std::shared_ptr<const Ready>& merge, RenameConflict::Choice choice);
    // Drops the merge under way, if any.
    void cancel();
    bool isRunning() const { return m_job != nullptr; }

    // Carries out a plan that is ready, as one step to undo ("Merge"); the
    // caller puts the items in order.
    std::shared_ptr<const ItemHistory::MergeState> apply(const Ready& merge);

    // Runs on the worker thread as each piece of work begins (a test holds it there).
    std::function<void()> OnWorker;

signals:
    // On the document's thread; `merge` matches the document as it is.
    void ready(const std::shared_ptr<const BackgroundMerge::Ready>& merge);
    // The file could not be read.
    void failed(const QString& path, const QString& why);

private:
    struct Job;
    struct Work {
        QString path;
        ChecklistDocument::Kept theirs;                        // unset: read the file
        std::shared_ptr<const std::vector<DocumentLine>> from; // unset: the snapshot's base
        FileStamp before;
        std::shared_ptr<const ChecklistDocument::MergeSnapshot> snapshot;
        std::optional<RenameConflict::Choice> choice;
        std::shared_ptr<const Ready> settling; // the merge whose conflicts `choice` settles
        int reads = 0;                         // times the file was read for this merge
    };
    struct Outcome;
    void run(Work work);
    void finished(const std::shared_ptr<Job>& job, std::shared_ptr<Outcome> outcome);
    static std::shared_ptr<Outcome> compute(const Work& work);

    ChecklistDocument& m_document;
    std::shared_ptr<Job> m_job;
};
