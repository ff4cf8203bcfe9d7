#pragma once
// A list view with check boxes in list style, over the list's own items:
// columns of items all of one size, scrolled sideways. The view lays them
// out itself (ColumnLayout), so a row more or less costs the same at any
// length of list; Qt's own list view lays out every row each time.
#include "checklist/BackgroundFind.h"
#include "checklist/FindJob.h"
#include "checklist/ListItems.h"
#include "checklistview/ColumnLayout.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

class AdvanceCache;
class KnownCaptions;
class ChecklistDelegate;
class QMenu;
class QMimeData;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class ChecklistView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit ChecklistView(QWidget* parent = nullptr);
    // A view of `items`, which someone else owns and which outlive the view.
    explicit ChecklistView(ListItems* items, QWidget* parent = nullptr);
    ~ChecklistView() override;

    ListItems* Items() const { return m_items; }
    ListItem* Selected() const { return m_selected; }
    void setSelected(ListItem* item);
    ListItem* ItemFocused() const { return m_current; }
    void setItemFocused(ListItem* item);
    ListItem* GetItemAt(int x, int y) const;
    QRect LabelRect(const ListItem* item) const;
    QRect CheckRect(const ListItem* item) const;
    void MakeVisible(ListItem* item);
    void EditCaption(ListItem* item);
    bool IsEditing() const;
    // Ends an open in-place edit as Enter would: the typed caption goes
    // through OnEdited and is stored. Nothing happens without an open editor.
    void commitEdit();
    // Whole-caption search without regard to letter case, from the item
    // after `startIndex`, wrapping to the first item; the start item itself
    // is never compared.
    ListItem* FindCaption(int startIndex, const QString& value) const;
    const KnownCaptions& knownCaptions() const { return *m_known; }

    TViewStyle ViewStyle() const { return m_viewStyle; }
    void setViewStyle(TViewStyle style);
    // Lays the items out again, in columns as wide as the widest caption.
    // The list is repainted only when the layout came out other than the
    // last one.
    void Relayout();
    void doItemsLayout() override;
    // Where the items are now: their count, their size and the room for a
    // column.
    ColumnLayout itemsLayout() const;
    // A rectangle of the viewport as laid out left to right, where it is
    // shown: the same, or mirrored when the view runs right to left (the
    // first column at the right). Its own inverse.
    QRect mirrored(const QRect& rect) const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // Typing in the list goes to the next item whose caption starts with
    // what was typed, as QAbstractItemView's does, but over the packed
    // captions: the model's match() would make a string of every caption.
    // A long list is searched on a worker, a shorter one a slice at a time
    // between events, so a letter never holds up the window: letters typed
    // meanwhile wait their turn, and another item made current in between
    // ends the search.
    void keyboardSearch(const QString& search) override;
    // Whether letters typed are still being looked for.
    bool isTypeAheadPending() const
    {
        return !m_typeAhead.done() || m_typeAheadFind->running() || !m_typedLetters.empty();
    }
    // The most items one slice of that search looks at (a slice also ends
    // after a few milliseconds); a list longer than that is searched on the
    // worker: tests make it small.
    void setTypeAheadSliceItems(int items) { m_typeAheadSliceItems = std::max(1, items); }

    QMenu* PopupMenu = nullptr;

    // Accepted in-place edit: the handler may change the text to store.
    std::function<void(ListItem*, QString&)> OnEdited;
    // What an item dragged out of the list carries (the drag takes it).
    // Unset, the list starts no drag; drops are never the list's own.
    void setDragData(std::function<QMimeData*(const ListItem*)> carried);

signals:
    // After the list has handled a mouse press at (x, y) of the viewport.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    // After the list has handled a key press that ticked or cleared an item
    // or selected another one: what a key changes without a mouse press.
    void keyChanged();

public:
    using QAbstractItemView::edit;
    QModelIndex indexOf(const ListItem* item) const;
    ListItem* itemAt(const QModelIndex& index) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    // Repaints what the list's focus changes the look of: every row where
    // the palette's colours differ with it, else the focused row only.
    void focusRepaint();
    std::function<QMimeData*(const ListItem*)> m_dragData;
    void pressCheckBox(QMouseEvent* e);
    void captionSet(const ListItem* item);
    void beforePublish();
    void afterPublish();
    QStyleOptionViewItem optionFor(const QModelIndex& index) const;

    ListItems* m_items;
    ChecklistDelegate* m_delegate;
    TViewStyle m_viewStyle = vsList;
    // Selection and focus belong to items, so they survive sorts.
    ListItem* m_selected = nullptr;
    ListItem* m_current = nullptr;
    ListItem* m_editing = nullptr;     // item whose editor is open
    ListItem* m_pendingItem = nullptr; // accepted edit waiting for its editor to close
    QString m_pendingText;
    QString m_typed; // what keyboardSearch has gathered
    QElapsedTimer m_typedAt;
    // Letters typed while the search before them goes on, and whether each
    // came soon enough after the one before to add to it.
    struct TypedLetters {
        QString text;
        bool quick;
    };
    void startTypeAhead(const TypedLetters& letters);
    void typeAheadSlice(bool inKeyPress);
    void cancelTypeAhead();
    std::deque<TypedLetters> m_typedLetters;
    FindJob m_typeAhead;                       // done() while no search is on here
    BackgroundFind* m_typeAheadFind = nullptr; // the search of a long list
    void typeAheadFound();
    int m_typeAheadSliceItems = 1 << 24;
    bool m_typeAheadSelecting = false;
    bool m_typeAheadPosted = false; // the next slice is on its way
    bool m_hasPending = false;
    bool m_publishing = false;
    bool m_pressOnCheck = false;
    int m_keepScroll = 0;
    // The widest caption by its characters' advances in the measured font,
    // kept as captions are set; measured again in full once invalid.
    std::unique_ptr<AdvanceCache> m_advances;
    const ListItem* m_widestItem = nullptr;
    int m_widestEstimate = 0;
    bool m_widthValid = false;
    int m_textWidth = 0;
    QFont m_measuredFont;
    KnownCaptions* m_known; // spares most duplicate-name checks a walk through the list
    // The layout the list was last painted with: another repaints it.
    ColumnLayout m_laidOut;
    QPersistentModelIndex m_hover; // the item under the mouse
    void applyLayout();
};
