#include "RecordSort.h"

#include "ColumnStore.h"

#include <QDateTime>
#include <QtEndian>

#include <algorithm>
#include <cstring>

// Text keys are folded once into one buffer. A column whose first key holds
// text is ordered by a three-way radix quicksort over the folded bytes, eight
// at a time: each group of rows that agree so far is split by the next eight
// bytes, so a long prefix shared by many names is read once per row instead of
// once per comparison, and the bytes a row needs are copied next to it before
// a group is split. Rows that tie on the first key, and keys other than text,
// are ordered by comparing whole keys.

namespace {

char *PutUtf8(char *out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        *out++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// Eight ASCII bytes with "A" to "Z" lowered, all at once: a byte gets 0x20
// added where it is at least "A" and not above "Z".
quint64 LowerAscii(quint64 bytes)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    const quint64 atLeastA = bytes + ones * (0x80 - 'A');
    const quint64 aboveZ = bytes + ones * (0x80 - 'Z' - 1);
    return bytes | (((atLeastA ^ aboveZ) & (ones * 0x80)) >> 2);
}

// Writes UTF-8 text folded to lower case, code point by code point, and
// returns the end of what it wrote: at most 2 bytes for each byte read (simple
// case folding turns a two-byte character into at most three bytes). Bytes
// that are not valid UTF-8 are copied as they are.
char *FoldInto(char *out, QByteArrayView utf8)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype size = utf8.size();
    for (qsizetype i = 0; i < size;) {
        if (i + 8 <= size) {
            quint64 word = 0;
            std::memcpy(&word, bytes + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                word = LowerAscii(word);
                std::memcpy(out, &word, 8);
                out += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            *out++ =
                lead >= 'A' && lead <= 'Z' ? static_cast<char>(lead + ('a' - 'A')) : static_cast<char>(lead);
            ++i;
            continue;
        }
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        bool valid = length > 1 && i + length <= size;
        char32_t codePoint = lead & (0xFF >> (length + 1));
        for (int k = 1; valid && k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                valid = false;
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }
        if (!valid) {
            *out++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        out = PutUtf8(out, QChar::toCaseFolded(codePoint));
        i += length;
    }
    return out;
}

// The sort key of one column for every row, prepared once: nulls first, then
// numbers, then text folded to lower case as UTF-8 bytes, whose first eight
// bytes also form one integer so most comparisons need no memcmp. ISO dates
// sort as their text.
class SortKeyColumn
{
public:
    // Keys of every storage row, read in storage order so the cells are read
    // in the order they lie in memory.
    SortKeyColumn(const SortKeyField &field, int storageRows)
    {
        const ColumnStore &store = *field.store;
        const size_t rows = static_cast<size_t>(storageRows);
        m_rank.assign(rows, kNull);
        const bool numeric =
            store.kind() == ColumnStore::Kind::Integer || store.kind() == ColumnStore::Kind::Real;
        if (numeric) {
            m_number.assign(rows, 0.0);
        } else {
            m_text.assign(rows, TextKey{});
            m_bytes.reserve(store.arenaBytes() + store.arenaBytes() / 8);
        }
        const int stored = std::min(storageRows, store.size());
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
    }

    // An integer that orders like the row's key as far as it goes: rank first,
    // then the number's bits or the text's first bytes. Equal values need
    // compare() to decide.
    quint64 primary(int row) const
    {
        if (m_rank[row] == kNumber) {
            const double number = m_number[row] == 0.0 ? 0.0 : m_number[row]; // -0 sorts as 0
            quint64 bits = 0;
            std::memcpy(&bits, &number, sizeof bits);
            // Order-preserving map of a double onto unsigned integers.
            return (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
        }
        if (m_rank[row] == kText)
            return m_text[row].prefix;
        return 0;
    }
    quint64 secondary(int row) const { return m_rank[row] == kText ? m_text[row].second : 0; }
    quint8 rank(int row) const { return m_rank[row]; }
    bool isText(int row) const { return m_rank[row] == kText; }
    // The folded text of a text row; valid while the column lives.
    const char *textBytes(int row) const { return m_bytes.data() + m_text[row].offset; }
    size_t textLength(int row) const { return m_text[row].length; }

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
            const TextKey &x = m_text[a];
            const TextKey &y = m_text[b];
            if (x.prefix != y.prefix)
                return x.prefix < y.prefix ? -1 : 1;
            if (x.second != y.second)
                return x.second < y.second ? -1 : 1;
            const int result = std::memcmp(m_bytes.data() + x.offset, m_bytes.data() + y.offset,
                                           std::min(x.length, y.length));
            if (result != 0)
                return result;
            return x.length < y.length ? -1 : (x.length > y.length ? 1 : 0);
        }
        return 0;
    }

    enum : quint8 { kNull = 0, kNumber = 1, kText = 2 };

private:
    struct TextKey
    {
        quint64 prefix = 0; // bytes 0 to 7
        quint64 second = 0; // bytes 8 to 15
        size_t offset = 0;
        size_t length = 0;
    };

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
        if (m_text.empty())
            m_text.assign(m_rank.size(), TextKey{});
        TextKey &key = m_text[row];
        key.offset = m_bytes.size();
        m_bytes.resize(key.offset + 2 * static_cast<size_t>(utf8.size()));
        char *const start = m_bytes.data() + key.offset;
        key.length = static_cast<size_t>(FoldInto(start, utf8) - start);
        m_bytes.resize(key.offset + key.length);
        unsigned char head[16] = {};
        std::memcpy(head, m_bytes.data() + key.offset, std::min<size_t>(key.length, 16));
        key.prefix = qFromBigEndian<quint64>(head);
        key.second = qFromBigEndian<quint64>(head + 8);
        m_rank[row] = kText;
    }

