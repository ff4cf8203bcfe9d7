#include "checklist/ItemHistory.h"

#include "checklist/ListItems.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <utility>
#include <vector>

// A step of the history. undo() and redo() leave in `shown` the item to
// show afterwards.
class ItemHistory::Step : public QUndoCommand {
public:
    Step(ItemHistory& history, const QString& text) : QUndoCommand(text), m_history(history), m_items(history.m_items)
    {
    }
    ListItem* shown = nullptr;
    // Each step has a number of its own, counted up: a state names its last step by it.
    quint64 number = 0;
    // The rename the step makes, if it is one.
    virtual const Rename* rename() const { return nullptr; }

protected:
    // The item back into the list, at its place in the order.
    void putBack(ListItem* item, const QString& caption, bool checked)
    {
        m_items->Reattach(item, m_history.PlaceOf ? m_history.PlaceOf(caption, checked) : -1);
        // The mark first: setting the caption refreshes the list.
        item->setChecked(checked);
        item->setCaption(caption);
    }
    ItemHistory& m_history;
    ListItems* m_items;
};

namespace {

using Step = ItemHistory::Step;

class TickStep final : public Step {
public:
    // Recorded after the tick: the first redo finds it made.
    TickStep(ItemHistory& history, ListItem* item)
        : Step(history, item->Checked() ? QStringLiteral(QT_TRANSLATE_NOOP("ItemHistory", "Tick"))
                                        : QStringLiteral(QT_TRANSLATE_NOOP("ItemHistory", "Untick"))),
          m_item(item), m_checked(item->Checked())
    {
    }
    void redo() override { set(m_checked); }
    void undo() override { set(!m_checked); }

private:
    void set(bool checked)
    {
        m_item->setChecked(checked);
        shown = m_item;
    }
    ListItem* m_item;
    bool m_checked;
};

class RenameStep final : public Step {
public:
    // Recorded before the rename, which its maker carries out itself.
    RenameStep(ItemHistory& history, ListItem* item, const QString& caption)
        : Step(history, QStringLiteral(QT_TRANSLATE_NOOP("ItemHistory", "Rename item"))),
          m_item(item), m_rename{item->Caption(), caption}
    {
    }
    const ItemHistory::Rename* rename() const override { return &m_rename; }
    void redo() override
    {
        if (!std::exchange(m_recorded, false))
            m_item->setCaption(m_rename.to);
        shown = m_item;
    }
    void undo() override
    {
        m_item->setCaption(m_rename.from);
        shown = m_item;
    }

private:
    ListItem* m_item;
    ItemHistory::Rename m_rename;
    bool m_recorded = true;
};

class InsertStep final : public Step {
public:
    InsertStep(ItemHistory& history, const QString& caption)
        : Step(history, QStringLiteral(QT_TRANSLATE_NOOP("ItemHistory", "Insert item"))), m_caption(caption)
    {
    }
    ~InsertStep() override
    {
        if (m_item && !m_inList)
            m_items->FreeDetached(m_item);
    }
    void redo() override
    {
        // The same item every time, so the steps after this one find it.
        if (m_item) {
            putBack(m_item, m_caption, false);
        } else {
            m_item = m_items->Add();
            m_item->setCaption(m_caption);
        }
        m_inList = true;
        m_caption.clear();
        shown = m_item;
    }
    void undo() override
    {
        // The caption it was given after the insert, for the redo.
        m_caption = m_item->Caption();
        m_items->Detach(m_item->Index());
        m_inList = false;
        shown = nullptr;
    }

private:
    ListItem* m_item = nullptr;
    QString m_caption;
    bool m_inList = false;
};

class DeleteStep final : public Step {
public:
    DeleteStep(ItemHistory& history, ListItem* item, const QString& text) : Step(history, text), m_item(item) {}
    ~DeleteStep() override
    {
        if (m_detached)
            m_items->FreeDetached(m_item);
    }
    void redo() override
    {
        m_caption = m_item->Caption();
        m_checked = m_item->Checked();
        m_items->Detach(m_item->Index());
        m_detached = true;
        shown = nullptr;
    }
    void undo() override
    {
        putBack(m_item, m_caption, m_checked);
        m_detached = false;
        m_caption.clear();
        shown = m_item;
    }

private:
    ListItem* m_item;
    QString m_caption;
    bool m_checked = false;
    bool m_detached = false;
};

class UncheckAllStep final : public Step {
public:
    explicit UncheckAllStep(ItemHistory& history)
        : Step(history, QStringLiteral(QT_TRANSLATE_NOOP("ItemHistory", "Uncheck All")))
    {
    }
    void redo() override
    {
        // The first time the list finds the marks as it clears them.
        if (m_ticked.empty())
            m_ticked = m_items->UncheckAll();
        else
            set(false);
        shown = nullptr;
    }
    void undo() override
    {
        set(true);
        shown = m_ticked.front();
    }

private:
    void set(bool checked)
    {
        // Clearing every mark there is: the list does it in one pass and
        // keeps its order known.
        if (!checked && m_items->CheckedCount() == int(m_ticked.size())) {
            m_items->UncheckAll();
            return;
        }
        // One repaint for the whole list instead of one per item. The items
        // lie anywhere in memory: each is fetched a few marks ahead.
        BulkUpdate update(m_items);
        const std::size_t n = m_ticked.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 16 < n)
                __builtin_prefetch(m_ticked[i + 16], 1);
            m_ticked[i]->setChecked(checked);
        }
        update.end();
    }
    std::vector<ListItem*> m_ticked;
};

