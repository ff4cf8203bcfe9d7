#pragma once
// One item of a checklist: its caption, its check mark, and what its list
// keeps in it to find and order it fast. Items are made and freed by their
// list (ListItems) only, and keep their address for as long as they live.
#include "checklist/CaptionStore.h"
#include "core/LargeBlock.h"

#include <QAnyStringView>
#include <QString>
#include <QtGlobal>
#include <cstddef>

class ListItems;

// An optional prefix of a list's comparison, eight bytes at a time: items
// compare as the first words of their keys that differ; items with equal
// words are compared in full, unless both are exact, which makes them equal.
// It turns most comparisons of a large sort into integer compares on
// contiguous memory.
struct ListSortKey {
    quint64 bits = 0;
    bool exact = false;
};

class alignas(8) ListItem {
public:
    QString Caption() const { return Text().toString(); }
    // The caption as it is kept, without a copy: Latin-1 or UTF-16. Valid
    // until a caption of the list is set again or an item deleted.
    QAnyStringView Text() const { return text().view(); }
    // The same as it lies in the list's store (see ListItems::HoldTexts).
    CaptionStore::Text StoredText() const { return text(); }
    void setCaption(QAnyStringView caption);
    // A caption already in the list's store (see ListItems::TakeTexts).
    void setStoredCaption(const CaptionStore::Text& text);
    bool Checked() const { return m_checked; }
    void setChecked(bool checked);
    int Index() const;
    // Items live in blocks on a kLargeBlockBytes boundary that start with
    // their list's address (see ListItems::allocate), which saves every
    // item a pointer of its own.
    ListItems* Owner() const
    {
        return *reinterpret_cast<ListItems* const*>(reinterpret_cast<quintptr>(this) & ~quintptr(kLargeBlockBytes - 1));
    }
    // Word 0 or 1 of the key the list's CaptionKey gave for the current caption.
    ListSortKey CaptionKey(int word = 0) const
    {
        return word == 0 ? ListSortKey{m_captionKey[0], m_captionKeyExact0}
                         : ListSortKey{m_captionKey[1], m_captionKeyExact1};
    }

private:
    friend class ListItems;
    friend class ItemOrder;
    ListItem()
        : m_checked(false), m_captionKeyExact0(false), m_captionKeyExact1(false), m_hasCaption(false), m_twin(false),
          m_textSize(0), m_textWide(false)
    {
    }
    void captionSet();
    CaptionStore::Text text() const { return {m_textData, m_textSize, m_textWide != 0}; }
    void setText(const CaptionStore::Text& text)
    {
        // A caption of 2^31 characters would not fit in a QString either.
        Q_ASSERT(text.size < (quint32(1) << 31));
        m_textData = text.data;
        m_textSize = text.size & ((quint32(1) << 31) - 1);
        m_textWide = text.wide;
    }
    // Packed, a million items take 40 MB; what a pass over all items in
    // their order reads, a row and the marks, comes first, together.
    // Where the item was last seen in each of the list's two orders (see
    // ItemOrder.h, "Rows"); -1: not in it.
    mutable int m_row[2] = {-1, -1};
    bool m_checked : 1;
    bool m_captionKeyExact0 : 1;
    bool m_captionKeyExact1 : 1;
    bool m_hasCaption : 1; // a caption was set, if only an empty one
    // Another item of the list may have an equal caption; false only where
    // the list knows there is none (see ItemOrder.h, "Ties").
    bool m_twin : 1;
    quint32 m_textSize : 31;
    quint32 m_textWide : 1;
    const void* m_textData = nullptr;
    quint64 m_captionKey[2] = {0, 0};
};

// Items of a sorted list lie scattered in memory, and so do their captions:
// a walk through the list in its order fetches the item 16 places ahead and
// its caption 8 places ahead, once the item itself has arrived.
template <class ItemAt>
inline void prefetchItemsAhead(std::size_t i, std::size_t end, const ItemAt& itemAt)
{
    if (i + 16 < end)
        __builtin_prefetch(itemAt(i + 16));
    if (i + 8 < end)
        __builtin_prefetch(itemAt(i + 8)->Text().data());
}
