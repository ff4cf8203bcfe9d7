#include "document/ChecklistDocument.h"

#include "document/DocumentFormat.h"
#include "document/Recovery.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

namespace {
// The longest slice of the copy a save makes: half a frame, the other half is the window's.
constexpr qint64 kSaveSliceNs = 8'000'000;
// A copy begun again this many times because the list changed between its
// slices is made in one go the next time: a list edited without pause is
// saved all the same.
constexpr int kSliceRestarts = 2;
} // namespace

// A save in the background: the copy of the items being made, then written.
struct ChecklistDocument::Saving {
    QString path;
    std::shared_ptr<KeptItems> copy = std::make_shared<KeptItems>();
    // The list's captions as each slice found them: a slice copies only
    // captions that lie in what it holds, whatever the list does later.
    std::vector<CaptionStore::Hold> held;
    int next = 0;           // the first item not yet copied
    quint64 generation = 0; // of the items as the copy began
    bool stale = false;     // the items were put in another order meanwhile
    int restarts = 0;
    quint64 number = 0;       // of the saves of this document, counted up
    bool ended = false;       // the worker has told that its write returned
    ItemHistory::State state; // the history as the copy was made
    // The renames made since the base up to that state, kept with the version.
    std::vector<ItemHistory::Rename> renames;
    QTimer slice;                     // the next slice, once events have run
    std::future<WrittenFile> writing; // valid once the copy is written; the file as the write left it
};

ChecklistDocument::ChecklistDocument(QObject* parent) : QObject(parent), m_history(&m_items)
{
    m_items.OnCompare = [this](const ListItem* a, const ListItem* b) {
        return compareItems(m_sortMode, m_presorting, a->Text(), a->Checked(), b->Text(), b->Checked());
    };
    m_items.CaptionKey = [](QAnyStringView caption, int word) {
        const SortKey key = captionSortKey(caption, word);
        return ListSortKey{key.bits, key.exact};
    };
    m_items.OnSortStamp = [this] { return sortStamp(); };
    m_items.OnSortKey = [this](const ListItem* item, int word) { return sortKeyOf(item, word); };
    m_items.OnChange = [this](ListItem* item, TItemChange change) {
        // Filled as a load fills: no change of the document per item.
        if (m_loading)
            return;
        // A tick from the keyboard changes the document too; without the
        // mark, closing would drop it without asking. Once marked, the many
        // marks an undone Uncheck All sets again need not each mark it.
        if (change == ctState) {
            if (!isModified())
                setModified(true);
            m_history.ticked(item);
        }
        // A merge changes thousands of items in one step: told once, after it.
        if (m_quiet) {
            m_quietItem = item;
            m_quietText = m_quietText || change == ctText;
            return;
        }
        emit itemChanged(item, change);
    };
    m_history.PlaceOf = [this](QAnyStringView caption, bool checked) { return placeOf(caption, checked); };
}

ChecklistDocument::~ChecklistDocument()
{
    // The write under way ends before its file is let go; nobody is told of it any more.
    if (m_saving && m_saving->writing.valid())
        m_saving->writing.wait();
    // The history gives back the items it holds as it goes: no change of the document.
    blockSignals(true);
    m_items.OnChange = nullptr;
}

// ------------------------------------------------------------ file and mark

template <class Change>
auto ChecklistDocument::sessionChange(Change change)
{
    const QString file = m_session.CurrentFile;
    const bool modified = m_session.Modified;
    const auto tell = qScopeGuard([&] {
        if (m_session.CurrentFile != file)
            emit fileChanged(m_session.CurrentFile);
        if (m_session.Modified != modified)
            emit modifiedChanged(m_session.Modified);
    });
    return change();
}

void ChecklistDocument::setModified(bool modified)
{
    sessionChange([&] { m_session.Modified = modified; });
}

void ChecklistDocument::setFile(const QString& path)
{
    sessionChange([&] { m_session.CurrentFile = path; });
}

void ChecklistDocument::load(const QString& path)
{
    const FileStamp before = FileStamp::of(path); // to tell a write during the read
    // The base, as read, which the items are made from: no copy of what
    // was read is made, nor a walk over the items.
    auto read = std::make_shared<KeptItems>();
    try {
        readDocumentItems(path, *read);
    } catch (...) {
        emit loadFailed(path);
        throw;
    }
    const auto& rows = read->items;
    fillItems(
        false, int(rows.size()),
        [&rows](int i, ListItem* item) {
            const KeptItems::Item& row = rows[std::size_t(i)];
            item->setStoredCaption(CaptionStore::Text{row.data, row.size, row.wide});
            item->setChecked(row.checked);
        },
        [this, &read] {
            // The captions read are the list's own now, and stay as they are.
            read->shared = m_items.HoldTexts();
        },
        std::move(read->texts));
    setBase(std::move(read));
    if (m_store) {
        // The versions of another document are no versions of this one.
        const QString key = recoveryDocumentKey(path, false);
        if (key != m_versionsKey) {
            m_versionsKey = key;
            m_versions.clear();
            for (const StoredVersion& stored : m_store->find(key))
                m_versions.push_back(Version{stored, nullptr});
        }
    }
    // A file as it was when read or written here is that version again:
    // opened once more, it keeps what it came from.
    if (!m_versions.empty() && before.exists && m_versions.back().stored.stamp == before) {
        if (!m_versions.back().items)
            m_versions.back().items = m_base;
    } else {
        keepVersion(false, before);
    }
    sessionChange([&] { m_session.opened(path); });
    emit loaded(path, before);
    emit itemsReplaced();
}

