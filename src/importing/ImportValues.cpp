/*
 * Turns the cells of one CSV row into typed field values and a list of problems. ImportColumnOf
 * and ImportFieldWidth give each field's length limit from the table and column it is stored in.
 * CleanImportCell, ParseImportDate, ImportPathLevels and the number parser turn a cell's text into
 * a value. ImportRowReader works out once, in its constructor, which fields are mapped to which
 * columns. It then reads each row in file order: it resets the record, converts each mapped cell,
 * records problems with the current row and line, and remembers bar codes across rows so it can
 * report repeats.
 */
#include "importing/ImportValues.h"

#include "data/TextWidths.h"
#include "importing/ImportNumbers.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using F = ImportField;

// Notes and comments keep their blanks and line breaks; such a cell counts as empty only when
// nothing but blanks is left after trimming.
bool IsLongText(ImportField field)
{
    return field == F::Notes || field == F::Comments;
}

} // namespace

// Key fields (category path, item type, manufacturer, vendor, location, company group and type)
// point at the name column of the table they name; Vendor and CompanyName share
// Company.CompanyName. Any field not listed gets two null pointers.
ImportFieldColumn ImportColumnOf(ImportField field)
{
    switch (field) {
    case F::ItemName: return {u"Material", u"MaterialName"};
    case F::Unit: return {u"Material", u"MUnit"};
    case F::Description: return {u"Material", u"MaterialLabel"};
    case F::CategoryPath: return {u"MaterialGroup", u"GroupName"};
    case F::ItemType: return {u"MaterialType", u"GroupName"};
    case F::Manufacturer: return {u"Manufacturer", u"GroupName"};
    case F::Vendor: return {u"Company", u"CompanyName"};
    case F::BarCode: return {u"Material", u"BarCode"};
    case F::ReferenceNumber: return {u"Material", u"MaterialID"};
    case F::Size: return {u"Material", u"Size"};
    case F::Colour: return {u"Material", u"Color"};
    case F::Model: return {u"Material", u"Model"};
    case F::Notes: return {u"Material", u"Notes"};
    case F::OpeningLocation: return {u"Location", u"GroupName"};
    case F::CompanyName: return {u"Company", u"CompanyName"};
    case F::FullName: return {u"Company", u"FullName"};
    case F::Street1: return {u"Company", u"BillingAddress1"};
    case F::Street2: return {u"Company", u"BillingAddress2"};
    case F::Street3: return {u"Company", u"BillingAddress3"};
    case F::Street4: return {u"Company", u"BillingAddress4"};
    case F::City: return {u"Company", u"BillingCity"};
    case F::State: return {u"Company", u"BillingState"};
    case F::Country: return {u"Company", u"BillingCountry"};
    case F::PostalCode: return {u"Company", u"BillingPostalCode"};
    case F::ShipStreet1: return {u"Company", u"ShippAddress1"};
    case F::ShipStreet2: return {u"Company", u"ShippAddress2"};
    case F::ShipStreet3: return {u"Company", u"ShippAddress3"};
    case F::ShipStreet4: return {u"Company", u"ShippAddress4"};
    case F::ShipCity: return {u"Company", u"ShippCity"};
    case F::ShipState: return {u"Company", u"ShippState"};
    case F::ShipCountry: return {u"Company", u"ShippCountry"};
    case F::ShipPostalCode: return {u"Company", u"ShippPostalCode"};
    case F::Phone: return {u"Company", u"Phone1"};
    case F::AltPhone: return {u"Company", u"Phone2"};
    case F::Fax: return {u"Company", u"Fax"};
    case F::Email: return {u"Company", u"Email"};
    case F::WebPage: return {u"Company", u"WebPage"};
    case F::Contact: return {u"Company", u"Contact"};
    case F::AltContact: return {u"Company", u"AltContact"};
    case F::PaymentTerm: return {u"Company", u"PaymentTerm"};
    case F::ResaleNumber: return {u"Company", u"ResaleNumber"};
    case F::AccountNumber: return {u"Company", u"AccountNumber"};
    case F::Bank: return {u"Company", u"Bank"};
    case F::Comments: return {u"Company", u"Comments"};
    case F::CompanyCategory: return {u"CompanyGroup", u"GroupName"};
    case F::CompanyType: return {u"CompanyType", u"GroupName"};
    default: return {nullptr, nullptr};
    }
}

// A field without a table has no limit (0), which read takes as "do not check the length".
int ImportFieldWidth(ImportField field)
{
    const ImportFieldColumn column = ImportColumnOf(field);
    return column.table ? TextColumnWidth(QStringView(column.table), QStringView(column.column)) : 0;
}

