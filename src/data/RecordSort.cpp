#include "RecordSort.h"

#include "ColumnStore.h"
#include "TextFolding.h"

#include <QDateTime>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

// Text keys are folded once into one buffer. A column whose first key holds
// text is ordered by a most-significant-first radix sort over the folded
// bytes (TextRadixSort); rows that tie on the first key, and keys other than
// text, are ordered by comparing whole keys.

namespace {

// The memory a key column works in, handed on from sort to sort.
struct ColumnBuffers
{
    struct Span
    {
        size_t offset = 0;
        size_t length = 0;
    };
    std::vector<quint8> rank;
    std::vector<double> number;
    std::vector<Span> spans;
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
};

// The sort key of one column for every row, prepared once: nulls first, then
// numbers, then text folded to lower case as UTF-8 bytes. ISO dates sort as
// their text.
class SortKeyColumn
{
public:
    // Keys of every storage row, read in storage order so the cells are read
    // in the order they lie in memory.
    SortKeyColumn(const SortKeyField &field, int storageRows, ColumnBuffers &buffers)
        : m_rank(buffers.rank), m_number(buffers.number), m_spans(buffers.spans), m_bytes(buffers.bytes),
          m_capacity(buffers.capacity)
    {
        const ColumnStore &store = *field.store;
        const size_t rows = static_cast<size_t>(storageRows);
        m_rank.assign(rows, kNull);
        m_number.clear();
        const bool numeric =
            store.kind() == ColumnStore::Kind::Integer || store.kind() == ColumnStore::Kind::Real;
        if (numeric) {
            m_number.assign(rows, 0.0);
            m_spans.clear();
        } else {
            // Spans of rows that hold no text are never read: no need to
            // clear the ones a previous sort left.
            m_spans.resize(rows);
            // Folding writes at most twice the bytes it reads.
            reserveBytes(FoldedRoom(store.arenaBytes()));
        }
        const int stored = std::min(storageRows, store.size());
        if (!numeric && foldWholeArena(store, stored))
            return;
        for (int row = 0; row < stored; ++row) {
            if (store.isNull(row))
                continue;
            if (store.isAside(row)) {
                addVariant(row, field.cell(row));
            } else if (store.kind() == ColumnStore::Kind::Integer) {
                m_rank[row] = kNumber;
                m_number[row] = static_cast<double>(store.integerAt(row));
            } else if (store.kind() == ColumnStore::Kind::Real) {
                m_rank[row] = kNumber;
                m_number[row] = store.realAt(row);
            } else {
                addText(row, store.bytesAt(row));
            }
        }
        if (m_capacity > 0)
            std::memset(m_bytes.get() + m_used, 0, sizeof(quint64));
    }