void ChecklistDocument::write()
{
    const QString path = file();
    // What is written is the next base, kept as it goes by; its captions
    // are those of the list.
    auto written = std::make_shared<KeptItems>();
    written->shared = m_items.HoldTexts();
    try {
        const int count = m_items.Count();
        written->reserve(std::size_t(count));
        writeDocument(path, count, [this, count, &written](qsizetype i) {
            prefetchItemsAhead(std::size_t(i), std::size_t(count),
                               [this](std::size_t j) { return m_items.Item(int(j)); });
            const ListItem* item = m_items.Item(int(i));
            written->add(item->StoredText(), item->Checked());
            return DocumentItem{item->Text(), item->Checked()};
        });
    } catch (...) {
        emit saveFailed(path);
        throw;
    }
    // The renames this save made, kept with the version for other windows
    // of the document, before the history takes this as its base.
    const std::vector<ItemHistory::Rename> renames = m_history.renamesSinceBase();
    m_history.setClean();
    m_history.markBase();
    keepWritten(path, std::move(written), FileStamp::of(path), renames);
    emit saved(path);
}

void ChecklistDocument::keepWritten(const QString& path, Kept written, const FileStamp& stamp,
                                    const std::vector<ItemHistory::Rename>& renames)
{
    setBase(std::move(written));
    if (m_store) {
        // Written to another file (Save as, recovered changes), the items
        // came from no version of that file: a copy of it made elsewhere
        // cannot have come from one of the other file's.
        const QString key = recoveryDocumentKey(path, false);
        if (key != m_versionsKey) {
            m_versionsKey = key;
            m_versions.clear();
        }
    }
    keepVersion(true, stamp, renames);
}

bool ChecklistDocument::save(const Ui& ui)
{
    finishSave();
    Ui own = ui;
    own.write = [this] { write(); };
    return sessionChange([&] { return m_session.save(own); }) == DocumentSession::SaveOutcome::Written;
}

bool ChecklistDocument::saveAs(const Ui& ui)
{
    finishSave();
    Ui own = ui;
    own.write = [this] { write(); };
    return sessionChange([&] { return m_session.saveAs(own); }) == DocumentSession::SaveOutcome::Written;
}

bool ChecklistDocument::mayDiscard(const Ui& ui)
{
    finishSave();
    Ui own = ui;
    own.write = [this] { write(); };
    return sessionChange([&] { return m_session.mayDiscard(own); });
}

// ------------------------------------------------------ save in the background

bool ChecklistDocument::startSave(const Ui& ui)
{
    if (m_saving) {
        // One writer per file at a time; the later save copies what the
        // list holds once the first is on disk, so the last state is written.
        m_saveNext = ui;
        return true;
    }
    // As DocumentSession::save decides: a document without a file asks for
    // one (and waits for that write), and the file may have been changed
    // by another program.
    if (isUntitled())
        return saveAs(ui);
    if (ui.mayOverwrite && !ui.mayOverwrite())
        return false;
    m_saving = std::make_unique<Saving>();
    Saving& saving = *m_saving;
    saving.number = ++m_saves;
    saving.path = file();
    saving.generation = m_items.ChangeGeneration();
    saving.copy->reserve(std::size_t(m_items.Count()));
    saving.slice.setSingleShot(true);
    connect(&saving.slice, &QTimer::timeout, this, [this] {
        // Nothing escapes into the event loop: a copy that fails is a save
        // that failed, told as it ends.
        try {
            copyForSave();
        } catch (...) {
            failSave(std::current_exception());
        }
    });
    // A change of order alone keeps the generation; the view hears of it through these.
    const auto reordered = [this] {
        if (m_saving)
            m_saving->stale = true;
    };
    connect(&m_items, &QAbstractItemModel::dataChanged, &saving.slice, reordered);
    connect(&m_items, &QAbstractItemModel::modelReset, &saving.slice, reordered);
    connect(&m_items, &QAbstractItemModel::layoutChanged, &saving.slice, reordered);
    connect(&m_items, &QAbstractItemModel::rowsInserted, &saving.slice, reordered);
    connect(&m_items, &QAbstractItemModel::rowsRemoved, &saving.slice, reordered);
    copyForSave();
    return true;
}

