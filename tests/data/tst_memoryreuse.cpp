#include "data/MemoryReuse.h"

#include <QtTest>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define STOCKLANE_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STOCKLANE_OWN_ALLOCATOR 1
#endif
#endif

class TestMemoryReuse : public QObject
{
    Q_OBJECT

private slots:
    // A fresh process maps every block above 128 KB on its own and returns it
    // on free. Once the setting is made, a block of a few megabytes, like a
    // list's column storage, comes from the heap and stays there for reuse.
    void largeBlocksComeFromTheHeap()
    {
#if !defined(__GLIBC__)
        QSKIP("the setting exists only with the GNU C library");
#elif defined(STOCKLANE_OWN_ALLOCATOR)
        QSKIP("the address sanitizer brings an allocator of its own");
#else
        KeepFreedMemoryForReuse();
        const size_t mappedBefore = mallinfo2().hblks;
        constexpr size_t kBlockSize = 8 * 1024 * 1024;
        // volatile: the compiler may not leave out an allocation that is used
        char* volatile block = static_cast<char*>(std::malloc(kBlockSize));
        QVERIFY(block);
        block[kBlockSize - 1] = 1;
        const size_t mappedWhileHeld = mallinfo2().hblks;
        std::free(block);
        QCOMPARE(mappedWhileHeld, mappedBefore);
#endif
    }
};

QTEST_GUILESS_MAIN(TestMemoryReuse)
#include "tst_memoryreuse.moc"
