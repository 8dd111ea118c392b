/*
 * Reads a delimited import file and turns its rows into item or company records. SampleImportFile
 * and CheckImportFile only read: they report the detected format, a preview and row problems.
 * WriteImport backs up a file database, opens an ImportStore transaction and hands each good row
 * to an ItemWriter or CompanyWriter. Each writer loads the existing records and catalogues it
 * needs when constructed and prepares its statements once. It updates its in-memory indexes as it
 * inserts, so later rows match earlier ones. Progress is reported every 256 rows by file position;
 * a cancel rolls back, and commit happens only after the last row.
 */
#include "importing/ImportEngine.h"

#include "data/ConnectionString.h"
#include "data/CsvWriter.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DatabaseBackup.h"
#include "importing/ImportCatalogue.h"
#include "importing/ImportNumbers.h"
#include "importing/ImportStore.h"
#include "importing/ImportValues.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {

using F = ImportField;

// Progress is told every this many rows: often enough for a bar, seldom
// enough to cost nothing.
constexpr qint64 kRowsPerReport = 256;

// An import file opened for one pass over its rows.
class ImportFile
{
public:
    // m_file is declared before m_reader, so it is constructed first and the reader is handed a
    // built device.
    ImportFile(const QString &path, const CsvReadOptions &read) : m_file(path), m_reader(m_file, read) {}

    // False with error and errorText set when the file cannot be read from the start.
    bool open()
    {
        // The device must be open before the reader's own open. Either failure fills error and
        // errorText for the caller.
        if (!m_file.open(QIODevice::ReadOnly)) {
            m_error = CsvError::ReadFailed;
            m_errorText = QStringLiteral("The file '%1' cannot be opened: %2").arg(m_file.fileName(), m_file.errorString());
            return false;
        }
        if (!m_reader.open()) {
            m_error = m_reader.error();
            m_errorText = m_reader.errorText();
            return false;
        }
        return true;
    }

    CsvReader &reader() { return m_reader; }
    // Progress is measured in bytes of the file, since no row total is known before the whole file
    // is read.
    qint64 position() const { return m_file.pos(); }
    qint64 size() const { return m_file.size(); }
    CsvError error() const { return m_error; }
    QString errorText() const { return m_errorText; }

private:
    QFile m_file;
    CsvReader m_reader;
    CsvError m_error = CsvError::None;
    QString m_errorText;
};

QChar DecimalMarkOf(const ImportOptions &options, QChar separator)
{
    // An explicit mark in the options wins; otherwise the mark is derived from the detected
    // separator and the locale. The fallback argument is evaluated even when it goes unused.
    return options.decimalMark.value_or(ImportDecimalMark(separator, options.locale));
}

ImportField NameField(ImportKind kind)
{
    return kind == ImportKind::Items ? F::ItemName : F::CompanyName;
}

// Why the mapping cannot be imported; empty when it can.
QString MappingError(const ImportMapping &mapping, const ImportOptions &options)
{
    // The kind is checked first, so a mapping for the other kind reports only that.
    if (mapping.kind() != options.kind)
        return QStringLiteral("The columns are mapped for another kind of record.");
    // A mapped name column is required. Because the name field is in every writer's column table,
    // this also keeps the writers' UPDATE SET lists from being empty.
    if (mapping.columnOf(NameField(mapping.kind())) < 0)
        return mapping.kind() == ImportKind::Items ? QStringLiteral("No column is mapped to the item's name.")
                                                   : QStringLiteral("No column is mapped to the company's name.");
    return QString();
}

QString ProblemText(const ImportProblem &problem)
{
    return QStringLiteral("Row %1 (line %2), column '%3': %4")
        .arg(problem.row)
        .arg(problem.line)
        .arg(problem.column, problem.reason);
}

// --- Writing --------------------------------------------------------------------

// A text cell as a new record stores it: the empty text for none, as the
// editors save an empty box.
QVariant TextOrEmpty(const ImportRecord &record, ImportField field)
{
    // A missing cell becomes an empty string rather than null, so a new record never gets null in
    // these text columns from an absent cell.
    return record.has(field) ? record.value(field) : QVariant(QString());
}

QVariant NumberOrZero(const ImportRecord &record, ImportField field)
{
    // Missing numeric cells are inserted as 0.0.
    return record.has(field) ? record.value(field) : QVariant(0.0);
}

