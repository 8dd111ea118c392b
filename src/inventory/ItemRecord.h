#pragma once

#include "data/RecordSet.h"
#include "inventory/StockMovement.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// One item (a row of Material) from opening to saving: the rules of the item
// editor without its widgets.

// What a new item starts with.
struct ItemDefaults
{
    qint32 category = 0;
    qint32 type = 0;
    qint32 vendor = 0;
};

// The values the editor shows.
struct ItemForm
{
    QString name;
    QString unit;
    QString description;
    QString cost;       // "#0.00"
    QString salesPrice; // "#0.00"
    qint32 category = 0;
    qint32 type = 0;
    qint32 manufacturer = 0;
    qint32 vendor = 0;
    QString vendorName;
    QString barCode;
    QString referenceNo;
    QDate warranty;
    QString size;
    QString color;
    QString model;
    QString notes;
    QString minimum;       // in the user's locale; empty for none
    QString orderQuantity; // likewise
};

// The values the editor hands to the save.
struct ItemEntry
{
    QString name;
    QString unit;
    QString description;
    QString cost;
    QString salesPrice;
    ListChoice category;
    ListChoice type;
    ListChoice manufacturer;
    qint32 vendor = 0; // the key the vendor box holds
    QString vendorText;
    QString barCode;
    QString referenceNo;
    QDate warranty;
    QString size;
    QString color;
    QString model;
    QString notes;
    QString minimum;                 // as typed; empty for none
    QString orderQuantity;           // as typed; empty for none
    QString onHand;                  // the text of the "On Hand" box
    std::optional<QByteArray> photo; // new photo bytes, when a picture was chosen
};

enum class ItemField { None, Name, Cost, SalesPrice, Minimum, OrderQuantity };

struct ItemSaveResult
{
    bool saved = false;
    QString message;                   // why the save was refused
    ItemField focus = ItemField::None; // where a refused save sends the focus
    qint32 key = 0;                    // the item's key; 0 when a new item was not found again
    qint32 category = 0;               // as written
    qint32 type = 0;
};

inline constexpr char kNameMissingMessage[] = "You should enter Material Name";

class ItemRecord
{
public:
    // Reads the item; for key 0 or a key without a row a new row is appended
    // with the defaults and a warranty one year from today. Throws DataError
    // when the query fails.
    void open(qint32 itemKey, const ItemDefaults &defaults);

    bool isNew() const { return m_isNew; }
    qint32 key() const { return m_key; }
    ItemForm form() const;
    // The stored photo; empty when there is none.
    QByteArray photo() const;

    // OK: checks the entry, resolves typed category, type, manufacturer and
    // vendor (creating them), writes the row and saves it; a new item is
    // found again by its creation tag. A refused save writes nothing. Throws
    // DataError when a write fails.
    ItemSaveResult save(const ItemEntry &entry);

private:
    std::optional<ItemSaveResult> refusal(const ItemEntry &entry) const;
    void findNewRowAgain(qint32 tag, ItemSaveResult &result);

    RecordSet m_row;
    QVariant m_minimum;       // as stored; null for none
    QVariant m_orderQuantity; // likewise
    qint32 m_key = 0;
    bool m_isNew = true;
};

// The up/down buttons of cost and sales price: the box's number rounded to
// the nearest whole number (halves to the even one; text that is not a
// number counts as 0), plus `step`, shown as "#0.00".
QString StepPrice(const QString &text, int step);
