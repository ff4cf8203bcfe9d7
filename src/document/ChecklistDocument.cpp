#include "document/ChecklistDocument.h"

#include "document/DocumentFormat.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <utility>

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
        emit itemChanged(item, change);
    };
    m_history.PlaceOf = [this](QAnyStringView caption, bool checked) { return placeOf(caption, checked); };
}

ChecklistDocument::~ChecklistDocument()
{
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
    DocumentTexts document;
    try {
        document = readDocumentTexts(path);
    } catch (...) {
        emit loadFailed(path);
        throw;
    }
    // The base, as read: from the lists read, in their order, which spares
    // a walk over the items.
    auto read = std::make_shared<KeptItems>();
    fillItems(
        false, int(document.captions.size()),
        [&document](int i, ListItem* item) {
            item->setStoredCaption(document.captions[std::size_t(i)]);
            item->setChecked(document.checked[std::size_t(i)]);
        },
        [&document, &read] {
            read->captions.reserve(document.captions.size());
            for (const CaptionStore::Text& text : document.captions)
                read->captions.push_back(read->texts.add(text.view()));
            read->checked = std::move(document.checked);
            document = {}; // freed before the sort needs its memory
        },
        std::move(document.texts));
    setBase(std::move(read));
    keepVersion(false);
    sessionChange([&] { m_session.opened(path); });
    emit loaded(path, before);
    emit itemsReplaced();
}

void ChecklistDocument::write()
{
    const QString path = file();
    // What is written is the next base, kept as it goes by.
    auto written = std::make_shared<KeptItems>();
    try {
        const int count = m_items.Count();
        written->captions.reserve(std::size_t(count));
        written->checked.reserve(std::size_t(count));
        writeDocument(path, count, [this, count, &written](qsizetype i) {
            prefetchItemsAhead(std::size_t(i), std::size_t(count),
                               [this](std::size_t j) { return m_items.Item(int(j)); });
            const ListItem* item = m_items.Item(int(i));
            written->add(item->Text(), item->Checked());
            return DocumentItem{item->Text(), item->Checked()};
        });
    } catch (...) {
        emit saveFailed(path);
        throw;
    }
    m_history.setClean();
    m_history.markBase();
    setBase(std::move(written));
    keepVersion(true);
    emit saved(path);
}

bool ChecklistDocument::save(const Ui& ui)
{
    Ui own = ui;
    own.write = [this] { write(); };
    return sessionChange([&] { return m_session.save(own); }) == DocumentSession::SaveOutcome::Written;
}

bool ChecklistDocument::saveAs(const Ui& ui)
{
    Ui own = ui;
    own.write = [this] { write(); };
    return sessionChange([&] { return m_session.saveAs(own); }) == DocumentSession::SaveOutcome::Written;
}

bool ChecklistDocument::mayDiscard(const Ui& ui)
{
    Ui own = ui;
    own.write = [this] { write(); };
    return sessionChange([&] { return m_session.mayDiscard(own); });
}

void ChecklistDocument::clear()
{
    m_items.Clear();
    setBase(std::make_shared<KeptItems>());
    sessionChange([&] { m_session.cleared(); });
    emit cleared();
}