class MergeStep final : public Step {
public:
    MergeStep(ItemHistory& history, const QString& text, const std::vector<ListItem*>& removed,
              const std::vector<ListItem*>& flipped, const std::vector<ItemHistory::Added>& added,
              ItemHistory::MergedOrder order)
        : Step(history, text), m_removed(removed), m_flipped(flipped), m_added(added), m_order(std::move(order)),
          m_state(std::make_shared<ItemHistory::MergeState>())
    {
    }
    ~MergeStep() override
    {
        // The items out of the list are this step's to free.
        if (m_state->applied) {
            for (ListItem* item : m_removed)
                m_items->FreeDetached(item);
        } else {
            for (ListItem* item : m_addedItems)
                m_items->FreeDetached(item);
        }
    }
    std::shared_ptr<const ItemHistory::MergeState> state() const { return m_state; }

    void redo() override
    {
        BulkUpdate update(m_items);
        m_removedLines.clear();
        if (m_addedItems.empty() && m_order) {
            arrange();
            update.end();
            return;
        }
        if (m_arranged) {
            // Both orders are known: the list takes the merged one whole.
            takeLines();
            flip();
            m_items->PutBack(m_removed, m_addedItems, *m_after, m_afterMode, [this](std::size_t k, ListItem* item) {
                item->setChecked(m_added[k].checked);
                item->setCaption(m_added[k].caption);
            });
            applied();
            update.end();
            return;
        }
        for (ListItem* item : m_removed) {
            m_removedLines.push_back({item->Caption(), item->Checked()});
            m_items->Detach(item->Index());
        }
        flip();
        const bool first = m_addedItems.empty();
        for (std::size_t i = 0; i < m_added.size(); ++i) {
            const ItemHistory::Added& a = m_added[i];
            ListItem* item;
            if (first) {
                item = m_items->Add();
                m_addedItems.push_back(item);
                item->setChecked(a.checked);
                item->setCaption(a.caption);
            } else {
                item = m_addedItems[i];
                putBack(item, a.caption, a.checked);
            }
        }
        applied();
        update.end();
    }
    void undo() override
    {
        BulkUpdate update(m_items);
        if (m_arranged) {
            // The list as it stood, equal captions in the order they had,
            // set whole instead of each item put back in its place.
            flip();
            m_items->PutBack(m_addedItems, m_removed, *m_before, m_beforeMode, [this](std::size_t k, ListItem* item) {
                item->setChecked(m_removedLines[k].checked);
                item->setCaption(m_removedLines[k].caption);
            });
        } else {
            for (ListItem* item : m_addedItems)
                m_items->Detach(item->Index());
            flip();
            for (std::size_t i = 0; i < m_removed.size(); ++i)
                putBack(m_removed[i], m_removedLines[i].caption, m_removedLines[i].checked);
        }
        m_removedLines.clear();
        m_state->applied = false;
        m_state->changed.clear();
        update.end();
        shown = m_flipped.empty() ? (m_removed.empty() ? nullptr : m_removed.front()) : m_flipped.front();
    }

private:
    // The first time, with the order the list takes known: every change
    // made, then the whole order set in one pass, with no item moved or
    // placed one by one. A million items take a few milliseconds. The
    // orders before and after are kept, so that Undo and Redo set theirs
    // the same way.
    void arrange()
    {
        // The order before, from the plan where the list still stands in it:
        // a copy of a million rows made here would fault in its pages
        // while the UI waits.
        const ItemOrder::Items& now = m_items->Items();
        if (m_order->before && *m_order->before == now)
            m_before = m_order->before;
        else
            m_before = std::make_shared<const ItemOrder::Items>(now);
        m_beforeMode = m_items->KnownMode();
        takeLines();
        flip();
        m_addedItems = m_items->Rearrange(m_removed, *m_order->items, m_added.size(), m_order->mode,
                                          [this](std::size_t k, ListItem* item) {
                                              item->setChecked(m_added[k].checked);
                                              item->setCaption(m_added[k].caption);
                                          });
        Q_ASSERT(m_addedItems.size() == m_added.size());
        // The order after is the plan's, its nulls taken by the added items.
        m_after = m_order->items;
        m_afterMode = m_items->KnownMode();
        m_arranged = true;
        m_order.reset();
        applied();
    }
    // What the removed items hold, for them to come back with.
    void takeLines()
    {
        for (ListItem* item : m_removed)
            m_removedLines.push_back({item->Caption(), item->Checked()});
    }
    void flip()
    {
        for (ListItem* item : m_flipped)
            item->setChecked(!item->Checked());
    }
    void applied()
    {
        m_state->applied = true;
        m_state->changed = m_addedItems;
        m_state->changed.insert(m_state->changed.end(), m_flipped.begin(), m_flipped.end());
        shown = m_state->changed.empty() ? nullptr : m_state->changed.front();
    }

