#pragma once
// The changes made to a list's items, one step for each command, to undo
// and redo them.
//
// Steps name items by their address. An item a step takes out of the list
// (a delete, an insert undone) is detached, not freed, and comes back at
// the same address: the steps before a delete still find their item after
// the delete is undone, without rewriting them. Each step keeps only what
// it changed: a tick its item, a rename the two captions, Uncheck All the
// items it cleared.
#include "checklist/ItemOrder.h"
#include "checklist/SortOrder.h"

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ListItem;
class ListItems;

class ItemHistory : public QObject {
    Q_OBJECT
public:
    // A list emptied by Clear (a new document, a load) starts an empty
    // history; so does an item deleted behind its back.
    explicit ItemHistory(ListItems* items, QObject* parent = nullptr);
    ~ItemHistory() override;

    // Where the list's order puts an item with this caption and mark, for
    // an item put back: there the refresh after the step finds the list in
    // order and needs no sort. Unset, items come back at the end.
    std::function<int(QAnyStringView caption, bool checked)> PlaceOf;

    // ---- commands the history carries out, as one step each
    // A new unchecked item at the end of the list. Until endNaming, its
    // first rename is part of the same step: insert and name it, undo once.
    ListItem* insert(const QString& caption);
    void endNaming();
    // `text` names the step: "Delete item", or "Cut" for the same change.
    void remove(ListItem* item, const QString& text = QStringLiteral(QT_TRANSLATE_NOOP("ItemHistory", "Delete item")));
    // Clears every mark in one bulk update of the list. No step when none
    // was set.
    void uncheckAll();

    // ---- changes made elsewhere, recorded as they happen
    // The item's mark was just flipped (a check box pressed, Space).
    void ticked(ListItem* item);
    // The item is about to be called `caption`; whoever renames it sets the
    // caption. Nothing is recorded for an equal caption.
    void renaming(ListItem* item, const QString& caption);

    // Another version's changes brought in as one step ("Merge"): `removed`
    // leave the list, `flipped` change their mark, `added` come in new (each
    // a caption and a mark). The answer tells whether the step is in effect
    // (false once undone, or dropped) and names the items it brought in or
    // changed, while it is.
    struct Added {
        QString caption;
        bool checked = false;
    };
    struct MergeState {
        bool applied = false;
        std::vector<ListItem*> changed; // the added items, then the flipped ones
    };
    // Where known, the order the list takes, in `mode`'s order: each item
    // that stays, and a null for each added one, in the order of `added`.
    // `before`, where given, is the list's order as the merge was worked
    // out, made away from the UI thread: taken as the order to undo to
    // where the list still stands so, instead of copying it.
    struct Order {
        std::shared_ptr<const ItemOrder::Items> items;
        SortMode mode = SortMode::Alphabetical;
        std::shared_ptr<const ItemOrder::Items> before;
    };
    using MergedOrder = std::optional<Order>;
    std::shared_ptr<const MergeState> merge(const std::vector<ListItem*>& removed,
                                            const std::vector<ListItem*>& flipped, const std::vector<Added>& added,
                                            MergedOrder order = std::nullopt);
    // The same change as one step called `text` (a paste, a command from a script).
    std::shared_ptr<const MergeState> change(const QString& text, const std::vector<ListItem*>& removed,
                                             const std::vector<ListItem*>& flipped, const std::vector<Added>& added,
                                             MergedOrder order = std::nullopt);

    // ---- the renames since the version a merge starts from
    // The list now stands as that version: the renames start afresh.
    void markBase();
    // The list stood as that version at `state` (see below), where it may
    // since have moved on. A state the history can no longer reach marks
    // the list as it stands now.
    struct State;
    void markBase(const State& state);
    struct Rename {
        QString from;
        QString to;
    };
    // The renames that lead from the marked version to the list as it is, in
    // the order they apply: those made since, and those undone since (the
    // other way round), those of steps dropped by a new command included.
    std::vector<Rename> renamesSinceBase() const;

    // Each gives the item the step put back or changed, to show it; nullptr
    // when the step took its item out of the list or there was none.
    ListItem* undo();
    ListItem* redo();
    bool canUndo() const { return m_stack.canUndo(); }
    bool canRedo() const { return m_stack.canRedo(); }
    // What the next undo or redo does ("Delete item", "Tick"...); empty when nothing.
    // The steps' names as shown, in the program's language.
    QString undoText() const { return shown(m_stack.undoText()); }
    QString redoText() const { return shown(m_stack.redoText()); }
    int count() const { return m_stack.count(); }

    // A state the items reach by undo and redo: the steps done to get there.
    // A save written in the background takes it as it starts and marks it
    // saved once the file is on disk, whatever was done in between.
    struct State {
        quint64 era = 0;  // of the history, counted up by each clear
        int index = 0;    // steps done
        quint64 last = 0; // the number of the last step done; 0 for none
        friend bool operator==(const State&, const State&) = default;
    };
    State state() const;

    // The items are as they were saved.
    bool isClean() const { return m_clean && *m_clean == state(); }
    void setClean() { setClean(state()); }
    // The items were saved as they stood at `state`. Once the steps undone
    // past it are replaced by another, it is never reached again.
    void setClean(const State& state);
    // No state of the history is what the file holds any more (the file was
    // changed or removed elsewhere, or the items came from a recovery): undo
    // never reaches an unmodified document until the next save.
    void setNoneSaved();
    void clear();

    class Step;

signals:
    // What undo or redo would do, or the clean state, changed.
    void changed();

private:
    // A step keeps its name in English; it is translated when shown.
    static QString shown(const QString& name);
    void push(Step* step);
    ListItem* apply(bool undo);
    // The renames of the steps from `first` to before `last`, undone when `back`.
    void collectRenames(int first, int last, bool back, std::vector<Rename>& out) const;
    ListItems* m_items;
    QUndoStack m_stack;
    ListItem* m_naming = nullptr; // the item being named, while its insert is the last step
    bool m_applying = false;      // a step is changing the list: its changes are its own
    int m_base = 0;               // the stack's index at markBase
    std::optional<State> m_clean; // the state saved; unset when none is
    quint64 m_era = 0;
    quint64 m_steps = 0;           // steps ever pushed: each one's number
    std::vector<Rename> m_dropped; // undone renames of steps since dropped, between the base and the index
};
