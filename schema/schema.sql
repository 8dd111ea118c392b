-- Stocklane template database: every table, index, stored query (view) and
-- fixed row the program relies on. The build runs this file and then
-- stock.sql (the stock figures kept by triggers) through
-- stocklane_make_template to write stocklan.ddb and basestk.ddb.
--
-- Conventions the data layer relies on:
--   * record keys  PKey    INTEGER PRIMARY KEY AUTOINCREMENT
--   * group keys   GroupID INTEGER PRIMARY KEY AUTOINCREMENT
--   * links and flags INTEGER (0 = none); Parent of a group table is NOT NULL DEFAULT 0
--   * money and quantities DOUBLE
--   * text TEXT COLLATE NOCASE, long text LONGTEXT COLLATE NOCASE: text =, <>,
--     Between and order by compare without regard to letter case
--   * dates DATETIME, stored as ISO text 'YYYY-MM-DD HH:MM:SS'
--   * pictures BLOB
-- The declared type names decide the field types the result set reports.
--
-- Movement arithmetic: MaterialAction.TypeAct 0 receiving
-- (Quantity positive, ToLocation), 1 shipping (Quantity stored negated,
-- FromLocation), 2 transfer (Quantity positive, FromLocation and ToLocation),
-- 10/11 a returned receiving/shipping rent (Quantity 0, the rented quantity
-- moved to EstQuantity). An item's total on hand is the sum of Quantity over
-- its movements other than transfers; a returned rent adds 0 everywhere.

PRAGMA foreign_keys = OFF;

------------------------------------------------------------------------------
-- Inventory
------------------------------------------------------------------------------

CREATE TABLE Material (
    PKey          INTEGER PRIMARY KEY AUTOINCREMENT,
    MaterialName  TEXT COLLATE NOCASE,
    MaterialID    TEXT COLLATE NOCASE,
    MaterialLabel TEXT COLLATE NOCASE,
    BarCode       TEXT COLLATE NOCASE,
    MUnit         TEXT COLLATE NOCASE,
    Cost          DOUBLE,
    SalesPrice    DOUBLE,
    OnHand        DOUBLE,
    Categories    INTEGER DEFAULT 0,
    CType         INTEGER DEFAULT 0,
    Manufacturer  INTEGER DEFAULT 0,
    Vendor        INTEGER DEFAULT 0,
    Color         TEXT COLLATE NOCASE,
    Size          TEXT COLLATE NOCASE,
    Model         TEXT COLLATE NOCASE,
    Warranty      DATETIME,
    Notes         LONGTEXT COLLATE NOCASE,
    Photo         BLOB,
    UserRecord    INTEGER DEFAULT 0,
    TimeRecord    DATETIME
);
CREATE INDEX Material_MaterialName ON Material (MaterialName);
CREATE INDEX Material_Categories   ON Material (Categories);
CREATE INDEX Material_CType        ON Material (CType);
CREATE INDEX Material_Manufacturer ON Material (Manufacturer);
CREATE INDEX Material_Vendor       ON Material (Vendor);
CREATE INDEX Material_UserRecord   ON Material (UserRecord);

CREATE TABLE MaterialAction (
    PKey         INTEGER PRIMARY KEY AUTOINCREMENT,
    MaterialKey  INTEGER DEFAULT 0,
    TypeAct      INTEGER DEFAULT 0,
    DateAct      DATETIME,
    Quantity     DOUBLE,
    Price        DOUBLE,
    Company      INTEGER DEFAULT 0,
    FromLocation INTEGER DEFAULT 0,
    ToLocation   INTEGER DEFAULT 0,
    Rent         INTEGER DEFAULT 0,
    DateBack     DATETIME,
    EstQuantity  DOUBLE DEFAULT 0,
    EstPrice     DOUBLE DEFAULT 0,
    TaskKey      INTEGER DEFAULT 0,
    UserRecord   INTEGER DEFAULT 0,
    TimeRecord   DATETIME
);
-- Covering indexes: the per-location sums of one location over all items
-- (ToLocation/FromLocation first), the delete guards and the company
-- histories (Company), the rent lists (partial index). The per-item indexes
-- (MaterialKey first) are in stock.sql with the stock figures.
CREATE INDEX MaterialAction_To       ON MaterialAction (ToLocation, MaterialKey, Quantity);
CREATE INDEX MaterialAction_From     ON MaterialAction (FromLocation, MaterialKey, TypeAct, Quantity);
CREATE INDEX MaterialAction_Company  ON MaterialAction (Company, TypeAct);
CREATE INDEX MaterialAction_OpenRent ON MaterialAction (TypeAct, DateAct) WHERE Rent = 1;
CREATE INDEX MaterialAction_TaskKey  ON MaterialAction (TaskKey) WHERE TaskKey <> 0;

------------------------------------------------------------------------------
-- Group tables (trees): GroupID, GroupName, Parent, Ierarch, Code
------------------------------------------------------------------------------

CREATE TABLE Location (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1,
    Fullname  TEXT COLLATE NOCASE
);
CREATE TABLE Manufacturer (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1,
    Fullname  TEXT COLLATE NOCASE
);
CREATE TABLE MaterialGroup (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1
);
CREATE TABLE MaterialType (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1
);
CREATE TABLE CompanyGroup (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1
);
CREATE TABLE CompanyType (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1
);
CREATE TABLE PersonGroup (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1
);
CREATE TABLE PersonType (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1
);
CREATE TABLE UsersGroup (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1
);
CREATE TABLE UsersType (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1
);
CREATE TABLE ProjectGroup (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1
);
-- Named both Documentgroup and DocumentGroup by the program: table names
-- compare without regard to case, so this one table serves both.
CREATE TABLE DocumentGroup (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1
);
CREATE TABLE DocumentType (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1
);

