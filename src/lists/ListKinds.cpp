/*
 * Keeps the five list kinds in one table built on first use and answers lookups into it.
 * ListKindOf searches the table by pbRegim text and hands out a pointer into it. That pointer
 * stays valid for the rest of the program because the table is a function-local static. RootWord
 * and RecordTableOf each return regim unchanged except for one kind whose word is spelled
 * differently.
 */
#include "ListKinds.h"

#include <array>

namespace {

// Built once, on the first call; every later call returns the same array, so callers may keep the
// pointers ListKindOf returns.
const std::array<ListKind, 5> &Kinds()
{
    // Each entry lists its members in the order ListKind declares them. A kind with an invalid
    // QColor takes backgroundName instead. Only User leaves filterKind empty, so it has no stored
    // filter.
    static const std::array<ListKind, 5> kinds = {{
        {QStringLiteral("Material"),
         QStringLiteral("Items"),
         QStringLiteral("product"),
         QColor(254, 244, 209),
         QString(),
         QStringLiteral("Material"),
         QStringLiteral("Material"),
         1015,
         QStringLiteral("cmdMaterial"),
         QStringLiteral("Material"),
         {8, 1, 2, 3, 9, 4, 10, 11},
         true,
         true,
         &QueryStringMaterial},
        {QStringLiteral("Company"),
         QStringLiteral("Companies"),
         QStringLiteral("company"),
         QColor(231, 231, 197),
         QString(),
         QStringLiteral("Company"),
         QStringLiteral("Company"),
         1012,
         QStringLiteral("cmdCompany"),
         QStringLiteral("Company"),
         {1, 2, 3},
         true,
         false,
         &QueryStringCompany},
        {QStringLiteral("Person"),
         QStringLiteral("Persons"),
         QStringLiteral("person"),
         QColor(),
         QStringLiteral("red"),
         QStringLiteral("Person"),
         QStringLiteral("Person"),
         1010,
         QStringLiteral("cmdPersons"),
         QStringLiteral("Person"),
         {1, 2, 3, 4},
         false,
         false,
         &QueryStringPerson},
        {QStringLiteral("User"),
         QStringLiteral("Users"),
         QStringLiteral("user"),
         QColor(),
         QStringLiteral("violet"),
         QStringLiteral("Users"),
         QStringLiteral("User"),
         1100,
         QStringLiteral("cmdUser"),
         QString(),
         {2, 1, 3},
         false,
         false,
         &QueryStringUser},
        {QStringLiteral("Document"),
         QStringLiteral("Document"),
         QStringLiteral("project"),
         QColor(),
         QStringLiteral("blue"),
         QStringLiteral("Document"),
         QStringLiteral("Document"),
         2900,
         QStringLiteral("cmdDocument"),
         QStringLiteral("Document"),
         {1, 2, 3, 4, 7, 5},
         false,
         false,
         &QueryStringDocument},
    }};
    return kinds;
}

} // namespace

const ListKind *ListKindOf(const QString &regim)
{
    for (const ListKind &kind : Kinds()) {
        // The comparison is exact and case-sensitive: "material" finds no kind and gives nullptr.
        if (kind.regim == regim)
            return &kind;
    }
    return nullptr;
}

QString RootWord(const ListKind &kind)
{
    return kind.regim == QLatin1String("Material") ? QStringLiteral("Item") : kind.regim;
}

QString RecordTableOf(const ListKind &kind)
{
    return kind.regim == QLatin1String("User") ? QStringLiteral("Users") : kind.regim;
}
