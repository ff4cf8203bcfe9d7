/*
 * Copies texts into large shared blocks and hands out descriptors that point into them. Both add
 * overloads settle on one byte or two per character, then get space from room, which moves m_next
 * towards m_end and starts a new block when the text does not fit. Blocks are never moved or
 * resized, so a text's address holds for as long as its block does.
 */
#include "checklist/CaptionStore.h"

#include <cstring>

char* CaptionStore::room(qsizetype bytes, qsizetype align)
{
    auto aligned = [align](char* p) {
        // Rounds up to a multiple of align, which must be a power of two: with align 2, address 5
        // gives (5 + 1) & ~1 = 6.
        return reinterpret_cast<char*>((reinterpret_cast<quintptr>(p) + align - 1) & ~quintptr(align - 1));
    };
    if (m_next && aligned(m_next) + bytes <= m_end) {
        char* at = aligned(m_next);
        m_next = at + bytes;
        return at;
    }
    // A new block; a text larger than a block gets one of its own, and the
    // block being filled stays in use.
    const qsizetype size = std::max(kBlock, bytes);
    if (size == kBlock && m_ahead)
        m_blocks.emplace_back(std::move(m_ahead));
    else
        m_blocks.emplace_back(makeLargeArray<char>(std::size_t(size)));
    char* block = m_blocks.back().get();
    if (size == kBlock) {
        m_next = block + bytes;
        m_end = block + size;
        if (m_bytes + kBlock < m_expected) {
            m_ahead = makeLargeArray<char>(std::size_t(kBlock));
            prefaultLarge(m_ahead.get(), std::size_t(kBlock));
        }
    }
    return block;
}

CaptionStore::Text CaptionStore::add(QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    bool narrow = true;
    for (qsizetype i = 0; i < n && narrow; ++i)
        narrow = p[i] < 0x100;
    Text stored;
    stored.size = quint32(n);
    stored.wide = !narrow;
    if (n == 0)
        return stored;
    // Size and width must be set by now: three wide characters count as 3 << 1 = 6 bytes.
    m_bytes += stored.bytes();
    if (narrow) {
        char* out = room(n, 1);
        for (qsizetype i = 0; i < n; ++i)
            out[i] = char(p[i]);
        stored.data = out;
    } else {
        char* out = room(2 * n, 2);
        std::memcpy(out, p, std::size_t(2 * n));
        stored.data = out;
    }
    return stored;
}

CaptionStore::Text CaptionStore::add(QAnyStringView text)
{
    return text.visit([this](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QLatin1StringView>) {
            Text stored;
            stored.size = quint32(view.size());
            if (view.isEmpty())
                return stored;
            char* out = room(view.size(), 1);
            std::memcpy(out, view.data(), std::size_t(view.size()));
            stored.data = out;
            m_bytes += stored.bytes();
            return stored;
        } else if constexpr (std::is_same_v<View, QStringView>) {
            return add(view);
        } else {
            // The temporary string lives until the inner add returns, and by then its characters
            // are copied.
            return add(QStringView(view.toString()));
        }
    });
}

void CaptionStore::take(CaptionStore&& other)
{
    // Whatever room is left in other's current block is given up.
    for (auto& block : other.m_blocks)
        m_blocks.push_back(std::move(block));
    // m_next still points into this store's own block: the blocks appended are kept alive but not
    // filled further.
    m_bytes += other.m_bytes;
    other.m_blocks.clear();
    other.m_ahead.reset();
    other.m_next = other.m_end = nullptr;
    other.m_bytes = 0;
}

CaptionStore::Hold CaptionStore::hold() const
{
    // A block is a few megabytes: a hold shares a handful of them.
    return std::make_shared<const std::vector<std::shared_ptr<char[]>>>(m_blocks);
}

void CaptionStore::clear()
{
    m_blocks.clear();
    m_ahead.reset();
    m_expected = 0;
    // Left as they were, these would let the next add write into a block the store has let go.
    m_next = m_end = nullptr;
    m_bytes = 0;
}
