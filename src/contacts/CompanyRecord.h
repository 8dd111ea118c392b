#pragma once

#include "data/RecordSet.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The columns of Company that the editor shows and writes back as text; the
// box of each is "txt" followed by the column name.
const QStringList &CompanyTextColumns();

// Limits of the columns the editor checks before saving.
inline constexpr int kCompanyNameMaxLength = 60;
inline constexpr int kFaxMaxLength = 50;

// What the editor's controls hold.
struct CompanyValues
{
    QString name;
    QHash<QString, QString> texts; // by column of CompanyTextColumns()
    QString creditLimit;           // as typed; text that is not a number saves 0
    qint32 contactKey = 0;
    qint32 altContactKey = 0;
    qint32 category = 0;
    qint32 type = 0;
    qint32 inActive = 0;
    bool parentTicked = false;
    QString parentName; // the parent's display name
    qint32 parentKey = 0;
};

// Why values cannot be saved: the message and the control to focus.
struct CompanyProblem
{
    QString message;
    QString control;
    bool exists() const { return !message.isEmpty(); }
};

inline const QString kCompanyNameEmpty = QStringLiteral("Company Name is empty!");

// One company row from opening to closing: reads it, checks and writes the
// editor's values and saves them, finding a new row again by its creation tag.
class CompanyRecord
{
public:
    // Opens the company; key 0 appends a new row of the category and type.
    // Throws DataError when the query failed or the key names no company.
    void open(qint32 companyKey, qint32 category, qint32 type);

    // The company's key; 0 while a new company has not been saved.
    qint32 key() const { return m_key; }
    bool isNew() const { return m_key == 0; }

    // The values as stored, with the parent's display name.
    CompanyValues values();

    // The first reason the values cannot be saved; none when they can. An
    // empty name gives kCompanyNameEmpty.
    CompanyProblem problem(const CompanyValues &values) const;

    // Writes the values and saves the row; a new row is found again by its
    // tag, which is then cleared. Throws DataError with nothing saved when the
    // write-back fails.
    void save(const CompanyValues &values);

    // The automatic save of a new company: writes and saves the values, finds
    // the row by its tag and puts ownerKey into its UserRecord, which the next
    // save stores.
    void saveNew(const CompanyValues &values, qint32 ownerKey);

    // Fullname as the save writes it.
    static QString FullnameOf(const CompanyValues &values);

private:
    qint32 write(const CompanyValues &values);

    RecordSet m_row;
    qint32 m_key = 0;
};