-- Letter tables of the alphabetical views: empty in the template; the list
-- window writes the letters A to Z when it finds a table empty.
CREATE TABLE MaterialABC (
    GroupID    INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName  TEXT COLLATE NOCASE,
    Parent     INTEGER NOT NULL DEFAULT 0,
    Ierarch    TEXT COLLATE NOCASE,
    Code       INTEGER DEFAULT 1,
    TimeRecord DATETIME,
    UserRecord INTEGER DEFAULT 0
);
CREATE TABLE CompanyABC (
    GroupID    INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName  TEXT COLLATE NOCASE,
    Parent     INTEGER NOT NULL DEFAULT 0,
    Ierarch    TEXT COLLATE NOCASE,
    Code       INTEGER DEFAULT 1,
    TimeRecord DATETIME,
    UserRecord INTEGER DEFAULT 0
);
CREATE TABLE PersonABC (
    GroupID    INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName  TEXT COLLATE NOCASE,
    Parent     INTEGER NOT NULL DEFAULT 0,
    Ierarch    TEXT COLLATE NOCASE,
    Code       INTEGER DEFAULT 1,
    TimeRecord DATETIME,
    UserRecord INTEGER DEFAULT 0
);
CREATE TABLE UsersABC (
    GroupID    INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName  TEXT COLLATE NOCASE,
    Parent     INTEGER NOT NULL DEFAULT 0,
    Ierarch    TEXT COLLATE NOCASE,
    Code       INTEGER DEFAULT 1,
    TimeRecord DATETIME,
    UserRecord INTEGER DEFAULT 0
);
CREATE TABLE DocumentABC (
    GroupID    INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName  TEXT COLLATE NOCASE,
    Parent     INTEGER NOT NULL DEFAULT 0,
    Ierarch    TEXT COLLATE NOCASE,
    Code       INTEGER DEFAULT 1,
    TimeRecord DATETIME,
    UserRecord INTEGER DEFAULT 0
);

-- Fixed nodes of the item list's view "Rent". The root of that
-- tree has the id 0 and, like the node 1, lists the items rented in (open
-- receivings on rent, MaterialActRecRent); the node 2 lists the items lent
-- out (open shippings on loan, MaterialActShipRent).
CREATE TABLE RentGroup (
    GroupID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent    INTEGER NOT NULL DEFAULT 0,
    Ierarch   TEXT COLLATE NOCASE,
    Code      INTEGER DEFAULT 1
);
INSERT INTO RentGroup (GroupID, GroupName, Parent, Ierarch, Code) VALUES (1, 'Received on rent', 0, NULL, 1);
INSERT INTO RentGroup (GroupID, GroupName, Parent, Ierarch, Code) VALUES (2, 'Shipped on loan', 0, NULL, 1);

CREATE INDEX Location_Parent         ON Location (Parent, GroupName);
CREATE INDEX Location_GroupName      ON Location (GroupName);
CREATE INDEX Manufacturer_Parent     ON Manufacturer (Parent, GroupName);
CREATE INDEX Manufacturer_GroupName  ON Manufacturer (GroupName);
CREATE INDEX MaterialGroup_Parent    ON MaterialGroup (Parent, GroupName);
CREATE INDEX MaterialGroup_GroupName ON MaterialGroup (GroupName);
CREATE INDEX MaterialType_Parent     ON MaterialType (Parent, GroupName);
CREATE INDEX MaterialType_GroupName  ON MaterialType (GroupName);
CREATE INDEX CompanyGroup_Parent     ON CompanyGroup (Parent, GroupName);
CREATE INDEX CompanyType_Parent      ON CompanyType (Parent, GroupName);
CREATE INDEX PersonGroup_Parent      ON PersonGroup (Parent, GroupName);
CREATE INDEX PersonType_Parent       ON PersonType (Parent, GroupName);
CREATE INDEX UsersGroup_Parent       ON UsersGroup (Parent, GroupName);
CREATE INDEX UsersType_Parent        ON UsersType (Parent, GroupName);
CREATE INDEX ProjectGroup_Parent     ON ProjectGroup (Parent, GroupName);
CREATE INDEX DocumentGroup_Parent    ON DocumentGroup (Parent, GroupName);
CREATE INDEX DocumentType_Parent     ON DocumentType (Parent, GroupName);
CREATE INDEX MaterialABC_Parent      ON MaterialABC (Parent, GroupName);
CREATE INDEX CompanyABC_Parent       ON CompanyABC (Parent, GroupName);
CREATE INDEX PersonABC_Parent        ON PersonABC (Parent, GroupName);
CREATE INDEX UsersABC_Parent         ON UsersABC (Parent, GroupName);
CREATE INDEX DocumentABC_Parent      ON DocumentABC (Parent, GroupName);

------------------------------------------------------------------------------
-- Contacts and users
------------------------------------------------------------------------------

