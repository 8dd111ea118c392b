#pragma once

#include "data/RecordSet.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

// One stock movement (a row of MaterialAction) from opening to OK or Return:
// the rules of the movement dialog without its widgets.

enum class MovementKind { Receiving, Shipping, Transfer };

// "Receiving", "Shipping" or "Transfer"; nothing for any other text.
std::optional<MovementKind> MovementKindOf(const QString &regim);

// What the caller asks to open; a key it does not name is 0.
struct MovementRequest
{
    MovementKind kind = MovementKind::Receiving;
    qint32 actKey = 0;     // the movement; 0 = a new one
    qint32 itemKey = 0;    // the item; 0 = chosen in the dialog
    qint32 location = 0;   // new: destination of a receiving, source of a shipping or transfer
    qint32 locationTo = 0; // new transfer: destination
    qint32 vendor = 0;     // new receiving or shipping: the company
};

// The two lists of the dialog: the source (a company for a receiving, a
// location otherwise) and the destination (a company for a shipping, a
// location otherwise).
struct MovementForm
{
    QDate date;
    QString quantity; // shown positive for a shipping
    QString price;
    qint32 source = 0;
    qint32 destination = 0;
    bool rent = false;
    QDate dateBack;
};

// A choice in an editable list: the key of the chosen entry, or 0 and the
// text typed instead.
struct ListChoice
{
    qint32 key = 0;
    QString typed;
};

struct MovementEntry
{
    QDate date;
    ListChoice item;
    ListChoice source;
    ListChoice destination;
    QString quantity;
    QString price;
    bool rent = false;
    QDate dateBack;
};

enum class MovementField { None, Item, Source, Destination, Quantity };

struct MovementResult
{
    enum class Outcome { Stopped, Saved, Deleted };
    Outcome outcome = Outcome::Stopped;
    QString message;                           // to show; for Saved a failed item update
    MovementField focus = MovementField::None; // where a stopped OK sends the focus
    // Saved or Deleted: the movement took the item below its minimum
    // (FellBelowMinimumText); empty otherwise.
    QString minimumNotice;
};

// Declined: the user said No; NothingToReturn: the row is gone or no longer an
// open rent.
enum class ReturnOutcome { Declined, Returned, NothingToReturn };

using YesNoQuestion = std::function<bool(const QString &question)>;

class StockMovement
{
public:
    // Opens movement request.actKey; when there is no such row a new one is
    // appended (dated today, quantity and price 0, the requested locations and
    // company). Throws DataError when the query fails.
    void open(const MovementRequest &request);

    MovementKind kind() const { return m_kind; }
    bool isNew() const { return m_isNew; }
    // The stored movement is a rent not yet returned.
    bool returnOffered() const { return m_returnOffered; }
    // The movement's item, the requested one for a new movement; 0 when none
    // was given or the item no longer exists.
    qint32 itemKey() const { return m_itemKey; }
    // The values to show; a new movement proposes quantity 1 and the item's
    // cost (its sales price for a shipping).
    MovementForm form();

    // OK: resolves the item, company and locations (creating typed names),
    // checks the stock, writes and saves the row, then updates the item's
    // cost and vendor or sales price. Throws DataError when the movement
    // cannot be saved; nothing of it is written then.
    MovementResult submit(const MovementEntry &entry, const YesNoQuestion &ask);

    // Return: closes the stored rent after the question; only the stored
    // values count. Throws DataError when the save fails.
    ReturnOutcome returnRent(const YesNoQuestion &ask);

private:
    qint32 resolveItem(const ListChoice &choice) const;
    qint32 resolveLocation(const ListChoice &choice) const;
    static qint32 resolveCompany(const ListChoice &choice, qint32 category);
    void writeRow(const MovementEntry &entry, qint32 item, qint32 company, qint32 from, qint32 to,
                  double quantity, double price);

    RecordSet m_row;
    MovementKind m_kind = MovementKind::Receiving;
    bool m_isNew = true;
    bool m_returnOffered = false;
    qint32 m_itemKey = 0;
};

// A number as the dialog shows it: plain, in the user's locale without group
// separators, up to 15 significant digits, no negative zero.
QString MovementNumberText(double value);

// The refusal of a shipping or transfer larger than the stock at its source.
QString StockShortageMessage(double available);
