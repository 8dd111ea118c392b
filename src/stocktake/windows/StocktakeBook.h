#pragma once

#include "stocktake/Stocktake.h"

#include <memory>

// What the stocktake windows ask of the stocktakes: the functions of
// Stocktakes (stocktake/Stocktake.h) behind one interface, so the windows can
// be driven in tests against a book of their own. The program installs the
// book over the database at start-up. Every function throws as its Stocktakes
// namespace counterpart does (StocktakeRefused with a text for the user,
// DataError when the database fails).
class StocktakeBook
{
public:
    virtual ~StocktakeBook() = default;

    virtual StocktakeNumber start(const StocktakeScope &scope) = 0;
    virtual QList<StocktakeInfo> list() = 0;
    virtual StocktakeInfo read(StocktakeNumber number) = 0;
    virtual QList<StocktakeLine> lines(StocktakeNumber number) = 0;
    virtual void setCount(StocktakeNumber number, qint32 lineKey, std::optional<double> quantity) = 0;
    virtual CountResult addCountByBarCode(StocktakeNumber number, const QString &barCode) = 0;
    virtual int apply(StocktakeNumber number, UncountedLines uncounted) = 0;
    virtual StocktakeDifferences differences(StocktakeNumber number, UncountedLines uncounted) = 0;

    // The installed book; throws DataError when none is.
    static StocktakeBook &instance();
    // Installs a book (taking it over); nullptr removes it.
    static void install(std::unique_ptr<StocktakeBook> book);
    static bool isInstalled();
};

// The difference a window shows for a line: counted minus on hand now,
// nothing while the line is not counted.
std::optional<double> ShownDifference(const StocktakeLine &line);