CREATE TABLE Company (
    PKey              INTEGER PRIMARY KEY AUTOINCREMENT,
    CompanyName       TEXT COLLATE NOCASE,
    FullName          TEXT COLLATE NOCASE,
    Parent            INTEGER DEFAULT 0,
    Categories        INTEGER DEFAULT 0,
    CType             INTEGER DEFAULT 0,
    BillingAddress1   TEXT COLLATE NOCASE,
    BillingAddress2   TEXT COLLATE NOCASE,
    BillingAddress3   TEXT COLLATE NOCASE,
    BillingAddress4   TEXT COLLATE NOCASE,
    BillingCity       TEXT COLLATE NOCASE,
    BillingState      TEXT COLLATE NOCASE,
    BillingCountry    TEXT COLLATE NOCASE,
    BillingPostalCode TEXT COLLATE NOCASE,
    ShippAddress1     TEXT COLLATE NOCASE,
    ShippAddress2     TEXT COLLATE NOCASE,
    ShippAddress3     TEXT COLLATE NOCASE,
    ShippAddress4     TEXT COLLATE NOCASE,
    ShippCity         TEXT COLLATE NOCASE,
    ShippState        TEXT COLLATE NOCASE,
    ShippCountry      TEXT COLLATE NOCASE,
    ShippPostalCode   TEXT COLLATE NOCASE,
    Phone1            TEXT COLLATE NOCASE,
    Phone2            TEXT COLLATE NOCASE,
    Fax               TEXT COLLATE NOCASE,
    Email             TEXT COLLATE NOCASE,
    WebPage           TEXT COLLATE NOCASE,
    Contact           TEXT COLLATE NOCASE,
    ContactKey        INTEGER DEFAULT 0,
    AltContact        TEXT COLLATE NOCASE,
    AltContactKey     INTEGER DEFAULT 0,
    PaymentTerm       TEXT COLLATE NOCASE,
    CreditLimit       DOUBLE,
    ResaleNumber      TEXT COLLATE NOCASE,
    AccountNumber     TEXT COLLATE NOCASE,
    Bank              TEXT COLLATE NOCASE,
    Comments          LONGTEXT COLLATE NOCASE,
    InActive          INTEGER DEFAULT 0,
    UserRecord        INTEGER DEFAULT 0
);
CREATE INDEX Company_CompanyName ON Company (CompanyName);
CREATE INDEX Company_FullName    ON Company (FullName);
CREATE INDEX Company_Categories  ON Company (Categories, Parent, CompanyName);
CREATE INDEX Company_CType       ON Company (CType);
CREATE INDEX Company_UserRecord  ON Company (UserRecord);

CREATE TABLE Person (
    PKey         INTEGER PRIMARY KEY AUTOINCREMENT,
    Title        TEXT COLLATE NOCASE,
    FirstName    TEXT COLLATE NOCASE,
    MiddleName   TEXT COLLATE NOCASE,
    LastName     TEXT COLLATE NOCASE,
    Suffix       TEXT COLLATE NOCASE,
    Fullname     TEXT COLLATE NOCASE,
    CompanyKey   INTEGER DEFAULT 0,
    Department   TEXT COLLATE NOCASE,
    JobTitle     TEXT COLLATE NOCASE,
    Street       TEXT COLLATE NOCASE,
    Street2      TEXT COLLATE NOCASE,
    Street3      TEXT COLLATE NOCASE,
    City         TEXT COLLATE NOCASE,
    State        TEXT COLLATE NOCASE,
    PostalCode   TEXT COLLATE NOCASE,
    Country      TEXT COLLATE NOCASE,
    Phone        TEXT COLLATE NOCASE,
    Phone2       TEXT COLLATE NOCASE,
    MobilePhone  TEXT COLLATE NOCASE,
    Fax          TEXT COLLATE NOCASE,
    Birthday     DATETIME,
    EmailAddress TEXT COLLATE NOCASE,
    WebPage      TEXT COLLATE NOCASE,
    HourlyRate   DOUBLE,
    Categories   INTEGER DEFAULT 0,
    CType        INTEGER DEFAULT 0,
    -- The person trees of the document list read Parent of every person
    -- row (when the tree is built); persons have no parent, so it stays 0.
    Parent       INTEGER DEFAULT 0,
    UserRecord   INTEGER DEFAULT 0,
    TimeRecord   DATETIME
);
CREATE INDEX Person_CompanyKey ON Person (CompanyKey);
CREATE INDEX Person_Categories ON Person (Categories, LastName);
CREATE INDEX Person_CType      ON Person (CType);
CREATE INDEX Person_LastName   ON Person (LastName);

-- User accounts. Empty in the template: the first start adds
-- "admin". Status and PersonKey default to 0 (administrator, no person);
-- every right defaults to 0 (not granted). UPassword holds a password hash
-- that only the program compares, so it keeps the exact (binary) collation.
CREATE TABLE users (
    PKey             INTEGER PRIMARY KEY AUTOINCREMENT,
    UserName         TEXT COLLATE NOCASE,
    UPassword        TEXT,
    Status           INTEGER DEFAULT 0,
    PersonKey        INTEGER DEFAULT 0,
    Categories       INTEGER DEFAULT 0,
    CType            INTEGER DEFAULT 0,
    MaterialNew      INTEGER DEFAULT 0,
    MaterialEdit     INTEGER DEFAULT 0,
    MaterialShow     INTEGER DEFAULT 0,
    CompanyNew       INTEGER DEFAULT 0,
    CompanyEdit      INTEGER DEFAULT 0,
    CompanyShow      INTEGER DEFAULT 0,
    PersonNew        INTEGER DEFAULT 0,
    PersonEdit       INTEGER DEFAULT 0,
    PersonShow       INTEGER DEFAULT 0,
    DocumentNew      INTEGER DEFAULT 0,
    DocumentEdit     INTEGER DEFAULT 0,
    DocumentShow     INTEGER DEFAULT 0,
    DocumentShowOnly INTEGER DEFAULT 0,
    ProjectNew       INTEGER DEFAULT 0,
    ProjectEdit      INTEGER DEFAULT 0,
    ProjectShow      INTEGER DEFAULT 0,
    TaskNew          INTEGER DEFAULT 0,
    TaskEdit         INTEGER DEFAULT 0,
    TaskShow         INTEGER DEFAULT 0,
    TaskShowOnly     INTEGER DEFAULT 0,
    AccountNew       INTEGER DEFAULT 0,
    AccountEdit      INTEGER DEFAULT 0,
    AccountShow      INTEGER DEFAULT 0,
    UserRecord       INTEGER DEFAULT 0,
    TimeRecord       DATETIME
);
CREATE INDEX users_UserName ON users (UserName);
CREATE INDEX users_Categories ON users (Categories);