void ChecklistDocument::copyForSave(bool whole)
{
    Saving& saving = *m_saving;
    if (saving.stale || saving.generation != m_items.ChangeGeneration()) {
        // Changed between slices: what was copied may no longer be the list.
        ++saving.restarts;
        saving.copy = std::make_shared<KeptItems>();
        saving.copy->reserve(std::size_t(m_items.Count()));
        saving.held.clear();
        saving.next = 0;
        saving.generation = m_items.ChangeGeneration();
        saving.stale = false;
    }
    whole = whole || saving.restarts >= kSliceRestarts;
    QElapsedTimer clock;
    clock.start();
    const int count = m_items.Count();
    saving.held.push_back(m_items.HoldTexts());
    qint64 stretchNs = 0; // the longest stretch so far: the next may take as long
    while (saving.next < count) {
        // The clock is read once per stretch of items: reading it costs more than copying one.
        const qint64 before = clock.nsecsElapsed();
        // At ten million items a stretch of 4096 took 5 ms (the copy's new
        // pages, the items fetched from afar): short ones keep the slice in its budget.
        const int end = std::min(count, saving.next + 1024);
        for (int i = saving.next; i < end; ++i) {
            prefetchItemsAhead(std::size_t(i), std::size_t(count),
                               [this](std::size_t j) { return m_items.Item(int(j)); });
            const ListItem* item = m_items.Item(i);
            saving.copy->add(item->StoredText(), item->Checked());
        }
        saving.next = end;
        const qint64 now = clock.nsecsElapsed();
        stretchNs = std::max(stretchNs, now - before);
        // Stopped before the budget would be passed, not after.
        if (!whole && saving.next < count && now + stretchNs >= kSaveSliceNs) {
            saving.slice.start(0);
            return;
        }
    }
    saving.slice.stop();
    disconnect(&m_items, nullptr, &saving.slice, nullptr);
    saving.copy->shared = std::make_shared<const std::vector<CaptionStore::Hold>>(std::move(saving.held));
    saving.state = m_history.state();
    saving.renames = m_history.renamesSinceBase();
    writeCopy();
}

void ChecklistDocument::writeCopy()
{
    Saving& saving = *m_saving;
    try {
        startWrite(saving);
    } catch (...) {
        failSave(std::current_exception());
    }
}

void ChecklistDocument::failSave(std::exception_ptr why)
{
    Saving& saving = *m_saving;
    saving.slice.stop();
    disconnect(&m_items, nullptr, &saving.slice, nullptr);
    std::promise<WrittenFile> failed;
    failed.set_exception(std::move(why));
    saving.writing = failed.get_future();
    tellEnded(saving.number);
}

void ChecklistDocument::tellEnded(quint64 number)
{
    // Posted by the worker as its write returns, a moment before its
    // outcome is set: from then on endSave waits for that moment. A save
    // told of after another call has taken its outcome is not the one under way.
    QMetaObject::invokeMethod(
        this,
        [this, number] {
            if (m_saving && m_saving->number == number)
                m_saving->ended = true;
            emit saveEnded();
        },
        Qt::QueuedConnection);
}

void ChecklistDocument::startWrite(Saving& saving)
{
    const auto write = [this, path = saving.path, copy = std::shared_ptr<const KeptItems>(saving.copy), hook = OnWriter,
                        number = saving.number] {
        // Told on this document's thread however the write ends.
        const auto ended = qScopeGuard([this, number] { tellEnded(number); });
        if (hook)
            hook();
        const std::size_t count = copy->items.size();
        writeDocument(path, qsizetype(count), [&copy, count](qsizetype i) {
            // The captions of a sorted list lie scattered: fetched ahead,
            // they have arrived by the time they are written.
            if (std::size_t(i) + 16 < count)
                __builtin_prefetch(copy->items[std::size_t(i) + 16].data);
            const KeptItems::Item& item = copy->items[std::size_t(i)];
            return DocumentItem{item.caption(), item.checked};
        });
        // Taken before anyone else can write the file: the version written
        // is this one. The file watch would otherwise read it all again on
        // the window's thread to know it.
        WrittenFile written;
        written.stamp = FileStamp::of(path);
        written.hash = hashFile(path);
        return written;
    };
    saving.writing = std::async(std::launch::async, write);
}

void ChecklistDocument::endSave()
{
    using namespace std::chrono_literals;
    if (!m_saving || !m_saving->writing.valid())
        return;
    if (!m_saving->ended && m_saving->writing.wait_for(0s) != std::future_status::ready)
        return;
    const std::unique_ptr<Saving> done = std::move(m_saving);
    WrittenFile written;
    try {
        written = done->writing.get();
    } catch (...) {
        // The old file is as it was and the mark stays; the next save is the user's to ask for.
        m_saveNext.reset();
        emit saveFailed(done->path);
        throw;
    }
    // The state copied is what the file holds now, whatever was done since.
    m_history.setClean(done->state);
    m_history.markBase(done->state);
    keepWritten(done->path, done->copy, written.stamp, done->renames);
    sessionChange([&] { m_session.Modified = !m_history.isClean(); });
    m_writtenFile = std::move(written);
    const auto told = qScopeGuard([this] { m_writtenFile.reset(); });
    emit saved(done->path);
    if (m_saveNext) {
        const Ui next = *std::exchange(m_saveNext, std::nullopt);
        startSave(next);
    }
}

void ChecklistDocument::waitForWrite()
{
    if (!m_saving)
        return;
    if (!m_saving->writing.valid())
        copyForSave(true); // the rest of the copy at once
    m_saving->writing.wait();
}

void ChecklistDocument::finishSave()
{
    while (m_saving) {
        waitForWrite();
        endSave();
    }
}

