PRAGMA user_version = 4;

-- Closed sales: the customer block, the sold property, the agent's part in the sale, the other
-- agents and the money made (dollars; commissionrate in percent). netcommission is stored as the
-- window showed it, not recomputed. Dates are ISO YYYY-MM-DD and the only columns that may be null.
-- id is given by the program from the sold counter. Flag marks records for the flag views.
-- A null written to a text, number or yes/no column stores its default ('' or 0) instead.
CREATE TABLE "table" (
    first             TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '' COLLATE NOCASE,
    middle            TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    last              TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '' COLLATE NOCASE,
    address           TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    city              TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    state             TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    zip               TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    homephone         TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    workphone         TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    cellphone         TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    fax               TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    employer          TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    email             TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    businessname      TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '' COLLATE NOCASE,
    co_first          TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    co_middle         TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    co_last           TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    soldbusiness      TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    soldaddress       TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    soldcity          TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    soldstate         TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    soldzip           TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    construction      TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    squarefeet        REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    bedrooms          REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    bathrooms         REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    basement          TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    garage            TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    lotx              REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    loty              REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    acres             REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    customersource    TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    contacthistory    TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    datesold          TEXT CHECK (datesold GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    datelastcontact   TEXT CHECK (datelastcontact GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    datenextcontact   TEXT CHECK (datenextcontact GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    birthday          TEXT CHECK (birthday GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    co_birthday       TEXT CHECK (co_birthday GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    agency0           INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (agency0 IN (0, 1)),
    agency1           INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (agency1 IN (0, 1)),
    agency2           INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (agency2 IN (0, 1)),
    listingname       TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    listingcompany    TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    listingphone      TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    sellingname       TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    sellingcompany    TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    sellingphone      TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    sellingprice      REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    commissionrate    REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    commission        REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    expenses          REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    netcommission     REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    notes             TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    id                INTEGER PRIMARY KEY,
    includeinprinting INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (includeinprinting IN (0, 1)),
    Flag              INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);

CREATE INDEX sold_datesold ON "table" (datesold, last, first);
CREATE INDEX sold_name ON "table" (last, first);
CREATE INDEX sold_datenextcontact ON "table" (datenextcontact);
CREATE INDEX sold_flag ON "table" (Flag);
CREATE INDEX sold_money ON "table" (datesold, sellingprice, commission, expenses, netcommission);

-- The scheduled letters (message ids) whose contact stamp is written here: the letter batch adds
-- them in the stamps' own transaction and removes them once the letters are off the schedule.
-- jobtoken is the token of the letter's marking, so a note vouches for that marking only.
CREATE TABLE letterstamps (messageid INTEGER PRIMARY KEY, jobtoken INTEGER NOT NULL DEFAULT 0);
