#pragma once
// A version of a list's items kept beside the list (the base of a merge,
// the versions read and written), its captions packed as the list packs
// them. One the list read or wrote shares the list's own captions (`shared`
// keeps them): keeping a million items then costs 16 bytes each, not a copy
// of their characters. Others own theirs (`texts`). Once made, a version is
// never changed, so any thread may read it.
#include "checklist/CaptionStore.h"
#include "core/LargeBlock.h"
#include "document/DocumentFormat.h"

#include <QAnyStringView>
#include <memory>
#include <vector>

struct KeptItems {
    struct Item {
        const void* data = nullptr; // of the caption, as CaptionStore::Text
        quint32 size = 0;
        bool wide = false;
        bool checked = false;
        QAnyStringView caption() const { return CaptionStore::Text{data, size, wide}.view(); }
    };
    CaptionStore texts;
    CaptionStore::Hold shared;
    std::vector<Item, LargeAllocator<Item>> items;

    // `caption` in the store of these items (`texts`) or one `shared` holds.
    void add(const CaptionStore::Text& caption, bool checked)
    {
        items.push_back({caption.data, caption.size, caption.wide, checked});
    }
    void add(QAnyStringView caption, bool checked) { add(texts.add(caption), checked); }
    void reserve(std::size_t count);
    // The memory reserved beyond the items, which a reader guessed, goes
    // back: the items are kept as long as the document.
    void releaseSpareRoom();
    std::vector<DocumentLine> lines() const;
    static std::shared_ptr<const KeptItems> of(const std::vector<DocumentLine>& lines);
};
