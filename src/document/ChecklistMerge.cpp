#include "document/ChecklistMerge.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <future>
#include <type_traits>

// How it stays linear on a million items: versions of one list are written
// in the same order, so base, ours and theirs are first walked side by side
// and equal captions at matching places are paired without any lookup; what
// the walk leaves (a moved item, a list in another order) is paired by
// exact caption through a table. Only captions that are out of step
// somewhere (added, removed, marked differently, renamed) are merged by the
// full multiset rules, on every item that holds them; all other items stand
// unchanged in all three and are ours as they are.

namespace {

using Lines = std::vector<DocumentLine>;
constexpr int kOurs = 0, kTheirs = 1;

// ---- captions as the duplicate rule sees them

// A code unit as the duplicate rule compares it, but coarser: letters of
// ASCII fold to one, and so do a few other pairs of it ('@' and '`'), which
// only costs a comparison more. Halves of a surrogate pair fold together,
// which one half alone cannot show.
inline quint64 foldUnit(char16_t c)
{
    if (c >= 128)
        c = QChar::isSurrogate(c) ? u'\xd800' : char16_t(QChar::toCaseFolded(char32_t(c)));
    return c < 128 ? quint64(c & ~0x20) : quint64(c);
}

// Equal for captions the duplicate rule calls equal (and for a few others),
// whether a caption is held as Latin-1 or as UTF-16. Four units at a time, so
// that a million captions hash in a few milliseconds.
template <typename Unit>
quint64 foldedHashOf(const Unit* p, qsizetype size)
{
    quint64 h = 0x9e3779b97f4a7c15ull ^ quint64(size);
    const Unit* const end = p + size;
    for (; end - p >= 4; p += 4) {
        quint64 w;
        if constexpr (sizeof(Unit) == 2)
            std::memcpy(&w, p, sizeof w);
        else
            w = quint64(p[0]) | quint64(p[1]) << 16 | quint64(p[2]) << 32 | quint64(p[3]) << 48;
        if (w & 0xFF80FF80FF80FF80ull)
            w = foldUnit(p[0]) | foldUnit(p[1]) << 16 | foldUnit(p[2]) << 32 | foldUnit(p[3]) << 48;
        else
            w &= ~0x0020002000200020ull;
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    quint64 w = 0;
    for (int k = 0; p != end; ++p, ++k)
        w |= foldUnit(*p) << (16 * k);
    h = (h ^ w) * 0xbf58476d1ce4e5b9ull;
    h ^= h >> 31;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 29;
    return h;
}

quint64 foldedHash(QStringView s) { return foldedHashOf(s.utf16(), s.size()); }
quint64 foldedHash(const QString& s) { return foldedHash(QStringView(s)); }

quint64 foldedHash(QAnyStringView s)
{
    return s.visit([](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QLatin1StringView>) {
            return foldedHashOf(reinterpret_cast<const uchar*>(view.data()), view.size());
        } else if constexpr (std::is_same_v<View, QStringView>) {
            return foldedHashOf(view.utf16(), view.size());
        } else {
            const QString copy = view.toString();
            return foldedHash(QStringView(copy));
        }
    });
}

// The check for a duplicate name: equal without regard to letter case.
// Letter case folds one code unit to one, so only equal lengths can match.
bool sameByDuplicateRule(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// ---- walking two versions side by side

struct Alignment;
void pairLeftOver(const Lines& base, const Lines& side, Alignment& a);

// For each base item, the item of `side` it stands beside, or -1.
struct Alignment {
    std::vector<int> sideOf;
    std::vector<char> sideMatched;
};

Alignment align(const Lines& base, const Lines& side)
{
    Alignment a;
    const int nb = int(base.size()), ns = int(side.size());
    a.sideOf.assign(std::size_t(nb), -1);
    a.sideMatched.assign(std::size_t(ns), 0);
    const auto same = [&](int i, int j) { return base[std::size_t(i)].caption == side[std::size_t(j)].caption; };
    // Where the two are out of step, the nearest place they agree again:
    // first close by, then further. A far search that finds nothing is an
    // item replaced (a rename in alphabetical order); many of them mean the
    // orders differ, and they are then tried only now and then, so that two
    // lists in different orders cost a linear walk, not a search per item.
    int farMisses = 0, paired = 0;
    const auto resync = [&](int i, int j, int reach, int& di, int& dj) {
        di = dj = 0;
        for (int d = 1; d <= reach; ++d) {
            if (!di && i + d < nb && same(i + d, j))
                di = d;
            if (!dj && j + d < ns && same(i, j + d))
                dj = d;
            if (di || dj)
                return true;
        }
        return false;
    };
    int i = 0, j = 0;
    while (i < nb && j < ns) {
        if (same(i, j)) {
            a.sideOf[std::size_t(i)] = j;
            a.sideMatched[std::size_t(j)] = 1;
            ++paired;
            ++i;
            ++j;
            continue;
        }
        int di = 0, dj = 0;
        if (!resync(i, j, 16, di, dj) && farMisses < 64 + paired / 512 && !resync(i, j, 4096, di, dj))
            ++farMisses;
        if (di && (!dj || di <= dj))
            i += di; // base items the side removed (or moved)
        else if (dj)
            j += dj; // items the side added (or moved here)
        else {
            ++i;
            ++j;
        }
    }
    pairLeftOver(base, side, a);
    return a;
}

// What the walk left over is paired by exact caption, through a table of
// the base items left. A moved item (a tick in the checked-first order) and
// a list in another order thus pair up too; only a caption whose items do
// not all pair with equal marks is then out of step.
void pairLeftOver(const Lines& base, const Lines& side, Alignment& a)
{
    std::vector<int> left;
    for (std::size_t i = 0; i < base.size(); ++i)
        if (a.sideOf[i] < 0)
            left.push_back(int(i));
    if (left.empty())
        return;
    std::size_t size = 16;
    while (size < 2 * left.size())
        size *= 2;
    struct Slot {
        std::uint32_t hash = 0;
        int item = -1; // -1: free, -2: paired already
    };
    std::vector<Slot> table(size);
    const auto hashOf = [](const QString& caption) { return std::uint32_t(qHash(QStringView(caption), 0x5eed)); };
    for (const int i : left) {
        const std::uint32_t h = hashOf(base[std::size_t(i)].caption);
        std::size_t k = h & (size - 1);
        while (table[k].item != -1)
            k = (k + 1) & (size - 1);
        table[k] = Slot{h, i};
    }
    for (std::size_t j = 0; j < side.size(); ++j) {
        if (a.sideMatched[j])
            continue;
        const QString& caption = side[j].caption;
        const std::uint32_t h = hashOf(caption);
        for (std::size_t k = h & (size - 1); table[k].item != -1; k = (k + 1) & (size - 1)) {
            const int i = table[k].item;
            if (i >= 0 && table[k].hash == h && base[std::size_t(i)].caption == caption) {
                a.sideOf[std::size_t(i)] = int(j);
                a.sideMatched[j] = 1;
                table[k].item = -2;
                break;
            }
        }
    }
}

// ---- a set of captions, keyed by their folded hash

class CaptionSet {
public:
    explicit CaptionSet(std::size_t expected)
    {
        std::size_t n = 64;
        while (n < 2 * expected + 16)
            n *= 2;
        m_slots.assign(n, Slot{});
    }
    void add(const QString* caption) { add(caption, foldedHash(*caption)); }
    void add(const QString* caption, quint64 hash)
    {
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        for (std::size_t k = hash & (m_slots.size() - 1);; k = (k + 1) & (m_slots.size() - 1)) {
            Slot& s = m_slots[k];
            if (!s.caption) {
                s = Slot{hash, caption};
                ++m_count;
                return;
            }
            if (s.hash == hash && *s.caption == *caption)
                return;
        }
    }
    enum class Found { None, Exact, SameByRule };
    Found find(const QString& caption, quint64 hash) const
    {
        Found found = Found::None;
        for (std::size_t k = hash & (m_slots.size() - 1);; k = (k + 1) & (m_slots.size() - 1)) {
            const Slot& s = m_slots[k];
            if (!s.caption)
                return found;
            if (s.hash != hash)
                continue;
            if (*s.caption == caption)
                return Found::Exact;
            if (sameByDuplicateRule(*s.caption, caption))
                found = Found::SameByRule;
        }
    }

private:
    struct Slot {
        quint64 hash = 0;
        const QString* caption = nullptr;
    };
    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.size() * 2, Slot{});
        m_count = 0;
        for (const Slot& s : old)
            if (s.caption)
                add(s.caption, s.hash);
    }
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

// ---- renames

std::vector<CaptionRename> netRenames(const std::vector<CaptionRename>& made)
{
    std::vector<CaptionRename> chains;
    QHash<QString, std::vector<std::size_t>> endingAt; // chains by their last caption
    for (const CaptionRename& r : made) {
        auto it = endingAt.find(r.from);
        if (it != endingAt.end() && !it->empty()) {
            const std::size_t c = it->back();
            it->pop_back();
            chains[c].to = r.to;
            endingAt[r.to].push_back(c);
        } else {
            endingAt[r.to].push_back(chains.size());
            chains.push_back(r);
        }
    }
    std::erase_if(chains, [](const CaptionRename& r) { return r.from == r.to; });
    return chains;
}

// ---- the full rules, on the captions out of step

enum class Fate : quint8 { Kept, Flipped, Renamed, Deleted };

struct SideFate {
    Fate fate = Fate::Deleted;
    const QString* caption = nullptr; // Renamed: the new caption
    bool mark = false;
};

struct Outcome {
    enum Kind : quint8 { None, One, Conflict } kind = None;
    bool atOurs = false; // shown where ours has the item, else where theirs has it
    const QString* caption = nullptr;
    bool mark = false;
    const QString* theirsCaption = nullptr; // a conflict's second caption
    bool theirsMark = false;
};

// A rename known from a side's history: the base instance it took and the
// group of the caption it gave.
struct Claim {
    int fromGroup;
    int instance;
    int toGroup;
};

// The items of one caption that is out of step, in all three versions.
// Instances are the base's items of the caption, the checked first.
struct Group {
    const QString* caption = nullptr;
    std::vector<int> base;
    int baseCount[2] = {0, 0}; // [mark]
    int fillAt[2] = {0, 0};
    int count[2][2] = {{0, 0}, {0, 0}};       // [side][mark]: the side's items
    int claimedFrom[2][2] = {{0, 0}, {0, 0}}; // [side][base mark]: instances renames took
    std::vector<int> claimsInto[2][2];        // [side][side mark]: renames that end here
    int kept[2][2] = {{0, 0}, {0, 0}};        // [side][mark]
    int flipped[2][2] = {{0, 0}, {0, 0}};     // [side][base mark]
    int added[2][2] = {{0, 0}, {0, 0}};       // [side][mark], the paired ones included
    // Additions of a side that make the same rename as the other side's
    // history: the instance (group, instance) each stands for, [side][mark].
    std::vector<std::pair<int, int>> paired[2][2];
    std::vector<SideFate> fates[2];     // [side][instance]
    std::vector<Outcome> outcomes;      // [instance]
    int taken[2][2] = {{0, 0}, {0, 0}}; // [side][mark]: roles handed out so far
    int extras[2] = {0, 0};             // [mark]: theirs' additions that come in
    int upgrades = 0;                   // ours' unchecked additions that become checked

