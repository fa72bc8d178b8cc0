/*
 * Turns the visited data blocks of a table into column arrays, in chain order. visit either
 * decodes a block field by field, appending at rowCount, or, when a previous version held a block
 * with the same fingerprint and count, queues that block's rows in a run. finish copies the run
 * from the previous columns. A run is flushed before any decoding and must be flushed at the end,
 * so rows stay in chain order. Text and bytes are interned into per-column dictionaries that stay
 * shared with the previous version until a value they lack is added.
 */
#include "ParadoxBlockDecoder.h"

#include "EDBEngineError.h"
#include "ParadoxErrors.h"
#include "ParadoxFieldCodec.h"
#include "ParadoxSideBySide.h"

#include <QtEndian>
#include <bit>
#include <cmath>
#include <cstring>

namespace tfx::paradox {

namespace {

// The day number of the last valid date; later days decode as null.
constexpr qint32 lastDayNumber = 3652059; // 9999-12-31
// Milliseconds in a day: the range of a Time value and the size of one day in a Timestamp.
constexpr qint64 msPerDay = 86400000;

inline quint32 be16(const uchar* p)
{
    return (quint32(p[0]) << 8) | p[1];
}

inline quint32 be32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

inline quint64 be64(const uchar* p)
{
    quint64 v;
    std::memcpy(&v, p, 8);
    // An unaligned 8-byte read, turned from big-endian order into a host integer.
    return qFromBigEndian(v);
}

// Number, Money and Timestamp: see encodeDouble. nullopt-free for speed: `null` says. Without
// a branch on the sign: quantities in and out of stock come in no order a branch could learn.
inline double decodeDoubleFast(const uchar* p, bool& null)
{
    quint64 bits = be64(p);
    // All-zero bytes mean no value.
    null = bits == 0;
    // A value stored with its top bit set was positive: that bit is cleared; any other had all
    // its bits flipped.
    const quint64 positive = bits >> 63;
    // For stored bits 0xC000000000000000 (top bit set), positive is 1, the mask is the top bit
    // alone, and the result is 0x4000000000000000, which is 2.0. For stored bits with the top bit
    // clear, positive - 1 is all ones, so every bit flips.
    bits ^= (positive - 1) | (quint64(1) << 63);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

} // namespace

BlockDecoder::BlockDecoder(TableData& table, const TableData* previous)
    : m_table(table), m_header(table.header), m_previous(previous),
      m_sharedValues(size_t(table.header.fields.size()), previous != nullptr)
{
    // Every column starts out marked as sharing its dictionary with the previous version, when
    // there is one.
    if (!previous)
        return;
    m_reusable.reserve(previous->decodedBlocks.size());
    // Among blocks with equal fingerprints, emplace keeps the first.
    for (const DecodedBlock& b : previous->decodedBlocks)
        m_reusable.emplace(b.print, b);
}

void BlockDecoder::visit(const BlockVisit& b)
{
    // The bytes of the block's records. The fingerprint covers only these bytes, never the rest of
    // the block.
    const size_t recordBytes = size_t(b.count) * size_t(m_header.recordSize);
    const uchar* bytes = nullptr;
    BlockPrint print;
    // A fingerprint worked out ahead by the source spares reading the block when its rows can be
    // copied.
    if (const BlockPrint* ahead = b.source->print(b.number)) {
        print = *ahead;
    } else {
        bytes = b.block();
        print = BlockPrint::of(bytes + 6, recordBytes);
    }
    // The row the block's first record gets: rows already decoded plus rows queued for copying.
    const size_t first = size_t(m_table.rowCount) + m_runCount;
    m_table.decodedBlocks.push_back(DecodedBlock{print, quint32(first), quint32(b.count)});
    if (m_previous) {
        if (const DecodedBlock* kept = reusable(print, quint32(b.count))) {
            // The rows are queued rather than copied now, so that neighbouring reused blocks join
            // one run.
            copyLater(kept->firstRow, size_t(b.count));
            return;
        }
    }
    if (!bytes) {
        // What is kept for the next read is the print of the bytes decoded.
        bytes = b.block();
        m_table.decodedBlocks.back().print = BlockPrint::of(bytes + 6, recordBytes);
    }
    // Queued rows come earlier in the chain, so they must be appended before this block's rows.
    finish();
    const size_t row = size_t(m_table.rowCount);
    for (int c = 0; c < m_header.fields.size(); ++c) {
        // A field not decoded is skipped; its arrays do not grow.
        if (m_table.decodes(c))
            decodeField(c, bytes + 6, b.count, row);
    }
    m_table.rowCount += b.count;
    // Adjacent ranges merge: decoding rows 0 to 10 and then 10 to 25 leaves one range, 0 to 25.
    if (!m_decoded.empty() && m_decoded.back().second == row)
        m_decoded.back().second = quint32(row + size_t(b.count));
    else
        m_decoded.emplace_back(quint32(row), quint32(row + size_t(b.count)));
}

// This reads m_previous, so it needs a previous version. Rows are compared by the same index in
// both versions, and copied rows are not compared because their bytes match.
std::vector<bool> BlockDecoder::changedColumns() const
{
    std::vector<bool> changed(size_t(m_header.fields.size()), false);
    for (int c = 0; c < m_header.fields.size(); ++c) {
        if (!m_table.decodes(c)) {
            // A field not decoded counts as changed, since none of its values are known.
            changed[size_t(c)] = true; // nothing of it is known
            continue;
        }
        const ColumnData& a = m_table.columns[size_t(c)];
        const ColumnData& b = m_previous->columns[size_t(c)];
        const size_t width = size_t(m_header.fields[c].length);
        for (const auto& [first, end] : m_decoded) {
            // Scanning a column stops at its first differing row.
            for (size_t r = first; r < end && !changed[size_t(c)]; ++r) {
                bool same = a.nulls[r] == b.nulls[r];
                switch (storageOf(m_header.fields[c].type)) {
                case Storage::Integer:
                    same = same && a.ints[r] == b.ints[r];
                    break;
                case Storage::Real:
                    // Bits are compared, not values, so NaN and signed zeros compare by their
                    // representation.
                    same = same && std::memcmp(&a.reals[r], &b.reals[r], sizeof(double)) == 0;
                    break;
                case Storage::Text:
                case Storage::Bytes:
                    // Dictionaries are compared by pointer. Once intern has copied a column's
                    // dictionary, its first decoded row counts as changed.
                    same = same && a.values == b.values && a.ids[r] == b.ids[r];
                    break;
                case Storage::Blob:
                    // Blob fields are compared by their raw field bytes.
                    same = same && a.slot(r, width) == b.slot(r, width);
                    break;
                }
                changed[size_t(c)] = !same;
            }
        }
    }
    return changed;
}

const DecodedBlock* BlockDecoder::reusable(const BlockPrint& print, quint32 count) const
{
    // The index of the block just pushed in visit, which is its place in the chain.
    const size_t place = m_table.decodedBlocks.size() - 1;
    const auto& before = m_previous->decodedBlocks;
    const DecodedBlock* kept = nullptr;
    if (place < before.size() && before[place].print == print) {
        kept = &before[place];
    } else {
        const auto found = m_reusable.find(print);
        kept = found != m_reusable.end() ? &found->second : nullptr;
    }
    // A block with the same fingerprint but another record count is not reused.
    return kept && kept->count == count ? kept : nullptr;
}

void BlockDecoder::finish()
{
    // With nothing queued, this does nothing, so it can be called freely before decoding and at
    // the end.
    if (m_runCount == 0)
        return;
    // A long run, most of a large table read again after a sale, is copied by two threads, each
    // taking whole fields, about half of the bytes.
    std::vector<int> decoded;
    for (int c = 0; c < m_header.fields.size(); ++c) {
        if (m_table.decodes(c))
            decoded.push_back(c);
    }
    // Below rowsWorthTwoThreads rows, every field is copied on this thread.
    const std::array<std::vector<int>, 2> fields =
        m_runCount >= rowsWorthTwoThreads ? fieldsInHalves(m_header, decoded)
                                          : std::array<std::vector<int>, 2>{decoded, {}};
    const auto copy = [&](const std::vector<int>& which) {
        for (const int c : which)
            copyRows(c, m_runFirst, m_runCount);
    };
    if (fields[1].empty())
        copy(fields[0]);
    else
        runSideBySide([&] { copy(fields[1]); }, [&] { copy(fields[0]); });
    // rowCount grows only after the copy. Rows queued later are placed after it.
    m_table.rowCount += qsizetype(m_runCount);
    m_runCount = 0;
}

void BlockDecoder::decodeField(int c, const uchar* records, int count, size_t first)
{
    const FieldInfo& f = m_header.fields[c];
    ColumnData& col = m_table.columns[size_t(c)];
    const int rs = m_header.recordSize;
    // p steps through one field of each record, recordSize bytes apart.
    const uchar* p = records + f.offset;
    col.nulls.resize(first + size_t(count));
    quint8* nulls = col.nulls.data() + first;
    qint32* ints = nullptr;
    double* reals = nullptr;
    switch (storageOf(f.type)) {
    case Storage::Integer:
        col.ints.resize(first + size_t(count));
        ints = col.ints.data() + first;
        break;
    case Storage::Real:
        col.reals.resize(first + size_t(count));
        reals = col.reals.data() + first;
        break;
    default:
        break;
    }
    switch (f.type) {
    case PxType::Short:
        for (int r = 0; r < count; ++r, p += rs) {
            const quint32 u = be16(p);
            nulls[r] = u == 0;
            // Values are stored with a 0x8000 offset. Stored 0x8005 gives 5, 0x7FFF gives -1, and
            // 0 is null.
            ints[r] = qint32(qint64(u) - 0x8000);
        }
        break;
    case PxType::Long:
    case PxType::AutoInc:
        for (int r = 0; r < count; ++r, p += rs) {
            const quint32 u = be32(p);
            nulls[r] = u == 0;
            // The same offset scheme on 32 bits: stored 0x80000001 gives 1.
            ints[r] = qint32(qint64(u) - 0x80000000LL);
        }
        break;
    case PxType::Date:
        for (int r = 0; r < count; ++r, p += rs) {
            const qint64 day = qint64(be32(p)) - 0x80000000LL;
            // A day outside 1 to lastDayNumber is null and stored as 0.
            const bool valid = be32(p) != 0 && day >= 1 && day <= lastDayNumber;
            nulls[r] = !valid;
            ints[r] = valid ? qint32(day) : 0;
        }
        break;
    case PxType::Time:
        for (int r = 0; r < count; ++r, p += rs) {
            const qint64 ms = qint64(be32(p)) - 0x80000000LL;
            // A Time is milliseconds since midnight and must fall within one day.
            const bool valid = be32(p) != 0 && ms >= 0 && ms < msPerDay;
            nulls[r] = !valid;
            ints[r] = valid ? qint32(ms) : 0;
        }
        break;
    case PxType::Logical:
        for (int r = 0; r < count; ++r, p += rs) {
            nulls[r] = *p != 0x80 && *p != 0x81; // any other byte is no value
            // The value is stored as 0 for false and 1 for true.
            ints[r] = *p == 0x81;
        }
        break;
    case PxType::Number:
    case PxType::Money:
        for (int r = 0; r < count; ++r, p += rs) {
            bool null;
            const double v = decodeDoubleFast(p, null);
            // A NaN is taken as no value.
            const bool valid = !null && !std::isnan(v);
            nulls[r] = !valid;
            reals[r] = valid ? v : 0.0;
        }
        break;
    case PxType::Timestamp:
        for (int r = 0; r < count; ++r, p += rs) {
            bool null;
            const double v = decodeDoubleFast(p, null);
            // A Timestamp in milliseconds must lie from the start of day 1 to the end of the last
            // valid day.
            const bool valid =
                !null && v >= double(msPerDay) && v < double(lastDayNumber + 1) * msPerDay;
            nulls[r] = !valid;
            reals[r] = valid ? v : 0.0;
        }
        break;
    case PxType::BCD:
        for (int r = 0; r < count; ++r, p += rs) {
            // The field's size byte is passed to decodeBcd, and an empty result is null.
            const auto v = decodeBcd(p, f.sizeByte);
            nulls[r] = !v;
            reals[r] = v ? *v : 0.0;
        }
        break;
    case PxType::Alpha:
        // One-byte fields take a path that looks each byte value up only once.
        if (f.length == 1)
            decodeOneByteText(c, p, count, first, nulls);
        else
            decodeText(c, p, count, first, nulls);
        break;
    case PxType::Bytes: {
        quint32* ids = growIds(col, first, count);
        for (int r = 0; r < count; ++r, p += rs) {
            // An all-zero field is null and is interned as an empty value.
            const bool null = isAllZero(p, f.length);
            nulls[r] = null;
            const std::string_view value(reinterpret_cast<const char*>(p),
                                         null ? 0 : size_t(f.length));
            ids[r] = intern(c, col, value, TextDictionary::probeOf(value));
        }
        checkSize(*col.values);
        break;
    }
    case PxType::Memo:
    case PxType::Blob:
    case PxType::FmtMemo:
    case PxType::Ole:
    case PxType::Graphic:
        for (int r = 0; r < count; ++r, p += rs) {
            // The last ten bytes of the field describe the stored value. Bytes 4 to 7 of them hold
            // a little-endian length, and a length of 0 means null.
            const uchar* d = p + f.length - 10;
            const quint32 length = quint32(d[4]) | (quint32(d[5]) << 8) | (quint32(d[6]) << 16) |
                                   (quint32(d[7]) << 24);
            nulls[r] = length == 0;
            // The whole field is kept raw in blobSlots, one slot per row.
            col.blobSlots.append(reinterpret_cast<const char*>(p), size_t(f.length));
        }
        break;
    }
}

void BlockDecoder::decodeText(int c, const uchar* p, int count, size_t first, quint8* nulls)
{
    const FieldInfo& f = m_header.fields[c];
    ColumnData& col = m_table.columns[size_t(c)];
    quint32* ids = growIds(col, first, count);
    const int rs = m_header.recordSize;
    // First the block's texts, each looked up ahead; then their ids, by then mostly in the
    // cache. Plain ASCII is looked up where it lies in the block, other text in its UTF-8 form
    // in m_scratch, given room for the whole block so that it never moves. A row repeating the
    // value before it (a flag, a unit) is not looked up again.
    m_scratch.clear();
    // Reserving the largest possible UTF-8 size keeps m_scratch from reallocating, so the views
    // into it in m_texts stay valid until interning.
    m_scratch.reserve(size_t(count) * f.length * TextCodec::maxUtf8PerByte);
    m_texts.resize(size_t(count));
    // A value of up to seven plain ASCII bytes ends within the first eight bytes of its field
    // (or its field is shorter): its length and key come from one word, without a byte-by-byte
    // search, check and copy.
    const bool byWord = std::endian::native == std::endian::little && m_header.codec.keepsAscii();
    const size_t wordBytes = qMin<size_t>(f.length, 8);
    constexpr quint64 lows = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    constexpr quint64 noKey = ~quint64(0); // never a short value's key
    const TextDictionary& values = *col.values;
    const uchar* last = nullptr;
    size_t lastLength = 0;
    quint64 lastKey = noKey;
    for (int r = 0; r < count; ++r, p += rs) {
        PendingText& t = m_texts[size_t(r)];
        if (byWord) {
            quint64 word = 0;
            // A field shorter than eight bytes is read byte by byte, so nothing past the field is
            // read.
            if (wordBytes == 8) {
                std::memcpy(&word, p, 8);
            } else {
                for (size_t i = 0; i < wordBytes; ++i)
                    word |= quint64(p[i]) << (8 * i);
            }
            // This sets the high bit of each zero byte. Borrows can mark bytes above the first
            // zero, so only the lowest mark is used.
            const quint64 zeros = (word - lows) & ~word & highs; // the first is exact
            // For "AB" followed by a zero byte, the lowest mark is bit 23, and 23 / 8 gives length
            // 2. With no zero in the word, the length is 8.
            const size_t length = zeros ? size_t(std::countr_zero(zeros)) / 8 : 8;
            if (length <= TextDictionary::shortLength &&
                (word & ((quint64(1) << (8 * length)) - 1) & highs) == 0) {
                nulls[r] = length == 0;
                const TextDictionary::Probe probe = TextDictionary::probeOfShort(word, length);
                // A repeat is found by key alone. noKey after a long value keeps a short value
                // from matching it.
                t.repeat = probe.key == lastKey;
                if (!t.repeat) {
                    values.prefetch(probe);
                    t.text = std::string_view(reinterpret_cast<const char*>(p), length);
                    t.probe = probe;
                    last = p;
                    lastLength = length;
                    lastKey = probe.key;
                }
                continue;
            }
        }
        // A value ends at its first zero byte, or at the end of the field.
        const void* nul = std::memchr(p, 0, size_t(f.length));
        const size_t length = nul ? size_t(static_cast<const uchar*>(nul) - p) : f.length;
        nulls[r] = length == 0;
        // A long value repeats only if its raw bytes equal those of the last value looked up.
        t.repeat = last && length == lastLength && std::memcmp(p, last, length) == 0;
        if (t.repeat)
            continue;
        t.text = m_header.codec.utf8View(p, qsizetype(length), m_scratch);
        t.probe = TextDictionary::probeOf(t.text);
        values.prefetch(t.probe);
        last = p;
        lastLength = length;
        // The next short value must not match this long one by key.
        lastKey = noKey;
    }
    // The first row is never a repeat, because last is null and lastKey is noKey, so id is set
    // before it is reused.
    quint32 id = 0;
    for (int r = 0; r < count; ++r) {
        const PendingText& t = m_texts[size_t(r)];
        if (!t.repeat)
            id = m_sharedValues[size_t(c)] ? intern(c, col, t.text, t.probe)
                                           : col.values->intern(t.text, t.probe);
        ids[r] = id;
    }
    checkSize(*col.values);
}

// A field one byte long holds at most 256 values, a flag or a grade: each byte is looked up
// once, the first time it is met, so ids still follow the order of first appearance.
void BlockDecoder::decodeOneByteText(int c, const uchar* p, int count, size_t first, quint8* nulls)
{
    ColumnData& col = m_table.columns[size_t(c)];
    quint32* ids = growIds(col, first, count);
    const int rs = m_header.recordSize;
    // m_byteIds is made the first time a one-byte field is met, with a table for every column. It
    // lasts across blocks, so each byte is looked up once per decoder.
    if (m_byteIds.empty())
        m_byteIds.resize(size_t(m_header.fields.size()));
    std::array<quint32, 256>& known = m_byteIds[size_t(c)];
    for (int r = 0; r < count; ++r, p += rs) {
        const uchar byte = *p;
        nulls[r] = byte == 0;
        quint32& idPlusOne = known[byte];
        if (idPlusOne == 0) {
            m_scratch.clear();
            // Byte 0 is null and is interned as empty text.
            const std::string_view text = m_header.codec.utf8View(p, byte == 0 ? 0 : 1, m_scratch);
            // Ids are stored plus one so that 0 can mean not met yet.
            idPlusOne = 1 + intern(c, col, text, TextDictionary::probeOf(text));
        }
        ids[r] = idPlusOne - 1;
    }
    checkSize(*col.values);
}

quint32 BlockDecoder::intern(int c, ColumnData& col, std::string_view value,
                             const TextDictionary::Probe& probe)
{
    if (m_sharedValues[size_t(c)]) {
        // A value the shared dictionary already holds keeps its id, without copying the
        // dictionary.
        if (const auto id = col.values->find(value))
            return *id;
        // From here on this column owns its own copy, and the previous version's dictionary stays
        // as it was.
        col.values = std::make_shared<TextDictionary>(*col.values);
        m_sharedValues[size_t(c)] = false;
    }
    return col.values->intern(value, probe);
}

void BlockDecoder::copyLater(size_t first, size_t count)
{
    // Rows taken from anywhere but the place they now land change the numbering, and sameNumbering
    // then reports false.
    if (first != size_t(m_table.rowCount) + m_runCount)
        m_rowsKeptTheirPlace = false;
    // Rows that follow the run in the previous version extend it. A run of 50 rows from row 100
    // grows when the next kept block starts at row 150.
    if (m_runCount > 0 && m_runFirst + m_runCount == first) {
        m_runCount += count;
        return;
    }
    // Anything else first flushes the current run.
    finish();
    m_runFirst = first;
    m_runCount = count;
}

void BlockDecoder::copyRows(int c, size_t first, size_t count)
{
    const FieldInfo& f = m_header.fields[c];
    m_table.columns[size_t(c)].appendRows(m_previous->columns[size_t(c)], storageOf(f.type),
                                          size_t(f.length), first, count);
}

quint32* BlockDecoder::growIds(ColumnData& col, size_t first, int count)
{
    col.ids.resize(first + size_t(count));
    return col.ids.data() + first;
}

void BlockDecoder::checkSize(const TextDictionary& values)
{
    // Dictionary offsets are 32-bit, so a total above 0x7FFFFFFF bytes cannot be addressed.
    if (values.byteSize() > 0x7FFFFFFFu)
        throwFileError(dbierr::ReadError, QStringLiteral("Table too large."), m_header.path);
}

} // namespace tfx::paradox