void ChecklistDocument::clear()
{
    m_items.Clear();
    setBase(std::make_shared<KeptItems>());
    sessionChange([&] { m_session.cleared(); });
    emit cleared();
}

void ChecklistDocument::recover(DocumentTexts document, const QString& shown)
{
    fillItems(
        false, int(document.captions.size()),
        [&document](int i, ListItem* item) {
            item->setStoredCaption(document.captions[std::size_t(i)]);
            item->setChecked(document.checked[std::size_t(i)]);
        },
        [&document] { document = {}; }, std::move(document.texts));
    // The recovered changes are the unsaved changes of the document; no
    // state of the history is what its file holds.
    m_history.setNoneSaved();
    setBase(nullptr); // what the file held when these changes were made is not known
    sessionChange([&] {
        m_session.CurrentFile = shown;
        m_session.Modified = true;
    });
    emit itemsReplaced();
}

void ChecklistDocument::replaceItems(int count, const Fill& fill, const std::function<void()>& filled,
                                     CaptionStore texts)
{
    fillItems(false, count, fill, filled, std::move(texts));
    emit itemsReplaced();
}

void ChecklistDocument::appendItems(int count, const Fill& fill)
{
    fillItems(true, count, fill, {}, {});
    emit itemsReplaced();
}

void ChecklistDocument::fillItems(bool keep, int count, const Fill& fill, const std::function<void()>& filled,
                                  CaptionStore texts)
{
    m_loading = true;
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    BulkUpdate update(&m_items);
    if (!keep)
        m_items.Clear();
    m_items.TakeTexts(std::move(texts));
    m_items.Reserve(m_items.Count() + count);
    const int first = m_items.Count();
    for (int i = 0; i < count; ++i)
        fill(i, m_items.Add());
    Q_ASSERT(m_items.Count() == first + count);
    if (filled)
        filled();
    update.end();
}

// ------------------------------------------------------------------ commands

ListItem* ChecklistDocument::insertItem(const QString& caption)
{
    ListItem* item = m_history.insert(caption);
    setModified(true);
    return item;
}

void ChecklistDocument::endNaming() { m_history.endNaming(); }

void ChecklistDocument::removeItem(ListItem* item, const QString& step)
{
    m_history.remove(item, step);
    setModified(true);
}

std::vector<ListItem*> ChecklistDocument::addItems(const QString& step, const std::vector<DocumentLine>& lines)
{
    if (lines.empty())
        return {};
    std::vector<ItemHistory::Added> added;
    added.reserve(lines.size());
    for (const DocumentLine& line : lines)
        added.push_back({line.caption, line.checked});
    const std::shared_ptr<const ItemHistory::MergeState> state = m_history.change(step, {}, {}, added);
    setModified(true);
    return state->changed;
}

void ChecklistDocument::uncheckAll()
{
    m_history.uncheckAll();
    setModified(true);
}

void ChecklistDocument::renaming(ListItem* item, const QString& caption)
{
    m_history.renaming(item, caption);
    setModified(true);
}

template <class Change>
auto ChecklistDocument::quietly(Change change)
{
    m_quietItem = nullptr;
    m_quietText = false;
    ++m_quiet;
    const auto tell = qScopeGuard([this] {
        if (--m_quiet == 0 && m_quietItem)
            emit itemChanged(std::exchange(m_quietItem, nullptr), m_quietText ? ctText : ctState);
    });
    return change();
}

bool ChecklistDocument::mergeStepNext(bool undo) const
{
    return (undo ? m_history.undoText() : m_history.redoText()) == QLatin1String("Merge");
}

ListItem* ChecklistDocument::undo()
{
    ListItem* item = mergeStepNext(true) ? quietly([this] { return m_history.undo(); }) : m_history.undo();
    setModified(!m_history.isClean());
    return item;
}

ListItem* ChecklistDocument::redo()
{
    ListItem* item = mergeStepNext(false) ? quietly([this] { return m_history.redo(); }) : m_history.redo();
    setModified(!m_history.isClean());
    return item;
}

// -------------------------------------------------------------------- merge

void ChecklistDocument::setBase(Kept base)
{
    m_base = std::move(base);
    m_merged.reset();
}

ChecklistDocument::Kept ChecklistDocument::base() const
{
    if (m_merged)
        return m_merged->state->applied ? m_merged->after : m_merged->before;
    return m_base;
}

std::vector<DocumentLine> ChecklistDocument::lines() const
{
    std::vector<DocumentLine> out;
    const int n = m_items.Count();
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const ListItem* item = m_items.Item(i);
        out.push_back({item->Caption(), item->Checked()});
    }
    return out;
}

std::vector<DocumentLine> ChecklistDocument::MergeSnapshot::lines() const
{
    std::vector<DocumentLine> out;
    out.reserve(captions.size());
    for (std::size_t i = 0; i < captions.size(); ++i)
        out.push_back({captions[i].toString(), checked[i] != 0});
    return out;
}

