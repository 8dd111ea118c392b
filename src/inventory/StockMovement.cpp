/*
 * Applies the movement dialog's rules to one MaterialAction row held in m_row. open loads that
 * row, or appends a new one with defaults. form turns the row into displayed values, submit checks
 * an entry and then writes and saves it, and returnRent closes a stored rent. All of these work on
 * m_row and m_kind, so open must come first. The movement's kind decides which of Company,
 * FromLocation and ToLocation it uses, and a shipping's quantity is stored negated.
 */
#include "inventory/StockMovement.h"

#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/ItemMinimum.h"
#include "data/RecordFunctions.h"
#include "data/Values.h"
#include "inventory/FindOrCreate.h"
#include "inventory/StockQueries.h"

namespace {

const QString kSelectItem = QStringLiteral("You should select a Item");
const QString kSelectLocation = QStringLiteral("You should select a Location");
const QString kEnterQuantity = QStringLiteral("You should enter quantity of the item");
const QString kDeleteZero =
    QStringLiteral("You've entered zero quantity of the item. Do you want to delete this action?");
const QString kCloseRent = QStringLiteral("Are you shure you want to close this rent operation?");

// Categories given to a company created from typed text: vendor for the source of a receiving,
// customer for the destination of a shipping.
constexpr qint32 kVendorCategory = 1;
constexpr qint32 kCustomerCategory = 2;

QString MovementSql(qint32 actKey)
{
    return QStringLiteral("select * from MaterialAction where PKey=") + QString::number(actKey);
}

qint32 Long(const RecordSet &row, const QString &field)
{
    return ToLong(row.value(field));
}

double Number(const RecordSet &row, const QString &field)
{
    return ToDouble(row.value(field));
}

// Falls back to today when the value, after NullDateToday, does not convert to a valid date-time,
// so form always has a date to show.
QDate DateOf(const QVariant &value)
{
    const QVariant date = NullDateToday(value);
    return date.canConvert<QDateTime>() && date.toDateTime().isValid() ? date.toDateTime().date()
                                                                       : QDate::currentDate();
}

// A typed number; text that is not a finite number counts as 0, and -0 as 0.
double TypedNumber(const QString &text)
{
    return ToDouble(text) + 0.0;
}

MovementResult Stop(const QString &message, MovementField focus)
{
    return {MovementResult::Outcome::Stopped, message, focus, QString()};
}

} // namespace

std::optional<MovementKind> MovementKindOf(const QString &regim)
{
    if (regim == QLatin1String("Receiving"))
        return MovementKind::Receiving;
    if (regim == QLatin1String("Shipping"))
        return MovementKind::Shipping;
    if (regim == QLatin1String("Transfer"))
        return MovementKind::Transfer;
    return std::nullopt;
}

QString MovementNumberText(double value)
{
    // Written as the user's locale writes it, so that reading the box back
    // gives the same number.
    return LocaleNumberText(value);
}

QString StockShortageMessage(double available)
{
    // The number keeps the sign position of a BASIC Str(): a blank when it is
    // not negative.
    const QString number =
        (available >= 0 ? QStringLiteral(" ") : QString()) + FigureText(available);
    return QStringLiteral("You have only ") + number +
           QStringLiteral(" items on this location. Enter antoher quantity");
}

