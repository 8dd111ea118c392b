/*
 * Holds the one installed stocktake book in a function-local static, so it exists before any
 * caller reaches it, and derives the difference the windows show for a line.
 */
#include "StocktakeBook.h"

namespace {

std::unique_ptr<StocktakeBook> &Installed()
{
    static std::unique_ptr<StocktakeBook> book;
    return book;
}

} // namespace

StocktakeBook &StocktakeBook::instance()
{
    // The lookup throws instead of returning null, so windows never dereference a missing book.
    if (!Installed())
        throw DataError(QStringLiteral("The stocktakes are not available in this program."));
    return *Installed();
}

void StocktakeBook::install(std::unique_ptr<StocktakeBook> book)
{
    Installed() = std::move(book);
}

bool StocktakeBook::isInstalled()
{
    return Installed() != nullptr;
}

std::optional<double> ShownDifference(const StocktakeLine &line)
{
    if (!line.counted)
        return std::nullopt;
    // Uses on hand rather than expected + moved; for a closed stocktake this is the figure just
    // before the adjustment.
    return *line.counted - line.onHand;
}
