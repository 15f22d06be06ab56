#pragma once

#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace keldo {

class ShownList;

// The current list of the record window of a customer kind (1 listings, 2 prospects, 3 sold), or
// null for any other code, as the record kinds' table says.
const ShownList *customerlist(int kind);

// Whether the kind's list may go to a printout: only the view its window's grid shows, read whole
// (listprintable), which a printout asks before its question. True for a code that names no
// customer list.
bool customersprintable(int kind, QWidget *parent = nullptr);

// Whether the kind's current list can be handed to a printout: one whose window's view was not read
// whole says so (customersprintable), and a list that holds no records says emptyviewtext.
bool handofflist(int kind, const QString &emptyviewtext, QWidget *parent = nullptr);

// Reads the records of the view the kind's grid shows (printablelist: the window's list, or the view
// read again while the list holds a new record alone), each fresh and in the view's order, and hands each
// to take; a record deleted since the view was read is passed over. False when the view was not read
// whole or a read failed: one box has then named the file and the reason and said that nothing was
// printed. A printout gathers what it needs this way before it prints anything, so a part of a list
// never prints as if it were the whole. True, handing over nothing, for a code that names no customer
// list.
bool readcustomers(int kind, const std::function<void(const QSqlRecord &)> &take, QWidget *parent = nullptr);

// The stored record the kind's record window shows in record mode, read fresh by its id, whatever other
// windows did to the kind's list: the letter of one customer goes to it. Nothing, after one box that says
// why no letter was printed, when the window shows no stored record to write to (it is not open, shows its
// list, or shows a new record not closed yet, whose boxes are not stored), when the record is gone, or when
// the read failed (as readcustomers says it).
std::optional<QSqlRecord> readshowncustomer(int kind, QWidget *parent = nullptr);

// Whether the record takes part in label, envelope and letter printing.
bool includedinprinting(const QSqlRecord &record);

// The three lines of the record's postal address, each field trimmed: first and last name; address;
// city, ", ", state, " ", zip (the separators stay when the fields are empty).
QStringList mailingaddress(const QSqlRecord &record);

} // namespace keldo