void StockMovement::open(const MovementRequest &request)
{
    m_kind = request.kind;
    m_row = RecordSet();
    OpenQuery(m_row, MovementSql(request.actKey));
    // A missing row makes the movement new; the row appended by addNew is written to the database
    // only by submit.
    m_isNew = m_row.eof();
    m_itemKey = request.itemKey;
    if (m_isNew) {
        m_row.addNew();
        m_row.setValue(QStringLiteral("DateAct"), QDate::currentDate());
        m_row.setValue(QStringLiteral("Quantity"), 0);
        m_row.setValue(QStringLiteral("Price"), 0);
        // The request's location and company go into the columns this kind uses; the other columns
        // are left as addNew leaves them.
        switch (m_kind) {
        case MovementKind::Shipping:
            m_row.setValue(QStringLiteral("FromLocation"), request.location);
            m_row.setValue(QStringLiteral("Company"), request.vendor);
            break;
        case MovementKind::Receiving:
            m_row.setValue(QStringLiteral("ToLocation"), request.location);
            m_row.setValue(QStringLiteral("Company"), request.vendor);
            break;
        case MovementKind::Transfer:
            m_row.setValue(QStringLiteral("FromLocation"), request.location);
            m_row.setValue(QStringLiteral("ToLocation"), request.locationTo);
            break;
        }
        m_returnOffered = false;
    } else {
        m_itemKey = Long(m_row, QStringLiteral("MaterialKey"));
        // A returned rent (kind 10 or 11) keeps Rent = 1; returning it again
        // would overwrite the rented quantity with 0.
        const qint32 type = Long(m_row, QStringLiteral("TypeAct"));
        m_returnOffered = Long(m_row, QStringLiteral("Rent")) == 1 &&
                          (type == MovementType::Receiving || type == MovementType::Shipping);
    }
    // A requested or stored item that no longer exists drops to 0, so the dialog has the user
    // choose one.
    if (m_itemKey != 0 && !ItemExists(m_itemKey))
        m_itemKey = 0;
}

MovementForm StockMovement::form()
{
    MovementForm shown;
    shown.date = DateOf(m_row.value(QStringLiteral("DateAct")));
    const double quantity = Number(m_row, QStringLiteral("Quantity"));
    // Shipping rows store negative quantities, so the sign is flipped for display: a stored -5
    // shows as 5.
    shown.quantity = MovementNumberText(m_kind == MovementKind::Shipping ? -quantity : quantity);
    shown.price = MoneyText(Number(m_row, QStringLiteral("Price")));

    const qint32 company = Long(m_row, QStringLiteral("Company"));
    const qint32 from = Long(m_row, QStringLiteral("FromLocation"));
    const qint32 to = Long(m_row, QStringLiteral("ToLocation"));
    // A receiving runs from a company into ToLocation, a shipping from FromLocation to a company,
    // and a transfer between the two locations.
    switch (m_kind) {
    case MovementKind::Receiving:
        shown.source = company;
        shown.destination = to;
        break;
    case MovementKind::Shipping:
        shown.source = from;
        shown.destination = company;
        break;
    case MovementKind::Transfer:
        shown.source = from;
        shown.destination = to;
        break;
    }
    if (m_kind != MovementKind::Transfer)
        shown.rent = Long(m_row, QStringLiteral("Rent")) != 0;
    shown.dateBack = DateOf(m_row.value(QStringLiteral("DateBack")));

    // These proposals replace the zeros that open wrote into a new row; the price is looked up
    // with whatever m_itemKey holds, 0 included.
    if (m_isNew) {
        shown.quantity = QStringLiteral("1");
        const double price = m_kind == MovementKind::Shipping ? ItemPrice(m_itemKey) : ItemCost(m_itemKey);
        shown.price = MoneyText(price);
    }
    return shown;
}

qint32 StockMovement::resolveItem(const ListChoice &choice) const
{
    // A picked key counts only while its item still exists. Blank typed text gives 0, and any
    // other text is found or created by FindOrCreateItem.
    if (choice.key != 0)
        return ItemExists(choice.key) ? choice.key : 0;
    if (choice.typed.trimmed().isEmpty())
        return 0;
    return FindOrCreateItem(choice.typed, true);
}

qint32 StockMovement::resolveLocation(const ListChoice &choice) const
{
    // A location deleted while the dialog was open counts as none chosen.
    if (choice.key != 0)
        return LocationExists(choice.key) ? choice.key : 0;
    // Unlike resolveItem, blank text is not filtered out here; it goes to FindOrCreateLocation,
    // and a 0 result is what submit takes as no location.
    return FindOrCreateLocation(choice.typed, true);
}

