/*
 * Wraps libzip to open, write and extract ZIP archives, turning each libzip failure into a
 * DataError that carries libzip's own message. The constructor opens the archive. In write mode,
 * addFile only queues files, and nothing reaches the disk until commit closes the archive; commit
 * reports progress and lets the caller cancel through a CommitState that it shares with two libzip
 * callbacks. extractAll first plans every entry: it keeps only the last part of each name and
 * skips any entry that would overwrite a file. It then checks free space against the declared
 * sizes and streams each entry out. On any failure or cancel it removes every file it wrote. The
 * destructor discards whatever was not committed.
 */
#include "ZipArchive.h"

#include "DataError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <zip.h>

#include <vector>

namespace {

// Turns a libzip error code, as zip_open returns it, into libzip's text; the temporary error
// object has to be finalised after its text is copied.
QString ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// What commit() hands to libzip's callbacks.
struct CommitState
{
    const FileProgress *progress = nullptr;
    bool cancelled = false;
};

// Once the caller's progress function returns false, it is not asked again and cancelled stays
// set; CommitCancel then answers 1, which makes libzip stop the close. An empty progress function
// is never called.
void CommitProgress(zip_t *, double fraction, void *state)
{
    auto *commit = static_cast<CommitState *>(state);
    if (!commit->cancelled && *commit->progress && !(*commit->progress)(fraction))
        commit->cancelled = true;
}

int CommitCancel(zip_t *, void *state)
{
    return static_cast<CommitState *>(state)->cancelled ? 1 : 0;
}

// One entry opened for reading; closed when destroyed.
class ZipEntryReader
{
public:
    // Opens the entry by index with no flags; isOpen tells whether libzip gave a handle, and the
    // destructor closes only a handle it got.
    ZipEntryReader(zip_t *archive, zip_uint64_t index) : m_file(zip_fopen_index(archive, index, 0)) {}
    ~ZipEntryReader()
    {
        if (m_file)
            zip_fclose(m_file);
    }
    ZipEntryReader(const ZipEntryReader &) = delete;
    ZipEntryReader &operator=(const ZipEntryReader &) = delete;

    bool isOpen() const { return m_file != nullptr; }
    zip_int64_t read(char *buffer, zip_uint64_t size) { return zip_fread(m_file, buffer, size); }
    QString errorText() const { return QString::fromUtf8(zip_error_strerror(zip_file_get_error(m_file))); }

private:
    zip_file_t *m_file = nullptr;
};

} // namespace

// Read mode checks first that the path is a file, so a missing archive gets its own message.
// ZIP_CHECKCONS makes libzip check the archive's consistency, so a damaged file fails as NOZIP or
// INCONS and gets the "damaged" message. Write mode creates the archive when it is absent.
ZipArchive::ZipArchive(const QString &path, Mode mode) : m_path(path)
{
    if (mode == Mode::Read && !QFileInfo(path).isFile())
        throw DataError(QStringLiteral("Could not find file '%1'.").arg(path));
    const int flags = ZIP_CHECKCONS | (mode == Mode::Read ? ZIP_RDONLY : ZIP_CREATE);
    int code = ZIP_ER_OK;
    m_archive = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!m_archive) {
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
            throw DataError(QStringLiteral("'%1' is not a ZIP archive or is damaged (%2).")
                                .arg(path, ZipErrorText(code)));
        throw DataError(QStringLiteral("Cannot open the archive '%1': %2").arg(path, ZipErrorText(code)));
    }
}

// m_archive is null after commit; otherwise discarding drops every change that was not committed
// and leaves the file on disk untouched.
ZipArchive::~ZipArchive()
{
    if (m_archive)
        zip_discard(m_archive);
}

QString ZipArchive::errorText() const
{
    return QString::fromUtf8(zip_strerror(m_archive));
}

QStringList ZipArchive::entryNames() const
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        names << (name ? QString::fromUtf8(name) : QString());
    }
    return names;
}

// Once zip_file_add succeeds, libzip owns the source; only when it fails must the source be freed
// here. ZIP_FL_OVERWRITE replaces an earlier entry of the same name.
void ZipArchive::addFile(const QString &sourcePath, const QString &entryName)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_file_create(QFile::encodeName(sourcePath).constData(), 0, 0, &error);
    if (!source) {
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw DataError(QStringLiteral("Cannot read '%1': %2").arg(sourcePath, text));
    }
    zip_error_fini(&error);
    const zip_int64_t index =
        zip_file_add(m_archive, entryName.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw DataError(QStringLiteral("Cannot add '%1' to '%2': %3").arg(sourcePath, m_path, errorText()));
    }
    // zlib's usual level: libzip's default, the strongest, takes about three
    // times as long on a database for an archive hardly any smaller.
    zip_set_file_compression(m_archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
}