    // A number row's value as an unsigned integer that orders like it (0 for
    // any other row).
    quint64 numberKey(int row) const
    {
        if (m_rank[row] != kNumber)
            return 0;
        const double number = m_number[row] == 0.0 ? 0.0 : m_number[row]; // -0 sorts as 0
        quint64 bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        // Order-preserving map of a double onto unsigned integers.
        return (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
    }
    quint8 rank(int row) const { return m_rank[row]; }
    bool isText(int row) const { return m_rank[row] == kText; }
    // The folded text of a text row; valid while the column lives.
    const char *textBytes(int row) const { return m_bytes.get() + m_spans[row].offset; }
    size_t textLength(int row) const { return m_spans[row].length; }

    int compare(int a, int b) const
    {
        if (m_rank[a] != m_rank[b])
            return m_rank[a] < m_rank[b] ? -1 : 1;
        if (m_rank[a] == kNumber) {
            const double x = m_number[a];
            const double y = m_number[b];
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (m_rank[a] == kText) {
            const size_t xLength = textLength(a);
            const size_t yLength = textLength(b);
            const int result = std::memcmp(textBytes(a), textBytes(b), std::min(xLength, yLength));
            if (result != 0)
                return result;
            return xLength < yLength ? -1 : (xLength > yLength ? 1 : 0);
        }
        return 0;
    }

    enum : quint8 { kNull = 0, kNumber = 1, kText = 2 };

private:
    // Folds the column's whole arena at once, in the place of its bytes,
    // and views each text where it lies there. That folds each text as if
    // alone when no character folds into another length and every text
    // begins and ends on a whole character; otherwise returns false.
    bool foldWholeArena(const ColumnStore &store, int stored)
    {
        if (store.hasAside())
            return false;
        const QByteArrayView arena = store.arena();
        if (!FoldKeepingPositions(m_bytes.get(), arena))
            return false;
        for (int row = 0; row < stored; ++row) {
            if (store.isNull(row))
                continue;
            const QByteArrayView text = store.bytesAt(row);
            if (!wholeCharactersAtEnds(text))
                return false;
            m_spans[row] = {static_cast<size_t>(text.data() - arena.data()), static_cast<size_t>(text.size())};
            m_rank[row] = kText;
        }
        m_used = static_cast<size_t>(arena.size());
        std::memset(m_bytes.get() + m_used, 0, sizeof(quint64));
        return true;
    }

    // Whether a text neither begins with a byte that continues a character
    // nor ends inside a character, so that folding it among other texts
    // cannot join its bytes to theirs.
    static bool wholeCharactersAtEnds(QByteArrayView text)
    {
        const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(text[at]); };
        const auto continues = [](unsigned char value) { return (value & 0xC0) == 0x80; };
        if (text.isEmpty())
            return true;
        if (continues(byte(0)))
            return false;
        for (qsizetype back = 1; back <= std::min<qsizetype>(3, text.size()); ++back) {
            const unsigned char value = byte(text.size() - back);
            if (continues(value))
                continue;
            const qsizetype length = value >= 0xF0 ? 4 : value >= 0xE0 ? 3 : value >= 0xC0 ? 2 : 1;
            return length <= back;
        }
        return true;
    }

    void addVariant(int row, const QVariant &value)
    {
        if (IsNumberVariant(value)) {
            if (m_number.empty())
                m_number.assign(m_rank.size(), 0.0);
            m_rank[row] = kNumber;
            m_number[row] = value.toDouble();
            return;
        }
        const QByteArray utf8 =
            value.typeId() == QMetaType::QDateTime
                ? value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
            : value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                      : value.toString().toUtf8();
        addText(row, utf8);
    }

    void addText(int row, QByteArrayView utf8)
    {
        if (m_spans.empty())
            m_spans.resize(m_rank.size());
        const size_t room = FoldedRoom(static_cast<size_t>(utf8.size()));
        if (m_used + room > m_capacity)
            reserveBytes(std::max(2 * m_capacity, m_used + room));
        char *const start = m_bytes.get() + m_used;
        const size_t length = static_cast<size_t>(FoldInto(start, utf8) - start);
        m_spans[row] = {m_used, length};
        m_used += length;
        m_rank[row] = kText;
    }

    // Grows the folded bytes' buffer, leaving new room unwritten: filling it
    // first would cost as much as the folding. Eight bytes more than asked
    // for let the sort read eight bytes from wherever a text ends.
    void reserveBytes(size_t capacity)
    {
        if (capacity <= m_capacity)
            return;
        std::unique_ptr<char[]> bytes(new char[capacity + sizeof(quint64)]);
        if (m_used > 0)
            std::memcpy(bytes.get(), m_bytes.get(), m_used);
        m_bytes = std::move(bytes);
        m_capacity = capacity;
    }

    std::vector<quint8> &m_rank;
    std::vector<double> &m_number;
    std::vector<ColumnBuffers::Span> &m_spans;
    std::unique_ptr<char[]> &m_bytes;
    size_t &m_capacity;
    size_t m_used = 0;
};

// A row of the text radix sort with a key made of seven bytes of its text from
// the depth its group has reached and, in the lowest byte, how many of them
// the text still has (0-7), or 8 when it goes on past them. Stored inverted for
// a descending sort, so that both directions sort ascending.
struct RadixEntry
{
    quint64 key;
    int row;
};

// The rows of one text key's text group, ordered by their folded bytes, most
// significant first. Each row carries seven bytes of its text as a key; a
// group of rows that agree so far is split by the first byte of the key in
// which any of them differ (a counting sort, which keeps their order), so
// bytes that all rows of a group share cost one pass, whatever their number.
// Small groups are sorted by insertion on the whole key instead. Rows whose
// keys agree go on to the following seven bytes. A long prefix shared by
// many names is thus read once per row instead of once per comparison.
class TextRadixSort
{
public:
    // tieLess orders rows whose text is equal; hasOtherKeys false means it
    // compares the row numbers only.
    TextRadixSort(const SortKeyColumn &column, bool descending, std::function<bool(int, int)> tieLess,
                  bool hasOtherKeys, std::vector<RadixEntry> &entries, std::vector<RadixEntry> &scratch)
        : m_column(column), m_descending(descending), m_tieLess(std::move(tieLess)),
          m_hasOtherKeys(hasOtherKeys), m_entries(entries), m_scratch(scratch)
    {
    }

