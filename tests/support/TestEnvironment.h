#pragma once

// Scoped changes to the test process: environment variables, file size and
// address space limits.

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

// Sets or unsets an environment variable for one scope.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char *name, const QByteArray *value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvironmentOverride()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentOverride(const EnvironmentOverride &) = delete;
    EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// Limits the size of files this process may write, so that a write fails
// half-way even for root, for whom read-only folders are writable.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool isActive() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

// Lets the process map only a little more memory than it has mapped now, so
// that a large allocation made inside the scope fails (std::bad_alloc from Qt's
// containers). Not active under AddressSanitizer, whose allocator needs room.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(rlim_t spareBytes)
    {
#if defined(__SANITIZE_ADDRESS__)
        Q_UNUSED(spareBytes);
#else
        unsigned long mappedPages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &mappedPages) != 1)
                mappedPages = 0;
            std::fclose(statm);
        }
        if (mappedPages == 0 || getrlimit(RLIMIT_AS, &m_old) != 0)
            return;
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(mappedPages) * rlim_t(sysconf(_SC_PAGESIZE)) + spareBytes;
        m_active = setrlimit(RLIMIT_AS, &limit) == 0;
#endif
    }
    ~AddressSpaceLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_AS, &m_old);
    }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;
    bool isActive() const { return m_active; }

private:
    rlimit m_old{};
    bool m_active = false;
};
