#pragma once
// A checklist being edited: its items, its file and whether they differ
// (the session), the history of changes to undo, the sort mode and the one
// rule for the order the mode shows. A window shows it and asks it to
// change; what follows a change (the file watch, recovery, the recent
// files, the title and the status bar) hears of it through the signals.
//
// A load, a new document, an import and a recovery each replace the items
// in one step, so that nothing but the new list is ever shown or kept.
#include "checklist/ItemHistory.h"
#include "checklist/ListItems.h"
#include "checklist/SortOrder.h"
#include "document/ChecklistMerge.h"
#include "document/DocumentFormat.h"
#include "document/DocumentOnDisk.h"
#include "document/DocumentSession.h"
#include "document/KeptItems.h"
#include "document/VersionStore.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ChecklistDocument : public QObject {
    Q_OBJECT
public:
    // The questions and the Save as dialog the session asks through; its
    // `write` is the document's own and need not be set.
    using Ui = DocumentSession::Ui;
    // Fills the item at `i` of a list being replaced.
    using Fill = std::function<void(int i, ListItem* item)>;

    explicit ChecklistDocument(QObject* parent = nullptr);
    ~ChecklistDocument() override;

    ListItems* items() { return &m_items; }
    const ListItems* items() const { return &m_items; }
    const ItemHistory& history() const { return m_history; }

    // ---- the file and its unsaved changes
    const QString& file() const { return m_session.CurrentFile; }
    bool isUntitled() const { return file() == DocumentSession::Untitled; }
    bool isModified() const { return m_session.Modified; }
    void setModified(bool modified);
    // The document is now called `path` without being written (recovered
    // changes of that file).
    void setFile(const QString& path);
    // No state of the history is what the file holds any more: it was
    // changed or removed elsewhere. Undo never reaches an unmodified
    // document until the next save.
    void setNoneSaved() { m_history.setNoneSaved(); }
    // While items are filled as a load fills them: changes of the items
    // are no changes of the document.
    bool isLoading() const { return m_loading; }

    // Replaces the items with those of the file `path`. A failed read
    // throws and leaves the document as it was.
    void load(const QString& path);
    // Save and Save as; false when nothing was written (cancelled). A
    // failed write throws and keeps the unsaved changes.
    bool save(const Ui& ui);
    bool saveAs(const Ui& ui);
    // Before the document is replaced or closed: false when the user
    // cancelled or the save the user asked for did not write the file.
    bool mayDiscard(const Ui& ui);
    // Each of the three first waits for a save under way (finishSave).

    // ---- Save written in the background
    // Save as the window's Save command gives it: the items and marks are
    // copied here, their captions held where the list keeps them, in slices
    // of half a frame between events; a worker thread writes the copy
    // through the same checked writer. Edits meanwhile are kept: once the
    // file is written, the state copied is the saved one and the mark shows
    // whether the items have moved on since. A failed write keeps the mark
    // and the old file. A save under way takes the next one after it, which
    // copies the items as they are then. False when nothing was started
    // (cancelled); a document without a file is saved as save() saves it.
    bool startSave(const Ui& ui);
    bool isSaving() const { return m_saving != nullptr; }
    // After saveEnded: tells the outcome of the write that ended (saved or
    // saveFailed), starts the save taken after it, if any, and throws the
    // reason of a failed write. Nothing while the write goes on.
    void endSave();
    // Waits for the save under way and those taken after it, telling each
    // as endSave does; throws the reason of the first that failed.
    void finishSave();
    // Waits until the write under way has ended (its copy made at once if
    // need be); saveEnded, once delivered, has endSave tell its outcome.
    void waitForWrite();
    // The file as the save just told of (saved) left it, stamped and hashed
    // on the worker right after its write; unset after a save on this thread.
    const std::optional<WrittenFile>& writtenFile() const { return m_writtenFile; }
    // Runs on the worker thread before each write (a test holds it there).
    std::function<void()> OnWriter;
    // New: an empty document without a file (the caller has asked first).
    void clear();
    // The items of a recovery file (readRecoveryFile) as the unsaved
    // changes of the document called `shown`.
    void recover(DocumentTexts items, const QString& shown);

    // Replaces every item with `count` new ones in one bulk update, as a
    // load does: no change of the document, no step to undo. `filled` runs
    // once they are all in, before the closing sort; `texts` holds the
    // captions `fill` sets with setStoredCaption, if any.
    void replaceItems(int count, const Fill& fill, const std::function<void()>& filled = {}, CaptionStore texts = {});
    // The same, but the new items go after those there are.
    void appendItems(int count, const Fill& fill);

    // ---- commands on the items, one step to undo each; each marks the document
    // A new unchecked item; its first rename is part of the step until endNaming.
    ListItem* insertItem(const QString& caption);
    void endNaming();
    // `step` names the step to undo: "Delete item", "Cut".
    void removeItem(ListItem* item,
                    const QString& step = QStringLiteral(QT_TRANSLATE_NOOP("ItemHistory", "Delete item")));
    // New items with these captions and marks, in one step called `step`
    // (a paste); the caller has left out those the list holds. Gives the
    // new items; none and no step when there are no lines.
    std::vector<ListItem*> addItems(const QString& step, const std::vector<DocumentLine>& lines);
    void uncheckAll();
    // The item is about to be called `caption` (its editor closed with it).
    void renaming(ListItem* item, const QString& caption);
    // Each gives the item to show, or nullptr; back at the saved items the
    // document has no unsaved changes.
    ListItem* undo();
    ListItem* redo();

    // ---- another version of the list merged in
    // The items as they stand, in the list's order.
    std::vector<DocumentLine> lines() const;
    // `theirs` merged into the items from the base: the items as the file
    // held them when this document last read or wrote it, or as the merge
    // in effect took it in (without one, recovered changes, the union).
    // Our renames since come from the history; in the sort mode's order;
    // nothing is changed yet.
    // With `from`, that is the base instead.
    MergeResult mergeWith(const std::vector<DocumentLine>& theirs,
                          const std::vector<DocumentLine>* from = nullptr) const;
    // The items become `merged` in one step to undo ("Merge"), items that
    // stay keeping their place in the history; while the step is in effect
    // `theirs` is the base. Marks the document; the caller puts it in order.
    std::shared_ptr<const ItemHistory::MergeState> applyMerge(const std::vector<DocumentLine>& merged,
                                                              const std::vector<DocumentLine>& theirs);
    // The same for a version that is not the file's (a conflict copy): the base stays.
    std::shared_ptr<const ItemHistory::MergeState> applyMerge(const std::vector<DocumentLine>& merged);
    // The versions this document read or wrote, as they are now, to find
    // on any thread the version a copy made elsewhere came from (see
    // KeptVersions).
    struct KeptVersions;
    std::shared_ptr<const KeptVersions> keptVersions() const;
    // keptVersions()->baseOfCopy(copy) and baseSetAside(copy), here.
    std::optional<std::vector<DocumentLine>> baseOfCopy(const std::vector<DocumentLine>& copy) const;
    std::optional<std::vector<DocumentLine>> baseSetAside(const std::vector<DocumentLine>& copy) const;

    // Keeps the versions read and written on disk as well, through `store`,
    // and finds there those of a document as it is loaded; without one
    // they are kept in memory only.
    void setVersionStore(std::shared_ptr<VersionStore> store) { m_store = std::move(store); }
    VersionStore* versionStore() const { return m_store.get(); }

    // A version of the items (see KeptItems).
    using Kept = std::shared_ptr<const KeptItems>;

    // The versions read and written here, oldest first, each with the one it
    // came from, taken in one short step; a version kept on disk only is
    // read from the store when it is needed. Read on any thread.
    //
    // Each written version came from the one before it; one read came from
    // wherever the file was made, and starts a line of versions. The newest
    // version both a copy and the list came from is where their lines
    // meet. Where one of them is the other machine's, its line is not known
    // here: it came from a version that machine had too, and of ours only
    // the start of a line is sure to be one (a file read here, or first
    // written here); a save since may never have reached it. A base older
    // than the one both had is safe (a change both made is one change), a
    // newer one is not: the other side would seem to undo what it never saw.
    struct KeptVersions {
        struct Entry {
            StoredVersion stored;
            Kept items; // unset: on disk only
        };
        std::vector<Entry> versions;
        std::shared_ptr<VersionStore> store;
        QString key;
        // The last version is a write that is still the base: no file was
        // read or merged since.
        bool lastIsBase = false;

        // The version a copy of the document made elsewhere (a sync tool's
        // conflict copy holding `copy`) and the list both came from: when the
        // copy is a version kept here, the newest the lines of the two share;
        // else the start of the list's line. Unset when none is known (the
        // file was only read).
        std::optional<std::vector<DocumentLine>> baseOfCopy(const std::vector<DocumentLine>& copy) const;
        // The file as this document last wrote it, holding `copy`, was set
        // aside as a copy and another version put in its place (a sync tool
        // kept the other side's file over ours): the version the file now
        // there came from, the start of that write's line. Unset unless the
        // last version kept here is that write and still the base.
        std::optional<std::vector<DocumentLine>> baseSetAside(const std::vector<DocumentLine>& copy) const;

    private:
        Kept itemsOf(std::size_t at) const;
        std::optional<std::size_t> at(quint64 id) const;
        // `from` and the versions it came from, newest first.
        std::vector<std::size_t> line(std::size_t from) const;
        // The newest version holding `copy`, in any order.
        std::optional<std::size_t> holding(const std::vector<DocumentLine>& copy) const;
        std::optional<std::vector<DocumentLine>> linesAt(std::optional<std::size_t> at) const;
        std::optional<std::size_t> startOf(std::size_t at) const;
    };

    // ---- a merge computed away from the UI thread
    // What a merge needs of the document, taken in one short step and read
    // on any thread: the items as they stand, in the list's order, their
    // captions held where the list keeps them rather than copied; our
    // renames since the base; the base; the sort mode.
    struct MergeSnapshot {
        std::vector<ListItem*> items; // only to name the items back here, never read elsewhere
        std::vector<QAnyStringView> captions;
        std::vector<char> checked;
        CaptionStore::Hold texts; // keeps `captions` valid
        std::vector<CaptionRename> renames;
        Kept base; // unset when not known
        SortMode mode = SortMode::Alphabetical;
        quint64 generation = 0;
        // Where the versions of the document are kept, if anywhere.
        std::shared_ptr<VersionStore> store;
        QString versionsKey;
        std::vector<quint64> ownVersions; // those this document kept
        std::vector<DocumentLine> lines() const;
        // The renames another writer of the document (another window, or
        // another instance of the program here) made in `theirs`, when that
        // is a version it kept: a file alone shows them as a removal and an
        // addition. Ours are not theirs. Reads the versions index; on any
        // thread.
        std::vector<CaptionRename> renamesIn(const KeptItems& theirs) const;
        std::vector<CaptionRename> renamesIn(const std::vector<DocumentLine>& theirs) const;
    };
    std::shared_ptr<const MergeSnapshot> mergeSnapshot() const;
    // Whether the items, the base and the sort mode are still as `snapshot` took them.
    bool isAt(const MergeSnapshot& snapshot) const;
    // On any thread: `theirs` merged into the snapshot as mergeWith merges it.
    static MergeResult mergeInto(const MergeSnapshot& ours, const std::vector<DocumentLine>& theirs);
    // The same with the snapshot's items and its base (where known) as lines already.
    static MergeResult mergeInto(const MergeSnapshot& ours, std::vector<DocumentLine> oursLines,
                                 const std::vector<DocumentLine>* baseLines, const std::vector<DocumentLine>& theirs);
    // On any thread: what makes the snapshot's items `merged`. Items that
    // stay as they are keep their addresses, so the steps before the merge
    // still find them; of the rest, an item of a caption the merged list
    // holds with the other mark is flipped, the others go, and what is
    // still missing comes in new.
    struct MergePlan {
        std::vector<ListItem*> removed, flipped;
        std::vector<ItemHistory::Added> added;
        // The merged list as items: those that stay, and a null for each
        // added one; unset when the merged list is not in the mode's order.
        ItemHistory::MergedOrder order;
    };
    static MergePlan planMerge(const MergeSnapshot& ours, const std::vector<DocumentLine>& merged);
    // The same for a merge worked out in place on the snapshot's items.
    static MergePlan planMerge(const MergeSnapshot& ours, const MergeInPlace& merge);
    // The plan carried out as one step to undo, as applyMerge does, while
    // the document is at the plan's snapshot (isAt); `theirs` is the base
    // while the step is in effect, or unset for a version that is not the file's.
    std::shared_ptr<const ItemHistory::MergeState> applyMerge(const MergePlan& plan, Kept theirs);

    // ---- the order
    SortMode sortMode() const { return m_sortMode; }
    void setSortMode(SortMode mode);
    // Brings the items into the order the sort mode shows: alphabetical
    // within each group of check marks, equal captions as they stood.
    void putInOrder();
    // Where that order puts an item with this caption and mark, after its equals.
    int placeOf(QAnyStringView caption, bool checked) const;

