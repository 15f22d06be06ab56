#pragma once

#include "programfolder.h"

#include <QStringList>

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

// "id:flag" of every stored message, in id order, read through the program's own connection.
QStringList storedmessages();

} // namespace keldo::test
