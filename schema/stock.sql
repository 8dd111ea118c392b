-- Stock figures kept by the database. The build runs this file after
-- schema.sql for the templates; the program runs it again on every database
-- it opens whose stock bookkeeping is missing, of another version or out of
-- step with the movements (then it drops these objects first and fills the
-- tables from MaterialAction). Every object of this file is named in its
-- first line as CREATE <kind> <name>.
--
-- Arithmetic, exactly as summing the movements gives it:
--   * an item's total: the sum of Quantity over its movements other than
--     transfers (TypeAct 2 adds 0.0); null when no movement adds a non-null
--     term (no movement at all, or only movements without a quantity);
--   * an item's figure at a location L: Quantity of every movement whose
--     ToLocation is L, plus, over the movements whose FromLocation is L,
--     -Quantity for transfers and Quantity for every other kind (shippings
--     are stored negated). A returned rent (kinds 10, 11) has Quantity 0 and
--     counts nowhere; a transfer from L to L adds and takes the same amount.
-- Only movements whose MaterialKey is an integer count (an item key of
-- another type matches no item); locations count when they are integers
-- other than 0 (0 = none).

-- Per item: Counted is the number of movements that add a non-null term to
-- the total, Total that sum. A row whose Counted is 0 reads as "no figure".
CREATE TABLE StockTotal (
    MaterialKey INTEGER PRIMARY KEY,
    Counted     INTEGER NOT NULL DEFAULT 0,
    Total       DOUBLE  NOT NULL DEFAULT 0
);

-- Per item and location: the quantity on hand. A missing row and a row of 0
-- mean the same.
CREATE TABLE StockOnLocation (
    MaterialKey INTEGER NOT NULL,
    Location    INTEGER NOT NULL,
    Quantity    DOUBLE  NOT NULL DEFAULT 0,
    PRIMARY KEY (MaterialKey, Location)
) WITHOUT ROWID;
-- The figures of one location, for the item list's location view and
-- OnLocationQuantity (the join names the location; Quantity covered).
CREATE INDEX StockOnLocation_Location ON StockOnLocation (Location, Quantity);

-- One row: the version of this bookkeeping and the number of movements it
-- has seen. A program opening the file compares both with what it expects
-- and with count(*) of MaterialAction.
CREATE TABLE StockState (
    Id        INTEGER PRIMARY KEY CHECK (Id = 1),
    Version   INTEGER NOT NULL,
    Movements INTEGER NOT NULL
);

CREATE TRIGGER MaterialAction_StockInsert AFTER INSERT ON MaterialAction
BEGIN
    UPDATE StockState SET Movements = Movements + 1;
    INSERT INTO StockTotal (MaterialKey, Counted, Total)
    SELECT new.MaterialKey,
           (CASE WHEN new.TypeAct = 2 THEN 0.0 ELSE new.Quantity END) IS NOT NULL,
           coalesce(CASE WHEN new.TypeAct = 2 THEN 0.0 ELSE new.Quantity END, 0.0)
     WHERE typeof(new.MaterialKey) = 'integer'
    ON CONFLICT (MaterialKey) DO UPDATE
       SET Counted = Counted + excluded.Counted, Total = Total + excluded.Total;
    INSERT INTO StockOnLocation (MaterialKey, Location, Quantity)
    SELECT new.MaterialKey, new.ToLocation, coalesce(new.Quantity, 0.0)
     WHERE typeof(new.MaterialKey) = 'integer' AND typeof(new.ToLocation) = 'integer'
       AND new.ToLocation <> 0
    ON CONFLICT (MaterialKey, Location) DO UPDATE SET Quantity = Quantity + excluded.Quantity;
    INSERT INTO StockOnLocation (MaterialKey, Location, Quantity)
    SELECT new.MaterialKey, new.FromLocation,
           coalesce(CASE WHEN new.TypeAct = 2 THEN -new.Quantity ELSE new.Quantity END, 0.0)
     WHERE typeof(new.MaterialKey) = 'integer' AND typeof(new.FromLocation) = 'integer'
       AND new.FromLocation <> 0
    ON CONFLICT (MaterialKey, Location) DO UPDATE SET Quantity = Quantity + excluded.Quantity;
