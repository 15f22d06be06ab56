#pragma once

#include <QString>

class QWidget;

namespace keldo {

class RecordWindow;

// Opens the listing (1), prospect (2) or sold customer (3) with this id in its record window, as
// the only record of the window's view. Reports in a message box when no record has the id
// (false); true when the record is shown.
bool viewcustomer(int kind, qint64 id, QWidget *parent = nullptr);

// The steps for one record window: its grid emptied, its view made the one record in this order,
// then the window shown on that record; notfound is said when there is none (false).
bool showrecordbyid(RecordWindow &window, const QString &order, const QString &notfound, qint64 id,
                    QWidget *parent = nullptr);

} // namespace keldo
