PRAGMA user_version = 4;

-- Current listings: the seller (customer block), the listed property and the listing terms.
-- Property figures such as square feet or taxes are kept as typed text; only the price and the
-- commission are numbers. Dates are ISO YYYY-MM-DD and the only columns that may be null.
-- id is given by the program from the listing counter. Flag marks records for the flag views.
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
    listingaddress    TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    listingcity       TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    listingstate      TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    listingzip        TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    construction      TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    legaldescription  TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    subdivision       TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    yearbuilt         TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    squarefeet        TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    rooms             TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    bedrooms          TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    bathrooms         TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    basement          TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    garage            TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    citytaxes         TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    countytaxes       TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    lotx              TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    loty              TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    acres             TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    listingsource     TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    contacthistory    TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    notes             TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    birthday          TEXT CHECK (birthday GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    co_birthday       TEXT CHECK (co_birthday GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    datelisted        TEXT CHECK (datelisted GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    dateexpires       TEXT CHECK (dateexpires GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    datelastcontact   TEXT CHECK (datelastcontact GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    datenextcontact   TEXT CHECK (datenextcontact GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    listingprice      REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    commission        REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    id                INTEGER PRIMARY KEY,
    mls               TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    includeinprinting INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (includeinprinting IN (0, 1)),
    Flag              INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);

CREATE INDEX listings_datelisted ON "table" (datelisted, last, first);
CREATE INDEX listings_name ON "table" (last, first);
CREATE INDEX listings_dateexpires ON "table" (dateexpires);
CREATE INDEX listings_datenextcontact ON "table" (datenextcontact);
CREATE INDEX listings_flag ON "table" (Flag);

-- The scheduled letters (message ids) whose contact stamp is written here: the letter batch adds
-- them in the stamps' own transaction and removes them once the letters are off the schedule.
-- jobtoken is the token of the letter's marking, so a note vouches for that marking only.
CREATE TABLE letterstamps (messageid INTEGER PRIMARY KEY, jobtoken INTEGER NOT NULL DEFAULT 0);
