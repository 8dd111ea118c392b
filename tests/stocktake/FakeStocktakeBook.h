/*
 * A StocktakeBook kept entirely in memory, whose answers follow from the items and stock figures
 * that the test sets up and changes. Stocktakes sit in m_takings at index number - 1, with numbers
 * handed out as the list grows, and line keys come from one counter shared by all stocktakes.
 * While a stocktake is open, start's snapshot of the figures stays as expected, and lines
 * recomputes onHand from the current stock. apply fixes onHand and the adjustments in the
 * stocktake and moves the stock by each adjustment, after which differences reports those stored
 * adjustments. Calls that break a rule throw StocktakeRefused with a message the window can show.
 */
#pragma once

#include "stocktake/windows/StocktakeBook.h"

#include <QDateTime>
#include <QHash>
#include <QMap>

#include <cmath>

// A book of stocktakes in memory for the window tests: a handful of items
// with figures per location that the test moves as goods come and go, and
// the stocktake rules the windows rely on (one open stocktake per location,
// counts saved at once, a code not on the sheet adds a line, apply once).
// It records every call that writes, so a test sees what the windows asked.
class FakeStocktakeBook : public StocktakeBook
{
public:
    // key is the item's 1-based position in items, which is what lineOf relies on when it calls
    // items.at(itemKey - 1).
    struct Item
    {
        qint32 key = 0;
        QString name;
        QString barCode;
        QString unit;
        double cost = 0;
    };

    // start refuses any location missing from this map.
    QHash<qint32, QString> locationPaths; // GroupID -> path
    QList<Item> items;
    // A pair that is missing reads as 0 through value().
    QMap<QPair<qint32, qint32>, double> stock; // (location, item) -> figure now
    // Writing calls are logged before they are checked, so refused calls show up here too.
    QStringList calls;                         // "setCount 3 2.5", "scan 400123", "apply 1 LeaveOut"

    qint32 addItem(const QString &name, const QString &barCode, double cost, const QString &unit = "pcs")
    {
        // Keys run 1, 2, 3 in the order items are added, matching their index plus one.
        items << Item{static_cast<qint32>(items.size() + 1), name, barCode, unit, cost};
        return items.last().key;
    }
    // Goods received (+) or shipped (-) at a location, as another window would.
    void move(qint32 location, qint32 item, double quantity) { stock[{location, item}] += quantity; }
    double figure(qint32 location, qint32 item) const { return stock.value({location, item}); }

    StocktakeNumber start(const StocktakeScope &scope) override
    {
        // The dates are fixed so tests can compare exact text. Lines are made only for items whose
        // figure at the location is not 0, in the map's order of (location, item), so an item at 0
        // gets a line only by being scanned.
        if (!locationPaths.contains(scope.location))
            throw StocktakeRefused(QStringLiteral("There is no such location."));
        for (const Taking &other : m_takings) {
            if (other.info.status == StocktakeStatus::Open && other.info.scope.location == scope.location)
                throw StocktakeRefused(QStringLiteral("Stocktake %1 is open at %2: apply it first.")
                                           .arg(other.info.number)
                                           .arg(locationPaths.value(scope.location)));
        }
        Taking taking;
        taking.info.number = static_cast<StocktakeNumber>(m_takings.size() + 1);
        taking.info.scope = scope;
        taking.info.locationPath = locationPaths.value(scope.location);
        taking.info.started = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
        taking.info.countDate = QDate(2026, 3, 2);
        for (auto figure = stock.cbegin(); figure != stock.cend(); ++figure) {
            if (figure.key().first == scope.location && figure.value() != 0)
                taking.lines << lineOf(figure.key().first, figure.key().second, figure.value());
        }
        m_takings << taking;
        return taking.info.number;
    }