    int start(bool mark) const { return mark ? 0 : baseCount[1]; }
    int netAdded(int s, bool mark) const { return added[s][mark] - int(paired[s][mark].size()); }
};

// Where a side's item stands: a base instance (of some group), or one of the
// side's own additions.
struct Role {
    int group;
    int instance; // -1: an addition
    int addition; // its number among the side's additions of its mark
};

int compareInMode(SortMode mode, const DocumentLine& a, const DocumentLine& b)
{
    if (mode != SortMode::Alphabetical && a.checked != b.checked)
        return (a.checked == (mode == SortMode::CheckedFirst)) ? -1 : 1;
    return compareCaptions(a.caption, b.caption);
}

// The sign of compareInMode, unit by unit without a detour: the merge
// compares a million neighbours to see that they are in order.
inline int signInMode(SortMode mode, const DocumentLine& a, const DocumentLine& b)
{
    if (mode != SortMode::Alphabetical && a.checked != b.checked)
        return (a.checked == (mode == SortMode::CheckedFirst)) ? -1 : 1;
    const auto* pa = reinterpret_cast<const char16_t*>(a.caption.constData());
    const auto* pb = reinterpret_cast<const char16_t*>(b.caption.constData());
    const qsizetype na = a.caption.size(), nb = b.caption.size(), n = std::min(na, nb);
    const auto folded = [](char16_t c) { return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : int(c); };
    for (qsizetype k = 0; k < n; ++k) {
        if (pa[k] == pb[k])
            continue;
        const int d = folded(pa[k]) - folded(pb[k]);
        if (d != 0)
            return d;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

class Merger {
public:
    Merger(const Lines& base, const Lines& ours, const std::vector<CaptionRename>& oursRenames, const Lines& theirs,
           const std::vector<CaptionRename>& theirsRenames, bool twoWay)
        : m_base(base), m_side{&ours, &theirs}, m_twoWay(twoWay)
    {
        m_renames[kOurs] = netRenames(oursRenames);
        m_renames[kTheirs] = netRenames(theirsRenames);
    }

    // Unsorted, with the item of ours (j) or theirs (-1 - k) each merged item stands for.
    MergeResult runUnsorted(std::vector<int>& origins)
    {
        m_origins = &origins;
        return run(std::nullopt);
    }

    MergeResult run(std::optional<SortMode> order)
    {
        if (m_twoWay)
            findOutOfStepWithoutBase();
        else
            findOutOfStep();
        buildGroups();
        for (int s : {kOurs, kTheirs})
            claimRenames(s);
        for (int s : {kOurs, kTheirs})
            assignFates(s);
        for (int s : {kOurs, kTheirs})
            pairSameRenames(s);
        decideOutcomes();
        m_order = order;
        putItems();
        reportNamesAlike();
        if (order)
            sortResult(*order);
        return std::move(m_result);
    }

private:
    const Lines& side(int s) const { return *m_side[s]; }
    int groupOf(const QString& caption)
    {
        const auto it = m_groupIndex.constFind(QStringView(caption));
        if (it != m_groupIndex.cend())
            return it.value();
        const int group = int(m_groups.size());
        m_groupIndex.insert(QStringView(caption), group);
        m_groups.emplace_back();
        m_groups.back().caption = &caption;
        return group;
    }
    int knownGroup(const QString& caption) const { return m_groupIndex.value(QStringView(caption), -1); }

    void findOutOfStep();
    void findOutOfStepWithoutBase();
    void buildGroups();
    void claimRenames(int s);
    void assignFates(int s);
    void pairSameRenames(int s);
    void decideOutcomes();
    void decideAdditions(Group& g);
    Role roleOf(int s, int group, bool mark);
    void putItems();
    void put(const QString& caption, bool mark, bool moved, bool incoming, bool outOfStep);
    void keep(const DocumentLine& item)
    {
        if (m_origins)
            m_origins->push_back(m_origin);
        Lines& items = m_result.items;
        if (m_order) {
            if (m_restInOrder && !items.empty())
                m_restInOrder = signInMode(*m_order, items.back(), item) <= 0;
            m_restPlace.push_back(m_unsorted);
        }
        items.push_back(item);
        ++m_unsorted;
    }
    void reportNamesAlike();
    void sortResult(SortMode mode);

    const Lines& m_base;
    const Lines* m_side[2];
    bool m_twoWay;
    std::vector<CaptionRename> m_renames[2];
    std::vector<Claim> m_claims[2];
    Alignment m_align[2];
    // Items whose caption is out of step somewhere; the clean items of ours
    // that the duplicate rule calls equal to such a caption.
    std::vector<char> m_baseOut, m_sideOut[2];
    std::vector<int> m_cleanLikeOut;
    QHash<QStringView, int> m_groupIndex;
    std::vector<Group> m_groups;
    MergeResult m_result;
    // With a sort mode, the merged items that stand where ours had them go
    // to m_result.items, checked to be in order as they come, and those that
    // moved wait aside; each with its place in the unsorted list, which
    // breaks ties.
    std::optional<SortMode> m_order;
    int m_unsorted = 0;
    bool m_restInOrder = true;
    std::vector<int> m_restPlace;
    std::vector<std::pair<DocumentLine, int>> m_movers;
    // The captions out of step as merged, and whether each came from theirs.
    std::vector<std::pair<QString, bool>> m_candidates;
    // Where asked, for each merged item the side's item it stands for.
    std::vector<int>* m_origins = nullptr;
    int m_origin = 0;
};

void Merger::findOutOfStep()
{
    const std::size_t nb = m_base.size();
    // The two walks read only the three lists: side by side on two threads.
    std::future<Alignment> theirs = std::async(std::launch::async, [this] { return align(m_base, side(kTheirs)); });
    m_align[kOurs] = align(m_base, side(kOurs));
    m_align[kTheirs] = theirs.get();
    CaptionSet out(1024);
    for (std::size_t i = 0; i < nb; ++i) {
        const int o = m_align[kOurs].sideOf[i], t = m_align[kTheirs].sideOf[i];
        if (o < 0 || t < 0 || side(kOurs)[std::size_t(o)].checked != m_base[i].checked
            || side(kTheirs)[std::size_t(t)].checked != m_base[i].checked)
            out.add(&m_base[i].caption);
    }
    for (int s : {kOurs, kTheirs}) {
        for (std::size_t j = 0; j < side(s).size(); ++j)
            if (!m_align[s].sideMatched[j])
                out.add(&side(s)[j].caption);
        for (const CaptionRename& r : m_renames[s]) {
            out.add(&r.from);
            out.add(&r.to);
        }
    }
    // Every item of a caption out of step anywhere takes part; unmatched
    // items are out of step by themselves.
    m_baseOut.assign(nb, 0);
    for (int s : {kOurs, kTheirs}) {
        m_sideOut[s].resize(side(s).size());
        for (std::size_t j = 0; j < side(s).size(); ++j)
            m_sideOut[s][j] = !m_align[s].sideMatched[j];
    }
    for (std::size_t i = 0; i < nb; ++i) {
        if (i + 16 < nb)
            __builtin_prefetch(m_base[i + 16].caption.constData());
        const int o = m_align[kOurs].sideOf[i], t = m_align[kTheirs].sideOf[i];
        const QString& caption = m_base[i].caption;
        const CaptionSet::Found found = out.find(caption, foldedHash(caption));
        if (found == CaptionSet::Found::Exact) {
            m_baseOut[i] = 1;
            if (o >= 0)
                m_sideOut[kOurs][std::size_t(o)] = 1;
            if (t >= 0)
                m_sideOut[kTheirs][std::size_t(t)] = 1;
        } else if (found == CaptionSet::Found::SameByRule) {
            m_cleanLikeOut.push_back(o); // clean: o >= 0
        }
    }
}

// Without a base, ours and theirs are walked side by side: what both hold
// alike is ours as it is; only captions out of step between them go through
// the rules, as additions on both sides.
void Merger::findOutOfStepWithoutBase()
{
    const Lines& ours = side(kOurs);
    const Lines& theirs = side(kTheirs);
    const Alignment a = align(ours, theirs);
    CaptionSet out(1024);
    for (std::size_t j = 0; j < ours.size(); ++j) {
        const int t = a.sideOf[j];
        if (t < 0 || theirs[std::size_t(t)].checked != ours[j].checked)
            out.add(&ours[j].caption);
    }
    for (std::size_t k = 0; k < theirs.size(); ++k)
        if (!a.sideMatched[k])
            out.add(&theirs[k].caption);
    m_sideOut[kOurs].assign(ours.size(), 0);
    m_sideOut[kTheirs].resize(theirs.size());
    for (std::size_t k = 0; k < theirs.size(); ++k)
        m_sideOut[kTheirs][k] = !a.sideMatched[k];
    for (std::size_t j = 0; j < ours.size(); ++j) {
        const int t = a.sideOf[j];
        const CaptionSet::Found found = out.find(ours[j].caption, foldedHash(ours[j].caption));
        if (found == CaptionSet::Found::Exact || t < 0) {
            m_sideOut[kOurs][j] = 1;
            if (t >= 0)
                m_sideOut[kTheirs][std::size_t(t)] = 1;
        } else if (found == CaptionSet::Found::SameByRule) {
            m_cleanLikeOut.push_back(int(j));
        }
    }
}

void Merger::buildGroups()
{
    for (std::size_t i = 0; i < m_base.size(); ++i)
        if (m_baseOut[i])
            ++m_groups[std::size_t(groupOf(m_base[i].caption))].baseCount[m_base[i].checked];
    for (int s : {kOurs, kTheirs})
        for (std::size_t j = 0; j < side(s).size(); ++j)
            if (m_sideOut[s][j])
                ++m_groups[std::size_t(groupOf(side(s)[j].caption))].count[s][side(s)[j].checked];
    for (std::size_t i = 0; i < m_base.size(); ++i)
        if (m_baseOut[i]) {
            Group& g = m_groups[std::size_t(knownGroup(m_base[i].caption))];
            if (g.base.empty()) {
                const std::size_t n = std::size_t(g.baseCount[0] + g.baseCount[1]);
                g.base.resize(n);
                g.fates[kOurs].resize(n);
                g.fates[kTheirs].resize(n);
                g.outcomes.resize(n);
                g.fillAt[0] = g.start(false);
            }
            const bool checked = m_base[i].checked;
            g.base[std::size_t(g.fillAt[checked]++)] = int(i);
        }
}

void Merger::claimRenames(int s)
{
    for (const CaptionRename& r : m_renames[s]) {
        const int from = knownGroup(r.from), to = knownGroup(r.to);
        if (from < 0 || to < 0)
            continue;
        Group& gf = m_groups[std::size_t(from)];
        Group& gt = m_groups[std::size_t(to)];
        const auto baseFree = [&](bool m) { return gf.baseCount[m] - gf.claimedFrom[s][m] > 0; };
        const auto sideFree = [&](bool m) { return gt.count[s][m] - int(gt.claimsInto[s][m].size()) > 0; };
        // The instance and the item the rename joins: of one mark where it can.
        int baseMark = -1, sideMark = -1;
        for (const bool m : {true, false})
            if (baseMark < 0 && baseFree(m) && sideFree(m))
                baseMark = sideMark = m;
        for (const bool m : {true, false}) {
            if (baseMark < 0 && baseFree(m))
                baseMark = m;
            if (sideMark < 0 && sideFree(m))
                sideMark = m;
        }
        if (baseMark < 0 || sideMark < 0)
            continue; // a history of another base, or the item is gone again
        const int instance = gf.start(baseMark) + gf.claimedFrom[s][baseMark]++;
        gf.fates[s][std::size_t(instance)] = SideFate{Fate::Renamed, gt.caption, bool(sideMark)};
        gt.claimsInto[s][sideMark].push_back(int(m_claims[s].size()));
        m_claims[s].push_back(Claim{from, instance, to});
    }
}

void Merger::assignFates(int s)
{
    for (Group& g : m_groups) {
        int rb[2], rs[2];
        for (const bool m : {false, true}) {
            rb[m] = g.baseCount[m] - g.claimedFrom[s][m];
            rs[m] = g.count[s][m] - int(g.claimsInto[s][m].size());
        }
        // Equal marks match first, then the rest as ticks or unticks.
        for (const bool m : {false, true})
            g.kept[s][m] = std::min(rb[m], rs[m]);
        for (const bool m : {false, true})
            g.flipped[s][m] = std::min(rb[m] - g.kept[s][m], rs[!m] - g.kept[s][!m]);
        for (const bool m : {false, true}) {
            g.added[s][m] = rs[m] - g.kept[s][m] - g.flipped[s][!m];
            int at = g.start(m) + g.claimedFrom[s][m];
            for (int k = 0; k < g.kept[s][m]; ++k)
                g.fates[s][std::size_t(at++)] = SideFate{Fate::Kept, g.caption, m};
            for (int k = 0; k < g.flipped[s][m]; ++k)
                g.fates[s][std::size_t(at++)] = SideFate{Fate::Flipped, g.caption, !m};
            // The rest stay Deleted.
        }
    }
}

void Merger::pairSameRenames(int s)
{
    const int other = 1 - s;
    for (const Claim& c : m_claims[s]) {
        Group& gf = m_groups[std::size_t(c.fromGroup)];
        SideFate& theirFate = gf.fates[other][std::size_t(c.instance)];
        if (theirFate.fate != Fate::Deleted)
            continue;
        Group& gt = m_groups[std::size_t(c.toGroup)];
        const bool mine = gf.fates[s][std::size_t(c.instance)].mark;
        for (const bool m : {mine, !mine}) {
            if (gt.netAdded(other, m) > 0) {
                gt.paired[other][m].emplace_back(c.fromGroup, c.instance);
                theirFate = SideFate{Fate::Renamed, gt.caption, m};
                break;
            }
        }
    }
}

void Merger::decideOutcomes()
{
    MergeAccount& account = m_result.account;
    for (Group& g : m_groups) {
        for (std::size_t i = 0; i < g.base.size(); ++i) {
            const bool b = int(i) < g.baseCount[1];
            const SideFate& o = g.fates[kOurs][i];
            const SideFate& t = g.fates[kTheirs][i];
            const auto changed = [b](const SideFate& f) {
                return f.fate == Fate::Flipped || (f.fate == Fate::Renamed) || f.mark != b;
            };
            Outcome& out = g.outcomes[i];
            const bool oursHas = o.fate != Fate::Deleted, theirsHave = t.fate != Fate::Deleted;
            if (!oursHas && !theirsHave) {
                account.removedByBoth << *g.caption;
                continue;
            }
            if (!oursHas || !theirsHave) {
                const SideFate& kept = oursHas ? o : t;
                if (!changed(kept)) {
                    if (oursHas)
                        ++account.removed;
                    continue;
                }
                // An edit beats a delete.
                out = Outcome{Outcome::One, oursHas, kept.caption, kept.mark, nullptr, false};
                account.keptEdits.push_back(KeptEdit{DocumentLine{*kept.caption, kept.mark}, oursHas});
                if (!oursHas)
                    ++account.added;
                continue;
            }
            const bool mark = o.mark != b ? o.mark : t.mark;
            const bool renamedO = o.fate == Fate::Renamed, renamedT = t.fate == Fate::Renamed;
            if (renamedO && renamedT && *o.caption != *t.caption) {
                out = Outcome{Outcome::Conflict, true, o.caption, o.mark, t.caption, t.mark};
                account.conflicts.push_back(RenameConflict{*g.caption, DocumentLine{*o.caption, o.mark},
                                                           DocumentLine{*t.caption, t.mark}, mark});
                continue;
            }
            const QString* caption = renamedO ? o.caption : t.caption;
            out = Outcome{Outcome::One, true, caption, mark, nullptr, false};
            if (renamedT && !renamedO)
                ++account.renamed;
            if (mark != o.mark)
                ++(mark ? account.ticked : account.unticked);
        }
        decideAdditions(g);
    }
}

void Merger::decideAdditions(Group& g)
{
    // The same caption added on both sides is one addition: as many items as
    // the side that added more, as many checked as the side that checked more.
    const int o1 = g.netAdded(kOurs, true), o0 = g.netAdded(kOurs, false);
    const int t1 = g.netAdded(kTheirs, true), t0 = g.netAdded(kTheirs, false);
    const int n = std::max(o1 + o0, t1 + t0), checked = std::max(o1, t1);
    const int extra = n - (o1 + o0);
    g.extras[true] = std::min(extra, checked - o1);
    g.extras[false] = extra - g.extras[true];
    g.upgrades = checked - o1 - g.extras[true];
    MergeAccount& account = m_result.account;
    account.added += extra;
    account.ticked += g.upgrades;
    if (m_twoWay) {
        for (int k = 0; k < g.upgrades; ++k)
            account.markDifferences.push_back({*g.caption, false});
        // Ours' checked beyond theirs' checked stand for theirs' unchecked.
        for (int k = 0; k < std::min(o1 - t1, t0); ++k)
            account.markDifferences.push_back({*g.caption, true});
    }
}

Role Merger::roleOf(int s, int group, bool mark)
{
    Group& g = m_groups[std::size_t(group)];
    int r = g.taken[s][mark]++;
    const std::vector<int>& claims = g.claimsInto[s][mark];
    if (r < int(claims.size())) {
        const Claim& c = m_claims[s][std::size_t(claims[std::size_t(r)])];
        return Role{c.fromGroup, c.instance, -1};
    }
    r -= int(claims.size());
    if (r < g.kept[s][mark])
        return Role{group, g.start(mark) + g.claimedFrom[s][mark] + r, -1};
    r -= g.kept[s][mark];
    if (r < g.flipped[s][!mark])
        return Role{group, g.start(!mark) + g.claimedFrom[s][!mark] + g.kept[s][!mark] + r, -1};
    r -= g.flipped[s][!mark];
    const auto& paired = g.paired[s][mark];
    if (r < int(paired.size()))
        return Role{paired[std::size_t(r)].first, paired[std::size_t(r)].second, -1};
    return Role{group, -1, r - int(paired.size())};
}

void Merger::put(const QString& caption, bool mark, bool moved, bool incoming, bool outOfStep)
{
    if (outOfStep)
        m_candidates.emplace_back(caption, incoming);
    if (moved && m_order)
        m_movers.emplace_back(DocumentLine{caption, mark}, m_unsorted++);
    else
        keep(DocumentLine{caption, mark});
}

void Merger::putItems()
{
    const Lines& ours = side(kOurs);
    m_result.items.reserve(ours.size() + 16);
    if (m_order)
        m_restPlace.reserve(ours.size() + 16);
    // Ours' items in ours' order, as the merge leaves them. Each copy counts
    // a reference in the caption's memory (just before its text), fetched a
    // little ahead.
    for (std::size_t j = 0; j < ours.size(); ++j) {
        if (j + 16 < ours.size())
            __builtin_prefetch(reinterpret_cast<const char*>(ours[j + 16].caption.constData()) - 16, 1);
        const DocumentLine& item = ours[j];
        m_origin = int(j);
        if (!m_sideOut[kOurs][j]) {
            keep(item);
            continue;
        }
        const int group = knownGroup(item.caption);
        const Role role = roleOf(kOurs, group, item.checked);
        if (role.instance < 0) {
            const bool upgraded = !item.checked && role.addition < m_groups[std::size_t(group)].upgrades;
            put(item.caption, item.checked || upgraded, upgraded, false, true);
            continue;
        }
        const Outcome& out = m_groups[std::size_t(role.group)].outcomes[std::size_t(role.instance)];
        if (out.kind == Outcome::None || (out.kind == Outcome::One && !out.atOurs))
            continue;
        const bool renamed = *out.caption != item.caption;
        put(*out.caption, out.mark, renamed || out.mark != item.checked, renamed && out.kind == Outcome::One, true);
    }
    // Then what only theirs brings, in theirs' order.
    const Lines& theirs = side(kTheirs);
    for (std::size_t k = 0; k < theirs.size(); ++k) {
        if (!m_sideOut[kTheirs][k])
            continue;
        const DocumentLine& item = theirs[k];
        m_origin = -1 - int(k);
        const int group = knownGroup(item.caption);
        const Role role = roleOf(kTheirs, group, item.checked);
        if (role.instance < 0) {
            if (role.addition < m_groups[std::size_t(group)].extras[item.checked])
                put(item.caption, item.checked, true, true, true);
            continue;
        }
        const Outcome& out = m_groups[std::size_t(role.group)].outcomes[std::size_t(role.instance)];
        if (out.kind == Outcome::One && !out.atOurs)
            put(*out.caption, out.mark, true, true, true);
        else if (out.kind == Outcome::Conflict)
            put(*out.theirsCaption, out.theirsMark, true, true, true);
    }
}

void Merger::reportNamesAlike()
{
    // Only captions out of step, and clean ones like them, can be new
    // captions alike: a clean caption was in ours already and nothing joins it.
    std::vector<const QString*> candidates;
    std::vector<char> incoming;
    for (const auto& [caption, fromTheirs] : m_candidates) {
        candidates.push_back(&caption);
        incoming.push_back(fromTheirs);
    }
    for (const int o : m_cleanLikeOut) {
        candidates.push_back(&side(kOurs)[std::size_t(o)].caption);
        incoming.push_back(0);
    }
    QHash<quint64, std::vector<std::size_t>> byHash;
    for (std::size_t k = 0; k < candidates.size(); ++k)
        byHash[foldedHash(*candidates[k])].push_back(k);
    std::vector<char> reported(candidates.size(), 0);
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (!incoming[k] || reported[k])
            continue;
        QStringList group;
        for (const std::size_t other : byHash.value(foldedHash(*candidates[k])))
            if (sameByDuplicateRule(*candidates[other], *candidates[k])) {
                group << *candidates[other];
                reported[other] = 1;
            }
        if (group.size() >= 2) {
            std::sort(group.begin(), group.end(), [](const QString& a, const QString& b) {
                const int c = compareCaptions(a, b);
                return c != 0 ? c < 0 : a < b;
            });
            m_result.account.namesAlike.push_back(group);
        }
    }
}

void Merger::sortResult(SortMode mode)
{
    // Ties keep the order of the unsorted list, as the program's stable sort
    // keeps them.
    Lines& items = m_result.items;
    using Placed = std::pair<DocumentLine, int>;
    const auto before = [mode](const Placed& a, const Placed& b) {
        const int c = signInMode(mode, a.first, b.first);
        return c < 0 || (c == 0 && a.second < b.second);
    };
    std::sort(m_movers.begin(), m_movers.end(), before);
    if (!m_restInOrder) {
        // Ours was in another order (or none): everything is sorted.
        std::vector<Placed> all;
        all.reserve(items.size() + m_movers.size());
        for (std::size_t k = 0; k < items.size(); ++k)
            all.emplace_back(std::move(items[k]), m_restPlace[k]);
        for (Placed& m : m_movers)
            all.push_back(std::move(m));
        std::sort(all.begin(), all.end(), before);
        items.clear();
        for (Placed& p : all)
            items.push_back(std::move(p.first));
        return;
    }
    // The rest is in order: each item that moved goes to its place in it,
    // found by halving, and the rest makes room from the back.
    const std::size_t n = items.size(), m = m_movers.size();
    std::vector<std::size_t> at(m);
    std::size_t from = 0;
    for (std::size_t k = 0; k < m; ++k) {
        const Placed& mover = m_movers[k];
        std::size_t lo = from, hi = n;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            const int c = signInMode(mode, items[mid], mover.first);
            if (c < 0 || (c == 0 && m_restPlace[mid] < mover.second))
                lo = mid + 1;
            else
                hi = mid;
        }
        at[k] = from = lo;
    }
    items.resize(n + m);
    std::size_t write = n + m, read = n;
    for (std::size_t k = m; k-- > 0;) {
        while (read > at[k])
            items[--write] = std::move(items[--read]);
        items[--write] = std::move(m_movers[k].first);
    }
}

const Lines& noItems()
{
    static const Lines none;
    return none;
}

// ---- the merge in place

// The sign of compareCaptions, the common start of the two skipped at the
// speed of a plain comparison: neighbours in a sorted list share much of it.
template <typename A, typename B>
int compareFolded(const A* a, qsizetype na, const B* b, qsizetype nb)
{
    const auto folded = [](char16_t c) { return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : int(c); };
    const qsizetype n = std::min(na, nb);
    for (qsizetype i = 0;; ++i) {
        if constexpr (std::is_same_v<A, B>)
            i = std::mismatch(a + i, a + n, b + i).first - a;
        else
            while (i < n && char16_t(a[i]) == char16_t(b[i]))
                ++i;
        if (i == n)
            break;
        if (const int d = folded(char16_t(a[i])) - folded(char16_t(b[i])); d != 0)
            return d;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

template <typename A>
int compareFolded(const A* a, qsizetype na, QAnyStringView b)
{
    return b.visit([&](auto vb) {
        using B = decltype(vb);
        if constexpr (std::is_same_v<B, QLatin1StringView>)
            return compareFolded(a, na, reinterpret_cast<const uchar*>(vb.data()), vb.size());
        else if constexpr (std::is_same_v<B, QStringView>)
            return compareFolded(a, na, vb.utf16(), vb.size());
        else {
            const QString text = vb.toString();
            return compareFolded(a, na, text.utf16(), text.size());
        }
    });
}

int compareInMode(SortMode mode, QAnyStringView a, bool aChecked, QAnyStringView b, bool bChecked)
{
    if (mode != SortMode::Alphabetical && aChecked != bChecked)
        return (aChecked == (mode == SortMode::CheckedFirst)) ? -1 : 1;
    return a.visit([&](auto va) {
        using A = decltype(va);
        if constexpr (std::is_same_v<A, QLatin1StringView>)
            return compareFolded(reinterpret_cast<const uchar*>(va.data()), va.size(), b);
        else if constexpr (std::is_same_v<A, QStringView>)
            return compareFolded(va.utf16(), va.size(), b);
        else
            return compareCaptions(va, b);
    });
}

bool sameItem(const MergeItems& a, std::size_t i, const MergeItems& b, std::size_t j)
{
    return a.checked[i] == b.checked[j] && a.captions[i].size() == b.captions[j].size()
        && QAnyStringView::equal(a.captions[i], b.captions[j]);
}

// The walk through the versions side by side: where all stand at the same
// item, that item is set aside; elsewhere the versions whose item sorts
// first step on, the item left to the rules. Items comparing equal but not
// the same (letter-case twins, the two marks of a caption in alphabetical
// order) step on one at a time, the one the others do not share first.
// Gives, for each item set aside, its place in each version.
template <std::size_t N>
std::vector<std::array<qint32, N>> walkAlike(const std::array<const MergeItems*, N>& v, SortMode mode)
{
    std::vector<std::array<qint32, N>> alike;
    alike.reserve(v[0]->size());
    std::array<std::size_t, N> at{};
    const auto inRange = [&] {
        for (std::size_t s = 0; s < N; ++s)
            if (at[s] >= v[s]->size())
                return false;
        return true;
    };
    const auto same = [&](std::size_t a, std::size_t b) { return sameItem(*v[a], at[a], *v[b], at[b]); };
    const auto compare = [&](std::size_t a, std::size_t b) {
        return compareInMode(mode, v[a]->captions[at[a]], v[a]->checked[at[a]] != 0, v[b]->captions[at[b]],
                             v[b]->checked[at[b]] != 0);
    };
    while (inRange()) {
        bool all = true;
        for (std::size_t s = 1; s < N && all; ++s)
            all = same(0, s);
        if (all) {
            std::array<qint32, N> place;
            for (std::size_t s = 0; s < N; ++s)
                place[s] = qint32(at[s]++);
            alike.push_back(place);
            continue;
        }
        // The versions whose item sorts first (none sorts before it).
        std::array<bool, N> first;
        first.fill(true);
        bool tie = true;
        for (std::size_t a = 0; a < N; ++a)
            for (std::size_t b = a + 1; b < N; ++b) {
                const int c = compare(a, b);
                if (c < 0)
                    first[b] = false;
                else if (c > 0)
                    first[a] = false;
                tie = tie && c == 0;
            }
        if (tie) {
            // All compare equal, not all the same: one that differs from two
            // that are the same steps on alone, else all do.
            first.fill(true);
            for (std::size_t a = 0; a < N; ++a)
                for (std::size_t b = a + 1; b < N; ++b)
                    if (same(a, b))
                        for (std::size_t c = 0; c < N; ++c)
                            first[c] = c != a && c != b;
        }
        for (std::size_t s = 0; s < N; ++s)
            if (first[s])
                ++at[s];
    }
    return alike;
}

// Runs `f(from, to)` over [0, n) in a few parts on as many threads.
template <typename F>
void inParts(std::size_t n, F f)
{
    constexpr std::size_t kParts = 4, kSmall = 65536;
    if (n < kSmall) {
        f(std::size_t(0), n);
        return;
    }
    std::vector<std::future<void>> parts;
    for (std::size_t p = 1; p < kParts; ++p)
        parts.push_back(std::async(std::launch::async, [&f, n, p] { f(n * p / kParts, n * (p + 1) / kParts); }));
    f(0, n / kParts);
    for (std::future<void>& part : parts)
        part.get();
}

} // namespace

MergeOursAhead lookAhead(const MergeItems& ours, SortMode mode)
{
    MergeOursAhead ahead;
    ahead.folded.resize(ours.size());
    std::atomic<bool> inOrder = true;
    inParts(ours.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t j = from; j < to; ++j) {
            ahead.folded[j] = foldedHash(ours.captions[j]);
            if (j > 0 && inOrder.load(std::memory_order_relaxed)
                && compareInMode(mode, ours.captions[j - 1], ours.checked[j - 1] != 0, ours.captions[j],
                                 ours.checked[j] != 0)
                       > 0)
                inOrder = false;
        }
    });
    ahead.inOrder = inOrder;
    return ahead;
}

