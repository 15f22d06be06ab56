#pragma once

#include "core/recordwindow/fieldrules.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>

#include <vector>

namespace keldo {

// One listing: the seller (customer block), the listed property, the listing terms and the contact
// record. A date without a value is an invalid QDate.
struct listingrec {
    QString first, middle, last, address, city, state, zip, homephone, workphone, cellphone, fax, employer, email,
        businessname, co_first, co_middle, co_last;
    QString listingaddress, listingcity, listingstate, listingzip, construction, legaldescription, subdivision,
        yearbuilt, squarefeet, rooms, bedrooms, bathrooms, basement, garage, citytaxes, countytaxes, lotx, loty, acres,
        listingsource;
    QString contacthistory, notes; // CR LF line ends
    QDate birthday, co_birthday, datelisted, dateexpires, datelastcontact, datenextcontact;
    double listingprice = 0;
    double commission = 0;
    qint32 id = 0;
    QString mls;
    bool includeinprinting = false;
    qint16 Flag = 0;

    // Fields 1 to 50 in the order they are written, each with the rule that takes it from its box and
    // the rule that shows it. Flag has no box.
    static const std::vector<FieldBinding> &fields();
    // The boxes of the record view in tab order, the order clearform empties them (includeinprinting last).
    static const QStringList &clearorder();

    static listingrec fromrecord(const QSqlRecord &record);
};

} // namespace keldo
