#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct zip;

// Reports how far a long file operation has come (0 to 1); returning false
// asks the operation to stop and leave every file it would replace untouched.
using FileProgress = std::function<bool(double fraction)>;

// One ZIP archive, open for reading or for updating in place. Errors throw
// DataError with a description fit for the user. Changes made for updating are
// written only by commit(); an archive destroyed without commit() stays as it
// was on disk.
class ZipArchive
{
public:
    enum class Mode { Read, Update };

    // Read: the archive must exist and be a ZIP archive. Update: a missing
    // archive is created on commit().
    ZipArchive(const QString &path, Mode mode);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    const QString &path() const { return m_path; }

    // Entry names as stored, in archive order.
    QStringList entryNames() const;

    // Adds the file under entryName, replacing an entry of that name. The file
    // is read on commit(), so it must stay until then.
    void addFile(const QString &sourcePath, const QString &entryName);

    // Writes the changes (through a temporary file beside the archive, renamed
    // over it at the end). False when progress cancelled; the archive on disk
    // is then unchanged.
    bool commit(const FileProgress &progress = {});

    // Extracts every entry into folder by its file name only (see
    // ExtractedFileName); names that reduce to nothing are skipped and files
    // already in the folder are never overwritten. The folder is created when
    // missing. Returns the paths written, or nothing more once progress
    // cancelled (the files written so far are removed again).
    struct Extraction
    {
        QStringList written;
        bool cancelled = false;
    };
    Extraction extractAll(const QString &folder, const FileProgress &progress = {});

    // The file name an entry is extracted to: the part after its last "/" or
    // "\", or the empty text for names that are empty, "." or "..".
    static QString ExtractedFileName(const QString &entryName);

private:
    QString errorText() const;

    QString m_path;
    zip *m_archive = nullptr;
};