// The apostrophe is dropped only when a second character follows it and that character is one of =
// + - @ tab or carriage return: "'-5" becomes "-5", "'abc" stays "'abc", and a lone "'" stays.
// With keepBlanks the cell is not trimmed first, so " '=x" keeps its apostrophe.
QString CleanImportCell(const QString &cell, bool keepBlanks)
{
    QString text = keepBlanks ? cell : cell.trimmed();
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (text.size() >= 2 && text.front() == QLatin1Char('\'') && formulaStarts.contains(text.at(1)))
        text.remove(0, 1);
    return text;
}

// The ISO form is tried first and wins for any locale. Only the date part of a match is used, so a
// time of day after it is dropped. Otherwise the locale's short format is tried, with a
// four-digit-year copy of it placed ahead when the format has only yy.
QDate ParseImportDate(const QString &text, const QLocale &locale)
{
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})(?:[ T]\d{1,2}:\d{2}(?::\d{2}(?:\.\d+)?)?)?$)"));
    const QRegularExpressionMatch match = iso.match(text);
    if (match.hasMatch())
        return QDate::fromString(match.captured(1), Qt::ISODate);
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    QStringList formats;
    // A four-digit year first, so "05/03/2024" is not read as the year 20.
    if (shortFormat.contains(QLatin1String("yy")) && !shortFormat.contains(QLatin1String("yyyy")))
        formats << QString(shortFormat).replace(QLatin1String("yy"), QLatin1String("yyyy"));
    formats << shortFormat;
    for (const QString &format : formats) {
        QDate date = locale.toDate(text, format);
        if (!date.isValid())
            continue;
        // A year read through a two-digit format that falls before 1950 is moved a century on: a
        // parsed 1924 becomes 2024, and a parsed 1975 stays.
        if (!format.contains(QLatin1String("yyyy")) && date.year() < 1950)
            date = date.addYears(100); // a two-digit year means this century
        return date;
    }
    return QDate();
}

// Splits on ':' and trims each level, so "Tools : : Hand tools" yields two levels and " : " yields
// none. read then leaves the field null, as for an empty cell.
QStringList ImportPathLevels(const QString &text)
{
    QStringList levels;
    for (const QString &level : text.split(QLatin1Char(':'))) {
        const QString trimmed = level.trimmed();
        if (!trimmed.isEmpty())
            levels << trimmed;
    }
    return levels;
}

