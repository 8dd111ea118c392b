#include "TextFolding.h"

#include <QChar>
#include <QtEndian>

#include <algorithm>
#include <bit>

#include <cstring>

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

// Folds the ASCII bytes at the start of `in`, up to eight of them, at once and
// returns how many there were. The last bytes of a text are read padded with
// zeros; all eight bytes of `out` are written.
int FoldAsciiRun(const unsigned char *in, qsizetype available, char *out)
{
    const quint64 word = available >= 8 ? qFromLittleEndian<quint64>(in) : ReadShort(in, available);
    const quint64 high = word & 0x8080808080808080ULL;
    const int ascii = std::min<int>(high == 0 ? 8 : std::countr_zero(high) / 8, static_cast<int>(available));
    const quint64 asciiBytes = ascii == 8 ? word : word & ((quint64(1) << (8 * ascii)) - 1);
    qToLittleEndian(LowerAscii(asciiBytes), out);
    return ascii;
}

} // namespace

char *FoldInto(char *out, QByteArrayView utf8)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype size = utf8.size();
    for (qsizetype i = 0; i < size;) {
        const int ascii = FoldAsciiRun(bytes + i, size - i, out);
        if (ascii > 0) {
            out += ascii;
            i += ascii;
            continue;
        }
        const unsigned char lead = bytes[i];
        if (lead == 0xC3 && i + 1 < size && (bytes[i + 1] & 0xC0) == 0x80) {
            // Latin-1 letters, the most common beyond ASCII: the capitals
            // U+00C0 to U+00DE, but for the multiplication sign U+00D7, fold
            // to the code point 32 above; the rest of the block stays.
            const unsigned char second = bytes[i + 1];
            const bool capital = second <= 0x9E && second != 0x97;
            *out++ = static_cast<char>(lead);
            *out++ = static_cast<char>(capital ? second + 0x20 : second);
            i += 2;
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
