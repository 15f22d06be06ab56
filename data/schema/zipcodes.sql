PRAGMA user_version = 1;

-- Cities with their state and zip code for the city look-up. No key on purpose: the same city may
-- appear more than once, and a look-up takes the first match in insertion (rowid) order, so the
-- table carries no index that could change the order of an unsorted scan. A null stores ''.
-- The shipped rows are imported by the build from data/zipcodes/zipcodes.csv (scripts/makezipcodes),
-- ordered by city, state and zip.
CREATE TABLE "table" (
    z_city  TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    z_state TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    z_zip   TEXT NOT NULL ON CONFLICT REPLACE DEFAULT ''
);