std::shared_ptr<const ChecklistDocument::MergeSnapshot> ChecklistDocument::mergeSnapshot() const
{
    // Only what each item holds is copied, not its caption: a million items
    // take a few milliseconds.
    auto snapshot = std::make_shared<MergeSnapshot>();
    const int n = m_items.Count();
    snapshot->items.reserve(std::size_t(n));
    snapshot->captions.reserve(std::size_t(n));
    snapshot->checked.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        prefetchItemsAhead(std::size_t(i), std::size_t(n), [this](std::size_t j) { return m_items.Item(int(j)); });
        ListItem* item = m_items.Item(i);
        snapshot->items.push_back(item);
        snapshot->captions.push_back(item->Text());
        snapshot->checked.push_back(item->Checked());
    }
    snapshot->texts = m_items.HoldTexts();
    for (const ItemHistory::Rename& r : m_history.renamesSinceBase())
        snapshot->renames.push_back({r.from, r.to});
    snapshot->base = base();
    snapshot->mode = m_sortMode;
    snapshot->generation = m_items.ChangeGeneration();
    snapshot->store = m_store;
    snapshot->versionsKey = m_versionsKey;
    for (const Version& v : m_versions)
        snapshot->ownVersions.push_back(v.stored.id);
    return snapshot;
}

std::vector<CaptionRename> ChecklistDocument::MergeSnapshot::renamesIn(const std::vector<DocumentLine>& theirs) const
{
    return renamesIn(*KeptItems::of(theirs));
}

std::vector<CaptionRename> ChecklistDocument::MergeSnapshot::renamesIn(const KeptItems& theirs) const
{
    if (!store || versionsKey.isEmpty())
        return {};
    std::vector<StoredVersion> written;
    for (StoredVersion& v : store->listed(versionsKey)) {
        if (!v.renames.empty() && v.count == qint64(theirs.items.size())
            && std::find(ownVersions.begin(), ownVersions.end(), v.id) == ownVersions.end())
            written.push_back(std::move(v));
    }
    if (written.empty())
        return {};
    // A version's file holds its items as the document's file does, in its order.
    const QByteArray hash = QCryptographicHash::hash(encodeVersion(theirs), QCryptographicHash::Sha1);
    for (const StoredVersion& v : written) {
        if (v.hash != hash)
            continue;
        std::vector<CaptionRename> made;
        for (const auto& [from, to] : v.renames)
            made.push_back({from, to});
        return made;
    }
    return {};
}

bool ChecklistDocument::isAt(const MergeSnapshot& snapshot) const
{
    return snapshot.generation == m_items.ChangeGeneration() && snapshot.base == base() && snapshot.mode == m_sortMode;
}

MergeResult ChecklistDocument::mergeInto(const MergeSnapshot& ours, const std::vector<DocumentLine>& theirs)
{
    if (ours.base) {
        const std::vector<DocumentLine> base = ours.base->lines();
        return mergeInto(ours, ours.lines(), &base, theirs);
    }
    return mergeInto(ours, ours.lines(), nullptr, theirs);
}

MergeResult ChecklistDocument::mergeInto(const MergeSnapshot& ours, std::vector<DocumentLine> oursLines,
                                         const std::vector<DocumentLine>* baseLines,
                                         const std::vector<DocumentLine>& theirs)
{
    const MergeSide side{std::move(oursLines), ours.renames};
    // A file shows no renames: theirs read as removals and additions, unless
    // another window here wrote it.
    const MergeSide other{theirs, ours.renamesIn(theirs)};
    if (baseLines)
        return mergeChecklists(*baseLines, side, other, ours.mode);
    return mergeWithoutBase(side, other, ours.mode);
}

MergeResult ChecklistDocument::mergeWith(const std::vector<DocumentLine>& theirs,
                                         const std::vector<DocumentLine>* from) const
{
    const std::shared_ptr<const MergeSnapshot> ours = mergeSnapshot();
    if (from)
        return mergeInto(*ours, ours->lines(), from, theirs);
    return mergeInto(*ours, theirs);
}

namespace {

// Of the items of ours `ourRest` and the merged ones `mergedRest` (in the
// merged list's order), those that are not paired already: a merged item
// finds an item of ours of its caption and mark where there is one (the
// first, in ours' order), else one of its caption to flip (the last), else
// comes in new; ours left over go. `mine` is the item of ours each merged
// one is (-1 for one added), `added` says which were.
void planRest(const ChecklistDocument::MergeSnapshot& ours, const std::vector<std::size_t>& ourRest,
              const std::vector<const DocumentLine*>& mergedRest, ChecklistDocument::MergePlan& plan,
              std::vector<std::ptrdiff_t>& mine, std::vector<char>& added)
{
    using Key = std::pair<QString, bool>;
    QHash<Key, std::vector<std::size_t>> restOf; // in ours' order
    for (const std::size_t i : ourRest)
        restOf[Key{ours.captions[i].toString(), ours.checked[i] != 0}].push_back(i);
    QHash<Key, std::size_t> taken;
    constexpr std::ptrdiff_t kNone = -1;
    mine.assign(mergedRest.size(), kNone);
    std::vector<char> kept(ours.items.size(), 0);
    for (std::size_t k = 0; k < mergedRest.size(); ++k) {
        const Key key{mergedRest[k]->caption, mergedRest[k]->checked};
        const auto it = restOf.find(key);
        if (it == restOf.end())
            continue;
        std::size_t& next = taken[key];
        if (next < it->size()) {
            mine[k] = std::ptrdiff_t((*it)[next++]);
            kept[std::size_t(mine[k])] = 1;
        }
    }
    QHash<QString, std::vector<std::size_t>> unmatched;
    for (const std::size_t i : ourRest)
        if (!kept[i])
            unmatched[ours.captions[i].toString()].push_back(i);
    added.assign(mergedRest.size(), 0);
    for (std::size_t k = 0; k < mergedRest.size(); ++k) {
        if (mine[k] != kNone)
            continue;
        const DocumentLine* line = mergedRest[k];
        auto same = unmatched.find(line->caption);
        if (same != unmatched.end() && !same->empty()) {
            mine[k] = std::ptrdiff_t(same->back());
            plan.flipped.push_back(ours.items[same->back()]);
            same->pop_back();
        } else {
            added[k] = 1;
            plan.added.push_back({line->caption, line->checked});
        }
    }
    for (const std::vector<std::size_t>& left : std::as_const(unmatched))
        for (const std::size_t i : left)
            plan.removed.push_back(ours.items[i]);
}

} // namespace

