#include "TextFolding.h"

#include <QChar>
#include <QtEndian>

#include <algorithm>
#include <bit>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The one to seven bytes at `in` as a little-endian number, read with
// overlapping loads of their first and last bytes: copying a varying number
// of bytes and reading them back as one number stalls the processor.
quint64 ReadShort(const unsigned char *in, qsizetype available)
{
    if (available >= 4) {
        const quint64 first = qFromLittleEndian<quint32>(in);
        const quint64 last = qFromLittleEndian<quint32>(in + available - 4);
        return first | (last << (8 * (available - 4)));
    }
    if (available <= 0)
        return 0;
    return quint64(in[0]) | (quint64(in[available / 2]) << (8 * (available / 2))) |
           (quint64(in[available - 1]) << (8 * (available - 1)));
}

// Folds the one character at `in` that is not plain ASCII, or keeps a byte
// that is not valid UTF-8, and returns how many bytes it read.
int FoldCharacter(const unsigned char *in, qsizetype available, char *&out)
{
    const unsigned char lead = in[0];
    if (lead == 0xC3 && available > 1 && (in[1] & 0xC0) == 0x80) {
        // Latin-1 letters, the most common beyond ASCII: the capitals
        // U+00C0 to U+00DE, but for the multiplication sign U+00D7, fold
        // to the code point 32 above; the rest of the block stays.
        const unsigned char second = in[1];
        const bool capital = second <= 0x9E && second != 0x97;
        *out++ = static_cast<char>(lead);
        *out++ = static_cast<char>(capital ? second + 0x20 : second);
        return 2;
    }
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    bool valid = length > 1 && length <= available;
    char32_t codePoint = lead & (0xFF >> (length + 1));
    for (int k = 1; valid && k < length; ++k) {
        if ((in[k] & 0xC0) != 0x80)
            valid = false;
        codePoint = (codePoint << 6) | (in[k] & 0x3F);
    }
    if (!valid) {
        *out++ = static_cast<char>(lead);
        return 1;
    }
    out = PutUtf8(out, QChar::toCaseFolded(codePoint));
    return length;
}

#ifdef __SSE2__

// Sixteen bytes from `in`, of which `available` are the text's: the bytes
// past it read as zeros, and nothing past it is touched.
__m128i ReadBlock(const unsigned char *in, qsizetype available)
{
    if (available >= 16)
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    if (available <= 8)
        return _mm_cvtsi64_si128(static_cast<long long>(
            available == 8 ? qFromLittleEndian<quint64>(in) : ReadShort(in, available)));
    // Nine to fifteen bytes: the first eight, and the last eight moved down
    // over the ones already read.
    const quint64 first = qFromLittleEndian<quint64>(in);
    const quint64 last = qFromLittleEndian<quint64>(in + available - 8) >> (8 * (16 - available));
    return _mm_set_epi64x(static_cast<long long>(last), static_cast<long long>(first));
}

// Folds up to sixteen bytes at once: ASCII, and the two-byte characters of
// U+0080 to U+00FF, whose only foldings are the Latin-1 capitals (32 above)
// and the micro sign. Writes sixteen bytes to `out` and returns how many of
// the bytes read were folded, up to the first byte it leaves to
// FoldCharacter (0 when that is the first).
int FoldBlock(const unsigned char *in, qsizetype available, char *out)
{
    const __m128i block = ReadBlock(in, available);
    const auto bytes = [](char value) { return _mm_set1_epi8(value); };
    const auto mask = [](__m128i lanes) { return _mm_movemask_epi8(lanes); };
    // Signed compares: bytes from 0x80 on are below every ASCII byte.
    const __m128i upper =
        _mm_and_si128(_mm_cmpgt_epi8(block, bytes('A' - 1)), _mm_cmplt_epi8(block, bytes('Z' + 1)));
    __m128i folded = _mm_or_si128(block, _mm_and_si128(upper, bytes(0x20)));
    // No branch on whether the block holds bytes beyond ASCII: about half
    // of the blocks of a column of names do, unpredictably.
    const int high = mask(block);
    const __m128i leadC3 = _mm_cmpeq_epi8(block, bytes(char(0xC3)));
    const int leadsC2 = mask(_mm_cmpeq_epi8(block, bytes(char(0xC2))));
    const int continuations = mask(_mm_cmplt_epi8(block, bytes(char(0xC0))));
    const int beforeMicro = mask(_mm_cmpeq_epi8(block, bytes(char(0xB5)))) >> 1;
    // Leads of whole pairs within the block, but for the micro sign (C2 B5,
    // which folds to a Greek letter).
    const int pairs = ((leadsC2 & ~beforeMicro) | mask(leadC3)) & (continuations >> 1);
    const int left = high & ~(pairs | pairs << 1);
    const int done = std::min(static_cast<int>(std::min<qsizetype>(available, 16)),
                              std::countr_zero(static_cast<unsigned>(left) | 0x10000u));
    // The capitals: a second byte of 0x80 to 0x9E after C3, but for 0x97.
    const __m128i afterC3 = _mm_slli_si128(leadC3, 1);
    const __m128i capital = _mm_andnot_si128(_mm_cmpeq_epi8(block, bytes(char(0x97))),
                                             _mm_and_si128(afterC3, _mm_cmplt_epi8(block, bytes(char(0x9F)))));
    folded = _mm_or_si128(folded, _mm_and_si128(capital, bytes(0x20)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), folded);
    return done;
}

