#pragma once
// Tells at once that no caption equals a text, letter case aside, as the
// check for a duplicate name asks: "maybe" sends the caller through the
// captions, "no" spares it that walk. Captions are only ever added: one
// renamed or deleted leaves its mark, which can only make a "maybe" of a
// "no", never the other way round. A mark is two bits chosen by a hash of
// the caption folded as a case-insensitive comparison folds it.
//
// The filter grows with the list without going back to its captions: once
// an eighth of its newest bits are set, captions go into a new set of bits
// four times as large, and a text is a "maybe" only where every set of bits
// would say so of it. Each set answers "maybe" for about one absent text in
// 70 at most, so ten million captions are told apart about as well as one
// million, in a few sets of bits (42 MiB for ten million).
#include <QAnyStringView>
#include <cstdint>
#include <cstdlib>
#include <memory>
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
    struct Layer {
        std::unique_ptr<std::uint64_t[], void (*)(void*)> words{nullptr, &std::free};
        int log2 = 0;        // 2^log2 bits
        std::size_t set = 0; // bits set
    };
    static std::uint64_t keyOf(QAnyStringView caption);
    static std::uint32_t bitOf(std::uint64_t key, int log2, int which);
    void addLayer(int log2);
    std::vector<Layer> m_layers; // made on the first add; the last one takes the captions
    std::size_t m_added = 0;
};
