#pragma once

#include <QByteArrayView>

#include <string>
#include <string_view>

// Text compared without regard to case, as UTF-8 bytes: each code point is
// replaced by its simple case folding, so two texts are equal without regard
// to case exactly when their folded bytes are equal, and the folded bytes
// order them. Bytes that are not valid UTF-8 are kept as they are.

// The room the folded text of `bytes` bytes may need: twice as many, and
// sixteen more that FoldInto may write past the end of what it returns.
constexpr size_t FoldedRoom(size_t bytes)
{
    return 2 * bytes + 16;
}

// Writes the folded text into `out`, which has FoldedRoom(utf8.size()) bytes,
// and returns the end of the text: at most two bytes for each byte read.
char *FoldInto(char *out, QByteArrayView utf8);

// The same, for a text in which every character folds into as many bytes as
// it has (as ASCII and the Latin-1 letters do), so that each byte of the
// folded text stands where it stands in `utf8`. Returns false, with `out`
// partly written, at the first character that folds into another length.
bool FoldKeepingPositions(char *out, QByteArrayView utf8);

std::string FoldedText(QByteArrayView utf8);

// Whether the text folds to `folded`.
bool FoldedEquals(QByteArrayView utf8, std::string_view folded);