namespace {

template <std::size_t N>
MergeInPlace mergeAlike(const std::array<const MergeItems*, N>& v, const std::vector<CaptionRename>& oursRenames,
                        const std::vector<CaptionRename>& theirsRenames, SortMode mode, const MergeOursAhead* ahead)
{
    // v: [base,] ours, theirs.
    constexpr std::size_t kO = N - 2, kT = N - 1;
    const MergeItems& ours = *v[kO];
    // While the walk goes on, what ours alone shows is worked out, unless it was before.
    Q_ASSERT(!ahead || ahead->folded.size() == ours.size());
    MergeOursAhead own;
    std::future<void> lookingAhead;
    if (!ahead)
        lookingAhead = std::async(std::launch::async, [&] { own = lookAhead(ours, mode); });
    std::vector<std::array<qint32, N>> alike = walkAlike(v, mode);
    if (lookingAhead.valid())
        lookingAhead.get();
    const MergeOursAhead& known = ahead ? *ahead : own;
    const std::vector<quint64>& oursHash = known.folded;
    const bool inOrder = known.inOrder;

    // What is left to the rules is merged by caption: every item of a caption
    // the rules see must go to them, and so must those the duplicate rule
    // calls equal to one, for the account to name them. Items set aside of
    // such a caption go back to the rules; a hash of the folded caption
    // finds them (one that only shares the hash goes too, harmlessly: all
    // three hold its items alike).
    std::array<std::vector<char>, N> aside;
    for (std::size_t s = 0; s < N; ++s)
        aside[s].assign(v[s]->size(), 0);
    for (const auto& place : alike)
        for (std::size_t s = 0; s < N; ++s)
            aside[s][std::size_t(place[s])] = 1;
    std::vector<quint64> decided;
    for (std::size_t s = 0; s < N; ++s)
        for (std::size_t i = 0; i < v[s]->size(); ++i)
            if (!aside[s][i])
                decided.push_back(foldedHash(v[s]->captions[i]));
    for (const std::vector<CaptionRename>* renames : {&oursRenames, &theirsRenames})
        for (const CaptionRename& r : *renames) {
            decided.push_back(foldedHash(r.from));
            decided.push_back(foldedHash(r.to));
        }
    std::sort(decided.begin(), decided.end());
    decided.erase(std::unique(decided.begin(), decided.end()), decided.end());
    // A filter of a bit per hash spares most items the search.
    std::vector<quint64> filter(1024, 0);
    for (const quint64 h : decided)
        filter[(h >> 6) & 1023] |= quint64(1) << (h & 63);
    std::vector<char> back(alike.size(), 0);
    for (std::size_t k = 0; k < alike.size(); ++k) {
        const quint64 h = oursHash[std::size_t(alike[k][kO])];
        if ((filter[(h >> 6) & 1023] >> (h & 63) & 1) && std::binary_search(decided.begin(), decided.end(), h))
            back[k] = 1;
    }
    for (std::size_t k = 0; k < alike.size(); ++k)
        if (back[k])
            for (std::size_t s = 0; s < N; ++s)
                aside[s][std::size_t(alike[k][s])] = 0;

    // The rest as lines, each side in its own order, for the rules.
    std::array<Lines, N> rest;
    std::array<std::vector<qint32>, N> restAt; // the place of each in its version
    for (std::size_t s = 0; s < N; ++s)
        for (std::size_t i = 0; i < v[s]->size(); ++i)
            if (!aside[s][i]) {
                rest[s].push_back(DocumentLine{v[s]->captions[i].toString(), v[s]->checked[i] != 0});
                restAt[s].push_back(qint32(i));
            }
    MergeInPlace merge;
    std::vector<int> origins;
    if constexpr (N == 3)
        merge.rest = Merger(rest[0], rest[kO], oursRenames, rest[kT], theirsRenames, false).runUnsorted(origins);
    else
        merge.rest = Merger(noItems(), rest[kO], {}, rest[kT], {}, true).runUnsorted(origins);
    merge.oursDecided = std::move(restAt[kO]);

    // The merged list is ours' items that stay, in ours' order, then theirs'
    // in theirs', sorted in the mode stably: items comparing equal keep that
    // order. Each item's place in that list breaks ties.
    const qint64 oursCount = qint64(ours.size());
    std::vector<qint64> placeOf(origins.size());
    for (std::size_t r = 0; r < origins.size(); ++r)
        placeOf[r] = origins[r] >= 0 ? qint64(merge.oursDecided[std::size_t(origins[r])])
                                     : oursCount + restAt[kT][std::size_t(-1 - origins[r])];
    const Lines& decidedItems = merge.rest.items;
    struct Entry {
        QAnyStringView caption;
        bool checked;
        qint64 place;
        qint32 entry;
    };
    const auto before = [mode](const Entry& a, const Entry& b) {
        const int c = compareInMode(mode, a.caption, a.checked, b.caption, b.checked);
        return c < 0 || (c == 0 && a.place < b.place);
    };
    std::vector<Entry> moved;
    moved.reserve(decidedItems.size());
    for (std::size_t r = 0; r < decidedItems.size(); ++r)
        moved.push_back(Entry{decidedItems[r].caption, decidedItems[r].checked, placeOf[r], -1 - qint32(r)});
    const auto entryOf = [&ours](std::size_t j) {
        return Entry{ours.captions[j], ours.checked[j] != 0, qint64(j), qint32(j)};
    };
    merge.order.reserve(decidedItems.size() + alike.size());
    if (!inOrder) {
        // Ours stands in another order: everything is sorted.
        std::vector<Entry> all = std::move(moved);
        for (std::size_t j = 0; j < ours.size(); ++j)
            if (aside[kO][j])
                all.push_back(entryOf(j));
        std::sort(all.begin(), all.end(), before);
        for (const Entry& e : all)
            merge.order.push_back(e.entry);
        return merge;
    }
    // Each merged item finds its place among those set aside by halving.
    std::sort(moved.begin(), moved.end(), before);
    std::vector<qint32> stay;
    stay.reserve(alike.size());
    for (std::size_t j = 0; j < ours.size(); ++j)
        if (aside[kO][j])
            stay.push_back(qint32(j));
    std::size_t from = 0;
    for (const Entry& m : moved) {
        const auto at = std::partition_point(stay.begin() + std::ptrdiff_t(from), stay.end(),
                                             [&](qint32 j) { return before(entryOf(std::size_t(j)), m); });
        const std::size_t to = std::size_t(at - stay.begin());
        merge.order.insert(merge.order.end(), stay.begin() + std::ptrdiff_t(from), at);
        merge.order.push_back(m.entry);
        from = to;
    }
    merge.order.insert(merge.order.end(), stay.begin() + std::ptrdiff_t(from), stay.end());
    return merge;
}

} // namespace

