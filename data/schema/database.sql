PRAGMA user_version = 1;

-- The program's settings and id counters: exactly one row, edited in place and never added to.
-- Day and year counts, margins and the label shift are kept as the user typed them; readers take
-- their leading number. Nothing here may be null: a row with a missing value cannot be loaded.
CREATE TABLE preference_table (
    address_counter   INTEGER NOT NULL DEFAULT 0,
    listing_counter   INTEGER NOT NULL DEFAULT 0,
    prospect_counter  INTEGER NOT NULL DEFAULT 0,
    sold_counter      INTEGER NOT NULL DEFAULT 0,
    tmargin           TEXT    NOT NULL DEFAULT '',
    bmargin           TEXT    NOT NULL DEFAULT '',
    lmargin           TEXT    NOT NULL DEFAULT '',
    rmargin           TEXT    NOT NULL DEFAULT '',
    p_bdayschedule    INTEGER NOT NULL DEFAULT 1 CHECK (p_bdayschedule IN (0, 1, 2)),
    labeladjust       TEXT    NOT NULL DEFAULT '',
    p_expire          TEXT    NOT NULL DEFAULT '',
    p_bday            TEXT    NOT NULL DEFAULT '',
    p_customer        TEXT    NOT NULL DEFAULT '',
    p_prospect        TEXT    NOT NULL DEFAULT '',
    p_inmarket        TEXT    NOT NULL DEFAULT '',
    p_sold            TEXT    NOT NULL DEFAULT '',
    p_password        TEXT    NOT NULL DEFAULT '',
    p_passwordprotect INTEGER NOT NULL DEFAULT 0 CHECK (p_passwordprotect IN (0, 1)),
    salespersonname   TEXT    NOT NULL DEFAULT '',
    lastdate          TEXT    NOT NULL CHECK (lastdate GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]')
);

-- The past save date makes the first minute tick of a fresh installation offer the day's letters.
INSERT INTO preference_table (
    address_counter, listing_counter, prospect_counter, sold_counter,
    tmargin, bmargin, lmargin, rmargin, p_bdayschedule, labeladjust,
    p_expire, p_bday, p_customer, p_prospect, p_inmarket, p_sold,
    p_password, p_passwordprotect, salespersonname, lastdate)
VALUES (
    0, 0, 0, 0,
    '1', '1', '1', '1', 1, '0',
    '30', '5', '30', '30', '30', '',
    '', 0, '', '2000-01-01');
