#include "messagefixture.h"

#include "core/storage/sharedstate.h"

#include <QSqlQuery>

namespace keldo::test {

void addmessage(const ProgramFolder &folder, const StoredMessage &m)
{
    folder.sql(QStringLiteral("messagedata.mdb"),
               QStringLiteral("INSERT INTO \"table\" (messageid, messagetype, customerid, messagetext, messagedate, "
                              "messagetime, messageflag, letterpath) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {m.id, m.type, m.customer, m.text, m.date, m.time, m.flag, m.letterpath});
}

QStringList storedmessages()
{
    QStringList rows;
    QSqlQuery q(state().message_db.handle());
    q.exec(QStringLiteral("SELECT messageid, messageflag FROM \"table\" ORDER BY messageid"));
    while (q.next())
        rows << q.value(0).toString() + u':' + q.value(1).toString();
    return rows;
}

} // namespace keldo::test
