PRAGMA user_version = 1;

-- General contacts of the address book: no dates, no flag, no length limits. id is given by the
-- program from the address counter. A null written to a text column stores '' instead.
CREATE TABLE "table" (
    first        TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '' COLLATE NOCASE,
    middle       TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    last         TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '' COLLATE NOCASE,
    businessname TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '' COLLATE NOCASE,
    address      TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    city         TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    state        TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    zip          TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    homephone    TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    workphone    TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    cellphone    TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    fax          TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    email        TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    notes        TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    id           INTEGER PRIMARY KEY
);

CREATE INDEX address_name ON "table" (last, first);
