#pragma once
// Draws an item of the checklist view: its check box, its caption and the
// focus mark; opens the line editor for a rename.
#include <QStyle>
#include <QStyledItemDelegate>

class ChecklistView;

class ChecklistDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ChecklistDelegate(ChecklistView* view);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect checkRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QRect labelRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QSize m_itemSize;

private:
    QRect elementRect(QStyle::SubElement element, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    ChecklistView* m_view;
};
