#pragma once

#include "data/FieldType.h"
#include "shell/GridRoles.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <functional>

#include <vector>

class RecordSet;

// The text a grid shows for a value of a field: "0" ("0.00" for money) for a null number, the
// empty text for any other null; dates as "dd-MMM-yyyy HH:mm" with the time
// of day or else in the short date form, and empty when the value is not a
// date; a number of a money field (`money`, see IsMoneyField) as MoneyText
// writes it, another double as FigureText writes it, both in the user's
// locale; any other value as its text.
QString GridCellText(const QVariant &value, FieldType type, bool withTime, bool money = false);

// How a grid aligns a field's cells: numbers (not booleans) to the right,
// everything else to the left; vertically centred.
Qt::Alignment GridCellAlignment(FieldType type);

// Whether a grid shows a null of the field type as "0": the plain number
// types (not currency, not boolean).
bool GridShowsNullAsZero(FieldType type);

// Width of a grid column in twips: narrow for numbers and dates.
int GridColumnWidthTwips(FieldType type);

// A read-only table over a RecordSet: one column per field headed by its name
// (column 0 is the record key), one row per record in the set's current
// order. Cells are formatted when the view asks, so nothing is copied and a
// large set shows at once; Qt::TextAlignmentRole gives GridCellAlignment. GridValueRole and GridTypeRole give the values
// and field types behind the texts. The record set is not owned: call setRecordSet
// again (or clear) after it is sorted, changed in size, closed or destroyed.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridModel(QObject *parent = nullptr);

    // Throws DataError for a record set that is not open, leaving the model
    // as it was.
    void setRecordSet(RecordSet *records, bool withTime);
    void clear();
    RecordSet *recordSet() const { return m_records; }
    bool withTime() const { return m_withTime; }
    FieldType fieldType(int column) const;

    // Shows texts in place of the record set's values in one row, until the
    // next setRecordSet: a record re-read after an edit.
    void setRowTexts(int row, const QStringList &texts);
    // The same with the values behind the texts, which GridValueRole then gives.
    void setRowTexts(int row, const QStringList &texts, const QVariantList &values);

    // GridExportRole of the column whose field has the name (compared without
    // regard to case): the function's value for the row's key (column 0).
    // Kept across setRecordSet; an empty function removes it.
    void setExportValue(const QString &fieldName, std::function<QVariant(const QVariant &key)> value);

    // The value of column 0 (the record key) of a row; null outside the rows.
    QVariant keyAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Horizontal header cells take any role (a caption, a bold font) until the
    // next setRecordSet.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

private:
    QVariant recordValue(int row, int column) const;
    QVariant valueShown(int row, int column) const;

    RecordSet *m_records = nullptr;
    bool m_withTime = false;
    int m_rows = 0;
    QStringList m_names;
    std::vector<FieldType> m_types;
    std::vector<bool> m_money;
    QHash<int, QStringList> m_rowTexts;
    QHash<int, QVariantList> m_rowValues;
    QHash<int, QHash<int, QVariant>> m_header;
    QHash<QString, std::function<QVariant(const QVariant &)>> m_exportValues; // by folded field name
};
