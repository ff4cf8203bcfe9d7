#pragma once
// Tells at once that no caption equals a text, letter case aside, as the
// check for a duplicate name asks: "maybe" sends the caller through the
// captions, "no" spares it that walk. Captions are only ever added: one
// renamed or deleted leaves its mark, which can only make a "maybe" of a
// "no", never the other way round. A mark is two bits chosen by a hash of
// the caption folded as a case-insensitive comparison folds it.
#include <QAnyStringView>
#include <cstdint>
#include <vector>

class CaptionFilter {
public:
    void add(QAnyStringView caption);
    // False only when no caption added since the last clear equals
    // `caption` without regard to letter case.
    bool mayHold(QAnyStringView caption) const;
    // Forgets every caption; the filter then holds none.
    void clear();
    // Captions added since the last clear, counting each time again.
    std::size_t added() const { return m_added; }

private:
    struct Bits {
        std::uint32_t bit[2];
    };
    static Bits bitsOf(QAnyStringView caption);
    std::vector<std::uint64_t> m_bits; // made on the first add
    std::size_t m_added = 0;
};