    std::vector<ListItem*> m_removed, m_flipped, m_addedItems;
    std::vector<ItemHistory::Added> m_added;
    ItemHistory::MergedOrder m_order;
    // Once arranged: the list's order before the step and after it (a null
    // for each added item, in turn), and the modes each is known to be in
    // (-1: none).
    bool m_arranged = false;
    std::shared_ptr<const ItemOrder::Items> m_before, m_after;
    int m_beforeMode = -1, m_afterMode = -1;
    std::vector<ItemHistory::Added> m_removedLines; // while detached: what they held
    std::shared_ptr<ItemHistory::MergeState> m_state;
};

} // namespace

ItemHistory::ItemHistory(ListItems* items, QObject* parent) : QObject(parent), m_items(items), m_clean(State{})
{
    // The clean state is kept here rather than by the stack, which can only
    // mark the state it is at: a save that ends later marks an earlier one.
    connect(&m_stack, &QUndoStack::indexChanged, this, &ItemHistory::changed);
    // Steps would name items that are gone.
    connect(items, &ListItems::itemAboutToBeDeleted, this, [this] {
        if (!m_applying)
            clear();
    });
}

ItemHistory::~ItemHistory()
{
    // The steps free the items they hold out of the list, while it still
    // exists; whoever listens is told nothing any more.
    disconnect(&m_stack, nullptr, this, nullptr);
    m_stack.clear();
}

void ItemHistory::push(Step* step)
{
    m_naming = nullptr;
    // The steps undone past the base go for good: what their renames undid
    // stays known.
    if (m_stack.index() < m_base) {
        collectRenames(m_stack.index(), m_base, true, m_dropped);
        m_base = m_stack.index();
    }
    step->number = ++m_steps;
    m_applying = true;
    const auto applied = qScopeGuard([this] { m_applying = false; });
    m_stack.push(step);
}

ItemHistory::State ItemHistory::state() const
{
    const int index = m_stack.index();
    return State{m_era, index, index > 0 ? static_cast<const Step*>(m_stack.command(index - 1))->number : 0};
}

void ItemHistory::setClean(const State& state)
{
    m_clean = state;
    emit changed();
}

