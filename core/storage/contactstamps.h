#pragma once

#include <QDate>
#include <QObject>
#include <QString>

namespace keldo {

// Announces a contact stamp written to a customer record outside its window (the daily letter
// batch), so that a record window showing that customer takes it into its boxes at once and its
// next save keeps it.
class ContactStamps : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // kind: the customer kind; entry: the history line put in front, without its line end.
    void stamped(int kind, qint64 id, const QDate &date, const QString &entry);
};

ContactStamps &contactstamps();

} // namespace keldo
