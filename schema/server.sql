-- Stocklane on a PostgreSQL server: what only the server needs. The build
-- puts the tables, indexes, stored queries (views) and fixed rows of
-- schema.sql and stock.sql, turned into the server's types, at the line
-- "-- @tables" (stocklane_server_schema); `stocklane-cli server-init` runs
-- the result in one transaction on an empty database.

-- Text that compares, sorts and matches LIKE without regard to letter case,
-- as the file's COLLATE NOCASE columns do. Long text is a domain of its own so
-- that its fields report the long-text type.
CREATE EXTENSION IF NOT EXISTS citext;
CREATE DOMAIN longtext AS citext;

-- ucase(x): the text upper-cased; null stays null.
CREATE FUNCTION ucase(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT
    AS $$SELECT upper($1)$$;

-- str(x): a number as text with a leading blank when it is not negative;
-- other values as their text; null stays null.
CREATE FUNCTION str(double precision) RETURNS text LANGUAGE sql IMMUTABLE STRICT
    AS $$SELECT CASE WHEN $1 >= 0 THEN ' ' ELSE '' END || $1::text$$;
CREATE FUNCTION str(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT
    AS $$SELECT $1$$;

-- round(x, n) of a double as SQLite has it.
CREATE FUNCTION round(double precision, integer) RETURNS double precision LANGUAGE sql IMMUTABLE STRICT
    AS $$SELECT round($1::numeric, $2)::double precision$$;

-- @tables

-- The minimum stock and order quantity of an item, kept by the program
-- beside the template's tables (a file gets the same table when opened).
CREATE TABLE ItemMinimum (
    MatKey        integer PRIMARY KEY,
    Minimum       double precision,
    OrderQuantity double precision
);

-- The label sheets users saved by name, sizes in millimetres (a file gets
-- the same table when opened).
CREATE TABLE LabelLayouts (
    Name          citext PRIMARY KEY,
    PageWidth     double precision,
    PageHeight    double precision,
    LabelRows     integer,
    LabelColumns  integer,
    LabelWidth    double precision,
    LabelHeight   double precision,
    LeftMargin    double precision,
    TopMargin     double precision,
    HorizontalGap double precision,
    VerticalGap   double precision
);

-- The stock figures, kept as on a file: one movement's share added (sign 1)
-- or taken back (sign -1) with the arithmetic stock.sql describes.
CREATE FUNCTION stock_figures_apply(item integer, kind integer, quantity double precision,
                                    from_location integer, to_location integer, sign integer)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    term double precision := CASE WHEN kind = 2 THEN 0.0 ELSE quantity END;
BEGIN
    IF item IS NULL THEN
        RETURN;
    END IF;
    INSERT INTO StockTotal AS s (MaterialKey, Counted, Total)
    VALUES (item, sign * (term IS NOT NULL)::integer, sign * coalesce(term, 0.0))
    ON CONFLICT (MaterialKey) DO UPDATE
        SET Counted = s.Counted + excluded.Counted, Total = s.Total + excluded.Total;
    IF to_location IS NOT NULL AND to_location <> 0 THEN
        INSERT INTO StockOnLocation AS s (MaterialKey, Location, Quantity)
        VALUES (item, to_location, sign * coalesce(quantity, 0.0))
        ON CONFLICT (MaterialKey, Location) DO UPDATE SET Quantity = s.Quantity + excluded.Quantity;
    END IF;
    IF from_location IS NOT NULL AND from_location <> 0 THEN
        INSERT INTO StockOnLocation AS s (MaterialKey, Location, Quantity)
        VALUES (item, from_location,
                sign * coalesce(CASE WHEN kind = 2 THEN -quantity ELSE quantity END, 0.0))
        ON CONFLICT (MaterialKey, Location) DO UPDATE SET Quantity = s.Quantity + excluded.Quantity;
    END IF;
END $$;

CREATE FUNCTION stock_figures_keep() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        UPDATE StockState SET Movements = Movements + 1 WHERE Id = 1;
    ELSIF TG_OP = 'DELETE' THEN
        UPDATE StockState SET Movements = Movements - 1 WHERE Id = 1;
    END IF;
    IF TG_OP IN ('DELETE', 'UPDATE') THEN
        PERFORM stock_figures_apply(OLD.MaterialKey, OLD.TypeAct, OLD.Quantity,
                                    OLD.FromLocation, OLD.ToLocation, -1);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM stock_figures_apply(NEW.MaterialKey, NEW.TypeAct, NEW.Quantity,
                                    NEW.FromLocation, NEW.ToLocation, 1);
    END IF;
    RETURN NULL;
END $$;

CREATE TRIGGER MaterialAction_Stock
AFTER INSERT OR DELETE OR UPDATE OF MaterialKey, TypeAct, Quantity, FromLocation, ToLocation
ON MaterialAction FOR EACH ROW EXECUTE FUNCTION stock_figures_keep();

-- All figures again from the movements at once, with the same arithmetic:
-- for an import, which copies the movements with the trigger switched off
-- (one trigger call per row would update the same few rows again and again
-- inside one transaction).
CREATE FUNCTION stock_figures_rebuild() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM StockTotal;
    DELETE FROM StockOnLocation;
    INSERT INTO StockTotal (MaterialKey, Counted, Total)
    SELECT MaterialKey, count(term), coalesce(sum(term), 0.0)
      FROM (SELECT MaterialKey, CASE WHEN TypeAct = 2 THEN 0.0 ELSE Quantity END AS term
              FROM MaterialAction WHERE MaterialKey IS NOT NULL) AS m
     GROUP BY MaterialKey;
    INSERT INTO StockOnLocation (MaterialKey, Location, Quantity)
    SELECT MaterialKey, Location, sum(quantity)
      FROM (SELECT MaterialKey, ToLocation AS Location, coalesce(Quantity, 0.0) AS quantity
              FROM MaterialAction WHERE MaterialKey IS NOT NULL AND ToLocation <> 0
            UNION ALL
            SELECT MaterialKey, FromLocation,
                   coalesce(CASE WHEN TypeAct = 2 THEN -Quantity ELSE Quantity END, 0.0)
              FROM MaterialAction WHERE MaterialKey IS NOT NULL AND FromLocation <> 0) AS m
     GROUP BY MaterialKey, Location;
    UPDATE StockState SET Movements = (SELECT count(*) FROM MaterialAction) WHERE Id = 1;
END $$;

-- Moves every record key's counter past the highest key in its table: after
-- the fixed rows, and after an import that kept the keys of a file.
CREATE FUNCTION stocklane_reset_keys() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    k record;
BEGIN
    FOR k IN SELECT table_name, column_name FROM information_schema.columns
              WHERE is_identity = 'YES' AND table_schema = current_schema() LOOP
        EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L), coalesce(max(%I), 0) + 1, false) FROM %I',
                       k.table_name, k.column_name, k.column_name, k.table_name);
    END LOOP;
END $$;

SELECT stocklane_reset_keys();