    // Rows in ascending storage order in, sorted rows out.
    void sort(std::vector<int> &rows)
    {
        m_entries.resize(rows.size());
        m_scratch.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            m_entries[i].row = rows[i];
        std::vector<Group> groups{{0, m_entries.size(), 0, false}};
        while (!groups.empty()) {
            const Group group = groups.back();
            groups.pop_back();
            sortGroup(group, groups);
        }
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = m_entries[i].row;
    }

private:
    using Entry = RadixEntry;
    struct Group
    {
        size_t begin;
        size_t end;
        size_t depth;
        bool keyed; // the entries hold their keys for this depth already
    };
    static constexpr size_t kBytesPerStep = 7;
    static constexpr quint64 kGoesOn = 8;
    // Groups this small are sorted by insertion: a split's passes cost more
    // than the rows.
    static constexpr size_t kSmallGroup = 48;

    quint64 keyAt(int row, size_t depth) const
    {
        const size_t length = m_column.textLength(row);
        const size_t rest = length > depth ? length - depth : 0;
        // One eight-byte read (the folded bytes have room past their last
        // text), then the bytes past the text or past this step cleared:
        // copying a varying number of bytes and reading them back as one
        // number stalls the processor.
        quint64 word = 0;
        std::memcpy(&word, m_column.textBytes(row) + std::min(depth, length), sizeof word);
        const size_t taken = std::min<size_t>(rest, kBytesPerStep);
        const quint64 kept = taken == 0 ? 0 : ~quint64(0) << (64 - 8 * taken);
        const quint64 key = (qFromBigEndian(word) & kept) | (rest > kBytesPerStep ? kGoesOn : rest);
        return m_descending ? ~key : key;
    }

    bool goesOn(quint64 key) const { return ((m_descending ? ~key : key) & 0xFF) == kGoesOn; }

    void sortGroup(const Group &group, std::vector<Group> &groups)
    {
        const size_t size = group.end - group.begin;
        if (size <= 1)
            return;
        Entry *const first = m_entries.data() + group.begin;
        Entry *const last = m_entries.data() + group.end;
        // The bits in which some keys differ from the first, found while the
        // keys are read.
        quint64 differ = 0;
        if (!group.keyed) {
            first->key = keyAt(first->row, group.depth);
            for (Entry *entry = first + 1; entry != last; ++entry) {
                entry->key = keyAt(entry->row, group.depth);
                differ |= entry->key ^ first->key;
            }
        } else {
            for (Entry *entry = first + 1; entry != last; ++entry)
                differ |= entry->key ^ first->key;
        }
        if (differ == 0)
            goOn(first, last, group.depth, groups);
        else if (size <= kSmallGroup)
            sortSmallGroup(first, size, group.depth, groups);
        else
            splitByByte(group, 56 - (std::countl_zero(differ) & ~7), groups);
    }

