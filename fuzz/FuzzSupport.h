#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

// A folder of this fuzzing process, made on first use and removed at exit.
QString FuzzFolder();

// Writes the bytes to a file of that name in FuzzFolder(), replacing it, and
// returns its path.
QString WriteFuzzFile(const QString &name, const QByteArray &bytes);

inline QByteArray FuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Reports a broken property with the values that show it and stops, so that
// libFuzzer keeps the input.
[[noreturn]] void FuzzFailure(const char *what, const QString &detail = QString());
