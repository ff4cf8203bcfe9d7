/*
 * Changes to a caption or mark are written into the item first, then counted in the list's
 * generations, passed to its ItemOrder and last reported through itemChanged; both caption setters
 * end in captionSet for this.
 */
#include "checklist/ListItem.h"

#include "checklist/ListItems.h"

void ListItem::setCaption(QAnyStringView caption)
{
    // A new item's text is already empty, so without m_hasCaption a first empty caption would be
    // dropped as unchanged.
    if (m_hasCaption && QAnyStringView::equal(Text(), caption))
        return;
    const CaptionStore::Text old = text();
    // Added before the old text goes: `caption` may be another item's text.
    ListItems* owner = Owner();
    setText(owner->m_texts.add(caption));
    owner->textDropped(old);
    captionSet();
}

void ListItem::setStoredCaption(const CaptionStore::Text& text)
{
    const CaptionStore::Text old = this->text();
    setText(text);
    Owner()->textDropped(old);
    captionSet();
}

void ListItem::captionSet()
{
    m_hasCaption = true;
    ListItems* owner = Owner();
    ++owner->m_captionGeneration;
    ++owner->m_changeGeneration;
    if (owner->CaptionKey) {
        const ListSortKey key0 = owner->CaptionKey(Text(), 0), key1 = owner->CaptionKey(Text(), 1);
        m_captionKey[0] = key0.bits;
        m_captionKey[1] = key1.bits;
        m_captionKeyExact0 = key0.exact;
        m_captionKeyExact1 = key1.exact;
    }
    owner->m_order.captionSet(this);
    if (owner->OnCaptionSet)
        owner->OnCaptionSet(this);
    owner->itemChanged(this, ctText);
}

void ListItem::setChecked(bool checked)
{
    if (m_checked == checked)
        return;
    // Set before markSet, which reads the new mark to add 1 or -1 to the checked count.
    m_checked = checked;
    ListItems* owner = Owner();
    ++owner->m_changeGeneration;
    owner->m_order.markSet(this);
    owner->itemChanged(this, ctState);
}

int ListItem::Index() const { return Owner()->indexOf(this); }