    std::vector<quint8> m_rank;
    std::vector<double> m_number;
    std::vector<TextKey> m_text;
    std::string m_bytes;
};

// The rows of one text key's text group, ordered by their folded bytes.
class TextRadixSort
{
public:
    // tieLess orders rows whose text is equal; hasOtherKeys false means it
    // compares the row numbers only.
    TextRadixSort(const SortKeyColumn &column, bool descending, std::function<bool(int, int)> tieLess,
                  bool hasOtherKeys)
        : m_column(column), m_descending(descending), m_tieLess(std::move(tieLess)),
          m_hasOtherKeys(hasOtherKeys)
    {
    }

    // Rows in ascending storage order in, sorted rows out.
    void sort(std::vector<int> &rows)
    {
        m_entries.clear();
        m_entries.reserve(rows.size());
        for (int row : rows)
            m_entries.push_back({0, 0, row, m_column.textBytes(row), m_column.textLength(row)});
        loadChunks(0, m_entries.size(), 0);
        run();
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = m_entries[i].row;
    }

private:
    // A row with the eight bytes of its key at the depth the row's group has
    // reached, and how many of them the key really has (fewer at its end).
    struct Entry
    {
        quint64 chunk;
        quint32 available;
        int row;
        const char *bytes;
        size_t length;
    };
    struct Group
    {
        size_t begin;
        size_t end;
        size_t depth;
    };
    // Groups this small are ordered by comparing the rest of their keys.
    static constexpr size_t kSmallGroup = 12;

    void loadChunks(size_t begin, size_t end, size_t depth)
    {
        for (size_t i = begin; i < end; ++i) {
            Entry &entry = m_entries[i];
            const size_t available = entry.length > depth ? std::min<size_t>(entry.length - depth, 8) : 0;
            unsigned char next[8] = {};
            std::memcpy(next, entry.bytes + depth, available);
            const quint64 chunk = qFromBigEndian<quint64>(next);
            entry.chunk = chunk;
            entry.available = static_cast<quint32>(available);
        }
    }

    // The bytes compare first; where they agree, the key that ends first (a
    // prefix of the other) comes first.
    int compareChunks(const Entry &x, const Entry &y) const
    {
        int result = 0;
        if (x.chunk != y.chunk)
            result = x.chunk < y.chunk ? -1 : 1;
        else if (x.available != y.available)
            result = x.available < y.available ? -1 : 1;
        return m_descending ? -result : result;
    }

    bool lessFrom(const Entry &x, const Entry &y, size_t depth) const
    {
        const size_t xRest = x.length - depth;
        const size_t yRest = y.length - depth;
        int result = std::memcmp(x.bytes + depth, y.bytes + depth, std::min(xRest, yRest));
        if (result == 0 && xRest != yRest)
            result = xRest < yRest ? -1 : 1;
        if (result != 0)
            return m_descending ? result > 0 : result < 0;
        return m_tieLess(x.row, y.row);
    }