std::vector<DocumentLine> RenameConflict::keep(Choice choice) const
{
    switch (choice) {
    case Choice::KeepOurs:
        return {DocumentLine{ours.caption, merged}};
    case Choice::KeepTheirs:
        return {DocumentLine{theirs.caption, merged}};
    case Choice::KeepBoth:
        break;
    }
    return {ours, theirs};
}

MergeResult mergeChecklists(const std::vector<DocumentLine>& base, const MergeSide& ours, const MergeSide& theirs,
                            std::optional<SortMode> order)
{
    return Merger(base, ours.items, ours.renames, theirs.items, theirs.renames, false).run(order);
}

MergeResult mergeWithoutBase(const MergeSide& ours, const MergeSide& theirs, std::optional<SortMode> order)
{
    // Renames need a base to start from; without one there are none.
    return Merger(noItems(), ours.items, {}, theirs.items, {}, true).run(order);
}

MergeItemsOf::MergeItemsOf(const std::vector<DocumentLine>& lines)
{
    captions.reserve(lines.size());
    checked.reserve(lines.size());
    for (const DocumentLine& line : lines) {
        captions.push_back(line.caption);
        checked.push_back(line.checked);
    }
}

std::vector<DocumentLine> MergeInPlace::items(const MergeItems& ours) const
{
    std::vector<DocumentLine> items;
    items.reserve(order.size());
    for (const qint32 k : order)
        items.push_back(k >= 0
                            ? DocumentLine{ours.captions[std::size_t(k)].toString(), ours.checked[std::size_t(k)] != 0}
                            : rest.items[std::size_t(-1 - k)]);
    return items;
}