------------------------------------------------------------------------------
-- Project features (no command of this system reaches their screens; the
-- program names the tables, and the delete guards read some of them)
------------------------------------------------------------------------------

CREATE TABLE Project (
    PKey         INTEGER PRIMARY KEY AUTOINCREMENT,
    ProjectName  TEXT COLLATE NOCASE,
    PrFullName   TEXT COLLATE NOCASE,
    StartDate    DATETIME,
    DeliveryDate DATETIME,
    Parent       INTEGER DEFAULT 0,
    Manager      INTEGER DEFAULT 0,
    Percent      DOUBLE DEFAULT 0,
    Categories   INTEGER DEFAULT 0,
    CType        INTEGER DEFAULT 0,
    Status       INTEGER DEFAULT 0,
    Priority     INTEGER DEFAULT 0,
    Company      INTEGER DEFAULT 0,
    Notes        LONGTEXT COLLATE NOCASE,
    UserRecord   INTEGER DEFAULT 0,
    TimeRecord   DATETIME
);
CREATE INDEX Project_Manager    ON Project (Manager);
CREATE INDEX Project_Categories ON Project (Categories, Parent, ProjectName);

CREATE TABLE Task (
    PKey            INTEGER PRIMARY KEY AUTOINCREMENT,
    TskName         TEXT COLLATE NOCASE,
    StartDate       DATETIME,
    DeliveryDate    DATETIME,
    PercentComplete DOUBLE DEFAULT 0,
    Project         INTEGER DEFAULT 0,
    Parent          INTEGER DEFAULT 0,
    Status          INTEGER DEFAULT 0,
    Priority        INTEGER DEFAULT 0,
    PersonKey       INTEGER DEFAULT 0,
    Categories      INTEGER DEFAULT 0,
    CType           INTEGER DEFAULT 0,
    Notes           LONGTEXT COLLATE NOCASE,
    UserRecord      INTEGER DEFAULT 0,
    TimeRecord      DATETIME
);
CREATE INDEX Task_Project ON Task (Project);

CREATE TABLE Predecessor (
    PKey     INTEGER PRIMARY KEY AUTOINCREMENT,
    TaskKey  INTEGER DEFAULT 0,
    PredTask INTEGER DEFAULT 0,
    PredType INTEGER DEFAULT 0
);
CREATE INDEX Predecessor_TaskKey ON Predecessor (TaskKey);

CREATE TABLE PersonJob (
    PKey        INTEGER PRIMARY KEY AUTOINCREMENT,
    PersonKey   INTEGER DEFAULT 0,
    TaskKey     INTEGER DEFAULT 0,
    DateFrom    DATETIME,
    DateTo      DATETIME,
    JobHours    DOUBLE DEFAULT 0,
    ActRate     DOUBLE DEFAULT 0,
    EstJobHours DOUBLE DEFAULT 0,
    EstRate     DOUBLE DEFAULT 0,
    Company     INTEGER DEFAULT 0,
    Notes       LONGTEXT COLLATE NOCASE,
    UserRecord  INTEGER DEFAULT 0,
    TimeRecord  DATETIME
);
CREATE INDEX PersonJob_PersonKey ON PersonJob (PersonKey);
CREATE INDEX PersonJob_TaskKey   ON PersonJob (TaskKey);

CREATE TABLE PersonJobEst (
    PKey        INTEGER PRIMARY KEY AUTOINCREMENT,
    PersonKey   INTEGER DEFAULT 0,
    TaskKey     INTEGER DEFAULT 0,
    DateFrom    DATETIME,
    DateTo      DATETIME,
    JobHours    DOUBLE DEFAULT 0,
    ActRate     DOUBLE DEFAULT 0,
    EstJobHours DOUBLE DEFAULT 0,
    EstRate     DOUBLE DEFAULT 0,
    Company     INTEGER DEFAULT 0,
    Notes       LONGTEXT COLLATE NOCASE,
    UserRecord  INTEGER DEFAULT 0,
    TimeRecord  DATETIME
);
CREATE INDEX PersonJobEst_PersonKey ON PersonJobEst (PersonKey);
CREATE INDEX PersonJobEst_TaskKey   ON PersonJobEst (TaskKey);

CREATE TABLE Statusn (
    PKey       INTEGER PRIMARY KEY AUTOINCREMENT,
    StatusDesc TEXT COLLATE NOCASE
);
CREATE TABLE StatusRepl (
    PKey      INTEGER PRIMARY KEY AUTOINCREMENT,
    ReplDesc  TEXT COLLATE NOCASE
);
CREATE TABLE Priority (
    PKey         INTEGER PRIMARY KEY AUTOINCREMENT,
    PriorityDesc TEXT COLLATE NOCASE
);
CREATE TABLE Department (
    PKey           INTEGER PRIMARY KEY AUTOINCREMENT,
    DepartmentDesc TEXT COLLATE NOCASE,
    Parent         INTEGER NOT NULL DEFAULT 0,
    Ierarch        TEXT COLLATE NOCASE
);

