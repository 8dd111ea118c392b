#pragma once

#include <QString>
#include <QtGlobal>

// Turns a typed name into the key of an item, location, company or catalogue
// entry. The name is matched exactly as typed by the database's own text
// equality; a name that is blank after trimming gives 0 without a query.
// Without the create flag a name that matches nothing gives 0; with it a row
// that holds only the name (and the fields below) is added and its key
// returned. A failed query or save throws DataError to the caller.

qint32 FindOrCreateItem(const QString &name, bool create);
qint32 FindOrCreateLocation(const QString &name, bool create);
qint32 FindOrCreateManufacturer(const QString &name, bool create);
qint32 FindOrCreateItemGroup(const QString &name, bool create);
qint32 FindOrCreateItemType(const QString &name, bool create);

// The fields a company created from a typed name receives besides its name.
struct NewCompanyFields
{
    QString email;
    qint32 categories = 0; // 1 vendor (typed on a receiving), 2 customer (on a shipping)
    QString billingAddress1;
    QString billingAddress2;
    QString billingAddress3;
    QString billingCity;
    QString billingState;
    QString billingCountry;
    QString billingPostalCode;
    QString phone1;
    QString phone2;
    QString contact;
};

qint32 FindOrCreateCompany(const QString &name, bool create, const NewCompanyFields &fields = {});