#else

// Eight ASCII bytes with "A" to "Z" lowered, all at once: a byte gets 0x20
// added where it is at least "A" and not above "Z".
quint64 LowerAscii(quint64 bytes)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    const quint64 atLeastA = bytes + ones * (0x80 - 'A');
    const quint64 aboveZ = bytes + ones * (0x80 - 'Z' - 1);
    return bytes | (((atLeastA ^ aboveZ) & (ones * 0x80)) >> 2);
}

// Folds the ASCII bytes at the start of `in`, up to eight of them, at once and
// returns how many there were. All eight bytes of `out` are written.
int FoldBlock(const unsigned char *in, qsizetype available, char *out)
{
    const quint64 word = available >= 8 ? qFromLittleEndian<quint64>(in) : ReadShort(in, available);
    const quint64 high = word & 0x8080808080808080ULL;
    const int ascii = std::min<int>(high == 0 ? 8 : std::countr_zero(high) / 8, static_cast<int>(available));
    const quint64 asciiBytes = ascii == 8 ? word : word & ((quint64(1) << (8 * ascii)) - 1);
    qToLittleEndian(LowerAscii(asciiBytes), out);
    return ascii;
}

#endif

// Folds `utf8` into `out` and returns the end of the folded text; when
// sameLength is set, returns nullptr at the first character whose folding
// has another length than the character itself.
template<bool sameLength>
char *Fold(char *out, QByteArrayView utf8)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype size = utf8.size();
    for (qsizetype i = 0; i < size;) {
        const int folded = FoldBlock(bytes + i, size - i, out);
        // A branch, not an addition of `folded`: the next block's read
        // then need not wait for this block's folding to be worked out.
        if (folded == 16) {
            out += 16;
            i += 16;
            continue;
        }
        out += folded;
        i += folded;
        if (i < size && bytes[i] >= 0x80) {
            const char *const before = out;
            const int read = FoldCharacter(bytes + i, size - i, out);
            if constexpr (sameLength) {
                if (out - before != read)
                    return nullptr;
            }
            i += read;
        }
    }
    return out;
}

} // namespace

char *FoldInto(char *out, QByteArrayView utf8)
{
    return Fold<false>(out, utf8);
}

bool FoldKeepingPositions(char *out, QByteArrayView utf8)
{
    return Fold<true>(out, utf8) != nullptr;
}

bool FoldedEquals(QByteArrayView utf8, std::string_view folded)
{
    // Folding at most doubles the length and never shrinks a text below a
    // third of it (a three-byte character may fold into one byte).
    const size_t size = static_cast<size_t>(utf8.size());
    if (size > 3 * folded.size() || 2 * size < folded.size())
        return false;
    char stackBuffer[256];
    std::string heapBuffer;
    char *buffer = stackBuffer;
    if (FoldedRoom(size) > sizeof stackBuffer) {
        heapBuffer.resize(FoldedRoom(size));
        buffer = heapBuffer.data();
    }
    const char *end = FoldInto(buffer, utf8);
    return std::string_view(buffer, static_cast<size_t>(end - buffer)) == folded;
}

std::string FoldedText(QByteArrayView utf8)
{
    std::string folded(FoldedRoom(static_cast<size_t>(utf8.size())), '\0');
    folded.resize(static_cast<size_t>(FoldInto(folded.data(), utf8) - folded.data()));
    return folded;
}
