#pragma once

#include "importing/CsvReader.h"
#include "importing/ImportMapping.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class CsvWriter;

// The import of items or companies from a CSV file, beneath any window: the
// file is sampled (how it is read), checked row by row (what is wrong and how
// the first rows will be stored), then written in one transaction. Each step
// reads the file again from its start; none holds the file in memory.

// What happens to a row that matches a record already in the database: an
// item by its bar code, else by its exact name; a company by its exact name.
enum class ExistingRecords {
    Update, // the mapped columns of the record take the row's values
    Skip,   // the record stays as it is, the row is counted as skipped
    Add,    // the row becomes a new record beside the old one
};

struct ImportOptions
{
    ImportKind kind = ImportKind::Items; // the mapping's kind; another is refused as a mapping error
    ExistingRecords existing = ExistingRecords::Update;
    // Rows with a problem are left out and the others imported; otherwise
    // one problem anywhere stops the import before anything is written.
    bool skipRowsWithProblems = false;
    CsvReadOptions read; // encoding and separator; found from the file when not given
    // "." or ","; ImportDecimalMark(separator, locale) when not given.
    std::optional<QChar> decimalMark;
    // Dates are read as yyyy-MM-dd (what the program's CSV export writes) or
    // in this locale's short form; it also decides the decimal mark of a
    // tab-separated file.
    QLocale locale;
    // The date of the receivings that bring in opening quantities.
    QDate importDay = QDate::currentDate();
    // Where the archive made before writing goes; empty: ImportBackupFolder().
    QString backupFolder;
};

// The steps a progress function is told of: done out of total, in bytes of
// the file read (checking, writing) or fractions of 1000 (backing up).
enum class ImportStep { Checking, BackingUp, Writing };

// Returns false to cancel: a cancelled check stops where it is, a cancelled
// write rolls back and leaves the database as it was.
using ImportProgress = std::function<bool(ImportStep step, qint64 done, qint64 total)>;

// --- Reading the file ---------------------------------------------------------

// The start of a file as it will be read: for the choice of the encoding,
// the separator and the decimal mark, and for mapping its columns.
struct ImportFileSample
{
    CsvError error = CsvError::None; // None when the file can be read
    QString errorText;               // one clear message for the user
    CsvEncoding encoding = CsvEncoding::Utf8;
    QChar separator = u',';
    QChar decimalMark = u'.';
    QStringList header;
    QList<QStringList> rows; // the first rows under the header, as read
    bool readable() const { return error == CsvError::None; }
};

ImportFileSample SampleImportFile(const QString &path, const CsvReadOptions &read, const QLocale &locale,
                                  int rowCount = 10);

// --- Checking -------------------------------------------------------------------

enum class ImportProblemKind {
    NotANumber,       // a number field holds text that is no number
    EmptyName,        // the item's or company's name is empty
    TooLong,          // text longer than its column holds
    NotADate,         // a date field holds text that is no date
    DuplicateBarCode, // the bar code is on an earlier row of the file too
};

struct ImportProblem
{
    qint64 row = 0;  // 1 is the first row under the header
    qint64 line = 0; // the line of the file the row begins on
    QString column;  // the column's header in the file (the field's caption when empty)
    ImportProblemKind kind = ImportProblemKind::NotANumber;
    QString reason; // for the user: "'12,x' is not a number"
};

// The first rows as they will be stored: one value per mapped field, a null
// for an empty cell; numbers as doubles, dates as QDate, paths as the text
// of their levels joined by ":".
struct ImportPreview
{
    QList<ImportField> fields;
    QStringList captions; // the fields' captions, as ImportFields gives them
    struct Row
    {
        qint64 row = 0;
        QList<QVariant> values;
        bool hasProblem = false;
    };
    QList<Row> rows;
};

// Problems beyond this many are counted, not listed.
inline constexpr qsizetype kMaxListedImportProblems = 10000;

struct ImportCheck
{
    CsvError fileError = CsvError::None; // the file cannot be read (to its end)
    QString fileErrorText;
    QString mappingError; // the mapping cannot be imported: no column holds the name
    bool cancelled = false;

    CsvEncoding encoding = CsvEncoding::Utf8;
    QChar separator = u',';
    QChar decimalMark = u'.';
    QStringList header;

    qint64 rowCount = 0;         // rows read under the header
    qint64 rowsWithProblems = 0; // rows with at least one problem
    qint64 problemCount = 0;     // every problem found, listed or not
    QList<ImportProblem> problems;
    ImportPreview preview;

    // Whether writing may start: the file read to its end, the mapping has
    // its name column, and no row has a problem unless such rows are skipped.
    bool canImport(bool skipRowsWithProblems) const;
};

// Reads every row of the file through the mapping and lists what is wrong;
// keeps the first previewRows rows as they will be stored. Nothing is read
// from or written to the database.
ImportCheck CheckImportFile(const QString &path, const ImportMapping &mapping, const ImportOptions &options,
                            int previewRows = 20, const ImportProgress &progress = {});

// A preview value as the wizard shows it: a number in the locale's form
// without group separators, a date in its short form, a null as the empty
// text.
QString ImportPreviewText(const QVariant &value, const QLocale &locale);

// The problems as CSV: a header "Row","Column","Reason", then one record each.
void WriteImportProblems(const QList<ImportProblem> &problems, CsvWriter &writer);

// --- Writing --------------------------------------------------------------------

struct ImportSummary
{
    bool cancelled = false;     // nothing was written
    qint64 added = 0;           // records added
    qint64 updated = 0;         // records updated
    qint64 skipped = 0;         // existing records skipped, and rows left out for problems
    qint64 skippedProblems = 0; // of skipped: rows left out for problems
    qint64 cataloguesCreated = 0; // categories, types, manufacturers and locations created
    qint64 companiesCreated = 0;  // vendors created for items
    qint64 receivings = 0;        // opening quantities received
    QString backupFile;           // the archive written before; empty on a database server
};

// Imports the file into the current database (ConnectionString(), a file or
// a server) after checking it again: first a backup archive of a database
// file into the backup folder, then every row in one transaction. Categories
// and locations are paths whose missing levels are created; a missing vendor
// becomes a company. An item added with an opening quantity gets a receiving
// of it into its location, dated the import day at its cost.
// Throws DataError when the file, the check, the backup or the database
// fails: the database is then as it was. A cancel returns a summary with
// cancelled set and the database as it was.
ImportSummary WriteImport(const QString &path, const ImportMapping &mapping, const ImportOptions &options,
                          const ImportProgress &progress = {});

// One line for the user: "12 added, 3 updated, 1 skipped; 4 catalogues and
// 2 companies created. Backup: /path/x.zip".
QString ImportSummaryText(const ImportSummary &summary);

// The folder File > Backup last wrote an archive to, else the user's
// documents folder (the home folder when there is none).
QString ImportBackupFolder();