END;

CREATE TRIGGER MaterialAction_StockDelete AFTER DELETE ON MaterialAction
BEGIN
    UPDATE StockState SET Movements = Movements - 1;
    UPDATE StockTotal
       SET Counted = Counted - ((CASE WHEN old.TypeAct = 2 THEN 0.0 ELSE old.Quantity END) IS NOT NULL),
           Total = Total - coalesce(CASE WHEN old.TypeAct = 2 THEN 0.0 ELSE old.Quantity END, 0.0)
     WHERE MaterialKey = old.MaterialKey AND typeof(old.MaterialKey) = 'integer';
    UPDATE StockOnLocation
       SET Quantity = Quantity - coalesce(old.Quantity, 0.0)
     WHERE MaterialKey = old.MaterialKey AND Location = old.ToLocation
       AND typeof(old.MaterialKey) = 'integer' AND typeof(old.ToLocation) = 'integer';
    UPDATE StockOnLocation
       SET Quantity = Quantity - coalesce(CASE WHEN old.TypeAct = 2 THEN -old.Quantity ELSE old.Quantity END, 0.0)
     WHERE MaterialKey = old.MaterialKey AND Location = old.FromLocation
       AND typeof(old.MaterialKey) = 'integer' AND typeof(old.FromLocation) = 'integer';
END;

-- A change of any column the figures depend on takes the old row's terms
-- away and adds the new row's; a return (kind + 10, quantity 0) is such a
-- change. Other columns (dates, prices, companies, Rent) leave the figures.
CREATE TRIGGER MaterialAction_StockUpdate
AFTER UPDATE OF MaterialKey, TypeAct, Quantity, FromLocation, ToLocation ON MaterialAction
WHEN old.MaterialKey IS NOT new.MaterialKey OR old.TypeAct IS NOT new.TypeAct
  OR old.Quantity IS NOT new.Quantity OR old.FromLocation IS NOT new.FromLocation
  OR old.ToLocation IS NOT new.ToLocation
BEGIN
    UPDATE StockTotal
       SET Counted = Counted - ((CASE WHEN old.TypeAct = 2 THEN 0.0 ELSE old.Quantity END) IS NOT NULL),
           Total = Total - coalesce(CASE WHEN old.TypeAct = 2 THEN 0.0 ELSE old.Quantity END, 0.0)
     WHERE MaterialKey = old.MaterialKey AND typeof(old.MaterialKey) = 'integer';
    UPDATE StockOnLocation
       SET Quantity = Quantity - coalesce(old.Quantity, 0.0)
     WHERE MaterialKey = old.MaterialKey AND Location = old.ToLocation
       AND typeof(old.MaterialKey) = 'integer' AND typeof(old.ToLocation) = 'integer';
    UPDATE StockOnLocation
       SET Quantity = Quantity - coalesce(CASE WHEN old.TypeAct = 2 THEN -old.Quantity ELSE old.Quantity END, 0.0)
     WHERE MaterialKey = old.MaterialKey AND Location = old.FromLocation
       AND typeof(old.MaterialKey) = 'integer' AND typeof(old.FromLocation) = 'integer';
    INSERT INTO StockTotal (MaterialKey, Counted, Total)
    SELECT new.MaterialKey,
           (CASE WHEN new.TypeAct = 2 THEN 0.0 ELSE new.Quantity END) IS NOT NULL,
           coalesce(CASE WHEN new.TypeAct = 2 THEN 0.0 ELSE new.Quantity END, 0.0)
     WHERE typeof(new.MaterialKey) = 'integer'
    ON CONFLICT (MaterialKey) DO UPDATE
       SET Counted = Counted + excluded.Counted, Total = Total + excluded.Total;
    INSERT INTO StockOnLocation (MaterialKey, Location, Quantity)
    SELECT new.MaterialKey, new.ToLocation, coalesce(new.Quantity, 0.0)
     WHERE typeof(new.MaterialKey) = 'integer' AND typeof(new.ToLocation) = 'integer'
       AND new.ToLocation <> 0
    ON CONFLICT (MaterialKey, Location) DO UPDATE SET Quantity = Quantity + excluded.Quantity;
    INSERT INTO StockOnLocation (MaterialKey, Location, Quantity)
    SELECT new.MaterialKey, new.FromLocation,
           coalesce(CASE WHEN new.TypeAct = 2 THEN -new.Quantity ELSE new.Quantity END, 0.0)
     WHERE typeof(new.MaterialKey) = 'integer' AND typeof(new.FromLocation) = 'integer'
       AND new.FromLocation <> 0
    ON CONFLICT (MaterialKey, Location) DO UPDATE SET Quantity = Quantity + excluded.Quantity;