    // Distributes the group's rows by the key's byte at `shift`, the first
    // in which they differ, keeping their order within each byte value;
    // each value shared by several rows is a group of its own, with the
    // same keys.
    void splitByByte(const Group &group, int shift, std::vector<Group> &groups)
    {
        Entry *const first = m_entries.data() + group.begin;
        Entry *const last = m_entries.data() + group.end;
        // Only the values between the lowest and the highest present are
        // summed and looked at: the bytes of names span a few dozen.
        std::array<quint32, 256> counts{};
        unsigned lowest = 255;
        unsigned highest = 0;
        for (const Entry *entry = first; entry != last; ++entry) {
            const unsigned value = (entry->key >> shift) & 0xFF;
            ++counts[value];
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        std::array<quint32, 256> next;
        quint32 offset = 0;
        for (unsigned value = lowest; value <= highest; ++value) {
            next[value] = offset;
            offset += counts[value];
        }
        for (const Entry *entry = first; entry != last; ++entry)
            m_scratch[next[(entry->key >> shift) & 0xFF]++] = *entry;
        std::copy(m_scratch.begin(), m_scratch.begin() + static_cast<qsizetype>(last - first), first);
        // Each next[value] is now where the value's rows end.
        for (unsigned value = lowest; value <= highest; ++value) {
            if (counts[value] > 1)
                groups.push_back({group.begin + next[value] - counts[value], group.begin + next[value], group.depth, true});
        }
    }

    // Rows whose keys agree: on to the next bytes, or, where the texts
    // ended, equal texts that only the other keys order (the rows are still
    // in storage order).
    void goOn(Entry *run, Entry *runEnd, size_t depth, std::vector<Group> &groups)
    {
        if (goesOn(run->key))
            groups.push_back({static_cast<size_t>(run - m_entries.data()),
                              static_cast<size_t>(runEnd - m_entries.data()), depth + kBytesPerStep, false});
        else if (m_hasOtherKeys)
            std::stable_sort(run, runEnd, [&](const Entry &x, const Entry &y) { return m_tieLess(x.row, y.row); });
    }

    // Sorts a small group by key and sends each run of equal keys on. The
    // runs are found from a mask of neighbours with equal keys, one step
    // per run rather than per row: the end of a run is as unpredictable
    // for the processor as the outcome of a comparison.
    void sortSmallGroup(Entry *first, size_t size, size_t depth, std::vector<Group> &groups)
    {
        static_assert(kSmallGroup <= 64);
        if (size == 2) {
            orderPair(first[0], first[1]);
        } else if (size == 3) {
            orderPair(first[0], first[1]);
            orderPair(first[1], first[2]);
            orderPair(first[0], first[1]);
        } else {
            insertionSort(first, first + size);
        }
        quint64 sameAsPrevious = 0;
        for (size_t i = 1; i < size; ++i)
            sameAsPrevious |= quint64(first[i].key == first[i - 1].key) << i;
        while (sameAsPrevious != 0) {
            const int second = std::countr_zero(sameAsPrevious);
            const int length = std::countr_one(sameAsPrevious >> second);
            const int end = second + length;
            sameAsPrevious &= end >= 64 ? 0 : ~quint64(0) << end;
            goOn(first + second - 1, first + end, depth, groups);
        }
    }

    // Puts two entries in order without a branch (equal keys keep their
    // order): three of these sort three entries.
    static void orderPair(Entry &a, Entry &b)
    {
        const bool swap = b.key < a.key;
        const Entry low{swap ? b.key : a.key, swap ? b.row : a.row};
        const Entry high{swap ? a.key : b.key, swap ? a.row : b.row};
        a = low;
        b = high;
    }

    // Stable insertion sort of the entries by key, for small groups.
    static void insertionSort(Entry *first, Entry *last)
    {
        for (Entry *next = first + 1; next < last; ++next) {
            const Entry entry = *next;
            Entry *place = next;
            for (; place > first && entry.key < (place - 1)->key; --place)
                *place = *(place - 1);
            *place = entry;
        }
    }

    const SortKeyColumn &m_column;
    bool m_descending;
    std::function<bool(int, int)> m_tieLess;
    bool m_hasOtherKeys;
    std::vector<Entry> &m_entries;
    std::vector<Entry> &m_scratch;
};

// A row of a sort whose first key holds no text: the key's rank and number.
struct NumberEntry
{
    quint8 rank;
    quint64 number;
    int row;
};

} // namespace

struct SortWorkspace::Buffers
{
    std::vector<ColumnBuffers> columns; // one for each key
    std::vector<RadixEntry> entries;
    std::vector<RadixEntry> scratch;
    std::vector<quint8> listed;
    std::vector<int> byRank[3];
    std::vector<NumberEntry> numberEntries;
};

SortWorkspace::SortWorkspace() = default;
SortWorkspace::~SortWorkspace() = default;
SortWorkspace::SortWorkspace(SortWorkspace &&) noexcept = default;
SortWorkspace &SortWorkspace::operator=(SortWorkspace &&) noexcept = default;

void SortRows(std::vector<int> &order, int storageRows, const std::vector<SortKeyField> &keys)
{
    SortWorkspace workspace;
    SortRows(order, storageRows, keys, workspace);
}

void SortRows(std::vector<int> &order, int storageRows, const std::vector<SortKeyField> &keys,
              SortWorkspace &workspace)
{
    if (keys.empty()) {
        std::sort(order.begin(), order.end());
        return;
    }
    if (!workspace.m_buffers)
        workspace.m_buffers = std::make_unique<SortWorkspace::Buffers>();
    SortWorkspace::Buffers &buffers = *workspace.m_buffers;
    if (buffers.columns.size() < keys.size())
        buffers.columns.resize(keys.size());
    std::vector<SortKeyColumn> prepared;
    prepared.reserve(keys.size());
    for (size_t k = 0; k < keys.size(); ++k)
        prepared.emplace_back(keys[k], storageRows, buffers.columns[k]);
    // The whole comparison, the row number last: equal rows keep the fetched order.
    const auto less = [&](int a, int b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int result = prepared[k].compare(a, b);
            if (result != 0)
                return keys[k].descending ? result > 0 : result < 0;
        }
        return a < b;
    };
    const SortKeyColumn &first = prepared.front();
    const bool firstDescending = keys.front().descending;