void ItemHistory::setNoneSaved()
{
    m_clean.reset();
    emit changed();
}

ListItem* ItemHistory::insert(const QString& caption)
{
    auto* step = new InsertStep(*this, caption);
    push(step);
    m_naming = step->shown;
    return step->shown;
}

void ItemHistory::endNaming() { m_naming = nullptr; }

void ItemHistory::remove(ListItem* item, const QString& text) { push(new DeleteStep(*this, item, text)); }

void ItemHistory::uncheckAll()
{
    if (m_items->CheckedCount() > 0)
        push(new UncheckAllStep(*this));
}

void ItemHistory::ticked(ListItem* item)
{
    if (!m_applying)
        push(new TickStep(*this, item));
}

void ItemHistory::renaming(ListItem* item, const QString& caption)
{
    if (m_applying || QAnyStringView::equal(item->Text(), caption))
        return;
    if (item == m_naming)
        return; // the name a new item is given belongs to its insert
    push(new RenameStep(*this, item, caption));
}

std::shared_ptr<const ItemHistory::MergeState> ItemHistory::merge(const std::vector<ListItem*>& removed,
                                                                  const std::vector<ListItem*>& flipped,
                                                                  const std::vector<Added>& added, MergedOrder order)
{
    return change(QStringLiteral(QT_TRANSLATE_NOOP("ItemHistory", "Merge")), removed, flipped, added, std::move(order));
}

std::shared_ptr<const ItemHistory::MergeState> ItemHistory::change(const QString& text,
                                                                   const std::vector<ListItem*>& removed,
                                                                   const std::vector<ListItem*>& flipped,
                                                                   const std::vector<Added>& added, MergedOrder order)
{
    auto* step = new MergeStep(*this, text, removed, flipped, added, std::move(order));
    std::shared_ptr<const MergeState> state = step->state();
    push(step);
    return state;
}

void ItemHistory::markBase()
{
    m_base = m_stack.index();
    m_dropped.clear();
}

void ItemHistory::markBase(const State& state)
{
    // Reached from the state by undo and redo alone, the renames since are
    // those of the steps between; the steps dropped since lay past it and
    // were undone, so they add none. Unreachable, what led away from it is
    // not known: the merge then sees those renames as removals and additions.
    const bool reachable = state.era == m_era && state.index <= m_stack.count()
                        && (state.index == 0
                            || static_cast<const Step*>(m_stack.command(state.index - 1))->number == state.last);
    if (!reachable) {
        markBase();
        return;
    }
    m_base = state.index;
    m_dropped.clear();
}

void ItemHistory::collectRenames(int first, int last, bool back, std::vector<Rename>& out) const
{
    for (int k = 0; k < last - first; ++k) {
        const int i = back ? last - 1 - k : first + k;
        if (const Rename* r = static_cast<const Step*>(m_stack.command(i))->rename())
            out.push_back(back ? Rename{r->to, r->from} : *r);
    }
}

std::vector<ItemHistory::Rename> ItemHistory::renamesSinceBase() const
{
    std::vector<Rename> out = m_dropped;
    const int index = m_stack.index();
    if (index >= m_base)
        collectRenames(m_base, index, false, out);
    else
        collectRenames(index, m_base, true, out);
    return out;
}

ListItem* ItemHistory::undo() { return apply(true); }
ListItem* ItemHistory::redo() { return apply(false); }

ListItem* ItemHistory::apply(bool undo)
{
    m_naming = nullptr;
    if (undo ? !canUndo() : !canRedo())
        return nullptr;
    const auto* step = static_cast<const Step*>(m_stack.command(undo ? m_stack.index() - 1 : m_stack.index()));
    m_applying = true;
    const auto applied = qScopeGuard([this] { m_applying = false; });
    if (undo)
        m_stack.undo();
    else
        m_stack.redo();
    return step->shown;
}

void ItemHistory::clear()
{
    m_naming = nullptr;
    m_stack.clear();
    m_base = 0;
    m_dropped.clear();
    // An emptied list starts clean, as a new history does.
    ++m_era;
    setClean();
}

QString ItemHistory::shown(const QString& name)
{
    return name.isEmpty() ? name : QCoreApplication::translate("ItemHistory", name.toUtf8().constData());
}
