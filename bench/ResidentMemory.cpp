/*
 * Reads the process's resident and peak resident size in kB from Linux /proc/self/status, resets
 * the peak through clear_refs, and reports the glibc heap bytes in use.
 */
#include "ResidentMemory.h"

#include <QFile>

#include <malloc.h>

namespace {

qint64 StatusValueKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

namespace ResidentMemory {

qint64 currentKb()
{
    return StatusValueKb("VmRSS");
}

qint64 peakKb()
{
    return StatusValueKb("VmHWM");
}

bool resetPeak()
{
    // Writing 5 to clear_refs resets the peak resident size (VmHWM).
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

qint64 heapInUseBytes()
{
    const struct mallinfo2 info = mallinfo2();
    // Bytes handed out from the arena plus those in memory-mapped blocks.
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

} // namespace ResidentMemory