// Returns true when the archive was written, false when the user cancelled, and throws otherwise.
// In every case the archive ends up closed, so commit must be the last call on this object.
// Progress is reported at every half percent of the work.
bool ZipArchive::commit(const FileProgress &progress)
{
    CommitState state{&progress, false};
    zip_register_progress_callback_with_state(m_archive, 0.005, CommitProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(m_archive, CommitCancel, nullptr, &state);
    if (zip_close(m_archive) == 0) {
        m_archive = nullptr;
        return true;
    }
    // The archive stays open after a failed close: drop the changes, which
    // leaves the file on disk as it was.
    const bool cancelled =
        state.cancelled || zip_error_code_zip(zip_get_error(m_archive)) == ZIP_ER_CANCELLED;
    const QString text = errorText();
    // state lives on this stack frame, so both callbacks are unregistered before zip_discard to
    // leave libzip no pointer to it.
    zip_register_progress_callback_with_state(m_archive, 0, nullptr, nullptr, nullptr);
    zip_register_cancel_callback_with_state(m_archive, nullptr, nullptr, nullptr);
    zip_discard(m_archive);
    m_archive = nullptr;
    if (cancelled)
        return false;
    throw DataError(QStringLiteral("Cannot write the archive '%1': %2").arg(m_path, text));
}

// Keeps only the part after the last slash or backslash, so no entry can land outside the target
// folder. For example, "a/b\\c.db" gives "c.db", while "dir/", "." and ".." give the empty text,
// which extractAll skips.
QString ZipArchive::ExtractedFileName(const QString &entryName)
{
    const qsizetype cut =
        std::max(entryName.lastIndexOf(QLatin1Char('/')), entryName.lastIndexOf(QLatin1Char('\\')));
    const QString name = entryName.mid(cut + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

ZipArchive::Extraction ZipArchive::extractAll(const QString &folder, const FileProgress &progress)
{
    if (!QDir().mkpath(folder))
        throw DataError(QStringLiteral("Cannot create the folder '%1'.").arg(folder));

    struct Planned
    {
        zip_uint64_t index;
        QString target;
        zip_uint64_t size;
    };
    std::vector<Planned> plan;
    QStringList planned;
    zip_uint64_t needed = 0;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        if (zip_stat_index(m_archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            throw DataError(QStringLiteral("'%1' is damaged: %2").arg(m_path, errorText()));
        const QString name = ExtractedFileName(QString::fromUtf8(stat.name));
        if (name.isEmpty())
            continue;
        const QString target = QDir(folder).filePath(name);
        // Never overwrite: neither a file already there nor an earlier entry
        // of the same file name.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink() || planned.contains(name))
            continue;
        // An entry whose size libzip does not know is planned as 0 bytes; if that entry then
        // yields any data, the size check in the read loop rejects it as larger than it declares.
        const zip_uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        plan.push_back({index, target, size});
        planned << name;
        needed += size;
    }

    // The free-space check is skipped when the storage cannot be queried; a negative available
    // count is treated as 0.
    const QStorageInfo storage(folder);
    if (storage.isValid() &&
        static_cast<zip_uint64_t>(std::max<qint64>(storage.bytesAvailable(), 0)) < needed)
        throw DataError(QStringLiteral("Not enough free disk space in '%1' to extract '%2' (%3 MB needed).")
                            .arg(folder, m_path)
                            .arg(static_cast<double>(needed) / (1024.0 * 1024.0), 0, 'f', 1));

    Extraction result;
    // Removes only the files this call created, as listed in result.written, including a file that
    // was only partly written.
    const auto undo = [&result] {
        for (const QString &written : std::as_const(result.written))
            QFile::remove(written);
        result.written.clear();
    };
    // One 256 KiB buffer is reused for every entry.
    std::vector<char> buffer(1 << 18);
    zip_uint64_t done = 0;
    for (const Planned &entry : plan) {
        ZipEntryReader reader(m_archive, entry.index);
        if (!reader.isOpen()) {
            const QString text = errorText();
            undo();
            throw DataError(QStringLiteral("'%1' is damaged: %2").arg(m_path, text));
        }
        QFile out(entry.target);
        // NewOnly: fails rather than replace or follow anything put there meanwhile.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const QString text = out.errorString();
            undo();
            throw DataError(QStringLiteral("Cannot write '%1': %2").arg(entry.target, text));
        }
        result.written << entry.target;
        zip_uint64_t entryDone = 0;
        for (;;) {
            const zip_int64_t got = reader.read(buffer.data(), buffer.size());
            if (got == 0)
                break;
            QString failure;
            if (got < 0)
                failure = QStringLiteral("'%1' is damaged: %2").arg(m_path, reader.errorText());
            else if (entryDone + static_cast<zip_uint64_t>(got) > entry.size)
                failure = QStringLiteral("'%1' is damaged: an entry is larger than it declares.").arg(m_path);
            else if (out.write(buffer.data(), got) != got)
                failure = QStringLiteral("Cannot write '%1': %2").arg(entry.target, out.errorString());
            if (!failure.isEmpty()) {
                out.close();
                undo();
                throw DataError(failure);
            }
            entryDone += static_cast<zip_uint64_t>(got);
            done += static_cast<zip_uint64_t>(got);
            // The fraction covers all entries together: after 50 MB of a planned 200 MB it is
            // 0.25. A false answer removes everything written so far and returns with cancelled
            // set and written empty.
            if (progress && needed > 0 &&
                !progress(static_cast<double>(done) / static_cast<double>(needed))) {
                out.close();
                undo();
                result.cancelled = true;
                return result;
            }
        }
        // Flushing before close makes a late write error show up here, so the file is removed
        // rather than kept half written.
        if (!out.flush()) {
            const QString text = out.errorString();
            out.close();
            undo();
            throw DataError(QStringLiteral("Cannot write '%1': %2").arg(entry.target, text));
        }
        out.close();
    }
    return result;
}