// Only ASCII A to Z are lowered, by adding the distance between 'a' and 'A'; other letters,
// accented ones included, stay as they are. Changing starts at the first capital found, e.g.
// "x9AB" becomes "x9ab".
QString FoldImportName(const QString &name)
{
    // Most names have capitals; a code of digits has none and is not copied.
    const auto upper = std::find_if(name.cbegin(), name.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    if (upper == name.cend())
        return name;
    QString folded = name;
    for (auto it = folded.begin() + (upper - name.cbegin()); it != folded.end(); ++it)
        if (*it >= u'A' && *it <= u'Z')
            *it = QChar(it->unicode() + (u'a' - u'A'));
    return folded;
}

// Keeps only the fields that have a column in the mapping, in the order ImportFields lists them.
// Each field's column, value kind, width and long-text flag are looked up once here, so read does
// no lookups per row. The field that must not be empty is ItemName for items and CompanyName
// otherwise.
ImportRowReader::ImportRowReader(const ImportMapping &mapping, const QStringList &header, QChar decimalMark,
                                 const QLocale &locale)
    : m_mapping(mapping), m_decimalMark(decimalMark), m_locale(locale), m_header(header),
      m_nameField(mapping.kind() == ImportKind::Items ? F::ItemName : F::CompanyName)
{
    for (const ImportFieldInfo &info : ImportFields(mapping.kind())) {
        const qsizetype column = mapping.columnOf(info.field);
        // A field the mapping leaves out (negative column) is neither read nor listed in fields().
        if (column < 0)
            continue;
        m_fields << info.field;
        m_mapped.append({info.field, column, info.value, ImportFieldWidth(info.field), IsLongText(info.field)});
    }
}

// The problem's column is named by the file's header text for the field's column. When that text
// is blank, or the field has no column (value() then gives an empty string), the field's caption
// is used; an unknown field gives an empty name.
void ImportRowReader::problem(QList<ImportProblem> &problems, ImportField field, ImportProblemKind kind,
                              const QString &reason) const
{
    ImportProblem found;
    found.row = m_row;
    found.line = m_line;
    const qsizetype column = m_mapping.columnOf(field);
    found.column = m_header.value(column).trimmed();
    if (found.column.isEmpty()) {
        const ImportFieldInfo *info = FindImportField(field);
        found.column = info ? info->caption : QString();
    }
    found.kind = kind;
    found.reason = reason;
    problems << found;
}

bool ImportRowReader::read(const QStringList &cells, qint64 row, qint64 line, ImportRecord &record,
                           QList<ImportProblem> &problems)
{
    m_row = row;
    m_line = line;
    // The record is reused from row to row, so every mapped field is nulled first; otherwise a
    // blank cell would keep the previous row's value.
    for (const MappedField &mapped : std::as_const(m_mapped))
        record.set(mapped.field, QVariant());
    // Problems go into a shared list; the row has none when the list has not grown by the end.
    const qsizetype before = problems.size();
    for (const MappedField &mapped : std::as_const(m_mapped)) {
        const ImportField field = mapped.field;
        // A row shorter than the header gives an empty string for its missing cells, which then
        // count as empty.
        const QString text = CleanImportCell(cells.value(mapped.column), mapped.longText);
        // Long text keeps its blanks in the stored value but is skipped when only blanks remain.
        if (mapped.longText ? text.trimmed().isEmpty() : text.isEmpty())
            continue;
        switch (mapped.value) {
        case ImportValueKind::Number: {
            // An unparsable number leaves the field null, and the problem quotes at most 40
            // characters of the cell.
            const std::optional<double> number = ParseImportNumber(text, m_decimalMark);
            if (number)
                record.set(field, *number);
            else
                problem(problems, field, ImportProblemKind::NotANumber,
                        QStringLiteral("'%1' is not a number").arg(text.left(40)));
            break;
        }
        case ImportValueKind::Date: {
            const QDate date = ParseImportDate(text, m_locale);
            if (date.isValid())
                record.set(field, date);
            else
                problem(problems, field, ImportProblemKind::NotADate,
                        QStringLiteral("'%1' is not a date").arg(text.left(40)));
            break;
        }
        case ImportValueKind::Path: {
            const QStringList levels = ImportPathLevels(text);
            const int width = mapped.width;
            // Only the first level that is too long is reported (the break leaves the loop), so a
            // cell yields at most one TooLong problem. The path is stored anyway, joined again
            // with ':' and without the blanks around each level: "Tools : Hand tools" becomes
            // "Tools:Hand tools".
            for (const QString &level : levels) {
                if (width > 0 && level.size() > width) {
                    problem(problems, field, ImportProblemKind::TooLong,
                            QStringLiteral("the level '%1...' has %2 characters; a name holds %3")
                                .arg(level.left(20))
                                .arg(level.size())
                                .arg(width));
                    break;
                }
            }
            if (!levels.isEmpty())
                record.set(field, levels.join(QLatin1Char(':')));
            break;
        }
        case ImportValueKind::Text: {
            const int width = mapped.width;
            // Text longer than its column is still stored; the row carries a TooLong problem.
            if (width > 0 && text.size() > width)
                problem(problems, field, ImportProblemKind::TooLong,
                        QStringLiteral("the text has %1 characters; the column holds %2").arg(text.size()).arg(width));
            record.set(field, text);
            break;
        }
        }
    }
    // An empty name is a problem only when the name field has a column; with none mapped, no
    // EmptyName problem is raised.
    if (!record.has(m_nameField) && m_mapping.columnOf(m_nameField) >= 0)
        problem(problems, m_nameField, ImportProblemKind::EmptyName,
                m_nameField == F::ItemName ? QStringLiteral("the item has no name")
                                           : QStringLiteral("the company has no name"));
    // Bar codes are compared folded, so "ABC1" on row 3 and "abc1" on row 7 clash, and the problem
    // names row 3. Only the first row of a code is kept, so a third copy also names row 3. A row
    // with a repeated bar code still has the code stored in its record.
    if (record.has(F::BarCode)) {
        const QString code = FoldImportName(record.text(F::BarCode));
        const auto earlier = m_barCodeRows.constFind(code);
        if (earlier != m_barCodeRows.constEnd())
            problem(problems, F::BarCode, ImportProblemKind::DuplicateBarCode,
                    QStringLiteral("bar code %1 is on row %2 too").arg(record.text(F::BarCode)).arg(*earlier));
        else
            m_barCodeRows.insert(code, row);
    }
    return problems.size() == before;
}