CREATE TABLE Document (
    PKey         INTEGER PRIMARY KEY AUTOINCREMENT,
    DocumentName TEXT COLLATE NOCASE,
    Subject      TEXT COLLATE NOCASE,
    DateCreate   DATETIME,
    DateRec      DATETIME,
    DateRepl     DATETIME,
    Categories   INTEGER DEFAULT 0,
    CType        INTEGER DEFAULT 0,
    PersonFrom   INTEGER DEFAULT 0,
    CompanyFrom  INTEGER DEFAULT 0,
    PersonTo     INTEGER DEFAULT 0,
    CompanyTo    INTEGER DEFAULT 0,
    Status       INTEGER DEFAULT 0,
    Priority     INTEGER DEFAULT 0,
    StatusRepl   INTEGER DEFAULT 0,
    ProjectKey   INTEGER DEFAULT 0,
    TaskKey      INTEGER DEFAULT 0,
    ParentD      INTEGER DEFAULT 0,
    Notes        LONGTEXT COLLATE NOCASE,
    UserRecord   INTEGER DEFAULT 0,
    TimeRecord   DATETIME
);
CREATE INDEX Document_ParentD    ON Document (ParentD);
CREATE INDEX Document_Categories ON Document (Categories);

CREATE TABLE DocumentAssign (
    PKey        INTEGER PRIMARY KEY AUTOINCREMENT,
    DocumentKey INTEGER DEFAULT 0,
    PersonKey   INTEGER DEFAULT 0,
    TaskKey     INTEGER DEFAULT 0,
    DateAssign  DATETIME,
    Notes       LONGTEXT COLLATE NOCASE,
    UserRecord  INTEGER DEFAULT 0,
    TimeRecord  DATETIME
);
CREATE INDEX DocumentAssign_DocumentKey ON DocumentAssign (DocumentKey);

CREATE TABLE DocumentFiles (
    PKey        INTEGER PRIMARY KEY AUTOINCREMENT,
    DocumentKey INTEGER DEFAULT 0,
    FileName    TEXT COLLATE NOCASE,
    FileData    BLOB,
    Notes       LONGTEXT COLLATE NOCASE,
    UserRecord  INTEGER DEFAULT 0,
    TimeRecord  DATETIME
);
CREATE INDEX DocumentFiles_DocumentKey ON DocumentFiles (DocumentKey);

CREATE TABLE MonAccount (
    PKey          INTEGER PRIMARY KEY AUTOINCREMENT,
    AccountName   TEXT COLLATE NOCASE,
    AccountNumber TEXT COLLATE NOCASE,
    Company       INTEGER DEFAULT 0,
    Currency      TEXT COLLATE NOCASE,
    Categories    INTEGER DEFAULT 0,
    CType         INTEGER DEFAULT 0,
    Notes         LONGTEXT COLLATE NOCASE,
    UserRecord    INTEGER DEFAULT 0,
    TimeRecord    DATETIME
);
CREATE INDEX MonAccount_Company ON MonAccount (Company);

CREATE TABLE MonAccountAction (
    PKey       INTEGER PRIMARY KEY AUTOINCREMENT,
    AccountKey INTEGER DEFAULT 0,
    DateAct    DATETIME,
    Amount     DOUBLE DEFAULT 0,
    CurrRate   DOUBLE DEFAULT 1,
    TaskKey    INTEGER DEFAULT 0,
    Company    INTEGER DEFAULT 0,
    Notes      LONGTEXT COLLATE NOCASE,
    UserRecord INTEGER DEFAULT 0,
    TimeRecord DATETIME
);
CREATE INDEX MonAccountAction_AccountKey ON MonAccountAction (AccountKey);
CREATE INDEX MonAccountAction_TaskKey    ON MonAccountAction (TaskKey);

CREATE TABLE Calendar (
    PKey       INTEGER PRIMARY KEY AUTOINCREMENT,
    ESubject   TEXT COLLATE NOCASE,
    StartDate  DATETIME,
    FinishDate DATETIME,
    Notes      LONGTEXT COLLATE NOCASE,
    Remind     INTEGER DEFAULT 0,
    RemDate    DATETIME,
    RemPeriod  INTEGER DEFAULT 0,
    RemUnit    TEXT COLLATE NOCASE,
    PersonKey  INTEGER DEFAULT 0,
    UserRecord INTEGER DEFAULT 0,
    TimeRecord DATETIME
);

------------------------------------------------------------------------------
-- Stored queries of the inventory system
------------------------------------------------------------------------------

-- MaterialList, MaterialOnHand and MaterialStock read the stock figures
-- that the triggers of stock.sql keep: they are defined there.

-- Item histories, read by position:
--   0 PKey, 1 DateAct, 2 Quantity, 3 Price, 4 Amount, 5 company or source
--   location, 6 and 7 hidden, 8 destination or source location, 9 hidden,
--   10 rent mark ('Rent' for a receiving on rent, 'Loan' for a shipping on
--   loan, empty otherwise). Returned rents (kinds 10, 11) are listed with
--   their quantity 0. Shipping quantities are shown positive.
CREATE VIEW MaterialReceiv AS
SELECT a.PKey,
       a.DateAct,
       a.Quantity,
       a.Price,
       a.Quantity * a.Price AS Amount,
       c.CompanyName,
       a.MaterialKey,
       a.Company,
       l.GroupName AS LocationName,
       a.ToLocation,
       CASE WHEN a.Rent = 1 THEN 'Rent' ELSE '' END AS RentMark
  FROM MaterialAction AS a
  LEFT JOIN Company  AS c ON c.PKey    = a.Company
  LEFT JOIN Location AS l ON l.GroupID = a.ToLocation
 WHERE a.TypeAct IN (0, 10);

