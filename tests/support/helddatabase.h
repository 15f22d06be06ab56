#pragma once

#include "core/storage/database.h"

struct sqlite3;

namespace keldo::test {

// The program's connection to a database gives up at once where it would wait out its busy timeout
// for another program, and counts those waits; its own timeout is back when this goes.
class BusyWaits {
public:
    explicit BusyWaits(const Database &db);
    ~BusyWaits();
    BusyWaits(const BusyWaits &) = delete;
    BusyWaits &operator=(const BusyWaits &) = delete;
    int waits() const { return waits_; }

private:
    static int busy(void *self, int tries);
    sqlite3 *connection_;
    int waits_ = 0;
};

// Another program's connection to a database file, in a transaction it keeps until it goes.
class OtherProgram {
public:
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

protected:
    // Opens the file and runs the statements, a read to its first row.
    OtherProgram(const QString &file, const QStringList &statements);
    ~OtherProgram();

private:
    const QString name_;
};

// Another program holding a lock on a database file until it goes: EXCLUSIVE keeps readers out too,
// IMMEDIATE only writers.
class HeldLock : public OtherProgram {
public:
    explicit HeldLock(const QString &file, const char *kind = "IMMEDIATE");
};

// Another program reading a database file, from a view of it as it is now, until it goes: with a
// rollback journal no one can commit meanwhile; with a write-ahead log the log cannot be written back
// past it.
class HeldRead : public OtherProgram {
public:
    explicit HeldRead(const QString &file);
};

// Another program holding a lock on a database the program has open (see HeldLock), while the
// program's connection to it gives up at once where it would wait, and counts those waits.
class HeldDatabase {
public:
    explicit HeldDatabase(const Database &db, const char *kind = "EXCLUSIVE");
    int waits() const { return busy_.waits(); }

private:
    BusyWaits busy_;
    HeldLock lock_;
};

// The program's open database of this file name ("sold.mdb").
const Database &databasenamed(const QString &file);

} // namespace keldo::test
