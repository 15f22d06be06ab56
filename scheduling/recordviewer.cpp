/*
 * Opens one record by id in a record window. showrecordbyid empties the window's grid, points its
 * view at a query for that id, opens the list and, only when a row came back, builds the grid and
 * brings the window forward. viewcustomer picks the window and sort order by kind.
 */
#include "scheduling/recordviewer.h"

#include "core/recordwindow/recordwindow.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "listings/listings.h"

namespace keldo {

bool showrecordbyid(RecordWindow &window, const QString &order, const QString &notfound, qint64 id, QWidget *parent)
{
    window.cleargrid();
    const Database &db = window.database();
    // The view is set before list().open reads it, with the id bound as the query's parameter.
    window.view() =
        View{QStringLiteral("SELECT * FROM %1 WHERE id = ? ORDER BY %2").arg(db.quotedtable(), order), {id}};
    window.list().open(db, window.view());
    if (window.list().count() == 0) {
        messagebox(notfound, parent);
        return false;
    }
    window.creategrid(QStringLiteral("normal"));
    window.show();
    window.raise();
    window.activateWindow();
    window.clickgrid();
    return true;
}

bool viewcustomer(int kind, qint64 id, QWidget *parent)
{
    switch (kind) {
    case 1:
        return showrecordbyid(form<listings>(), QStringLiteral("datelisted, last, first"),
                              QStringLiteral("That Listing Does Not Exist"), id, parent);
    // Kinds 2, 3 and any other end here with false and no message box.
    default: // the prospect and sold windows add theirs here
        return false;
    }
}

} // namespace keldo