END;

-- Covering indexes of the per-item statements that sum one item's movements
-- by location (the item editor's on hand per location): each sub-select reads
-- only index entries, already in the order of its GROUP BY. The second also
-- serves the item histories (TypeAct is checked in the index before a row is
-- read) and the item delete guard.
CREATE INDEX MaterialAction_ItemTo   ON MaterialAction (MaterialKey, ToLocation, Quantity);
CREATE INDEX MaterialAction_ItemFrom ON MaterialAction (MaterialKey, FromLocation, TypeAct, Quantity);

-- One row per item. SumQuantity is the item's total on hand from
-- StockTotal (null when no movement adds to it, 0.0 when it has only
-- transfers or only returned rents). The join is on StockTotal's key: a query
-- that names one item, category or location reads one figure per item it
-- lists, and a query that does not read SumQuantity never joins it.
-- The first twelve columns are those of the item column table;
-- the others are the filter columns of the node conditions and filters.
CREATE VIEW MaterialList AS
SELECT m.PKey,
       m.MaterialName,
       m.MUnit,
       m.Cost,
       CASE WHEN s.Counted > 0 THEN s.Total END AS SumQuantity,
       m.SalesPrice,
       g.GroupName AS Category,
       m.BarCode,
       m.MaterialLabel,
       t.GroupName AS MaterialType,
       c.CompanyName,
       m.MaterialID,
       m.Categories,
       m.CType,
       m.Manufacturer,
       m.Vendor,
       f.GroupName AS ManufacturerName,
       m.Color,
       m.Size,
       m.Model,
       m.Warranty,
       m.OnHand,
       m.UserRecord,
       m.TimeRecord
  FROM Material AS m
  LEFT JOIN StockTotal    AS s ON s.MaterialKey = m.PKey
  LEFT JOIN MaterialGroup AS g ON g.GroupID = m.Categories
  LEFT JOIN MaterialType  AS t ON t.GroupID = m.CType
  LEFT JOIN Manufacturer  AS f ON f.GroupID = m.Manufacturer
  LEFT JOIN Company       AS c ON c.PKey    = m.Vendor;

-- One row per item: the total on hand as MaterialList gives it.
CREATE VIEW MaterialOnHand AS
SELECT m.PKey AS MaterialKey,
       CASE WHEN s.Counted > 0 THEN s.Total END AS SumQuantity
  FROM Material AS m
  LEFT JOIN StockTotal AS s ON s.MaterialKey = m.PKey;

-- On hand of every item at every location where it is not 0.
CREATE VIEW MaterialStock AS
SELECT s.MaterialKey,
       m.MaterialName,
       s.Location,
       l.GroupName AS LocationName,
       s.Quantity AS OnLocation
  FROM StockOnLocation AS s
  LEFT JOIN Material AS m ON m.PKey    = s.MaterialKey
  LEFT JOIN Location AS l ON l.GroupID = s.Location
 WHERE s.Quantity <> 0;

-- The bookkeeping of a new file: no movement seen yet. The program's repair
-- writes the count of the movements it filled from.
INSERT INTO StockState (Id, Version, Movements) VALUES (1, 1, 0);
