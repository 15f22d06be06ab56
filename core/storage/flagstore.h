#pragma once

// The marking of the record windows' flag passes (birthdays, customers to contact, expiring
// listings): mark the records whose date is near in the table's Flag field, then list the marked
// records. Each pass is a few set-based statements in one transaction.

#include "core/storage/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace keldo {

// Flag values, shared by every table that has the field.
namespace flag {
inline constexpr int cleared = 0;
inline constexpr int birthday = 1;
inline constexpr int cobirthday = 2;
inline constexpr int expiring = 10;
inline constexpr int contact = 11;
inline constexpr int created = 100;
} // namespace flag

struct FlagTest {
    enum Kind {
        // This year's date of the field's month and day (29 February read as 28 February) is today
        // or up to 7 days ahead, never wrapping into the next year.
        Birthday,
        // The field's day lies within `days` days before or after today, both ends included.
        Window,
    };
    Kind kind = Birthday;
    QString field;
    int value = 0;
    double days = 0; // Window only; fractions dropped, negative finds nothing
};

struct FlagMarking {
    // The pass runs only when some record holds a date here (its reset query).
    QString resetfield;
    // A candidate holds a date in at least one of these.
    QStringList candidatefields;
    // In order: a record that hits two tests keeps the value of the later one.
    QVector<FlagTest> tests;
    QStringList vieworder;
};

enum class FlagOutcome {
    NothingToReset, // no record holds a reset date: nothing written, the previous view stays, no message
    NoneFound,      // flags cleared, nothing marked: the pass's message, then the previous view
    Found,          // the flag view lists the marked records
    Unread,         // the table could not be read: nothing was tried
    Failed,         // the database refused a change; nothing changed
};

struct FlagPassResult {
    FlagOutcome outcome = FlagOutcome::Failed;
    int marked = 0; // records whose Flag the tests set
    View flagview;  // set for Found
    QString error;
};

// Runs a pass. Every record of the table loses its mark first, not only those of the reset query,
// so a record created since (Flag 100) or marked by another pass never shows under this pass's view.
FlagPassResult runflagpass(const Database &db, const FlagMarking &pass, const QDate &today);

// The records marked (Flag above 0), in the given order.
View flagview(const Database &db, const QStringList &order);

} // namespace keldo