MergeInPlace mergeInPlace(const MergeItems* base, const MergeItems& ours, const std::vector<CaptionRename>& oursRenames,
                          const MergeItems& theirs, const std::vector<CaptionRename>& theirsRenames, SortMode mode,
                          const MergeOursAhead* ahead)
{
    if (base)
        return mergeAlike<3>({base, &ours, &theirs}, oursRenames, theirsRenames, mode, ahead);
    return mergeAlike<2>({&ours, &theirs}, {}, {}, mode, ahead);
}

MergeAccount settledAccount(const MergeAccount& account, RenameConflict::Choice choice)
{
    MergeAccount settled = account;
    const int n = int(account.conflicts.size());
    switch (choice) {
    case RenameConflict::Choice::KeepOurs:
        settled.keptOurs += n;
        break;
    case RenameConflict::Choice::KeepTheirs:
        settled.renamed += n;
        break;
    case RenameConflict::Choice::KeepBoth:
        settled.added += n;
        break;
    }
    return settled;
}

std::vector<DocumentLine> settleConflicts(const MergeResult& result, RenameConflict::Choice choice, SortMode mode)
{
    std::vector<DocumentLine> items = result.items;
    // Each conflict's two items give way to those the choice keeps.
    const auto takeOne = [&items](const DocumentLine& line) {
        if (const auto it = std::find(items.begin(), items.end(), line); it != items.end())
            items.erase(it);
    };
    for (const RenameConflict& conflict : result.account.conflicts) {
        takeOne(conflict.ours);
        takeOne(conflict.theirs);
        const std::vector<DocumentLine> kept = conflict.keep(choice);
        items.insert(items.end(), kept.begin(), kept.end());
    }
    sortChecklist(items, mode);
    return items;
}

void sortChecklist(std::vector<DocumentLine>& items, SortMode mode)
{
    std::stable_sort(items.begin(), items.end(),
                     [mode](const DocumentLine& a, const DocumentLine& b) { return compareInMode(mode, a, b) < 0; });
}

bool inOrderOf(const std::vector<DocumentLine>& items, SortMode mode)
{
    for (std::size_t k = 1; k < items.size(); ++k)
        if (compareInMode(mode, items[k - 1], items[k]) > 0)
            return false;
    return true;
}