void ChecklistDocument::recover(const QString& dataPath, const QString& shown)
{
    DocumentTexts document = readDocumentTexts(dataPath);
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

void ChecklistDocument::removeItem(ListItem* item)
{
    m_history.remove(item);
    setModified(true);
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

ListItem* ChecklistDocument::undo()
{
    ListItem* item = m_history.undo();
    setModified(!m_history.isClean());
    return item;
}

ListItem* ChecklistDocument::redo()
{
    ListItem* item = m_history.redo();
    setModified(!m_history.isClean());
    return item;
}

// -------------------------------------------------------------------- merge

void ChecklistDocument::setBase(Kept base)
{
    m_base = std::move(base);
    m_merged.reset();
}

std::vector<DocumentLine> ChecklistDocument::KeptItems::lines() const
{
    std::vector<DocumentLine> out;
    out.reserve(captions.size());
    for (std::size_t i = 0; i < captions.size(); ++i)
        out.push_back({captions[i].view().toString(), checked[i]});
    return out;
}

ChecklistDocument::Kept ChecklistDocument::keep(const std::vector<DocumentLine>& items)
{
    auto kept = std::make_shared<KeptItems>();
    for (const DocumentLine& line : items)
        kept->add(line.caption, line.checked);
    return kept;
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

MergeResult ChecklistDocument::mergeWith(const std::vector<DocumentLine>& theirs) const
{
    MergeSide ours{lines(), {}};
    for (const ItemHistory::Rename& r : m_history.renamesSinceBase())
        ours.renames.push_back({r.from, r.to});
    // A file shows no renames: theirs read as removals and additions.
    const MergeSide other{theirs, {}};
    if (const Kept from = base())
        return mergeChecklists(from->lines(), ours, other, m_sortMode);
    return mergeWithoutBase(ours, other, m_sortMode);
}

std::shared_ptr<const ItemHistory::MergeState> ChecklistDocument::applyMerge(const std::vector<DocumentLine>& merged,
                                                                             const std::vector<DocumentLine>& theirs)
{
    Kept before = base();
    auto state = merge(merged);
    m_history.markBase();
    m_merged = Merged{state, std::move(before), keep(theirs)};
    return state;
}

std::shared_ptr<const ItemHistory::MergeState> ChecklistDocument::applyMerge(const std::vector<DocumentLine>& merged)
{
    return merge(merged);
}

void ChecklistDocument::keepVersion(bool written)
{
    // Written here, the items came from the version last read or written;
    // read, they came from wherever the file was made.
    const quint64 from = written && !m_versions.empty() ? m_versions.back().id : 0;
    m_versions.push_back(Version{++m_lastId, from, m_base});
    if (m_versions.size() > kVersionsKept)
        m_versions.erase(m_versions.begin());
}

const ChecklistDocument::Version* ChecklistDocument::version(quint64 id) const
{
    for (const Version& v : m_versions) {
        if (v.id == id)
            return &v;
    }
    return nullptr;
}

std::optional<std::vector<DocumentLine>> ChecklistDocument::baseOfCopy(const std::vector<DocumentLine>& copy) const
{
    const auto sorted = [](std::vector<DocumentLine> items) {
        std::sort(items.begin(), items.end(), [](const DocumentLine& a, const DocumentLine& b) {
            return a.caption != b.caption ? a.caption < b.caption : a.checked < b.checked;
        });
        return items;
    };
    const std::vector<DocumentLine> wanted = sorted(copy);
    for (auto v = m_versions.rbegin(); v != m_versions.rend(); ++v) {
        if (v->from && v->items->captions.size() == wanted.size() && sorted(v->items->lines()) == wanted) {
            if (const Version* from = version(v->from))
                return from->items->lines();
        }
    }
    if (!m_versions.empty() && m_versions.back().from) {
        if (const Version* from = version(m_versions.back().from))
            return from->items->lines();
    }
    return std::nullopt;
}

std::shared_ptr<const ItemHistory::MergeState> ChecklistDocument::merge(const std::vector<DocumentLine>& merged)
{
    // The items that stay as they are keep their addresses, so the steps
    // before the merge still find them; of the rest, an item of a caption
    // the merged list holds with the other mark is flipped, the others go,
    // and what is still missing comes in new.
    // Both stand in the mode's order (the list as after any command): a walk
    // side by side pairs the items that stay, and only the rest are matched
    // by caption. Were the list out of order, the walk would pair fewer and
    // the matching do more; every item is still matched exactly.
    const auto compare = [this](QAnyStringView a, bool aChecked, QAnyStringView b, bool bChecked) {
        const int c = compareItems(m_sortMode, false, a, aChecked, b, bChecked);
        return c != 0 ? c : compareItems(m_sortMode, true, a, aChecked, b, bChecked);
    };
    std::vector<ListItem*> ourRest;
    std::vector<const DocumentLine*> mergedRest;
    {
        const int n = m_items.Count();
        int i = 0;
        std::size_t j = 0;
        while (i < n && j < merged.size()) {
            ListItem* item = m_items.Item(i);
            const DocumentLine& line = merged[j];
            if (item->Checked() == line.checked && QAnyStringView::equal(item->Text(), line.caption)) {
                ++i;
                ++j;
                continue;
            }
            const int c = compare(item->Text(), item->Checked(), line.caption, line.checked);
            if (c <= 0) {
                ourRest.push_back(item);
                ++i;
            }
            if (c >= 0) {
                mergedRest.push_back(&line);
                ++j;
            }
        }
        for (; i < n; ++i)
            ourRest.push_back(m_items.Item(i));
        for (; j < merged.size(); ++j)
            mergedRest.push_back(&merged[j]);
    }

    using Key = std::pair<QString, bool>;
    QHash<Key, int> wanted;
    for (const DocumentLine* line : mergedRest)
        ++wanted[Key{line->caption, line->checked}];
    QHash<QString, std::vector<ListItem*>> unmatched;
    for (ListItem* item : ourRest) {
        const auto it = wanted.find(Key{item->Caption(), item->Checked()});
        if (it != wanted.end() && *it > 0)
            --*it;
        else
            unmatched[item->Caption()].push_back(item);
    }
    std::vector<ListItem*> flipped, removed;
    std::vector<ItemHistory::Added> added;
    for (const DocumentLine* line : mergedRest) {
        const auto it = wanted.find(Key{line->caption, line->checked});
        if (*it == 0)
            continue;
        --*it;
        auto same = unmatched.find(line->caption);
        if (same != unmatched.end() && !same->empty()) {
            flipped.push_back(same->back());
            same->pop_back();
        } else {
            added.push_back({line->caption, line->checked});
        }
    }
    for (const std::vector<ListItem*>& left : std::as_const(unmatched))
        removed.insert(removed.end(), left.begin(), left.end());

    auto state = m_history.merge(removed, flipped, added);
    setModified(true);
    return state;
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