    // Text takes the radix sort, which reads each byte of a key about once;
    // numbers travel with their rows as integers, so most comparisons touch
    // only the array being sorted.
    const bool anyText = std::any_of(order.begin(), order.end(), [&](int row) { return first.isText(row); });
    if (anyText) {
        // Nulls, numbers and texts apart, then each part in its own way.
        std::vector<int>(&byRank)[3] = buffers.byRank;
        for (std::vector<int> &part : byRank)
            part.clear();
        // The rows in storage order, as the radix sort takes them.
        // (Rows are listed at most once: an order that lists as many as are
        // stored lists them all.)
        const bool allListed = order.size() == static_cast<size_t>(storageRows);
        if (!allListed) {
            buffers.listed.assign(static_cast<size_t>(storageRows), 0);
            for (int row : order)
                buffers.listed[static_cast<size_t>(row)] = 1;
        }
        for (int row = 0; row < storageRows; ++row) {
            if (allListed || buffers.listed[static_cast<size_t>(row)])
                byRank[first.rank(row)].push_back(row);
        }
        std::sort(byRank[SortKeyColumn::kNull].begin(), byRank[SortKeyColumn::kNull].end(), less);
        std::sort(byRank[SortKeyColumn::kNumber].begin(), byRank[SortKeyColumn::kNumber].end(), less);
        const auto tieLess = [&](int a, int b) {
            for (size_t k = 1; k < keys.size(); ++k) {
                const int result = prepared[k].compare(a, b);
                if (result != 0)
                    return keys[k].descending ? result > 0 : result < 0;
            }
            return a < b;
        };
        TextRadixSort(first, firstDescending, tieLess, keys.size() > 1, buffers.entries, buffers.scratch)
            .sort(byRank[SortKeyColumn::kText]);
        order.clear();
        for (int rank = 0; rank < 3; ++rank) {
            const std::vector<int> &part = byRank[firstDescending ? 2 - rank : rank];
            order.insert(order.end(), part.begin(), part.end());
        }
        return;
    }

    std::vector<NumberEntry> &entries = buffers.numberEntries;
    entries.clear();
    for (int row : order)
        entries.push_back({first.rank(row), first.numberKey(row), row});
    std::sort(entries.begin(), entries.end(), [&](const NumberEntry &x, const NumberEntry &y) {
        if (x.rank != y.rank)
            return firstDescending ? x.rank > y.rank : x.rank < y.rank;
        if (x.number != y.number)
            return firstDescending ? x.number > y.number : x.number < y.number;
        return less(x.row, y.row);
    });
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].row;
}
