/*
 * Forwards each call of the stocktake book to the matching Stocktakes function on the current
 * database, adding no state or checks of its own, so errors and refusals reach the windows as
 * those functions throw them.
 */
#pragma once

#include "StocktakeBook.h"

// The stocktakes of the current database (the Stocktakes functions).
class DatabaseStocktakeBook : public StocktakeBook
{
public:
    StocktakeNumber start(const StocktakeScope &scope) override { return Stocktakes::Start(scope); }
    // No status filter is passed, so the open and the closed stocktakes both come back, newest
    // first.
    QList<StocktakeInfo> list() override { return Stocktakes::List(); }
    StocktakeInfo read(StocktakeNumber number) override { return Stocktakes::Read(number); }
    QList<StocktakeLine> lines(StocktakeNumber number) override { return Stocktakes::Lines(number); }
    void setCount(StocktakeNumber number, qint32 lineKey, std::optional<double> quantity) override
    {
        Stocktakes::SetCount(number, lineKey, quantity);
    }
    // Uses the defaults of AddCountByBarCode: each call adds 1, and location 0 lets the item's
    // only line, or the stocktake's own location, take the count.
    CountResult addCountByBarCode(StocktakeNumber number, const QString &barCode) override
    {
        return Stocktakes::AddCountByBarCode(number, barCode);
    }
    int apply(StocktakeNumber number, UncountedLines uncounted) override
    {
        return Stocktakes::Apply(number, uncounted);
    }
    StocktakeDifferences differences(StocktakeNumber number, UncountedLines uncounted) override
    {
        return Stocktakes::Differences(number, uncounted);
    }
};