    void run()
    {
        std::vector<Group> groups{{0, m_entries.size(), 0}};
        while (!groups.empty()) {
            const Group group = groups.back();
            groups.pop_back();
            const size_t size = group.end - group.begin;
            if (size <= 1)
                continue;
            const auto first = m_entries.begin() + static_cast<qsizetype>(group.begin);
            const auto last = m_entries.begin() + static_cast<qsizetype>(group.end);
            if (size <= kSmallGroup) {
                std::sort(first, last,
                          [&](const Entry &x, const Entry &y) { return lessFrom(x, y, group.depth); });
                continue;
            }
            const Entry pivot = medianOfThree(group);
            // Three parts, before the pivot's chunk, equal to it and after it,
            // each keeping the order its rows had: rows start in storage order,
            // so rows with equal keys stay in it.
            m_side.resize(size);
            size_t counts[3] = {0, 0, 0};
            for (size_t i = 0; i < size; ++i) {
                const int side = compareChunks(m_entries[group.begin + i], pivot) + 1;
                m_side[i] = static_cast<quint8>(side);
                ++counts[side];
            }
            size_t next[3] = {0, counts[0], counts[0] + counts[1]};
            m_buffer.resize(size);
            for (size_t i = 0; i < size; ++i)
                m_buffer[next[m_side[i]]++] = m_entries[group.begin + i];
            std::copy(m_buffer.begin(), m_buffer.begin() + static_cast<qsizetype>(size), first);
            const size_t less = group.begin + counts[0];
            const size_t greater = less + counts[1];
            groups.push_back({greater, group.end, group.depth});
            groups.push_back({group.begin, less, group.depth});
            if (pivot.available < 8) {
                // Every key of the middle part ended here: they are equal and
                // only the other sort keys can order them.
                if (m_hasOtherKeys)
                    std::sort(m_entries.begin() + static_cast<qsizetype>(less),
                              m_entries.begin() + static_cast<qsizetype>(greater),
                              [&](const Entry &x, const Entry &y) { return m_tieLess(x.row, y.row); });
            } else {
                loadChunks(less, greater, group.depth + 8);
                groups.push_back({less, greater, group.depth + 8});
            }
        }
    }

    Entry medianOfThree(const Group &group) const
    {
        const Entry &a = m_entries[group.begin];
        const Entry &b = m_entries[group.begin + (group.end - group.begin) / 2];
        const Entry &c = m_entries[group.end - 1];
        if (compareChunks(a, b) < 0) {
            if (compareChunks(b, c) < 0)
                return b;
            return compareChunks(a, c) < 0 ? c : a;
        }
        if (compareChunks(a, c) < 0)
            return a;
        return compareChunks(b, c) < 0 ? c : b;
    }

    const SortKeyColumn &m_column;
    bool m_descending;
    std::function<bool(int, int)> m_tieLess;
    bool m_hasOtherKeys;
    std::vector<Entry> m_entries;
    std::vector<Entry> m_buffer;
    std::vector<quint8> m_side;
};

// The rows of `order` in ascending storage order.
std::vector<int> RowsInStorageOrder(const std::vector<int> &order, int storageRows)
{
    std::vector<bool> listed(static_cast<size_t>(storageRows), false);
    for (int row : order)
        listed[static_cast<size_t>(row)] = true;
    std::vector<int> rows;
    rows.reserve(order.size());
    for (int row = 0; row < storageRows; ++row) {
        if (listed[static_cast<size_t>(row)])
            rows.push_back(row);
    }
    return rows;
}

} // namespace

void SortRows(std::vector<int> &order, int storageRows, const std::vector<SortKeyField> &keys)
{
    if (keys.empty()) {
        std::sort(order.begin(), order.end());
        return;
    }
    std::vector<SortKeyColumn> prepared;
    prepared.reserve(keys.size());
    for (const SortKeyField &key : keys)
        prepared.emplace_back(key, storageRows);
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

    // Texts that all fit in the sixteen bytes each key carries inline compare
    // as two integers; longer ones, which would send comparisons into the
    // folded text, take the radix sort.
    const bool longText = std::any_of(
        order.begin(), order.end(), [&](int row) { return first.isText(row) && first.textLength(row) > 16; });
    if (longText) {
        // Nulls, numbers and texts apart, then each part in its own way.
        std::vector<int> byRank[3];
        for (int row : RowsInStorageOrder(order, storageRows))
            byRank[first.rank(row)].push_back(row);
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
        TextRadixSort(first, firstDescending, tieLess, keys.size() > 1).sort(byRank[SortKeyColumn::kText]);
        order.clear();
        for (int rank = 0; rank < 3; ++rank) {
            const std::vector<int> &part = byRank[firstDescending ? 2 - rank : rank];
            order.insert(order.end(), part.begin(), part.end());
        }
        return;
    }

    // Numbers and short texts: the first key travels with each row as two
    // integers, so most comparisons touch only the array being sorted.
    struct Entry
    {
        quint8 rank;
        quint64 primary;
        quint64 secondary;
        int row;
    };
    std::vector<Entry> entries;
    entries.reserve(order.size());
    for (int row : order)
        entries.push_back({first.rank(row), first.primary(row), first.secondary(row), row});
    std::sort(entries.begin(), entries.end(), [&](const Entry &x, const Entry &y) {
        if (x.rank != y.rank)
            return firstDescending ? x.rank > y.rank : x.rank < y.rank;
        if (x.primary != y.primary)
            return firstDescending ? x.primary > y.primary : x.primary < y.primary;
        if (x.secondary != y.secondary)
            return firstDescending ? x.secondary > y.secondary : x.secondary < y.secondary;
        return less(x.row, y.row);
    });
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].row;
}
