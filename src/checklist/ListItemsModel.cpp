// The items as the model a view shows: one row per item, its caption and its check mark.
#include "checklist/ListItems.h"

int ListItems::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_published; }

QVariant ListItems::data(const QModelIndex& index, int role) const
{
    // While an update is open the view may still ask for rows it knew of.
    if (!index.isValid() || index.row() >= Count())
        return {};
    const ListItem* item = m_items[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item->Caption();
    case Qt::CheckStateRole:
        return item->m_checked ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool ListItems::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= Count() || Updating())
        return false;
    ListItem* item = m_items[std::size_t(index.row())];
    if (role == Qt::CheckStateRole) {
        item->setChecked(value.toInt() == Qt::Checked);
        return true;
    }
    return false; // captions are stored by the view once its editor has closed
}

Qt::ItemFlags ListItems::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable
         | Qt::ItemNeverHasChildren;
}