CREATE VIEW MaterialShipp AS
SELECT a.PKey,
       a.DateAct,
       0.0 - a.Quantity AS Quantity,
       a.Price,
       (0.0 - a.Quantity) * a.Price AS Amount,
       c.CompanyName,
       a.MaterialKey,
       a.Company,
       l.GroupName AS LocationName,
       a.FromLocation,
       CASE WHEN a.Rent = 1 THEN 'Loan' ELSE '' END AS RentMark
  FROM MaterialAction AS a
  LEFT JOIN Company  AS c ON c.PKey    = a.Company
  LEFT JOIN Location AS l ON l.GroupID = a.FromLocation
 WHERE a.TypeAct IN (1, 11);

CREATE VIEW MaterialTransfer AS
SELECT a.PKey,
       a.DateAct,
       a.Quantity,
       a.Price,
       a.Quantity * a.Price AS Amount,
       lf.GroupName AS FromLocationName,
       a.MaterialKey,
       a.FromLocation,
       lt.GroupName AS ToLocationName,
       a.ToLocation,
       '' AS RentMark
  FROM MaterialAction AS a
  LEFT JOIN Location AS lf ON lf.GroupID = a.FromLocation
  LEFT JOIN Location AS lt ON lt.GroupID = a.ToLocation
 WHERE a.TypeAct = 2;

-- Company histories, read by position:
--   0 PKey, 1 DateAct, 2 item name, 3 Quantity, 4 Price, 5 Amount,
--   6 location, 7 rent mark, 8 Company (hidden; the filter column).
-- Newest first.
CREATE VIEW MaterialReceivCompany AS
SELECT a.PKey,
       a.DateAct,
       m.MaterialName,
       a.Quantity,
       a.Price,
       a.Quantity * a.Price AS Amount,
       l.GroupName AS LocationName,
       CASE WHEN a.Rent = 1 THEN 'Rent' ELSE '' END AS RentMark,
       a.Company
  FROM MaterialAction AS a
  LEFT JOIN Material AS m ON m.PKey    = a.MaterialKey
  LEFT JOIN Location AS l ON l.GroupID = a.ToLocation
 WHERE a.TypeAct IN (0, 10)
 ORDER BY a.DateAct DESC, a.PKey DESC;

CREATE VIEW MaterialShipCompany AS
SELECT a.PKey,
       a.DateAct,
       m.MaterialName,
       0.0 - a.Quantity AS Quantity,
       a.Price,
       (0.0 - a.Quantity) * a.Price AS Amount,
       l.GroupName AS LocationName,
       CASE WHEN a.Rent = 1 THEN 'Loan' ELSE '' END AS RentMark,
       a.Company
  FROM MaterialAction AS a
  LEFT JOIN Material AS m ON m.PKey    = a.MaterialKey
  LEFT JOIN Location AS l ON l.GroupID = a.FromLocation
 WHERE a.TypeAct IN (1, 11)
 ORDER BY a.DateAct DESC, a.PKey DESC;

-- Open rents for the view "Rent": exactly the six columns the
-- grid shows. Received on rent (kind 0, Rent 1) and shipped on loan (kind 1,
-- Rent 1, quantity shown positive); returned rents (kinds 10, 11) are closed
-- and not listed.
CREATE VIEW MaterialActRecRent AS
SELECT a.PKey,
       a.DateAct,
       m.MaterialName,
       a.Quantity,
       c.CompanyName,
       a.DateBack
  FROM MaterialAction AS a
  LEFT JOIN Material AS m ON m.PKey = a.MaterialKey
  LEFT JOIN Company  AS c ON c.PKey = a.Company
 WHERE a.Rent = 1 AND a.TypeAct = 0
 ORDER BY a.DateAct, a.PKey;

CREATE VIEW MaterialActShipRent AS
SELECT a.PKey,
       a.DateAct,
       m.MaterialName,
       0.0 - a.Quantity AS Quantity,
       c.CompanyName,
       a.DateBack
  FROM MaterialAction AS a
  LEFT JOIN Material AS m ON m.PKey = a.MaterialKey
  LEFT JOIN Company  AS c ON c.PKey = a.Company
 WHERE a.Rent = 1 AND a.TypeAct = 1
 ORDER BY a.DateAct, a.PKey;

-- Items that are rented in now: the item list restricted to items with an
-- open receiving on rent.
CREATE VIEW MaterialListRecRent AS
SELECT * FROM MaterialList
 WHERE PKey IN (SELECT MaterialKey FROM MaterialAction WHERE Rent = 1 AND TypeAct = 0);

-- List windows of the other kinds.
-- CurrBalance: the balance of the money accounts that belong to the company
-- (null when it has none).
CREATE VIEW CompanyList AS
SELECT c.PKey,
       c.CompanyName,
       c.FullName,
       c.BillingAddress1,
       c.BillingAddress2,
       c.BillingAddress3,
       c.BillingAddress4,
       c.BillingCity,
       c.BillingState,
       c.BillingCountry,
       c.BillingPostalCode,
       c.Phone1,
       c.Phone2,
       c.Fax,
       c.Email,
       c.WebPage,
       c.AccountNumber,
       c.Bank,
       c.CreditLimit,
       (SELECT sum(x.Amount)
          FROM MonAccount AS ma JOIN MonAccountAction AS x ON x.AccountKey = ma.PKey
         WHERE ma.Company = c.PKey) AS CurrBalance,
       c.Contact,
       c.AltContact,
       t.GroupName AS CompanyType,
       c.ResaleNumber,
       g.GroupName AS Category,
       c.Categories,
       c.CType,
       c.Parent,
       c.ContactKey,
       c.AltContactKey,
       c.PaymentTerm,
       c.ShippAddress1,
       c.ShippAddress2,
       c.ShippAddress3,
       c.ShippAddress4,
       c.ShippCity,
       c.ShippState,
       c.ShippCountry,
       c.ShippPostalCode,
       c.InActive,
       c.UserRecord
  FROM Company AS c
  LEFT JOIN CompanyGroup AS g ON g.GroupID = c.Categories
  LEFT JOIN CompanyType  AS t ON t.GroupID = c.CType;

