/*
 * Builds the sold record's field table and the order in which its boxes are emptied, and provides
 * two helpers that turn typed commission text into money text. fields() and clearorder() each
 * build their list once, in a function-local static, so every caller shares one object that lives
 * for the rest of the run. Both lists take the shared customer part first (withcustomerblock,
 * customerboxnames) and then add the sale's own entries. netcommission and moneybox read a number
 * from box text with readnumber and write it back with moneytext.
 */
#include "sold/soldrec.h"

#include "core/storage/textrules.h"

namespace keldo::soldrec {

using namespace fieldrule;

// The static table is built on the first call only, and C++ makes that first initialisation
// thread-safe. Later calls return the same vector, so a reference kept by a caller stays valid.
const std::vector<FieldBinding> &fields()
{
    // The entries follow the written order, so moving one changes where that field is written.
    // netcommission and id are spelled out as full FieldBinding aggregates instead of going
    // through a fieldrule helper, because each needs its own TakeRule and ShowRule pair.
    static const std::vector<FieldBinding> table = withcustomerblock({
        cuttrim("soldbusiness", 50),
        cuttrim("soldaddress", 50),
        cuttrim("soldcity", 50),
        cuttrim("soldstate", 20),
        cuttrim("soldzip", 10),
        cuttrim("construction", 50),
        number("squarefeet"),
        number("bedrooms"),
        number("bathrooms"),
        trimcut("basement", 50),
        trimcut("garage", 50),
        number("lotx"),
        number("loty"),
        number("acres"),
        trimcut("customersource", 50),
        memo("contacthistory"),
        date("datesold"),
        date("datelastcontact"),
        date("datenextcontact"),
        date("birthday"),
        date("co_birthday"),
        yesno("agency0"),
        yesno("agency1"),
        yesno("agency2"),
        trimcut("listingname", 50),
        trimcut("listingcompany", 50),
        trimcut("listingphone", 50),
        trimcut("sellingname", 50),
        trimcut("sellingcompany", 50),
        trimcut("sellingphone", 50),
        number("sellingprice"),
        number("commissionrate"),
        // Shown as money once on screen; a stored negative amount keeps its sign.
        number("commission"),
        number("expenses"),
        {QStringLiteral("netcommission"), TakeRule::Number, 0, ShowRule::Money, false},
        memo("notes"),
        {QStringLiteral("id"), TakeRule::Key, 0, ShowRule::Key, false},
        yesno("includeinprinting"),
    });
    return table;
}

// For example, agencybox(2) gives "agency_2". clearorder uses only indexes 0 to 2, which match
// fields agency0 to agency2.
QString agencybox(int index)
{
    return QStringLiteral("agency_%1").arg(index);
}

// This holds box names, not field names: the agency check boxes come through agencybox, and
// netcommission and id do not appear. The customer boxes come first, then notes, then the sold
// property, the money and the other agents.
const QStringList &clearorder()
{
    static const QStringList order = customerboxnames()
                                     + QStringList{
                                         QStringLiteral("notes"),
                                         QStringLiteral("soldbusiness"),
                                         QStringLiteral("soldaddress"),
                                         QStringLiteral("soldcity"),
                                         QStringLiteral("soldstate"),
                                         QStringLiteral("soldzip"),
                                         QStringLiteral("construction"),
                                         QStringLiteral("squarefeet"),
                                         QStringLiteral("bedrooms"),
                                         QStringLiteral("bathrooms"),
                                         QStringLiteral("basement"),
                                         QStringLiteral("garage"),
                                         QStringLiteral("lotx"),
                                         QStringLiteral("loty"),
                                         QStringLiteral("acres"),
                                         QStringLiteral("datesold"),
                                         QStringLiteral("customersource"),
                                         agencybox(0),
                                         agencybox(1),
                                         agencybox(2),
                                         QStringLiteral("sellingprice"),
                                         QStringLiteral("commissionrate"),
                                         QStringLiteral("commission"),
                                         QStringLiteral("expenses"),
                                         QStringLiteral("listingname"),
                                         QStringLiteral("listingcompany"),
                                         QStringLiteral("listingphone"),
                                         QStringLiteral("sellingname"),
                                         QStringLiteral("sellingcompany"),
                                         QStringLiteral("sellingphone"),
                                         QStringLiteral("datelastcontact"),
                                         QStringLiteral("datenextcontact"),
                                         QStringLiteral("contacthistory"),
                                         QStringLiteral("includeinprinting"),
                                     };
    return order;
}

// For example, commission "3000" and expenses "250" give moneytext(2750). If commission is "abc"
// and expenses is "100", the commission reads 0, so the result is moneytext(-100) and keeps its
// negative sign.
QString netcommission(const QString &commission, const QString &expenses)
{
    return moneytext(readnumber(commission) - readnumber(expenses));
}

// The check runs on trimmed text but returns the original, so a box holding only blanks such as "
// " comes back unchanged. Any other text is reformatted, and text without a number becomes
// moneytext(0).
QString moneybox(const QString &text)
{
    return trimblanks(text).isEmpty() ? text : moneytext(readnumber(text));
}

} // namespace keldo::soldrec