signals:
    void modifiedChanged(bool modified);
    void fileChanged(const QString& file);
    void sortModeChanged(SortMode mode);
    // putInOrder begins, and has ended (also when it failed).
    void ordering();
    void orderChanged();
    // An item's caption, mark or image changed outside a load; a change of
    // mark has marked the document already.
    void itemChanged(ListItem* item, TItemChange change);
    // The items were replaced in one step (see replaceItems).
    void itemsReplaced();
    // The document holds the file `path` as it was read; `before` is the
    // file's stamp from before the read, to tell a write during it.
    void loaded(const QString& path, const FileStamp& before);
    // A file the user chose could not be read, or the document's file
    // could not be written.
    void loadFailed(const QString& path);
    void saveFailed(const QString& path);
    // The items were written to `path`.
    void saved(const QString& path);
    // A save started by startSave ended on its worker: endSave tells how.
    void saveEnded();
    // The document became a new empty one.
    void cleared();

private:
    void write();
    // What the write of a save in the background needs, and how it went.
    struct Saving;
    std::unique_ptr<Saving> m_saving;
    std::optional<Ui> m_saveNext; // the save taken after the one under way
    quint64 m_saves = 0;
    std::optional<WrittenFile> m_writtenFile;
    void tellEnded(quint64 number);
    // A slice of the copy, or all that is left of it; then starts the write.
    void copyForSave(bool whole = false);
    void writeCopy();
    void startWrite(Saving& saving);
    // The save under way failed before its write could begin.
    void failSave(std::exception_ptr why);
    // The items `written` are on disk at `path`, stamped `stamp`: the base
    // and the version kept, with the renames that save made.
    void keepWritten(const QString& path, std::shared_ptr<const KeptItems> written, const FileStamp& stamp,
                     const std::vector<ItemHistory::Rename>& renames);
    void fillItems(bool keep, int count, const Fill& fill, const std::function<void()>& filled, CaptionStore texts);
    void sortUntilStable();
    // Runs `change` on the session and tells what it changed of the file
    // and the mark, also when it throws.
    template <class Change>
    auto sessionChange(Change change);
    int sortStamp() const;
    ListSortKey sortKeyOf(const ListItem* item, int word) const;

    // Declared first, the items go last: the history's steps give the items
    // they hold back to them.
    ListItems m_items;
    ItemHistory m_history;
    DocumentSession m_session;
    SortMode m_sortMode = SortMode::Alphabetical;
    // The first of the two passes of a full sort: by caption alone.
    bool m_presorting = false;
    bool m_loading = false;
    // While a merge step is carried out, undone or redone: the changes of
    // its items are told as one, the last item changed, once it is over.
    int m_quiet = 0;
    ListItem* m_quietItem = nullptr;
    bool m_quietText = false;
    template <class Change>
    auto quietly(Change change);
    bool mergeStepNext(bool undo) const;
    // The base; unset when not known (recovered changes).
    Kept base() const;
    Kept m_base = std::make_shared<KeptItems>();
    // The last merge, and the base it replaced: undone, the base is that again.
    struct Merged {
        std::shared_ptr<const ItemHistory::MergeState> state;
        Kept before;
        Kept after;
    };
    std::optional<Merged> m_merged;
    void setBase(Kept base);
    // The versions read and written here, newest last, each with the one it
    // came from. Four are kept: a conflict copy is one of the last versions
    // written here, and the base it needs is the start of its line, with
    // the other side's version read in (a reload) after it. Beyond four, a
    // save in the middle of a line goes first (what came from it then came
    // from the one before), so a line keeps its start through many saves
    // while apart (see capVersions). With a store they are kept on disk too;
    // a version found there is read when it is first needed.
    struct Version {
        StoredVersion stored;
        mutable Kept items;
    };
    static constexpr std::size_t kVersionsKept = kVersionsKeptPerDocument;
    std::vector<Version> m_versions;
    QString m_versionsKey; // the document they are of, with a store
    std::shared_ptr<VersionStore> m_store;
    void keepVersion(bool written, const FileStamp& stamp, const std::vector<ItemHistory::Rename>& renames = {});
    void storeVersions();
    const Version* version(quint64 id) const;
};