    QList<StocktakeInfo> list() override
    {
        QList<StocktakeInfo> all;
        // Newest first. Each entry goes through read, so its line counts are filled in.
        for (qsizetype each = m_takings.size() - 1; each >= 0; --each)
            all << read(m_takings[each].info.number);
        return all;
    }

    StocktakeInfo read(StocktakeNumber number) override
    {
        // lines and countedLines are counted from the stored lines, not from the values inside
        // info.
        StocktakeInfo info = taking(number).info;
        info.lines = static_cast<int>(taking(number).lines.size());
        info.countedLines = 0;
        for (const StocktakeLine &line : taking(number).lines)
            info.countedLines += line.isCounted() ? 1 : 0;
        return info;
    }

    QList<StocktakeLine> lines(StocktakeNumber number) override
    {
        Taking &counted = taking(number);
        QList<StocktakeLine> lines = counted.lines;
        // Only an open stocktake follows the stock: with expected 10 and a move of -3 since start,
        // onHand is 7 and moved is -3. A closed one returns what apply stored.
        if (counted.info.status == StocktakeStatus::Open) {
            for (StocktakeLine &line : lines) {
                line.onHand = figure(line.location, line.itemKey);
                line.moved = line.onHand - line.expected;
            }
        }
        return lines;
    }

    void setCount(StocktakeNumber number, qint32 lineKey, std::optional<double> quantity) override
    {
        calls
            << QStringLiteral("setCount %1 %2").arg(lineKey).arg(quantity ? QString::number(*quantity) : "-");
        // An empty quantity clears the count. A closed stocktake, a negative count or a line key
        // from another stocktake throws.
        openTaking(number);
        if (quantity && *quantity < 0)
            throw StocktakeRefused(QStringLiteral("A count cannot be below 0."));
        lineWithKey(number, lineKey).counted = quantity;
    }

    CountResult addCountByBarCode(StocktakeNumber number, const QString &barCode) override
    {
        calls << QStringLiteral("scan %1").arg(barCode.trimmed());
        Taking &counting = openTaking(number);
        const Item *item = nullptr;
        for (const Item &each : items) {
            // The bar code is trimmed, and an empty one matches no item. The loop does not stop,
            // so when two items share a code, the last one wins.
            if (!barCode.trimmed().isEmpty() && each.barCode == barCode.trimmed())
                item = &each;
        }
        if (!item)
            throw StocktakeRefused(QStringLiteral("No item carries the bar code %1.").arg(barCode.trimmed()));
        CountResult result;
        for (StocktakeLine &line : counting.lines) {
            if (line.itemKey == item->key) {
                // An uncounted line starts from 0, so the first scan counts 1.
                line.counted = line.counted.value_or(0) + 1;
                result.lineKey = line.key;
                result.counted = *line.counted;
                return result;
            }
        }
        // The added line's expected figure is the current stock, so moved starts at 0 and only the
        // count makes a difference.
        StocktakeLine added =
            lineOf(counting.info.scope.location, item->key, figure(counting.info.scope.location, item->key));
        added.addedWhileCounting = true;
        added.counted = 1;
        counting.lines << added;
        result.lineKey = added.key;
        result.counted = 1;
        result.lineAdded = true;
        return result;
    }

    int apply(StocktakeNumber number, UncountedLines uncounted) override
    {
        calls << QStringLiteral("apply %1 %2")
                     .arg(number)
                     .arg(uncounted == UncountedLines::CountAsZero ? "CountAsZero" : "LeaveOut");
        Taking &applying = openTaking(number);
        int written = 0;
        for (StocktakeLine &line : applying.lines) {
            line.onHand = figure(line.location, line.itemKey);
            line.moved = line.onHand - line.expected;
            // With a count of 8 and onHand of 10, the adjustment is -2, and the move brings the
            // stock to 8. Movement keys keep counting across all applies, and the return value
            // counts only lines whose adjustment is not 0.
            line.adjustment = adjustmentOf(line, uncounted);
            if (line.adjustment != 0) {
                move(line.location, line.itemKey, line.adjustment);
                line.movementKey = ++m_movements;
                ++written;
            }
        }
        applying.info.status = StocktakeStatus::Closed;
        applying.info.applied = QDateTime(QDate(2026, 3, 3), QTime(17, 0));
        applying.info.uncountedAsZero = uncounted == UncountedLines::CountAsZero;
        return written;
    }