-- Company: the company's name again under the name the person filter uses.
CREATE VIEW PersonList AS
SELECT p.PKey,
       p.Title,
       p.FirstName,
       p.MiddleName,
       p.LastName,
       p.Suffix,
       c.CompanyName,
       p.Department,
       p.JobTitle,
       p.Street,
       p.Street2,
       p.Street3,
       p.City,
       p.State,
       p.PostalCode,
       p.Country,
       p.Phone,
       p.Phone2,
       p.MobilePhone,
       p.Fax,
       p.Birthday,
       p.EmailAddress,
       p.WebPage,
       g.GroupName AS Category,
       t.GroupName AS PersonType,
       p.HourlyRate,
       p.Categories,
       p.CType,
       p.CompanyKey,
       c.CompanyName AS Company,
       p.Fullname,
       p.Parent,
       p.UserRecord,
       p.TimeRecord
  FROM Person AS p
  LEFT JOIN Company     AS c ON c.PKey    = p.CompanyKey
  LEFT JOIN PersonGroup AS g ON g.GroupID = p.Categories
  LEFT JOIN PersonType  AS t ON t.GroupID = p.CType;

CREATE VIEW UserList AS
SELECT u.PKey,
       u.UserName,
       CASE WHEN p.PKey IS NULL THEN NULL
            WHEN coalesce(p.Fullname, '') <> '' THEN p.Fullname
            ELSE trim(coalesce(p.FirstName, '') || ' ' || coalesce(p.LastName, ''))
       END COLLATE NOCASE AS PersonName,
       g.GroupName AS Category,
       t.GroupName AS UserType,
       u.Categories,
       u.CType,
       u.Status,
       u.PersonKey
  FROM users AS u
  LEFT JOIN Person     AS p ON p.PKey    = u.PersonKey
  LEFT JOIN UsersGroup AS g ON g.GroupID = u.Categories
  LEFT JOIN UsersType  AS t ON t.GroupID = u.CType;

------------------------------------------------------------------------------
-- Stored queries of the project features (empty tables; the columns follow
-- the document column table)
------------------------------------------------------------------------------

CREATE VIEW DocumentList AS
SELECT d.PKey,
       d.DocumentName,
       d.Subject,
       d.DateCreate,
       d.DateRec,
       d.DateRepl,
       g.GroupName AS Category,
       pf.LastName AS PersonFromN,
       cf.CompanyName AS CompanyFromN,
       t.GroupName AS DocumentType,
       s.StatusDesc,
       pr.PriorityDesc,
       pj.ProjectName,
       tk.TskName,
       pt.LastName AS PersonToN,
       ct.CompanyName AS CompanytoN,
       r.ReplDesc,
       d.Categories,
       d.CType,
       d.PersonFrom,
       d.CompanyFrom,
       d.PersonTo,
       d.CompanyTo,
       d.ProjectKey,
       d.TaskKey,
       d.ParentD,
       d.Status,
       d.Priority,
       d.StatusRepl
  FROM Document AS d
  LEFT JOIN DocumentGroup AS g  ON g.GroupID = d.Categories
  LEFT JOIN DocumentType  AS t  ON t.GroupID = d.CType
  LEFT JOIN Person        AS pf ON pf.PKey   = d.PersonFrom
  LEFT JOIN Company       AS cf ON cf.PKey   = d.CompanyFrom
  LEFT JOIN Person        AS pt ON pt.PKey   = d.PersonTo
  LEFT JOIN Company       AS ct ON ct.PKey   = d.CompanyTo
  LEFT JOIN Statusn       AS s  ON s.PKey    = d.Status
  LEFT JOIN Priority      AS pr ON pr.PKey   = d.Priority
  LEFT JOIN StatusRepl    AS r  ON r.PKey    = d.StatusRepl
  LEFT JOIN Project       AS pj ON pj.PKey   = d.ProjectKey
  LEFT JOIN Task          AS tk ON tk.PKey   = d.TaskKey;

CREATE VIEW ProjectList AS
SELECT p.PKey,
       p.ProjectName,
       p.PrFullName,
       p.StartDate,
       p.DeliveryDate,
       p.Percent,
       mgr.LastName AS ManagerName,
       g.GroupName AS Category,
       s.StatusDesc,
       p.Parent,
       p.Manager,
       p.Categories,
       p.CType,
       p.Status,
       p.Company
  FROM Project AS p
  LEFT JOIN Person       AS mgr ON mgr.PKey  = p.Manager
  LEFT JOIN ProjectGroup AS g   ON g.GroupID = p.Categories
  LEFT JOIN Statusn      AS s   ON s.PKey    = p.Status;