ChecklistDocument::MergePlan ChecklistDocument::planMerge(const MergeSnapshot& ours,
                                                          const std::vector<DocumentLine>& merged)
{
    // Both stand in the mode's order (the list as after any command): a walk
    // side by side pairs the items that stay, and only the rest are matched
    // by caption. Were the list out of order, the walk would pair fewer and
    // the matching do more; every item is still matched exactly.
    const SortMode mode = ours.mode;
    const auto compare = [mode](QAnyStringView a, bool aChecked, QAnyStringView b, bool bChecked) {
        const int c = compareItems(mode, false, a, aChecked, b, bChecked);
        return c != 0 ? c : compareItems(mode, true, a, aChecked, b, bChecked);
    };
    // Whether the merged list is in the mode's order, found meanwhile.
    std::future<bool> inOrder = std::async(std::launch::async, [&merged, &compare] {
        for (std::size_t j = 1; j < merged.size(); ++j)
            if (compare(merged[j - 1].caption, merged[j - 1].checked, merged[j].caption, merged[j].checked) > 0)
                return false;
        return true;
    });
    std::vector<std::size_t> ourRest;
    std::vector<const DocumentLine*> mergedRest;
    std::vector<std::pair<std::size_t, std::size_t>> pairs; // (ours, merged) that stay as they are
    {
        const std::size_t n = ours.items.size();
        std::size_t i = 0, j = 0;
        while (i < n && j < merged.size()) {
            const QAnyStringView caption = ours.captions[i];
            const bool checked = ours.checked[i] != 0;
            const DocumentLine& line = merged[j];
            if (checked == line.checked && QAnyStringView::equal(caption, line.caption)) {
                pairs.emplace_back(i, j);
                ++i;
                ++j;
                continue;
            }
            const int c = compare(caption, checked, line.caption, line.checked);
            if (c <= 0) {
                ourRest.push_back(i);
                ++i;
            }
            if (c >= 0) {
                mergedRest.push_back(&line);
                ++j;
            }
        }
        for (; i < n; ++i)
            ourRest.push_back(i);
        for (; j < merged.size(); ++j)
            mergedRest.push_back(&merged[j]);
    }

    MergePlan plan;
    std::vector<std::ptrdiff_t> mine;
    std::vector<char> added;
    planRest(ours, ourRest, mergedRest, plan, mine, added);

    // The order the list takes, where the merged list is in the mode's order.
    if (inOrder.get()) {
        auto order = std::make_shared<ItemOrder::Items>(merged.size(), nullptr);
        for (const auto& [i, j] : pairs)
            (*order)[j] = ours.items[i];
        for (std::size_t k = 0; k < mergedRest.size(); ++k)
            if (!added[k])
                (*order)[std::size_t(mergedRest[k] - merged.data())] = ours.items[std::size_t(mine[k])];
        plan.order = ItemHistory::Order{std::move(order), mode,
                                        std::make_shared<ItemOrder::Items>(ours.items.begin(), ours.items.end())};
    }
    return plan;
}

ChecklistDocument::MergePlan ChecklistDocument::planMerge(const MergeSnapshot& ours, const MergeInPlace& merge)
{
    // The items the merge left as they stand are ours' items that stay; only
    // those the rules decided are matched by caption.
    std::vector<std::size_t> ourRest(merge.oursDecided.begin(), merge.oursDecided.end());
    std::vector<const DocumentLine*> mergedRest;
    mergedRest.reserve(merge.rest.items.size());
    for (const qint32 k : merge.order)
        if (k < 0)
            mergedRest.push_back(&merge.rest.items[std::size_t(-1 - k)]);
    MergePlan plan;
    std::vector<std::ptrdiff_t> mine;
    std::vector<char> added;
    planRest(ours, ourRest, mergedRest, plan, mine, added);
    // The merged list stands in the mode's order.
    auto order = std::make_shared<ItemOrder::Items>(merge.order.size(), nullptr);
    std::size_t r = 0;
    for (std::size_t at = 0; at < merge.order.size(); ++at) {
        const qint32 k = merge.order[at];
        if (k >= 0)
            (*order)[at] = ours.items[std::size_t(k)];
        else if (const std::size_t rest = r++; !added[rest])
            (*order)[at] = ours.items[std::size_t(mine[rest])];
    }
    plan.order = ItemHistory::Order{std::move(order), ours.mode,
                                    std::make_shared<ItemOrder::Items>(ours.items.begin(), ours.items.end())};
    return plan;
}