    StocktakeDifferences differences(StocktakeNumber number, UncountedLines uncounted) override
    {
        const Taking &reviewed = taking(number);
        // Once a stocktake is applied, its stored choice for uncounted lines and its stored
        // adjustments win over the argument.
        if (reviewed.info.status == StocktakeStatus::Closed)
            uncounted =
                reviewed.info.uncountedAsZero ? UncountedLines::CountAsZero : UncountedLines::LeaveOut;
        StocktakeDifferences differences;
        for (const StocktakeLine &line : lines(number)) {
            const double adjustment = reviewed.info.status == StocktakeStatus::Closed
                                          ? line.adjustment
                                          : adjustmentOf(line, uncounted);
            if (adjustment == 0)
                continue;
            StocktakeDifference row;
            row.locationPath = line.locationPath;
            row.item = line.item;
            row.unit = line.unit;
            row.book = line.onHand;
            row.counted = line.counted.value_or(0);
            row.wasCounted = line.isCounted();
            row.difference = adjustment;
            row.cost = line.cost;
            row.value = adjustment * line.cost;
            (row.value > 0 ? differences.gainValue : differences.lossValue) += row.value;
            differences.rows << row;
        }
        differences.totalValue = differences.gainValue + differences.lossValue;
        return differences;
    }

private:
    struct Taking
    {
        StocktakeInfo info;
        QList<StocktakeLine> lines;
    };

    static double adjustmentOf(const StocktakeLine &line, UncountedLines uncounted)
    {
        // A counted line moves the stock to its count. An uncounted one stays as it is under
        // LeaveOut, and goes to 0 under CountAsZero.
        if (line.counted)
            return *line.counted - line.onHand;
        return uncounted == UncountedLines::CountAsZero ? -line.onHand : 0;
    }

    StocktakeLine lineOf(qint32 location, qint32 itemKey, double expected)
    {
        const Item &item = items.at(itemKey - 1);
        StocktakeLine line;
        // One counter for all stocktakes, so no two lines in the book share a key.
        line.key = ++m_lineKeys;
        line.location = location;
        line.locationPath = locationPaths.value(location);
        line.itemKey = itemKey;
        line.item = item.name;
        line.barCode = item.barCode;
        line.unit = item.unit;
        line.cost = item.cost;
        line.expected = expected;
        line.onHand = expected;
        return line;
    }

    Taking &taking(StocktakeNumber number)
    {
        // Numbers run from 1 to the count of stocktakes; any other number throws.
        if (number < 1 || number > m_takings.size())
            throw StocktakeRefused(QStringLiteral("There is no stocktake %1.").arg(number));
        return m_takings[number - 1];
    }

    Taking &openTaking(StocktakeNumber number)
    {
        Taking &found = taking(number);
        // Every call that changes a stocktake comes through here, so once applied, a stocktake can
        // no longer be changed.
        if (found.info.status == StocktakeStatus::Closed)
            throw StocktakeRefused(
                QStringLiteral("Stocktake %1 is applied and cannot be changed.").arg(number));
        return found;
    }

    StocktakeLine &lineWithKey(StocktakeNumber number, qint32 lineKey)
    {
        for (StocktakeLine &line : taking(number).lines) {
            if (line.key == lineKey)
                return line;
        }
        throw StocktakeRefused(QStringLiteral("The line is not one of stocktake %1.").arg(number));
    }

    QList<Taking> m_takings;
    qint32 m_lineKeys = 0;
    qint32 m_movements = 0;
};