QString TimeNow()
{
    // ItemWriter calls this once, so every item an import writes carries the same TimeRecord.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A plain column of the record's table and the field it takes.
struct PlainColumn
{
    ImportField field;
    const char *column;
    // True when a missing cell is inserted as 0.0 rather than as empty text.
    bool number;
};

// The SET list of an UPDATE that writes the given columns from $first on
// and keeps a column's value where its parameter is null.
QString KeepingUpdate(const QStringList &columns, int first)
{
    // Columns {Cost, Notes} from 1 give "Cost = COALESCE($1, Cost), Notes = COALESCE($2, Notes)",
    // so a null parameter leaves the stored value as it is.
    QStringList sets;
    for (const QString &column : columns)
        sets << QStringLiteral("%1 = COALESCE($%2, %1)").arg(column).arg(first++);
    return sets.join(QStringLiteral(", "));
}

QString Placeholders(int count)
{
    // Placeholders(3) gives "$1, $2, $3"; the writers size it to their insert column list.
    QStringList marks;
    for (int i = 1; i <= count; ++i)
        marks << QStringLiteral("$%1").arg(i);
    return marks.join(QStringLiteral(", "));
}

// Records of one table matched by name (and for items by bar code), kept in
// memory for the whole import: the rows added by it are matched too.
class RecordIndex
{
public:
    void add(qint32 key, const QString &name, const QString &barCode)
    {
        // Empty bar codes and names are never indexed, so a record without a bar code can be
        // matched by its name only.
        if (!barCode.isEmpty())
            InsertFirst(m_byBarCode, FoldImportName(barCode), key);
        if (!name.isEmpty())
            InsertFirst(m_byName, FoldImportName(name), key);
    }
    // The record with the bar code, else the one with the name; 0 for none.
    qint32 find(const QString &name, const QString &barCode) const
    {
        // A bar-code match takes precedence even when the name would point to another record.
        if (!barCode.isEmpty()) {
            const auto found = m_byBarCode.constFind(FoldImportName(barCode));
            if (found != m_byBarCode.constEnd())
                return *found;
        }
        return m_byName.value(FoldImportName(name), 0);
    }

private:
    QHash<QString, qint32> m_byBarCode;
    QHash<QString, qint32> m_byName;
};

class RecordWriter
{
public:
    virtual ~RecordWriter() = default;
    // Called only for rows that were read without problems. Each writer counts the outcome in the
    // shared summary.
    virtual void write(const ImportRecord &record) = 0;
};

// The order matters: insert parameters, and update parameters for mapped fields, are pushed in
// this same order.
const PlainColumn kItemColumns[] = {
    {F::ItemName, "MaterialName", false}, {F::Unit, "MUnit", false},
    {F::Description, "MaterialLabel", false}, {F::Cost, "Cost", true},
    {F::SalesPrice, "SalesPrice", true},  {F::BarCode, "BarCode", false},
    {F::ReferenceNumber, "MaterialID", false}, {F::Size, "Size", false},
    {F::Colour, "Color", false},          {F::Model, "Model", false},
    {F::Notes, "Notes", false},
};

class ItemWriter : public RecordWriter
{
public:
    ItemWriter(ImportStore &store, const ImportMapping &mapping, const ImportOptions &options,
               ImportSummary &summary)
        : m_store(store), m_mapping(mapping), m_options(options), m_summary(summary)
    {
        // Existing items are loaded only when they can be matched; in Add mode every row is
        // inserted.
        if (options.existing != ExistingRecords::Add)
            m_store.select(QStringLiteral("SELECT PKey, MaterialName, BarCode FROM Material ORDER BY PKey"),
                           [this](const std::vector<QVariant> &row) {
                               m_items.add(static_cast<qint32>(row[0].toLongLong()), row[1].toString().trimmed(),
                                           row[2].toString().trimmed());
                           });
        // Company names are loaded only when a vendor column is mapped, for vendorKey lookups.
        if (mapped(F::Vendor))
            m_store.select(QStringLiteral("SELECT PKey, CompanyName FROM Company ORDER BY PKey"),
                           [this](const std::vector<QVariant> &row) {
                               InsertFirst(m_companies, FoldImportName(row[1].toString().trimmed()),
                                                      static_cast<qint32>(row[0].toLongLong()));
                           });
        // A catalogue is loaded only for a mapped field. A null pointer makes the resolved key 0.
        if (mapped(F::CategoryPath))
            m_categories = std::make_unique<ImportCatalogue>(store, QStringLiteral("MaterialGroup"), false);
        if (mapped(F::ItemType))
            m_types = std::make_unique<ImportCatalogue>(store, QStringLiteral("MaterialType"), false);
        if (mapped(F::Manufacturer))
            m_makers = std::make_unique<ImportCatalogue>(store, QStringLiteral("Manufacturer"), true);
        if (mapped(F::OpeningQuantity))
            m_locations = std::make_unique<ImportCatalogue>(store, QStringLiteral("Location"), true);

        QStringList insertColumns;
        QStringList updateColumns;
        // The insert names every column, but the update names only mapped ones, so unmapped
        // columns of an existing item are left untouched.
        for (const PlainColumn &column : kItemColumns) {
            insertColumns << QString::fromLatin1(column.column);
            if (mapped(column.field))
                updateColumns << QString::fromLatin1(column.column);
        }
        // The columns of the fields resolved to keys, and the warranty.
        const std::pair<F, const char *> keyColumns[] = {{F::CategoryPath, "Categories"},
                                                         {F::ItemType, "CType"},
                                                         {F::Manufacturer, "Manufacturer"},
                                                         {F::Vendor, "Vendor"},
                                                         {F::Warranty, "Warranty"}};
        // The key columns and warranty follow the plain columns in both lists. m_updateKeyFields
        // records the mapped ones in the same order for write() to bind.
        for (const auto &[field, column] : keyColumns) {
            insertColumns << QString::fromLatin1(column);
            if (mapped(field)) {
                updateColumns << QString::fromLatin1(column);
                m_updateKeyFields << field;
            }
        }
        // With 11 plain columns, 5 key columns and these 3, the insert has 19 placeholders,
        // matching the 19 parameters write() pushes for a new item.
        insertColumns << QStringLiteral("OnHand") << QStringLiteral("UserRecord") << QStringLiteral("TimeRecord");
        m_insert = m_store.prepare(QStringLiteral("INSERT INTO Material (%1) VALUES (%2)")
                                       .arg(insertColumns.join(QStringLiteral(", ")),
                                            Placeholders(int(insertColumns.size()))),
                                   QStringLiteral("PKey"));
        // If name, cost and vendor are mapped, count is 3: the SET list uses $1 to $3, UserRecord
        // $4, TimeRecord $5 and PKey $6.
        const int count = int(updateColumns.size());
        m_update = m_store.prepare(
            QStringLiteral("UPDATE Material SET %1, UserRecord = $%2, TimeRecord = $%3 WHERE PKey = $%4")
                .arg(KeepingUpdate(updateColumns, 1))
                .arg(count + 1)
                .arg(count + 2)
                .arg(count + 3));
        // An upsert per item: a null minimum or order quantity keeps the stored one.
        m_minimum = m_store.prepare(
            QStringLiteral("INSERT INTO ItemMinimum (MatKey, Minimum, OrderQuantity) VALUES ($1, $2, $3) "
                           "ON CONFLICT (MatKey) DO UPDATE SET "
                           "Minimum = COALESCE(excluded.Minimum, ItemMinimum.Minimum), "
                           "OrderQuantity = COALESCE(excluded.OrderQuantity, ItemMinimum.OrderQuantity)"));
        // A receiving with TypeAct 0 from the vendor into the location. $2 fills both DateAct and
        // DateBack, and the remaining columns are fixed at 0.
        m_receiving = m_store.prepare(
            QStringLiteral("INSERT INTO MaterialAction (MaterialKey, TypeAct, DateAct, Quantity, Price, Company, "
                           "FromLocation, ToLocation, Rent, DateBack, EstQuantity, EstPrice, TaskKey) "
                           "VALUES ($1, 0, $2, $3, $4, $5, 0, $6, 0, $2, 0, 0, 0)"));
    }

    void write(const ImportRecord &record) override
    {
        const QString name = record.text(F::ItemName);
        const QString barCode = record.text(F::BarCode);
        // In Add mode no lookup is made, so rows that repeat an existing item are inserted again.
        const qint32 existing =
            m_options.existing == ExistingRecords::Add ? 0 : m_items.find(name, barCode);
        // Skipping happens before catalogues and the vendor are resolved, so a skipped row creates
        // none of them.
        if (existing > 0 && m_options.existing == ExistingRecords::Skip) {
            ++m_summary.skipped;
            return;
        }
        const qint32 category = m_categories ? m_categories->findOrCreatePath(
                                                   ImportPathLevels(record.text(F::CategoryPath)))
                                             : 0;
        const qint32 type = m_types ? m_types->findOrCreateName(record.text(F::ItemType)) : 0;
        const qint32 maker = m_makers ? m_makers->findOrCreateName(record.text(F::Manufacturer)) : 0;
        const qint32 vendor = vendorKey(record.text(F::Vendor));
        qint32 key = existing;
        if (existing > 0) {
            std::vector<QVariant> parameters;
            for (const PlainColumn &column : kItemColumns)
                if (mapped(column.field))
                    parameters.push_back(record.value(column.field));
            for (const F field : m_updateKeyFields) {
                // Follows m_updateKeyFields order. A key field that resolved to 0 binds null, so
                // COALESCE keeps the stored key, while the warranty binds its cell value as read.
                const qint32 resolved = field == F::CategoryPath ? category
                                        : field == F::ItemType   ? type
                                        : field == F::Manufacturer ? maker
                                                                   : vendor;
                parameters.push_back(field == F::Warranty ? record.value(F::Warranty)
                                     : resolved > 0       ? QVariant(resolved)
                                                          : QVariant());
            }
            // These fill $count+1 to $count+3: user, time and the PKey being updated.
            parameters.push_back(CurrentUser.UserKey);
            parameters.push_back(m_now);
            parameters.push_back(existing);
            m_store.execute(m_update, parameters);
            ++m_summary.updated;
        } else {
            std::vector<QVariant> parameters;
            // On insert every column is bound, missing cells getting defaults, in the order of the
            // insert column list.
            for (const PlainColumn &column : kItemColumns)
                parameters.push_back(column.number ? NumberOrZero(record, column.field)
                                                   : TextOrEmpty(record, column.field));
            parameters.push_back(category);
            parameters.push_back(type);
            parameters.push_back(maker);
            parameters.push_back(vendor);
            parameters.push_back(record.value(F::Warranty));
            // OnHand takes the opening quantity, 0 when that cell is absent.
            parameters.push_back(NumberOrZero(record, F::OpeningQuantity));
            parameters.push_back(CurrentUser.UserKey);
            parameters.push_back(m_now);
            key = static_cast<qint32>(m_store.insert(m_insert, parameters));
            // Indexing the new item lets a later row with the same bar code or name update or skip
            // it instead of adding another.
            m_items.add(key, name, barCode);
            ++m_summary.added;
            // Only added items get an opening receiving; updated items never do.
            receiveOpening(record, key, vendor);
        }
        // Runs for added and updated items alike whenever either cell is present.
        if (record.has(F::Minimum) || record.has(F::OrderQuantity))
            m_store.execute(m_minimum, {key, record.value(F::Minimum), record.value(F::OrderQuantity)});
    }

private:
    bool mapped(ImportField field) const { return m_mapping.columnOf(field) >= 0; }

    // The vendor named, created as a company in category 1 (vendors) when
    // none has the name, as the item editor does with a typed vendor.
    qint32 vendorKey(const QString &name)
    {
        // An empty vendor name leaves Vendor at 0.
        if (name.isEmpty())
            return 0;
        const QString folded = FoldImportName(name);
        const auto found = m_companies.constFind(folded);
        if (found != m_companies.constEnd())
            return *found;
        // The new company takes the name as both CompanyName and FullName, with an empty Email.
        const auto key = static_cast<qint32>(m_store.insert(
            QStringLiteral("INSERT INTO Company (CompanyName, FullName, Email, Categories, UserRecord) "
                           "VALUES ($1, $2, $3, 1, $4)"),
            QStringLiteral("PKey"), {name, name, QString(), CurrentUser.UserKey}));
        // Remembered so later rows naming the same vendor reuse this company.
        m_companies.insert(folded, key);
        ++m_summary.companiesCreated;
        return key;
    }

    // The opening quantity of an added item: a receiving of it into its
    // location on the import day at its cost, from its vendor, as the item
    // editor's initial receiving writes one. The stock figures follow from
    // the database's own bookkeeping of the movements.
    void receiveOpening(const ImportRecord &record, qint32 item, qint32 vendor)
    {
        const double quantity = record.value(F::OpeningQuantity).toDouble();
        // A missing or zero quantity writes no receiving.
        if (!record.has(F::OpeningQuantity) || quantity == 0)
            return;
        // An empty location path resolves to 0.
        const qint32 location =
            m_locations ? m_locations->findOrCreatePath(ImportPathLevels(record.text(F::OpeningLocation))) : 0;
        m_store.execute(m_receiving, {item, m_importDay, quantity, NumberOrZero(record, F::Cost), vendor, location});
        ++m_summary.receivings;
    }

public:
    qint64 cataloguesCreated() const
    {
        qint64 created = 0;
        // Catalogues whose fields are not mapped are null and add nothing.
        for (const auto *catalogue : {m_categories.get(), m_types.get(), m_makers.get(), m_locations.get()})
            if (catalogue)
                created += catalogue->created();
        return created;
    }

private:
    ImportStore &m_store;
    const ImportMapping &m_mapping;
    const ImportOptions &m_options;
    ImportSummary &m_summary;
    RecordIndex m_items;
    QHash<QString, qint32> m_companies;
    std::unique_ptr<ImportCatalogue> m_categories;
    std::unique_ptr<ImportCatalogue> m_types;
    std::unique_ptr<ImportCatalogue> m_makers;
    std::unique_ptr<ImportCatalogue> m_locations;
    QList<ImportField> m_updateKeyFields;
    QString m_now = TimeNow(); // TimeRecord of every item the import writes
    // The date of the receivings, as the engines store a date.
    QString m_importDay = m_options.importDay.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    // Statement handles returned by prepare(), set in the constructor.
    int m_insert = 0;
    int m_update = 0;
    int m_minimum = 0;
    int m_receiving = 0;
};

// There are 31 columns, in the order both company statements take their parameters.
const PlainColumn kCompanyColumns[] = {
    {F::CompanyName, "CompanyName", false},  {F::FullName, "FullName", false},
    {F::Street1, "BillingAddress1", false},  {F::Street2, "BillingAddress2", false},
    {F::Street3, "BillingAddress3", false},  {F::Street4, "BillingAddress4", false},
    {F::City, "BillingCity", false},         {F::State, "BillingState", false},
    {F::Country, "BillingCountry", false},   {F::PostalCode, "BillingPostalCode", false},
    {F::ShipStreet1, "ShippAddress1", false}, {F::ShipStreet2, "ShippAddress2", false},
    {F::ShipStreet3, "ShippAddress3", false}, {F::ShipStreet4, "ShippAddress4", false},
    {F::ShipCity, "ShippCity", false},       {F::ShipState, "ShippState", false},
    {F::ShipCountry, "ShippCountry", false}, {F::ShipPostalCode, "ShippPostalCode", false},
    {F::Phone, "Phone1", false},             {F::AltPhone, "Phone2", false},
    {F::Fax, "Fax", false},                  {F::Email, "Email", false},
    {F::WebPage, "WebPage", false},          {F::Contact, "Contact", false},
    {F::AltContact, "AltContact", false},    {F::PaymentTerm, "PaymentTerm", false},
    {F::CreditLimit, "CreditLimit", true},   {F::ResaleNumber, "ResaleNumber", false},
    {F::AccountNumber, "AccountNumber", false}, {F::Bank, "Bank", false},
    {F::Comments, "Comments", false},
};

class CompanyWriter : public RecordWriter
{
public:
    CompanyWriter(ImportStore &store, const ImportMapping &mapping, const ImportOptions &options,
                  ImportSummary &summary)
        : m_store(store), m_mapping(mapping), m_options(options), m_summary(summary)
    {
        // Companies are matched by name only; no bar code is indexed.
        if (options.existing != ExistingRecords::Add)
            m_store.select(QStringLiteral("SELECT PKey, CompanyName FROM Company ORDER BY PKey"),
                           [this](const std::vector<QVariant> &row) {
                               m_companies.add(static_cast<qint32>(row[0].toLongLong()),
                                               row[1].toString().trimmed(), QString());
                           });
        if (mapped(F::CompanyCategory))
            m_categories = std::make_unique<ImportCatalogue>(store, QStringLiteral("CompanyGroup"), false);
        if (mapped(F::CompanyType))
            m_types = std::make_unique<ImportCatalogue>(store, QStringLiteral("CompanyType"), false);

        QStringList insertColumns;
        QStringList updateColumns;
        for (const PlainColumn &column : kCompanyColumns) {
            insertColumns << QString::fromLatin1(column.column);
            if (mapped(column.field))
                updateColumns << QString::fromLatin1(column.column);
        }
        // The plain columns, then Categories, CType, InActive and UserRecord: 35 placeholders,
        // matching the 35 parameters of an insert.
        insertColumns << QStringLiteral("Categories") << QStringLiteral("CType") << QStringLiteral("InActive")
                      << QStringLiteral("UserRecord");
        m_insert = m_store.prepare(QStringLiteral("INSERT INTO Company (%1) VALUES (%2)")
                                       .arg(insertColumns.join(QStringLiteral(", ")),
                                            Placeholders(int(insertColumns.size()))),
                                   QStringLiteral("PKey"));
        // These are added after the insert is prepared, so they affect only the update. They come
        // after the plain columns, as write() binds them.
        if (mapped(F::CompanyCategory))
            updateColumns << QStringLiteral("Categories");
        if (mapped(F::CompanyType))
            updateColumns << QStringLiteral("CType");
        const int count = int(updateColumns.size());
        // Unlike items, there is no TimeRecord here: UserRecord is $count+1 and PKey $count+2.
        m_update = m_store.prepare(QStringLiteral("UPDATE Company SET %1, UserRecord = $%2 WHERE PKey = $%3")
                                       .arg(KeepingUpdate(updateColumns, 1))
                                       .arg(count + 1)
                                       .arg(count + 2));
    }

    void write(const ImportRecord &record) override
    {
        const QString name = record.text(F::CompanyName);
        const qint32 existing =
            m_options.existing == ExistingRecords::Add ? 0 : m_companies.find(name, QString());
        if (existing > 0 && m_options.existing == ExistingRecords::Skip) {
            ++m_summary.skipped;
            return;
        }
        const qint32 category =
            m_categories ? m_categories->findOrCreatePath(ImportPathLevels(record.text(F::CompanyCategory))) : 0;
        const qint32 type = m_types ? m_types->findOrCreateName(record.text(F::CompanyType)) : 0;
        std::vector<QVariant> parameters;
        if (existing > 0) {
            for (const PlainColumn &column : kCompanyColumns)
                if (mapped(column.field))
                    parameters.push_back(record.value(column.field));
            if (mapped(F::CompanyCategory))
                parameters.push_back(category > 0 ? QVariant(category) : QVariant());
            if (mapped(F::CompanyType))
                parameters.push_back(type > 0 ? QVariant(type) : QVariant());
            parameters.push_back(CurrentUser.UserKey);
            parameters.push_back(existing);
            m_store.execute(m_update, parameters);
            ++m_summary.updated;
            return;
        }
        for (const PlainColumn &column : kCompanyColumns)
            parameters.push_back(column.number ? NumberOrZero(record, column.field)
                                               : TextOrEmpty(record, column.field));
        parameters.push_back(category);
        parameters.push_back(type);
        // InActive is written as 0 for every imported company.
        parameters.push_back(0);
        parameters.push_back(CurrentUser.UserKey);
        const auto key = static_cast<qint32>(m_store.insert(m_insert, parameters));
        // Indexed so a later row with the same name updates or skips this company.
        m_companies.add(key, name, QString());
        ++m_summary.added;
    }

    qint64 cataloguesCreated() const
    {
        return (m_categories ? m_categories->created() : 0) + (m_types ? m_types->created() : 0);
    }

private:
    bool mapped(ImportField field) const { return m_mapping.columnOf(field) >= 0; }

    ImportStore &m_store;
    const ImportMapping &m_mapping;
    const ImportOptions &m_options;
    ImportSummary &m_summary;
    RecordIndex m_companies;
    std::unique_ptr<ImportCatalogue> m_categories;
    std::unique_ptr<ImportCatalogue> m_types;
    int m_insert = 0;
    int m_update = 0;
};

// The archive of the database made before an import writes, named after the
// database and the moment: "stock-before-import-20250301-142530.zip".
QString BackUpBeforeImport(const QString &database, const ImportOptions &options, const ImportProgress &progress)
{
    // An empty backupFolder option falls back to ImportBackupFolder().
    const QString folder = options.backupFolder.isEmpty() ? ImportBackupFolder() : options.backupFolder;
    if (!QDir().mkpath(folder))
        throw DataError(QStringLiteral("The backup folder '%1' cannot be made.").arg(folder));
    const QString archive =
        QDir(folder).filePath(QStringLiteral("%1-before-import-%2.zip")
                                  .arg(QFileInfo(database).completeBaseName(),
                                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    // The fraction is scaled to thousandths: 0.25 reports 250 of 1000.
    FileProgress fileProgress;
    if (progress)
        fileProgress = [&progress](double fraction) {
            return progress(ImportStep::BackingUp, qint64(fraction * 1000), 1000);
        };
    // A cancelled backup returns an empty name, which WriteImport reads as a cancelled import.
    if (BackupDatabase(database, archive, fileProgress) == BackupResult::Cancelled)
        return QString();
    return archive;
}

} // namespace

ImportFileSample SampleImportFile(const QString &path, const CsvReadOptions &read, const QLocale &locale,
                                  int rowCount)
{
    ImportFileSample sample;
    ImportFile file(path, read);
    if (!file.open()) {
        sample.error = file.error();
        sample.errorText = file.errorText();
        return sample;
    }
    CsvReader &reader = file.reader();
    sample.encoding = reader.encoding();
    sample.separator = reader.separator();
    // Derived from the separator and locale only, since no options are given here.
    sample.decimalMark = ImportDecimalMark(sample.separator, locale);
    sample.header = reader.header();
    QStringList row;
    // Stops after rowCount rows, at the end of the file, or at a read error. A rowCount of 0 reads
    // nothing, because the size test comes first.
    while (sample.rows.size() < rowCount && reader.readRecord(row))
        sample.rows << row;
    // A read error is reported alongside the rows already read.
    if (reader.error() != CsvError::None) {
        sample.error = reader.error();
        sample.errorText = reader.errorText();
    }
    return sample;
}

bool ImportCheck::canImport(bool skipRowsWithProblems) const
{
    // With 10 rows and 3 bad ones, importing is allowed only when bad rows are skipped. With 10
    // bad of 10 it is never allowed, since nothing would be written.
    return fileError == CsvError::None && mappingError.isEmpty() && !cancelled && rowCount > 0 &&
           (rowsWithProblems == 0 || (skipRowsWithProblems && rowsWithProblems < rowCount));
}

ImportCheck CheckImportFile(const QString &path, const ImportMapping &mapping, const ImportOptions &options,
                            int previewRows, const ImportProgress &progress)
{
    ImportCheck check;
    // The mapping error is recorded but the file is still read, so a preview and row problems can
    // be shown with it.
    check.mappingError = MappingError(mapping, options);
    ImportFile file(path, options.read);
    if (!file.open()) {
        check.fileError = file.error();
        check.fileErrorText = file.errorText();
        return check;
    }
    CsvReader &reader = file.reader();
    check.encoding = reader.encoding();
    check.separator = reader.separator();
    check.decimalMark = DecimalMarkOf(options, check.separator);
    check.header = reader.header();

    ImportRowReader rows(mapping, check.header, check.decimalMark, options.locale);
    check.preview.fields = rows.fields();
    for (const ImportField field : rows.fields())
        check.preview.captions << FindImportField(field)->caption;
    ImportRecord record;
    QList<ImportProblem> problems;
    QStringList cells;
    while (reader.readRecord(cells)) {
        ++check.rowCount;
        problems.clear();
        const bool good = rows.read(cells, reader.rowNumber(), reader.recordLine(), record, problems);
        if (!good) {
            ++check.rowsWithProblems;
            check.problemCount += problems.size();
            // Every problem is counted, but only the first kMaxListedImportProblems are kept for
            // listing.
            for (const ImportProblem &problem : std::as_const(problems))
                if (check.problems.size() < kMaxListedImportProblems)
                    check.problems << problem;
        }
        // Rows with problems are previewed too, flagged by hasProblem.
        if (check.preview.rows.size() < previewRows) {
            ImportPreview::Row row;
            row.row = reader.rowNumber();
            row.hasProblem = !good;
            for (const ImportField field : rows.fields())
                row.values << record.value(field);
            check.preview.rows << row;
        }
        // Checked every 256 rows. A false answer returns the counts so far with cancelled set.
        if (progress && check.rowCount % kRowsPerReport == 0 &&
            !progress(ImportStep::Checking, file.position(), file.size())) {
            check.cancelled = true;
            return check;
        }
    }
    if (reader.error() != CsvError::None) {
        check.fileError = reader.error();
        check.fileErrorText = reader.errorText();
    }
    // A final report marks completion; its answer is ignored.
    if (progress)
        progress(ImportStep::Checking, file.size(), file.size());
    return check;
}

QString ImportPreviewText(const QVariant &value, const QLocale &locale)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double: {
        // Grouping is left out and up to 15 significant digits are kept, so 1234.5 shows with no
        // group separator.
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::QDate: return locale.toString(value.toDate(), QLocale::ShortFormat);
    default: return value.toString();
    }
}

void WriteImportProblems(const QList<ImportProblem> &problems, CsvWriter &writer)
{
    // Each problem writes its row, column and reason; the line number is not written.
    writer.writeRecord({QStringLiteral("Row"), QStringLiteral("Column"), QStringLiteral("Reason")});
    for (const ImportProblem &problem : problems)
        writer.writeRecord({QString::number(problem.row),
                            CsvValueText(problem.column, FieldType::Text, writer.format()),
                            CsvValueText(problem.reason, FieldType::Text, writer.format())});
}

ImportSummary WriteImport(const QString &path, const ImportMapping &mapping, const ImportOptions &options,
                          const ImportProgress &progress)
{
    // Checked again here, so a writer never starts without a mapped name column.
    const QString mappingError = MappingError(mapping, options);
    if (!mappingError.isEmpty())
        throw DataError(mappingError);
    ImportFile file(path, options.read);
    if (!file.open())
        throw DataError(file.errorText());
    CsvReader &reader = file.reader();

    ImportSummary summary;
    const ConnectionTarget target = ParseConnectionString(ConnectionString());
    // Only file-based databases are backed up, and this happens before the store is opened or any
    // row is written.
    if (target.isFileProvider()) {
        summary.backupFile = BackUpBeforeImport(target.dataSource, options, progress);
        if (summary.backupFile.isEmpty()) {
            summary.cancelled = true;
            return summary;
        }
    }

    // All writes go into one transaction, begun before the writers load their indexes.
    std::unique_ptr<ImportStore> store = ImportStore::open(ConnectionString());
    store->begin();
    std::unique_ptr<RecordWriter> writer;
    // These raw pointers alias the owned writer, because cataloguesCreated is not part of
    // RecordWriter. Exactly one of them is set.
    ItemWriter *items = nullptr;
    CompanyWriter *companies = nullptr;
    if (mapping.kind() == ImportKind::Items)
        writer.reset(items = new ItemWriter(*store, mapping, options, summary));
    else
        writer.reset(companies = new CompanyWriter(*store, mapping, options, summary));

    ImportRowReader rows(mapping, reader.header(), DecimalMarkOf(options, reader.separator()), options.locale);
    ImportRecord record;
    QList<ImportProblem> problems;
    QStringList cells;
    qint64 rowCount = 0;
    while (reader.readRecord(cells)) {
        ++rowCount;
        problems.clear();
        // Without skipping, the first problem of the first bad row throws, and commit is never
        // reached.
        if (!rows.read(cells, reader.rowNumber(), reader.recordLine(), record, problems)) {
            if (!options.skipRowsWithProblems)
                throw DataError(ProblemText(problems.first()) + QStringLiteral(". Nothing was imported."));
            ++summary.skipped;
            ++summary.skippedProblems;
        } else {
            writer->write(record);
        }
        // On cancel the counts are discarded with the rollback: the returned summary carries only
        // cancelled and the backup name.
        if (progress && rowCount % kRowsPerReport == 0 &&
            !progress(ImportStep::Writing, file.position(), file.size())) {
            store->rollback();
            ImportSummary cancelled;
            cancelled.cancelled = true;
            cancelled.backupFile = summary.backupFile;
            return cancelled;
        }
    }
    // A read error after the loop still throws before commit.
    if (reader.error() != CsvError::None)
        throw DataError(reader.errorText() + QStringLiteral(" Nothing was imported."));
    // Exactly one of the two pointers is non-null, chosen by the mapping's kind above.
    summary.cataloguesCreated = items ? items->cataloguesCreated() : companies->cataloguesCreated();
    store->commit();
    if (progress)
        progress(ImportStep::Writing, file.size(), file.size());
    return summary;
}

namespace {

QString Counted(qint64 count, const char *one, const char *many)
{
    // Counted(1, "company", "companies") gives "1 company"; 0 and 3 take the plural.
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

QString ImportSummaryText(const ImportSummary &summary)
{
    if (summary.cancelled)
        return QStringLiteral("The import was cancelled; nothing was imported.");
    // For example: "5 added, 2 updated, 1 skipped (1 for problems); 0 catalogues and 1 company
    // created." The receivings and backup parts are added only when present.
    QString text =
        QStringLiteral("%1 added, %2 updated, %3 skipped").arg(summary.added).arg(summary.updated).arg(summary.skipped);
    if (summary.skippedProblems > 0)
        text += QStringLiteral(" (%1 for problems)").arg(summary.skippedProblems);
    text += QStringLiteral("; %1 and %2 created")
                .arg(Counted(summary.cataloguesCreated, "catalogue", "catalogues"),
                     Counted(summary.companiesCreated, "company", "companies"));
    if (summary.receivings > 0)
        text += QStringLiteral("; ") +
                Counted(summary.receivings, "opening quantity", "opening quantities") + QStringLiteral(" received");
    text += QLatin1Char('.');
    if (!summary.backupFile.isEmpty())
        text += QStringLiteral(" Backup: %1").arg(QDir::toNativeSeparators(summary.backupFile));
    return text;
}

QString ImportBackupFolder()
{
    // The setting's value is taken as a file path, and its folder is used when that folder exists.
    QString archive = ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("DatabaseC"),
                                  QString())
                          .trimmed();
    // Surrounding single quotes are removed: 'D:/Backups/x.zip' becomes D:/Backups/x.zip, whose
    // folder D:/Backups is then tried.
    if (archive.size() >= 2 && archive.startsWith(QLatin1Char('\'')) && archive.endsWith(QLatin1Char('\'')))
        archive = archive.mid(1, archive.size() - 2);
    if (!archive.isEmpty()) {
        const QString folder = QFileInfo(archive).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    // The fallbacks are the writable Documents folder, then the home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}