std::shared_ptr<const ItemHistory::MergeState> ChecklistDocument::applyMerge(const MergePlan& plan, Kept theirs)
{
    Kept before = base();
    auto state = quietly([&] { return m_history.merge(plan.removed, plan.flipped, plan.added, plan.order); });
    setModified(true);
    if (theirs) {
        m_history.markBase();
        m_merged = Merged{state, std::move(before), std::move(theirs)};
    }
    return state;
}

std::shared_ptr<const ItemHistory::MergeState> ChecklistDocument::applyMerge(const std::vector<DocumentLine>& merged,
                                                                             const std::vector<DocumentLine>& theirs)
{
    return applyMerge(planMerge(*mergeSnapshot(), merged), KeptItems::of(theirs));
}

std::shared_ptr<const ItemHistory::MergeState> ChecklistDocument::applyMerge(const std::vector<DocumentLine>& merged)
{
    return applyMerge(planMerge(*mergeSnapshot(), merged), nullptr);
}

void ChecklistDocument::keepVersion(bool written, const FileStamp& stamp,
                                    const std::vector<ItemHistory::Rename>& renames)
{
    Version v;
    for (const ItemHistory::Rename& r : renames)
        v.stored.renames.emplace_back(r.from, r.to);
    // Written here, the items came from the version last read or written;
    // read, they came from wherever the file was made.
    v.stored.from = written && !m_versions.empty() ? m_versions.back().stored.id : 0;
    // Versions outlive the run and other instances keep theirs: a number
    // counted up here could name two versions.
    do
        v.stored.id = QRandomGenerator::system()->generate64();
    while (v.stored.id == 0 || version(v.stored.id));
    v.stored.stamp = stamp;
    v.stored.count = qint64(m_base->items.size());
    v.items = m_base;
    m_versions.push_back(std::move(v));
    capVersions(m_versions, kVersionsKept, [](Version& kept) -> StoredVersion& { return kept.stored; });
    storeVersions();
}

void ChecklistDocument::storeVersions()
{
    if (!m_store || m_versionsKey.isEmpty())
        return;
    // Only a version written from a known one can be the copy a merge needs
    // the base of; until there is one, a list opened and left writes nothing.
    if (std::none_of(m_versions.begin(), m_versions.end(), [](const Version& v) { return v.stored.from != 0; }))
        return;
    std::vector<VersionStore::Kept> kept;
    for (const Version& v : m_versions)
        kept.push_back({v.stored, v.items});
    m_store->write(m_versionsKey, std::move(kept));
}

const ChecklistDocument::Version* ChecklistDocument::version(quint64 id) const
{
    for (const Version& v : m_versions) {
        if (v.stored.id == id)
            return &v;
    }
    return nullptr;
}

namespace {

// The items in one order whatever order they came in, to compare as multisets.
std::vector<DocumentLine> sortedLines(std::vector<DocumentLine> items)
{
    std::sort(items.begin(), items.end(), [](const DocumentLine& a, const DocumentLine& b) {
        return a.caption != b.caption ? a.caption < b.caption : a.checked < b.checked;
    });
    return items;
}

} // namespace

std::shared_ptr<const ChecklistDocument::KeptVersions> ChecklistDocument::keptVersions() const
{
    auto kept = std::make_shared<KeptVersions>();
    kept->versions.reserve(m_versions.size());
    for (const Version& v : m_versions)
        kept->versions.push_back({v.stored, v.items});
    kept->store = m_store;
    kept->key = m_versionsKey;
    kept->lastIsBase = !m_merged && !m_versions.empty() && m_versions.back().items == m_base;
    return kept;
}

std::optional<std::vector<DocumentLine>> ChecklistDocument::baseOfCopy(const std::vector<DocumentLine>& copy) const
{
    return keptVersions()->baseOfCopy(copy);
}

std::optional<std::vector<DocumentLine>> ChecklistDocument::baseSetAside(const std::vector<DocumentLine>& copy) const
{
    return keptVersions()->baseSetAside(copy);
}

ChecklistDocument::Kept ChecklistDocument::KeptVersions::itemsOf(std::size_t at) const
{
    const Entry& v = versions[at];
    if (!v.items && store)
        return store->read(key, v.stored);
    return v.items;
}

std::optional<std::size_t> ChecklistDocument::KeptVersions::at(quint64 id) const
{
    for (std::size_t i = 0; i < versions.size(); ++i) {
        if (versions[i].stored.id == id)
            return i;
    }
    return std::nullopt;
}

