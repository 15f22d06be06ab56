#pragma once

#include "core/storage/database.h"

#include <QStringList>

namespace keldo::test {

// Another program's connection holding a database file locked until it goes: EXCLUSIVE keeps readers
// out too, IMMEDIATE only writers. Meanwhile the program's connection to that file gives up at once
// where it would wait out its busy timeout, and counts those waits.
class HeldDatabase {
public:
    explicit HeldDatabase(const Database &db, const char *kind = "EXCLUSIVE");
    ~HeldDatabase();
    HeldDatabase(const HeldDatabase &) = delete;
    HeldDatabase &operator=(const HeldDatabase &) = delete;
    int waits() const { return waits_; }

protected:
    // Holds the file as these statements leave it, run in order on another program's connection.
    HeldDatabase(const Database &db, const QStringList &statements);

private:
    static int busy(void *self, int tries);
    void *connection_ = nullptr; // the program's
    const QString name_ = QStringLiteral("other program");
    int waits_ = 0;
};

// Another program in the middle of reading a database file (a read transaction, its file not in
// write-ahead-log mode): the program's statements get through, but no commit of a change can take the
// file from the reader.
class HeldRead : public HeldDatabase {
public:
    explicit HeldRead(const Database &db);
};

// The program's open database of this file name ("sold.mdb").
const Database &databasenamed(const QString &file);

} // namespace keldo::test
