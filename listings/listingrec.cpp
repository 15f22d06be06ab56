/*
 * Describes how a listing maps between stored rows, form boxes and the listingrec struct. fields
 * supplies one FieldBinding per stored field, with the rule that takes it from its box and the
 * rule that shows it, wrapped by withcustomerblock to add the customer fields. clearorder gives
 * the box order that the window reuses for clearing, tab order and select-on-focus. fromrecord
 * copies one QSqlRecord into a listingrec, turning NULL text into empty strings and NULL dates
 * into invalid QDates. Both tables are function-local statics, built on the first call and shared
 * by reference after that.
 */
#include "listings/listingrec.h"

#include "core/storage/textrules.h"

namespace keldo {

using namespace fieldrule;

const std::vector<FieldBinding> &listingrec::fields()
{
    // Entry order matters because the header ties each position to the order fields are written,
    // so inserting an entry shifts every later field. listingprice, commission, id and
    // includeinprinting are spelled out as full initialisers to give them number, key and yes/no
    // rules. Flag has no entry because it has no box.
    static const std::vector<FieldBinding> table = withcustomerblock({
        cuttrim("listingaddress", 50),
        cuttrim("listingcity", 50),
        cuttrim("listingstate", 20),
        cuttrim("listingzip", 10),
        cuttrim("construction", 50),
        longtext("legaldescription", true),
        cuttrim("subdivision", 50),
        cuttrim("yearbuilt", 4, ShowRule::NumberText),
        trimcut("squarefeet", 10, ShowRule::NumberText),
        trimcut("rooms", 3, ShowRule::NumberText),
        trimcut("bedrooms", 3, ShowRule::NumberText),
        trimcut("bathrooms", 5, ShowRule::NumberText),
        trimcut("basement", 50),
        trimcut("garage", 50),
        trimcut("citytaxes", 10, ShowRule::NumberText),
        trimcut("countytaxes", 10, ShowRule::NumberText),
        trimcut("lotx", 10, ShowRule::NumberText),
        trimcut("loty", 10, ShowRule::NumberText),
        trimcut("acres", 10, ShowRule::NumberText),
        trimcut("listingsource", 50),
        longtext("contacthistory", true),
        longtext("notes", true),
        date("birthday"),
        date("co_birthday"),
        date("datelisted"),
        date("dateexpires"),
        date("datelastcontact"),
        date("datenextcontact"),
        {QStringLiteral("listingprice"), TakeRule::WholeNumber, 0, ShowRule::Number, false},
        {QStringLiteral("commission"), TakeRule::Number, 0, ShowRule::Number, false},
        {QStringLiteral("id"), TakeRule::Key, 0, ShowRule::Key, false},
        longtext("mls", false),
        {QStringLiteral("includeinprinting"), TakeRule::YesNo, 0, ShowRule::YesNo, false},
    });
    // A C++11 function-local static is initialised once, even under concurrent first calls. The
    // returned reference stays valid for the rest of the program.
    return table;
}

const QStringList &listingrec::clearorder()
{
    // Customer boxes come first, then notes, then the property, the terms and the contacts.
    // includeinprinting is last. listings copies this list for selectonfocus and puts it at the
    // front of settaborder, so moving a name here moves its tab stop.
    static const QStringList order = customerboxnames()
                                     + QStringList{
                                         QStringLiteral("notes"),
                                         QStringLiteral("listingaddress"),
                                         QStringLiteral("listingcity"),
                                         QStringLiteral("listingstate"),
                                         QStringLiteral("listingzip"),
                                         QStringLiteral("construction"),
                                         QStringLiteral("legaldescription"),
                                         QStringLiteral("subdivision"),
                                         QStringLiteral("yearbuilt"),
                                         QStringLiteral("squarefeet"),
                                         QStringLiteral("rooms"),
                                         QStringLiteral("bedrooms"),
                                         QStringLiteral("bathrooms"),
                                         QStringLiteral("basement"),
                                         QStringLiteral("garage"),
                                         QStringLiteral("citytaxes"),
                                         QStringLiteral("countytaxes"),
                                         QStringLiteral("lotx"),
                                         QStringLiteral("loty"),
                                         QStringLiteral("acres"),
                                         QStringLiteral("datelisted"),
                                         QStringLiteral("dateexpires"),
                                         QStringLiteral("listingsource"),
                                         QStringLiteral("listingprice"),
                                         QStringLiteral("commission"),
                                         QStringLiteral("mls"),
                                         QStringLiteral("datelastcontact"),
                                         QStringLiteral("datenextcontact"),
                                         QStringLiteral("contacthistory"),
                                         QStringLiteral("includeinprinting"),
                                     };
    return order;
}

listingrec listingrec::fromrecord(const QSqlRecord &r)
{
    // A SQL NULL becomes a null QString explicitly. Any other value goes through toString.
    auto text = [&r](const char *field) {
        const QVariant v = r.value(QString::fromLatin1(field));
        return v.isNull() ? QString() : v.toString();
    };
    // A NULL date column becomes an invalid QDate, which the header gives as the meaning of "no
    // value". Any other value is parsed from its ISO text by fromisodate.
    auto day = [&r](const char *field) {
        const QVariant v = r.value(QString::fromLatin1(field));
        return v.isNull() ? QDate() : fromisodate(v.toString());
    };
    listingrec l;
    l.first = text("first");
    l.middle = text("middle");
    l.last = text("last");
    l.address = text("address");
    l.city = text("city");
    l.state = text("state");
    l.zip = text("zip");
    l.homephone = text("homephone");
    l.workphone = text("workphone");
    l.cellphone = text("cellphone");
    l.fax = text("fax");
    l.employer = text("employer");
    l.email = text("email");
    l.businessname = text("businessname");
    l.co_first = text("co_first");
    l.co_middle = text("co_middle");
    l.co_last = text("co_last");
    l.listingaddress = text("listingaddress");
    l.listingcity = text("listingcity");
    l.listingstate = text("listingstate");
    l.listingzip = text("listingzip");
    l.construction = text("construction");
    l.legaldescription = text("legaldescription");
    l.subdivision = text("subdivision");
    l.yearbuilt = text("yearbuilt");
    l.squarefeet = text("squarefeet");
    l.rooms = text("rooms");
    l.bedrooms = text("bedrooms");
    l.bathrooms = text("bathrooms");
    l.basement = text("basement");
    l.garage = text("garage");
    l.citytaxes = text("citytaxes");
    l.countytaxes = text("countytaxes");
    l.lotx = text("lotx");
    l.loty = text("loty");
    l.acres = text("acres");
    l.listingsource = text("listingsource");
    l.contacthistory = text("contacthistory");
    l.notes = text("notes");
    l.birthday = day("birthday");
    l.co_birthday = day("co_birthday");
    l.datelisted = day("datelisted");
    l.dateexpires = day("dateexpires");
    l.datelastcontact = day("datelastcontact");
    l.datenextcontact = day("datenextcontact");
    l.listingprice = r.value(QStringLiteral("listingprice")).toDouble();
    l.commission = r.value(QStringLiteral("commission")).toDouble();
    l.id = r.value(QStringLiteral("id")).toInt();
    l.mls = text("mls");
    // The column is read as an integer, and any nonzero value counts as checked.
    l.includeinprinting = r.value(QStringLiteral("includeinprinting")).toInt() != 0;
    // Flag is read from the row although fields() has no binding for it. The int is narrowed to
    // qint16.
    l.Flag = static_cast<qint16>(r.value(QStringLiteral("Flag")).toInt());
    return l;
}

} // namespace keldo
