/*
 * Reads and writes message rows for tests. addmessage writes into the copy's messagedata.mdb
 * through ProgramFolder's fixture connection, while readmessages reads back through the program's
 * own message_db connection, so a test sees what the program would read. The string lists are
 * views of readmessages in id order. The remaining helpers read the open message windows, count
 * the main window's timer arms and build a widget of named line edits.
 */
#include "messagefixture.h"

#include "core/storage/sharedstate.h"
#include "office/form1.h"
#include "scheduling/generalmessage.h"

#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

namespace keldo::test {

void addmessage(const ProgramFolder &folder, const StoredMessage &m)
{
    // The values bind in the order of the column list, which is not the struct's field order.
    folder.sql(QStringLiteral("messagedata.mdb"),
               QStringLiteral("INSERT INTO \"table\" (messageid, messagetype, customerid, messagetext, messagedate, "
                              "messagetime, messageflag, letterpath) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {m.id, m.type, m.customer, m.text, m.date, m.time, m.flag, m.letterpath});
}

QList<StoredMessage> readmessages()
{
    QList<StoredMessage> rows;
    QSqlQuery q(state().message_db.handle());
    q.exec(QStringLiteral("SELECT messageid, messagetype, messagedate, messagetime, messageflag, messagetext, "
                          "customerid, letterpath FROM \"table\" ORDER BY messageid"));
    // The SELECT lists its columns in the struct's field order, so the braced initialiser fills
    // each field from its own column.
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toInt(), q.value(5).toString(), q.value(6).toLongLong(), q.value(7).toString()});
    return rows;
}

QStringList storedmessages()
{
    QStringList rows;
    for (const StoredMessage &m : readmessages())
        rows << QString::number(m.id) + u':' + QString::number(m.flag);
    return rows;
}

QStringList storedschedule()
{
    QStringList rows;
    for (const StoredMessage &m : readmessages())
        rows << QStringLiteral("%1 %2 %3 %4").arg(m.date, m.time).arg(m.type).arg(m.customer);
    return rows;
}

QStringList storeddates()
{
    QStringList dates;
    for (const StoredMessage &m : readmessages())
        dates << m.date;
    return dates;
}

QStringList openmessageids()
{
    QStringList ids;
    for (generalmessage *window : openmessagewindows())
        ids << window->messageid->text();
    return ids;
}

Form1 &mainwindowcountingarms(int &arms)
{
    Form1 &main = form<Form1>();
    main.armMTimer1 = [&arms] { ++arms; };
    return main;
}

NamedBoxes::NamedBoxes(const QMap<QString, QString> &texts)
{
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        auto *box = new QLineEdit(it.value(), this);
        box->setObjectName(it.key());
    }
}

} // namespace keldo::test
