#include "checklistview/ChecklistAccessibility.h"

#include "checklistview/ChecklistView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <utility>

namespace {

// An item of a ChecklistView, as a check box named by its caption. Qt's own
// presentation of an item view's rows is a list item whose "checkable" state
// never reaches the desktop's accessibility bus (AT-SPI has the state, Qt's
// bridge does not pass it on), so a reader could not tell an unticked item
// from plain text. The interface follows its item through sorts.
class ListItemAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    ListItemAccessible(ChecklistView* view, ListItem* item) : m_view(view), m_item(item) {}

    bool isValid() const override { return !m_view.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? m_item->Caption() : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const QRect shown = viewportRect();
        return shown.isNull() ? shown : shown.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.checkable = true;
        s.checked = m_item->Checked();
        s.selectable = true;
        s.focusable = true;
        s.selected = m_view->Selected() == m_item;
        s.focused = m_view->ItemFocused() == m_item;
        if (!viewportRect().intersects(m_view->viewport()->rect()))
            s.invisible = true; // scrolled out of sight
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    // QAccessibleTableCellInterface: one column, a row per item.
    bool isSelected() const override { return m_view->Selected() == m_item; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_item->Index(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    ListItem* item() const { return m_item; }

private:
    QRect viewportRect() const
    {
        const QModelIndex index = m_view->indexOf(m_item);
        return index.isValid() ? m_view->visualRect(index) : QRect();
    }

    QPointer<ChecklistView> m_view;
    ListItem* m_item; // the list forgets this interface before the item goes
};

// A ChecklistView: its children are its items, and nothing else (Qt's list hides
// the scroll bars too). A table of one column, as Qt's own list is, so the
// bus says it manages its descendants and a reader does not walk a million
// items.
class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListAccessible(ChecklistView* view) : QAccessibleWidget(view, QAccessible::List)
    {
        m_forget = QObject::connect(view->Items(), &ListItems::itemAboutToBeDeleted, view,
                                    [this](ListItem* item) { forget(item); });
    }
    ~ListAccessible() override
    {
        QObject::disconnect(m_forget);
        forget(nullptr);
    }

    ChecklistView* view() const { return static_cast<ChecklistView*>(widget()); }

    int childCount() const override { return view()->Items()->rowCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const ListItems* items = view()->Items();
        // While an update is open the view may still know of rows that went.
        if (index < 0 || index >= items->rowCount() || index >= items->Count())
            return nullptr;
        return itemAccessible(items->Item(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* item = dynamic_cast<const ListItemAccessible*>(child);
        return item && item->parent() == this ? item->item()->Index() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        ListItem* item = view()->itemAt(view()->indexAt(at));
        return item ? itemAccessible(item) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        if (view()->hasFocus())
            if (ListItem* item = view()->ItemFocused())
                return itemAccessible(item);
        return QAccessibleWidget::focusChild();
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override { return column == 0 ? child(row) : nullptr; }
    int selectedCellCount() const override { return view()->Selected() ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        if (ListItem* item = view()->Selected())
            return {itemAccessible(item)};
        return {};
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        if (ListItem* item = view()->Selected())
            return {item->Index()};
        return {};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        const ListItem* item = view()->Selected();
        return item && item->Index() == row;
    }
    bool selectRow(int row) override
    {
        auto* cell = static_cast<ListItemAccessible*>(child(row));
        if (!cell)
            return false;
        view()->setSelected(cell->item());
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; } // one item stays selected
    bool unselectColumn(int) override { return false; }
    // Interfaces belong to items, not rows: sorts and new rows leave them as
    // they are, and an item's goes with the item.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    QAccessibleInterface* itemAccessible(ListItem* item) const
    {
        if (const auto found = m_items.constFind(item); found != m_items.cend())
            return QAccessible::accessibleInterface(*found);
        auto* iface = new ListItemAccessible(view(), item);
        m_items.insert(item, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }
    // nullptr: every item.
    void forget(const ListItem* item)
    {
        if (!item) {
            for (const QAccessible::Id id : std::as_const(m_items))
                QAccessible::deleteAccessibleInterface(id);
            m_items.clear();
        } else if (const auto found = m_items.constFind(item); found != m_items.cend()) {
            QAccessible::deleteAccessibleInterface(*found);
            m_items.erase(found);
        }
    }

    mutable QHash<const ListItem*, QAccessible::Id> m_items;
    QMetaObject::Connection m_forget;
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("ChecklistView"))
        return new ListAccessible(static_cast<ChecklistView*>(object));
    // Qt presents a top-level widget of no more particular kind as a filler;
    // a reader looks for a frame to know which window is active.
    if (className == QLatin1String("QWidget")) {
        auto* widget = static_cast<QWidget*>(object);
        if (widget->isWindow())
            return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    QAccessible::installFactory(accessibleFor);
}
