#pragma once

#include "programfolder.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

namespace keldo {
class Form1;
}

namespace keldo::test {

// A message row written straight into the copy's messages database.
struct StoredMessage {
    qint64 id;
    int type;
    QString date; // ISO
    QString time; // "HH:MM"
    int flag = 0;
    QString text = QStringLiteral("text");
    qint64 customer = 0;
    QString letterpath = QString();
};

void addmessage(const ProgramFolder &folder, const StoredMessage &m);

// Every stored message, in id order, read through the program's own connection.
QList<StoredMessage> readmessages();
// "id:flag" of every stored message, in id order.
QStringList storedmessages();
// "date time type customer" of every stored message, in id order.
QStringList storedschedule();
// The date of every stored message, in id order.
QStringList storeddates();

// The message ids the open message windows show, in the order they opened.
QStringList openmessageids();

// The main window (loaded on first use) with the arming of its minute timer counted in arms.
Form1 &mainwindowcountingarms(int &arms);

// A stand-in for a record window: named line edits with these texts.
class NamedBoxes : public QWidget {
public:
    explicit NamedBoxes(const QMap<QString, QString> &texts);
};

} // namespace keldo::test
