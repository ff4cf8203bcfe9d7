#pragma once
// Texts packed one after another in large blocks: a text whose characters
// all fit in Latin-1 takes a byte per character, any other text UTF-16.
// A million short captions take a little more than their characters, where
// a string each would take three to four times as much, in a million
// allocations. A text stays where it is until the store is cleared; texts
// are never freed one by one.
#include "core/LargeBlock.h"

#include <QAnyStringView>
#include <QString>
#include <QStringView>
#include <memory>
#include <utility>
#include <vector>

class CaptionStore {
public:
    struct Text {
        const void* data = nullptr;
        quint32 size = 0;  // characters
        bool wide = false; // UTF-16, else Latin-1
        QAnyStringView view() const
        {
            if (wide)
                return QStringView(static_cast<const char16_t*>(data), size);
            return QLatin1StringView(static_cast<const char*>(data), size);
        }
        qsizetype bytes() const { return qsizetype(size) << int(wide); }
    };
    // Keeps the texts of a store valid while it is held, also once the store
    // has been cleared or dropped: a copy of a list's texts then costs a
    // Text for each, not its characters.
    using Hold = std::shared_ptr<const void>;

    CaptionStore() = default;
    CaptionStore(CaptionStore&& other) noexcept { *this = std::move(other); }
    CaptionStore& operator=(CaptionStore&& other) noexcept
    {
        m_blocks = std::exchange(other.m_blocks, {});
        m_next = std::exchange(other.m_next, nullptr);
        m_end = std::exchange(other.m_end, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
        m_ahead = std::exchange(other.m_ahead, {});
        m_expected = std::exchange(other.m_expected, 0);
        return *this;
    }

    // A copy of `text` in the store.
    Text add(QStringView text);
    Text add(QAnyStringView text);
    // About `bytes` of texts are coming: until then the next block is made
    // ready on another thread while one is being filled.
    void expect(qsizetype bytes) { m_expected = bytes; }
    // Takes over the blocks of `other`: its texts stay valid, as texts of this store.
    void take(CaptionStore&& other);
    // Drops every text (those held stay valid for their holders).
    void clear();
    // Holds every text added so far, whatever becomes of the store
    // (cleared, compacted, dropped): a reader on another thread holds the
    // texts it reads while the list they came from goes on changing. Texts
    // are never written once added.
    Hold hold() const;
    // Bytes of the texts added since the last clear.
    qsizetype bytes() const { return m_bytes; }

private:
    char* room(qsizetype bytes, qsizetype align);
    static constexpr qsizetype kBlock = qsizetype(kLargeBlockBytes);
    std::vector<std::shared_ptr<char[]>> m_blocks; // shared with those who hold them
    LargeArray<char> m_ahead;                      // the next block, made ready while an expected load goes on
    qsizetype m_expected = 0;
    char* m_next = nullptr;
    char* m_end = nullptr;
    qsizetype m_bytes = 0;
};
