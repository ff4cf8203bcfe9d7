#pragma once
// The merge of a sync tool's conflict copy of the document into its items,
// worked out on another thread as BackgroundMerge works out the file's, so
// that a million items never hold up the window: the copy is read there,
// the version it and the list both came from found among the versions kept
// (read from disk where needed), the copy merged from it and the changes
// worked out that make the items the merged list. What comes back is
// carried out on the document's thread in one short step. A copy is not
// the file: the base stays as it is, and our renames, which are since the
// file's base, are not told to the merge.
//
// Also the look beside the file that the file's own merge needs first: a
// copy that is our last write, set aside by a sync tool that put the other
// side's file in its place, tells which version that file came from.
//
// Dropped (cancel, or this object destroyed), the work in flight comes to
// nothing.
#include "document/ChecklistDocument.h"
#include "document/ChecklistMerge.h"
#include "document/DocumentFormat.h"
#include "document/DocumentOnDisk.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CopyMerge : public QObject {
    Q_OBJECT
public:
    explicit CopyMerge(ChecklistDocument& document, QObject* parent = nullptr);
    ~CopyMerge() override;

    // A copy's merge worked out for the document as it is now.
    struct Ready {
        QString path;
        FileStamp before;     // the copy's stamp from before the read
        MergeAccount account; // what the copy brings
        std::shared_ptr<const ChecklistDocument::MergeSnapshot> snapshot;
        ChecklistDocument::MergePlan plan; // empty when the copy brings nothing
    };

    // Reads the copy at `path` and merges it into the document; a copy's
    // merge under way is dropped.
    void start(const QString& path);
    // Looks at the conflict copies beside the document's file `file` for
    // the version the file came from (ChecklistDocument::baseSetAside);
    // tells setAside. A look under way is dropped.
    void findSetAside(const QString& file);
    // Drops the copy's merge, or the look, under way.
    void cancel();
    void cancelSetAside();
    bool isRunning() const { return m_merge != nullptr; }
    bool isLooking() const { return m_look != nullptr; }

    // Carries out the plan of a merge that is ready, as one step to undo
    // ("Merge"); the caller puts the items in order.
    std::shared_ptr<const ItemHistory::MergeState> apply(const Ready& merge);

signals:
    // On the document's thread; `merge` matches the document as it is.
    void ready(const std::shared_ptr<const CopyMerge::Ready>& merge);
    // The copy could not be read.
    void failed(const QString& path, const FileStamp& before, const QString& why);
    // The version the file `file` came from, or unset when none of the
    // copies beside it tells.
    void setAside(const QString& file, const std::shared_ptr<const std::vector<DocumentLine>>& from);

private:
    struct Job;
    template <class Result>
    void post(std::shared_ptr<Job>& slot, std::function<std::shared_ptr<Result>()> work,
              std::function<void(const std::shared_ptr<Result>&)> done);

    ChecklistDocument& m_document;
    std::shared_ptr<Job> m_merge;
    std::shared_ptr<Job> m_look;
};