qint32 StockMovement::resolveCompany(const ListChoice &choice, qint32 category)
{
    // A picked company is used without an existence check. Typed text is found or created with the
    // given category.
    if (choice.key != 0)
        return choice.key;
    NewCompanyFields fields;
    fields.categories = category;
    return FindOrCreateCompany(choice.typed, true, fields);
}

MovementResult StockMovement::submit(const MovementEntry &entry, const YesNoQuestion &ask)
{
    // Text that does not parse counts as 0 here, so it takes the zero-quantity path below instead
    // of failing.
    const double quantity = TypedNumber(entry.quantity);
    const double price = TypedNumber(entry.price);

    const qint32 item = resolveItem(entry.item);
    if (item == 0)
        return Stop(kSelectItem, MovementField::Item);

    qint32 company = 0;
    qint32 from = 0;
    qint32 to = 0;
    switch (m_kind) {
    case MovementKind::Transfer:
        from = resolveLocation(entry.source);
        if (from == 0)
            return Stop(kSelectLocation, MovementField::Source);
        to = resolveLocation(entry.destination);
        if (to == 0)
            return Stop(kSelectLocation, MovementField::Destination);
        break;
    case MovementKind::Receiving:
        company = resolveCompany(entry.source, kVendorCategory);
        to = resolveLocation(entry.destination);
        // A receiving or shipping may lack its location only when its quantity is 0. The company
        // is not checked at all.
        if (to == 0 && quantity != 0)
            return Stop(kSelectLocation, MovementField::Destination);
        break;
    case MovementKind::Shipping:
        company = resolveCompany(entry.destination, kCustomerCategory);
        from = resolveLocation(entry.source);
        if (from == 0 && quantity != 0)
            return Stop(kSelectLocation, MovementField::Source);
        break;
    }

    // Only a positive quantity is checked. For example, with 4 at the source, a quantity of 5 is
    // refused and a quantity of 4 goes on.
    if (m_kind != MovementKind::Receiving) {
        // Counts the stored state of the movement being edited, as saved.
        const double available = OnLocationQuantity(item, from);
        if (quantity > available && quantity > 0)
            return Stop(StockShortageMessage(available), MovementField::Quantity);
    }

    // The row is filled before the zero-quantity checks. When a new movement is stopped, these
    // values stay unsaved in m_row and the next submit overwrites them.
    writeRow(entry, item, company, from, to, quantity, price);

    bool deleting = false;
    // A new movement with quantity 0 is refused. A stored one is either deleted or saved with
    // quantity 0, as the user answers.
    if (quantity == 0) {
        if (m_isNew)
            return Stop(kEnterQuantity, MovementField::Quantity);
        deleting = ask(kDeleteZero);
    }

    // The item's standing before this movement is saved, to tell whether
    // the movement takes it below its minimum.
    const std::optional<MinimumStanding> before = ReadMinimumStanding(item);
    // Reads the standing again after the save and compares it with the earlier one. With no
    // earlier standing there is no second read and the notice stays empty.
    const auto minimumNotice = [&] {
        const std::optional<MinimumStanding> after = before ? ReadMinimumStanding(item) : std::nullopt;
        return after ? FellBelowMinimumText(*before, *after) : QString();
    };

    if (deleting) {
        m_row.deleteCurrent();
        SaveChanges(m_row);
        return {MovementResult::Outcome::Deleted, QString(), MovementField::None, minimumNotice()};
    }
    // The check runs inside SaveChanges under a lock on the item's Material row. The lambda sets
    // shortOf before it throws, which tells a shortage apart from any other DataError, and that
    // other error is rethrown.
    if (m_kind != MovementKind::Receiving && quantity > 0) {
        // Checked again inside the save: another workstation may have taken
        // the stock since the check above.
        std::optional<double> shortOf;
        try {
            SaveChanges(m_row, StockAtLocationCheck(item, from, quantity, shortOf));
        } catch (const DataError &) {
            if (shortOf)
                return Stop(StockShortageMessage(*shortOf), MovementField::Quantity);
            throw;
        }
    } else {
        SaveChanges(m_row);
    }
    // From here on the row is stored, so a later submit on this object updates it, and a zero
    // quantity leads to the deletion question.
    m_isNew = false;

    // The item's figures follow the movement, so they are written only once
    // the movement itself is saved.
    MovementResult saved{MovementResult::Outcome::Saved, QString(), MovementField::None, minimumNotice()};
    // The saved quantity is used, sign included. A failed cost or price update does not undo the
    // movement; its text comes back as the message of a Saved result.
    const double stored = Number(m_row, QStringLiteral("Quantity"));
    if (stored != 0 && price > 0) {
        try {
            if (m_kind == MovementKind::Receiving)
                SetItemCostAndVendor(item, price, company);
            else if (m_kind == MovementKind::Shipping)
                SetItemSalesPrice(item, price);
        } catch (const DataError &error) {
            saved.message = error.description();
        }
    }
    return saved;
}