std::vector<std::size_t> ChecklistDocument::KeptVersions::line(std::size_t from) const
{
    std::vector<std::size_t> out{from};
    // A version kept came from an older one: the walk ends, even in an index
    // that says otherwise.
    while (out.size() <= versions.size()) {
        const quint64 parent = versions[out.back()].stored.from;
        const std::optional<std::size_t> next = parent ? at(parent) : std::nullopt;
        if (!next)
            break;
        out.push_back(*next);
    }
    return out;
}

std::optional<std::size_t> ChecklistDocument::KeptVersions::holding(const std::vector<DocumentLine>& copy) const
{
    std::optional<std::vector<DocumentLine>> wanted;
    for (std::size_t i = versions.size(); i-- > 0;) {
        if (versions[i].stored.count != qint64(copy.size()))
            continue;
        if (!wanted)
            wanted = sortedLines(copy);
        const Kept items = itemsOf(i);
        if (items && sortedLines(items->lines()) == *wanted)
            return i;
    }
    return std::nullopt;
}

std::optional<std::vector<DocumentLine>> ChecklistDocument::KeptVersions::linesAt(std::optional<std::size_t> at) const
{
    if (const Kept items = at ? itemsOf(*at) : nullptr)
        return items->lines();
    return std::nullopt;
}

std::optional<std::size_t> ChecklistDocument::KeptVersions::startOf(std::size_t at) const
{
    const std::vector<std::size_t> walk = line(at);
    // The version itself is the one the other side did not have.
    if (walk.size() < 2 || versions[walk.back()].stored.from != 0)
        return std::nullopt;
    return walk.back();
}

std::optional<std::vector<DocumentLine>>
ChecklistDocument::KeptVersions::baseOfCopy(const std::vector<DocumentLine>& copy) const
{
    if (versions.empty())
        return std::nullopt;
    const std::size_t list = versions.size() - 1;
    const std::optional<std::size_t> copied = holding(copy);
    if (copied) {
        const std::vector<std::size_t> ours = line(list);
        for (const std::size_t v : line(*copied)) {
            if (std::find(ours.begin(), ours.end(), v) != ours.end())
                return linesAt(v);
        }
    }
    return linesAt(startOf(copied.value_or(list)));
}

std::optional<std::vector<DocumentLine>>
ChecklistDocument::KeptVersions::baseSetAside(const std::vector<DocumentLine>& copy) const
{
    if (!lastIsBase)
        return std::nullopt;
    const std::size_t written = versions.size() - 1;
    if (!versions[written].stored.from || versions[written].stored.count != qint64(copy.size()))
        return std::nullopt;
    const Kept items = itemsOf(written);
    if (!items || sortedLines(items->lines()) != sortedLines(copy))
        return std::nullopt;
    return linesAt(startOf(written));
}

// --------------------------------------------------------------------- order

void ChecklistDocument::setSortMode(SortMode mode)
{
    if (mode == m_sortMode)
        return;
    m_sortMode = mode;
    emit sortModeChanged(mode);
}

int ChecklistDocument::sortStamp() const { return m_presorting ? int(SortMode::Alphabetical) : int(m_sortMode); }

ListSortKey ChecklistDocument::sortKeyOf(const ListItem* item, int word) const
{
    if (word < 2) {
        const ListSortKey c = item->CaptionKey(word);
        const SortKey key = sortKey(m_sortMode, m_presorting, SortKey{c.bits, c.exact}, item->Checked(), word);
        return ListSortKey{key.bits, key.exact};
    }
    const SortKey key = sortKey(m_sortMode, m_presorting, item->Text(), item->Checked(), word);
    return ListSortKey{key.bits, key.exact};
}

void ChecklistDocument::sortUntilStable()
{
    // The sort is stable, so the order stops changing after the second sort
    // at the latest; the sort itself tells whether it changed anything,
    // which spares joining all captions twice per sort to find out.
    while (m_items.Sort()) {
    }
}

void ChecklistDocument::putInOrder()
{
    emit ordering();
    const auto ended = qScopeGuard([this] { emit orderChanged(); });
    BulkUpdate update(&m_items);
    // Known orders are kept up without sorting; the passes below give the
    // same order from scratch.
    if (m_items.Reorder(m_sortMode)) {
        update.end();
        return;
    }
    {
        m_presorting = true;
        const auto presorted = qScopeGuard([this] { m_presorting = false; });
        sortUntilStable();
    }
    sortUntilStable();
    m_items.Ordered(m_sortMode);
    update.end();
}

int ChecklistDocument::placeOf(QAnyStringView caption, bool checked) const
{
    // Where putInOrder would put it: in the mode's order, alphabetical
    // within each group (the pre-sort), after its equals.
    const auto staysBefore = [&](const ListItem* item) {
        int c = compareItems(m_sortMode, false, item->Text(), item->Checked(), caption, checked);
        if (c == 0)
            c = compareItems(m_sortMode, true, item->Text(), item->Checked(), caption, checked);
        return c <= 0;
    };
    int first = 0, last = m_items.Count();
    while (first < last) {
        const int middle = first + (last - first) / 2;
        if (staysBefore(m_items.Item(middle)))
            first = middle + 1;
        else
            last = middle;
    }
    return first;
}
