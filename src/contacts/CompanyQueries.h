#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class RecordSet;

// The reads of the company editor. Failed queries go through OpenQuery's
// login step; the unopened record set then throws DataError to the caller.

// The company's row, updatable; no row for a missing key.
void OpenCompanyRow(RecordSet &records, qint32 companyKey);

// The key of the company row carrying the creation tag in UserRecord; 0 when
// none does.
qint32 CompanyKeyOfTag(qint32 tag);

// Finds the company row carrying the creation tag, sets its UserRecord to 0,
// saves it and returns its key; 0 when none carries the tag. Throws DataError
// when the save fails.
qint32 TakeCompanyTag(qint32 tag);

// Whether the candidate is the company itself or lies below it in the parent
// links, so that choosing it as the company's parent would make a loop. A loop
// already stored in the links ends the walk.
bool IsCompanyOrDescendant(qint32 candidateKey, qint32 companyKey);

// The company's movements for its history pages, in the stored queries' order;
// no rows for a key of 0 or less.
QString ReceivedFromCompanySql(qint32 companyKey);
QString ShippedToCompanySql(qint32 companyKey);
