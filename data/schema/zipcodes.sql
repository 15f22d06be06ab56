PRAGMA user_version = 1;

-- Cities with their state and zip code for the city look-up. No key on purpose: the same city may
-- appear more than once, and a look-up takes the first match in insertion (rowid) order, so the
-- table carries no index that could change the order of an unsorted scan. A null stores ''.
CREATE TABLE "table" (
    z_city  TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    z_state TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '',
    z_zip   TEXT NOT NULL ON CONFLICT REPLACE DEFAULT ''
);

INSERT INTO "table" (z_city, z_state, z_zip) VALUES
    ('Ann Arbor', 'MI', '48104'),
    ('Detroit', 'MI', '48226'),
    ('Grand Rapids', 'MI', '49503'),
    ('Lansing', 'MI', '48933'),
    ('Chicago', 'IL', '60601'),
    ('Columbus', 'OH', '43215'),
    ('Indianapolis', 'IN', '46204'),
    ('Milwaukee', 'WI', '53202'),
    ('Atlanta', 'GA', '30303'),
    ('Austin', 'TX', '78701'),
    ('Boston', 'MA', '02108'),
    ('Denver', 'CO', '80202'),
    ('Phoenix', 'AZ', '85004'),
    ('Portland', 'OR', '97204'),
    ('Seattle', 'WA', '98101');