void StockMovement::writeRow(const MovementEntry &entry, qint32 item, qint32 company, qint32 from, qint32 to,
                             double quantity, double price)
{
    // Each kind clears the columns it does not use: Company for a transfer, ToLocation for a
    // shipping and FromLocation for a receiving.
    const bool shipping = m_kind == MovementKind::Shipping;
    const bool transfer = m_kind == MovementKind::Transfer;
    m_row.setValue(QStringLiteral("MaterialKey"), item);
    m_row.setValue(QStringLiteral("TypeAct"), shipping   ? MovementType::Shipping
                                              : transfer ? MovementType::Transfer
                                                         : MovementType::Receiving);
    m_row.setValue(QStringLiteral("DateAct"), entry.date);
    // A shipping of 5 is stored as -5; adding 0.0 stores a shipping of 0 as 0 and not -0.
    m_row.setValue(QStringLiteral("Quantity"), shipping ? -quantity + 0.0 : quantity);
    m_row.setValue(QStringLiteral("Price"), price);
    m_row.setValue(QStringLiteral("Company"), transfer ? 0 : company);
    m_row.setValue(QStringLiteral("ToLocation"), shipping ? 0 : to);
    m_row.setValue(QStringLiteral("FromLocation"), m_kind == MovementKind::Receiving ? 0 : from);
    m_row.setValue(QStringLiteral("Rent"), entry.rent && !transfer ? 1 : 0);
    m_row.setValue(QStringLiteral("DateBack"),
                   entry.dateBack.isValid() ? entry.dateBack : QDate::currentDate());
}

ReturnOutcome StockMovement::returnRent(const YesNoQuestion &ask)
{
    // The question comes first, so a No returns Declined even when there would be nothing to
    // return.
    if (!ask(kCloseRent))
        return ReturnOutcome::Declined;
    if (m_isNew)
        return ReturnOutcome::NothingToReturn;
    // Read again: only the stored values count, not what was typed.
    RecordSet stored;
    OpenQuery(stored, MovementSql(Long(m_row, QStringLiteral("PKey"))));
    if (stored.eof())
        return ReturnOutcome::NothingToReturn;
    const qint32 type = Long(stored, QStringLiteral("TypeAct"));
    if (Long(stored, QStringLiteral("Rent")) != 1 ||
        (type != MovementType::Receiving && type != MovementType::Shipping))
        return ReturnOutcome::NothingToReturn;
    // The rented quantity is copied into EstQuantity before Quantity is zeroed; in the other order
    // the copy would be 0.
    stored.setValue(QStringLiteral("EstQuantity"), Number(stored, QStringLiteral("Quantity")));
    stored.setValue(QStringLiteral("TypeAct"), type + MovementType::ReturnedOffset);
    stored.setValue(QStringLiteral("Quantity"), 0);
    stored.setValue(QStringLiteral("Price"), 0);
    SaveChanges(stored);
    return ReturnOutcome::Returned;
}