CREATE VIEW TaskList AS
SELECT t.PKey,
       t.TskName,
       t.StartDate,
       t.DeliveryDate,
       t.PercentComplete,
       p.ProjectName,
       s.StatusDesc,
       pr.PriorityDesc,
       per.LastName AS PersonName,
       t.Project,
       t.Parent,
       t.Status,
       t.Priority,
       t.PersonKey,
       t.Categories,
       t.CType
  FROM Task AS t
  LEFT JOIN Project  AS p   ON p.PKey   = t.Project
  LEFT JOIN Statusn  AS s   ON s.PKey   = t.Status
  LEFT JOIN Priority AS pr  ON pr.PKey  = t.Priority
  LEFT JOIN Person   AS per ON per.PKey = t.PersonKey;

CREATE VIEW ProjTaskName AS
SELECT t.PKey,
       t.TskName,
       t.Project,
       p.ProjectName,
       (coalesce(p.ProjectName, '') || ':' || coalesce(t.TskName, '')) COLLATE NOCASE AS ProjTaskName,
       t.StartDate,
       t.DeliveryDate
  FROM Task AS t
  LEFT JOIN Project AS p ON p.PKey = t.Project;

CREATE VIEW PredTaskO AS
SELECT pd.PKey,
       pd.TaskKey,
       pd.PredTask,
       pd.PredType,
       t.TskName AS PredTaskName,
       t.StartDate,
       t.DeliveryDate,
       t.Project
  FROM Predecessor AS pd
  LEFT JOIN Task AS t ON t.PKey = pd.PredTask;

CREATE VIEW MonAccountList AS
SELECT ma.PKey,
       ma.AccountName,
       ma.AccountNumber,
       c.CompanyName,
       ma.Currency,
       (SELECT sum(x.Amount) FROM MonAccountAction AS x WHERE x.AccountKey = ma.PKey) AS Balance,
       ma.Company,
       ma.Categories,
       ma.CType
  FROM MonAccount AS ma
  LEFT JOIN Company AS c ON c.PKey = ma.Company;

CREATE VIEW MoneyActionList AS
SELECT x.PKey,
       x.DateAct,
       ma.AccountName,
       x.Amount,
       x.CurrRate,
       x.Amount * x.CurrRate AS AmountRate,
       t.TskName,
       c.CompanyName,
       x.Notes,
       x.AccountKey,
       x.TaskKey,
       x.Company
  FROM MonAccountAction AS x
  LEFT JOIN MonAccount AS ma ON ma.PKey = x.AccountKey
  LEFT JOIN Task       AS t  ON t.PKey  = x.TaskKey
  LEFT JOIN Company    AS c  ON c.PKey  = x.Company;

-- Material used by project tasks (movements with a TaskKey).
CREATE VIEW MaterialUsage AS
SELECT a.PKey,
       a.DateAct,
       m.MaterialName,
       a.EstQuantity,
       a.EstPrice,
       a.EstQuantity * a.EstPrice AS EstAmount,
       a.Quantity,
       a.Price,
       a.Quantity * a.Price AS Amount,
       t.TskName,
       a.MaterialKey,
       a.TaskKey,
       t.Project
  FROM MaterialAction AS a
  LEFT JOIN Material AS m ON m.PKey = a.MaterialKey
  LEFT JOIN Task     AS t ON t.PKey = a.TaskKey
 WHERE a.TaskKey <> 0;

CREATE VIEW MaterialUsageEstAct AS
SELECT a.TaskKey,
       a.MaterialKey,
       m.MaterialName,
       sum(a.EstQuantity) AS EstQuantity,
       sum(a.EstQuantity * a.EstPrice) AS EstAmount,
       sum(a.Quantity) AS Quantity,
       sum(a.Quantity * a.Price) AS Amount
  FROM MaterialAction AS a
  LEFT JOIN Material AS m ON m.PKey = a.MaterialKey
 WHERE a.TaskKey <> 0
 GROUP BY a.TaskKey, a.MaterialKey, m.MaterialName;

CREATE VIEW MatActionSumTask AS
SELECT a.TaskKey,
       sum(a.EstQuantity * a.EstPrice) AS EstAmount,
       sum(a.Quantity * a.Price) AS Amount
  FROM MaterialAction AS a
 WHERE a.TaskKey <> 0
 GROUP BY a.TaskKey;

-- Work of persons on tasks: estimated (PersonJobEst) and actual (PersonJob).
CREATE VIEW PersonUsage AS
SELECT j.PKey,
       p.LastName,
       p.FirstName,
       t.TskName,
       j.DateFrom,
       j.DateTo,
       j.EstJobHours,
       j.EstRate,
       j.EstJobHours * j.EstRate AS EstAmount,
       j.PersonKey,
       j.TaskKey,
       t.Project,
       j.Company
  FROM PersonJobEst AS j
  LEFT JOIN Person AS p ON p.PKey = j.PersonKey
  LEFT JOIN Task   AS t ON t.PKey = j.TaskKey;

CREATE VIEW PersonUsageAct AS
SELECT j.PKey,
       p.LastName,
       p.FirstName,
       t.TskName,
       j.DateFrom,
       j.DateTo,
       j.JobHours,
       j.ActRate,
       j.JobHours * j.ActRate AS Amount,
       j.PersonKey,
       j.TaskKey,
       t.Project,
       j.Company
  FROM PersonJob AS j
  LEFT JOIN Person AS p ON p.PKey = j.PersonKey
  LEFT JOIN Task   AS t ON t.PKey = j.TaskKey;

CREATE VIEW CalendarRepr AS
SELECT c.PKey,
       c.ESubject,
       c.StartDate,
       c.FinishDate,
       c.Remind,
       c.RemDate,
       c.RemPeriod,
       c.RemUnit,
       c.Notes,
       c.PersonKey
  FROM Calendar AS c
 ORDER BY c.StartDate;
