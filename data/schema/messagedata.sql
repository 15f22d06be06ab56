PRAGMA user_version = 4;

-- Reminders (types 1 to 4) and scheduled letters (types 5 to 7). messageid is given by the program
-- (one more than the largest it knows of), not by the database. Date and time are ISO text so that
-- they sort and compare; a time that is not HH:MM is refused, as the scheduler expects. A null
-- written to another column stores its default ('' or 0) instead. jobstate is the letter batch's
-- progress on a scheduled letter: 1 from the moment its job is sent, 2 once it is printed and its
-- contact stamp is due, until the letter is taken off the schedule. jobtoken tells one marking from
-- another (0 while scheduled), and the notes of the stamps carry it.
CREATE TABLE "table" (
    messageid   INTEGER PRIMARY KEY,
    messagetype INTEGER NOT NULL,
    customerid  INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    messagetext TEXT    NOT NULL ON CONFLICT REPLACE DEFAULT '',
    messagedate TEXT    NOT NULL CHECK (messagedate GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    messagetime TEXT    NOT NULL CHECK (messagetime GLOB '[0-2][0-9]:[0-5][0-9]'),
    messageflag INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (messageflag IN (0, 1)),
    letterpath  TEXT    NOT NULL ON CONFLICT REPLACE DEFAULT '',
    jobstate    INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (jobstate IN (0, 1, 2)),
    jobtoken    INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);

CREATE INDEX message_due ON "table" (messagedate, messagetime);
CREATE INDEX message_unseen ON "table" (messagedate, messagetime) WHERE messageflag = 0;
